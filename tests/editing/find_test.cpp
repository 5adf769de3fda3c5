// Find and Replace: the matching rule on its own, and the function driven by
// keys through the headless backend.
#include <random>
#include <utility>
#include <vector>

#include "../document/seed.h"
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

// A paragraph code standing after text below the window is taken out by the
// walk that measures the way to the next occurrence: the occurrence moves
// back a byte, and what is highlighted and replaced is still the occurrence.
TEST_F(Find, ACodeTakenOutOnTheWayToAnOccurrenceDoesNotMoveIt) {
    const std::string words = repeat("word ", 400);
    const std::string t = words + bytes({INDENT_CODE}) + "x the end the";
    load(t);
    EXPECT_TRUE(run(findCommand, "the<Enter>THE<Enter><Enter><Enter>y<Enter><snap><Enter>"));
    EXPECT_EQ(plainText(), words + "x THE end THE");
    EXPECT_EQ(findState.replacedCount, 2);

    load(t);
    EXPECT_FALSE(run(findCommand, "the<Enter><Enter><Enter><Enter><snap>"));
    EXPECT_EQ(plainText().substr(documentBuffer.cursor - 1, 7), "the end");
    EXPECT_EQ(inverseColumnsAt(1, layout.cursorRow), std::string(layout.cursorCol, '.') + "###");
}

// The search passes over candidates by the last byte of each; it must stop
// exactly where trying every candidate in turn by the matching rule stops.
TEST_F(Find, FindNextStopsWhereTryingEveryCandidateStops) {
    // Letters of both cases, the signs between the capitals and the small
    // letters, an accented letter, spaces, soft breaks and paragraph ends.
    const std::string alphabet = "aAbBtThHeE[`_ 1" + bytes({0x82, SOFT_BREAK, PARA_END});
    const std::string searchAlphabet = "aAbBtThHeE[`_ 1" + bytes({0x82});
    std::mt19937 rng(19);
    auto pick = [&](const std::string& from) { return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(rng)]; };
    auto agree = [](uint8_t wanted, uint8_t seen, bool matchCase) {
        if (wanted == seen || (wanted == ' ' && seen == SOFT_BREAK)) return true;
        auto letter = [](uint8_t b) { return b >= 0x41 && b <= 0x7A; };
        return !matchCase && letter(wanted) && letter(seen) && (wanted & 0xDF) == (seen & 0xDF);
    };
    for (int round = 0; round < 300; ++round) {
        std::string t, search;
        const int length = std::uniform_int_distribution<int>(0, 40)(rng);
        for (int i = 0; i < length; ++i) t.push_back(pick(alphabet));
        const int m = std::uniform_int_distribution<int>(1, 4)(rng);
        for (int i = 0; i < m; ++i) search.push_back(pick(searchAlphabet));
        const bool matchCase = round % 2 == 0, whole = round % 3 == 0;
        store(t);
        this->search(search, matchCase ? 'Y' : 'N', whole ? 'Y' : 'N');
        for (uint16_t from = 0; from <= t.size(); ++from) {
            int expected = 0;
            for (size_t b = from + 1u; expected == 0 && b + m <= t.size() + 1; ++b) {
                bool ok = true;
                for (int i = 0; ok && i < m; ++i)
                    ok = agree(static_cast<uint8_t>(search[i]), static_cast<uint8_t>(t[b - 1 + i]), matchCase);
                if (ok && whole) {
                    ok = (b == 1 || !isWordChar(static_cast<uint8_t>(t[b - 2]))) &&
                         (b - 1 + m >= t.size() || !isWordChar(static_cast<uint8_t>(t[b - 1 + m])));
                }
                if (ok) expected = static_cast<int>(b);
            }
            const FindResult r = findNext(from);
            ASSERT_EQ(r.found ? r.position : 0, expected)
                << "search \"" << search << "\" in \"" << t << "\" from " << from << (matchCase ? " case" : "")
                << (whole ? " whole" : "");
        }
    }
}

// Replace everywhere measures a replacement's place again only when the
// re-break changed a line before it, and with a replacement that lays out as
// the text it replaces re-breaks only the lines no earlier replacement
// re-broke. What it leaves must be what re-breaking and placing every
// replacement in full leaves: the bytes with their breaks, the cursor and
// its place, the screen, the count and the one undo step back to the text
// as it was.
class ReplaceEverywhere : public Find {
protected:
    struct Outcome {
        std::string text;
        uint16_t cursor;
        ScreenPlace place;
        uint16_t scrollTop;
        uint16_t count;
        std::vector<std::pair<uint8_t, uint8_t>> screen;
        unsigned bells;
        unsigned codesDeleted;
        std::string undone;
        uint16_t cursorUndone;
    };

