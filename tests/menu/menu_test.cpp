#include "menu/menu.h"

#include "document/buffer.h"
#include "menu/status.h"
#include "menu_fixture.h"

namespace {

class MenuTest : public MenuFixture {
protected:
    // The selection at the bar, from a start item.
    MenuItem selectAtBar(MenuItem start) {
        showMenuBar();
        return menuSelect(start);
    }
    // Runs a group item from the bar as the main loop does.
    void openGroup(MenuItem group) {
        menuState.currentItem = group;
        runMenuItem(group);
    }
};

const char* const BAR_NAMES[] = {" FILE ", " EDIT ", " SPELL ", " OPTIONS ", " DISK ", " QUIT "};

TEST_F(MenuTest, BarShowsSixSlotsAtTheirColumnsAndBlanksAroundThem) {
    fillScreen('x');
    showMenuBar();
    std::string expected(80, ' ');
    for (int i = 0; i <= LAST_BAR_ITEM; ++i) expected.replace(BAR_COLUMN[i], std::string(BAR_NAMES[i]).size(), BAR_NAMES[i]);
    EXPECT_EQ(row(2), expected);
    const int columns[] = {3, 15, 27, 40, 55, 67};
    for (int i = 0; i <= LAST_BAR_ITEM; ++i) EXPECT_EQ(row(2).substr(columns[i], 1), " ") << i;
    EXPECT_EQ(row(2).substr(4, 4), "FILE");
    EXPECT_EQ(row(2).substr(68, 4), "QUIT");
    EXPECT_EQ(text(1), "");
    EXPECT_EQ(row(0).substr(0, 4), "USE ");
    EXPECT_EQ(row(3), std::string(80, 'x'));
    for (int c = 0; c < 80; ++c) EXPECT_EQ(cell(2, c).attribute, NORMAL) << c;
    EXPECT_EQ(menuState.firstItem, 0);
    EXPECT_EQ(menuState.lastItem, LAST_BAR_ITEM);
}

TEST_F(MenuTest, HighlightCoversExactlyTheSlotOfTheCurrentItem) {
    keys("<Right><Right><Right><Enter>");
    EXPECT_EQ(selectAtBar(0), 3);
    for (int c = 0; c < 80; ++c) {
        const bool inSlot = c >= 40 && c < 49;
        EXPECT_EQ(cell(2, c).attribute, inSlot ? INVERSE : NORMAL) << c;
    }
    EXPECT_EQ(screenState.windowLeft, 1);
    EXPECT_EQ(screenState.attributeState, 0);
}

TEST_F(MenuTest, MovesAtTheBar) {
    struct Case {
        MenuItem start;
        const char* keys;
        MenuItem chosen;
        unsigned bells;
    } cases[] = {
        {0, "<Right><Enter>", 1, 0},
        {5, "<Right><Enter>", 0, 0},  // the ring
        {0, "<Left><Enter>", 5, 0},
        {0, "<Tab><Tab><Enter>", 2, 0},
        {0, "<S-Tab><Enter>", 5, 0},
        {2, "<Up><Down><Enter>", 2, 2},  // no item above or below the bar
        {3, "<Home><Enter>", 0, 0},
        {0, "<Home><Enter>", 0, 0},  // already first: nothing, no beep
        {1, "<End><Enter>", 5, 0},
        {5, "<End><Esc>", 5, 0},
        {0, "x<Enter>", 0, 1},  // no item has X
        {0, "<A-h><Enter>", 0, 1},  // no help hint: Alt+H is just a key
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        const unsigned bellsBefore = backend.bells();
        keys(c.keys);
        EXPECT_EQ(selectAtBar(c.start), c.chosen);
        EXPECT_EQ(menuState.currentItem, c.chosen);
        EXPECT_EQ(backend.bells() - bellsBefore, c.bells);
    }
}

TEST_F(MenuTest, HotLettersEndTheSelectionWithTheLetterInUpperCase) {
    struct Case {
        MenuItem first, last;
        const char* keys;
        MenuItem chosen;
    } cases[] = {
        {0, 5, "o", 3}, {0, 5, "q", 5}, {0, 5, "E", 1},
        {6, 9, "p", 9}, {16, 18, "d", 18}, {19, 21, "s", 20}, {22, 25, "d", 23}, {22, 25, "u", 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        keys(c.keys);
        menuState.firstItem = c.first;
        menuState.lastItem = c.last;
        EXPECT_EQ(menuSelect(c.first), c.chosen);
        EXPECT_EQ(lastKey, toUpper(static_cast<uint8_t>(c.keys[0])));
    }
}

TEST_F(MenuTest, LetterUInTheEditGroup) {
    struct Case {
        uint16_t moveOrigin, eraseLength;
        bool lastWasMove;
        MenuItem chosen;
    } cases[] = {
        {40, 0, false, 13},  // a move can be undone
        {40, 12, false, 13},
        {0, 12, true, 11},   // erased text is kept
        {0, 0, true, 13},    // nothing kept, the last was a move
        {0, 0, false, 11},
    };
    for (const Case& c : cases) {
        moveOrigin = c.moveOrigin;
        trackedPositions.eraseLength = c.eraseLength;
        lastWasMoveOrCopy = c.lastWasMove;
        menuState.firstItem = 10;
        menuState.lastItem = 15;
        keys("u");
        EXPECT_EQ(menuSelect(10), c.chosen) << c.moveOrigin << " " << c.eraseLength << " " << c.lastWasMove;
    }
    // Outside the Edit group U is an ordinary letter.
    moveOrigin = 40;
    menuState.firstItem = 22;
    menuState.lastItem = 25;
    EXPECT_EQ(matchHotLetter('u'), 25);
}

struct GroupShape {
    MenuItem bar;
    int column, bottom;
    MenuItem first, last;
    const char* firstName;
};
const GroupShape GROUPS[] = {
    {0, 3, 8, 6, 9, " SAVE"},
    {1, 15, 10, 10, 15, " ERASE"},
    {2, 27, 7, 16, 18, " CHECK FROM BEGINNING"},
    {3, 40, 7, 19, 21, " CHANGE SETTINGS"},
    {4, 55, 8, 22, 25, " RENAME FILE"},
};

TEST_F(MenuTest, EachGroupDrawsItsBoxAndItemsAndEscRestoresTheScreen) {
    for (const GroupShape& g : GROUPS) {
        SCOPED_TRACE(int(g.bar));
        fillScreen(0xB0);
        showMenuBar();
        const std::string before = backend.snapshot().text();
        keys("<snap><Esc>");
        openGroup(g.bar);
        const host::ScreenSnapshot& open = backend.snapshots().back();
        auto at = [&](int r, int c) { return open.cells[r * 80 + c]; };
        const int left = g.column - 1, right = g.column + 21;
        EXPECT_EQ(at(3, left).character, 0xC9);
        EXPECT_EQ(at(3, right).character, 0xBB);
        EXPECT_EQ(at(g.bottom, left).character, 0xC8);
        EXPECT_EQ(at(g.bottom, right).character, 0xBC);
        for (int r = 4; r < g.bottom; ++r) {
            EXPECT_EQ(at(r, left).character, 0xBA) << r;
            EXPECT_EQ(at(r, right).character, 0xBA) << r;
            if (left > 0) {
                EXPECT_EQ(at(r, left - 1).character, ' ') << r;  // the box is cleared a column wider
            }
            EXPECT_EQ(at(r, right + 1).character, ' ') << r;
        }
        EXPECT_EQ(open.rowText(g.bottom + 1), std::string(80, '\xB0'));
        EXPECT_EQ(open.rowText(4).substr(g.column, 21), std::string(g.firstName) + std::string(21 - std::string(g.firstName).size(), ' '));
        for (int c = g.column; c < g.column + 21; ++c) EXPECT_EQ(at(4, c).attribute, INVERSE) << c;
        EXPECT_EQ(at(5, g.column).attribute, NORMAL);
        // Row 2: the group's name in inverse at its bar slot, the rest cleared.
        const std::string name = BAR_NAMES[g.bar];
        EXPECT_EQ(open.rowText(2).substr(g.column, name.size()), name);
        EXPECT_EQ(at(2, g.column).attribute, INVERSE);
        EXPECT_EQ(at(2, g.column + static_cast<int>(name.size())).attribute, NORMAL);
        EXPECT_EQ(open.rowText(2).substr(0, g.column), std::string(g.column, ' '));
        EXPECT_EQ(open.rowText(0).substr(0, 4), "USE ");
        EXPECT_EQ(open.rowText(0)[4], '\x19');

        // Esc: the area under the box comes back, the bar is there with the
        // group still in inverse, and the bar item is current.
        const std::string after = backend.snapshot().text();
        EXPECT_EQ(after.substr(3 * 81), before.substr(3 * 81));
        EXPECT_EQ(row(2).substr(g.column, name.size()), name);
        EXPECT_EQ(cell(2, g.column).attribute, INVERSE);
        EXPECT_EQ(menuState.currentItem, g.bar);
        EXPECT_EQ(menuState.lastItem, LAST_BAR_ITEM);
        EXPECT_FALSE(menuState.returnToWriteMode);
        EXPECT_FALSE(suppressCursor);
    }
}

// The item highlighted in the group box of a snapshot, or NO_ITEM.
MenuItem highlightedInBox(const host::ScreenSnapshot& shot, const GroupShape& g) {
    for (MenuItem i = g.first; i <= g.last; ++i)
        if (shot.cells[(4 + i - g.first) * 80 + g.column].attribute == INVERSE) return i;
    return NO_ITEM;
}

TEST_F(MenuTest, MovesInsideAGroup) {
    struct Case {
        MenuItem group;
        const char* keys;
        MenuItem highlighted;
        unsigned bells;
    } cases[] = {
        {0, "<Up>", 9, 0},            // from the first to the last
        {0, "<3xDown><Down>", 6, 0},  // and round again
        {0, "<Right><Right><Left>", 7, 0},
        {1, "<End>", 15, 0},
        {1, "<Down><Home>", 10, 0},
        {1, "<Home>", 10, 0},    // already first: nothing, no beep
        {2, "<Tab>", 16, 1},     // Tab and Shift+Tab only move at the bar
        {2, "<S-Tab>", 16, 1},
        {3, "<A-h>", 19, 1},     // no help inside a group
        {4, "x", 22, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        showMenuBar();
        helpHintOnAndRedraw();
        const unsigned bellsBefore = backend.bells();
        keys(std::string(c.keys) + "<snap><Esc>");
        openGroup(c.group);
        EXPECT_EQ(highlightedInBox(backend.snapshots().back(), GROUPS[c.group]), c.highlighted);
        EXPECT_EQ(backend.bells() - bellsBefore, c.bells);
        EXPECT_EQ(menuState.currentItem, c.group);
    }
}

// The chosen item runs at once. Whatever it does then (a stand-in beeps and
// returns to the bar, a real function waits for its first answer and so
// ends the key script), no group was drawn over the text first.
TEST_F(MenuTest, TypedAheadItemRunsWithoutDrawingTheGroup) {
    struct Case {
        MenuItem group;
        const char* typed;
        MenuItem item;
    } cases[] = {{0, "s", 6}, {0, "<Enter>", 6}, {2, "D", 18}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        fillScreen(0xB0);
        keys(c.typed);
        bool waitedForKeys = false;
        try {
            openGroup(c.group);
        } catch (const host::KeysExhausted&) {
            waitedForKeys = true;
        }
        for (int r = 3; r < 15; ++r) EXPECT_EQ(row(r), std::string(80, '\xB0')) << r;
        EXPECT_EQ(menuState.currentItem, waitedForKeys ? c.item : c.group);
    }
}

TEST_F(MenuTest, KeyTypedAheadThatIsNoItemIsReadByTheGroup) {
    keys("<Down><Esc>");
    openGroup(4);
    EXPECT_EQ(lastKey, KEY_ESC);
    EXPECT_EQ(menuState.currentItem, 4);
    EXPECT_EQ(backend.bells(), 0u);
}

TEST_F(MenuTest, RunMenuItemSwitchesTheHintOffAndTheWindowToColumn1) {
    helpHintOnAndRedraw();
    screenState.windowLeft = 0;
    menuState.currentItem = 1;
    keys("<Esc>");
    runMenuItem(1);
    EXPECT_FALSE(statusLine.helpHintOn);
    EXPECT_EQ(statusLine.shownLockState, FORCE_REDRAW);
}

TEST_F(MenuTest, FinishMenuFunctionStaysInTheMenuOnlyAfterEsc) {
    lastKey = KEY_ESC;
    finishMenuFunction();
    EXPECT_FALSE(menuState.returnToWriteMode);
    lastKey = KEY_ENTER;
    finishMenuFunction();
    EXPECT_TRUE(menuState.returnToWriteMode);
}

TEST_F(MenuTest, SettingsScreenRangeReturnsOnPageAndLineKeysAndIgnoresLetters) {
    menuState.firstItem = 26;
    menuState.lastItem = 27;
    keys("s<PgDn>");
    EXPECT_EQ(menuSelect(26), 26);
    EXPECT_EQ(lastKey, KEY_PGDN);
    EXPECT_EQ(backend.bells(), 1u);
}

}  // namespace
