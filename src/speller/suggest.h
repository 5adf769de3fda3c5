// The suggestions for a misspelled word: the words of the dictionary that
// differ from it by little (an exchange, a replaced, inserted or missing
// letter, or a close score), the word split in two, and then the nearest
// words of the whole dictionary by a weighted edit distance, so that a word
// with several errors, or a wrong first letter, still finds its word. All of
// the speller's candidate lists go through addSuggestion, which keeps the
// best eight in the SuggestionList.
#pragma once
#include <cstdint>
#include <string_view>

#include "speller/check.h"
#include "speller/dictionary.h"

// ---- priorities ----
constexpr int8_t PRIORITY_SAME = 127;       // the candidate is the key
constexpr int8_t PRIORITY_EXCHANGED = 126;  // two neighbouring letters exchanged; the key split in two
constexpr int8_t PRIORITY_REPLACED = 125;   // one letter replaced
constexpr int8_t PRIORITY_ONE_LETTER = 124; // one letter inserted or left out
constexpr int NO_SUGGESTION = -1;           // a score that is not suggested

// Inserts the word before the first entry of lower priority (signed), so
// the list stays in descending priority with equal priorities in the order
// they came; the ninth entry falls off. With no lower entry the word is
// appended while there is room, else dropped. Words are cut to 24 letters.
void addSuggestion(std::string_view word, int8_t priority);

// How many letters a candidate's length may differ from a key's.
uint8_t lengthTolerance(uint8_t keyLength);

// The priority of candidate against key (both upper case), or NO_SUGGESTION.
// Equal letters are counted from the front and then, after the first
// difference, from the back; the letters left over in the middle decide.
int scoreCandidate(std::string_view key, std::string_view candidate);

// Moves a scan that has seen enough of its part on: from the main
// dictionary to the additions, from the additions to the end.
void advanceScanState();

enum class SuggestionsResult : uint8_t {
    DONE,         // the SuggestionList holds what was found (maybe nothing)
    INTERRUPTED,  // the user pressed I, i or Esc; the key is pushed back
};
// The designed candidates of an upper-case key into the SuggestionList:
// reads the key's letter section and the additions up to its initial, then
// adds the splits. Keys pressed meanwhile are read and, except I, i and Esc,
// thrown away. A key of fewer than 3 letters gets none. May throw
// SpellerAbandoned when the dictionary cannot be read.
SuggestionsResult scanSuggestions(const SpellerWord& key);

// The suggestions the dialog shows: scanSuggestions' strongest candidates
// (priorities 124 to 127, the splits among them) first, in their order; the
// rest of the eight places go to the nearest words by the weighted edit
// distance below, taken from the whole dictionary and the additions (a
// wrong first letter included) and from the scan's weaker candidates, best
// first, none twice. The near words get priorities below 124, descending.
SuggestionsResult generateSuggestions(const SpellerWord& key);

// ---- nearness ----
// A weighted edit distance in tenths of an edit: a letter replaced costs
// 10, 7 when the two are neighbours on the keyboard or both vowels; a letter
// inserted or left out 10, 5 when it doubles the letter beside it (or is one
// of a pair), 4 for an apostrophe; two neighbouring letters exchanged 6; a
// wrong first letter 3 more, since people seldom miss the first. Costs over
// `budget` are not told apart: any of them gives budget + 1.
int nearnessCost(std::string_view key, std::string_view candidate, int budget);
// The largest cost still suggested for a key of this length.
int nearnessBudget(size_t keyLength);