    // What tells the two runs apart, field by field ("" when they agree).
    static std::string differences(const Outcome& a, const Outcome& b) {
        std::string d;
        auto note = [&](bool same, const char* name) {
            if (!same) d += std::string(d.empty() ? "" : ", ") + name;
        };
        note(a.text == b.text, "text");
        note(a.cursor == b.cursor, "cursor");
        note(a.place.row == b.place.row && a.place.col == b.place.col, "place");
        note(a.place.attr == b.place.attr, "attribute");
        note(a.place.inPrinterCodes == b.place.inPrinterCodes, "printer-code stretch");
        note(a.scrollTop == b.scrollTop, "scroll");
        note(a.count == b.count, "count");
        note(a.screen == b.screen, "screen");
        note(a.bells == b.bells, "beeps");
        note(a.codesDeleted == b.codesDeleted, "codes taken out");
        note(a.undone == b.undone, "text after undo");
        note(a.cursorUndone == b.cursorUndone, "cursor after undo");
        return d;
    }

    // How the document stands before the run. The keys wait for the report
    // before its Enter (<snap>): type-ahead is cleared there.
    enum class Layout { FRESH, WIDER_THAN_NOW, NARROWER_THAN_NOW, PARTLY };

    Outcome replace(const std::string& t, Layout how, const std::string& keys, bool keepLines) {
        SetUp();
        replaceEverywhereShortcut = keepLines;
        if (how == Layout::FRESH) {
            load(t, 1);
        } else if (how == Layout::WIDER_THAN_NOW || how == Layout::NARROWER_THAN_NOW) {
            // Broken for one width, shown in another: every long line is stale.
            const bool wider = how == Layout::WIDER_THAN_NOW;
            settings.screenLineWidth = wider ? 80 : 50;
            load(t, 1);
            settings.screenLineWidth = wider ? 50 : 80;
            locateCursor(documentBuffer.cursor);
            redrawWindow();
        } else {
            // Only the first stretch broken at all; the rest has no breaks.
            store(t, 1);
            rebreakLines(documentBuffer.beforeStart, static_cast<uint16_t>(1 + t.size() / 3));
            locateCursor(1);
            redrawWindow();
        }
        const unsigned bellsBefore = backend.bells();
        const unsigned codesBefore = layout.codesDeleted;
        const std::string before = plainText();
        const unsigned stepsBefore = historySteps();
        beginFunctionStep();
        EXPECT_TRUE(run(findCommand, keys));
        endFunctionStep();
        replaceEverywhereShortcut = true;
        Outcome o{text(), documentBuffer.cursor, cursorPlace(), layout.scrollTop, findState.replacedCount, {},
                  backend.bells() - bellsBefore, layout.codesDeleted - codesBefore, {}, 0};
        for (int i = 0; i < host::SCREEN_CELLS; ++i)
            o.screen.emplace_back(host::videoMemory()[i].character, host::videoMemory()[i].attribute);
        if (plainText() != before) {
            EXPECT_EQ(historySteps(), stepsBefore + 1);
            EXPECT_EQ(undoStep(), HistoryMove::DONE);
            o.undone = plainText();
            EXPECT_EQ(o.undone, before);
            o.cursorUndone = documentBuffer.cursor;
        }
        return o;
    }
};

