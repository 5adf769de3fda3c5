/*
 * Drives the text output routines against a headless backend and checks the resulting characters,
 * attributes, cursor and output position. A typical test picks a monitor type with startAs, moves
 * the output position, writes or clears, then reads the cells back from video memory. The routines
 * share screenState, which holds the position, window edge, attribute state and clip flag, so one
 * call's result depends on those before it. Settings that influence the start are therefore stored
 * before startAs, while windowLeft and the attributes are set after it. Expected positions follow
 * from 80 columns, 25 rows and two bytes per cell.
 */
#include "screen/output.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/backend.h"
#include "platform/headless.h"
#include "platform/pckeys.h"
#include "screen/keyboard.h"
#include "settings/settings.h"
#include "startup/startup.h"
#include "support/headless_program.h"

namespace {

class OutputTest : public testsupport::HeadlessProgramTest<> {
protected:
    void startAs(uint8_t monitor) { startScreenAs(monitor); }
    // Writes to video memory directly, bypassing the output routines, so the output position and
    // attribute state stay as they were. Tests use it to lay down a background that shows exactly
    // which cells a later call touched.
    static void fillScreen(uint8_t character, uint8_t attribute) {
        for (int i = 0; i < host::SCREEN_CELLS; ++i) host::videoMemory()[i] = host::Cell{character, attribute};
    }
    // Sends the bytes one at a time through putChar, so control characters such as \r and \b act
    // as they do in program output. The cast keeps bytes above 0x7F positive where char is signed.
    // A zero byte ends the text and can't be sent this way.
    static void putText(const char* text) {
        for (const char* p = text; *p; ++p) putChar(static_cast<uint8_t>(*p));
    }
};

// Wrapping goes to windowLeft, not always to column 0, so both edges are tried. With left 1, 'c'
// lands at row 6, column 1 and the position moves on to column 2. The byte offset must follow: 6 *
// 160 + 2 * 2 = 964, against 962 with left 0.
TEST_F(OutputTest, CharacterAfterColumn79ContinuesAtWindowLeftOfNextRow) {
    for (uint8_t left : {uint8_t{0}, uint8_t{1}}) {
        startAs(Choice::MONITOR_MONOCHROME);
        screenState.windowLeft = left;
        gotoRowCol(5, 78);
        putText("abc");
        EXPECT_EQ(cell(5, 78).character, 'a');
        EXPECT_EQ(cell(5, 79).character, 'b');
        EXPECT_EQ(cell(6, left).character, 'c') << "windowLeft " << int(left);
        EXPECT_EQ(screenState.outputRow, 6);
        EXPECT_EQ(screenState.outputColumn, left + 1);
        EXPECT_EQ(screenState.videoOffset, 6 * 160 + (left + 1) * 2);
    }
}

TEST_F(OutputTest, BiosPathWritesTheSameCellsAndMovesTheCursor) {
    startAs(Choice::MONITOR_COLOUR);
    // Stops the test here if the direct path is chosen, because the checks below would then say
    // nothing about the BIOS path.
    ASSERT_FALSE(useDirectVideo());
    screenState.windowLeft = 1;
    // Window column 77 with windowLeft 1 is screen column 78, so 'z' is the character that wraps
    // to row 8, column 1. The hardware cursor then has to stand one cell further, at column 2.
    gotoRowColInWindow(7, 77);
    putText("xyz");
    EXPECT_EQ(cell(7, 78).character, 'x');
    EXPECT_EQ(cell(7, 79).character, 'y');
    EXPECT_EQ(cell(8, 1).character, 'z');
    int r = 0, c = 0;
    host::cursorPosition(r, c);
    EXPECT_EQ(r, 8);
    EXPECT_EQ(c, 2);
}

// Monochrome writes directly even with a normal adapter. The colour monitor needs either the fast
// adapter setting or machine model 0xFD for that, and the last two rows change one of these at a
// time. The third row shows that a mono display on a colour adapter follows the colour rule.
TEST_F(OutputTest, DirectVideoChoice) {
    struct Case {
        uint8_t monitor, speed, model;
        bool direct;
    };
    const Case cases[] = {
        {Choice::MONITOR_MONOCHROME, Choice::ADAPTER_NORMAL, 0xFF, true},
        {Choice::MONITOR_COLOUR, Choice::ADAPTER_NORMAL, 0xFF, false},
        {Choice::MONITOR_COLOUR_ADAPTER_MONO, Choice::ADAPTER_NORMAL, 0xFF, false},
        {Choice::MONITOR_COLOUR, Choice::ADAPTER_FAST, 0xFF, true},
        {Choice::MONITOR_COLOUR, Choice::ADAPTER_NORMAL, 0xFD, true},
    };
    for (const Case& k : cases) {
        // Both values are stored before the screen starts, so the choice made during or after the
        // start sees them.
        settings.adapterSpeed = k.speed;
        systemInfo.machineModel = k.model;
        startAs(k.monitor);
        EXPECT_EQ(useDirectVideo(), k.direct) << int(k.monitor) << " " << int(k.speed) << " " << int(k.model);
    }
}

// Clearing through column 79 carries the position to column 0 of the next row, just as writing
// there would. A second call without a goto therefore clears row 11. Checking that row 11 is still
// full of 'x' after the first call separates moving there from clearing it.
TEST_F(OutputTest, ClearToEolAtColumnZeroClearsTheRowAndWraps) {
    startAs(Choice::MONITOR_MONOCHROME);
    fillScreen('x', 0x07);
    gotoRowCol(10, 0);
    clearToEol();
    EXPECT_EQ(row(10), std::string(80, ' '));
    EXPECT_EQ(row(11), std::string(80, 'x'));
    EXPECT_EQ(screenState.outputRow, 11);
    EXPECT_EQ(screenState.outputColumn, 0);
    clearToEol();
    EXPECT_EQ(row(11), std::string(80, ' '));
    EXPECT_EQ(row(12), std::string(80, 'x'));
    EXPECT_EQ(screenState.outputRow, 12);
}

TEST_F(OutputTest, ClearingNeverUnderlinesAndKeepsTheState) {
    startAs(Choice::MONITOR_MONOCHROME);
    underlineOn();
    boldOn();
    gotoRowCol(2, 70);
    // The end column is exclusive: columns 70 to 78 are cleared and the position stops at 79. The
    // blanks get 0x0F, bold without underline, although the current attribute is 0x09. That
    // attribute and both state bits must survive, so text written next is still underlined.
    clearToColumn(79);
    for (int c = 70; c < 79; ++c) EXPECT_EQ(cell(2, c).attribute, 0x0F) << c;  // bold only
    EXPECT_EQ(cell(2, 79).attribute, 0x07) << "column 79 is left alone";
    EXPECT_EQ(screenState.outputColumn, 79);
    EXPECT_EQ(screenState.attributeState, ATTR_UNDERLINE | ATTR_BOLD);
    EXPECT_EQ(screenState.currentAttribute, 0x09);
}

TEST_F(OutputTest, ClearBelowOutputKeepsTheFrame) {
    startAs(Choice::MONITOR_MONOCHROME);
    fillScreen('x', 0x07);
    gotoRowCol(10, 5);
    // Clearing starts at the output column on row 10 and at column 1 on the rows below, and stops
    // at column 78 and row 22. Row 10 thus keeps 5 cells on the left and one on the right: 5 + 74
    // + 1 = 80.
    clearBelowOutput();
    EXPECT_EQ(row(10), std::string(5, 'x') + std::string(74, ' ') + "x");
    for (int r = 11; r <= 22; ++r) EXPECT_EQ(row(r), "x" + std::string(78, ' ') + "x") << r;
    EXPECT_EQ(row(23), std::string(80, 'x'));
    EXPECT_EQ(row(9), std::string(80, 'x'));
}

TEST_F(OutputTest, ClipDropsColumn79ButLineEndsStillWork) {
    startAs(Choice::MONITOR_MONOCHROME);
    screenState.windowLeft = 1;
    gotoRowCol(4, 77);
    // With the flag on, 'c' would fall on column 79 and is dropped, and so is 'd', without a wrap.
    // The \r is still obeyed and moves to row 5 at windowLeft, so a clipped line costs one row,
    // not two.
    screenState.clipLastColumn = true;
    putText("abcd\r");
    screenState.clipLastColumn = false;
    EXPECT_EQ(cell(4, 77).character, 'a');
    EXPECT_EQ(cell(4, 78).character, 'b');
    EXPECT_EQ(cell(4, 79).character, ' ');
    EXPECT_EQ(cell(5, 1).character, ' ') << "nothing wrapped";
    EXPECT_EQ(screenState.outputRow, 5);
    EXPECT_EQ(screenState.outputColumn, 1);
}

TEST_F(OutputTest, NothingIsStoredOffTheScreen) {
    startAs(Choice::MONITOR_MONOCHROME);
    gotoRowCol(24, 79);
    // 'a' fills the last cell and the wrap leads to row 25, below the screen, so 'b' must vanish.
    putText("ab");
    EXPECT_EQ(cell(24, 79).character, 'a');
    // 300 line ends are more than a byte can count. If the row number wrapped at 256, the text
    // would reappear at the top of the screen and the comparison below would catch it.
    for (int i = 0; i < 300; ++i) {
        putText("zzz");
        newLine();
    }
    host::ScreenSnapshot s = backend.snapshot();
    for (int r = 0; r < 25; ++r) {
        std::string expected(80, ' ');
        if (r == 24) expected[79] = 'a';
        EXPECT_EQ(s.rowText(r), expected) << r;
    }
    // A position far outside both limits is accepted, but writing and stepping back from it must
    // leave the text as it was in the earlier snapshot.
    gotoRowCol(200, 200);
    putChar('q');
    putBackspace();
    EXPECT_EQ(backend.snapshot().text(), s.text());
}

TEST_F(OutputTest, ClearScreenResetRowStartsTheNextLineAtRowZero) {
    startAs(Choice::MONITOR_MONOCHROME);
    gotoRowCol(12, 30);
    // Leaves the position so that the next line end leads to row 0 rather than row 1. A caller
    // that begins its lines with newLine thus loses no row at the top.
    clearScreenResetRow();
    newLine();
    putChar('A');
    EXPECT_EQ(cell(0, 0).character, 'A');
}

TEST_F(OutputTest, NewLineScrollsWhilePrintingToTheScreen) {
    // A static local can be used in the hook lambda without a capture. It keeps its value when the
    // test is repeated in one process, hence the separate reset.
    static int scrolls;
    scrolls = 0;
    startAs(Choice::MONITOR_MONOCHROME);
    screenState.windowLeft = 1;
    gotoRowCol(21, 10);
    newLine();
    EXPECT_EQ(screenState.outputRow, 22);
    EXPECT_EQ(screenState.outputColumn, 1);
    newLine();
    EXPECT_EQ(screenState.outputRow, 23) << "without the hook the output just moves on";
    // With a hook installed, a line end on row 22 calls it once and stays on row 22, where the
    // same step without it went to row 23. The column returns to windowLeft in both cases.
    newLineScrollHook = [] { ++scrolls; };
    gotoRowCol(22, 10);
    newLine();
    EXPECT_EQ(scrolls, 1);
    EXPECT_EQ(screenState.outputRow, 22);
    EXPECT_EQ(screenState.outputColumn, 1);
}

// A line end also looks at the keyboard: the key leaves the backend during newLine and later comes
// out of pollKey. Keys typed during long output are therefore kept for the reader.
TEST_F(OutputTest, NewLineMovesATypedKeyIntoTheQueue) {
    startAs(Choice::MONITOR_MONOCHROME);
    backend.pushKey(host::characterKey('k'));
    newLine();
    EXPECT_EQ(backend.keysLeft(), 0u);
    EXPECT_EQ(pollKey(), std::optional<KeyCode>('k'));
}

TEST_F(OutputTest, BackspaceMovesLeftWithoutErasing) {
    startAs(Choice::MONITOR_COLOUR);
    gotoRowCol(3, 1);
    // 'a' and 'b' take columns 1 and 2, two backspaces return from column 3 to 1, and 'X' replaces
    // only the 'a'. At column 0 a backspace does nothing; it doesn't climb to the end of the row
    // above.
    putText("ab\b\bX");
    EXPECT_EQ(cell(3, 1).character, 'X');
    EXPECT_EQ(cell(3, 2).character, 'b');
    gotoRowCol(3, 0);
    putBackspace();
    EXPECT_EQ(screenState.outputColumn, 0);
    EXPECT_EQ(screenState.videoOffset, 3 * 160);
}

TEST_F(OutputTest, AttributeTablesFollowTheScreenType) {
    struct Case {
        uint8_t monitor;
        uint8_t mode;
        uint16_t segment;
        // Indexed by the attribute state: bit 0 is inverse, bit 1 underline and bit 2 bold. Entry
        // 6, underline with bold, is 0x09 on monochrome. The odd entries are the same within a
        // row, because inverse overrides the other two.
        uint8_t attributes[8];
    };
    const Case cases[] = {
        {Choice::MONITOR_MONOCHROME, 7, 0xB000, {0x07, 0x70, 0x01, 0x70, 0x0F, 0x70, 0x09, 0x70}},
        {Choice::MONITOR_COLOUR_ADAPTER_MONO, 3, 0xB800, {0x07, 0x70, 0x0F, 0x70, 0x0F, 0x70, 0x0F, 0x70}},
        {Choice::MONITOR_COLOUR, 3, 0xB800, {0x17, 0x71, 0x13, 0x71, 0x1F, 0x71, 0x1B, 0x71}},
    };
    for (const Case& k : cases) {
        startAs(k.monitor);
        EXPECT_EQ(host::videoState().mode, k.mode);
        EXPECT_EQ(screenState.videoSegment, k.segment);
        EXPECT_EQ(screenState.screenType, k.monitor);
        for (uint8_t state = 0; state < 8; ++state) {
            setAttributeState(state);
            // The state doubles as the column, so the eight stars stand side by side and none
            // overwrites another.
            gotoRowCol(1, state);
            putChar('*');
            EXPECT_EQ(cell(1, state).attribute, k.attributes[state]) << int(k.monitor) << " state " << int(state);
        }
    }
}

// Walks through on, off and toggle calls in one sequence, so each step relies on the bits left by
// the previous ones. Inverse only hides underline and bold in the resulting attribute: their bits
// stay set and take effect again when inverse goes off.
TEST_F(OutputTest, AttributeRoutinesComposeTheState) {
    startAs(Choice::MONITOR_MONOCHROME);
    underlineOn();
    boldOn();
    EXPECT_EQ(screenState.currentAttribute, 0x09);
    inverseOn();
    EXPECT_EQ(screenState.currentAttribute, 0x70) << "inverse wins";
    toggleInverse();
    EXPECT_EQ(screenState.attributeState, ATTR_UNDERLINE | ATTR_BOLD);
    boldOff();
    EXPECT_EQ(screenState.currentAttribute, 0x01);
    toggleBold();
    underlineOff();
    EXPECT_EQ(screenState.currentAttribute, 0x0F);
    inverseOn();
    inverseOff();
    EXPECT_EQ(screenState.currentAttribute, 0x0F);
    attrNormal();
    EXPECT_EQ(screenState.attributeState, 0);
    EXPECT_EQ(screenState.currentAttribute, 0x07);
}

TEST_F(OutputTest, ChangingTheTypeRecomputesTheAttribute) {
    startAs(Choice::MONITOR_MONOCHROME);
    boldOn();
    settings.monitorType = Choice::MONITOR_COLOUR;
    // The mode call reads the monitor setting again and looks up the attribute for the state
    // already in force. Bold stays on, so 0x0F becomes 0x1F. A value that matches no monitor falls
    // back to the mono display on a colour adapter, where bold is 0x0F again.
    setVideoMode();
    EXPECT_EQ(screenState.currentAttribute, 0x1F);
    settings.monitorType = 0x99;  // a damaged settings byte
    setVideoMode();
    EXPECT_EQ(screenState.screenType, COLOUR_ADAPTER_MONO);
    EXPECT_EQ(screenState.currentAttribute, 0x0F);
}

TEST_F(OutputTest, BorderIsBlueOnlyInColour) {
    for (uint8_t monitor : {Choice::MONITOR_MONOCHROME, Choice::MONITOR_COLOUR_ADAPTER_MONO, Choice::MONITOR_COLOUR}) {
        // A value other than the expected blue is stored first, so an untouched border can be told
        // from one that was set.
        host::setBorderColour(0x05);
        startAs(monitor);
        EXPECT_EQ(host::borderColour(), monitor == Choice::MONITOR_COLOUR ? 0x11 : 0x05) << int(monitor);
    }
}

TEST_F(OutputTest, InitScreenClearsInTheNormalAttribute) {
    settings.monitorType = Choice::MONITOR_COLOUR;
    setVideoMode();
    // Inverse is on before initScreen, so clearing before the attribute is reset would leave 0x71
    // in the cells instead of 0x17.
    inverseOn();
    fillScreen('x', 0x70);
    initScreen();
    EXPECT_EQ(screenState.attributeState, 0);
    for (int i = 0; i < host::SCREEN_CELLS; ++i) {
        ASSERT_EQ(host::videoMemory()[i].character, ' ') << i;
        ASSERT_EQ(host::videoMemory()[i].attribute, 0x17) << i;
    }
}

TEST_F(OutputTest, CursorShapes) {
    struct Case {
        uint8_t monitor, shape;
        uint16_t shown, hidden;
    };
    const Case cases[] = {
        {Choice::MONITOR_MONOCHROME, Choice::CURSOR_UNDERLINE, 0x0C0D, 0x2000},
        {Choice::MONITOR_MONOCHROME, Choice::CURSOR_BLOCK, 0x000D, 0x2000},
        {Choice::MONITOR_COLOUR_ADAPTER_MONO, Choice::CURSOR_UNDERLINE, 0x0607, 0x2808},
        {Choice::MONITOR_COLOUR, Choice::CURSOR_BLOCK, 0x0007, 0x2808},
    };
    for (const Case& k : cases) {
        settings.cursorShape = k.shape;
        startAs(k.monitor);
        // The expected shapes depend on the monitor as well as the setting: underline is 0x0C0D on
        // monochrome and 0x0607 on the colour adapter. Both must be in place before this call.
        computeCursorShapes();
        gotoRowCol(6, 9);
        showCursor();
        placeCursor();
        EXPECT_EQ(host::cursorShape(), k.shown);
        EXPECT_TRUE(backend.snapshot().cursorShown);
        EXPECT_EQ(backend.snapshot().cursorRow, 6);
        // Hiding changes the shape everywhere, but on monochrome it also moves the cursor to row
        // 25, one below the last visible row. Code that shows the cursor again there has to place
        // it too.
        hideCursor();
        EXPECT_EQ(host::cursorShape(), k.hidden);
        EXPECT_FALSE(backend.snapshot().cursorShown);
        int r = 0, c = 0;
        host::cursorPosition(r, c);
        EXPECT_EQ(r, k.monitor == Choice::MONITOR_MONOCHROME ? 25 : 6) << "only monochrome parks the cursor";
    }
}

TEST_F(OutputTest, WindowPositionsAndTheBiosCursor) {
    startAs(Choice::MONITOR_MONOCHROME);
    screenState.windowLeft = 1;
    // Gives the BIOS cursor a known place, so the check for row 0 proves that monochrome
    // positioning didn't move it.
    placeCursorAt(0, 0);
    gotoRowColInWindow(9, 4);
    EXPECT_EQ(screenState.outputColumn, 5);
    int r = 0, c = 0;
    host::cursorPosition(r, c);
    EXPECT_EQ(r, 0) << "monochrome leaves the BIOS cursor";
    startAs(Choice::MONITOR_COLOUR);
    screenState.windowLeft = 1;
    gotoRowColInWindow(9, 4);
    host::cursorPosition(r, c);
    EXPECT_EQ(r, 9);
    EXPECT_EQ(c, 5);
    gotoRowCol(9, 4);
    EXPECT_EQ(screenState.outputColumn, 4) << "absolute positions ignore windowLeft";
    EXPECT_EQ(screenState.windowLeft, 1);
    // The text cursor column counts from windowLeft, so 0 becomes screen column 1. The mark below
    // holds an absolute column, and its 40 stays 40 with the same windowLeft.
    textCursorRow = 12;
    textCursorColumn = 0;
    gotoTextCursor();
    EXPECT_EQ(screenState.outputRow, 12);
    EXPECT_EQ(screenState.outputColumn, 1);
    screenState.mark = ScreenPosition{2, 40};
    gotoMark();
    EXPECT_EQ(screenState.outputRow, 2);
    EXPECT_EQ(screenState.outputColumn, 40);
}

TEST_F(OutputTest, SingleLineBoxIsDrawnWithoutClearing) {
    startAs(Choice::MONITOR_MONOCHROME);
    fillScreen('.', 0x07);
    // Both corners belong to the box: rows 5 to 8, columns 10 to 14. The strings read columns 9 to
    // 15, so one untouched dot shows on each side, and the three dots inside show that nothing was
    // cleared.
    drawBox(5, 10, 8, 14, BOX_SINGLE);
    EXPECT_EQ(row(5).substr(9, 7), ".\xDA\xC4\xC4\xC4\xBF.");
    EXPECT_EQ(row(6).substr(9, 7), ".\xB3...\xB3.");
    EXPECT_EQ(row(7).substr(9, 7), ".\xB3...\xB3.");
    EXPECT_EQ(row(8).substr(9, 7), ".\xC0\xC4\xC4\xC4\xD9.");
    EXPECT_EQ(row(4), std::string(80, '.'));
    EXPECT_EQ(row(9), std::string(80, '.'));
}

TEST_F(OutputTest, DoubleLineBoxClearsOneColumnWider) {
    startAs(Choice::MONITOR_COLOUR);
    fillScreen('.', 0x07);
    boldOn();
    // The cleared area is columns 9 to 14, one more on each side than the box at 10 to 13. It
    // isn't widened vertically, so rows 4 and 8 keep their dots.
    drawBox(5, 10, 7, 13, BOX_DOUBLE);
    EXPECT_EQ(row(5).substr(8, 8), ". \xC9\xCD\xCD\xBB .");
    EXPECT_EQ(row(6).substr(8, 8), ". \xBA  \xBA .");
    EXPECT_EQ(row(7).substr(8, 8), ". \xC8\xCD\xCD\xBC .");
    EXPECT_EQ(row(4), std::string(80, '.'));
    EXPECT_EQ(row(8), std::string(80, '.'));
    EXPECT_EQ(cell(6, 9).attribute, 0x1F) << "cleared with the current attribute";
    EXPECT_EQ(cell(5, 10).attribute, 0x1F);

    // At the screen edges the widened clear stops at columns 0 and 79.
    fillScreen('.', 0x07);
    drawBox(10, 0, 12, 79, BOX_DOUBLE);
    EXPECT_EQ(row(11), "\xBA" + std::string(78, ' ') + "\xBA");
    EXPECT_EQ(row(9), std::string(80, '.'));
    EXPECT_EQ(row(13), std::string(80, '.'));
}

TEST_F(OutputTest, TextFrameSurroundsTheTextRows) {
    startAs(Choice::MONITOR_MONOCHROME);
    drawTextFrame();
    EXPECT_EQ(row(3), "\xDA" + std::string(78, '\xC4') + "\xBF");
    EXPECT_EQ(row(15), "\xB3" + std::string(78, ' ') + "\xB3");
    EXPECT_EQ(row(23), "\xC0" + std::string(78, '\xC4') + "\xD9");
    EXPECT_EQ(row(24), std::string(80, ' '));
}

TEST_F(OutputTest, MenuAreaRoundTrip) {
    startAs(Choice::MONITOR_COLOUR);
    // The character steps by 7 and repeats only after 256 cells, and the attribute is the row
    // number, so a shifted or swapped restore shows up. Cell 240, the first of row 3, holds 1680
    // mod 256 = 144 with attribute 3.
    for (int i = 0; i < host::SCREEN_CELLS; ++i)
        host::videoMemory()[i] = host::Cell{static_cast<uint8_t>(i * 7), static_cast<uint8_t>(i / 80)};
    host::ScreenSnapshot before = backend.snapshot();
    saveMenuArea();
    EXPECT_EQ(menuAreaSave.bytes[0], before.cells[3 * 80].character);
    EXPECT_EQ(menuAreaSave.bytes[1], before.cells[3 * 80].attribute);
    fillScreen('#', 0x70);
    restoreMenuArea();
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) {
            const host::Cell& got = cell(r, c);
            // The saved area is rows 3 to 14 at full width. Outside it the '#' filling must
            // remain, which proves that the restore doesn't write too much.
            bool inArea = r >= 3 && r <= 14;
            uint8_t ch = inArea ? before.cells[r * 80 + c].character : '#';
            uint8_t at = inArea ? before.cells[r * 80 + c].attribute : 0x70;
            ASSERT_EQ(got.character, ch) << r << "," << c;
            ASSERT_EQ(got.attribute, at) << r << "," << c;
        }
}

