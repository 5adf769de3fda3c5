// The spelling check's pure machinery: words taken from the text, lookup
// keys, case patterns, the word count, the ignore list; and, through the
// headless keyboard, the choice list and the word editor of its dialog.
#include "speller/check.h"

#include <gtest/gtest.h>

#include <string>

#include "document/buffer.h"
#include "document/layout.h"
#include "document/reset.h"
#include "platform/headless.h"
#include "platform/pckeys.h"
#include "settings/settings.h"
#include "screen/keyboard.h"
#include "screen/output.h"
#include "speller/dialog.h"
#include "speller/ignorelist.h"
#include "speller/speller_screen.h"
#include "support/keyscript.h"

namespace {

// The document holds exactly `text` (textStart is 1).
void loadText(const std::string& text, uint16_t capacity = DOC_CAPACITY_LARGE) {
    // The reset comes first so that nothing of the previous case's text or end position remains.
    // Byte i of the text goes to position 1 + i and textEnd is one past the last byte: "abc" fills
    // positions 1 to 3 and textEnd is 4. No layout pass runs here, so the positions in the tables
    // below can be counted straight from the strings.
    resetDocumentFolder(capacity);
    for (size_t i = 0; i < text.size(); ++i) setDocByte(static_cast<uint16_t>(1 + i), static_cast<uint8_t>(text[i]));
    documentBuffer.textEnd = static_cast<uint16_t>(1 + text.size());
}

// The text with the layout's soft breaks read as the spaces they stand for.
std::string documentText() {
    std::string text;
    // textEnd is exclusive, so an empty document gives an empty string.
    for (uint16_t p = documentBuffer.textStart; p < documentBuffer.textEnd; ++p) {
        const uint8_t b = docByte(p);
        text += static_cast<char>(b == SOFT_BREAK ? ' ' : b);
    }
    return text;
}

// The two words lie on either side of the longest word the speller takes, 22 letters, so together
// they pin the limit from both sides. The first one also ends in S, which decides what happens to
// an apostrophe placed after it.
const char* const LETTERS_22 = "COUNTERREVOLUTIONARIES";
const char* const LETTERS_23 = "ELECTROENCEPHALOGRAPHIC";

}  // namespace

// ---- extractWord ----

TEST(ExtractWord, RunsOfLettersAndApostrophes) {
    struct Case {
        std::string text;
        uint16_t pos;  // 1 is the first byte
        WordFound found;
        // The end is exclusive: in "the cat sat" the word cat fills positions 5 to 7 and is
        // reported as 5 and 8. When no word is found both values equal the position asked for, and
        // the word is empty.
        uint16_t start, end;
        std::string word;
    };
    // The literal is split because a hex escape takes every hex digit that follows; in one piece,
    // c and d would be read as part of the code. The code sits at position 3, so cd starts at 4.
    const std::string bold = "ab\xF8" "cd";
    // A trailing apostrophe belongs to the word only after an s, in either case: boys' keeps it,
    // while BOYZ' and hello' lose it. That is why 22 letters ending in V followed by a quote still
    // fit, ending at 30, but 22 letters ending in S plus an apostrophe make 23 characters and are
    // too long. A word that is too long still reports its start and end, with no text.
    const Case cases[] = {
        {"the cat sat", 6, WordFound::WORD, 5, 8, "cat"},       // inside a word
        {"the cat sat", 5, WordFound::WORD, 5, 8, "cat"},       // on its first letter
        {"the cat sat", 4, WordFound::WORD, 1, 4, "the"},       // on the blank after it
        {"the  cat", 5, WordFound::NONE, 5, 5, ""},             // a blank after a blank
        {"abc", 4, WordFound::WORD, 1, 4, "abc"},               // at the text end
        {"don't go", 1, WordFound::WORD, 1, 6, "don't"},        // a contraction is one word
        {"'tis", 1, WordFound::WORD, 2, 5, "tis"},              // leading apostrophes are skipped
        {"co-op", 1, WordFound::WORD, 1, 3, "co"},              // a hyphen splits
        {"co-op", 4, WordFound::WORD, 4, 6, "op"},
        {"1990s", 1, WordFound::NONE, 1, 1, ""},                // digits end words
        {"1990s", 5, WordFound::WORD, 5, 6, "s"},
        {bold, 1, WordFound::WORD, 1, 3, "ab"},                 // a format code splits
        {bold, 4, WordFound::WORD, 4, 6, "cd"},
        {"caf\x82s", 1, WordFound::WORD, 1, 4, "caf"},          // an accented letter splits
        {"'hello' x", 2, WordFound::WORD, 2, 7, "hello"},       // a closing quote is left out
        {"BOYZ' toys", 1, WordFound::WORD, 1, 5, "BOYZ"},
        {"the boys' toys", 6, WordFound::WORD, 5, 10, "boys'"}, // the possessive of a plural stays
        {"John's", 3, WordFound::WORD, 1, 7, "John's"},
        {"it''", 1, WordFound::WORD, 1, 3, "it"},
        {std::string(LETTERS_22) + " x", 1, WordFound::WORD, 1, 23, LETTERS_22},
        {std::string(LETTERS_23) + " x", 5, WordFound::TOO_LONG, 1, 24, ""},
        {"'hello ABCDEFGHIJKLMNOPQRSTUV'", 9, WordFound::WORD, 8, 30, "ABCDEFGHIJKLMNOPQRSTUV"},
        {std::string(LETTERS_22) + "'", 1, WordFound::TOO_LONG, 1, 24, ""},  // its apostrophe counts
    };
    for (const Case& c : cases) {
        loadText(c.text);
        const ExtractedWord w = extractWord(c.pos);
        EXPECT_EQ(w.found, c.found) << c.text << " at " << c.pos;
        EXPECT_EQ(w.word.start, c.start) << c.text << " at " << c.pos;
        EXPECT_EQ(w.word.end, c.end) << c.text << " at " << c.pos;
        EXPECT_EQ(std::string(w.word.text()), c.word) << c.text << " at " << c.pos;
    }
}

