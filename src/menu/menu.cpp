// Menu selection, the pull-down groups and running an item.
#include "menu/menu.h"

#include <optional>

#include "document/buffer.h"
#include "document/layout.h"
#include "history/history.h"
#include "menu/status.h"
#include "screen/output.h"

// Moves a highlight over the menu bar or an open pull-down group and runs the item chosen. The
// range firstItem..lastItem in menuState decides what the keys can reach: showMenuBar sets it to
// the bar, openGroupMenu to one group. menuSelect draws the highlight, reads keys and returns an
// item, while matchHotLetter leaves the key in lastKey for later steps. runMenuItem calls the
// item's handler; for a group on the bar that is openGroupMenu, which selects again and goes back
// through runMenuItem. Compile-time checks tie the hand-written tables to each other.
MenuState menuState;

namespace {

// ---- checks of the tables ----

// The first letter a name shows, for comparing it with the item's letter.
struct FirstLetterSink {
    char letter = 0;
    constexpr void putChar(uint8_t b) {
        if (letter == 0 && b >= 'A' && b <= 'Z') letter = static_cast<char>(b);
    }
    constexpr void setMark() {}
    constexpr void toggleBold() {}
    constexpr void toggleInverse() {}
    constexpr void inverseOn() {}
    constexpr void attrNormal() {}
    constexpr void skipColumns(uint8_t) {}
    constexpr void clearToEol() {}
};
// Plays the name into the sink, whose other operations are empty because only characters count
// here. Blanks and small letters before the first capital are passed over; a name without a
// capital gives 0, which matches no item letter.
constexpr char firstLetter(DisplayScript script) {
    FirstLetterSink sink;
    decodeScript(sink, script);
    return sink.letter;
}

// A name must fill its slot to the last column and leave the attributes normal. Drawing it again
// in normal video then wipes the whole highlight, with no inverse cells left at the end.
constexpr bool namesFitTheirSlots() {
    for (MenuItem i = 0; i < MAIN_MENU_ITEM_COUNT; ++i) {
        const ScriptShape shape = measureScript(itemName[i]);
        const int width = i <= LAST_BAR_ITEM ? BAR_SLOT_WIDTH[i] : GROUP_NAME_WIDTH;
        if (!shape.ended || shape.faulty || shape.row != 0 || shape.column != width || shape.widestColumn != width ||
            shape.attributeState != 0 || shape.markSet)
            return false;
    }
    return true;
}
constexpr bool namesStartWithTheirLetters() {
    for (MenuItem i = 0; i < MAIN_MENU_ITEM_COUNT; ++i)
        if (firstLetter(itemName[i]) != itemLetter[i]) return false;
    return true;
}
// Each group's box: one row above its first item and one below its last,
// from one column left of the bar item over 23 columns.
constexpr bool boxesHoldTheirItems() {
    // For group 0, items 6..9 take rows 4..7, so the bottom edge must be 3 + 1 + 4 = 8. The ranges
    // must also follow one another without a gap, from item 6 to item 25.
    for (uint8_t g = 0; g < GROUP_COUNT; ++g) {
        const GroupRange r = groupRange[g];
        if (groupBottom[g] != GROUP_BOX_TOP + 1 + (r.last - r.first + 1)) return false;
        if (BAR_COLUMN[g] - 1 + GROUP_BOX_WIDTH - 1 > 79) return false;
        if (g + 1 < GROUP_COUNT && groupRange[g + 1].first != r.last + 1) return false;
    }
    return groupRange[0].first == LAST_BAR_ITEM + 1 && groupRange[GROUP_COUNT - 1].last == MAIN_MENU_ITEM_COUNT - 1;
}
constexpr bool ringsAreInverse() {
    for (MenuItem i = 0; i < MAIN_MENU_ITEM_COUNT; ++i) {
        // Going right and then left must lead back to the same item. Inside the groups, Down and
        // Up must agree with Right and Left.
        if (leftOf[rightOf[i]] != i) return false;
        if (i > LAST_BAR_ITEM && (below[i] != rightOf[i] || above[i] != leftOf[i])) return false;
    }
    return true;
}
// Every settings choice has a name, a place and both neighbours of its ring,
// and every label a name and a place.
constexpr bool settingsItemsAreComplete() {
    for (MenuItem i = FIRST_SETTINGS_CHOICE; i < MENU_ITEM_COUNT; ++i) {
        // The position table starts out zeroed, so row 0 marks an item that no option has placed.
        if (itemName[i].size == 0 || itemPosition[i].row == 0) return false;
        if (i < SELECTABLE_ITEM_COUNT && (rightOf[i] == NO_ITEM || leftOf[rightOf[i]] != i)) return false;
    }
    return true;
}
static_assert(settingsItemsAreComplete());
static_assert(namesFitTheirSlots(), "an item name does not fill its slot exactly");
static_assert(namesStartWithTheirLetters(), "an item name does not start with its hot letter");
static_assert(boxesHoldTheirItems());
static_assert(ringsAreInverse());
static_assert(groupRange[1].first == 10 && groupRange[1].last == 15);

// These numbers are written by hand; the assertions around them stop the build if the Edit group
// or its two U items move in the tables.
constexpr MenuItem EDIT_GROUP_FIRST = 10;
constexpr MenuItem UNERASE_ITEM = 11;
constexpr MenuItem UNMOVE_ITEM = 13;
static_assert(itemLetter[UNERASE_ITEM] == 'U' && itemLetter[UNMOVE_ITEM] == 'U');

// ---- moves ----

bool atBar() { return menuState.lastItem <= LAST_BAR_ITEM; }
bool inSettingsScreen() { return menuState.lastItem >= FIRST_SETTINGS_CHOICE; }

// The size test turns labels and NO_ITEM (0xFF) into NO_ITEM instead of an index past the table's
// end.
MenuItem neighbour(const std::array<MenuItem, SELECTABLE_ITEM_COUNT>& table, MenuItem item) {
    return item < table.size() ? table[item] : NO_ITEM;
}
MenuItem vertical(const std::array<MenuItem, MAIN_MENU_ITEM_COUNT>& table, MenuItem item) {
    return item < table.size() ? table[item] : NO_ITEM;
}

// The first item of the item's ring: step down while the left neighbour is
// the smaller number.
MenuItem firstOfRing(MenuItem item) {
    // From item 13 in the ring 10..15 the steps go 12, 11, 10; the left neighbour of 10 is 15,
    // which is not smaller, so 10 is the first.
    for (int steps = 0; steps < SELECTABLE_ITEM_COUNT; ++steps) {
        const MenuItem left = neighbour(leftOf, item);
        if (left == NO_ITEM || left >= item) return item;
        item = left;
    }
    return item;
}

// NONE means the highlight is already where the key leads, which passes silently; REFUSED means
// there is no such move here, which beeps.
enum class Move { NONE, TO, REFUSED };
struct MoveResult {
    Move kind;
    MenuItem target;
};

MoveResult moveFor(KeyCode key, MenuItem item) {
    MenuItem target = NO_ITEM;
    switch (key) {
    case KEY_LEFT: target = neighbour(leftOf, item); break;
    case KEY_RIGHT: target = neighbour(rightOf, item); break;
    // Tab and Shift+Tab step along the bar but are refused inside a group, where the arrow keys do
    // the moving.
    case KEY_SHIFT_TAB: target = atBar() ? neighbour(leftOf, item) : NO_ITEM; break;
    case KEY_TAB: target = atBar() ? neighbour(rightOf, item) : NO_ITEM; break;
    case KEY_UP: target = vertical(above, item); break;
    case KEY_DOWN: target = vertical(below, item); break;
    case KEY_HOME: {
        const MenuItem first = firstOfRing(item);
        return first == item ? MoveResult{Move::NONE, item} : MoveResult{Move::TO, first};
    }
    case KEY_END: {
        // A ring closes on itself, so the left neighbour of its first item is its last: for
        // 10..15, leftOf[10] is 15.
        const MenuItem last = neighbour(leftOf, firstOfRing(item));
        if (last == NO_ITEM || last == item) return MoveResult{Move::NONE, item};
        return MoveResult{Move::TO, last};
    }
    default: return MoveResult{Move::NONE, NO_ITEM};
    }
    return target == NO_ITEM ? MoveResult{Move::REFUSED, NO_ITEM} : MoveResult{Move::TO, target};
}

bool isMoveKey(KeyCode key) {
    switch (key) {
    case KEY_LEFT:
    case KEY_RIGHT:
    case KEY_TAB:
    case KEY_SHIFT_TAB:
    case KEY_UP:
    case KEY_DOWN:
    case KEY_HOME:
    case KEY_END: return true;
    default: return false;
    }
}

}  // namespace

