// The words the user accepted with IGNORE during one check of the document:
// length-prefixed upper-case keys ended by a 0 byte, in a fixed area. When
// the area is full, further words are simply not remembered.
#pragma once
#include <cstdint>

#include "speller/dictionary.h"

constexpr uint16_t IGNORE_LIST_AREA = 4036;

struct IgnoreList {
    uint8_t bytes[IGNORE_LIST_AREA];  // keys back to back, then a 0 byte
    uint16_t used;                    // bytes in use, the final 0 included
    uint16_t count;
};
extern IgnoreList ignoreList;

void clearIgnoreList();
bool ignoreListHas(const SpellerWord& key);
// Appends the key while it fits with its end byte; false when it did not.
bool rememberIgnoredWord(const SpellerWord& key);
