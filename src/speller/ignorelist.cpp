#include "speller/ignorelist.h"

#include <cstring>

IgnoreList ignoreList;

void clearIgnoreList() {
    ignoreList.bytes[0] = 0;
    ignoreList.used = 1;
    ignoreList.count = 0;
}

bool ignoreListHas(const SpellerWord& key) {
    uint16_t at = 0;
    while (at < ignoreList.used && ignoreList.bytes[at] != 0) {
        const uint8_t length = ignoreList.bytes[at];
        const uint16_t next = static_cast<uint16_t>(at + 1 + length);
        if (next >= ignoreList.used) break;  // a key running past the end: never written so
        if (compareWords(&ignoreList.bytes[at + 1], length, key.letters, key.length) == WordOrder::EQUAL) return true;
        at = next;
    }
    return false;
}

bool rememberIgnoredWord(const SpellerWord& key) {
    if (key.length == 0 || key.length > MAX_WORD_LETTERS) return false;
    if (ignoreList.used == 0) clearIgnoreList();
    // The new key takes the place of the end byte and needs a new one after it.
    const uint32_t needed = uint32_t{ignoreList.used} + 1u + key.length;
    if (needed > IGNORE_LIST_AREA) return false;
    const uint16_t at = static_cast<uint16_t>(ignoreList.used - 1);
    ignoreList.bytes[at] = key.length;
    std::memcpy(&ignoreList.bytes[at + 1], key.letters, key.length);
    ignoreList.used = static_cast<uint16_t>(needed);
    ignoreList.bytes[ignoreList.used - 1] = 0;
    ++ignoreList.count;
    return true;
}