void showMenuBar() {
    showScriptAtTop(MENU_BAR_TITLE);
    menuState.firstItem = 0;
    menuState.lastItem = LAST_BAR_ITEM;
    for (MenuItem i = 0; i <= LAST_BAR_ITEM; ++i) drawMenuItem(i);
}

void drawMenuItem(MenuItem item) {
    // Menu positions count from the screen's left edge, so the window offset is taken out. It
    // stays 0 afterwards; a caller that needs 1 must set it again.
    screenState.windowLeft = 0;
    if (item < MENU_ITEM_COUNT) showScriptAt(itemName[item], itemPosition[item].row, itemPosition[item].column);
    attrNormal();
}

void drawMenuItemHighlighted(MenuItem item) {
    inverseOn();
    drawMenuItem(item);
    screenState.windowLeft = 1;
}

MenuItem editGroupItemForU(bool moveCanBeUndone, bool erasedTextHeld, bool lastWasMove) {
    if (moveCanBeUndone) return UNMOVE_ITEM;
    if (erasedTextHeld) return UNERASE_ITEM;
    return lastWasMove ? UNMOVE_ITEM : UNERASE_ITEM;
}

MenuItem matchHotLetter(KeyCode key) {
    lastKey = toUpper(key);
    // Letters exist for items 0..25 only. The limit keeps the index inside itemLetter, and a range
    // that starts at 26 or above is not searched at all.
    const MenuItem last = menuState.lastItem < MAIN_MENU_ITEM_COUNT ? menuState.lastItem : MAIN_MENU_ITEM_COUNT - 1;
    for (MenuItem i = menuState.firstItem; i <= last; ++i) {
        if (static_cast<uint8_t>(itemLetter[i]) != lastKey) continue;
        // U is the one letter that occurs twice within a range. The scan meets item 11 first, so
        // without this choice item 13 could not be reached by its letter.
        if (lastKey == 'U' && menuState.firstItem == EDIT_GROUP_FIRST)
            return editGroupItemForU(moveOrigin != 0, trackedPositions.eraseLength != 0, lastWasMoveOrCopy);
        return i;
    }
    return NO_ITEM;
}

