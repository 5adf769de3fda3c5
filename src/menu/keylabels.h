// The function-key label display (Alt+D in Write mode): the texts of the 40
// function keys, ten at a time, from which the user may run one; and the way
// a key's text is drawn, which the key-text editor shares.
#pragma once
#include <cstddef>
#include <cstdint>

#include "screen/keyboard.h"

// The keys a text may hold that have no character of their own, in the
// order the key-text editor offers them, with the symbol each is drawn as.
struct SpecialKey {
    KeyCode code;
    uint8_t symbol;  // code page 437
};
constexpr size_t SPECIAL_KEY_COUNT = 16;
inline constexpr SpecialKey SPECIAL_KEYS[SPECIAL_KEY_COUNT] = {
    {KEY_ESC, 0xEE},       {KEY_BACKSPACE, 0xE1}, {KEY_ENTER, 0x11},      {KEY_DEL, 0xEB},
    {KEY_LEFT, 0x1B},      {KEY_RIGHT, 0x1A},     {KEY_UP, 0x18},         {KEY_DOWN, 0x19},
    {KEY_HOME, 0xF3},      {KEY_END, 0xF2},       {KEY_PGUP, 0x1E},       {KEY_PGDN, 0x1F},
    {KEY_CTRL_LEFT, '<'},  {KEY_CTRL_RIGHT, '>'}, {KEY_CTRL_HOME, 0xAE},  {KEY_CTRL_END, 0xAF},
};

// A function-key text from (row, column): its bytes up to the zero byte (at
// most KEY_TEXT_MAX), padded with blanks to KEY_TEXT_MAX columns. A special
// key shows its symbol in inverse, another control character its letter
// (byte + 40h) in inverse, an Alt-letter command its letter in bold, every
// other byte itself. Leaves the attribute state normal.
void showKeyTextAt(uint8_t row, uint8_t column, const uint8_t* text);

// Alt+D in Write mode. Leaves the chosen key's text, if any, in the key
// queue; Write mode redraws its screen afterwards and reads the text.
void showKeyLabels();
