/*
 * Checks where the cursor moves end, how the view scrolls with them, and that a one-line scroll
 * leaves the other rows undrawn. Apart from the key-table test, the tests load a text with the
 * cursor at a chosen position, make moves, then read shared state: doc.cursor for the position,
 * layout for row, column and scrollTop, and video memory for what was drawn. Positions are bytes
 * counted from 1, and unscrolled text starts on row 4. Moves carry state from one call to the
 * next, so their order matters.
 */
#include "document/cursor.h"

#include <string>
#include <vector>

#include "writemode_fixture.h"

namespace writemodetest {
namespace {

DocumentBuffer& doc = documentBuffer;

class CursorMoves : public WriteModeFixture {};

std::string repeat(char c, size_t n) { return std::string(n, c); }

TEST_F(CursorMoves, TheKeyTableGivesEachKeyItsIndexAndDirection) {
    // The order matters: a key's place here is the index expected of it, and backward moves must
    // sit at even places, each followed by its forward partner (KEY_LEFT 0, KEY_RIGHT 1).
    const KeyCode keys[CURSOR_KEY_COUNT] = {KEY_LEFT,  KEY_RIGHT, KEY_CTRL_LEFT, KEY_CTRL_RIGHT,
                                            KEY_CTRL_HOME, KEY_CTRL_END, KEY_UP, KEY_DOWN,
                                            KEY_PGUP, KEY_PGDN, KEY_HOME, KEY_END};
    for (uint8_t i = 0; i < CURSOR_KEY_COUNT; ++i) {
        const CursorKeyLookup found = cursorKeyIndex(keys[i]);
        EXPECT_TRUE(found.found);
        EXPECT_EQ(found.index, i);
        EXPECT_EQ(found.backward, i % 2 == 0);
    }
    // An ordinary typed character and editing keys must be reported as not found, not given some
    // index.
    for (KeyCode other : {KEY_INS, KEY_DEL, KEY_ENTER, static_cast<KeyCode>('a'), KEY_SHIFT_TAB})
        EXPECT_FALSE(cursorKeyIndex(other).found) << int(other);
}

// Plain moves on a laid-out text: where each key takes the cursor.
TEST_F(CursorMoves, EachMoveEndsWhereItsRuleSays) {
    const std::string lines = "first line\rsecond\r\rfourth line here";
    // Positions: 'f' 1, the first PARA_END 11, 's' 12, PARA_END 18, empty line 19, 'f' 20, textEnd 36.
    struct Case {
        const char* name;
        std::string text;
        uint16_t from;
        // Holds a move constant such as CURSOR_LEFT, not a KeyCode such as KEY_LEFT.
        uint8_t key;
        // May equal textEnd, one past the last byte: "ab, cd" fills 1 to 6, so its end is 7.
        uint16_t to;
    } cases[] = {
        {"Left at the start does nothing", lines, 1, CURSOR_LEFT, 1},
        {"Right at the end does nothing", lines, 36, CURSOR_RIGHT, 36},
        {"Right steps onto the line end", lines, 10, CURSOR_RIGHT, 11},
        {"Down on the last line goes to the end", lines, 22, CURSOR_DOWN, 36},
        {"Up on the first line goes to the start", lines, 5, CURSOR_UP, 1},
        {"Down keeps the column", lines, 3, CURSOR_DOWN, 14},
        {"Down onto a shorter line stops on its end", lines, 9, CURSOR_DOWN, 18},
        {"Down onto an empty line", lines, 13, CURSOR_DOWN, 19},
        {"Down from an empty line goes to column 0", lines, 19, CURSOR_DOWN, 20},
        {"Down from an empty first line", "\rabc", 1, CURSOR_DOWN, 2},
        {"Down across a word split over two rows", repeat('x', 100), 6, CURSOR_DOWN, 84},
        {"End on a row that splits a word stops on its last byte", repeat('x', 100), 6, CURSOR_LINE_END, 78},
        {"Home goes to the line start", lines, 15, CURSOR_LINE_START, 12},
        {"Home on a line start goes to the line above", lines, 12, CURSOR_LINE_START, 1},
        {"Home on the first line goes to the start", lines, 4, CURSOR_LINE_START, 1},
        {"End goes to the line end", lines, 13, CURSOR_LINE_END, 18},
        {"End on a line end goes to the next line's end", lines, 11, CURSOR_LINE_END, 18},
        {"End on the last line goes to the end", lines, 21, CURSOR_LINE_END, 36},
        {"Ctrl-Left at a line start goes to the end of the line before", lines, 12, CURSOR_WORD_LEFT, 11},
        {"Ctrl-Right on a line end goes to the next line's first word", lines, 11, CURSOR_WORD_RIGHT, 12},
        {"Ctrl-Right from a over the comma to c", "ab, cd", 1, CURSOR_WORD_RIGHT, 5},
        {"Ctrl-Left from d to c", "ab, cd", 6, CURSOR_WORD_LEFT, 5},
        {"Ctrl-Left from c to a", "ab, cd", 5, CURSOR_WORD_LEFT, 1},
        {"Ctrl-Right from the last word to the end", "ab, cd", 5, CURSOR_WORD_RIGHT, 7},
        {"Ctrl-Home", lines, 30, CURSOR_DOCUMENT_START, 1},
        {"Ctrl-End", lines, 3, CURSOR_DOCUMENT_END, 36},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(c.text, c.from);
        moveCursorPlain(c.key);
        EXPECT_EQ(doc.cursor, c.to);
        // Copy the tracked place first, because locateCursor works the place out afresh and
        // overwrites the layout fields; read afterwards, they would be compared with themselves.
        const ScreenPlace tracked = cursorPlace();
        locateCursor(doc.cursor);
        EXPECT_EQ(tracked.row, layout.cursorRow);
        EXPECT_EQ(tracked.col, layout.cursorCol);
    }
}

TEST_F(CursorMoves, AVerticalRunKeepsTheColumnItStartedFrom) {
    // Column 40 of a long line, a line of 10 characters, another long line.
    const std::string longLine = repeat('a', 60) + "\r";
    // The a's fill 1 to 60, so position 41 is column 40. The b's start at 62 and their PARA_END is
    // at 72, column 10.
    load(longLine + repeat('b', 10) + "\r" + longLine, 41);
    ASSERT_EQ(layout.cursorCol, 40);
    moveCursor(CURSOR_DOWN);
    EXPECT_EQ(layout.cursorCol, 10);
    EXPECT_EQ(doc.bytes[doc.cursor], PARA_END);
    moveCursor(CURSOR_DOWN);
    // The column comes from the start of the run, not from column 10, where the short line stopped
    // the cursor.
    EXPECT_EQ(layout.cursorCol, 40);
    moveCursor(CURSOR_UP);
    moveCursor(CURSOR_UP);
    EXPECT_EQ(doc.cursor, 41);
    // Any other move starts afresh from the column it leaves the cursor in.
    moveCursor(CURSOR_DOWN);
    moveCursor(CURSOR_LEFT);
    moveCursor(CURSOR_DOWN);
    // Down stops at column 10, Left makes it 9, and the last Down keeps 9 instead of returning to
    // 40.
    EXPECT_EQ(layout.cursorCol, 9);
}

// Screen lines made of one word each, so that every line is one row.
std::string numberedLines(int n) {
    std::string t;
    // The last line also ends in a return, so the text finishes with an empty line after it.
    for (int i = 0; i < n; ++i) t += "line" + std::to_string(i) + "\r";
    return t;
}

uint16_t startOfLine(int i) {
    const std::string t = numberedLines(i);
    return static_cast<uint16_t>(1 + t.size());
}

TEST_F(CursorMoves, PageDownMovesAPageAndTheViewWithIt) {
    load(numberedLines(60), startOfLine(9));  // row 13, the window's middle
    ASSERT_EQ(layout.cursorRow, 13);
    moveCursor(CURSOR_PAGE_DOWN);
    EXPECT_EQ(doc.cursor, startOfLine(24));
    EXPECT_EQ(layout.scrollTop, 15u);
    EXPECT_EQ(layout.cursorRow, 13);
    EXPECT_EQ(textRow(13), "line24");
    moveCursor(CURSOR_PAGE_UP);
    EXPECT_EQ(doc.cursor, startOfLine(9));
    EXPECT_EQ(layout.scrollTop, 0u);
    EXPECT_EQ(textRow(4), "line0");
}

TEST_F(CursorMoves, PageDownNearTheEndGoesToTheEndAndRecentres) {
    // 10 lines below the cursor's line; the text ends on the last of them.
    std::string t = numberedLines(20);
    t.pop_back();
    load(t, startOfLine(9));
    ASSERT_EQ(layout.cursorRow, 13);
    moveCursor(CURSOR_PAGE_DOWN);
    EXPECT_EQ(doc.cursor, doc.textEnd);
    EXPECT_EQ(layout.cursorRow, CURSOR_HOME_ROW);
    EXPECT_EQ(layout.scrollTop, 10u);
    EXPECT_EQ(textRow(13), "line19");
    // At the end PgDn does nothing at all.
    moveCursor(CURSOR_PAGE_DOWN);
    EXPECT_EQ(layout.scrollTop, 10u);
}

TEST_F(CursorMoves, DownOnTheLastRowScrollsOneLineAndDrawsOnlyTheNewRow) {
    load(numberedLines(40), startOfLine(18));  // row 22
    ASSERT_EQ(layout.cursorRow, TEXT_BOTTOM_ROW);
    // Mark a row that a full redraw would repaint but a scroll only moves.
    host::videoMemory()[10 * host::SCREEN_COLUMNS + 70].character = '*';
    moveCursor(CURSOR_DOWN);
    EXPECT_EQ(layout.scrollTop, 1u);
    EXPECT_EQ(layout.cursorRow, TEXT_BOTTOM_ROW);
    EXPECT_EQ(textRow(22), "line19");
    EXPECT_EQ(textRow(4), "line1");
    // The mark went up one row with the scrolled contents, which shows that its row was not drawn
    // again.
    EXPECT_EQ(cell(9, 70).character, '*');
    // Up from the top row scrolls back the same way.
    for (int i = 0; i < 18; ++i) moveCursor(CURSOR_UP);
    ASSERT_EQ(layout.cursorRow, TEXT_TOP_ROW);
    ASSERT_EQ(layout.scrollTop, 1u);
    moveCursor(CURSOR_UP);
    EXPECT_EQ(layout.scrollTop, 0u);
    EXPECT_EQ(textRow(4), "line0");
    EXPECT_EQ(cell(10, 70).character, '*');
}

}  // namespace
}  // namespace writemodetest
