#include "document/writemode.h"

#include <string>

#include "writemode_fixture.h"

namespace writemodetest {
namespace {

DocumentBuffer& doc = documentBuffer;

class WriteMode : public WriteModeFixture {};

std::string repeat(char c, size_t n) { return std::string(n, c); }

const std::string UON = bytes({UNDERLINE_ON}), UOFF = bytes({UNDERLINE_OFF});

// Keys typed into a document: the text they leave (soft breaks read as the
// spaces they stand for) and how many times the program beeped. A beep drops
// the keys typed ahead, so a key that beeps is followed by a checkpoint: the
// next keys arrive only once the program waits again.
TEST_F(WriteMode, KeysLeaveTheTextTheyShould) {
    struct Case {
        const char* name;
        std::string start;  // the document before; the cursor at its end
        const char* keys;
        std::string text;
        unsigned bells;
    } cases[] = {
        {"three letters", "", "abc<Esc>", "abc", 0},
        {"an underline left open loses its start mark", "", "<A-u>word<Esc>", "word", 1},
        {"bold refused while underline is open", "", "<A-u>a<A-b><snap><A-u><Esc>", UON + "a" + UOFF, 1},
        {"underline closed", "", "<A-u>a<A-u><Esc>", UON + "a" + UOFF, 0},
        {"Backspace gives up the stretch just opened", "", "<A-u><BS>x<Esc>", "x", 0},
        {"four indents fit, a fifth does not", "", "<5xA-i><snap><Esc>", repeat(char(INDENT_CODE), 4), 1},
        {"no indent in mid-paragraph", "ab", "<A-i><snap><Esc>", "ab", 1},
        {"a centre code after an indent", "", "<A-i><A-c><snap><Esc>", bytes({INDENT_CODE}), 1},
        {"a paragraph code after an underline mark", "", "<A-u><A-q>x<A-u><Esc>",
         UON + bytes({QUOTE_CODE}) + "x" + UOFF, 0},
        {"Tab from column 0 to the first stop", "", "<Tab>x<Esc>", "    x", 0},
        {"Tab past the last stop beeps", repeat('a', 75), "<Tab><snap><Esc>", repeat('a', 75), 1},
        {"an accent on e", "", "e<Ins>'<Esc>", "\x82", 0},
        {"an accent on capital E", "", "E<Ins>'<Esc>", "\x90", 0},
        {"no accent on x", "", "x<Ins>'<snap><Esc>", "x", 1},
        {"Esc after Ins leaves Write mode", "", "e<Ins><Esc>z", "e", 0},
        {"Ins at the start of the document", "", "<Ins><snap>'<Esc>", "'", 1},
        {"ESC and Ctrl-A inside printer codes", "", "<A-f><A-e><C-a><A-f><Esc>",
         bytes({PRINTER_CODE_START, 0x1B, 0x01, PRINTER_CODE_END}), 0},
        {"Ctrl-A and Alt-E outside printer codes", "", "<C-a><snap><A-e><snap><Esc>", "", 2},
        {"underline refused inside printer codes", "", "<A-f><A-u><snap><A-f><Esc>",
         bytes({PRINTER_CODE_START, PRINTER_CODE_END}), 1},
        {"Backspace joins two paragraphs", "ab\rcd", "<Home><BS><Esc>", "abcd", 0},
        {"Del joins two paragraphs", "ab\rcd", "<Up><Del><Esc>", "abcd", 0},
        {"Del at the end does nothing", "ab", "<Del><Esc>", "ab", 0},
        {"Backspace at the start does nothing", "ab", "<C-Home><BS><Esc>", "ab", 0},
        // An end mark before its own start mark would leave the marks unpaired.
        {"closing a stretch before its start is refused", "", "a<A-u>b<3xLeft><A-u><snap><Esc>", "ab", 2},
        // What was typed for the printer is plain text once the stretch is given up.
        {"giving up printer codes turns their control bytes to spaces", "", "<A-f><C-a><2xLeft><Del><Esc>", " ",
         0},
        {"Alt-R leaves and enters again, closing what was open", "", "<A-b>x<A-r><snap>y<Esc>", "xy", 1},
        {"a key without meaning beeps", "", "<A-x><snap>a<Esc>", "a", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        load(c.start, static_cast<uint16_t>(1 + c.start.size()));
        run(c.keys);
        EXPECT_FALSE(doc.gapOpen);
        EXPECT_EQ(plainText(), c.text);
        EXPECT_EQ(backend.bells(), c.bells);
        EXPECT_EQ(invariantFailure(), nullptr);
        EXPECT_FALSE(inWriteMode);
    }
}

TEST_F(WriteMode, DigitsAfterTabToADecimalStopEndBeforeIt) {
    for (char& stop : settings.tabRuler) stop = TAB_NONE;
    settings.tabRuler[20] = TAB_DECIMAL;
    load("");
    run("<Tab>123.45<Esc>");
    EXPECT_EQ(plainText(), repeat(' ', 17) + "123.45");
    EXPECT_EQ(textRow(TEXT_TOP_ROW), repeat(' ', 17) + "123.45");
    // A key that is not part of a number ends the alignment at once.
    load("");
    run("<Tab>1x2<Esc>");
    EXPECT_EQ(plainText(), repeat(' ', 19) + "1x2");
}

TEST_F(WriteMode, TypingTheLastFreeBytesReportsMemoryFull) {
    resetDocumentFolder(600);
    load(repeat('a', 600 - 1 - 3), static_cast<uint16_t>(600 - 3));  // 3 bytes free
    // The second key is refused; Enter at the message drops it, the third
    // is refused too, and Esc there leaves Write mode.
    EXPECT_TRUE(run("x<snap>y<snap><Enter><snap>z<snap><Esc>"));
    EXPECT_EQ(snapshotRow(0, PROMPT_ROW), "NOTE:  ROOM FOR 0 WORD(S) REMAINING.");
    EXPECT_EQ(snapshotRow(1, PROMPT_ROW).substr(0, 35), "DOCUMENT TOO LONG: MEMORY IS FULL. ");
    EXPECT_EQ(snapshotRow(2, PROMPT_ROW), "NOTE:  ROOM FOR 0 WORD(S) REMAINING.");
    EXPECT_NE(snapshotRow(3, PROMPT_ROW).find("TOO LONG"), std::string::npos);
    EXPECT_EQ(plainText(), repeat('a', 600 - 4) + "x");
    EXPECT_EQ(backend.bells(), 2u);
    EXPECT_FALSE(doc.gapOpen);
}

TEST_F(WriteMode, TheRoomNoteComesAt305FreeBytesAndGoesAt306) {
    resetDocumentFolder(1000);
    load(repeat('a', 1000 - 1 - 306), static_cast<uint16_t>(1000 - 306));  // 306 free
    run("<snap>b<snap>c<snap><BS><snap><BS><snap>");
    EXPECT_EQ(snapshotRow(0, PROMPT_ROW), "");
    EXPECT_EQ(snapshotRow(1, PROMPT_ROW), "NOTE:  ROOM FOR 50 WORD(S) REMAINING.");
    EXPECT_EQ(snapshotRow(2, PROMPT_ROW), "NOTE:  ROOM FOR 50 WORD(S) REMAINING.");
    EXPECT_EQ(snapshotRow(3, PROMPT_ROW), "NOTE:  ROOM FOR 50 WORD(S) REMAINING.");
    EXPECT_EQ(snapshotRow(4, PROMPT_ROW), "");
    EXPECT_EQ(snapshotRow(4, HEADER_ROW).substr(0, 7), " WRITE ");
}

TEST_F(WriteMode, AltAShowsTheShareOfMemoryInUse) {
    resetDocumentFolder(1000);
    load(repeat('a', 498));  // 500 of 1000 with the two bytes that always stay free
    EXPECT_TRUE(run("<A-a><snap><Enter><snap><Esc>"));
    EXPECT_EQ(snapshotRow(0, PROMPT_ROW).substr(0, 19), "MEMORY IS 50% FULL.");
    EXPECT_EQ(snapshotRow(1, PROMPT_ROW), "");
}

TEST_F(WriteMode, EnterInMidParagraphLeavesNoEmptyRow) {
    // A full row; a letter typed inside it breaks the row before the cursor,
    // and the rest of the paragraph then lays out on its own rows until the
    // typing stops. Enter starts it on the very next row.
    load(repeat('a', 30) + " " + repeat('b', 47) + " tail", 42);
    EXPECT_TRUE(run("x<snap><Enter><snap><Esc>"));
    EXPECT_EQ(snapshotTextRow(0, TEXT_TOP_ROW), repeat('a', 30));
    EXPECT_EQ(snapshotTextRow(0, TEXT_TOP_ROW + 1), repeat('b', 10) + "x");
    EXPECT_EQ(snapshotTextRow(0, TEXT_TOP_ROW + 2), repeat('b', 37) + " tail");
    EXPECT_EQ(snapshotTextRow(1, TEXT_TOP_ROW + 1), repeat('b', 10) + "x");
    EXPECT_EQ(snapshotTextRow(1, TEXT_TOP_ROW + 2), repeat('b', 37) + " tail");
    EXPECT_EQ(plainText(), repeat('a', 30) + " " + repeat('b', 10) + "x\r" + repeat('b', 37) + " tail");
}

TEST_F(WriteMode, TypingThatWrapsOnTheLastRowScrollsByNineLines) {
    std::string t;
    for (int i = 0; i < 18; ++i) t += "line\r";
    t += repeat('w', 40) + " " + repeat('v', 36);  // 77 columns on row 22
    load(t, static_cast<uint16_t>(1 + t.size()));
    ASSERT_EQ(layout.cursorRow, TEXT_BOTTOM_ROW);
    run("vv");
    EXPECT_EQ(layout.scrollTop, 9u);
    EXPECT_EQ(layout.cursorRow, TEXT_BOTTOM_ROW - 9 + 1);
    EXPECT_EQ(textRow(TEXT_BOTTOM_ROW - 9), repeat('w', 40));
    EXPECT_EQ(textRow(TEXT_BOTTOM_ROW - 8), repeat('v', 38));
}

TEST_F(WriteMode, AnUnderlinedWordShowsUnderlinedBetweenPlainLabels) {
    load("");
    run("<A-u>xy<A-u>");
    // Monochrome: 07 normal, 01 underline. The labels take 7 columns each.
    for (int c = 1; c <= 7; ++c) EXPECT_EQ(cell(TEXT_TOP_ROW, c).attribute, 0x07) << c;
    EXPECT_EQ(cell(TEXT_TOP_ROW, 8).attribute, 0x01);
    EXPECT_EQ(cell(TEXT_TOP_ROW, 9).attribute, 0x01);
    for (int c = 10; c <= 16; ++c) EXPECT_EQ(cell(TEXT_TOP_ROW, c).attribute, 0x07) << c;
    EXPECT_EQ(layout.cursorCol, 16);
}

}  // namespace
}  // namespace writemodetest
