// The menu bar on row 2, its five pull-down groups, and the selection that
// the settings screens reuse for their option choices. All menu data are
// tables indexed by the item number.
//
// Items: 0..5 the bar (5 quits), 6..25 the groups' functions, 26..85 the
// choices of the settings options, 86..117 their labels (drawn, never
// chosen). The settings items' part of the name, position and ring tables
// comes from the settings screen's option table (settings/screens.h).
#pragma once
#include <array>
#include <cstdint>

#include "menu/handlers.h"
#include "screen/keyboard.h"
#include "screen/scripts.h"
#include "settings/screens.h"
#include "settings/settings_scripts.h"
#include "startup/startup.h"

using MenuItem = uint8_t;

constexpr MenuItem MENU_ITEM_COUNT = 118;
constexpr MenuItem SELECTABLE_ITEM_COUNT = 86;  // items with left and right neighbours
constexpr MenuItem MAIN_MENU_ITEM_COUNT = 26;   // items with a handler and a letter
constexpr MenuItem LAST_BAR_ITEM = 5;
constexpr MenuItem QUIT_ITEM = 5;
constexpr MenuItem FIRST_SETTINGS_CHOICE = 26;
constexpr MenuItem NO_ITEM = 0xFF;

struct MenuState {
    MenuItem currentItem = 0;  // highlighted, or run last
    MenuItem openGroup = 0;    // the bar item whose group is open
    MenuItem firstItem = 0;    // the range the selection moves through
    MenuItem lastItem = LAST_BAR_ITEM;
    bool returnToWriteMode = false;  // set by a function that wants Write mode next
};
extern MenuState menuState;

// ---- the item tables ----
using MenuHandler = void (*)();
struct ItemPosition {
    uint8_t row, column;
};

// openGroupMenu is the handler of the five group items.
void openGroupMenu();

inline constexpr std::array<MenuHandler, MAIN_MENU_ITEM_COUNT> itemHandler = {
    openGroupMenu,       openGroupMenu,          openGroupMenu,    openGroupMenu,     openGroupMenu,
    quitProgram,         saveDocument,           retrieveDocument, clearCommand,      printCommand,
    eraseCommand,        uneraseCommand,         moveCommand,      unmoveCommand,     copyCommand,
    findCommand,         checkFromStartCommand,  checkFromCursorCommand, wordCountCommand, settingsScreen,
    tabStopEditor,       keyTextEditor,          renameFileCommand, eraseFileCommand, printCatalogCommand,
    exitToDos,
};

inline constexpr char ITEM_LETTERS[] = "FESODQSRCPEUMUCFCSDCSDRDPU";
inline constexpr std::array<char, MAIN_MENU_ITEM_COUNT> itemLetter = [] {
    std::array<char, MAIN_MENU_ITEM_COUNT> letters{};
    for (size_t i = 0; i < letters.size(); ++i) letters[i] = ITEM_LETTERS[i];
    return letters;
}();
static_assert(sizeof(ITEM_LETTERS) - 1 == MAIN_MENU_ITEM_COUNT);

inline constexpr std::array<DisplayScript, MAIN_MENU_ITEM_COUNT> MAIN_ITEM_NAMES = {
    FILE_MENU_NAME,         EDIT_MENU_NAME,          SPELL_MENU_NAME,      OPTIONS_MENU_NAME,
    DISK_MENU_NAME,         QUIT_MENU_NAME,          SAVE_ITEM_NAME,       RETRIEVE_ITEM_NAME,
    CLEAR_ITEM_NAME,        PRINT_ITEM_NAME,         ERASE_ITEM_NAME,      UNERASE_ITEM_NAME,
    MOVE_ITEM_NAME,         UNMOVE_ITEM_NAME,        COPY_ITEM_NAME,       FIND_ITEM_NAME,
    CHECK_FROM_START_ITEM_NAME, CHECK_FROM_CURSOR_ITEM_NAME, WORD_COUNT_ITEM_NAME, SETTINGS_ITEM_NAME,
    TAB_STOPS_ITEM_NAME,    KEY_TEXTS_ITEM_NAME,     RENAME_FILE_ITEM_NAME, DELETE_FILE_ITEM_NAME,
    PRINT_CATALOG_ITEM_NAME, DOS_EXIT_ITEM_NAME,
};
static_assert(FIRST_SETTINGS_CHOICE == FIRST_CHOICE_CODE && SELECTABLE_ITEM_COUNT == FIRST_SETTINGS_LABEL);
static_assert(FIRST_SETTINGS_LABEL + SETTINGS_ITEM_COUNT == MENU_ITEM_COUNT);
// The functions' names, then the settings choices' names by choice code and
// the settings labels by option.
inline constexpr std::array<DisplayScript, MENU_ITEM_COUNT> itemName = [] {
    std::array<DisplayScript, MENU_ITEM_COUNT> names{};
    for (MenuItem i = 0; i < MAIN_MENU_ITEM_COUNT; ++i) names[i] = MAIN_ITEM_NAMES[i];
    for (MenuItem c = 0; c < CHOICE_CODE_COUNT; ++c) names[FIRST_SETTINGS_CHOICE + c] = SETTINGS_CHOICE_NAMES[c];
    for (MenuItem i = 0; i < SETTINGS_ITEM_COUNT; ++i) names[FIRST_SETTINGS_LABEL + i] = SETTINGS_LABELS[i];
    return names;
}();

