// Reading THES.QLN: the block index, a word's record and its synonym list,
// and the words of the synonyms, from the record area (spelled words) or
// from the dictionary (words named by their ordinals). Every offset and
// length comes from a file that may be damaged: a read that finds nothing,
// or data that do not agree, is reported as CANNOT_FIND and never reads or
// writes outside the buffers.
#pragma once
#include <cstdint>
#include <string_view>

#include "thesaurus/thesaurus_format.h"

constexpr uint16_t THES_INDEX_BUFFER_SIZE = THES_MIN_FILE_SIZE;  // the index, then the synonyms' letters
constexpr uint16_t THES_READ_SIZE = 512;
constexpr uint16_t NO_TEXT = 0xFFFF;
constexpr const char* THESAURUS_NAME = "THES.QLN";

enum class ThesaurusStatus : uint8_t {
    FOUND,
    NOT_FOUND,    // the word has no list, or nothing in it but itself
    CANNOT_FIND,  // the file cannot be opened or read, or its data do not agree
};

// The file read sequentially through one 512-byte buffer.
struct ThesaurusReader {
    uint8_t buffer[THES_READ_SIZE];
    uint16_t fill;
    uint16_t position;
    bool failed;  // a seek failed or a read found nothing: every byte after reads as 0
};

// A synonym by identifier: what the record area says about it.
struct SortedSynonym {
    uint16_t id;
    uint16_t ordinal;       // a dictionary word's; 0 for a spelled word
    uint16_t textPosition;  // its length byte in the text buffer, NO_TEXT until stored
    bool hasOwnList;
};

// A synonym in list order, as the display uses it.
struct ListedSynonym {
    uint16_t entry;  // identifier and group flag as stored
    uint16_t textPosition;
    bool hasOwnList;
};

struct ThesaurusLookup {
    // The header and block index as read; then the synonyms' letters, each
    // a length byte and the characters.
    uint8_t indexBuffer[THES_INDEX_BUFFER_SIZE];
    uint16_t textUsed;
    uint32_t recordAreaOffset;
    uint32_t listAreaOffset;
    uint16_t blockCount;
    ThesaurusReader reader;
    uint16_t ownId;    // the looked-up word's thesaurusId
    uint16_t ordinal;  // and its dictionary ordinal
    uint8_t count;     // synonyms kept, the word's own entry left out
    uint16_t entries[THES_MAX_SYNONYMS];  // in list order
    SortedSynonym sorted[THES_MAX_SYNONYMS];  // ascending identifiers
    ListedSynonym listed[THES_MAX_SYNONYMS];
};
extern ThesaurusLookup thesaurusLookup;

struct ThesaurusEntryRef {
    ThesaurusStatus status = ThesaurusStatus::NOT_FOUND;
    uint16_t id = 0;
    uint16_t listOffset = 0;
};

// Opens THES.QLN when it is not open or REOPEN_THES asks for it; false when
// it cannot be opened.
[[nodiscard]] bool openThesaurusIfNeeded();
// Reads the first 2,048 bytes: the two offsets and the block index.
[[nodiscard]] bool readThesaurusIndex();
// The record of the word with this ordinal that carries a list.
ThesaurusEntryRef findThesaurusEntry(uint16_t ordinal);
// The entries of the list, the word's own entry (ownId) left out, in list
// order and by identifier. At most 128 are kept; a longer list is cut.
ThesaurusStatus readSynonymList(uint16_t listOffset, uint16_t ownId);
// One pass over the record area: the ordinal and own-list flag of every
// dictionary word, the letters of every spelled word.
ThesaurusStatus resolveSynonyms();
// The dictionary words' letters (lower case) into the text buffer, and
// every entry in list order given its text. The list ends before the first
// entry whose text found no room. May throw SpellerAbandoned (the
// dictionary could not be read).
ThesaurusStatus attachSynonymTexts();

// All of it for the word with this ordinal: the file opened, the index
// read, the word's list found, its synonyms resolved and given their texts.
ThesaurusStatus lookUpSynonyms(uint16_t ordinal);

// The text of listed synonym i (empty outside the list).
std::string_view synonymText(uint8_t i);

// Closes THES.QLN if it is open.
void closeThesaurusFile();
// A fresh program's lookup records (closes nothing: the file layer's own
// reset does that).
void resetThesaurusLookup();
