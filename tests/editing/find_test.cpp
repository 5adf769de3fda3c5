// Find and Replace: the matching rule on its own, and the function driven by
// keys through the headless backend.
#include "editing/editing_scripts.h"
#include "editing_fixture.h"

namespace editingtest {
namespace {

// Checks searching and replacing at two levels. One test stores text and calls findNext directly
// against a table of expected positions. The others load a document, feed findCommand a script of
// keys, then compare the text, cursor, bell count and screens captured at each <snap>. Results
// pass through the shared findState, documentBuffer and textSaved, so a test sets the flags it
// checks before the run and reads them after it. Positions count from 1, which leaves 0 free to
// mean no match.
class Find : public EditingFixture {
protected:
    // Sets up findState as the entry prompts would, without any keys. The options are the letters
    // 'Y' and 'N', not booleans, and the length goes along with the bytes, which may be codes
    // above 0x7F.
    static void search(const std::string& s, char matchCase, char wholeWords) {
        setFindText(findState.searchText, findState.searchLength, reinterpret_cast<const uint8_t*>(s.data()),
                    static_cast<uint16_t>(s.size()));
        findState.matchCase = static_cast<uint8_t>(matchCase);
        findState.wholeWords = static_cast<uint8_t>(wholeWords);
    }
    // Searching backwards from index 0 can only match at index 0, so the rest of the row is not
    // scanned.
    static bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }
};

TEST_F(Find, FindNextMatchesByTheRulesOfTheOptions) {
    const std::string softBroken = "two" + bytes({SOFT_BREAK}) + "words";
    struct Case {
        const char* name;
        std::string text, search;
        char matchCase, wholeWords;
        // The search begins one past this position. In "aaa", looking for "aa" from 0 gives 1,
        // from 1 gives 2, and from 2 gives nothing, since only one byte is left.
        uint16_t from;
        int found;  // position, or 0 for none
    } cases[] = {
        {"whole word skips other and then", "other then the", "the", 'Y', 'Y', 0, 12},
        {"part of a word without whole words", "other then the", "the", 'Y', 'N', 0, 2},
        {"a space matches a soft break", softBroken, "two words", 'Y', 'Y', 0, 1},
        {"case folded: WORD", "a WORD word", "Word", 'N', 'Y', 0, 3},
        {"case folded: word after WORD", "a WORD word", "Word", 'N', 'Y', 3, 8},
        {"case kept", "a WORD word", "Word", 'Y', 'Y', 0, 0},
        {"an accented capital is not its small letter", "caf\x82", "caf\x90", 'N', 'N', 0, 0},
        {"an accented letter matches itself", "caf\x82", "CAF\x82", 'N', 'N', 0, 1},
        {"a match ending at textEnd", "the end", "end", 'Y', 'Y', 0, 5},
        {"longer than the rest of the text", "the end", "ends", 'Y', 'N', 0, 0},
        {"overlapping: first", "aaa", "aa", 'Y', 'N', 0, 1},
        {"overlapping: from the first's first byte", "aaa", "aa", 'Y', 'N', 1, 2},
        {"overlapping: none after the second", "aaa", "aa", 'Y', 'N', 2, 0},
        {"a word character before rejects", "xthe", "the", 'Y', 'Y', 0, 0},
        {"an accented letter is a word character", "the\x82", "the", 'Y', 'Y', 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store(c.text);
        search(c.search, c.matchCase, c.wholeWords);
        // Cleared for each case, or a match in an earlier row would still show in a row that
        // expects none.
        findState.foundAny = false;
        const FindResult r = findNext(c.from);
        EXPECT_EQ(r.found, c.found != 0);
        if (c.found) {
            EXPECT_EQ(r.position, c.found);
        }
        EXPECT_EQ(findState.foundAny, c.found != 0);
    }
}

TEST_F(Find, ReplacingAWithAaEverywhereResumesAfterEachReplacement) {
    load("a a");
    // Enter ends both texts and accepts the two options as they stand; y then chooses everywhere.
    // The report beeps, which drops keys typed ahead, so <snap> must stand before the Enter that
    // dismisses it.
    EXPECT_TRUE(run(findCommand, "a<Enter>aa<Enter><Enter><Enter>y<Enter><snap><Enter>"));
    EXPECT_EQ(text(), "aa aa");
    EXPECT_EQ(findState.replacedCount, 2);
    EXPECT_EQ(snapshotRow(0, MESSAGE_ROW), "REPLACED");
    EXPECT_TRUE(startsWith(snapshotRow(0, PROMPT_ROW), "         2 OCCURRENCE(S) OF WORD(S). PRESS"))
        << snapshotRow(0, PROMPT_ROW);
    EXPECT_EQ(backend.bells(), 1u);
    EXPECT_EQ(textRow(TEXT_TOP_ROW), "aa aa");
    EXPECT_FALSE(textSaved);
}

TEST_F(Find, AnEmptyReplacementIsAPlainSearch) {
    load("one two one");
    textSaved = true;
    // Two options only: the everywhere question is not asked.
    EXPECT_TRUE(run(findCommand, "one<Enter><Enter><Enter><Enter><snap>y<snap>y<snap><Enter>"));
    EXPECT_EQ(snapshotRow(0, MESSAGE_ROW), "FIND THE NEXT OCCURRENCE OF");
    EXPECT_EQ(snapshotRow(0, PROMPT_ROW), "\"one\" (Y/N)?");
    EXPECT_EQ(inverseColumnsAt(0), "###");
    // The second "one" starts at position 9, so eight plain columns come before it and the first
    // highlight is gone.
    EXPECT_EQ(inverseColumnsAt(1), "........###");
    EXPECT_TRUE(startsWith(snapshotRow(2, MESSAGE_ROW), "NO MORE OCCURRENCES WERE FOUND. PRESS"));
    EXPECT_EQ(backend.bells(), 0u);
    EXPECT_EQ(text(), "one two one");
    EXPECT_TRUE(textSaved);
    EXPECT_EQ(documentBuffer.cursor, 9);  // on the last occurrence
}

TEST_F(Find, AnsweringNoToEveryReplacementReportsNone) {
    load("a b a");
    textSaved = true;
    // With a replacement there is a third option, hence one more Enter than in a plain search.
    // Here n skips one occurrence and the search goes on.
    EXPECT_TRUE(run(findCommand, "a<Enter>x<Enter><Enter><Enter><Enter><snap>n<snap>n<snap><Enter>"));
    EXPECT_EQ(snapshotRow(0, MESSAGE_ROW), "IS IT OK TO REPLACE THE HIGHLIGHTED TEXT WITH");
    EXPECT_EQ(snapshotRow(0, PROMPT_ROW), "\"x\" (Y/N)?");
    EXPECT_TRUE(startsWith(snapshotRow(2, PROMPT_ROW), "         0 OCCURRENCE(S) OF WORD(S)."));
    EXPECT_EQ(text(), "a b a");
    EXPECT_EQ(findState.replacedCount, 0);
    // Still true because no byte was changed.
    EXPECT_TRUE(textSaved);
}

TEST_F(Find, NothingFoundBeepsAndPutsTheCursorAtTheStart) {
    load("one two", 5);
    EXPECT_TRUE(run(findCommand, "zzz<Enter><Enter><Enter><Enter><snap><Enter>"));
    EXPECT_TRUE(startsWith(snapshotRow(0, MESSAGE_ROW), "THE TEXT WAS NOT FOUND. PRESS"));
    EXPECT_EQ(backend.bells(), 1u);
    // The cursor began at 5, so a failed search does not put it back.
    EXPECT_EQ(documentBuffer.cursor, 1);
}

TEST_F(Find, EscDuringTheEntriesPutsTheCursorBack) {
    load("one two one", 5);
    EXPECT_TRUE(run(findCommand, "one<Enter><Esc>"));
    EXPECT_EQ(documentBuffer.cursor, 5);
    EXPECT_FALSE(menuState.returnToWriteMode);
    // This Esc arrives at the second option, after the box has been drawn; the one above came at
    // the replacement text.
    EXPECT_TRUE(run(findCommand, "one<Enter><Enter><Enter><Esc>"));
    EXPECT_EQ(documentBuffer.cursor, 5);
    // The options box is gone with the redraw.
    EXPECT_EQ(textRow(7), "");
}

TEST_F(Find, EscWaitingDuringAReplaceEverywhereStopsIt) {
    load("a a a");
    // The Esc is already queued when replacing begins and is noticed before the first "a" changes,
    // so the count stays 0.
    EXPECT_TRUE(run(findCommand, "a<Enter>b<Enter><Enter><Enter>y<Enter><Esc>"));
    EXPECT_EQ(text(), "a a a");
    EXPECT_EQ(findState.replacedCount, 0);
    EXPECT_FALSE(menuState.returnToWriteMode);
}

TEST_F(Find, TheOptionsBoxAsksItsFieldsInPlace) {
    load("text");
    // False because the keys run out while the function is still waiting for an answer.
    EXPECT_FALSE(run(findCommand, "t<Enter>u<Enter><snap>n<Enter><snap><Enter><snap>q<Enter>"));
    EXPECT_EQ(snapshotRow(0, MATCH_CASE_ROW).substr(26, 40), " MATCH UPPER/lower CASE EXACTLY (Y/N)? Y");
    EXPECT_EQ(snapshotRow(1, MATCH_CASE_ROW).substr(26, 40), " MATCH UPPER/lower CASE EXACTLY (Y/N)? N");
    EXPECT_EQ(snapshotRow(1, WHOLE_WORDS_ROW).substr(26, 32), " MATCH WHOLE WORDS ONLY (Y/N)? Y");
    EXPECT_EQ(snapshotRow(2, EVERYWHERE_ROW).substr(26, 43), " REPLACE EVERYWHERE WITHOUT ASKING (Y/N)? N");
    // The box's frame around them.
    EXPECT_EQ(static_cast<uint8_t>(snapshotRow(0, OPTIONS_BOX_TOP)[OPTIONS_BOX_LEFT]), BOX_PIECES[BOX_DOUBLE].topLeft);
    EXPECT_EQ(static_cast<uint8_t>(snapshotRow(0, OPTIONS_BOX_BOTTOM)[OPTIONS_BOX_RIGHT]),
              BOX_PIECES[BOX_DOUBLE].bottomRight);
    EXPECT_EQ(backend.snapshots()[2].cursorRow, EVERYWHERE_ROW);
    // The label starts at column 26 and its answer is the 43rd character, so the cursor sits on
    // the N at 26 + 42 = 68.
    EXPECT_EQ(backend.snapshots()[2].cursorColumn, 68);
    // A letter other than Y or N beeps and the field is asked again.
    EXPECT_EQ(backend.bells(), 1u);
}

TEST_F(Find, AnOccurrenceFarDownIsShownWhereItStands) {
    load(numberedLines(60));
    // In a plain search n ends the function at once, with no report to dismiss.
    EXPECT_TRUE(run(findCommand, "line50<Enter><Enter><Enter><Enter><snap>n"));
    int shownOn = -1;
    // Column 0 is the frame, so the text of a row is compared from column 1.
    for (int r = TEXT_TOP_ROW; r <= TEXT_BOTTOM_ROW; ++r)
        if (snapshotRow(0, r).substr(1, 6) == "line50") shownOn = r;
    ASSERT_NE(shownOn, -1);
    EXPECT_EQ(inverseColumnsAt(0, shownOn), "######");
    EXPECT_EQ(documentBuffer.cursor, lineStart(50));
    // The row is unchanged after the function ends, so the view did not scroll away from the
    // occurrence.
    EXPECT_EQ(layout.cursorRow, shownOn);
}

}  // namespace
}  // namespace editingtest
