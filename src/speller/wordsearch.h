// The word search (Alt-W): its dialog on the word at the cursor, and the
// three searches it offers, each filling the SuggestionList from the
// dictionary: by a pattern with wildcards, by sound, and by the same letters
// in another order.
#pragma once
#include <cstdint>
#include <string_view>

#include "speller/check.h"
#include "speller/dictionary.h"

// ---- wildcards ----
// "?" stands for exactly one character, "*" and "=" for any run, the empty
// one included. With no run the word has the pattern's length and agrees
// position by position; with runs, the pattern before the first run must
// begin the word and the pattern after the last run must end it (the two
// may share letters of a short word; what lies between runs is not looked at).
bool wildcardMatch(std::string_view pattern, std::string_view word);

struct WildcardPage {
    uint8_t count = 0;         // entries in the SuggestionList
    bool moreMatches = false;  // an eighth match is held for the next page
};
// The first page of matches, or the next one after a page that had more:
// up to 7 words in the order found. The next page goes on from where the
// dictionary scan stopped, so nothing may read the dictionary in between.
WildcardPage wildcardSearch(const SpellerWord& pattern, bool nextPage);

// ---- anagrams ----
// Words of the key's length with the same characters as often as in the
// key (the key itself when it is a word); the first 8 found.
uint8_t anagramSearch(const SpellerWord& key);

// ---- sound-alikes ----
// A unit is a letter A-Z or one of 95 letter groups that often stand for
// one sound (CH, PH, EAU, TCH and so on).
constexpr int LETTER_UNIT_COUNT = 26;
constexpr int GROUP_UNIT_COUNT = 95;
constexpr int PHONETIC_UNIT_COUNT = LETTER_UNIT_COUNT + GROUP_UNIT_COUNT;
constexpr int MAX_UNIT_LETTERS = 4;
// The units a word's letters begin with at a position, shortest first.
struct UnitsAt {
    uint8_t count = 0;
    uint8_t unit[MAX_UNIT_LETTERS] = {};
    uint8_t length[MAX_UNIT_LETTERS] = {};
};
UnitsAt unitsAt(std::string_view letters, size_t position);
// The letters of a unit.
std::string_view unitText(uint8_t unit);
// May the two units stand for the same sound?
bool unitsSoundAlike(uint8_t a, uint8_t b);

// Every way of cutting the key into units, as a tree from the root (node 0):
// a node is one unit at one depth, its children the units that can follow
// in the order first found. Links of 0 mean none.
constexpr int PHONETIC_TRIE_NODES = 255;  // the root included
struct PhoneticNode {
    uint8_t depth;
    uint8_t unit;
    uint8_t firstChild;
    uint8_t nextSibling;
};
struct PhoneticTrie {
    uint16_t count = 0;
    PhoneticNode nodes[PHONETIC_TRIE_NODES] = {};
};
// False when the key needs more nodes than the tree has (or has no letters).
[[nodiscard]] bool buildPhoneticTrie(std::string_view key, PhoneticTrie& trie);
constexpr int NO_PHONETIC_MATCH = -1;
// The first cut of the word found unit by unit along a path from the root to
// a leaf of the tree, each unit equal to or sounding like the tree's:
// 1 + 2 x the units that are equal; or NO_PHONETIC_MATCH. Apostrophes are
// passed over, in the key as in the word.
int phoneticMatch(const PhoneticTrie& trie, std::string_view word);
// The words that sound like the key, best scores first.
uint8_t phoneticSearch(const SpellerWord& key);

// ---- the dialog ----
struct WordSearchOutcome {
    bool replace = false;  // false: cancelled with Esc
    ReplacementText replacement;
};
// The word-search dialog on the document word (which may be empty): the
// user picks a search, edits its word and chooses a word from the list,
// which comes back in the case pattern of the search word as typed. May
// throw SpellerAbandoned when the dictionary cannot be read.
WordSearchOutcome runWordSearch(const DocumentWord& word);

// Puts the word search's records back as a fresh program has them.
void resetWordSearch();
