// The settings screen, its item editor (shared with the print command), the
// tab-stop editor, and the ending all editors of the Settings record share.
#include "settings/screens.h"

#include <cstdio>
#include <cstring>

#include "document/buffer.h"
#include "document/layout.h"
#include "files/fileservices.h"
#include "menu/menu.h"
#include "menu/prompts.h"
#include "menu/status.h"
#include "platform/host.h"
#include "screen/keyboard.h"
#include "screen/output.h"
#include "screen/script.h"
#include "screen/scripts.h"
#include "settings/settings_scripts.h"
#include "speller/dictionary.h"
#include "startup/startup.h"

namespace {

// Compared with systemInfo.machineModel in editSettingsGroup, where a match keeps plain monochrome
// from staying chosen.
constexpr uint8_t PCJR_MACHINE_MODEL = 0xFD;
// While dictionaryState holds this value, finishSettingsEditor asks for no reopening, even if the
// dictionary directory has changed.
constexpr uint8_t DICTIONARY_MISSING = 1;

// ---- the record's bytes, as the option table names them ----

uint8_t* recordBytes() { return reinterpret_cast<uint8_t*>(&settings); }

// Returns a reference into the live record, so the same call serves for reading and for storing.
// An offset outside the record falls back to byte 0, which keeps the access within its bounds.
uint8_t& settingsByte(const SettingsItem& item) {
    return recordBytes()[item.field < SETTINGS_SIZE ? item.field : 0];
}

// The whole path field has to fit in the record, not just its first byte; otherwise the offset
// falls back to 0. The pointer leads into the live record, so what is written through it is
// already the setting.
char* settingsPath(const SettingsItem& item) {
    const uint16_t at = item.field + DIRECTORY_PATH_SIZE <= SETTINGS_SIZE ? item.field : 0;
    return reinterpret_cast<char*>(recordBytes() + at);
}

// The choice an option holds, within its codes whatever the record says.
uint8_t currentChoice(const SettingsItem& item) {
    // A code outside low..high reads as low, but the record itself is not corrected here.
    const uint8_t code = settingsByte(item);
    return code >= item.low && code <= item.high ? code : item.low;
}

// A path counts only while its drive choice is C, its option's last code.
bool pathIsInUse(uint8_t pathItem) {
    const SettingsItem& drive = SETTINGS_ITEMS[driveItemOf(pathItem)];
    return currentChoice(drive) == drive.high;
}

// ---- drawing ----

void putNumber(unsigned value) {
    // Room for seven digits and the terminator; the values passed here are single bytes, so three
    // digits at most, and snprintf would cut anything longer.
    char text[8];
    std::snprintf(text, sizeof text, "%u", value);
    putString(text);
}

void putBoldNumber(unsigned value) {
    boldOn();
    putNumber(value);
    boldOff();
}

// An option's codes are also menu item numbers, which is why the code goes to drawMenuItem
// unchanged and editChoice can use the same range for the menu.
void showChoices(const SettingsItem& item) {
    const uint8_t current = currentChoice(item);
    for (uint8_t code = item.low; code <= item.high; ++code) {
        if (code == current) inverseOn();
        drawMenuItem(code);
    }
}

void showValue(uint8_t index) {
    const SettingsItem& item = SETTINGS_ITEMS[index];
    attrNormal();
    switch (item.kind) {
    case SettingsItemKind::CHOICE_ITEM: showChoices(item); break;
    case SettingsItemKind::NUMBER_ITEM:
        gotoRowCol(item.row, item.valueColumn);
        putNumber(settingsByte(item));
        // The two spaces wipe what a longer value left behind: 5 drawn over 120 would otherwise
        // read 520.
        putString("  ");
        break;
    case SettingsItemKind::PATH_ITEM: {
        gotoRowCol(item.row, item.valueColumn);
        const char* path = settingsPath(item);
        // A path not in use gets length 0, so its field shows nothing but padding although the
        // text stays in the record. strnlen also stops at the field's width if no terminator comes
        // before it.
        const size_t length = pathIsInUse(index) ? strnlen(path, PATH_VALUE_WIDTH) : 0;
        for (size_t i = 0; i < PATH_VALUE_WIDTH; ++i)
            putChar(i < length ? static_cast<uint8_t>(path[i]) : PATH_PADDING);
        break;
    }
    }
}

// Bold marks the item being edited; editSettingsGroup draws the label again without bold once the
// item is left.
void showLabel(uint8_t index, bool bold) {
    const SettingsItem& item = SETTINGS_ITEMS[index];
    setAttributeState(bold ? ATTR_BOLD : 0);
    showSentenceCase(itemName[FIRST_SETTINGS_LABEL + index], item.row, item.labelColumn);
    attrNormal();
    // A path's label starts on its drive's letter C, which shows the choice.
    if (!bold && item.kind == SettingsItemKind::PATH_ITEM) showChoices(SETTINGS_ITEMS[driveItemOf(index)]);
}

// Whether a path shows depends on its drive choice, so the paths are redrawn before each edit on
// the settings screen to follow a choice just made.
void showPaths() {
    for (uint8_t i = 0; i < SETTINGS_ITEM_COUNT; ++i)
        if (SETTINGS_ITEMS[i].kind == SettingsItemKind::PATH_ITEM) showValue(i);
}

void showHelp(const SettingsItem& item, bool printMode) {
    attrNormal();
    switch (item.kind) {
    case SettingsItemKind::NUMBER_ITEM:
        if (printMode) {
            showMessage(PRINT_NUMBER_HELP_MESSAGE);
            return;
        }
        // The line is built from pieces: this one sets the position and the rest continue at the
        // cursor, so their order here is their order on screen.
        showScriptAt(NUMBER_RANGE_LABEL, MESSAGE_ROW, 0);
        putBoldNumber(item.low);
        showScriptHere(NUMBER_RANGE_TO_LABEL);
        putBoldNumber(item.high);
        showScriptHere(NUMBER_DEFAULT_LABEL);
        putBoldNumber(item.defaultValue);
        showScriptHere(NUMBER_HELP_TAIL_MESSAGE);
        return;
    case SettingsItemKind::CHOICE_ITEM:
        showMessage(printMode ? DisplayScript(PRINT_CHOICE_HELP_MESSAGE) : DisplayScript(CHOICE_HELP_MESSAGE));
        return;
    case SettingsItemKind::PATH_ITEM: showMessage(PATH_HELP_MESSAGE); return;
    }
}

// ---- editing one value; each leaves the key that ended it in lastKey ----

void editNumber(uint8_t index) {
    const SettingsItem& item = SETTINGS_ITEMS[index];
    for (;;) {
        showValue(index);
        gotoRowCol(item.row, item.valueColumn);
        const NumberInput entry = inputNumber();
        // Esc and an empty entry (nothing typed, or a blank first) keep the value.
        if (entry.status == KEY_ESC || entry.empty) break;
        if (entry.status == 0 && entry.value >= item.low && entry.value <= item.high) {
            settingsByte(item) = entry.value;
            break;
        }
        beep();
    }
    showValue(index);
}

void editChoice(const SettingsItem& item) {
    // The menu's item range is shared state, so it is borrowed for this one choice and put back
    // afterwards.
    const MenuState saved = menuState;
    menuState.firstItem = item.low;
    menuState.lastItem = item.high;
    // Unlike a pull-down group, the choices keep the cursor in view, just
    // after the highlighted one, in the shape the settings give it.
    const MenuItem chosen = menuSelect(currentChoice(item));
    // A result outside the option's codes leaves the setting as it was.
    if (chosen >= item.low && chosen <= item.high) settingsByte(item) = chosen;
    menuState = saved;
}

void editPath(const SettingsItem& item) {
    gotoRowCol(item.row, item.valueColumn);
    char* path = settingsPath(item);
    (void)enterPath(path);
    // Drive C is selected before the directory is tried, since these paths count only for C. An
    // empty path is not tried. One that fails gives a message but is not taken out of the record.
    selectDrive(Choice::DRIVE_C);
    if (path[0] != '\0' && !changeDirectory(path)) {
        beep();
        showMessage(NO_SUCH_DIRECTORY_MESSAGE);
        host::pauseMilliseconds(NO_SUCH_DIRECTORY_PAUSE_MS);
    }
}

void editValue(uint8_t index) {
    const SettingsItem& item = SETTINGS_ITEMS[index];
    switch (item.kind) {
    case SettingsItemKind::NUMBER_ITEM: editNumber(index); break;
    case SettingsItemKind::CHOICE_ITEM: editChoice(item); break;
    case SettingsItemKind::PATH_ITEM: editPath(item); break;
    }
}

// ---- moving between items ----

struct Place {
    // The item must lie within first..last of this group; move keeps the two in step by setting
    // the item whenever it changes the group.
    uint8_t group;
    // An index into SETTINGS_ITEMS as a whole, not a position within the group.
    uint8_t item;
};

uint8_t nextGroup(uint8_t group) { return static_cast<uint8_t>((group + 1) % SETTINGS_GROUP_COUNT); }
uint8_t previousGroup(uint8_t group) {
    // Adding the count before taking one off keeps the sum from going below zero: group 0 gives
    // SETTINGS_GROUP_COUNT - 1, the last group.
    return static_cast<uint8_t>((group + SETTINGS_GROUP_COUNT - 1) % SETTINGS_GROUP_COUNT);
}

// Where key k moves from place p; false when it ends the editor (the page
// layout's last item in print mode).
bool move(KeyCode k, bool printMode, Place& p) {
    // Bound to the group being left, so the tests against first and last below refer to the old
    // group.
    const SettingsGroup& g = SETTINGS_GROUPS[p.group];
    switch (k) {
    case KEY_ENTER:
    case KEY_DOWN:
        if (p.item < g.last) {
            ++p.item;
            return true;
        }
        if (printMode) return false;
        p.group = nextGroup(p.group);
        p.item = SETTINGS_GROUPS[p.group].first;
        return true;
    case KEY_UP:
        if (p.item > g.first) {
            --p.item;
            return true;
        }
        // Up enters the previous group at its last item, so that stepping stays continuous,
        // whereas PgUp below enters it at the first.
        p.group = previousGroup(p.group);
        p.item = SETTINGS_GROUPS[p.group].last;
        return true;
    case KEY_PGUP:
        p.group = previousGroup(p.group);
        p.item = SETTINGS_GROUPS[p.group].first;
        return true;
    case KEY_PGDN:
        p.group = nextGroup(p.group);
        p.item = SETTINGS_GROUPS[p.group].first;
        return true;
    // Any other key leaves the place alone, and the caller edits the same item again.
    default: return true;
    }
}

bool isMoveKey(KeyCode k) { return k == KEY_ENTER || isPageOrLineKey(k); }

// ---- the ending ----

void askToSave(SettingsSaveQuestion question) {
    const bool keys = question == SettingsSaveQuestion::KEY_TEXTS;
    for (;;) {
        showScriptAtTop(keys ? DisplayScript(SAVE_KEY_TEXTS_QUESTION) : DisplayScript(SAVE_SETTINGS_QUESTION));
        clearErrorRow();  // asked again after a failed save
        if (askYesNo() != YesNoAnswer::YES) return;
        if (!findProgramFile()) return;  // no program disk: the changes stay in memory only
        if (keys ? saveKeyTexts() : saveSettings()) return;
        // The settings are asked about again unless Esc left the error.
        if (!keys && lastKey == KEY_ESC) return;
    }
}

bool dictionaryDirectoryChanged() {
    const DirectorySetting& now = settings.dictionaryDirectory;
    const DirectorySetting& was = settingsCopy.settings.dictionaryDirectory;
    // strncmp stops at the terminator, so leftover bytes behind a shorter path do not count as a
    // change.
    return now.drive != was.drive || std::strncmp(now.path, was.path, DIRECTORY_PATH_SIZE) != 0;
}

void switchAdapter() {
    attrNormal();
    clearScreen();
    showScriptAt(settings.monitorType == Choice::MONITOR_MONOCHROME ? DisplayScript(MONOCHROME_ADAPTER_MESSAGE)
                                                                     : DisplayScript(COLOUR_ADAPTER_MESSAGE),
                 ADAPTER_MESSAGE_ROW, ADAPTER_MESSAGE_COLUMN);
    // One terminal stands for both adapters here, so the message would go
    // with the old mode at once; it is held for a moment instead.
    host::refreshScreen();
    host::pauseMilliseconds(ADAPTER_MESSAGE_PAUSE_MS);
    setVideoMode();
    initScreen();
}

// ---- the tab ruler on row 24 ----

constexpr uint8_t RULER_FIRST_SCREEN_COLUMN = 1;
constexpr uint8_t LAST_RULER_COLUMN = TAB_RULER_SIZE - 1;

// Corners at the ends, a cross at each stop column of the defaults, the
// digits 1..7 between them, ticks elsewhere.
constexpr std::array<uint8_t, TAB_RULER_SIZE> RULER_BACKGROUND = [] {
    std::array<uint8_t, TAB_RULER_SIZE> line{};
    for (uint8_t c = 0; c < TAB_RULER_SIZE; ++c) {
        // Worked through: column 14 has place 4 and gets a cross; column 9 has place 9 and gets
        // '0' + 10 / 10, the digit 1; column 69 gets the digit 7.
        const uint8_t place = c % 10;
        line[c] = place == 4 ? 0xC5 : place == 9 ? static_cast<uint8_t>('0' + (c + 1) / 10) : 0xC1;
    }
    // The corners are set after the loop because they replace what it put at both ends.
    line[0] = 0xC0;
    line[LAST_RULER_COLUMN] = 0xD9;
    return line;
}();
static_assert(RULER_BACKGROUND[9] == '1' && RULER_BACKGROUND[69] == '7' && RULER_BACKGROUND[74] == 0xC5 &&
              RULER_BACKGROUND[14] == 0xC5 && RULER_BACKGROUND[76] == 0xC1);

void drawTabRuler() {
    attrNormal();
    gotoRowCol(STATUS_ROW, RULER_FIRST_SCREEN_COLUMN);
    for (uint8_t c = 0; c < TAB_RULER_SIZE; ++c) {
        const char stop = settings.tabRuler[c];
        // A stop's stored value is itself the character drawn, so the background shows through
        // only where there is no stop.
        putChar(stop == TAB_NONE ? RULER_BACKGROUND[c] : static_cast<uint8_t>(stop));
    }
}

uint8_t columnRightOf(uint8_t column) { return column == LAST_RULER_COLUMN ? 0 : static_cast<uint8_t>(column + 1); }

// The next column after `column` that holds a stop, or `column` itself.
uint8_t nextStopAfter(uint8_t column) {
    // The search does not wrap. From the last stop, or from the last column, it returns the column
    // it was given, which tabStopEditor takes as a refusal.
    for (uint8_t c = static_cast<uint8_t>(column + 1); c < TAB_RULER_SIZE; ++c)
        if (settings.tabRuler[c] != TAB_NONE) return c;
    return column;
}

}  // namespace