// A word is UPPER when all its letters are capitals, so a lone "I" is UPPER and not CAPITALISED.
// One small letter after a capital makes it CAPITALISED, as the s does in JOHN's, and a small
// first letter makes it LOWER whatever follows.
TEST(ExtractWord, CaseClassOfTheFirstLetterAndTheRest) {
    struct Case {
        const char* text;
        CaseClass caseClass;
    };
    const Case cases[] = {
        {"HELLO", CaseClass::UPPER}, {"Hello", CaseClass::CAPITALISED}, {"hELLO", CaseClass::LOWER},
        {"McDONALD", CaseClass::CAPITALISED}, {"BOYZ'", CaseClass::UPPER}, {"I", CaseClass::UPPER},
        {"JOHN's", CaseClass::CAPITALISED},
    };
    for (const Case& c : cases) {
        loadText(c.text);
        EXPECT_EQ(extractWord(1).word.caseClass, c.caseClass) << c.text;
    }
}

// ---- makeLookupKey and applyCasePattern ----

TEST(MakeLookupKey, UpperCaseWithoutThePossessiveEnding) {
    struct Case {
        const char* word;
        const char* key;
        PossessiveSuffix suffix;
    };
    // The ending is cut from the key but remembered as the suffix, so that applyCasePattern can
    // put it back on a replacement. Only 's at the end, or an apostrophe after a final s, is cut;
    // the apostrophes inside don't and rock'n'roll stay in the key. The word s' shows that a
    // single s is enough for the plural ending.
    const Case cases[] = {
        {"John's", "JOHN", PossessiveSuffix::SUFFIX_APOSTROPHE_S},
        {"Jonh's", "JONH", PossessiveSuffix::SUFFIX_APOSTROPHE_S},
        {"BOYS'", "BOYS", PossessiveSuffix::SUFFIX_APOSTROPHE},
        {"boys'", "BOYS", PossessiveSuffix::SUFFIX_APOSTROPHE},
        {"BOYZ", "BOYZ", PossessiveSuffix::SUFFIX_NONE},
        {"don't", "DON'T", PossessiveSuffix::SUFFIX_NONE},
        {"A's", "A", PossessiveSuffix::SUFFIX_APOSTROPHE_S},
        {"s'", "S", PossessiveSuffix::SUFFIX_APOSTROPHE},
        {"rock'n'roll", "ROCK'N'ROLL", PossessiveSuffix::SUFFIX_NONE},
        {"cat", "CAT", PossessiveSuffix::SUFFIX_NONE},
    };
    for (const Case& c : cases) {
        const LookupKey k = makeLookupKey(c.word);
        EXPECT_EQ(wordText(k.key), c.key) << c.word;
        EXPECT_EQ(k.suffix, c.suffix) << c.word;
    }
}

