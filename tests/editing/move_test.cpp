// Move, Copy and Unmove: the byte shifting itself, the seam checks, and the
// functions driven by keys through the headless backend.
#include <algorithm>
#include <cstring>

#include "document/writemode_scripts.h"
#include "editing_fixture.h"

namespace editingtest {
namespace {

class Move : public EditingFixture {
protected:
    static std::string sorted(std::string s) {
        std::sort(s.begin(), s.end());
        return s;
    }
    static void stage(uint16_t start, uint16_t length) {
        trackedPositions.stretchStart = start;
        trackedPositions.stretchEnd = static_cast<uint16_t>(start + length);
        ASSERT_TRUE(stageStretch());
    }
};

TEST_F(Move, MoveStretchToShiftsTheTextBetweenAndKeepsTheLength) {
    struct Case {
        uint16_t start, length, finalStart;
        const char* after;  // nullptr: refused, nothing changes
    } cases[] = {
        {4, 2, 2, "ADEBCFGHIJ"},  // before itself
        {4, 2, 1, "DEABCFGHIJ"},  // to the document start
        {4, 2, 7, "ABCFGHDEIJ"},  // after itself
        {4, 2, 9, "ABCFGHIJDE"},  // to the very end
        {1, 10, 1, nullptr},      // the stretch is there already
        {4, 2, 10, nullptr},      // would run past textEnd
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.finalStart);
        load("ABCDEFGHIJ");
        stage(c.start, c.length);
        const bool refused = moveStretchTo(c.finalStart);
        EXPECT_EQ(refused, c.after == nullptr);
        EXPECT_EQ(text(), c.after ? c.after : "ABCDEFGHIJ");
        EXPECT_EQ(documentBuffer.textEnd, 11);
        if (refused) continue;
        EXPECT_EQ(trackedPositions.stretchStart, c.finalStart);
        EXPECT_EQ(trackedPositions.stretchEnd, c.finalStart + c.length);
        // Carried back to where it began, the text is as it was.
        ASSERT_TRUE(stageStretch());
        EXPECT_FALSE(moveStretchTo(c.start));
        EXPECT_EQ(text(), "ABCDEFGHIJ");
    }
}

TEST_F(Move, ASeamDeletesTheCodesThatNoLongerStartAParagraphAndTheLogPutsThemBack) {
    // x y [INDENT] [INDENT] c d: the codes follow text; [UNDERLINE_ON] before
    // them is passed over. Another position after the seam moves with the text.
    const std::string before = bytes({'x', 'y', UNDERLINE_ON, INDENT_CODE, INDENT_CODE, 'c', 'd', UNDERLINE_OFF});
    store(before);
    seamLog.count = 0;
    uint16_t after = 7;
    uint16_t* follow[] = {&after};
    EXPECT_TRUE(clearSeam(3, follow, 1));
    EXPECT_EQ(text(), bytes({'x', 'y', UNDERLINE_ON, 'c', 'd', UNDERLINE_OFF}));
    EXPECT_EQ(after, 5);
    EXPECT_EQ(seamLog.count, 2);
    undoSeamDeletions();
    EXPECT_EQ(text(), before);

    // At a paragraph start the codes fit and stay.
    store(bytes({'x', PARA_END, INDENT_CODE, 'c'}));
    EXPECT_FALSE(clearSeam(3, follow, 0));
    EXPECT_EQ(documentBuffer.textEnd, 5);
}

TEST_F(Move, MoveBeforeItselfAndFarAfterItselfKeepsTheBytes) {
    struct Case {
        const char* name;
        std::string keys;
        std::string after;
    } cases[] = {
        // "line02\r" to the start of the document.
        {"before", "<Down><Enter><Down><Enter><C-Home><Enter>y",
         "line02\rline01\r" + numberedLines(40).substr(14)},
        // "line02\r" to the start of line 38, two pages further down.
        {"far after", "<Down><Enter><Down><Enter><PgDn><PgDn><6xDown><Enter>y",
         "line01\r" + numberedLines(40).substr(14, 7 * 35) + "line02\r" + numberedLines(40).substr(7 * 37)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetEditingFolder();
        load(numberedLines(40));
        EXPECT_TRUE(run(moveCommand, c.keys));
        EXPECT_EQ(text(), c.after);
        EXPECT_EQ(sorted(text()), sorted(numberedLines(40)));
        EXPECT_EQ(documentBuffer.textEnd, 1 + 7 * 40);
        EXPECT_EQ(movedLength, 7);
        EXPECT_EQ(moveOrigin, 8);
        EXPECT_FALSE(textSaved);
    }
}

TEST_F(Move, NoPutsTheTextBackByteForByteAndLeavesNothingToUnmove) {
    // Wrapped paragraphs, so that the soft breaks must come back too.
    const std::string para = repeat("words that wrap ", 12);
    load(para + "\r" + para + "\rend");
    const std::string before = text();
    ASSERT_NE(before.find(static_cast<char>(SOFT_BREAK)), std::string::npos);
    textSaved = true;
    moveOrigin = 0;
    EXPECT_TRUE(run(moveCommand, "<C-Right><Enter><Down><Enter><C-End><Enter><snap>n"));
    EXPECT_NE(snapshotRow(0, PROMPT_ROW).find("(Y/N)?"), std::string::npos);
    EXPECT_EQ(text(), before);
    EXPECT_EQ(moveOrigin, 0);
    EXPECT_TRUE(textSaved);
    EXPECT_TRUE(run(unmoveCommand, "<Enter>"));
    EXPECT_EQ(screenRow(PROMPT_ROW).rfind("THERE IS NO MOVE TO UNDO.", 0), 0u);
}

TEST_F(Move, UnmoveTogglesBetweenTheTwoPlaces) {
    const std::string original = "alpha beta gamma delta";
    const std::string moved = "alpha gamma beta delta";
    load(original);
    EXPECT_TRUE(run(moveCommand, "<C-Right><Enter><C-Right><Enter><C-Right><C-Right><Enter>y"));
    EXPECT_EQ(text(), moved);
    EXPECT_TRUE(run(unmoveCommand, "y"));
    EXPECT_EQ(text(), original);
    EXPECT_TRUE(run(unmoveCommand, "y"));
    EXPECT_EQ(text(), moved);
    // Answered No, Unmove leaves the text and what it would undo as they were.
    EXPECT_TRUE(run(unmoveCommand, "<snap>n"));
    EXPECT_EQ(text(), moved);
    EXPECT_EQ(snapshotRow(0, PROMPT_ROW), "DO YOU WANT TO LEAVE THE TEXT HERE (Y/N)?");
    EXPECT_TRUE(run(unmoveCommand, "y"));
    EXPECT_EQ(text(), original);
}

TEST_F(Move, CopyNeedsRoomForItselfAndTwoBytesMore) {
    struct Case {
        uint16_t freeBytes;
        bool copied;
    } cases[] = {{11, false}, {12, true}};
    constexpr uint16_t CAPACITY = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.freeBytes);
        resetDocumentFolder(CAPACITY);
        resetEditingFolder();
        const std::string t = repeat("abcdefghij", 9).substr(0, CAPACITY - 1 - c.freeBytes);
        load(t);
        ASSERT_EQ(freeBytes(), c.freeBytes);
        const std::string keys = c.copied ? "<Enter><10xRight><Enter><C-End><Enter>y" : "<Enter><10xRight><Enter><Enter>";
        EXPECT_TRUE(run(copyCommand, keys));
        EXPECT_EQ(text(), c.copied ? t + t.substr(0, 10) : t);
        if (!c.copied) {
            EXPECT_EQ(screenRow(PROMPT_ROW).rfind("DOCUMENT TOO LONG", 0), 0u) << screenRow(PROMPT_ROW);
        }
        EXPECT_EQ(moveOrigin, 0);
    }
}

