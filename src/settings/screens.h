// The settings screen, on which the user edits the Settings record option by
// option, and the tab-stop editor. Changes work at once; on leaving, the
// user may save them for later runs, and the screen type, the dictionary
// directory and the screen line width take effect.
//
// The 32 options are rows of one table. The menu tables take their choices'
// and labels' names, places and rings from it (items 26..117), and the one
// item editor serves the settings screen and the print command, which edits
// only the page layout.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "settings/settings.h"

enum class SettingsItemKind : uint8_t { NUMBER_ITEM, CHOICE_ITEM, PATH_ITEM };

constexpr uint8_t SETTINGS_ITEM_COUNT = 32;
constexpr uint8_t MAX_CHOICES = 5;
// The label of item i is menu item FIRST_SETTINGS_LABEL + i.
constexpr uint8_t FIRST_SETTINGS_LABEL = 0x56;
constexpr uint8_t FIRST_CHOICE_CODE = 0x1A;
constexpr uint8_t LAST_CHOICE_CODE = 0x55;
constexpr uint8_t CHOICE_CODE_COUNT = LAST_CHOICE_CODE - FIRST_CHOICE_CODE + 1;
static_assert(FIRST_SETTINGS_LABEL == LAST_CHOICE_CODE + 1);

// A number shows as up to three digits and two blanks; a path as 53 columns.
constexpr uint8_t NUMBER_VALUE_WIDTH = 5;
constexpr uint8_t PATH_VALUE_WIDTH = 53;

struct SettingsItem {
    SettingsItemKind kind;
    uint16_t field;       // where the byte (a path: its first byte) stands in the Settings record
    uint8_t low, high;    // a number's range, or the first and last choice code
    uint8_t defaultValue; // a number's default, shown in its help line
    uint8_t row;          // the label's row; values and choices stand on it too
    uint8_t labelColumn;
    uint8_t valueColumn;  // a number's or a path's value
    std::array<uint8_t, MAX_CHOICES> choiceColumns;
};

namespace settingsitems {
constexpr uint16_t at(size_t offset) { return static_cast<uint16_t>(offset); }
constexpr uint16_t pathOf(size_t directory) { return at(directory + offsetof(DirectorySetting, path)); }
constexpr SettingsItem number(size_t field, uint8_t low, uint8_t high, uint8_t def, uint8_t row, uint8_t column,
                              uint8_t valueColumn) {
    return {SettingsItemKind::NUMBER_ITEM, at(field), low, high, def, row, column, valueColumn, {}};
}
constexpr SettingsItem choice(size_t field, uint8_t first, uint8_t last, uint8_t row, uint8_t column,
                              std::array<uint8_t, MAX_CHOICES> choiceColumns) {
    return {SettingsItemKind::CHOICE_ITEM, at(field), first, last, 0, row, column, 0, choiceColumns};
}
constexpr SettingsItem path(size_t directory, uint8_t row, uint8_t column, uint8_t valueColumn) {
    return {SettingsItemKind::PATH_ITEM, pathOf(directory), 0, 0, 0, row, column, valueColumn, {}};
}
}  // namespace settingsitems