void showSettingsItems(uint8_t first, uint8_t last) {
    // Keeps a range that runs too far inside the item table; a first beyond last draws nothing.
    if (last >= SETTINGS_ITEM_COUNT) last = SETTINGS_ITEM_COUNT - 1;
    // All labels come before the first value, so that where the two share screen cells the value
    // ends up on top.
    for (uint8_t i = first; i <= last; ++i) showLabel(i, false);
    for (uint8_t i = first; i <= last; ++i) showValue(i);
}

void editSettingsGroup(bool printMode) {
    Place place{0, SETTINGS_GROUPS[0].first};
    // No group has this number, so the first pass draws a title whenever titles are shown.
    uint8_t titleShown = SETTINGS_GROUP_COUNT;
    for (;;) {
        if (!printMode && titleShown != place.group) {
            showScriptAt(SETTINGS_GROUP_TITLES[place.group], SETTINGS_GROUP_TITLE_ROW, 0);
            titleShown = place.group;
        }
        const SettingsItem& item = SETTINGS_ITEMS[place.item];
        // A path is passed over while its drive is not C, in the direction
        // the last key moved.
        if (item.kind == SettingsItemKind::PATH_ITEM && !pathIsInUse(place.item)) {
            (void)move(isMoveKey(lastKey) ? lastKey : KEY_DOWN, printMode, place);
            continue;
        }
        showHelp(item, printMode);
        showLabel(place.item, true);
        if (!printMode) showPaths();
        editValue(place.item);
        // Taken right after the edit, which leaves its ending key in lastKey, so the calls that
        // follow cannot disturb it.
        const KeyCode k = lastKey;
        computeCursorShapes();
        if (systemInfo.machineModel == PCJR_MACHINE_MODEL && settings.monitorType == Choice::MONITOR_MONOCHROME)
            settings.monitorType = Choice::MONITOR_COLOUR_ADAPTER_MONO;
        // move would wrap from the first item to the last group, and would change group on a page
        // key in print mode; both are stopped here first. The label stays bold and the same item
        // is edited again.
        const bool refused = (k == KEY_UP && place.item == 0) || (printMode && (k == KEY_PGUP || k == KEY_PGDN));
        if (refused) {
            beep();
            continue;
        }
        showLabel(place.item, false);
        if (k == KEY_ESC) return;
        // Set for every accepted key but Esc, whether or not a value differs, so merely stepping
        // through the items leads to the save question.
        settingsChanged = true;
        if (!move(k, printMode, place)) return;
    }
}

