// The byte stream of the page layout, as the printer receives it.
#include <gtest/gtest.h>

#include <cstring>

#include "print/print_fixture.h"

namespace {

using namespace testsupport;

using PageLayout = PrintStream;

const std::string UNDER_ON(1, static_cast<char>(UNDERLINE_ON));
const std::string UNDER_OFF(1, static_cast<char>(UNDERLINE_OFF));
const std::string BOLD(1, static_cast<char>(BOLD_ON));
const std::string UNBOLD(1, static_cast<char>(BOLD_OFF));
const std::string CODES(1, static_cast<char>(PRINTER_CODE_START));
const std::string END_CODES(1, static_cast<char>(PRINTER_CODE_END));
const std::string NEW_PAGE(1, static_cast<char>(PAGE_CODE));
const std::string FF = "\f";

TEST_F(PageLayout, DefaultPageOfOneWord) {
    load("Hello");
    // 2 blank lines, no header on page 1, 3 more blank lines, the text on
    // line 7 and blank text lines to line 57, 3 blank lines, the footer with
    // the number centred at column 8 + (65 - 4) / 2, line ends to 66.
    const std::string expected = lineEnds(6) + spaces(8) + "Hello" + lineEnds(1) +
                                 repeated(spaces(8) + "\r\n", 50) + lineEnds(3) + spaces(8 + 30) + "- 1 - " +
                                 lineEnds(6);
    EXPECT_EQ(printed(), expected);
}

TEST_F(PageLayout, FooterLineComposition) {
    struct Case {
        const char* text;
        uint8_t footerAlign, numberAlign, style;
        uint16_t page;
        std::string line;  // after the left margin of 2
    };
    using namespace Choice;
    const std::string n = "- 3 - ";
    const Case cases[] = {
        {"", FOOTER_LEFT, PAGE_ALIGN_LEFT, PAGE_STYLE_DASHES, 3, n},
        {"", FOOTER_LEFT, PAGE_ALIGN_CENTRE, PAGE_STYLE_DASHES, 3, spaces(18) + n},
        {"", FOOTER_RIGHT, PAGE_ALIGN_RIGHT, PAGE_STYLE_DASHES, 3, spaces(31) + n},
        {"FOOT", FOOTER_LEFT, PAGE_ALIGN_RIGHT, PAGE_STYLE_DASHES, 3, "FOOT" + spaces(27) + n},
        {"FOOT", FOOTER_LEFT, PAGE_ALIGN_LEFT, PAGE_STYLE_DASHES, 3, "FOOT"},
        {"FOOT", FOOTER_LEFT, PAGE_ALIGN_CENTRE, PAGE_STYLE_DASHES, 3, "FOOT"},
        {"FOOT", FOOTER_RIGHT, PAGE_ALIGN_LEFT, PAGE_STYLE_DASHES, 3, n + spaces(28) + "FOOT"},
        {"FOOT", FOOTER_RIGHT, PAGE_ALIGN_CENTRE, PAGE_STYLE_DASHES, 3, spaces(36) + "FOOT"},
        {"FOOT", FOOTER_CENTRE, PAGE_ALIGN_LEFT, PAGE_STYLE_DASHES, 3, n + spaces(12) + "FOOT"},
        {"FOOT", FOOTER_CENTRE, PAGE_ALIGN_RIGHT, PAGE_STYLE_DASHES, 3, spaces(18) + "FOOT" + spaces(10) + n},
        {"FOOT", FOOTER_CENTRE, PAGE_ALIGN_CENTRE, PAGE_STYLE_DASHES, 3, spaces(18) + "FOOT"},
        // Alternate: right on odd pages, left on even ones.
        {"FOOT", FOOTER_LEFT, PAGE_ALIGN_ALTERNATE, PAGE_STYLE_DASHES, 3, "FOOT" + spaces(27) + n},
        {"", FOOTER_LEFT, PAGE_ALIGN_ALTERNATE, PAGE_STYLE_DASHES, 4, "- 4 - "},
        {"", FOOTER_LEFT, PAGE_ALIGN_LEFT, PAGE_STYLE_WORD, 12, "Page 12"},
        {"", FOOTER_LEFT, PAGE_ALIGN_LEFT, PAGE_STYLE_NUMBER, 7, "7     "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("footer \"") + c.text + "\" page " + std::to_string(c.page) + " align " +
                     std::to_string(c.numberAlign) + " style " + std::to_string(c.style));
        SetUp();
        smallPage();
        settings.footerAlign = c.footerAlign;
        settings.pageNumberAlign = c.numberAlign;
        settings.pageNumberStyle = c.style;
        printJob.pageNumber = c.page;
        const size_t length = std::strlen(c.text);
        std::memcpy(printJob.footerText, c.text, length);
        printJob.footerText[length] = HEADER_END;
        printJob.footerLength = static_cast<uint8_t>(length);
        load("x");
        const std::vector<std::string> lines = linesOf(printed());
        ASSERT_EQ(lines.size(), 21u);  // 20 line ends
        EXPECT_EQ(lines[17], spaces(2) + c.line);
        TearDown();
    }
}

TEST_F(PageLayout, HeaderFromPageTwoAndNoRoomForIt) {
    struct Case {
        uint8_t top, bottom;
        uint16_t page;
        int headerLine;  // -1: none
        int firstTextLine;
        bool footer;
    };
    const Case cases[] = {
        {5, 6, 2, 1, 5, true},
        {5, 6, 1, -1, 5, true},   // page 1 has no header
        {4, 6, 2, -1, 4, true},   // a top margin of 4 leaves no room
        {5, 5, 2, 1, 5, false},   // nor a bottom margin of 5 for the footer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("top " + std::to_string(c.top) + " bottom " + std::to_string(c.bottom) + " page " +
                     std::to_string(c.page));
        SetUp();
        smallPage();
        settings.topMargin = c.top;
        settings.bottomMargin = c.bottom;
        settings.pageNumberPlace = Choice::PAGE_NUMBER_TOP;
        settings.headerAlign = Choice::HEADER_RIGHT;
        settings.pageNumberAlign = Choice::PAGE_ALIGN_LEFT;
        printJob.pageNumber = c.page;
        std::memcpy(printJob.headerText, "HEAD\xFF", 5);
        printJob.headerLength = 4;
        std::memcpy(printJob.footerText, "FOOT\xFF", 5);
        printJob.footerLength = 4;
        load("text");
        const std::vector<std::string> lines = linesOf(printed());
        ASSERT_EQ(lines.size(), 21u);
        for (int i = 0; i < 20; ++i) {
            SCOPED_TRACE("line " + std::to_string(i));
            if (i == c.headerLine)
                EXPECT_EQ(lines[i], spaces(2) + "- " + std::to_string(c.page) + " - " + spaces(40 - 4 - 8) + "HEAD");
            else if (i == c.firstTextLine)
                EXPECT_EQ(lines[i], spaces(2) + "text");
            else if (c.footer && i == 20 - c.bottom + 3)
                EXPECT_EQ(lines[i], spaces(2) + "FOOT");
            else
                EXPECT_EQ(lines[i].find_first_not_of(' '), std::string::npos) << lines[i];
        }
    }
}

