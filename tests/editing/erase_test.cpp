// Erase, Unerase and Clear, and the highlighting they share with Move and
// Copy, driven by keys through the headless backend.
#include "editing_fixture.h"

namespace editingtest {
namespace {

class Erase : public EditingFixture {
protected:
    bool snapshotInverse(size_t i, int row, int column) const {
        const host::ScreenSnapshot& s = backend.snapshots().at(i);
        return s.cells[row * host::SCREEN_COLUMNS + column + 1].attribute == INVERSE_ATTRIBUTE;
    }
    static bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }
};

TEST_F(Erase, EveryFunctionOnAStretchOrSearchRefusesAnEmptyDocument) {
    struct Case {
        const char* name;
        void (*function)();
    } cases[] = {
        {"erase", eraseCommand}, {"move", moveCommand}, {"copy", copyCommand},
        {"clear", clearCommand}, {"find", findCommand},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const unsigned bellsBefore = backend.bells();
        load("");
        EXPECT_TRUE(run(c.function, "<Enter>"));
        EXPECT_TRUE(startsWith(screenRow(PROMPT_ROW), "THE DOCUMENT IS EMPTY. PRESS")) << screenRow(PROMPT_ROW);
        EXPECT_EQ(backend.bells(), bellsBefore + 1);
        EXPECT_EQ(documentBuffer.textEnd, documentBuffer.textStart);
        EXPECT_TRUE(menuState.returnToWriteMode);
    }
}

TEST_F(Erase, LeftAtTheAnchorIsRefusedAndTheNextKeyBringsThePromptBack) {
    load("abcdef");
    EXPECT_TRUE(run(eraseCommand, "<Right><Right><Enter><Left><snap><Right><snap><Esc>"));
    EXPECT_EQ(snapshotRow(0, PROMPT_ROW), "CANNOT MOVE BACKWARDS ANY FURTHER.");
    EXPECT_EQ(backend.snapshots().at(0).cursorColumn, 3);  // still on c, the anchor
    EXPECT_TRUE(startsWith(snapshotRow(1, PROMPT_ROW), "HIGHLIGHT THE TEXT TO ERASE"));
    EXPECT_FALSE(snapshotInverse(1, TEXT_TOP_ROW, 1));
    EXPECT_TRUE(snapshotInverse(1, TEXT_TOP_ROW, 2));
    EXPECT_FALSE(snapshotInverse(1, TEXT_TOP_ROW, 3));
    EXPECT_EQ(backend.bells(), 1u);
    EXPECT_EQ(text(), "abcdef");
    // Esc left the user in the menu with the text as it was.
    EXPECT_FALSE(menuState.returnToWriteMode);
}

TEST_F(Erase, PgDnReachesTheFifteenLineLimitAndDownGoesNoFurther) {
    load(numberedLines(30));
    EXPECT_TRUE(run(eraseCommand, "<Down><Enter><PgDn><snap><Down><snap><Esc>"));
    EXPECT_TRUE(startsWith(snapshotRow(0, PROMPT_ROW), "HIGHLIGHT THE TEXT TO ERASE"));
    EXPECT_EQ(snapshotRow(1, PROMPT_ROW), "YOU CAN ERASE AT MOST 16 LINES AT A TIME.");
    EXPECT_EQ(backend.bells(), 1u);
    EXPECT_EQ(trackedPositions.stretchStart, lineStart(2));
    EXPECT_EQ(trackedPositions.stretchEnd, lineStart(17));
    // Lines 2..16 are highlighted on rows 5..19; line 17, where the end
    // stands, is not.
    for (int r = 5; r <= 19; ++r) EXPECT_TRUE(snapshotInverse(1, r, 0)) << "row " << r;
    EXPECT_FALSE(snapshotInverse(1, 20, 0));
    EXPECT_FALSE(snapshotInverse(1, 4, 0));
}

TEST_F(Erase, TheLimitIsMeasuredInTheAnchorsOwnColumn) {
    // The anchor is reached by Down from column 30 onto a short line; the
    // limit must be where PgDn from the anchor goes, not in column 30.
    std::string t = std::string(40, 'x') + "\r";
    for (int i = 0; i < 10; ++i) t += "short\r" + std::string(40, 'y') + "\r";
    load(t);
    EXPECT_TRUE(run(eraseCommand, "<30xRight><Down><Enter><PgDn><Right><Esc>"));
    // Line 17 follows the first line, eight short lines and seven more long ones.
    const uint16_t line17 = static_cast<uint16_t>(1 + 41 + 8 * 6 + 7 * 41);
    EXPECT_EQ(trackedPositions.stretchEnd, line17 + 5);
    EXPECT_EQ(backend.bells(), 1u);
}

TEST_F(Erase, AnEndBelowTheWindowScrollsTheAnchorToRowSix) {
    load(numberedLines(60));
    EXPECT_TRUE(run(eraseCommand, "<9xDown><Enter><PgDn><snap><Esc>"));
    EXPECT_EQ(snapshotText(0, 6), "line10");
    EXPECT_EQ(snapshotText(0, 21), "line25");
    EXPECT_EQ(backend.snapshots().at(0).cursorRow, 21);
    EXPECT_TRUE(snapshotInverse(0, 6, 0));
    EXPECT_TRUE(snapshotInverse(0, 20, 0));
    EXPECT_FALSE(snapshotInverse(0, 21, 0));
    EXPECT_FALSE(snapshotInverse(0, 5, 0));
}

TEST_F(Erase, UneraseAnsweredNoCanBeRepeatedAndYesEndsIt) {
    load("one two three");
    EXPECT_TRUE(run(eraseCommand, "<C-Right><Enter><C-Right><Enter>y"));
    EXPECT_EQ(text(), "one three");
    EXPECT_EQ(trackedPositions.eraseLength, 4);
    EXPECT_EQ(documentBuffer.cursor, 5);
    EXPECT_FALSE(textSaved);

    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(run(uneraseCommand, "<snap>n"));
        const size_t shot = backend.snapshots().size() - 1;
        EXPECT_EQ(snapshotText(shot, TEXT_TOP_ROW), "one two three");
        for (int c = 0; c < 8; ++c) EXPECT_EQ(snapshotInverse(shot, TEXT_TOP_ROW, c), c >= 4) << c;
        EXPECT_EQ(text(), "one three");
        EXPECT_EQ(trackedPositions.eraseLength, 4);
    }
    EXPECT_TRUE(run(uneraseCommand, "y"));
    EXPECT_EQ(text(), "one two three");
    EXPECT_EQ(trackedPositions.eraseLength, 0);
    EXPECT_EQ(textRow(TEXT_TOP_ROW), "one two three");
    EXPECT_EQ(inverseColumns(TEXT_TOP_ROW), "");