// Compares the live record with settingsCopy to see what must be brought up to date, so
// takeSettingsCopy has to run before the editing starts. The screen is redrawn last, when the
// adapter and the line breaks are settled.
void finishSettingsEditor(SettingsSaveQuestion question) {
    if (settingsChanged) askToSave(question);
    if (settings.monitorType != settingsCopy.settings.monitorType) switchAdapter();
    computeCursorShapes();
    if (dictionaryDirectoryChanged() && dictionaryState != DICTIONARY_MISSING)
        markFilesForReopen(ReopenKind::AFTER_DOS_SHELL);
    forceStatusRedraw();
    setDocumentsDriveLetter(documentsDriveLetter());
    attrNormal();
    if (settings.screenLineWidth != settingsCopy.settings.screenLineWidth) {
        // A new width moves the line breaks, so the cursor's place must be found anew from its
        // buffer position before it can be scrolled into view.
        rebreakAll();
        locateCursor(documentBuffer.cursor);
        (void)keepCursorVisible(CURSOR_HOME_ROW);
    }
    drawTextFrame();
    redrawWindow();
}

void settingsScreen() {
    takeSettingsCopy();
    settingsChanged = false;
    attrNormal();
    clearRegion(MESSAGE_ROW, 0, STATUS_ROW, LAST_COLUMN);
    showScriptAtTop(SETTINGS_TITLE);
    showSettingsItems(0, SETTINGS_ITEM_COUNT - 1);
    editSettingsGroup(false);
    finishSettingsEditor(SettingsSaveQuestion::SETTINGS);
    finishMenuFunction();
}

