// The function-key text editor (Options group: define the F1-F10 keys): the
// 40 texts, ten keys at a time, each edited in place with its special keys
// shown as symbols. The menu function itself is keyTextEditor (menu/handlers.h).
#pragma once
#include <cstdint>

#include "screen/keyboard.h"

constexpr uint8_t KEY_EDITOR_GROUP_SIZE = 10;

// The key edited after `k` ends the edit of key `current` (0..39): Up goes
// to the one before, Enter and Down to the one after, round the 40; any
// other key stays.
uint8_t keyAfterMove(uint8_t current, KeyCode k);

// True when a typed key may stand in a text as it is: a printable or
// accented character, a control character other than Backspace, Enter and
// Esc, or an Alt-letter command the keyboard has.
bool isStorableKeyTextByte(KeyCode k);

// True for the 16 keys that go into a text only after Ins.
bool isSpecialKey(KeyCode k);
