// The page-break review: which moves it allows, and that the printout
// breaks where the review left the break.
#include <gtest/gtest.h>

#include "print/print_fixture.h"

namespace {

using namespace testsupport;

class Review : public PrintStream {
protected:
    void SetUp() override {
        PrintStream::SetUp();
        // 10 text lines on a page of 12, no footer.
        settings.pageLength = 12;
        settings.topMargin = 0;
        settings.bottomMargin = 2;
        settings.leftMargin = 0;
        settings.pageNumberPlace = Choice::PAGE_NUMBER_NONE;
    }
    static std::string numberedLines(int from, int to) {
        std::string text;
        for (int i = from; i <= to; ++i) text += "L" + std::to_string(i) + (i < to ? "\r" : "");
        return text;
    }
    int adjustment(int page) const { return printJob.pageAdjustments[page]; }
};

TEST_F(Review, UpAndDownStayWithinTheirLimits) {
    load(numberedLines(1, 25));
    // Up three times leaves 7 lines, the fourth is refused; Down comes back
    // to the natural place and no further. Page 2 stays as it is.
    type("<Up><Up><Up><Up><Down><Down><Down><Down><Up><Enter><Enter><Enter>");
    EXPECT_FALSE(reviewPageBreaks());
    EXPECT_EQ(backend.bells(), 2u);
    EXPECT_EQ(adjustment(1), -1);
    EXPECT_EQ(adjustment(2), 0);
    const std::vector<std::string> lines = linesOf(printed());
    EXPECT_EQ(lines[8], "L9");
    EXPECT_EQ(lines[9], "");    // page 1 ends a line early
    EXPECT_EQ(lines[12], "L10");
}

TEST_F(Review, ForcedBreakOnlyAcceptsOrStops) {
    const std::string newPage(1, static_cast<char>(PAGE_CODE));
    load("L1\rL2\r" + newPage + "L3");
    type("<Up><Down><Enter><Enter>");
    EXPECT_FALSE(reviewPageBreaks());
    EXPECT_EQ(backend.bells(), 2u);
    EXPECT_EQ(adjustment(1), 0);
    EXPECT_NE(row(PROMPT_ROW).find("END OF TEXT"), std::string::npos) << row(PROMPT_ROW);
}

TEST_F(Review, EscStops) {
    load(numberedLines(1, 15));
    type("<Up><Esc>");
    EXPECT_TRUE(reviewPageBreaks());
    EXPECT_EQ(adjustment(1), -1);
}

TEST_F(Review, TextOnOnePageShowsNoBreak) {
    load(numberedLines(1, 5));
    type("<Enter>");
    EXPECT_FALSE(reviewPageBreaks());
    EXPECT_EQ(row(PROMPT_ROW).find("LAST BREAK"), std::string::npos) << row(PROMPT_ROW);
    EXPECT_EQ(row(PROMPT_ROW).rfind("END OF TEXT.", 0), 0u) << row(PROMPT_ROW);
}

}  // namespace
