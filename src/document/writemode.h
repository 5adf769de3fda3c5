// Write mode: where the user types. Keys move the cursor, change the text at
// the cursor, insert format codes, or start one of the functions that work
// on the word at the cursor. The insertion gap is open while keys are typed
// (Typing) and closed whenever the cursor moves or the mode is left
// (Browsing), so everything outside Write mode sees a gap-free document.
#pragma once
#include <cstdint>

#include "document/layout.h"
#include "screen/keyboard.h"

// The stretch the user opened in this visit and has not closed yet.
enum class OpenStretch : uint8_t { NONE, UNDERLINE, BOLD, PRINTER_CODES };

struct WriteModeState {
    bool textChanged;       // since the gap was last opened
    uint16_t firstChanged;  // the earliest position touched since then
    OpenStretch openStretch;  // its start mark is at trackedPositions.openMarkPos
    bool decimalTab;          // digits typed after Tab to a "D" stop are being aligned
};
extern WriteModeState writeMode;

// With this many free bytes or fewer the header stays plain while a stretch
// is open, so that the room note is not hidden.
constexpr uint16_t OPEN_HEADER_FREE = 306;
// Opening or closing a stretch needs room for its mark and a byte to spare.
constexpr uint16_t STRETCH_MARK_FREE = 3;
// Leaving with a stretch open: below this length the message is repeated on
// the message line and held for a moment.
constexpr uint16_t SHORT_DOCUMENT_END = 8192;
// How long a refusal stays in place of the header.
constexpr unsigned REFUSAL_PAUSE_MS = 600;

// The modes runWordFunction takes for the Write-mode keys.
constexpr uint8_t WORD_CHECK_MODE = 0;
constexpr uint8_t THESAURUS_MODE = 2;
constexpr uint8_t WORD_SEARCH_MODE = 4;

// Shows the Write-mode screen, lets the user edit and returns on Esc with the
// gap closed, every stretch closed, inWriteMode cleared and the screen
// redrawn. Keys typed ahead stay queued for the main loop.
void runWriteMode();

// A fresh program's Write-mode records.
void resetWriteMode();