// Enter and Esc both return currentItem, so the return value does not tell a choice from a cancel;
// callers must look at lastKey. Outside the settings screens matchHotLetter has stored each key
// there before it is acted on.
MenuItem menuSelect(MenuItem startItem) {
    forceLockIndicatorRedraw();
    MenuItem item = startItem;
    for (;;) {
        menuState.currentItem = item;
        drawMenuItemHighlighted(item);
        bool redraw = false;
        while (!redraw) {
            const KeyCode key = atBar() ? waitKeyAtCursor() : waitKey();
            if (inSettingsScreen()) {
                // The settings choices have no letters, so the key is not matched against any. A
                // page or line key ends the selection and leaves the next step to the caller.
                if (isPageOrLineKey(key)) return menuState.currentItem;
            } else {
                const MenuItem hit = matchHotLetter(key);
                if (hit != NO_ITEM) {
                    menuState.currentItem = hit;
                    return hit;
                }
            }
            if (isMoveKey(key)) {
                const MoveResult move = moveFor(key, item);
                if (move.kind == Move::REFUSED) beep();
                if (move.kind != Move::TO) continue;
                // The old item is drawn in normal video before the highlight moves, or two items
                // would stay inverse.
                drawMenuItem(item);
                item = move.target;
                redraw = true;
            } else if (key == KEY_ENTER || key == KEY_ESC) {
                return menuState.currentItem;
            } else if (key == KEY_ALT_H && statusLine.helpHintOn) {
                showMenuHelp();
                // The range is set to the bar again here, while item keeps its value, so the
                // highlight comes back where it was.
                showMenuBar();
                redrawWindow();
                redraw = true;
            } else {
                beep();
            }
        }
    }
}

