#include "document/layout.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "document/buffer.h"
#include "document/reset.h"
#include "seed.h"
#include "platform/backend.h"
#include "platform/headless.h"
#include "screen/output.h"
#include "settings/settings.h"
#include "startup/startup.h"

namespace {

DocumentBuffer& doc = documentBuffer;

std::string s(std::initializer_list<int> bytes) {
    std::string out;
    for (int b : bytes) out.push_back(static_cast<char>(b));
    return out;
}

std::string text() {
    std::string out;
    for (uint16_t p = doc.textStart; p < doc.textEnd; ++p) out.push_back(static_cast<char>(doc.bytes[p]));
    return out;
}

const host::Cell& cell(int row, int column) { return host::videoMemory()[row * host::SCREEN_COLUMNS + column]; }

// A text row as the user reads it: document columns 0..77, trailing blanks dropped.
std::string row(int r) {
    std::string out;
    for (int c = 1; c <= 78; ++c) out.push_back(static_cast<char>(cell(r, c).character));
    out.erase(out.find_last_not_of(' ') + 1);
    return out;
}

// The whole window with attributes, for comparing two ways of drawing it.
std::string window() {
    std::string out;
    char buf[8];
    for (int r = TEXT_TOP_ROW; r <= TEXT_BOTTOM_ROW; ++r) {
        out += row(r) + "|";
        for (int c = 1; c <= 78; ++c) {
            std::snprintf(buf, sizeof buf, "%02X", cell(r, c).attribute);
            out += buf;
        }
        out += "\n";
    }
    return out;
}

std::string repeat(char c, size_t n) { return std::string(n, c); }

class LayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::useBackend(&backend);
        resetSettings();
        resetStartup();
        resetScreen();
        resetDocumentFolder();
        settings.monitorType = Choice::MONITOR_MONOCHROME;
        setVideoMode();
        initScreen();
        screenState.windowLeft = 1;
        settings.showCarriageReturns = Choice::SHOW_RETURNS_NO;
    }
    void TearDown() override { host::useBackend(nullptr); }

    static void load(const std::string& t) {
        resetDocumentFolder();
        for (size_t i = 0; i < t.size(); ++i) doc.bytes[1 + i] = static_cast<uint8_t>(t[i]);
        doc.textEnd = static_cast<uint16_t>(1 + t.size());
        doc.cursor = 1;
    }
    static void loadAndShow(const std::string& t) {
        load(t);
        rebreakAll();
        redrawAll();
    }

    host::HeadlessBackend backend;
};

TEST_F(LayoutTest, LongWordsSplitHardAndSpacesBecomeSoftBreaks) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> rows;
        int softBreakAt;  // position that holds SOFT_BREAK, 0 for none
    } cases[] = {
        {"100 letters", repeat('x', 100), {repeat('x', 78), repeat('x', 22)}, 0},
        {"space after 70", repeat('x', 70) + " " + repeat('y', 40), {repeat('x', 70), repeat('y', 40)}, 71},
        {"78 then PARA_END", repeat('a', 38) + " " + repeat('b', 39) + s({PARA_END}) + "c",
         {repeat('a', 38) + " " + repeat('b', 39), "c"}, 0},
        {"79 then PARA_END", repeat('a', 39) + " " + repeat('b', 39) + s({PARA_END}) + "c",
         {repeat('a', 39), repeat('b', 39), "c"}, 40},
        {"space in column 78", repeat('a', 78) + " b", {repeat('a', 78), "b"}, 79},
        {"79 columns at the end of the text", repeat('a', 70) + " " + repeat('b', 8), {repeat('a', 70), repeat('b', 8)},
         71},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loadAndShow(c.text);
        for (size_t i = 0; i < c.rows.size(); ++i) EXPECT_EQ(row(TEXT_TOP_ROW + static_cast<int>(i)), c.rows[i]);
        EXPECT_EQ(row(TEXT_TOP_ROW + static_cast<int>(c.rows.size())), "");
        int breaks = 0;
        for (uint16_t p = 1; p < doc.textEnd; ++p) breaks += doc.bytes[p] == SOFT_BREAK;
        EXPECT_EQ(breaks, c.softBreakAt ? 1 : 0);
        if (c.softBreakAt) {
            EXPECT_EQ(doc.bytes[c.softBreakAt], SOFT_BREAK);
        }
        locateCursor(doc.textEnd);
        EXPECT_EQ(layout.cursorRow, TEXT_TOP_ROW + static_cast<int>(c.rows.size()) - 1);
        EXPECT_EQ(layout.cursorCol, c.rows.back().size());
    }
}

