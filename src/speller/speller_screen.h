// The speller's own screen conventions: its BoxText format and its colours.
#pragma once
#include <cstddef>
#include <cstdint>

// BoxText bytes: 0x00 line break (back to the start column, one row down),
// 0x01 c the character c itself, 0x02 n attribute (normal when n is 0, bright
// otherwise), 0x03..0x1F n c the character c n times (c = 0: skip n columns),
// 0xFF end; every other byte is a character.
constexpr uint8_t BOX_LINE_BREAK = 0x00;
constexpr uint8_t BOX_LITERAL = 0x01;
constexpr uint8_t BOX_ATTRIBUTE = 0x02;
constexpr uint8_t BOX_REPEAT_FIRST = 0x03, BOX_REPEAT_LAST = 0x1F;
constexpr uint8_t BOX_END = 0xFF;


struct SpellerColours {
    uint8_t normal = 0x07;
    uint8_t bright = 0x0F;  // normal with the intensity bit 0x08
};
extern SpellerColours spellerColours;
// normal = attribute, bright = attribute with the intensity bit set.
void setSpellerColours(uint8_t attribute);

// Writes BoxText from (row, column) with the given attribute as "normal".
// Text that would leave the screen is clipped, never written elsewhere.
void showBoxText(const uint8_t* text, size_t size, int row, int column, uint8_t attribute);

// The dictionary could not be read: shows the message on the second prompt
// row, beeps, waits for Enter or Esc. True when the answer was Esc.
bool reportCannotFindDictionary();

void resetSpellerScreen();