TEST_F(Move, CopyAnsweredNoRemovesTheCopy) {
    load("one two three");
    EXPECT_TRUE(run(copyCommand, "<Enter><C-Right><Enter><C-End><Enter><snap>n"));
    std::string shown = snapshotRow(0, TEXT_TOP_ROW).substr(1);
    shown.erase(shown.find_last_not_of(' ') + 1);
    EXPECT_EQ(shown.substr(0, 16), "one two threeone");
    EXPECT_EQ(text(), "one two three");
    EXPECT_EQ(textRow(TEXT_TOP_ROW), "one two three");
}

TEST_F(Move, TheDestinationJumpsOverTheStretch) {
    load("abcdefghij");
    // The stretch is cde (positions 3..5); the cursor starts on its first byte.
    EXPECT_TRUE(run(moveCommand, "<2xRight><Enter><3xRight><Enter>"
                                 "<Right><snap><Left><snap><Left><snap><Right><snap><Esc>"));
    // Screen column = document position (column 0 is the frame).
    const int expected[] = {7, 3, 2, 3};
    ASSERT_EQ(backend.snapshots().size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(backend.snapshots()[i].cursorColumn, expected[i]) << i;
    EXPECT_EQ(text(), "abcdefghij");
}

TEST_F(Move, MovingIntoItselfIsRefused) {
    load("abcdefghij");
    EXPECT_TRUE(run(moveCommand, "<2xRight><Enter><3xRight><Enter><Enter><Enter>"));
    EXPECT_EQ(screenRow(PROMPT_ROW).rfind("TEXT CANNOT BE MOVED INTO ITSELF.", 0), 0u);
    EXPECT_EQ(text(), "abcdefghij");
    EXPECT_EQ(moveOrigin, 0);
}

TEST_F(Move, ACodeLeftAfterTextAtTheOldPlaceGoesBeforeTheKeepQuestion) {
    // x y a b [PARA_END] [INDENT] c d [PARA_END] e f: moving "ab" with its
    // paragraph end away leaves the indent after "xy".
    const std::string before = bytes({'x', 'y', 'a', 'b', PARA_END, INDENT_CODE, 'c', 'd', PARA_END, 'e', 'f'});
    struct Case {
        const char* answer;
        std::string after;
    } cases[] = {
        {"y", bytes({'x', 'y', 'c', 'd', PARA_END, 'e', 'f', 'a', 'b', PARA_END})},
        {"n", before},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        resetEditingFolder();
        load(before);
        const size_t shot = backend.snapshots().size();
        EXPECT_TRUE(run(moveCommand, std::string("<2xRight><Enter><3xRight><Enter><C-End><Enter><snap>") + c.answer));
        std::string top = snapshotRow(shot, TEXT_TOP_ROW).substr(1);
        top.erase(top.find_last_not_of(' ') + 1);
        EXPECT_EQ(top.substr(0, 4), "xycd");  // no indent label at the keep question
        EXPECT_EQ(text(), c.after);
        EXPECT_TRUE(invariantsHold());
    }
}

TEST_F(Move, UnmatchedMarksAreBlankedSoThatUnmoveStillFindsTheStretch) {
    // a b [BOLD_ON] c d [BOLD_OFF] e f; "b [BOLD_ON] c" goes behind the BOLD_OFF.
    load(bytes({'a', 'b', BOLD_ON, 'c', 'd', BOLD_OFF, 'e', 'f'}));
    // From b, Right jumps over the stretch onto the BOLD_OFF, and Right again to e.
    EXPECT_TRUE(run(moveCommand, "<Right><Enter><3xRight><Enter><2xRight><Enter>y"));
    EXPECT_EQ(text(), "ad b cef");
    EXPECT_EQ(movedTo, 4);
    EXPECT_EQ(movedLength, 3);
    EXPECT_TRUE(invariantsHold());
    EXPECT_TRUE(run(unmoveCommand, "y"));
    EXPECT_EQ(text(), "ab cd ef");
    EXPECT_EQ(documentBuffer.textEnd, 9);
}

TEST_F(Move, ACodeLeftBehindABlankedMarkGoesWithoutUnmoveLosingItsPlace) {
    // a b [PARA_END] [INDENT] c d _ [BOLD_ON] e [BOLD_OFF] + tail: the
    // BOLD_OFF alone goes to the paragraph start before the indent, where
    // the indent still fits behind it. Yes blanks both bold marks, and the
    // indent, now behind a space, goes; the old place moves down with it.
    struct Case {
        const char* tail;
        const char* afterMove;    // as a fresh layout gives it
        const char* afterUnmove;  // the blank back after "e"
    } cases[] = {
        {"", "ab\r cd  e", "ab\rcd  e "},
        {"gh", "ab\r cd  egh", "ab\rcd  e gh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tail);
        resetEditingFolder();
        load(bytes({'a', 'b', PARA_END, INDENT_CODE, 'c', 'd', ' ', BOLD_ON, 'e', BOLD_OFF}) + c.tail);
        std::string toMark = "<C-End>";
        for (size_t i = 0; i <= std::strlen(c.tail); ++i) toMark += "<Left>";
        EXPECT_TRUE(run(moveCommand, toMark + "<Enter><Right><Enter><C-Home><Down><Enter>y"));
        EXPECT_EQ(text(), c.afterMove);
        EXPECT_TRUE(invariantsHold());
        EXPECT_TRUE(run(unmoveCommand, "y"));
        EXPECT_EQ(text(), c.afterUnmove);
        EXPECT_TRUE(run(unmoveCommand, "y"));
        EXPECT_EQ(text(), c.afterMove);
    }
}

}  // namespace
}  // namespace editingtest