void tabStopEditor() {
    takeSettingsCopy();
    settingsChanged = false;
    // The block cursor is lent to the editor through the setting itself, so the user's own shape
    // is kept here for the way out.
    const uint8_t shape = settings.cursorShape;
    settings.cursorShape = Choice::CURSOR_BLOCK;
    computeCursorShapes();
    // The ruler takes the status line's row while it is edited.
    statusLine.statusEnabled = false;
    showScriptAtTop(TAB_STOPS_TITLE);
    drawTabRuler();
    // A text cursor beyond the ruler's end starts on its last column.
    uint8_t column = textCursorColumn < TAB_RULER_SIZE ? textCursorColumn : LAST_RULER_COLUMN;
    for (;;) {
        gotoRowCol(STATUS_ROW, static_cast<uint8_t>(RULER_FIRST_SCREEN_COLUMN + column));
        const KeyCode k = waitKey();
        if (k == KEY_ESC) break;
        // Any key but Esc counts as a change, even one that only moves the cursor or is refused
        // with a beep.
        settingsChanged = true;
        switch (k) {
        case KEY_LEFT: column = column == 0 ? LAST_RULER_COLUMN : static_cast<uint8_t>(column - 1); break;
        case KEY_RIGHT: column = columnRightOf(column); break;
        case KEY_HOME: column = 0; break;
        case KEY_END: column = LAST_RULER_COLUMN; break;
        case KEY_TAB: {
            const uint8_t stop = nextStopAfter(column);
            if (stop == column) beep();
            column = stop;
            break;
        }
        case ' ':
        case 'T':
        case 't':
        case 'D':
        case 'd':
            // Space clears the stop, T in either case sets a plain one, and what remains, D, a
            // decimal one. The cursor then steps right, so holding the space bar clears a run of
            // columns, going on from column 0 after the last.
            settings.tabRuler[column] = k == ' ' ? TAB_NONE : toUpper(k) == 'T' ? TAB_STOP : TAB_DECIMAL;
            drawTabRuler();
            column = columnRightOf(column);
            break;
        default: beep(); break;
        }
    }
    drawTabRuler();
    // Must come before finishSettingsEditor, which may save the record; otherwise the borrowed
    // block shape would be saved as the user's choice.
    settings.cursorShape = shape;
    computeCursorShapes();
    finishSettingsEditor(SettingsSaveQuestion::SETTINGS);
    finishMenuFunction();
}