TEST(ApplyCasePattern, TheDocumentWordsCaseAndEnding) {
    struct Case {
        const char* dictionaryWord;
        CaseClass caseClass;
        PossessiveSuffix suffix;
        const char* replacement;
    };
    // This is the way back from makeLookupKey: Jonh's gives the key JONH and an 's ending, and the
    // suggestion JOHN with CAPITALISED and that ending becomes John's. The added s follows the
    // case class too, so UPPER gives JOHN'S. In a suggestion of two words only the very first
    // letter is a capital, and a suggestion in small letters is raised for UPPER.
    const Case cases[] = {
        {"JOHN", CaseClass::CAPITALISED, PossessiveSuffix::SUFFIX_APOSTROPHE_S, "John's"},
        {"JOHN", CaseClass::UPPER, PossessiveSuffix::SUFFIX_APOSTROPHE_S, "JOHN'S"},
        {"BOYS", CaseClass::UPPER, PossessiveSuffix::SUFFIX_APOSTROPHE, "BOYS'"},
        {"BOYS", CaseClass::LOWER, PossessiveSuffix::SUFFIX_APOSTROPHE, "boys'"},
        {"CAT", CaseClass::LOWER, PossessiveSuffix::SUFFIX_APOSTROPHE_S, "cat's"},
        {"DON'T", CaseClass::CAPITALISED, PossessiveSuffix::SUFFIX_NONE, "Don't"},
        {"FOR THE", CaseClass::CAPITALISED, PossessiveSuffix::SUFFIX_NONE, "For the"},
        {"the", CaseClass::UPPER, PossessiveSuffix::SUFFIX_NONE, "THE"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(applyCasePattern(c.dictionaryWord, c.caseClass, c.suffix).text(), c.replacement) << c.dictionaryWord;
    }
}

TEST(ApplyCasePattern, TheLongestSuggestionKeepsItsEnding) {
    // The result is two characters longer than the longest suggestion, so the buffer that
    // applyCasePattern returns must be larger than a suggestion slot. If it were not, the ending
    // of the longest words would be cut off.
    const std::string longest(SUGGESTION_SLOT_SIZE - 1, 'X');
    EXPECT_EQ(applyCasePattern(longest, CaseClass::UPPER, PossessiveSuffix::SUFFIX_APOSTROPHE_S).text(),
              longest + "'S");
}

// ---- the word count ----

TEST(CountWords, EveryRunOfLettersFromTheStart) {
    struct Case {
        std::string text;
        uint16_t words;
    };
    // The count follows the same splitting as extractWord: 'tis 1990s e-mail gives tis, s, e and
    // mail. Apostrophes without a letter beside them are no word.
    const Case cases[] = {
        {"one two\r", 2},
        {"   \r \r", 0},
        {"don't", 1},
        {"co-op", 2},
        {"x\xF8y", 2},
        {"'tis 1990s e-mail", 4},
        {std::string(LETTERS_23) + " and " + LETTERS_22, 3},  // too long still counts
        {"''' --- ''", 0},
    };
    // No dictionary is opened in this test, so counting has to work without any lookup. One
    // backend serves all the cases, which lets a single check after the loop cover the beeps of
    // every one of them.
    host::HeadlessBackend backend;
    host::useBackend(&backend);
    for (const Case& c : cases) {
        loadText(c.text);
        const SpellerOutcome out = runSpeller(COUNT_WORDS, documentBuffer.textStart);
        EXPECT_EQ(out.result, SpellerResult::DONE) << c.text;
        EXPECT_EQ(out.wordCount, c.words) << c.text;
    }
    EXPECT_EQ(backend.bells(), 0u);
}

// ---- the ignore list ----

TEST(IgnoreList, RemembersUntilItsAreaIsFull) {
    // The list is shared by the whole program, so it has to be emptied first; entries left from
    // elsewhere would upset the exact count below.
    clearIgnoreList();
    EXPECT_FALSE(ignoreListHas(spellerWord("TEH")));
    ASSERT_TRUE(rememberIgnoredWord(spellerWord("TEH")));
    EXPECT_TRUE(ignoreListHas(spellerWord("TEH")));
    // Neither a shorter nor a longer word than the stored one may match, so entries have to be
    // compared over their whole length.
    EXPECT_FALSE(ignoreListHas(spellerWord("TE")));
    EXPECT_FALSE(ignoreListHas(spellerWord("TEHS")));

    // Keys of 22 letters take 23 bytes each; the area ends one short of the next.
    unsigned added = 1;
    // The first two letters count up like digits in base 26, which gives 676 different keys, more
    // than the area can hold. No key repeats before the list is full.
    std::string key(MAX_WORD_LETTERS, 'A');
    for (;; ++added) {
        key[0] = static_cast<char>('A' + added % 26);
        key[1] = static_cast<char>('A' + added / 26 % 26);
        if (!rememberIgnoredWord(spellerWord(key))) break;
    }
    // The count starts at 1 for TEH, and the refused key is not counted. Of the area, one byte
    // goes to the closing zero and four to TEH with its own terminator; the rest is divided by 23.
    // With 4030 bytes in use that is 175 long keys, so 176 words in all.
    EXPECT_EQ(added, 1u + (IGNORE_LIST_AREA - 1u - 4u) / 23u);
    EXPECT_LE(ignoreList.used, IGNORE_LIST_AREA);
    // The closing zero is included in the used count and must still be the last byte after a
    // refusal.
    EXPECT_EQ(ignoreList.bytes[ignoreList.used - 1], 0);
    EXPECT_TRUE(ignoreListHas(spellerWord("TEH")));
    // The refused key must leave nothing behind: it is not found, and the words stored before it
    // still are.
    EXPECT_FALSE(ignoreListHas(spellerWord(key)));
    // A short key still fits where a long one did not (4030 bytes are used).
    EXPECT_TRUE(rememberIgnoredWord(spellerWord("QQ")));
    EXPECT_TRUE(ignoreListHas(spellerWord("QQ")));
}

// ---- the dialog's keys ----

class SpellerDialog : public ::testing::Test {
protected:
    // The screen is filled last, after the resets, so that every cell starts as a blank with
    // attribute 07. The highlight checks rely on that starting value.
    void SetUp() override {
        host::useBackend(&backend);
        resetScreen();
        resetKeyboard();
        resetSpellerScreen();
        resetSpellerCheck();
        resetSettings();
        for (int i = 0; i < host::SCREEN_CELLS; ++i) host::videoMemory()[i] = host::Cell{' ', 0x07};
    }
    void keys(const std::string& script) { testsupport::pushScript(backend, testsupport::parseKeyScript(script)); }
    static uint8_t attributeAt(int row, int column) {
        return host::videoMemory()[row * host::SCREEN_COLUMNS + column].attribute;
    }
    host::HeadlessBackend backend;
};

TEST_F(SpellerDialog, ChoiceListWrapsOverTheEntriesAndOptions) {
    const DialogOrigin origin{4, 51};
    struct Case {
        uint8_t listCount;
        uint8_t initial;
        const char* keys;
        uint8_t choice;
        unsigned bells;
    };
    // Entries are numbered from 1 and the options from 10, so I, A and T are 10, 11 and 12. Down
    // moves through both as one ring: with three entries, six presses go 2, 3, 10, 11, 12 and back
    // to 1. A hot letter chooses at once without Enter, while a digit such as 4 is only another
    // wrong key.
    const Case cases[] = {
        {3, 1, "<Enter>", 1, 0},
        {3, 1, "<Down><Down><Down><Enter>", 10, 0},         // the last entry leads to the first option
        {3, 1, "<Up><Enter>", 12, 0},                       // row 1 leads to the last option
        {3, 10, "<Left><Enter>", 3, 0},                     // the first option back to the last entry
        {3, 12, "<Right><Enter>", 1, 0},                    // the last option on to row 1
        {3, 1, "<6xDown><Enter>", 1, 0},                    // one full round
        {3, 1, "t", 12, 0},                                 // hot letters, either case
        {3, 1, "A", 11, 0},
        {3, 1, "x4<Enter>", 1, 2},                          // other keys beep
        {3, 2, "<Esc>", CHOICE_ESC, 0},
        {0, 10, "<Up><Enter>", 12, 0},                      // no list: the options only
        {0, 10, "<3xDown><Enter>", 10, 0},
        {0, 12, "<Down><Enter>", 10, 0},
    };
    for (const Case& c : cases) {
        const unsigned bellsBefore = backend.bells();
        keys(c.keys);
        EXPECT_EQ(chooseInBox("IAT", 8, c.listCount, 3, origin, c.initial), c.choice) << c.keys;
        EXPECT_EQ(backend.bells() - bellsBefore, c.bells) << c.keys;
        // Every key must have been used, or the rest would run into the next case.
        EXPECT_EQ(backend.keysLeft(), 0u) << c.keys;
        // The chosen line stays highlighted after the choice is returned, so all rows are put back
        // to normal before the next case.
        for (int row = 0; row < 16; ++row) unhighlightLine(origin, static_cast<uint8_t>(row));
    }
}

TEST_F(SpellerDialog, TheChosenLineIsShownInReverse) {
    const DialogOrigin origin{4, 1};
    keys("<Down><Down><snap><Enter>");
    // With two entries the highlight goes from 1 to 2 and on to 10, the first option. Number n
    // stands in box row n + 2, so that option is in box row 12, which is screen row 16 for a box
    // at row 4.
    EXPECT_EQ(chooseInBox("IAT", 8, 2, 3, origin, 1), 10);
    // Box row 12 (the first option), box columns 2..25, reversed from 07 to 70.
    EXPECT_EQ(attributeAt(16, 3), 0x70);
    EXPECT_EQ(attributeAt(16, 26), 0x70);
    // The columns directly outside the bar keep their attribute, so the highlight must not spill
    // onto the frame.
    EXPECT_EQ(attributeAt(16, 2), 0x07);
    EXPECT_EQ(attributeAt(16, 27), 0x07);
    EXPECT_EQ(attributeAt(4 + 3, 3), 0x07);  // the entries the highlight passed
    EXPECT_EQ(attributeAt(4 + 4, 3), 0x07);
    // Foreground and background halves change places. For 9F the plain swap would be F9, whose top
    // bit means blinking, so that bit is dropped and 79 remains.
    EXPECT_EQ(reverseAttribute(0x17), 0x71);
    EXPECT_EQ(reverseAttribute(0x9F), 0x79);  // no blink bit
}

TEST_F(SpellerDialog, WordEditorRules) {
    // The pushed rectangle gives the editor its dialog origin, row 4 and column 51; the next test
    // reads the same values back.
    ASSERT_TRUE(pushScreenRect(4, 51, 0, 0));
    struct Case {
        const char* initial;
        const char* keys;
        bool accepted;
        std::string text;
        unsigned bells;
    };
    // The cursor starts behind the last letter, so two backspaces turn Jonh into Jo. Keys that
    // cannot move or delete beep: in the ab case Left and Backspace at the start and Right and Del
    // at the end make four. The text given for a case that ends with Esc is not compared.
    const Case cases[] = {
        {"Jonh", "<Enter>", true, "Jonh", 0},
        {"Jonh", "<BS><BS>hn<Enter>", true, "John", 0},
        {"Jonh", "<Left><Left>x<Enter>", true, "Joxnh", 0},
        {"Jonh", "<Home>' x<Enter>", true, "xJonh", 2},       // only a letter goes first
        {"Jonh", "<End> cat's<Enter>", true, "Jonh cat's", 0}, // blank and apostrophe after it
        {"teh", "-1.<Enter>", true, "teh", 3},                 // nothing else
        {"teh", "<Home><Del><Right><Del><Enter>", true, "e", 0},
        {"ab", "<Home><Left><End><Right><Home><BS><End><Del><Enter>", true, "ab", 4},
        {"teh", "<Home><3xDel><Enter><Esc>", false, "", 1},   // an empty word is refused
        {"teh", "the<Esc>", false, "tehthe", 0},
        {LETTERS_22, "s<Enter>", true, LETTERS_22, 1},         // 22 characters at most
    };
    for (const Case& c : cases) {
        const unsigned bellsBefore = backend.bells();
        keys(c.keys);
        const EditedWord edited = editWord(c.initial, " ", EDIT_WORD_TEXT, 12);
        EXPECT_EQ(edited.accepted, c.accepted) << c.initial << " " << c.keys;
        if (c.accepted) {
            EXPECT_EQ(std::string(edited.text()), c.text) << c.initial << " " << c.keys;
        }
        EXPECT_EQ(backend.bells() - bellsBefore, c.bells) << c.initial << " " << c.keys;
        EXPECT_EQ(backend.keysLeft(), 0u) << c.keys;
    }
}

TEST_F(SpellerDialog, UpOrDownLeaveTheEditorForTheChoiceList) {
    ASSERT_TRUE(pushScreenRect(4, 51, 0, 0));
    // This cell lies in the area the editor draws over. The reference points straight into video
    // memory, so reading it after the editor has closed shows whether the screen below was put
    // back.
    host::Cell& underTheBox = host::videoMemory()[20 * host::SCREEN_COLUMNS + 60];
    underTheBox = host::Cell{'Q', 0x07};
    keys("ab<Up>");
    EXPECT_FALSE(editWord("x", " ", EDIT_WORD_TEXT, 12).accepted);
    // The Up key closes the editor and is then handed back, so the next read gets it again and the
    // choice list can act on it. The letters typed before it are given up.
    EXPECT_TRUE(isExtendedStroke(readSpellerKey(), host::scan::UP));
    EXPECT_EQ(underTheBox.character, 'Q');
    // The editor's own rectangle is gone again, and the origin is that of the dialog around it.
    EXPECT_EQ(dialogOrigin().row, 4);
    EXPECT_EQ(dialogOrigin().column, 51);
}

// ---- replacing a word ----

class ReplaceWord : public SpellerDialog {
protected:
    void SetUp() override {
        // This override hides the fixture's own set-up, so it must call it, and first: that is
        // where the backend is installed and the screen and keyboard are reset.
        SpellerDialog::SetUp();
        resetDocumentFolder();
        saveView();
    }
};

TEST_F(ReplaceWord, LongerAndShorterWordsMoveTheRest) {
    struct Case {
        const char* text;
        uint16_t start, oldLength;
        const char* replacement;
        const char* result;
    };
    // Start counts from 1 and the old length takes in the whole word with its ending, six bytes
    // for Jonh's. The cases cover equal length, growth by four, shrinking by two, and a word at
    // the very end with no text behind it to move.
    const Case cases[] = {
        {"a teh b", 3, 3, "the", "a the b"},
        {"a teh b", 3, 3, "the cat", "a the cat b"},
        {"a tehhh b", 3, 5, "the", "a the b"},
        {"Jonh's x", 1, 6, "John's", "John's x"},
        {"end teh", 5, 3, "theme", "end theme"},
    };
    for (const Case& c : cases) {
        loadText(c.text);
        saveView();
        ASSERT_TRUE(replaceWord(c.start, c.oldLength, c.replacement)) << c.text;
        EXPECT_EQ(documentText(), c.result) << c.text;
        EXPECT_TRUE(invariantsHold()) << invariantFailure();
    }
}

TEST_F(ReplaceWord, NoRoomLeavesTheTextAsItWas) {
    // Three bytes free: growing by one would leave two, which is refused.
    std::string text(DOC_CAPACITY_SMALL - 4, 'x');
    // A one-letter word and a blank open the text, so replacing one byte at position 1 by two is a
    // growth of exactly one.
    text[0] = 'a';
    text[1] = ' ';
    loadText(text, DOC_CAPACITY_SMALL);
    saveView();
    // The refusal waits for a key, so Enter is queued beforehand; the checks on the beep and on
    // lastKey show that the message came up and was answered.
    keys("<Enter>");
    EXPECT_FALSE(replaceWord(1, 1, "ab"));
    EXPECT_TRUE(documentText() == text);  // (too long to print)
    EXPECT_EQ(backend.bells(), 1u);
    EXPECT_EQ(lastKey, KEY_ENTER);
    // One byte shorter, the same growth leaves three bytes free: allowed.
    loadText(text.substr(1), DOC_CAPACITY_SMALL);
    saveView();
    // The first byte is now the blank, since the text was shortened at its front. Only the lengths
    // matter here: textEnd goes from four below the capacity to three below it.
    EXPECT_TRUE(replaceWord(1, 1, "ab"));
    EXPECT_EQ(documentBuffer.textEnd, DOC_CAPACITY_SMALL - 3);
}
