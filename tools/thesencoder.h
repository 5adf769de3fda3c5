// Builds THES.QLN from headwords and their synonym groups: the records of
// every word involved (dictionary words by their DICT.QLN ordinals, other
// words spelled out), the block index, and one synonym list per headword.
// Used by mkthes and by the tests and fuzz seeds, which build small
// thesauri the same way.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "thesaurus/thesaurus_format.h"

// One part-of-speech group of a headword's list. Words are upper case; a
// word of the dictionary is stored by its ordinal, any other word (a phrase,
// say) by its letters, in lower case.
struct ThesaurusGroup {
    uint8_t partOfSpeech = PART_NONE;  // PART_NONE, PART_NOUN, PART_VERB, PART_ADJECTIVE
    std::vector<std::string> words;
};

// A dictionary word with its groups. Every group but the last must hold at
// least two words: a group's first entry carries its part of speech, so a
// one-word group cannot also mark where it ends.
//
// Sharers are dictionary words that show this same list as theirs: the
// list holds the headword's own entry, which a sharer sees in place of its
// own (a sharer outside the list sees the whole of it, the headword last),
// so one stored list serves every member of a group of synonyms. A sharer
// is not a headword and shares one list only.
struct ThesaurusHeadword {
    std::string word;
    std::vector<ThesaurusGroup> groups;
    std::vector<std::string> sharers = {};  // words that show this one's list
};

struct ThesaurusStatistics {
    size_t records = 0;
    size_t dictionaryRecords = 0;  // advance records included
    size_t advanceRecords = 0;     // records only there to bridge a long ordinal gap
    size_t spelledRecords = 0;
    size_t lists = 0;              // stored lists
    size_t sharedLists = 0;        // records that show another word's stored list
    size_t listEntries = 0;        // the words' own entries included
    size_t blocks = 0;
    size_t recordAreaBytes = 0;    // with its end byte
    size_t fileBytes = 0;
};

struct ThesaurusEncoderOptions {
    size_t blockRecords = 0;  // records a block; 0: the fewest that keep the index in its 340 entries (at least 16)
};

// dictionaryWords: the words of DICT.QLN in ordinal order (the first has
// ordinal 1). Headwords must be dictionary words, each once, never in their
// own groups. On failure `error` says why (a limit of the format, or input
// that breaks a rule above) and `file` is left empty.
[[nodiscard]] bool encodeThesaurus(const std::vector<std::string>& dictionaryWords,
                                   const std::vector<ThesaurusHeadword>& headwords, std::vector<uint8_t>& file,
                                   ThesaurusStatistics& statistics, std::string& error,
                                   const ThesaurusEncoderOptions& options = {});