inline constexpr std::array<SettingsItem, SETTINGS_ITEM_COUNT> SETTINGS_ITEMS = [] {
    using namespace settingsitems;
    using namespace Choice;
    const size_t docs = offsetof(Settings, documentDirectory);
    const size_t program = offsetof(Settings, programDirectory);
    const size_t dicts = offsetof(Settings, dictionaryDirectory);
    return std::array<SettingsItem, SETTINGS_ITEM_COUNT>{
        // The page layout.
        number(offsetof(Settings, lineSpacing), 1, 3, 1, 4, 3, 24),
        number(offsetof(Settings, leftMargin), 0, 40, 8, 5, 3, 24),
        number(offsetof(Settings, printLineWidth), 40, 125, 65, 6, 3, 24),
        number(offsetof(Settings, pageLength), 6, 125, 66, 7, 3, 24),
        number(offsetof(Settings, topMargin), 0, 20, 6, 8, 3, 24),
        number(offsetof(Settings, bottomMargin), 0, 20, 9, 9, 3, 24),
        choice(offsetof(Settings, pauseBetweenPages), PAUSE_YES, PAUSE_NO, 4, 35, {56, 60}),
        choice(offsetof(Settings, pageNumberPlace), PAGE_NUMBER_TOP, PAGE_NUMBER_NONE, 5, 35, {56, 60, 67}),
        choice(offsetof(Settings, pageNumberAlign), PAGE_ALIGN_LEFT, PAGE_ALIGN_ALTERNATE, 6, 35, {55, 60, 67, 73}),
        choice(offsetof(Settings, pageNumberStyle), PAGE_STYLE_WORD, PAGE_STYLE_DASHES, 7, 35, {56, 64, 67}),
        choice(offsetof(Settings, headerAlign), HEADER_LEFT, HEADER_RIGHT, 8, 35, {56, 61, 68}),
        choice(offsetof(Settings, footerAlign), FOOTER_LEFT, FOOTER_RIGHT, 9, 35, {56, 61, 68}),
        // The disks and the display.
        choice(docs, DOCUMENT_DRIVE_BASE, DOCUMENT_DRIVE_BASE + DRIVE_C, 11, 3, {18, 20, 22}),
        path(docs, 11, 22, 24),
        choice(program, PROGRAM_DRIVE_BASE, PROGRAM_DRIVE_BASE + DRIVE_C, 12, 3, {18, 20, 22}),
        path(program, 12, 22, 24),
        choice(dicts, DICTIONARY_DRIVE_BASE, DICTIONARY_DRIVE_BASE + DRIVE_C, 13, 3, {18, 20, 22}),
        path(dicts, 13, 22, 24),
        choice(offsetof(Settings, monitorType), MONITOR_MONOCHROME, MONITOR_COLOUR, 14, 3, {12, 23, 32}),
        choice(offsetof(Settings, cursorShape), CURSOR_UNDERLINE, CURSOR_BLOCK, 15, 3, {16, 26}),
        choice(offsetof(Settings, showCarriageReturns), SHOW_RETURNS_YES, SHOW_RETURNS_NO, 14, 44, {67, 71}),
        number(offsetof(Settings, screenLineWidth), 40, 80, 80, 15, 44, 74),
        choice(offsetof(Settings, adapterSpeed), ADAPTER_NORMAL, ADAPTER_FAST, 16, 17, {49, 56}),
        // The printer.
        choice(offsetof(Settings, printerPort), PORT_LPT1, PORT_COM2, 18, 3, {14, 20, 26, 32}),
        choice(offsetof(Settings, serialParity), PARITY_ODD, PARITY_NONE, 19, 3, {14, 18, 23}),
        choice(offsetof(Settings, serialDataBits), DATA_BITS_7, DATA_BITS_8, 20, 3, {14, 16}),
        choice(offsetof(Settings, serialStopBits), STOP_BITS_1, STOP_BITS_2, 20, 23, {34, 36}),
        choice(offsetof(Settings, serialBaudRate), BAUD_300, BAUD_9600, 21, 3, {14, 18, 23, 28, 33}),
        choice(offsetof(Settings, printerHasFormFeed), FORM_FEED_YES, FORM_FEED_NO, 18, 43, {71, 75}),
        choice(offsetof(Settings, printerCanBackspace), BACKSPACE_YES, BACKSPACE_NO, 19, 43, {71, 75}),
        choice(offsetof(Settings, printerAutoLineFeed), AUTO_LINE_FEED_YES, AUTO_LINE_FEED_NO, 20, 43, {71, 75}),
        choice(offsetof(Settings, printerHasAltChars), ALT_CHARS_YES, ALT_CHARS_NO, 21, 43, {71, 75}),
    };
}();

// The three groups: the page layout, the disks and display, the printer.
constexpr uint8_t SETTINGS_GROUP_COUNT = 3;
struct SettingsGroup {
    uint8_t first, last;
};
inline constexpr SettingsGroup SETTINGS_GROUPS[SETTINGS_GROUP_COUNT] = {{0, 11}, {12, 22}, {23, 31}};
constexpr uint8_t SETTINGS_GROUP_TITLE_ROW = 3;

// A path item's drive choice is the item before it.
constexpr uint8_t driveItemOf(uint8_t pathItem) { return static_cast<uint8_t>(pathItem - 1); }

// The item that shows choice code c, or SETTINGS_ITEM_COUNT.
constexpr uint8_t itemShowingChoice(uint8_t code) {
    for (uint8_t i = 0; i < SETTINGS_ITEM_COUNT; ++i)
        if (SETTINGS_ITEMS[i].kind == SettingsItemKind::CHOICE_ITEM && code >= SETTINGS_ITEMS[i].low &&
            code <= SETTINGS_ITEMS[i].high)
            return i;
    return SETTINGS_ITEM_COUNT;
}

// ---- the menu functions ----
void settingsScreen();  // Options group: change the settings
void tabStopEditor();   // Options group: set the tab stops

// ---- what the print command shares ----
// The labels and values of items first..last.
void showSettingsItems(uint8_t first, uint8_t last);
// Edits the items from the first of the page layout, as the settings screen
// does (full mode: all three groups, with their titles) or as the print
// command does (print mode: the page layout only, ending after its last item;
// PgUp and PgDn refused). It ends when lastKey is Esc, or in print mode also
// after Enter or Down on the last item. Any other key that ends an item's
// edit sets settingsChanged.
void editSettingsGroup(bool printMode);

// ---- the ending every editor of the Settings record shares ----
enum class SettingsSaveQuestion : uint8_t { SETTINGS, KEY_TEXTS };
// Asks, when something changed, whether to save for later runs (and saves),
// then puts the new screen type, dictionary directory and line width into
// effect and redraws the screen, comparing with settingsCopy.
void finishSettingsEditor(SettingsSaveQuestion question);

