// The twelve cursor keys and the moves they make through the document.
//
// Each move is defined on the text (bytes, words) or on the screen (lines,
// columns, with the row and column the layout tracks), and comes in two
// ways: the plain move changes only the cursor and its place (used while a
// highlighted stretch grows), the viewing move also keeps the window in step
// by scrolling one line, a page, or re-centring. Moves work with the gap
// closed.
#pragma once
#include <cstdint>

#include "screen/keyboard.h"

constexpr uint8_t PAGE_LINES = 15;

// The keys in table order: an even index moves back, an odd one forward.
enum CursorKeyIndex : uint8_t {
    CURSOR_LEFT,
    CURSOR_RIGHT,
    CURSOR_WORD_LEFT,
    CURSOR_WORD_RIGHT,
    CURSOR_DOCUMENT_START,
    CURSOR_DOCUMENT_END,
    CURSOR_UP,
    CURSOR_DOWN,
    CURSOR_PAGE_UP,
    CURSOR_PAGE_DOWN,
    CURSOR_LINE_START,
    CURSOR_LINE_END,
    CURSOR_KEY_COUNT,
};

struct CursorKeyLookup {
    bool found;
    uint8_t index;   // CursorKeyIndex when found
    bool backward;
};
CursorKeyLookup cursorKeyIndex(KeyCode key);

// The column Up, Down, PgUp and PgDn try to keep. A run of vertical moves
// keeps the column it started from, so that passing over a short line does
// not lose it; any other move or change of the text starts afresh.
extern uint8_t desiredColumn;
void forgetDesiredColumn();

// The viewing move of Write mode and of choosing a position, and the plain one.
// An index outside the table does nothing (the caller beeps for such keys).
void moveCursor(uint8_t index);
void moveCursorPlain(uint8_t index);

// ---- building blocks; each refuses at the ends of the text ----
// Back until the row changes: on the last byte of the previous screen line.
[[nodiscard]] bool toPreviousLineEnd();
// On the last byte of the screen line that holds the byte after the cursor.
[[nodiscard]] bool toLineEndOfNext();
void backToColumn();
[[nodiscard]] bool wordLeft();
[[nodiscard]] bool wordRight();
[[nodiscard]] bool lineStart();
[[nodiscard]] bool lineEnd();
[[nodiscard]] bool linesDown(uint8_t n);
[[nodiscard]] bool linesUp(uint8_t n);
[[nodiscard]] bool documentStart();
[[nodiscard]] bool documentEnd();

// Back on the screen place (row, column) the cursor stood on, after the text
// under it was laid out anew: line by line, then byte by byte.
void moveToScreenPlace(int16_t row, uint8_t column);

// A fresh program's records of this file.
void resetCursorMoves();
