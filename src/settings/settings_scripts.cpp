// Compile-time checks of the settings screens' scripts and of the settings
// screen's layout: every script ends and stays on its rows, the option table
// covers every choice code once, and nothing on the settings screen is drawn
// over anything else.
#include "settings/settings_scripts.h"

#include <bit>

#include "menu/keylabels.h"
#include "screen/output.h"
#include "screen/scripts.h"

namespace {

// Makes the build fail when the scripts or the option table no longer fit the screen or the
// Settings record. Each constexpr check walks its table, returns false at the first breach, and a
// static_assert turns that into a compile error. The layout check goes furthest: it turns the
// options into spans of columns and compares them pair by pair. It indexes by choice code, so it
// leans on the ranges the option table check proves. At run time only the script table is handed
// out.
constexpr uint8_t MARK = ROLE_SETS_MARK;

// clang-format off
constexpr MessageTableEntry SETTINGS_SCRIPTS[] = {
    {"SETTINGS_TITLE", SETTINGS_TITLE, 0, 0, 1, 0},
    {"PAGE_LAYOUT_GROUP_TITLE", PAGE_LAYOUT_GROUP_TITLE, SETTINGS_GROUP_TITLE_ROW, 0, SETTINGS_GROUP_TITLE_ROW, 0},
    {"DISPLAY_GROUP_TITLE", DISPLAY_GROUP_TITLE, SETTINGS_GROUP_TITLE_ROW, 0, SETTINGS_GROUP_TITLE_ROW, 0},
    {"PRINTER_GROUP_TITLE", PRINTER_GROUP_TITLE, SETTINGS_GROUP_TITLE_ROW, 0, SETTINGS_GROUP_TITLE_ROW, 0},
    // "RANGE 125 TO 125, DEFAULT 125" is the widest head of a number's help.
    {"NUMBER_RANGE_LABEL", NUMBER_RANGE_LABEL, 1, 0, 1, 0},
    {"NUMBER_RANGE_TO_LABEL", NUMBER_RANGE_TO_LABEL, 1, 9, 1, 0},
    {"NUMBER_DEFAULT_LABEL", NUMBER_DEFAULT_LABEL, 1, 16, 1, 0},
    {"NUMBER_HELP_TAIL_MESSAGE", NUMBER_HELP_TAIL_MESSAGE, 1, 29, 1, 0},
    {"PRINT_NUMBER_HELP_MESSAGE", PRINT_NUMBER_HELP_MESSAGE, 1, 0, 1, 0},
    {"CHOICE_HELP_MESSAGE", CHOICE_HELP_MESSAGE, 1, 0, 1, 0},
    {"PRINT_CHOICE_HELP_MESSAGE", PRINT_CHOICE_HELP_MESSAGE, 1, 0, 1, 0},
    {"PATH_HELP_MESSAGE", PATH_HELP_MESSAGE, 1, 0, 1, 0},
    {"NO_SUCH_DIRECTORY_MESSAGE", NO_SUCH_DIRECTORY_MESSAGE, 1, 0, 1, 0},
    {"SAVE_SETTINGS_QUESTION", SAVE_SETTINGS_QUESTION, 0, 0, 1, MARK},
    {"MONOCHROME_ADAPTER_MESSAGE", MONOCHROME_ADAPTER_MESSAGE, ADAPTER_MESSAGE_ROW, ADAPTER_MESSAGE_COLUMN, ADAPTER_MESSAGE_ROW, 0},
    {"COLOUR_ADAPTER_MESSAGE", COLOUR_ADAPTER_MESSAGE, ADAPTER_MESSAGE_ROW, ADAPTER_MESSAGE_COLUMN, ADAPTER_MESSAGE_ROW, 0},
    {"TAB_STOPS_TITLE", TAB_STOPS_TITLE, 0, 0, 1, 0},
    {"KEY_TEXTS_TITLE", KEY_TEXTS_TITLE, 0, 0, 1, 0},
    {"KEY_NUMBERS_LABEL", KEY_NUMBERS_LABEL, KEY_EDITOR_FIRST_ROW, 0, KEY_EDITOR_FIRST_ROW + 9, 0},
    {"KEY_TEXT_HINT_MESSAGE", KEY_TEXT_HINT_MESSAGE, 1, 0, 1, 0},
    {"SPECIAL_KEY_HINT_MESSAGE", SPECIAL_KEY_HINT_MESSAGE, 1, 0, 1, 0},
    {"KEY_SYMBOLS_HEAD_LABEL", KEY_SYMBOLS_HEAD_LABEL, KEY_SYMBOLS_HEAD_ROW, KEY_SYMBOLS_TEXT_COLUMN, KEY_SYMBOLS_HEAD_ROW, 0},
    {"KEY_SYMBOLS_FOOT_LABEL", KEY_SYMBOLS_FOOT_LABEL, KEY_SYMBOLS_FOOT_ROW, KEY_SYMBOLS_TEXT_COLUMN, KEY_SYMBOLS_FOOT_ROW, 0},
    {"SAVE_KEY_TEXTS_QUESTION", SAVE_KEY_TEXTS_QUESTION, 0, 0, 1, MARK},
};
// clang-format on
static_assert(firstBrokenScript(SETTINGS_SCRIPTS) == -1, "a settings script breaks its layout rules");

// The end column serves as the width, which holds only for a script that stays on one row;
// namesAreWellFormed demands that of the labels and choice names.
constexpr int widthOf(DisplayScript script) { return measureScript(script).column; }

// Texts inside a box stay clear of its right edge (column 79).
constexpr bool staysInsideTheBox(DisplayScript script, int column) {
    const ScriptShape shape = measureScript(script, column);
    // Row 0 means the script never moves to another line, and the strict comparison leaves the
    // edge column itself free.
    return shape.row == 0 && shape.widestColumn < LAST_COLUMN;
}
static_assert(staysInsideTheBox(KEY_SYMBOLS_HEAD_LABEL, KEY_SYMBOLS_TEXT_COLUMN));
static_assert(staysInsideTheBox(KEY_SYMBOLS_FOOT_LABEL, KEY_SYMBOLS_TEXT_COLUMN));
static_assert(KEY_SYMBOLS_HEAD_ROW > KEY_SYMBOLS_TOP && KEY_SYMBOLS_FOOT_ROW < KEY_SYMBOLS_BOTTOM &&
              KEY_SYMBOLS_FIRST_ROW + SPECIAL_KEY_COUNT / KEY_SYMBOLS_PER_ROW <= KEY_SYMBOLS_FOOT_ROW);
// The ten key rows run from the first row to the first row + 9; they start right under the box's
// top and end above the symbols box.
static_assert(KEY_EDITOR_FIRST_ROW == KEY_EDITOR_TOP + 1 && KEY_EDITOR_FIRST_ROW + 9 < KEY_SYMBOLS_TOP);
// The sum is the column just after a full text of 65 characters, and that column too must be left
// of the edge.
static_assert(KEY_EDITOR_TEXT_COLUMN + KEY_TEXT_MAX < LAST_COLUMN, "a key's text stays inside the box");
static_assert(SPECIAL_KEY_NAME_COUNT == SPECIAL_KEY_COUNT);

// Each special key's name and symbol end before the next one starts.
constexpr bool symbolsFitTheirColumns() {
    for (size_t k = 0; k < SPECIAL_KEY_NAME_COUNT; ++k) {
        const DisplayScript name = SPECIAL_KEY_NAME_LABELS[k];
        if (!scriptIsWellFormed(name) || measureScript(name).attributeState != 0) return false;
        const size_t slot = k % KEY_SYMBOLS_PER_ROW;
        // The added 1 is the column of the symbol that follows the name, so end is the first
        // column after both.
        const int end = KEY_SYMBOL_COLUMNS[slot] + widthOf(name) + 1;
        // Inside a row the limit leaves at least one blank column before the next name; the last
        // slot has no neighbour and may fill up to the column before the box's edge.
        const int limit = slot + 1 < KEY_SYMBOLS_PER_ROW ? KEY_SYMBOL_COLUMNS[slot + 1] - 1 : LAST_COLUMN;
        if (end > limit) return false;
    }
    return true;
}
static_assert(symbolsFitTheirColumns());

// ---- the option table ----

constexpr bool optionTableIsSound() {
    // The code the next choice option must start with. Item 6 takes 0x1A and 0x1B, so item 7 has
    // to begin at 0x1C. This rules out gaps and shared codes, and itemShowingChoice depends on
    // that because it returns the first match.
    uint8_t nextCode = FIRST_CHOICE_CODE;
    for (uint8_t i = 0; i < SETTINGS_ITEM_COUNT; ++i) {
        const SettingsItem& item = SETTINGS_ITEMS[i];
        switch (item.kind) {
        case SettingsItemKind::CHOICE_ITEM:
            // Choice codes run on from option to option, left to right.
            if (item.low != nextCode || item.high < item.low || item.high - item.low >= MAX_CHOICES) return false;
            // Only the columns in use are compared, as the rest of the array is zero: {56, 60, 67}
            // is checked at 1 and 2. The size test above keeps c inside the array.
            for (uint8_t c = 1; c <= item.high - item.low; ++c)
                if (item.choiceColumns[c] <= item.choiceColumns[c - 1]) return false;
            if (item.field >= SETTINGS_SIZE) return false;
            nextCode = static_cast<uint8_t>(item.high + 1);
            break;
        case SettingsItemKind::NUMBER_ITEM:
            if (item.low > item.high || item.defaultValue < item.low || item.defaultValue > item.high) return false;
            if (item.field >= SETTINGS_SIZE) return false;
            break;
        case SettingsItemKind::PATH_ITEM:
            // The whole path with its zero byte must lie in the record, not just its first byte.
            if (item.field + DIRECTORY_PATH_SIZE > SETTINGS_SIZE) return false;
            // The drive choice before it has C as its third code.
            if (i == 0 || SETTINGS_ITEMS[i - 1].kind != SettingsItemKind::CHOICE_ITEM) return false;
            // Both items must belong to the same DirectorySetting: the document drive is at offset
            // 12 and its path at 13. driveItemOf merely subtracts one, so inserting an option
            // between the two would pair a path with the wrong drive.
            if (SETTINGS_ITEMS[i - 1].field + offsetof(DirectorySetting, path) != item.field) return false;
            break;
        }
    }
    // The last option must end exactly at 0x55, or some menu codes would have no option.
    return nextCode == LAST_CHOICE_CODE + 1;
}
static_assert(optionTableIsSound());
static_assert(itemShowingChoice(Choice::PAUSE_YES) == 6 && itemShowingChoice(Choice::ALT_CHARS_NO) == 31);
// Pins two table positions to their fields, so a row moved or inserted before them shows up here.
static_assert(SETTINGS_ITEMS[13].field == offsetof(Settings, documentDirectory) + 1 &&
              SETTINGS_ITEMS[21].field == offsetof(Settings, screenLineWidth));

// The defaults the help lines show are the record's own, and every
// option's default is one of its choices.
constexpr bool defaultsAgree() {
    // The table knows fields only by byte offset, and a constant expression can't read a struct
    // through a byte pointer. bit_cast gives the same bytes as an array, and works because the
    // record has exactly this size and no padding.
    constexpr auto bytes = std::bit_cast<std::array<uint8_t, SETTINGS_SIZE>>(DEFAULT_SETTINGS);
    for (const SettingsItem& item : SETTINGS_ITEMS) {
        // For a path this is its first character, which neither test below looks at.
        const uint8_t value = bytes[item.field];
        if (item.kind == SettingsItemKind::NUMBER_ITEM && value != item.defaultValue) return false;
        if (item.kind == SettingsItemKind::CHOICE_ITEM && (value < item.low || value > item.high)) return false;
    }
    return true;
}
static_assert(defaultsAgree());

constexpr bool groupsCoverTheTable() {
    uint8_t next = 0;
    for (const SettingsGroup& g : SETTINGS_GROUPS) {
        // Each group must start right after the one before: 0..11 is followed by 12. A gap would
        // leave an option in no group, an overlap would put it in two.
        if (g.first != next || g.last < g.first) return false;
        next = static_cast<uint8_t>(g.last + 1);
    }
    return next == SETTINGS_ITEM_COUNT;
}
static_assert(groupsCoverTheTable());

// ---- the settings screen's layout ----

struct Span {
    uint8_t row;
    int from, to;  // columns, to exclusive
    // Index in SETTINGS_ITEMS, by which mayShare matches a path's label with its drive option.
    uint8_t item;
    bool isPathLabel;
    bool isDriveC;  // the last choice of a drive option
};

// An item adds at most its label and five choices, so 32 items need no more than 192 spans;
// numbers and paths add just two. A new kind of item that draws more must raise this, since add
// does not test the count.
constexpr size_t MAX_SPANS = SETTINGS_ITEM_COUNT * (MAX_CHOICES + 1);

struct Layout {
    std::array<Span, MAX_SPANS> spans{};
    size_t count = 0;
    constexpr void add(Span s) { spans[count++] = s; }
};

constexpr Layout settingsLayout() {
    Layout layout;
    for (uint8_t i = 0; i < SETTINGS_ITEM_COUNT; ++i) {
        const SettingsItem& item = SETTINGS_ITEMS[i];
        const bool isPath = item.kind == SettingsItemKind::PATH_ITEM;
        layout.add({item.row, item.labelColumn, item.labelColumn + widthOf(SETTINGS_LABELS[i]), i, isPath, false});
        if (item.kind == SettingsItemKind::NUMBER_ITEM)
            layout.add({item.row, item.valueColumn, item.valueColumn + NUMBER_VALUE_WIDTH, i, false, false});
        if (isPath) layout.add({item.row, item.valueColumn, item.valueColumn + PATH_VALUE_WIDTH, i, false, false});
        if (item.kind != SettingsItemKind::CHOICE_ITEM) continue;
        // A choice option is a drive when a path comes right after it. The test of i + 1 comes
        // first because the last item has no successor.
        const bool drive = i + 1 < SETTINGS_ITEM_COUNT && SETTINGS_ITEMS[i + 1].kind == SettingsItemKind::PATH_ITEM;
        for (uint8_t c = item.low; c <= item.high; ++c) {
            // The columns count from the option's own first code, the names from the first code of
            // all. For 0x1D in item 7 that is column entry 1, which is 60, and name entry 3.
            const int from = item.choiceColumns[c - item.low];
            const int width = widthOf(SETTINGS_CHOICE_NAMES[c - FIRST_CHOICE_CODE]);
            layout.add({item.row, from, from + width, i, false, drive && c == item.high});
        }
    }
    return layout;
}

// A path's label "C:" starts on the letter of its drive's C choice, which
// shows the same letter; nothing else may share a column.
constexpr bool mayShare(const Span& a, const Span& b) {
    // The spans may come in either order, so the path label is sorted out first. If neither is
    // one, label becomes b and the return below refuses the pair.
    const Span& label = a.isPathLabel ? a : b;
    const Span& choice = a.isPathLabel ? b : a;
    // For item 13 the label starts at column 22, where item 12 has its C. The width of 1 limits
    // the sharing to that single letter.
    return label.isPathLabel && choice.isDriveC && choice.item == driveItemOf(label.item) && label.from == choice.from &&
           choice.to - choice.from == 1;
}

constexpr bool nothingOverlaps() {
    constexpr Layout layout = settingsLayout();
    for (size_t a = 0; a < layout.count; ++a) {
        const Span& s = layout.spans[a];
        // As to is exclusive, 80 still allows a span that ends in column 79. An empty or reversed
        // span is refused, since the overlap test would miss it.
        if (s.to > 80 || s.to <= s.from || s.row < SETTINGS_GROUP_TITLE_ROW + 1 || s.row > TEXT_BOTTOM_ROW) return false;
        // Starting at a + 1 compares each pair once and never a span with itself.
        for (size_t b = a + 1; b < layout.count; ++b) {
            const Span& t = layout.spans[b];
            // Spans that merely touch pass: a number at 24 ends at 29, so another text could start
            // in 29.
            if (s.row == t.row && s.from < t.to && t.from < s.to && !mayShare(s, t)) return false;
        }
    }
    return true;
}
static_assert(nothingOverlaps(), "two things of the settings screen are drawn over each other");

// Labels and choice names: well formed, one row, attributes handed back.
constexpr bool namesAreWellFormed() {
    // A script must be well formed before its measures mean anything, hence the order of the
    // tests. An attribute left on would carry over into whatever is drawn next.
    for (const DisplayScript& s : SETTINGS_LABELS)
        if (!scriptIsWellFormed(s) || measureScript(s).row != 0 || measureScript(s).attributeState != 0) return false;
    for (const DisplayScript& s : SETTINGS_CHOICE_NAMES)
        if (!scriptIsWellFormed(s) || measureScript(s).row != 0 || measureScript(s).attributeState != 0) return false;
    return true;
}
static_assert(namesAreWellFormed());

}  // namespace

// Stands outside the unnamed namespace so that other files can call it. The table is static, so
// the view stays valid for the whole run.
MessageTableView settingsScriptTable() { return MessageTableView{SETTINGS_SCRIPTS, std::size(SETTINGS_SCRIPTS)}; }