    EXPECT_TRUE(run(uneraseCommand, "<Enter>"));
    EXPECT_TRUE(startsWith(screenRow(PROMPT_ROW), "THERE IS NO ERASED TEXT TO PUT BACK."));
}

TEST_F(Erase, TypingAfterAnEraseEndsTheUnerase) {
    load("one two three");
    EXPECT_TRUE(run(eraseCommand, "<C-Right><Enter><C-Right><Enter>y"));
    EXPECT_FALSE(run(runWriteMode, "x"));
    EXPECT_EQ(trackedPositions.eraseLength, 0);
    EXPECT_TRUE(run(uneraseCommand, "<Enter>"));
    EXPECT_TRUE(startsWith(screenRow(PROMPT_ROW), "THERE IS NO ERASED TEXT TO PUT BACK."));
}

TEST_F(Erase, ARepairRemovesTheMarkLeftWithoutItsPartner) {
    // a b [UL_ON] c d [UL_OFF] e f; the erased b [UL_ON] c takes the start mark.
    load(bytes({'a', 'b', UNDERLINE_ON, 'c', 'd', UNDERLINE_OFF, 'e', 'f'}));
    EXPECT_TRUE(run(eraseCommand, "<Right><Enter><3xRight><Enter>y"));
    EXPECT_EQ(text(), "adef");
    EXPECT_EQ(trackedPositions.eraseLength, 3);

    // Put back, the start mark has no partner any more and goes; answered
    // No, what is erased again is the stretch as it now stands.
    EXPECT_TRUE(run(uneraseCommand, "n"));
    EXPECT_EQ(text(), "adef");
    EXPECT_EQ(trackedPositions.eraseLength, 2);
    EXPECT_EQ(std::string(eraseBuffer.bytes, eraseBuffer.bytes + 2), "bc");
    EXPECT_TRUE(run(uneraseCommand, "y"));
    EXPECT_EQ(text(), "abcdef");
    EXPECT_TRUE(invariantsHold());
}

TEST_F(Erase, NothingHighlightedErasesNothing) {
    load("abc");
    EXPECT_TRUE(run(eraseCommand, "<Enter><Enter><Enter>"));
    EXPECT_TRUE(startsWith(screenRow(PROMPT_ROW), "NO TEXT IS HIGHLIGHTED TO ERASE."));
    EXPECT_EQ(text(), "abc");
    EXPECT_EQ(trackedPositions.eraseLength, 0);
}

TEST_F(Erase, ClearingAPartThatEndsTheDocumentKeepsTheTextBeforeIt) {
    load("first second");
    textSaved = true;
    // Left from the first byte is refused; Ctrl-End stands for the last byte.
    EXPECT_TRUE(run(clearCommand, "n<C-Right><Enter><Left><snap><C-End><Enter><snap>y"));
    EXPECT_EQ(snapshotRow(0, PROMPT_ROW), "CANNOT MOVE BACKWARDS ANY FURTHER.");
    EXPECT_TRUE(startsWith(snapshotRow(1, PROMPT_ROW), "ARE YOU SURE YOU WANT TO CLEAR THIS PART (Y/N)?"));
    EXPECT_EQ(text(), "first ");
    EXPECT_FALSE(textSaved);
    EXPECT_EQ(textRow(TEXT_TOP_ROW), "first");
}