TEST_F(LayoutTest, NarrowingTheLineWidthAndWideningItRestoresTheBreaks) {
    std::string para;
    for (int i = 0; i < 60; ++i) para += (i % 3 ? "word " : "longerword ");
    load(para + s({PARA_END}) + para);
    rebreakAll();
    const std::string at80 = text();
    settings.screenLineWidth = 40;
    rebreakAll();
    redrawAll();
    for (int r = TEXT_TOP_ROW; r <= TEXT_BOTTOM_ROW; ++r) EXPECT_LE(row(r).size(), 38u) << "row " << r;
    EXPECT_NE(text(), at80);
    settings.screenLineWidth = 80;
    rebreakAll();
    EXPECT_EQ(text(), at80);
}

TEST_F(LayoutTest, FormatCodeNeedsSevenColumns) {
    // 73 letters leave 5 columns: the label starts the next row.
    loadAndShow(repeat('x', 73) + s({BOLD_ON, 'y', BOLD_OFF}));
    EXPECT_EQ(row(4), repeat('x', 73));
    EXPECT_EQ(row(5), "< BOLD>y</BOLD>");
    locateCursor(75);  // the y
    EXPECT_EQ(layout.cursorRow, 5);
    EXPECT_EQ(layout.cursorCol, 7);
    EXPECT_EQ(layout.cursorAttr, ATTR_BOLD);
    // With 7 columns left it fits on the row.
    loadAndShow(repeat('x', 71) + s({BOLD_ON, 'y', BOLD_OFF}));
    EXPECT_EQ(row(4), repeat('x', 71) + "< BOLD>");
    EXPECT_EQ(row(5), "y</BOLD>");
}

TEST_F(LayoutTest, MarksLabelsStayPlainAndTheirTextTakesTheAttribute) {
    loadAndShow(s({UNDERLINE_ON, 'x', ' ', 'y', UNDERLINE_OFF, 'z'}));
    EXPECT_EQ(row(4), "<UNDER>x y</UNDR>z");
    for (int c = 1; c <= 7; ++c) EXPECT_EQ(cell(4, c).attribute, 0x07) << "start label, column " << c;
    EXPECT_EQ(cell(4, 8).attribute, 0x01) << "x underlined (monochrome)";
    EXPECT_EQ(cell(4, 10).attribute, 0x01) << "y underlined";
    for (int c = 11; c <= 17; ++c) EXPECT_EQ(cell(4, c).attribute, 0x07) << "end label, column " << c;
    EXPECT_EQ(cell(4, 18).attribute, 0x07) << "z plain";
}

TEST_F(LayoutTest, ControlCharactersInPrinterCodesShowAsHighlightedLetters) {
    loadAndShow(s({PRINTER_CODE_START, 0x02, ESC_BYTE, 'k', PRINTER_CODE_END}));
    EXPECT_EQ(cell(4, 8).character, 'B');
    EXPECT_EQ(cell(4, 8).attribute, 0x70);
    EXPECT_EQ(cell(4, 9).character, ESC_SHOWN_AS);
    EXPECT_EQ(cell(4, 9).attribute, 0x70);
    EXPECT_EQ(cell(4, 10).character, 'k');
    EXPECT_EQ(cell(4, 10).attribute, 0x07);
    locateCursor(3);
    EXPECT_TRUE(layout.cursorInPrinterCodes);
    locateCursor(1);
    EXPECT_FALSE(layout.cursorInPrinterCodes);
}

