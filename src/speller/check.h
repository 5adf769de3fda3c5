// Checking the document: the speller's one entry for its five functions (a
// word at the cursor, the whole document, the thesaurus, the word count and
// the word search), the words it takes from the text, the lookup key with
// its possessive ending, the case pattern of a replacement, and putting a
// replacement into the document.
#pragma once
#include <cstdint>
#include <string_view>

#include "speller/dictionary.h"

enum SpellerMode : uint8_t {
    CHECK_WORD = 0,      // the word at the cursor (Alt-S)
    CHECK_DOCUMENT = 1,  // every word from the start position on
    THESAURUS_WORD = 2,  // the word at the cursor to the thesaurus (Alt-T)
    COUNT_WORDS = 3,     // counts the words; no dictionary, no screen output
    WORD_SEARCH = 4,     // the word-search dialog on the word at the cursor (Alt-W)
};

// ---- words of the document ----
// A word is a run of ASCII letters and apostrophes that begins with a letter.

enum class CaseClass : uint8_t {
    UPPER,        // first letter upper case, no lower-case letter after it
    CAPITALISED,  // first letter upper case, some lower-case letter after it
    LOWER,        // first letter lower case
};

constexpr bool isAsciiLetter(uint8_t b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }
constexpr uint8_t APOSTROPHE = 0x27;

struct DocumentWord {
    uint16_t start = 0;
    uint16_t end = 0;  // exclusive
    uint8_t length = 0;
    uint8_t letters[MAX_WORD_LETTERS] = {};  // as they stand in the text
    CaseClass caseClass = CaseClass::LOWER;
    std::string_view text() const { return {reinterpret_cast<const char*>(letters), length}; }
};

enum class WordFound : uint8_t {
    NONE,      // no word here; end is where the search stopped
    WORD,      // a word with its copy
    TOO_LONG,  // more than 22 characters: start and end only
};
struct ExtractedWord {
    WordFound found = WordFound::NONE;
    DocumentWord word;
};
// The word that contains pos or ends just before it. Apostrophes in front of
// the first letter are not part of it; a closing apostrophe that does not
// follow an S is left out of it too (the quote of 'hello'), so a replacement
// keeps it.
ExtractedWord extractWord(uint16_t pos);
// The same for a text outside the document (the command line's speller):
// positions from 0, at most TEXT_WORDS_MAX bytes of it looked at.
constexpr uint16_t TEXT_WORDS_MAX = 65535;
ExtractedWord extractWordInText(std::string_view text, uint16_t pos);

// ---- the lookup key ----
enum class PossessiveSuffix : uint8_t {
    SUFFIX_NONE,
    SUFFIX_APOSTROPHE_S,  // JOHN'S: the key is JOHN
    SUFFIX_APOSTROPHE,    // BOYS': the key is BOYS
};
struct LookupKey {
    SpellerWord key;  // upper case
    PossessiveSuffix suffix = PossessiveSuffix::SUFFIX_NONE;
};
LookupKey makeLookupKey(std::string_view word);

// ---- replacements ----
// A dictionary word of up to 24 characters with a possessive ending.
constexpr int REPLACEMENT_MAX = 26;
struct ReplacementText {
    uint8_t length = 0;
    uint8_t letters[REPLACEMENT_MAX] = {};
    std::string_view text() const { return {reinterpret_cast<const char*>(letters), length}; }
};
// The dictionary word in the case of the document word, with its possessive
// ending put back.
ReplacementText applyCasePattern(std::string_view dictionaryWord, CaseClass caseClass, PossessiveSuffix suffix);
// Replaces the oldLength bytes at start by the new text and redraws from
// there. When the text would grow past the room there is (2 bytes must stay
// free), nothing changes: the message, a wait for Enter or Esc (in lastKey),
// and false.
[[nodiscard]] bool replaceWord(uint16_t start, uint16_t oldLength, std::string_view newText);

// ---- suggestions ----
// Filled by the suggestion search; the dialog shows them in this order.
constexpr int SUGGESTION_LIST_SIZE = 8;
constexpr int SUGGESTION_SLOT_SIZE = 25;  // a length byte and up to 24 characters
struct SuggestionList {
    uint8_t count;                            // 0..8
    int8_t priority[SUGGESTION_LIST_SIZE];    // descending, in display order
    uint8_t slotOf[SUGGESTION_LIST_SIZE];     // which slot each entry uses
    uint8_t slots[SUGGESTION_LIST_SIZE][SUGGESTION_SLOT_SIZE];
};
extern SuggestionList suggestionList;
// The word of entry i (0-based) in display order; empty outside the list.
std::string_view suggestionWord(uint8_t i);
void clearSuggestionList();

// ---- the run ----
enum class SpellerResult : uint8_t { DONE, CANCELLED };
struct SpellerOutcome {
    SpellerResult result = SpellerResult::DONE;
    uint16_t lastWordEnd = 0;  // end of the last word handled
    uint16_t wordCount = 0;    // words met (the count of COUNT_WORDS)
};
// The gap must be closed, the dictionary directory current and the speller
// initialised (except for COUNT_WORDS); the caller redraws the document
// afterwards and treats CANCELLED like the Esc key.
SpellerOutcome runSpeller(SpellerMode mode, uint16_t start);

struct SpellerRun {
    SpellerMode mode;
    uint16_t wordCount;
    uint8_t lastPercent;  // NO_PERCENT until the first progress is shown
    ReplacementText replacement;
};
constexpr uint8_t NO_PERCENT = 255;
extern SpellerRun spellerRun;

// Puts the check's records back as a fresh program has them.
void resetSpellerCheck();