TEST_F(Erase, ClearingAPartAnsweredNoChangesNothing) {
    load("first second");
    EXPECT_TRUE(run(clearCommand, "n<Enter><C-Right><Enter>n"));
    EXPECT_EQ(text(), "first second");
    EXPECT_FALSE(documentBuffer.narrowed);
}

TEST_F(Erase, ClearingFromTheEndOfAFullLastLineKeepsTheCursorWhereItIsShown) {
    // A full line whose closing space became a soft break: the cursor at the
    // end of the text stands on the row below it, here the window's top row.
    load(repeat("abcdefg ", 9) + "abcdef ");
    ASSERT_EQ(documentBuffer.bytes[documentBuffer.textEnd - 1], SOFT_BREAK);
    layout.scrollTop = 1;
    documentBuffer.cursor = documentBuffer.textEnd;
    locateCursor(documentBuffer.cursor);
    ASSERT_EQ(cursorPlace().row, TEXT_TOP_ROW);
    redrawWindow();
    // The part starts at the end of the text, which means its last byte:
    // the soft break on the row above the window.
    for (const char* answer : {"n", "y"}) {
        SCOPED_TRACE(answer);
        EXPECT_TRUE(run(clearCommand, std::string("n<Enter><Home><Enter>") + answer));
        const ScreenPlace place = cursorPlace();
        locateCursor(documentBuffer.cursor);
        EXPECT_EQ(place.row, cursorPlace().row);
        EXPECT_EQ(place.col, cursorPlace().col);
        EXPECT_GE(place.row, TEXT_TOP_ROW);
    }
    EXPECT_EQ(text(), repeat("abcdefg ", 9) + "abcdef");
}

TEST_F(Erase, ACodeTakenOutAfterTheEraseThatPullsTheCursorUpKeepsItInView) {
    // The line above the window has room for "yy" but had none for "xxx":
    // erasing "xxx" and its paragraph end leaves the indent after text,
    // the drawing takes it out, and "yy" joins the line above the window.
    const std::string lineA = repeat("abcdefg ", 9) + "abc";
    load(lineA + " xxx\r" + bytes({INDENT_CODE}) + "yy zz");
    const uint16_t x = static_cast<uint16_t>(1 + lineA.size() + 1);
    ASSERT_EQ(documentBuffer.bytes[x - 1], SOFT_BREAK);
    layout.scrollTop = 1;
    documentBuffer.cursor = x;
    locateCursor(x);
    ASSERT_EQ(cursorPlace().row, TEXT_TOP_ROW);
    redrawWindow();
    EXPECT_TRUE(run(eraseCommand, "<Enter><End><Right><Enter>y"));
    EXPECT_EQ(plainText(), lineA + " yy zz");
    const ScreenPlace place = cursorPlace();
    locateCursor(documentBuffer.cursor);
    EXPECT_EQ(place.row, cursorPlace().row);
    EXPECT_EQ(place.col, cursorPlace().col);
    EXPECT_GE(place.row, TEXT_TOP_ROW);
}

TEST_F(Erase, ClearingTheWholeDocumentWarnsAboutUnsavedText) {
    struct Case {
        bool saved;
        const char* question;
    } cases[] = {
        {false, "YOUR TEXT IS NOT SAVED. ARE YOU SURE YOU WANT TO CLEAR ALL OF THE TEXT (Y/N)?"},
        {true, "ARE YOU SURE YOU WANT TO CLEAR ALL OF THE TEXT (Y/N)?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        load("some text\rmore");
        textSaved = c.saved;
        documentHasName = true;
        trackedPositions.eraseLength = 3;
        moveOrigin = 2;
        const size_t shot = backend.snapshots().size();
        EXPECT_TRUE(run(clearCommand, "y<snap>y"));
        EXPECT_EQ(snapshotRow(shot, PROMPT_ROW), c.question);
        EXPECT_EQ(text(), "");
        EXPECT_FALSE(documentHasName);
        EXPECT_FALSE(textSaved);
        EXPECT_EQ(trackedPositions.eraseLength, 0);
        EXPECT_EQ(moveOrigin, 0);
        EXPECT_EQ(documentBuffer.cursor, documentBuffer.textStart);
        EXPECT_EQ(textRow(TEXT_TOP_ROW), "");
        EXPECT_EQ(textRow(TEXT_TOP_ROW + 1), "");
    }
}

}  // namespace
}  // namespace editingtest