TEST_F(PageLayout, PagesEndWhereTheTextAreaEnds) {
    // 10 text lines a page (12 lines, bottom margin 2), form feeds between.
    std::string text, firstPage, secondPage;
    for (int i = 1; i <= 13; ++i) {
        const std::string line = "L" + std::to_string(i);
        text += line + (i < 13 ? "\r" : "");
        (i <= 10 ? firstPage : secondPage) += line + "\r\n";
    }
    struct Case {
        std::string text, expected;
    };
    const Case cases[] = {
        {text, firstPage + FF + secondPage + repeated("\r\n", 7) + FF},
        // A new-page code starts a page at once; the rest of the page is blank.
        {"A\r" + NEW_PAGE + "B", "A\r\n" + repeated("\r\n", 9) + FF + "B\r\n" + repeated("\r\n", 9) + FF},
        // One that falls on the first line of a page does not leave it blank.
        {text.substr(0, text.find("L11")) + NEW_PAGE + "B",
         firstPage + FF + "B\r\n" + repeated("\r\n", 9) + FF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SetUp();
        settings.pageLength = 12;
        settings.topMargin = 0;
        settings.bottomMargin = 2;
        settings.leftMargin = 0;
        settings.printerHasFormFeed = Choice::FORM_FEED_YES;
        load(c.text);
        EXPECT_EQ(printed(), c.expected);
        TearDown();
    }
}

TEST_F(PageLayout, MarginsLeaveSixTextLines) {
    struct Case {
        uint8_t length, top, bottom, wantTop, wantBottom;
    };
    const Case cases[] = {
        {20, 5, 6, 5, 6},  // fits
        {12, 5, 6, 3, 3},  // the larger one first, the bottom one on a tie
        {6, 20, 0, 0, 0},
        {10, 0, 9, 0, 4},
    };
    for (const Case& c : cases) {
        settings.pageLength = c.length;
        settings.topMargin = c.top;
        settings.bottomMargin = c.bottom;
        prepareMargins();
        EXPECT_EQ(settings.topMargin, c.wantTop) << int(c.length) << " " << int(c.top) << " " << int(c.bottom);
        EXPECT_EQ(settings.bottomMargin, c.wantBottom) << int(c.length) << " " << int(c.top) << " " << int(c.bottom);
    }
}

TEST_F(PageLayout, ParagraphFormats) {
    struct Case {
        const char* name;
        std::string text;
        uint8_t spacing;
        std::string start;  // the first lines of the text area
    };
    const std::string QUOTE(1, static_cast<char>(QUOTE_CODE));
    const std::string MARGIN(1, static_cast<char>(MARGIN_CODE));
    const std::string INDENT(1, static_cast<char>(INDENT_CODE));
    const std::string CENTRE(1, static_cast<char>(CENTER_CODE));
    const std::string quoted = "aaaa bbbb cccc dddd eeee ffff gggg";  // two lines of a quote at width 40
    const Case cases[] = {
        {"indent", "X\r" + INDENT + "abc\rY", 1, "  X\r\n  " + spaces(8) + "abc\r\n  Y\r\n"},
        // (40 - (1 + 3)) / 2 columns before the text.
        {"centre", CENTRE + "abc\rY", 1, "  " + spaces(18) + "abc\r\n  Y\r\n"},
        // A quote is single-spaced; its last line ends with the normal spacing.
        {"quote", "X\r" + QUOTE + quoted + "\rY", 2,
         "  X\r\n\r\n  " + spaces(8) + "aaaa bbbb cccc dddd\r\n" + spaces(10) + "eeee ffff gggg\r\n\r\n  Y\r\n"},
        {"margin", "X\r" + MARGIN + quoted + "\rY", 2,
         "  X\r\n\r\n  " + spaces(8) + "aaaa bbbb cccc dddd\r\n\r\n" + spaces(10) + "eeee ffff gggg\r\n\r\n  Y\r\n"},
        // The spaces that follow a soft break are never printed...
        {"soft break", std::string(38, 'x') + "  y", 1, "  " + std::string(38, 'x') + "\r\n  y\r\n"},
        // ...and a word longer than the line is cut after width - 2 columns.
        {"long word", std::string(50, 'x'), 1, "  " + std::string(38, 'x') + "\r\n  " + std::string(12, 'x') + "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        smallPage();
        settings.pageNumberPlace = Choice::PAGE_NUMBER_NONE;
        settings.lineSpacing = c.spacing;
        load(c.text);
        const std::string stream = printed();
        EXPECT_EQ(stream.substr(0, 5 * 2), lineEnds(5));
        EXPECT_EQ(stream.substr(10, c.start.size()), c.start);
        TearDown();
    }
}

TEST_F(PageLayout, UnderlineAndBoldByOverstriking) {
    using namespace Choice;
    struct Case {
        const char* name;
        std::string text;
        uint8_t autoLineFeed, backspace;
        std::string line;  // the first text line with its passes
    };
    const std::string underPass = spaces(2) + " __ " + spaces(36);
    const Case cases[] = {
        {"underline, carriage return", "a" + UNDER_ON + "bc" + UNDER_OFF + "d", AUTO_LINE_FEED_NO, BACKSPACE_YES,
         "  abcd\r" + underPass + "\r\n"},
        // A printer that feeds lines by itself is taken back by backspaces
        // (4 columns and the margin of 2)...
        {"underline, backspaces", "a" + UNDER_ON + "bc" + UNDER_OFF + "d", AUTO_LINE_FEED_YES, BACKSPACE_YES,
         "  abcd" + std::string(6, '\b') + underPass + "\r"},
        // ...or round an 80-column carriage by spaces.
        {"underline, spaces", "a" + UNDER_ON + "bc" + UNDER_OFF + "d", AUTO_LINE_FEED_YES, BACKSPACE_NO,
         "  abcd" + spaces(74) + underPass + "\r"},
        {"bold", "a" + BOLD + "b" + UNBOLD, AUTO_LINE_FEED_NO, BACKSPACE_YES,
         "  ab\r" + spaces(2) + " b" + spaces(38) + "\r\n"},
        {"bold and underline", BOLD + UNDER_ON + "x" + UNDER_OFF + UNBOLD + "y", AUTO_LINE_FEED_NO, BACKSPACE_YES,
         "  xy\r" + spaces(2) + "x" + spaces(39) + "\r" + spaces(2) + "_" + spaces(39) + "\r\n"},
        {"bold and underline, accented", BOLD + UNDER_ON + "\x81" + UNDER_OFF + UNBOLD, AUTO_LINE_FEED_NO,
         BACKSPACE_YES, "  \x81\r" + spaces(2) + "\x81" + spaces(39) + "\r" + spaces(2) + "_" + spaces(39) + "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        smallPage();
        settings.printerAutoLineFeed = c.autoLineFeed;
        settings.printerCanBackspace = c.backspace;
        settings.printerHasAltChars = ALT_CHARS_YES;
        load(c.text);
        const std::string stream = printed();
        const std::string topMargin = c.autoLineFeed == AUTO_LINE_FEED_YES ? std::string(5, '\r') : lineEnds(5);
        EXPECT_EQ(stream.substr(0, topMargin.size()), topMargin);
        EXPECT_EQ(stream.substr(topMargin.size(), c.line.size()), c.line);
        TearDown();
    }
}

TEST_F(PageLayout, PrinterCodesAndForeignLetters) {
    struct Case {
        const char* name;
        std::string text;
        uint8_t altChars;
        std::string line;
    };
    const Case cases[] = {
        {"codes", "a" + CODES + "[27]E" + END_CODES + "b", Choice::ALT_CHARS_NO, "  a\x1b" "Eb\r\n"},
        {"not a byte", CODES + "[256]" + END_CODES + "b", Choice::ALT_CHARS_NO, "  [256]b\r\n"},
        {"unclosed", CODES + "[12" + END_CODES + "b", Choice::ALT_CHARS_NO, "  [12b\r\n"},
        {"raw high byte", CODES + "[130]" + END_CODES, Choice::ALT_CHARS_NO, "  \x82\r\n"},
        {"accented, printer without them", "\x82t\x82", Choice::ALT_CHARS_NO, "   t \r\n"},
        {"accented, printer with them", "\x82t\x82", Choice::ALT_CHARS_YES, "  \x82t\x82\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        smallPage();
        settings.printerHasAltChars = c.altChars;
        load(c.text);
        EXPECT_EQ(printed().substr(10, c.line.size()), c.line);
        TearDown();
    }
}

// CUPS's text job (LPT1 with no setting, lp on the PATH; here a stand-in
// that hands its job to the test's sink) gets text: the glyphs of the
// code page as UTF-8, and no printer codes, which would print as glyphs.
TEST_F(PageLayout, TheCupsJobGetsTheTextWithoutPrinterCodes) {
    const std::filesystem::path bin = sink.string() + ".bin";
    std::filesystem::create_directories(bin);
    std::ofstream(bin / "lp") << "#!/bin/sh\ncat > '" << sink.string() << "'\necho 'request id is office-7 (0 file(s))'\n";
    std::ofstream(bin / "lpstat") << "#!/bin/sh\ncase \"$*\" in *-W*) echo 'office-7 ann 1024 x' ;; esac\n";
    for (const char* name : {"lp", "lpstat"}) std::filesystem::permissions(bin / name, std::filesystem::perms::owner_all);
    const char* path = std::getenv("PATH");
    const std::string savedPath = path ? path : "";
    setenv("PATH", (bin.string() + ":" + savedPath).c_str(), 1);
    unsetenv("QLN_LPT1");
    smallPage();
    settings.printerHasAltChars = Choice::ALT_CHARS_YES;
    load("caf\x82 " + CODES + "[27]E\x82" + END_CODES + "b");
    const std::string stream = printed();
    setenv("PATH", savedPath.c_str(), 1);
    std::filesystem::remove_all(bin);
    EXPECT_EQ(linesOf(stream)[5], "  caf\xc3\xa9 b");
}

TEST_F(PageLayout, CodesTakeNoColumns) {
    // 38 letters and a code stretch still fit on one line of width 40.
    smallPage();
    load(std::string(20, 'a') + CODES + "[27]x[27]y" + END_CODES + std::string(18, 'b') + "\rZ");
    const std::vector<std::string> lines = linesOf(printed());
    EXPECT_EQ(lines[5], "  " + std::string(20, 'a') + "\x1bx\x1by" + std::string(18, 'b'));
    EXPECT_EQ(lines[6], "  Z");
}

// 10 numbered text lines on a page of 12 with room for the numbers in
// the left margin of 8, and form feeds.
void numberedPage() {
    settings.pageLength = 12;
    settings.topMargin = 0;
    settings.bottomMargin = 2;
    settings.leftMargin = 8;
    settings.printLineWidth = 40;
    settings.printerHasFormFeed = Choice::FORM_FEED_YES;
    printJob.numberLines = true;
}

TEST_F(PageLayout, LineNumbersInTheMargin) {
    numberedPage();
    std::string text;
    for (int i = 1; i <= 11; ++i) text += "L" + std::to_string(i) + (i < 11 ? "\r" : "");
    load(text);
    const std::vector<std::string> lines = linesOf(printed());
    // Two blanks, the number in three columns, three blanks; the filling
    // lines are numbered too, and the numbers start again on every page.
    EXPECT_EQ(lines[0], "    1   L1");
    EXPECT_EQ(lines[9], "   10   L10");
    EXPECT_EQ(lines[10], "\f    1   L11");
    EXPECT_EQ(lines[11], "    2   ");
    EXPECT_EQ(lines[19], "   10   ");
}

TEST_F(PageLayout, AQuoteAtTheEndLeavesTheRestOfThePageToTheBaseSpacing) {
    // The text ends inside a single-spaced quote: the copy's end restores
    // the paragraph values, so its last line and the filling lines take the
    // double spacing and the base margin (and only every second line has
    // a number).
    numberedPage();
    settings.lineSpacing = 2;
    load(std::string(1, static_cast<char>(QUOTE_CODE)) + "Q");
    const std::string expected = "    1   " + spaces(8) + "Q" + lineEnds(2) + "    2   " + lineEnds(2) + "    3   " +
                                 lineEnds(2) + "    4   " + lineEnds(2) + "    5   " + lineEnds(2) + FF;
    EXPECT_EQ(printed(), expected);
}

TEST_F(PageLayout, ContinuedPrintingGoesOnOnThePage) {
    smallPage();
    settings.pageNumberPlace = Choice::PAGE_NUMBER_NONE;
    load("one");
    switchToPrintWidth();
    printCopy();
    endOpenLine();  // the page stays open
    EXPECT_EQ(printJob.linesOnPage, 6);
    load("two");
    const std::vector<std::string> lines = linesOf(printed());
    EXPECT_EQ(lines[5], "  one");
    EXPECT_EQ(lines[6], "  two");
    EXPECT_EQ(lines.size(), 21u);
}

}  // namespace
