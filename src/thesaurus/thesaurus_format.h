// The layout of THES.QLN: header fields, record and list-entry bits, and the
// limits of the tables that hold them. Shared by the reader and the builder
// in tools/, so both always agree on the format.
//
//   0       u32 recordAreaOffset (at most 2,048)
//   4       u32 listAreaOffset
//   8       block index: 6-byte entries in ascending ordinal order
//   recordAreaOffset   records, the area ended by a header byte 0x00
//   listAreaOffset     synonym lists of u16 entries
//
// All numbers are little-endian; the file is at least 2,048 bytes long.
#pragma once
#include <cstdint>

// ---- header and block index ----
constexpr uint32_t THES_RECORD_AREA_FIELD = 0;  // u32
constexpr uint32_t THES_LIST_AREA_FIELD = 4;    // u32
constexpr uint32_t THES_INDEX_OFFSET = 8;
constexpr uint32_t THES_MIN_FILE_SIZE = 2048;   // also the largest recordAreaOffset
constexpr uint32_t THES_INDEX_ENTRY_SIZE = 6;   // u16 first id, u16 ordinal base, u16 offset
constexpr uint32_t THES_INDEX_ID_FIELD = 0;
constexpr uint32_t THES_INDEX_BASE_FIELD = 2;
constexpr uint32_t THES_INDEX_OFFSET_FIELD = 4;  // from recordAreaOffset
constexpr uint32_t THES_MAX_BLOCKS = (THES_MIN_FILE_SIZE - THES_INDEX_OFFSET) / THES_INDEX_ENTRY_SIZE;
static_assert(THES_MAX_BLOCKS == 340);
constexpr uint32_t THES_MAX_BLOCK_OFFSET = 0xFFFF;

// ---- records ----
// Records are numbered from 0 (their thesaurusId) in the order of the area.
// A dictionary-word record is one header byte with bit 7 set: bits 0-5 the
// ordinal delta from the previous dictionary-word record (1 counts as the
// previous ordinal at the start of the area, the block's base at the start
// of a block), bit 6 a u16 list offset follows.
// A spelled-word record is the word's characters in 7 bits, the first with
// bit 7 clear (so it is never 0x00), the last with bit 7 set, at least two;
// optionally followed by 0xFF and a u16 list offset.
constexpr uint8_t THES_AREA_END = 0x00;
constexpr uint8_t THES_DICTIONARY_RECORD = 0x80;
constexpr uint8_t THES_OWN_LIST = 0x40;
constexpr uint8_t THES_DELTA_MASK = 0x3F;
constexpr uint8_t THES_MAX_DELTA = THES_DELTA_MASK;
constexpr uint8_t THES_SPELLED_LAST = 0x80;
constexpr uint8_t THES_SPELLED_CHARACTER = 0x7F;
constexpr uint8_t THES_SPELLED_LIST_MARK = 0xFF;
constexpr uint16_t THES_FIRST_PREVIOUS_ORDINAL = 1;
constexpr int THES_MIN_SPELLED_LETTERS = 2;
// A dictionary-word record with a list and delta 63 has the header 0xFF, the
// same byte that announces a spelled word's list: the builder never writes it
// (a spelled word without a list may come just before), so a record with a
// list moves at most 62 ordinals.
constexpr uint8_t THES_MAX_LIST_RECORD_DELTA = THES_MAX_DELTA - 1;
static_assert((THES_DICTIONARY_RECORD | THES_OWN_LIST | THES_MAX_DELTA) == THES_SPELLED_LIST_MARK);

// ---- synonym lists ----
// A list starts at listAreaOffset + 2 x list offset. Entry bits 0-13: the
// thesaurusId of a synonym; bits 14-15 its group flag: on a group's first
// entry the part of speech, on the others GROUP_GOES_ON, GROUP_ENDS (another
// group follows) or LIST_ENDS. The word's own entry is in its list and is
// not shown.
constexpr uint16_t THES_ID_MASK = 0x3FFF;
constexpr int THES_FLAG_SHIFT = 14;
constexpr uint32_t THES_MAX_RECORDS = THES_ID_MASK + 1u;  // ids 0..16383
constexpr uint32_t THES_MAX_LIST_OFFSET = 0xFFFF;
constexpr uint32_t THES_LIST_ENTRY_SIZE = 2;
constexpr uint8_t GROUP_GOES_ON = 0, GROUP_ENDS = 1, LIST_ENDS = 2;
// Never written after a group's first entry; a reader takes it as a group end.
constexpr uint8_t GROUP_FLAG_SPARE = 3;
constexpr uint8_t PART_NONE = 0, PART_NOUN = 1, PART_VERB = 2, PART_ADJECTIVE = 3;
constexpr int THES_MAX_SYNONYMS = 128;  // entries of a list besides the word itself

constexpr uint16_t thesaurusEntry(uint16_t id, uint8_t flag) {
    return static_cast<uint16_t>((id & THES_ID_MASK) | (flag & 3u) << THES_FLAG_SHIFT);
}
constexpr uint16_t entryId(uint16_t entry) { return entry & THES_ID_MASK; }
constexpr uint8_t entryFlag(uint16_t entry) { return static_cast<uint8_t>(entry >> THES_FLAG_SHIFT); }
static_assert(entryFlag(thesaurusEntry(5, LIST_ENDS)) == LIST_ENDS && entryId(thesaurusEntry(5, LIST_ENDS)) == 5);

// The longest spelled word the reader takes: a replacement of this length
// still has room for a possessive ending. The supplied file keeps to 22.
constexpr int THES_MAX_WORD_LETTERS = 24;