TEST_F(LayoutTest, ParagraphMarksShowWhenAskedAndWhereTheyFit) {
    settings.showCarriageReturns = Choice::SHOW_RETURNS_YES;
    loadAndShow(s({'a', 'b', PARA_END}) + repeat('c', 78) + s({PARA_END, 'd'}));
    EXPECT_EQ(cell(4, 3).character, PARAGRAPH_MARK_CHAR);
    EXPECT_EQ(row(5), repeat('c', 78)) << "no mark in screen column 79";
    EXPECT_EQ(cell(5, 79).character, cell(4, 79).character) << "the frame column is left alone";
    settings.showCarriageReturns = Choice::SHOW_RETURNS_NO;
    redrawAll();
    EXPECT_EQ(row(4), "ab");
    // The planted end of typing is never shown.
    settings.showCarriageReturns = Choice::SHOW_RETURNS_YES;
    load("ab cd");
    openGap(3);
    plantTemporaryEnd();
    redrawAll();
    EXPECT_EQ(row(4), "ab");
    EXPECT_EQ(row(5), " cd");
}

TEST_F(LayoutTest, MisplacedParagraphCodeGoesWhenDrawn) {
    // What Backspace leaves when it joins a centred paragraph to the one before.
    loadAndShow(s({'a', 'b', CENTER_CODE, 'c', 'd'}));
    EXPECT_EQ(text(), "abcd");
    EXPECT_EQ(row(4), "abcd");
    EXPECT_EQ(layout.codesDeleted, 1u);
    loadAndShow(s({'a', PARA_END, CENTER_CODE, 'c'}));
    EXPECT_EQ(row(5), "[CENTR]c") << "at a paragraph start it stays";
}