void openGroupMenu() {
    saveMenuArea();
    menuState.returnToWriteMode = false;
    // A bar item's number is also its group's index. Quit, item 5, has no group and is turned away
    // by the test below.
    const MenuItem group = menuState.currentItem;
    if (group >= GROUP_COUNT) return;
    menuState.openGroup = group;
    menuState.firstItem = groupRange[group].first;
    menuState.lastItem = groupRange[group].last;

    // A key typed ahead chooses without the group being drawn.
    MenuItem chosen = NO_ITEM;
    if (const std::optional<KeyCode> ahead = pollKey()) {
        // Enter typed ahead takes the first item, just as it would with the group drawn.
        // matchHotLetter is not called on this path, so lastKey is set by hand.
        if (*ahead == KEY_ENTER) {
            lastKey = KEY_ENTER;
            chosen = menuState.firstItem;
        } else {
            chosen = matchHotLetter(*ahead);
            // A key that chooses nothing goes back for menuSelect to read, so an Esc typed ahead
            // still closes the group once it is drawn.
            if (chosen == NO_ITEM) ungetKey(*ahead);
        }
    }

    const bool drawn = chosen == NO_ITEM;
    if (drawn) {
        showScriptAtTop(GROUP_MENU_TITLE);
        showPrompt(GROUP_TITLE[group]);
        screenState.windowLeft = 0;
        const uint8_t left = static_cast<uint8_t>(BAR_COLUMN[group] - 1);
        drawBox(GROUP_BOX_TOP, left, groupBottom[group], static_cast<uint8_t>(left + GROUP_BOX_WIDTH - 1), BOX_DOUBLE);
        for (MenuItem i = menuState.firstItem; i <= menuState.lastItem; ++i) drawMenuItem(i);

        suppressCursor = true;
        chosen = menuSelect(menuState.firstItem);
        suppressCursor = false;

        // This test must come before the run, since after Esc chosen still holds the highlighted
        // item.
        if (lastKey == KEY_ESC) {
            // The group's title stays in inverse in its slot, which the bar
            // script skips; the other names are drawn again.
            showScriptAtTop(MENU_BAR_TITLE);
            menuState.firstItem = 0;
            menuState.lastItem = LAST_BAR_ITEM;
            for (MenuItem i = 0; i <= LAST_BAR_ITEM; ++i)
                if (i != group) drawMenuItem(i);
            restoreMenuArea();
            menuState.currentItem = group;
            return;
        }
        restoreMenuArea();
    }

    menuState.currentItem = chosen;
    runMenuItem(chosen);
    // When the function asks for Write mode the bar is not drawn again; otherwise the selection
    // resumes at the group just used.
    if (menuState.returnToWriteMode) return;
    showMenuBar();
    menuState.currentItem = group;
}

// Calls nest: a group's handler comes back here for the item chosen, inside the begin and end of
// its own bar item.
void runMenuItem(MenuItem item) {
    // Whatever the function changes is one undo step, and none when it
    // leaves the text as it found it.
    beginFunctionStep();
    helpHintOffAndRedraw();
    screenState.windowLeft = 1;
    // Settings choices and labels, from 26 up, have no handler and are passed over.
    if (item < MAIN_MENU_ITEM_COUNT) itemHandler[item]();
    endFunctionStep();
}

void finishMenuFunction() { menuState.returnToWriteMode = lastKey != KEY_ESC; }

void resetMenu() {
    menuState = MenuState{};
    resetStatusLine();
}
