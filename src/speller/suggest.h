// The suggestions for a misspelled word: the words of the dictionary that
// differ from it by little (an exchange, a replaced, inserted or missing
// letter, or a close score), and the word split in two. All of the
// speller's candidate lists go through addSuggestion, which keeps the best
// eight in the SuggestionList.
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
// Fills the SuggestionList for an upper-case key. Reads the key's letter
// section and the additions up to its initial; keys pressed meanwhile are
// read and, except I, i and Esc, thrown away. A key of fewer than 3 letters
// gets none. May throw SpellerAbandoned when the dictionary cannot be read.
SuggestionsResult generateSuggestions(const SpellerWord& key);
