// The thesaurus: the synonyms of the word at the cursor, grouped by part of
// speech in a box under the document; the user moves among them, takes one
// for the document word (in that word's case and with its possessive
// ending), or looks up the synonyms of a synonym.
#pragma once
#include <cstdint>

#include "speller/check.h"
#include "thesaurus/thesaurus_file.h"

enum class ThesaurusResult : uint8_t { REPLACE, DONE, CANCELLED };
struct ThesaurusOutcome {
    ThesaurusResult result = ThesaurusResult::DONE;
    ReplacementText replacement;  // for REPLACE: the text to put in the document word's place
};

// key: the lookup key of the document word (upper case, possessive ending
// removed); word: its place in the text, highlighted while the synonyms are
// shown. Runs inside the speller (it may throw SpellerAbandoned when the
// dictionary cannot be read); the caller makes the replacement.
ThesaurusOutcome runThesaurus(const SpellerWord& key, const DocumentWord& word, CaseClass caseClass,
                              PossessiveSuffix suffix);

// The ordinal of the key, searched in the main dictionary only (words of
// UPDATE.QLN have no ordinals). May throw SpellerAbandoned.
[[nodiscard]] bool findInMainDictionary(const SpellerWord& key, uint16_t& ordinal);

// Where a synonym stands in the box once laid out.
struct SynonymPlace {
    uint8_t row;
    uint8_t column;
    uint8_t length;
};
struct ThesaurusDisplay {
    SynonymPlace places[THES_MAX_SYNONYMS];
    uint8_t shown;     // synonyms laid out; those after them did not fit the box
    uint8_t rows;      // body rows
    uint8_t selected;  // in list order
};
extern ThesaurusDisplay thesaurusDisplay;

// Lays out the looked-up synonyms after "KEY: ". The measuring pass draws
// nothing, starts at row 1, column 0, and decides how many fit the box; the
// drawing pass writes them from row 8, column 4. Gives the number of rows.
uint8_t layoutSynonyms(const SpellerWord& key, bool drawing);

// A fresh program's thesaurus records.
void resetThesaurus();
