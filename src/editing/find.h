// Find and Replace: the whole document searched from its start for a word
// or phrase, each occurrence shown and, with a replacement text, replaced
// one by one or everywhere. The menu handler, findCommand, is declared in
// menu/handlers.h.
#pragma once
#include <cstdint>

#include "editing/stretch.h"
#include "menu/prompts.h"

constexpr uint16_t SEARCH_TEXT_MAX = INPUT_LINE_MAX;  // 59 characters
// A text as typed, then a closing quotation mark and a NUL, so that it can
// be shown in quotes.
constexpr uint16_t SEARCH_FIELD_SIZE = SEARCH_TEXT_MAX + 2;
constexpr uint8_t YES_LETTER = 'Y';
constexpr uint8_t NO_LETTER = 'N';

struct FindState {
    uint8_t searchText[SEARCH_FIELD_SIZE];
    uint16_t searchLength;   // characters typed; never 0 in a run
    uint8_t replaceText[SEARCH_FIELD_SIZE];
    uint16_t replaceLength;  // 0: a plain search
    uint8_t matchCase;       // 'Y' or 'N'
    uint8_t wholeWords;      // 'Y' or 'N'
    uint8_t everywhere;      // 'Y' or 'N'; asked only when replacing
    uint16_t replacedCount;
    bool foundAny;
    // The last place shown (the document start at first); the next
    // occurrence is located by measuring from it.
    KnownPlace reference;
};
extern FindState findState;

// The first occurrence of the search text starting after from (the first
// candidate is from + 1) under the current options.
struct FindResult {
    bool found;
    uint16_t position;
};
FindResult findNext(uint16_t from);

// Stores a text as the search or replacement text with its closing quote
// (at most SEARCH_TEXT_MAX characters are kept).
void setFindText(uint8_t (&field)[SEARCH_FIELD_SIZE], uint16_t& length, const uint8_t* text, uint16_t count);

// Replace everywhere measures a replacement's place again only when the
// re-break changed a line before it, and re-breaks only lines not broken
// since it began when the replacement breaks no line differently. Off, every
// replacement is re-broken and placed in full, as one asked about: what the
// tests compare it with.
extern bool replaceEverywhereShortcut;

void resetFindRecords();