TEST_F(LayoutTest, RedrawModesClearOnlyWhatTheyOwn) {
    struct Case {
        RedrawMode mode;
        bool clearsBelow;
        bool drawsNextRows;
    } cases[] = {
        {REDRAW_BELOW, false, true},      {REDRAW_BELOW_CLEAR, true, true}, {REDRAW_LINE, false, false},
        {REDRAW_LINE_SPILL, false, false}, {REDRAW_ONE_LINE, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        loadAndShow(s({'a', 'b', PARA_END, 'c', 'd', PARA_END, 'e'}));
        // Scribble over the window, then redraw from the 'b'.
        for (int r = TEXT_TOP_ROW; r <= TEXT_BOTTOM_ROW; ++r)
            for (int col = 1; col <= 78; ++col) host::videoMemory()[r * 80 + col].character = '#';
        locateCursor(2);
        doc.cursor = 2;
        redrawFrom(c.mode, 2);
        EXPECT_EQ(row(4).substr(0, 2), "#b");
        EXPECT_EQ(row(5) == "cd", c.drawsNextRows);
        EXPECT_EQ(row(7) == "", c.clearsBelow);
    }
    // Two characters only, and nothing else.
    loadAndShow("abcdef");
    host::videoMemory()[4 * 80 + 3].character = '#';
    host::videoMemory()[4 * 80 + 5].character = '#';
    locateCursor(2);
    redrawFrom(REDRAW_CHARS, 2);
    EXPECT_EQ(row(4), "abcd#f");
}

TEST_F(LayoutTest, RubbingOutInALongWordWhileTyping) {
    // One word longer than a row: its rows are split hard, so the row that got
    // shorter takes letters from the next. Looking for a space before the
    // cursor plants the temporary end; none is there, so the window is drawn
    // afresh with the text after the cursor as a paragraph of its own, until
    // typing stops and the change is laid out again.
    loadAndShow(repeat('x', 100) + s({PARA_END}) + "after");
    doc.cursor = 11;
    locateCursor(doc.cursor);
    openGap(doc.cursor);
    uint8_t removed = 0;
    ASSERT_FALSE(rubOutBefore(removed));
    setCursorPlace(ScreenPlace{TEXT_TOP_ROW, 9, 0, false});
    redrawFrom(REDRAW_LINE_SPILL, doc.cursor);
    EXPECT_TRUE(doc.temporaryEnd);
    EXPECT_EQ(row(4), repeat('x', 9));
    EXPECT_EQ(row(5), repeat('x', 78));
    EXPECT_EQ(row(6), repeat('x', 12));
    EXPECT_EQ(layout.cursorRow, 4);
    EXPECT_EQ(layout.cursorCol, 9);
    const std::string drawn = window();
    redrawAll();
    EXPECT_EQ(window(), drawn);
    closeGap();
    redrawAroundChange(doc.cursor);
    EXPECT_EQ(row(4), repeat('x', 78));
    EXPECT_EQ(row(5), repeat('x', 21));
    EXPECT_EQ(row(6), "after");
    EXPECT_EQ(layout.cursorRow, 4);
    EXPECT_EQ(layout.cursorCol, 9);
}

TEST_F(LayoutTest, ARowThatBreaksWhileRubbingOutRedrawsTheRowsBelow) {
    // Del after a planted typing end joins the text after the cursor to its
    // row again, so the row redrawn from its start may no longer fit. Its
    // break moves the words after it: the rows below must follow, not keep
    // what the screen showed before.
    load(repeat('a', 76) + "s +jumps over");
    for (int r = TEXT_TOP_ROW; r <= TEXT_BOTTOM_ROW; ++r)
        for (int col = 1; col <= 78; ++col) host::videoMemory()[r * 80 + col].character = '#';
    setCursorPlace(ScreenPlace{TEXT_TOP_ROW, 0, 0, false});
    redrawFrom(REDRAW_LINE_SPILL, doc.textStart);
    EXPECT_EQ(row(4), repeat('a', 76) + "s");
    EXPECT_EQ(row(5), "+jumps over");
    EXPECT_EQ(row(6), "");
}

TEST_F(LayoutTest, ABreakWhileDrawingClearsWhatTheTextNoLongerReaches) {
    // Re-breaking after a line broke anew also mends later paragraphs whose
    // breaks were left stale (a deleted code gave their rows room): the text
    // may end a row higher than before, and the row it left is cleared.
    const std::string after = s({SOFT_BREAK}) + "zz" + s({PARA_END}) + "cc" + s({SOFT_BREAK}) + "dd";
    load(repeat('a', 60) + " " + repeat('b', 15) + after);
    redrawAll();
    ASSERT_EQ(row(7), "dd");
    load(repeat('a', 60) + "XXXXX " + repeat('b', 15) + after);
    doc.cursor = 66;
    setCursorPlace(ScreenPlace{TEXT_TOP_ROW, 60, 0, false});
    redrawFrom(REDRAW_LINE, 61);
    EXPECT_EQ(row(4), repeat('a', 60) + "XXXXX");
    EXPECT_EQ(row(5), repeat('b', 15) + " zz");
    EXPECT_EQ(row(6), "cc dd");
    EXPECT_EQ(row(7), "");
}

TEST_F(LayoutTest, HighlightsShowInverseOrBright) {
    loadAndShow(s({BOLD_ON}) + "bold word" + s({BOLD_OFF}));
    // The highlighted stretch of the editing functions: inverse over "word".
    layout.highlightMode = HighlightMode::INVERSE;
    layout.highlightStart = 7;
    layout.highlightEnd = 11;
    redrawAll();
    EXPECT_EQ(cell(4, 12).attribute, 0x0F) << "bold, not highlighted";
    EXPECT_EQ(cell(4, 13).attribute, 0x70) << "highlighted";
    EXPECT_EQ(cell(4, 16).attribute, 0x70);
    // The speller's word: bright, and the marks around it give no attribute.
    layout.highlightMode = HighlightMode::BRIGHT;
    redrawAll();
    EXPECT_EQ(cell(4, 12).attribute, 0x07);
    EXPECT_EQ(cell(4, 13).attribute, 0x0F);
    layout.highlightMode = HighlightMode::NONE;
}

TEST_F(LayoutTest, FullRedrawWhileNarrowedShowsTheWholeDocument) {
    loadAndShow(s({'a', 'b', PARA_END, 'c', 'd', PARA_END, 'e', 'f'}));
    narrowDocument(4, 5);
    clearTextArea();
    redrawAll();
    EXPECT_EQ(row(4), "ab");
    EXPECT_EQ(row(6), "ef");
    EXPECT_TRUE(doc.narrowed);
    EXPECT_EQ(doc.textStart, 4);
    EXPECT_EQ(doc.textEnd, 6);
}

TEST_F(LayoutTest, PrintLayoutWidths) {
    auto forPaper = [] {
        layout.printLayout = true;
        layout.printLineWidth = 40;
    };
    // A quote takes 16 columns on paper; the words after it break at 40.
    load(s({QUOTE_CODE}) + "aaaaaaaaaa bbbbbbbbbb cccccccccc");
    forPaper();
    rebreakAll();
    EXPECT_EQ(doc.bytes[23], SOFT_BREAK) << text();
    EXPECT_EQ(doc.bytes[12], ' ');
    // A printer-code stretch takes no room and keeps its spaces.
    load(repeat('x', 35) + s({PRINTER_CODE_START}) + "a" + s({SOFT_BREAK}) + "b" + s({PRINTER_CODE_END}) + " yy");
    forPaper();
    rebreakAll();
    EXPECT_EQ(text(), repeat('x', 35) + s({PRINTER_CODE_START}) + "a b" + s({PRINTER_CODE_END}) + " yy");
    // Back to the screen: the same text breaks at its 79th position there.
    layout.printLayout = false;
    load(s({QUOTE_CODE}) + repeat('a', 70) + " b");
    rebreakAll();
    EXPECT_EQ(doc.bytes[72], SOFT_BREAK);
}

TEST_F(LayoutTest, TypingThatWrapsOnTheLastRowScrollsByNine) {
    std::string t;
    for (int i = 0; i < 18; ++i) t += "line" + std::to_string(i) + s({PARA_END});
    t += repeat('w', 30) + " " + repeat('v', 47);  // 78 columns on row 22
    loadAndShow(t);
    ASSERT_EQ(row(22), repeat('w', 30) + " " + repeat('v', 47));
    const uint16_t at = static_cast<uint16_t>(t.size() - 47 - 5);  // in the w's
    locateCursor(at);
    openGap(at);
    ASSERT_FALSE(typeByte('Q'));
    advanceCursorPlace('Q');
    redrawFrom(REDRAW_LINE, doc.cursor);
    EXPECT_EQ(layout.scrollTop, 9);
    EXPECT_EQ(row(13), repeat('w', 25) + "Q" + repeat('w', 5));
    EXPECT_EQ(row(14), repeat('v', 47));
    EXPECT_EQ(layout.cursorRow, 13);
    EXPECT_EQ(layout.cursorCol, 26);
}

// Typing into the middle of a paragraph, drawn the cheap way (the character,
// then the rest of its row), must look exactly like a full redraw.
TEST_F(LayoutTest, IncrementalTypingMatchesAFullRedraw) {
    settings.showCarriageReturns = Choice::SHOW_RETURNS_YES;
    std::string para;
    for (int i = 0; i < 40; ++i) para += (i % 4 ? "text " : "somewhat ");
    for (int startCol : {10, 60, 70, 77}) {
        SCOPED_TRACE("start column " + std::to_string(startCol));
        loadAndShow(para + s({PARA_END}) + "tail");
        const uint16_t at = static_cast<uint16_t>(1 + startCol);
        locateCursor(at);
        openGap(at);
        const char keys[] = "zz zzz zzzzz zzzzzzzzzzzzz zz";
        for (const char* k = keys; *k; ++k) {
            const uint8_t b = static_cast<uint8_t>(*k);
            const ScreenPlace before = cursorPlace();
            ASSERT_FALSE(typeByte(b));
            advanceCursorPlace(b);
            if (layout.cursorCol > lastColumn()) {
                // A full row at the cursor: what Write mode does then.
                const RowSpace space = lastSpaceOnRow(doc.cursor, cursorPlace());
                ASSERT_TRUE(space.found);
                setDocByte(space.pos, SOFT_BREAK);
                rebreakNearGap(space.pos);
                setCursorPlace(space.place);
                redrawFrom(REDRAW_BELOW, space.pos);
                locateCursor(doc.cursor);
            } else {
                gotoRowCol(static_cast<uint8_t>(before.row), static_cast<uint8_t>(before.col + 1));
                putChar(b);
                redrawFrom(REDRAW_LINE, doc.cursor);
            }
            const std::string drawn = window();
            const ScreenPlace place = cursorPlace();
            redrawAll();
            ASSERT_EQ(drawn, window()) << "after key " << (k - keys);
            EXPECT_EQ(place.row, layout.cursorRow) << "after key " << (k - keys);
            EXPECT_EQ(place.col, layout.cursorCol) << "after key " << (k - keys);
            ASSERT_TRUE(invariantsHold()) << invariantFailure();
        }
        closeGap();
    }
}

// Random documents: stepping through them byte by byte must agree with
// locating each position from the start, and the window drawn from the
// cursor must equal the window drawn from the document start.
std::string randomDocument(std::mt19937& rng, size_t length) {
    std::string t;
    bool underline = false, bold = false, printer = false;
    while (t.size() < length) {
        const unsigned r = rng() % 100;
        const bool paraStart = t.empty() || static_cast<uint8_t>(t.back()) == PARA_END;
        if (r < 55) {
            t += static_cast<char>('a' + rng() % 26);
        } else if (r < 70) {
            t += ' ';
        } else if (r < 75) {
            t += static_cast<char>(PARA_END);
        } else if (r < 78) {
            t += repeat('L', 80 + rng() % 100);  // a word longer than a line
        } else if (r < 83 && !printer && !bold) {
            t += static_cast<char>(underline ? UNDERLINE_OFF : UNDERLINE_ON);
            underline = !underline;
        } else if (r < 87 && !printer && !underline) {
            t += static_cast<char>(bold ? BOLD_OFF : BOLD_ON);
            bold = !bold;
        } else if (r < 90 && !underline && !bold) {
            t += static_cast<char>(printer ? PRINTER_CODE_END : PRINTER_CODE_START);
            printer = !printer;
        } else if (r < 93 && printer) {
            t += static_cast<char>(1 + rng() % 26);
        } else if (r < 96 && paraStart) {
            t += static_cast<char>(INDENT_CODE);
        }
    }
    if (underline) t += static_cast<char>(UNDERLINE_OFF);
    if (bold) t += static_cast<char>(BOLD_OFF);
    if (printer) t += static_cast<char>(PRINTER_CODE_END);
    return t;
}

TEST_F(LayoutTest, StepsLocatingAndWindowRedrawsAgree) {
    settings.showCarriageReturns = Choice::SHOW_RETURNS_YES;
    const unsigned seed = randomTestSeed("layout random test");
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    for (int round = 0; round < 12; ++round) {
        settings.screenLineWidth = static_cast<uint8_t>(40 + rng() % 41);
        load(randomDocument(rng, 600 + rng() % 2500));
        ASSERT_TRUE(invariantsHold()) << invariantFailure();
        rebreakAll();
        locateCursor(doc.textStart);
        doc.cursor = doc.textStart;
        std::vector<ScreenPlace> places;
        for (;;) {
            const ScreenPlace stepped = cursorPlace();
            places.push_back(stepped);
            locateCursor(doc.cursor);
            ASSERT_EQ(stepped.row, layout.cursorRow) << "round " << round << " pos " << doc.cursor;
            ASSERT_EQ(stepped.col, layout.cursorCol) << "round " << round << " pos " << doc.cursor;
            ASSERT_EQ(stepped.attr, layout.cursorAttr) << "round " << round << " pos " << doc.cursor;
            ASSERT_EQ(stepped.inPrinterCodes, layout.cursorInPrinterCodes) << "pos " << doc.cursor;
            if (stepRight()) break;
        }
        while (!stepLeft()) {
            const ScreenPlace& expected = places[doc.cursor - doc.textStart];
            ASSERT_EQ(layout.cursorRow, expected.row) << "round " << round << " left to " << doc.cursor;
            ASSERT_EQ(layout.cursorCol, expected.col) << "round " << round << " left to " << doc.cursor;
            ASSERT_EQ(layout.cursorAttr, expected.attr) << "round " << round << " left to " << doc.cursor;
        }
        for (int view = 0; view < 6; ++view) {
            doc.cursor = static_cast<uint16_t>(doc.textStart + rng() % (doc.textEnd - doc.textStart + 1));
            layout.scrollTop = 0;
            locateCursor(doc.cursor);
            if (keepCursorVisible(static_cast<int16_t>(TEXT_TOP_ROW + rng() % 19))) locateCursor(doc.cursor);
            redrawWindow();
            const std::string fromCursor = window();
            const ScreenPlace place = cursorPlace();
            redrawAll();
            ASSERT_EQ(fromCursor, window()) << "round " << round << " cursor " << doc.cursor;
            ASSERT_EQ(place.row, layout.cursorRow);
            ASSERT_EQ(place.col, layout.cursorCol);
        }
    }
}

// An edit inside a paragraph, re-broken around the change and redrawn from
// there, must give what re-breaking and redrawing everything gives.
TEST_F(LayoutTest, RebreakAroundChangeMatchesAFullRebreak) {
    settings.showCarriageReturns = Choice::SHOW_RETURNS_YES;
    const unsigned seed = randomTestSeed("rebreak random test");
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    for (int round = 0; round < 200; ++round) {
        load(randomDocument(rng, 300 + rng() % 1200));
        rebreakAll();
        doc.cursor = static_cast<uint16_t>(doc.textStart + rng() % (doc.textEnd - doc.textStart));
        locateCursor(doc.cursor);
        if (keepCursorVisible(CURSOR_HOME_ROW)) locateCursor(doc.cursor);
        redrawWindow();
        const uint16_t firstChanged = doc.cursor;
        // Type a few letters and spaces, or rub some out after the cursor.
        // Typing before a paragraph code or joining paragraphs would leave a
        // misplaced code, which only a redraw that reaches it removes.
        if (isParagraphCode(doc.bytes[doc.cursor])) continue;
        openGap(doc.cursor);
        const int n = 1 + static_cast<int>(rng() % 12);
        for (int i = 0; i < n; ++i) {
            uint8_t removed = 0;
            if (rng() % 3 == 0) {
                const uint8_t next = doc.afterGap < doc.capacity ? doc.bytes[doc.afterGap] : 0;
                if (!isOrdinaryChar(next) && next != SOFT_BREAK) break;
                ASSERT_FALSE(rubOutAfter(removed));
            } else {
                ASSERT_FALSE(typeByte(rng() % 4 ? 'k' : ' '));
            }
        }
        closeGap();
        uint16_t cursor = doc.cursor;
        locateCursor(cursor);
        if (layout.cursorRow < TEXT_TOP_ROW || layout.cursorRow > TEXT_BOTTOM_ROW) continue;
        redrawAroundChange(firstChanged);
        const std::string bytes = text();
        const std::string drawn = window();
        const ScreenPlace place = cursorPlace();
        rebreakAll();
        ASSERT_EQ(bytes, text()) << "round " << round;
        redrawAll();
        ASSERT_EQ(drawn, window()) << "round " << round;
        ASSERT_EQ(place.row, layout.cursorRow) << "round " << round;
        ASSERT_EQ(place.col, layout.cursorCol) << "round " << round;
    }
}

TEST_F(LayoutTest, KeepCursorVisibleAndScrolling) {
    layout.cursorRow = 30;
    layout.scrollTop = 5;
    EXPECT_TRUE(keepCursorVisible(CURSOR_HOME_ROW));
    EXPECT_EQ(layout.scrollTop, 22);
    EXPECT_EQ(layout.cursorRow, CURSOR_HOME_ROW);
    EXPECT_FALSE(keepCursorVisible(CURSOR_HOME_ROW));
    layout.cursorRow = 2;
    EXPECT_TRUE(keepCursorVisible(CURSOR_HOME_ROW));
    EXPECT_EQ(layout.scrollTop, 11);
    layout.cursorRow = -20;
    EXPECT_TRUE(keepCursorVisible(CURSOR_HOME_ROW));
    EXPECT_EQ(layout.scrollTop, 0) << "never above the document start";
    scrollDownLines(9);
    EXPECT_EQ(layout.scrollTop, 0);
    EXPECT_EQ(layout.cursorRow, CURSOR_HOME_ROW);
    scrollUpLines(9);
    EXPECT_EQ(layout.scrollTop, 9);
    EXPECT_EQ(layout.cursorRow, 4);
    EXPECT_EQ(textCursorRow, 4);
}

TEST_F(LayoutTest, OneLineScrollDrawsOnlyTheExposedRow) {
    std::string t;
    for (int i = 0; i < 30; ++i) t += "row" + std::to_string(i) + s({PARA_END});
    loadAndShow(t);
    // The cursor one row below the window, on "row19".
    doc.cursor = static_cast<uint16_t>(1 + t.find("row19"));
    locateCursor(doc.cursor);
    ASSERT_EQ(layout.cursorRow, 23);
    scrollOneLineForward();
    EXPECT_EQ(layout.scrollTop, 1);
    EXPECT_EQ(layout.cursorRow, 22);
    EXPECT_EQ(row(4), "row1");
    EXPECT_EQ(row(22), "row19");
    // Back up with the cursor above the window, on "row0".
    doc.cursor = 1;
    locateCursor(doc.cursor);
    ASSERT_EQ(layout.cursorRow, 3);
    scrollOneLineBack();
    EXPECT_EQ(layout.scrollTop, 0);
    EXPECT_EQ(layout.cursorRow, 4);
    EXPECT_EQ(row(4), "row0");
    EXPECT_EQ(row(5), "row1");
    EXPECT_EQ(row(22), "row18");
}

TEST_F(LayoutTest, WordViewsHighlightAndPutTheViewBack) {
    std::string t;
    for (int i = 0; i < 12; ++i) t += "line " + std::to_string(i) + s({PARA_END});
    t += "find the spellinng here";
    loadAndShow(t);
    doc.cursor = 1;
    locateCursor(1);
    saveView();
    const uint16_t start = static_cast<uint16_t>(1 + t.find("spellinng")), end = start + 9;
    const bool leftHalf = showWordBright(start, end, true);
    EXPECT_TRUE(leftHalf);
    EXPECT_EQ(doc.cursor, start);
    EXPECT_EQ(layout.cursorRow, 16);
    EXPECT_EQ(layout.cursorCol, 9);
    EXPECT_EQ(cell(16, 10).attribute, 0x0F) << "the word shows bright";
    EXPECT_EQ(cell(16, 9).attribute, 0x07);
    EXPECT_EQ(layout.highlightMode, HighlightMode::NONE);
    clearWordHighlight();
    EXPECT_EQ(doc.cursor, 1);
    EXPECT_EQ(cell(16, 10).attribute, 0x07);
    // The thesaurus keeps the word above its box: row 5.
    doc.cursor = start;
    locateCursor(start);
    saveView();
    showWordForThesaurus(start, end);
    EXPECT_EQ(layout.cursorRow, THESAURUS_WORD_ROW);
    EXPECT_EQ(row(5), "find the spellinng here");
    EXPECT_EQ(cell(5, 10).attribute, 0x0F);
    EXPECT_EQ(savedView.place.row, THESAURUS_WORD_ROW);
    // With the cursor inside the word, its start is remembered for the replacement.
    doc.cursor = start + 3;
    locateCursor(doc.cursor);
    saveView();
    showWordForThesaurus(start, end);
    EXPECT_EQ(rememberedWordStart.pos, start);
    EXPECT_EQ(rememberedWordStart.place.col, 9);
    EXPECT_EQ(rememberedWordStart.place.row, layout.cursorRow);
    EXPECT_EQ(doc.cursor, start + 3);
}

TEST_F(LayoutTest, RedisplayAfterAWordChangeRebreaksItsParagraph) {
    std::string t = repeat('a', 70) + " short words";
    loadAndShow(t);
    doc.cursor = 72;  // on "short"
    locateCursor(doc.cursor);
    // The speller puts a longer word in place of "short".
    openRoom(72, doc.textEnd, 7);
    doc.textEnd = static_cast<uint16_t>(doc.textEnd + 7);
    for (int i = 0; i < 12; ++i) doc.bytes[72 + i] = static_cast<uint8_t>("muchlongerwd"[i]);
    redisplayAfterWordChange();
    EXPECT_EQ(row(4), repeat('a', 70));
    EXPECT_EQ(row(5), "muchlongerwd words");
    EXPECT_EQ(layout.cursorRow, 5);
    EXPECT_EQ(layout.cursorCol, 0);
}

}  // namespace