TEST_F(ReplaceEverywhere, TheShortcutsLeaveWhatReBreakingAndPlacingEveryReplacementLeaves) {
    const std::string bold = bytes({BOLD_ON}), boldOff = bytes({BOLD_OFF});
    const std::string underline = bytes({UNDERLINE_ON}), underlineOff = bytes({UNDERLINE_OFF});
    const std::string indent = bytes({INDENT_CODE}), para = bytes({PARA_END});
    const std::string printer = bytes({PRINTER_CODE_START}), printerOff = bytes({PRINTER_CODE_END});
    // Long paragraphs the layout wraps, with the word several times a line,
    // each starting with lines without it.
    const std::string filler = repeat("a filler word, ", 12);
    std::string prose = filler;
    for (int i = 0; i < 40; ++i) {
        prose += "the cat and the other dog saw The thEme of the day, then THE end ";
        if (i % 7 == 6) prose += para + (i % 2 ? indent : "") + filler;
    }
    std::string lines;  // short lines, a paragraph each, as a text file gives them
    for (int i = 0; i < 60; ++i) lines += (i % 3 ? "of the license and The terms" : "no word here the day") + para;
    const std::string codes = indent + "the " + bold + "the" + boldOff + " x" + underline + "the the" + underlineOff +
                              " the" + printer + "the" + printerOff + "the" + para + indent + indent + "the day the";
    // A paragraph code left standing after text below the window, where no
    // drawing took it out: measuring takes it out on the way to the next word.
    const std::string misplaced = repeat("the word ", 300) + indent + "x the tail the " + repeat("then the ", 20) +
                                  para + filler + repeat("the end ", 20);
    const std::string longWord = repeat("x", 200) + "the" + repeat("y", 90) + " the " + repeat("z", 100) + "the";
    const std::string atTheEnds = "the" + para + "the" + para + repeat("the ", 50) + "the";
    struct Case {
        const char* name;
        const std::string& text;
    } texts[] = {{"prose", prose},       {"lines", lines},         {"codes", codes},
                 {"misplaced code", misplaced}, {"a long word", longWord}, {"at the ends", atTheEnds}};
    const char* runs[] = {
        "the<Enter>THE<Enter><Enter><Enter>y<Enter><snap><Enter>",    // whole words, case exactly
        "the<Enter>xyz<Enter>n<Enter>n<Enter>y<Enter><snap><Enter>",  // any case, within words
        "THE<Enter>the<Enter>n<Enter><Enter>y<Enter><snap><Enter>",
        "he<Enter>HE<Enter><Enter>n<Enter>y<Enter><snap><Enter>",
        "the day<Enter>THE DAY<Enter><Enter><Enter>y<Enter><snap><Enter>",  // a space: re-broken every time
        "the<Enter>these<Enter><Enter><Enter>y<Enter><snap><Enter>",    // longer: re-broken every time
        "the<Enter>t<Enter>n<Enter>n<Enter>y<Enter><snap><Enter>",      // shorter
        "e d<Enter>ED<Enter><Enter>n<Enter>y<Enter><snap><Enter>",      // a space taken out
        "the<Enter>a very long replacement<Enter><Enter><Enter>y<Enter><snap><Enter>",
    };
    for (const Case& c : texts) {
        for (Layout how : {Layout::FRESH, Layout::WIDER_THAN_NOW, Layout::NARROWER_THAN_NOW, Layout::PARTLY}) {
            for (const char* keys : runs) {
                SCOPED_TRACE(std::string(c.name) + " " + std::to_string(static_cast<int>(how)) + " " + keys);
                const Outcome fast = replace(c.text, how, keys, true);
                const Outcome each = replace(c.text, how, keys, false);
                EXPECT_EQ(differences(fast, each), "");
                EXPECT_EQ(fast.text, each.text);
            }
        }
    }
}

// The same comparison on random documents: words with and without the
// phrase, marks, printer codes, long words, accented letters, paragraph codes
// at paragraph starts and now and then one left after text, in every layout.
TEST_F(ReplaceEverywhere, TheShortcutsLeaveTheSameOnRandomDocuments) {
    std::mt19937 rng(randomTestSeed("ReplaceEverywhere"));
    auto below = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    const char* const words[] = {"the", "The", "THE", "then", "other", "a", "xx", "theme", "he", "t", "e"};
    const char* const replacements[] = {"THE", "x", "these", "a b", "T", "ab", "The", "e e", "HE"};
    const int rounds = SANITIZED_BUILD ? 60 : 300;
    for (int round = 0; round < rounds; ++round) {
        std::string t;
        const size_t n = 50 + below(600);
        bool paragraphStart = true;
        for (size_t i = 0; i < n; ++i) {
            if (paragraphStart && below(4) == 0) t.push_back(static_cast<char>(INDENT_CODE));
            if (!paragraphStart && below(150) == 0) t.push_back(static_cast<char>(CENTER_CODE));
            paragraphStart = false;
            std::string w = words[below(std::size(words))];
            switch (below(20)) {
                case 0: w = bytes({BOLD_ON}) + w + bytes({BOLD_OFF}); break;
                case 1: w = bytes({UNDERLINE_ON}) + w; break;
                case 2: w += bytes({UNDERLINE_OFF}); break;
                case 3: w = bytes({PRINTER_CODE_START}) + w + bytes({PRINTER_CODE_END}); break;
                case 4: w = repeat("z", static_cast<int>(1 + below(150))); break;
                case 5: w += "\x82"; break;
                default: break;
            }
            t += w;
            paragraphStart = below(25) == 0;
            t.push_back(paragraphStart ? static_cast<char>(PARA_END) : ' ');
        }
        std::string keys = std::string(words[below(std::size(words))]).substr(0, 1 + below(4)) + "<Enter>" +
                           replacements[below(std::size(replacements))] + "<Enter>";
        keys += below(2) ? "n<Enter>" : "<Enter>";
        keys += below(2) ? "n<Enter>" : "<Enter>";
        keys += "y<Enter><snap><Enter>";
        const Layout how = static_cast<Layout>(below(4));
        SCOPED_TRACE("round " + std::to_string(round) + ", layout " + std::to_string(static_cast<int>(how)) + ", " +
                     keys);
        const Outcome fast = replace(t, how, keys, true);
        const Outcome each = replace(t, how, keys, false);
        ASSERT_EQ(differences(fast, each), "");
    }
}

}  // namespace
}  // namespace editingtest