TEST_F(OutputTest, ScrollWindowMovesOnlyTheRectangle) {
    startAs(Choice::MONITOR_MONOCHROME);
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) host::videoMemory()[r * 80 + c] = host::Cell{static_cast<uint8_t>('A' + r), 0x07};
    // Row r is filled with the letter 'A' + r, so row 4 holds E. Scrolling up by one brings the F
    // of row 5 to row 4 and opens a blank row 6 in attribute 0x70. Columns 0 and 79 lie outside
    // the rectangle and keep their letters.
    scrollWindow(SCROLL_UP, 1, 4, 1, 6, 78, 0x70);
    EXPECT_EQ(row(4), "E" + std::string(78, 'F') + "E");
    EXPECT_EQ(row(5), "F" + std::string(78, 'G') + "F");
    EXPECT_EQ(row(6), "G" + std::string(78, ' ') + "G");
    EXPECT_EQ(cell(6, 1).attribute, 0x70);
    EXPECT_EQ(row(7), std::string(80, 'H'));
    // Scrolling back down returns F and G to their rows, but the E that left the rectangle is lost
    // and row 4 comes in blank.
    scrollWindow(SCROLL_DOWN, 1, 4, 1, 6, 78, 0x07);
    EXPECT_EQ(row(4), "E" + std::string(78, ' ') + "E");
    EXPECT_EQ(row(5), "F" + std::string(78, 'F') + "F");
    EXPECT_EQ(row(6), "G" + std::string(78, 'G') + "G");
    EXPECT_EQ(row(3), std::string(80, 'D'));
    // A line count of 0 blanks the rectangle instead of moving it. Row 19, just above, must keep
    // its T.
    scrollWindow(SCROLL_UP, 0, 20, 0, 200, 200, 0x07);  // clipped to the screen
    EXPECT_EQ(row(24), std::string(80, ' '));
    EXPECT_EQ(row(19), std::string(80, 'T'));
}

TEST_F(OutputTest, CharOutputCanBeRedirected) {
    startAs(Choice::MONITOR_MONOCHROME);
    EXPECT_EQ(charOutput, &putChar);
    gotoRowCol(0, 0);
    charOutput('a');
    // Output through the pointer is swallowed from here on: 'b' neither appears nor advances the
    // column. resetScreen has to put putChar back, or later output would stay silent.
    charOutput = discardChar;
    charOutput('b');
    EXPECT_EQ(row(0).substr(0, 2), "a ");
    EXPECT_EQ(screenState.outputColumn, 1);
    resetScreen();
    EXPECT_EQ(charOutput, &putChar);
}

}  // namespace