// ---- the groups ----
constexpr uint8_t BAR_ROW = 2;
constexpr uint8_t GROUP_BOX_TOP = 3;
constexpr uint8_t GROUP_BOX_WIDTH = 23;       // right edge = left edge + 22
constexpr uint8_t GROUP_NAME_WIDTH = 21;      // the box's inside: a highlighted name spans it
struct GroupRange {
    MenuItem first, last;
};
inline constexpr GroupRange groupRange[GROUP_COUNT] = {{6, 9}, {10, 15}, {16, 18}, {19, 21}, {22, 25}};
inline constexpr uint8_t groupBottom[GROUP_COUNT] = {8, 10, 7, 7, 8};
inline constexpr uint8_t BAR_COLUMN[LAST_BAR_ITEM + 1] = {3, 15, 27, 40, 55, 67};
inline constexpr uint8_t BAR_SLOT_WIDTH[LAST_BAR_ITEM + 1] = {6, 6, 7, 9, 6, 6};

namespace menutables {
consteval std::array<ItemPosition, MENU_ITEM_COUNT> positions() {
    std::array<ItemPosition, MENU_ITEM_COUNT> p{};
    for (MenuItem i = 0; i <= LAST_BAR_ITEM; ++i) p[i] = {BAR_ROW, BAR_COLUMN[i]};
    for (uint8_t g = 0; g < GROUP_COUNT; ++g)
        for (MenuItem i = groupRange[g].first; i <= groupRange[g].last; ++i)
            p[i] = {static_cast<uint8_t>(GROUP_BOX_TOP + 1 + (i - groupRange[g].first)), BAR_COLUMN[g]};
    // A settings option's choices stand on its label's row.
    for (uint8_t k = 0; k < SETTINGS_ITEM_COUNT; ++k) {
        const SettingsItem& item = SETTINGS_ITEMS[k];
        p[FIRST_SETTINGS_LABEL + k] = {item.row, item.labelColumn};
        if (item.kind != SettingsItemKind::CHOICE_ITEM) continue;
        for (MenuItem c = item.low; c <= item.high; ++c) p[c] = {item.row, item.choiceColumns[c - item.low]};
    }
    return p;
}
// Rings: the bar's six items, and each group's items in order.
template <size_t N>
consteval std::array<MenuItem, N> ring(bool forward) {
    std::array<MenuItem, N> r{};
    r.fill(NO_ITEM);
    auto link = [&](MenuItem first, MenuItem last) {
        for (MenuItem i = first; i <= last; ++i)
            r[i] = forward ? (i == last ? first : i + 1) : (i == first ? last : i - 1);
    };
    link(0, LAST_BAR_ITEM);
    for (const GroupRange& g : groupRange) link(g.first, g.last);
    if constexpr (N > FIRST_SETTINGS_CHOICE) {
        // Each settings option's choices, from its first to its last.
        for (const SettingsItem& item : SETTINGS_ITEMS)
            if (item.kind == SettingsItemKind::CHOICE_ITEM) link(item.low, item.high);
    }
    return r;
}
// Up and Down: the groups' rings only; the bar has none.
consteval std::array<MenuItem, MAIN_MENU_ITEM_COUNT> column(bool down) {
    std::array<MenuItem, MAIN_MENU_ITEM_COUNT> r = ring<MAIN_MENU_ITEM_COUNT>(down);
    for (MenuItem i = 0; i <= LAST_BAR_ITEM; ++i) r[i] = NO_ITEM;
    return r;
}
}  // namespace menutables

inline constexpr std::array<ItemPosition, MENU_ITEM_COUNT> itemPosition = menutables::positions();
inline constexpr std::array<MenuItem, SELECTABLE_ITEM_COUNT> rightOf = menutables::ring<SELECTABLE_ITEM_COUNT>(true);
inline constexpr std::array<MenuItem, SELECTABLE_ITEM_COUNT> leftOf = menutables::ring<SELECTABLE_ITEM_COUNT>(false);
inline constexpr std::array<MenuItem, MAIN_MENU_ITEM_COUNT> below = menutables::column(true);
inline constexpr std::array<MenuItem, MAIN_MENU_ITEM_COUNT> above = menutables::column(false);

// ---- the routines ----
// The bar script, range 0..5, and the six names.
void showMenuBar();
// The item's name at its place with the current attribute (windowLeft 0),
// then the attribute state normal.
void drawMenuItem(MenuItem item);
// Inverse, drawMenuItem, then windowLeft 1.
void drawMenuItemHighlighted(MenuItem item);
// Moves through firstItem..lastItem until Enter, Esc or a hot letter (in a
// settings screen: Up, Down, PgUp, PgDn); sets currentItem and returns it,
// with lastKey at the key that ended it.
MenuItem menuSelect(MenuItem startItem);
// The item of firstItem..lastItem whose letter the key is (lastKey becomes
// the key in upper case), or NO_ITEM.
MenuItem matchHotLetter(KeyCode key);
// What U selects in the Edit group: Unmove when a move can be undone, else
// Unerase when erased text is held, else Unmove when the last of erase and
// move was a move, else Unerase.
MenuItem editGroupItemForU(bool moveCanBeUndone, bool erasedTextHeld, bool lastWasMove);
// Help hint off, windowLeft 1, the item's handler.
void runMenuItem(MenuItem item);
// The last step of every menu function: Write mode next unless Esc ended it.
void finishMenuFunction();

// Puts the menu's records back as a fresh program has them.
void resetMenu();
