/*
 * Plays display scripts on a headless screen and checks the text, attributes and position they
 * leave. Small scripts are built as bytes with the local helper, shown by one of the entry
 * routines or decoded straight into a screen sink, and read back from the rows. Others come from
 * the program's own tables. The decoder switches between phrase entries and literal characters,
 * and applies letter case, repeats and skips on the way to the output routines. Through them it
 * shares screenState, so marks, windowLeft and attributes set by a script can be checked
 * afterwards.
 */
#include "screen/script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless.h"
#include "screen/keyboard.h"
#include "screen/output.h"
#include "screen/scripts.h"
#include "support/headless_program.h"
#include "support/scriptcheck.h"
#include "settings/settings.h"
#include "startup/startup.h"

namespace {

class ScriptTest : public testsupport::HeadlessProgramTest<> {
protected:
    // Compares the place where the next character would go, not the last cell written. A failure
    // is reported at these lines, so the calling test has to be found from the test name.
    static void expectPosition(int r, int c) {
        EXPECT_EQ(screenState.outputRow, r);
        EXPECT_EQ(screenState.outputColumn, c);
    }
};

// A script given as bytes in a test.
struct Bytes {
    std::vector<uint8_t> bytes;
    // Takes int so that opcodes, characters and values such as 0xEF can share one list without
    // narrowing errors. Only the low byte of each is kept.
    Bytes(std::initializer_list<int> list) {
        for (int b : list) bytes.push_back(static_cast<uint8_t>(b));
    }
    // Passes a pointer into this object's vector, so the Bytes object must outlive the use of the
    // script. The tests keep theirs in named locals or case arrays. The length is cut to 16 bits.
    DisplayScript script() const { return DisplayScript{bytes.data(), static_cast<uint16_t>(bytes.size())}; }
};

TEST_F(ScriptTest, ScriptOfOnlyTheEndByteShowsNothingAndStaysWhereItWasPut) {
    fillScreen('x');
    const Bytes end{OP_END};
    showScriptAt(end.script(), 7, 33);
    expectPosition(7, 33);
    EXPECT_EQ(row(7), std::string(80, 'x'));
}

// A phrase entry starts in upper case and brings its own trailing blank. OP_LOWER changes the
// mode, and OP_FLIP reverses it for one letter. The 'x' in third place shows that exactly two
// cells were written.
TEST_F(ScriptTest, CaseRuleOnEntryA) {
    struct Case {
        Bytes script;
        const char* shown;
    } cases[] = {
        {{PH_A, OP_END}, "A "},
        {{OP_LOWER, PH_A, OP_END}, "a "},
        {{OP_LOWER, OP_FLIP, PH_A, OP_END}, "A "},
    };
    for (const Case& c : cases) {
        fillScreen('x');
        showScriptAt(c.script.script(), 3, 0);
        EXPECT_EQ(row(3).substr(0, 3), std::string(c.shown) + "x");
    }
}

// In literal mode letters take the case of the mode, whatever case their bytes have. A pending
// flip isn't used up by '1': in upper mode the next letter becomes 'a', and 'b' after it is back
// to 'B'. The last expected string is split because a 'b' straight after \x82 would be read as
// another hex digit.
TEST_F(ScriptTest, FlipWaitsPastDigitsForTheNextLetter) {
    struct Case {
        Bytes script;
        const char* shown;
    } cases[] = {
        {{OP_LITERAL, OP_FLIP, '1', 'a', 'b', OP_END}, "1aB"},             // upper mode: one small letter
        {{OP_LITERAL, OP_LOWER, OP_FLIP, '1', 'a', 'b', OP_END}, "1Ab"},  // lower mode: one capital
        {{OP_LITERAL, OP_LOWER, 'A', 0x82, 'B', OP_END}, "a\x82" "b"},     // accented bytes unchanged
    };
    for (const Case& c : cases) {
        fillScreen(' ');
        showScriptAt(c.script.script(), 3, 0);
        EXPECT_EQ(text(3), c.shown);
    }
}

TEST_F(ScriptTest, RepeatedClearToEndOfLineClearsSevenRows) {
    fillScreen('x');
    // The operation to repeat comes before its count. Clearing from column 0 also moves to the
    // next row, so seven repeats cover rows 5 to 11 and end at row 12, column 0.
    const Bytes script{OP_REPEAT, OP_CLEAR_EOL, 7, OP_END};
    showScriptAt(script.script(), 5, 0);
    for (int r = 5; r < 12; ++r) EXPECT_EQ(text(r), "") << "row " << r;
    EXPECT_EQ(row(4), std::string(80, 'x'));
    EXPECT_EQ(row(12), std::string(80, 'x'));
    expectPosition(12, 0);
}

TEST_F(ScriptTest, RepeatOfACharacterAndOfAPhrase) {
    // OP_REPEAT works in both modes: first on a literal character, then, after OP_TOKEN, on a
    // whole phrase. Each NO brings a trailing blank; text() leaves out the last one.
    const Bytes script{OP_LITERAL, OP_REPEAT, '-', 3, OP_TOKEN, OP_REPEAT, PH_NO, 2, OP_END};
    showScriptAt(script.script(), 3, 0);
    EXPECT_EQ(text(3), "---NO NO");
}

TEST_F(ScriptTest, EntryThatEndsTheScriptStopsItThere) {
    fillScreen('x');
    // (Y/N)? sets the mark, clears the line and ends: QUIT never shows.
    const Bytes script{PH_QUIT, PH_YES_NO_MARK_END, PH_QUIT, OP_END};
    showScriptAt(script.script(), 3, 0);
    EXPECT_EQ(text(3), "QUIT (Y/N)?");
    EXPECT_EQ(row(4), std::string(80, 'x'));
    EXPECT_EQ(screenState.mark.row, 3);
    // The question ends at column 10 and a blank follows it, so the answer goes to column 12.
    EXPECT_EQ(screenState.mark.column, 12);
}

TEST_F(ScriptTest, SkipPastColumn79CarriesToTheNextRow) {
    fillScreen('.');
    // 75 + 10 = 85, which is column 5 of the next row. Skipping moves the position without
    // writing, so the dots on the way survive.
    const Bytes script{OP_SKIP, 10, OP_LITERAL, 'X', OP_END};
    showScriptAt(script.script(), 3, 75);
    EXPECT_EQ(cell(4, 5).character, 'X');
    EXPECT_EQ(row(3), std::string(80, '.'));  // nothing written on the way
    expectPosition(4, 6);
}

TEST_F(ScriptTest, ShowScriptHereKeepsWindowLeftAndTheOthersUseColumn0) {
    const Bytes script{OP_LITERAL, 'A', 'B', 'C', CH_LINE_END, 'D', OP_END};
    screenState.windowLeft = 1;
    gotoRowCol(5, 78);
    showScriptHere(script.script());
    EXPECT_EQ(cell(5, 78).character, 'A');
    EXPECT_EQ(cell(5, 79).character, 'B');
    EXPECT_EQ(cell(6, 1).character, 'C');  // the wrap goes to windowLeft
    EXPECT_EQ(cell(7, 1).character, 'D');  // and so does the line end
    EXPECT_EQ(screenState.windowLeft, 1);

    // From column 78 the wrap and the line end now lead to column 0, although windowLeft is still
    // 1 outside the call. The routine changes it only for the duration of the script.
    showScriptAt(script.script(), 10, 78);
    EXPECT_EQ(cell(11, 0).character, 'C');
    EXPECT_EQ(cell(12, 0).character, 'D');
    EXPECT_EQ(screenState.windowLeft, 1);  // put back
}

TEST_F(ScriptTest, ExamplesOfTheScriptLanguage) {
    const Bytes yes{OP_LITERAL, 'Y', 'E', 'S', OP_END};
    showScriptAt(yes.script(), 5, 0);
    EXPECT_EQ(text(5), "YES");

    fillScreen('x');
    const Bytes capsSlot{OP_SPACES, 13, OP_END};
    showScriptAt(capsSlot.script(), 6, 0);
    EXPECT_EQ(row(6).substr(0, 14), std::string(13, ' ') + "x");

    // A line of the function-key label frame: "F1 =" from column 8, then a line end.
    const Bytes labelLine{PH_LABEL_F, OP_LITERAL, '1', OP_TOKEN, PH_EQUALS_LINE_END, OP_END};
    fillScreen(' ');
    showScriptAt(labelLine.script(), 7, 0);
    EXPECT_EQ(text(7), "        F1 =");
    expectPosition(8, 0);
}

TEST_F(ScriptTest, BoldToggledAroundWordsIsBackToNormalAfterwards) {
    // OP_BOLD is a toggle, so it has to appear in pairs: a script with only one would leave bold
    // on for whatever is shown next. Columns 27 and 37 are the first letters of CAPS and ON, which
    // shows that bold lasts through the literals and the phrases.
    const Bytes caps{OP_BOLD, OP_LITERAL, 'C', 'A', 'P', 'S', ' ', OP_TOKEN, PH_LOCK, PH_ON, OP_BOLD, OP_END};
    showScriptAt(caps.script(), 24, 27);
    EXPECT_EQ(text(24, 27), "CAPS LOCK ON");
    EXPECT_EQ(cell(24, 27).attribute, 0x0F);
    EXPECT_EQ(cell(24, 37).attribute, 0x0F);
    EXPECT_EQ(screenState.attributeState, 0);
}

// Words are separated by the blank that a phrase leaves behind it. Suffixes, colon, comma and
// period close up to the word before, so ERASE and D give ERASED. The closing parenthesis doesn't,
// which is why a blank stays before it in the last case.
TEST_F(ScriptTest, ComposedAndJoiningPhrases) {
    struct Case {
        Bytes script;
        const char* shown;
    } cases[] = {
        {{PH_ARE_YOU_SURE_YOU_WANT_TO, PH_QUIT, OP_END}, "ARE YOU SURE YOU WANT TO QUIT"},
        {{PH_BOLDFACE, PH_CHARACTERS, PH_DELETED, PH_UNCHANGED, PH_UNDERLINE, OP_END},
         "BOLDFACE CHARACTERS DELETED UNCHANGED UNDERLINE"},
        {{PH_PRINTER, PH_SPACEBAR, PH_SAVED, PH_FILES, PH_LINES, PH_DEFINITIONS, OP_END},
         "PRINTER SPACEBAR SAVED FILES LINES DEFINITIONS"},
        {{PH_FILE, PH_NAME, PH_COLON, PH_LINE, PH_COMMA, PH_DONE, PH_PERIOD, OP_END}, "FILE NAME: LINE, DONE."},
        {{PH_PRINT, PH_SUFFIX_ING, PH_ERASE, PH_SUFFIX_D, PH_MARK, PH_SUFFIX_ED, OP_END}, "PRINTING ERASED MARKED"},
        {{PH_PGDN, PH_PGUP, PH_NOT, PH_NOT_SHARED, OP_END}, "PgDn PgUp NOT NOT"},
        // [nnn] puts upper case back; on/off leaves lower case for the rest.
        {{PH_NNN, PH_NO, PH_ON_OFF, PH_NO, OP_END}, "[nnn] NO on/off no"},
        {{PH_OPEN_PAREN, PH_YES_NO, PH_CLOSE_PAREN, PH_DASH, PH_DO_YOU_WANT, OP_END}, "((Y/N)? ) - DO YOU WANT"},
    };
    for (const Case& c : cases) {
        fillScreen(' ');
        showScriptAt(c.script.script(), 3, 0);
        EXPECT_EQ(text(3), c.shown);
    }
}

TEST_F(ScriptTest, SpacesInEitherMode) {
    fillScreen('x');
    // The byte after OP_SPACES is a count in either mode, and literal mode is still on afterwards,
    // so 'B' is shown as a character. Six cells are written: 2 + 1 + 2 + 1.
    const Bytes script{OP_SPACES, 2, OP_LITERAL, 'A', OP_SPACES, 2, 'B', OP_END};
    showScriptAt(script.script(), 3, 0);
    EXPECT_EQ(row(3).substr(0, 7), "  A  Bx");
}

// The rule runs across the whole script: the capital goes to the first letter of the first phrase,
// and later phrases and literals become small alike.
TEST_F(ScriptTest, SentenceCaseCapitalisesOnlyTheFirstLetter) {
    const Bytes label{PH_LINE, PH_SPACE, OP_LITERAL, 'P', 'E', 'R', ' ', 'P', 'A', 'G', 'E', ':', OP_END};
    showSentenceCase(label.script(), 4, 3);
    EXPECT_EQ(text(4, 3), "Line space per page:");
}

TEST_F(ScriptTest, WhichRoutinesRecordTheLastScriptShown) {
    const Bytes a{OP_LITERAL, 'A', OP_END};
    const Bytes b{OP_LITERAL, 'B', OP_END};
    showPrompt(a.script());
    // A second call to script() gives the same address and length, so it can stand for the script
    // shown before.
    EXPECT_EQ(lastScriptShown, a.script());
    showScriptHere(b.script());
    showSentenceCase(b.script(), 5, 0);
    EXPECT_EQ(lastScriptShown, a.script());

    // The same prompt again is not redrawn; another one is.
    fillScreen('x');
    // The skip depends only on the recorded script, not on what the screen holds, so the prompt
    // stays away even though it has been overwritten. Code that wipes the prompt row can't rely on
    // this routine to bring the same prompt back.
    showPromptOnce(a.script());
    EXPECT_EQ(cell(2, 0).character, 'x');
    showPromptOnce(b.script());
    EXPECT_EQ(cell(2, 0).character, 'B');
    EXPECT_EQ(lastScriptShown, b.script());
}

TEST_F(ScriptTest, EntryRoutinesStartOnTheirRows) {
    const Bytes a{OP_LITERAL, 'A', OP_END};
    // The three routines use rows 0, 1 and 2 in this order, and none of them may clear a row that
    // another has filled.
    showScriptAtTop(a.script());
    showMessage(a.script());
    showPrompt(a.script());
    for (int r = 0; r < 3; ++r) EXPECT_EQ(text(r), "A") << "row " << r;
}

TEST_F(ScriptTest, HeaderLeavesTheMarkAtRow1AndClearsRows1And2) {
    fillScreen('x');
    showHeader();
    // Columns 0 to 56 of the top row are blanked before the text at column 57. The 'x' filling
    // makes sure that these blanks were written and not just left over.
    EXPECT_EQ(row(0).substr(0, 57), std::string(57, ' '));
    EXPECT_EQ(text(0, 57), "PRESS ESC TO LEAVE");
    EXPECT_EQ(text(1), "");
    EXPECT_EQ(text(2), "");
    EXPECT_EQ(row(3), std::string(80, 'x'));
    EXPECT_EQ(screenState.mark.row, 1);
    EXPECT_EQ(screenState.mark.column, 0);
}

TEST_F(ScriptTest, TruncatedScriptsStopWithoutReadingPastTheirBytes) {
    // An operand missing at the end, a reference to no entry: the decoder
    // stops and reports the fault instead of reading on.
    struct Case {
        Bytes script;
        const char* shown;
    } cases[] = {
        {{OP_LITERAL, 'A', OP_SKIP}, "A"},
        {{OP_LITERAL, 'A', OP_REPEAT, 'B'}, "A"},
        {{PH_NO, 0xEF, PH_NO}, "NO NO"},
        {{OP_LITERAL, 'A'}, "A"},
    };
    for (const Case& c : cases) {
        fillScreen(' ');
        // The decoder is called directly with a screen sink to get at the returned run and its
        // faulty flag. It starts at the current position, so that is set first. A repeat without
        // its count shows no 'B' at all, while 0xEF between two phrases is passed over and both
        // words appear.
        ScreenScriptSink sink;
        gotoRowCol(3, 0);
        const ScriptRun run = decodeScript(sink, c.script.script());
        EXPECT_TRUE(run.faulty);
        EXPECT_EQ(text(3), c.shown);
    }
}

TEST_F(ScriptTest, DocumentsDriveLetterIsWrittenIntoBothScripts) {
    // One call changes the letter in the label and in the catalog prompt, so the two can't
    // disagree. The change lasts across later showings until resetScriptState puts A back.
    setDocumentsDriveLetter('C');
    showScriptAt(DisplayScript(FILE_DRIVE_INDICATOR_LABEL), 24, 0);
    EXPECT_EQ(text(24), " FILES ON DRIVE C:");
    showPrompt(DisplayScript(CATALOG_PRINTER_PROMPT));
    EXPECT_EQ(text(2), "READY THE PRINTER FOR THE CATALOG OF DRIVE C, THEN PRESS \x11\xC4\xD9.");
    setDocumentsDriveLetter('?');  // not a drive: the letter stays
    showScriptAt(DisplayScript(FILE_DRIVE_INDICATOR_LABEL), 24, 0);
    EXPECT_EQ(text(24), " FILES ON DRIVE C:");
    resetScriptState();
    showScriptAt(DisplayScript(FILE_DRIVE_INDICATOR_LABEL), 24, 0);
    EXPECT_EQ(text(24), " FILES ON DRIVE A:");
}

// Every script of the message table, at the place the program shows it, on
// a screen full of a sentinel and with underline on: it must end, write only
// on its own rows, keep the position on the screen and hand the attribute
// state back as it found it.
TEST_F(ScriptTest, EveryScriptOfTheMessageTableKeepsItsLayoutRules) {
    // The rules themselves are checked in the shared helper; this test only hands it the table.
    testsupport::expectScriptTableKeepsItsRules(messageTable());
}

TEST_F(ScriptTest, QuitQuestionIsTheTailOfTheUnsavedOne) {
    showMessage(QUIT_UNSAVED_QUESTION);
    EXPECT_EQ(text(1), "YOUR TEXT IS NOT SAVED. DO YOU WANT TO QUIT (Y/N)?");
    // The second question is shorter, 26 characters against 50, so the row must be cleared behind
    // it or the end of the first would remain. The mark is at 27, one blank after the question
    // mark.
    showMessage(QUIT_QUESTION);
    EXPECT_EQ(text(1), "DO YOU WANT TO QUIT (Y/N)?");
    EXPECT_EQ(screenState.mark.column, 27);
}

}  // namespace
