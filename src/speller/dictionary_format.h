// The layout of DICT.QLN and UPDATE.QLN: offsets, symbol values and the
// limits of the tables that hold them. Shared by the reader and the builder
// in tools/, so both always agree on the format.
#pragma once
#include <cstdint>

// ---- DICT.QLN header (all numbers little-endian) ----
constexpr uint32_t DICT_LETTERS_OFFSET = 0x059;         // 32 section letters
constexpr uint32_t DICT_ANCHOR_OFFSET_FIELD = 0x07C;    // u32 byte offset
constexpr uint32_t DICT_CODE_TABLE_OFFSET = 0x080;      // 64 symbols
constexpr uint32_t DICT_SECTION_STARTS_OFFSET = 0x100;  // 32 x u32 nibble positions
constexpr uint32_t DICT_HEADER_SIZE = 0x180;
constexpr int LETTER_SECTION_COUNT = 32;
constexpr int CODE_TABLE_SIZE = 64;
constexpr uint8_t NO_LETTER = 0xFF;  // an unused section slot; no key letter matches it

// The header is read in four pieces, at offsets 0x000, 0x080, 0x0C0, 0x100.
constexpr int HEADER_READ_COUNT = 4;
constexpr uint16_t HEADER_READ_SIZES[HEADER_READ_COUNT] = {128, 64, 64, 128};
static_assert(128 + 64 + 64 + 128 == DICT_HEADER_SIZE);
static_assert(DICT_LETTERS_OFFSET + LETTER_SECTION_COUNT <= DICT_ANCHOR_OFFSET_FIELD);
static_assert(DICT_CODE_TABLE_OFFSET + CODE_TABLE_SIZE <= DICT_SECTION_STARTS_OFFSET);
static_assert(DICT_SECTION_STARTS_OFFSET + 4 * LETTER_SECTION_COUNT == DICT_HEADER_SIZE);

// ---- the word stream ----
// A symbol is coded as nibbles: 15 adds 15 and another nibble follows; 0..14
// ends the code. The symbol is CodeTable[15 * fifteens + last nibble].
constexpr uint8_t NIBBLE_ESCAPE = 15;
constexpr int MAX_ESCAPES = (CODE_TABLE_SIZE - 1) / NIBBLE_ESCAPE;  // 4
static_assert(MAX_ESCAPES * NIBBLE_ESCAPE + NIBBLE_ESCAPE - 1 >= CODE_TABLE_SIZE - 1);

constexpr uint8_t RESTART_DROP = 0x1F;         // a word spelled in full
constexpr uint8_t FIRST_LETTER_SYMBOL = 0x20;  // 0x20..0xFE append a character
constexpr uint8_t END_SYMBOL = 0xFF;           // end of the whole stream
constexpr uint8_t ING_DROP = 2;                // an empty word after drop 2 adds "ING"
constexpr int MAX_WORD_LETTERS = 22;
constexpr int MAX_USEFUL_DROP = MAX_WORD_LETTERS;  // 0x00..0x16
static_assert(MAX_USEFUL_DROP < RESTART_DROP);

// ---- the anchor section and UPDATE.QLN ----
constexpr uint8_t TEXT_END_BYTE = 0x1A;       // ends the anchor section and UPDATE.QLN
constexpr uint8_t SEPARATOR_LIMIT = 0x21;     // bytes below this separate words
constexpr int ANCHOR_PAYLOAD_SIZE = 5;        // u24 nibble position, u16 ordinal
constexpr int MAX_ANCHORS = 350;
constexpr int ANCHOR_INDEX_CAPACITY = 2 * MAX_ANCHORS;  // bytes of 16-bit offsets
constexpr int ANCHOR_DATA_CAPACITY = 2896;
constexpr uint32_t MAX_NIBBLE_POSITION = 0xFFFFFF;     // 24 bits in an anchor
constexpr uint32_t MAX_DICTIONARY_WORDS = 0xFFFF;      // ordinals are 16-bit, from 1
