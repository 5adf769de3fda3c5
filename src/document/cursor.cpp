#include "document/cursor.h"

#include "document/buffer.h"
#include "document/layout.h"
#include "screen/output.h"

uint8_t desiredColumn = 0;

namespace {

DocumentBuffer& doc = documentBuffer;

// Where the last vertical move left the cursor: a vertical move that starts
// there keeps desiredColumn instead of taking the column it stands in.
bool columnKept = false;
uint16_t columnKeptAt = 0;

bool atTextEnd() { return doc.cursor >= doc.textEnd; }
// The byte the cursor stands on; callers test atTextEnd first.
uint8_t byteUnderCursor() { return docByte(doc.cursor); }
bool onLineEnd() { return !atTextEnd() && isLineEnd(byteUnderCursor()); }
bool onWordChar() { return !atTextEnd() && isWordChar(byteUnderCursor()); }
// Spaces, punctuation and format codes; line ends are told apart.
bool onSeparator() { return !atTextEnd() && !isWordChar(byteUnderCursor()) && !isLineEnd(byteUnderCursor()); }

void startVerticalMove() {
    if (!(columnKept && columnKeptAt == doc.cursor)) desiredColumn = layout.cursorCol;
}
void endVerticalMove() {
    columnKept = true;
    columnKeptAt = doc.cursor;
}

bool moved(uint16_t from) { return doc.cursor != from; }

bool lineUp() { return linesUp(1); }
bool lineDown() { return linesDown(1); }
bool pageUp() { return linesUp(PAGE_LINES); }
bool pageDown() { return linesDown(PAGE_LINES); }
bool stepLeftMove() { return stepLeft(); }
bool stepRightMove() { return stepRight(); }

// What the cursor was like before the move, for the view rules.
struct MoveStart {
    uint16_t cursor;
    int16_t row;
};

// ---- view rules, applied after the move ----

// Moves of at most a line: a row just outside the window scrolls it by one.
void viewOneLine(const MoveStart&) {
    if (layout.cursorRow > TEXT_BOTTOM_ROW) {
        scrollOneLineForward();
    } else if (layout.cursorRow < TEXT_TOP_ROW) {
        scrollOneLineBack();
    }
}

void recentre() {
    (void)keepCursorVisible(CURSOR_HOME_ROW);
    redrawWindow();
}

// Word moves may cross several lines: one row out scrolls, more re-centres.
void viewWord(const MoveStart&) {
    const int16_t row = layout.cursorRow;
    if (row == FRAME_BOTTOM_ROW) {
        scrollOneLineForward();
    } else if (row > FRAME_BOTTOM_ROW) {
        recentre();
    } else if (row == FRAME_TOP_ROW) {
        scrollOneLineBack();
    } else if (row < FRAME_TOP_ROW) {
        recentre();
    }
}

void viewPageUp(const MoveStart& start) {
    if (start.row - layout.cursorRow == PAGE_LINES) {
        // The view moves with the cursor, as far as the document allows.
        const uint16_t by = layout.scrollTop < PAGE_LINES ? layout.scrollTop : PAGE_LINES;
        layout.scrollTop -= by;
        layout.cursorRow += by;
        publishTextCursor();
    } else {
        (void)keepCursorVisible(CURSOR_HOME_ROW);
    }
    // Keys typed ahead while a page was drawn would run on past the target.
    flushKeys();
    redrawWindow();
}

void viewPageDown(const MoveStart& start) {
    if (layout.cursorRow - start.row == PAGE_LINES) {
        layout.scrollTop += PAGE_LINES;
        layout.cursorRow -= PAGE_LINES;
        publishTextCursor();
    } else {
        (void)keepCursorVisible(CURSOR_HOME_ROW);
    }
    flushKeys();
    redrawWindow();
}

void viewDocumentStart(const MoveStart&) {
    if (layout.scrollTop != 0) {
        layout.scrollTop = 0;
        redrawAll();
    } else {
        locateCursor(doc.cursor);
    }
}

void viewDocumentEnd(const MoveStart&) { recentre(); }

struct CursorMove {
    KeyCode key;
    bool (*move)();
    void (*view)(const MoveStart&);
    bool vertical;  // keeps desiredColumn over a run of such moves
};

// Indexed by CursorKeyIndex; the order is the keys' table order.
constexpr CursorMove CURSOR_MOVES[CURSOR_KEY_COUNT] = {
    {KEY_LEFT, stepLeftMove, viewOneLine, false},
    {KEY_RIGHT, stepRightMove, viewOneLine, false},
    {KEY_CTRL_LEFT, wordLeft, viewWord, false},
    {KEY_CTRL_RIGHT, wordRight, viewWord, false},
    {KEY_CTRL_HOME, documentStart, viewDocumentStart, false},
    {KEY_CTRL_END, documentEnd, viewDocumentEnd, false},
    {KEY_UP, lineUp, viewOneLine, true},
    {KEY_DOWN, lineDown, viewOneLine, true},
    {KEY_PGUP, pageUp, viewPageUp, true},
    {KEY_PGDN, pageDown, viewPageDown, true},
    {KEY_HOME, lineStart, viewOneLine, false},
    {KEY_END, lineEnd, viewOneLine, false},
};

constexpr bool keysAreDistinct() {
    for (uint8_t i = 0; i < CURSOR_KEY_COUNT; ++i)
        for (uint8_t j = i + 1; j < CURSOR_KEY_COUNT; ++j)
            if (CURSOR_MOVES[i].key == CURSOR_MOVES[j].key) return false;
    return true;
}
static_assert(keysAreDistinct());
static_assert(CURSOR_MOVES[CURSOR_PAGE_DOWN].key == KEY_PGDN && CURSOR_MOVES[CURSOR_LINE_END].key == KEY_END);

void applyMove(uint8_t index) {
    if (!CURSOR_MOVES[index].vertical) forgetDesiredColumn();
    (void)CURSOR_MOVES[index].move();
}

}  // namespace

CursorKeyLookup cursorKeyIndex(KeyCode key) {
    for (uint8_t i = 0; i < CURSOR_KEY_COUNT; ++i) {
        if (CURSOR_MOVES[i].key == key) return CursorKeyLookup{true, i, (i % 2) == 0};
    }
    return CursorKeyLookup{false, 0, false};
}

void forgetDesiredColumn() { columnKept = false; }

void resetCursorMoves() {
    desiredColumn = 0;
    columnKept = false;
    columnKeptAt = 0;
}

// ---- building blocks ----

bool toPreviousLineEnd() {
    const int16_t row = layout.cursorRow;
    do {
        if (stepLeft()) return true;
    } while (layout.cursorRow == row);
    return false;
}

bool toLineEndOfNext() {
    if (stepRight()) return true;
    const int16_t row = layout.cursorRow;
    for (;;) {
        // One step back over a row boundary would measure the row again; the
        // place before the step is known.
        const uint16_t before = doc.cursor;
        const ScreenPlace placeBefore = cursorPlace();
        // The last line of the text ends at textEnd.
        if (stepRight()) return false;
        if (layout.cursorRow != row) {
            doc.cursor = before;
            setCursorPlace(placeBefore);
            return false;
        }
    }
}

void backToColumn() {
    while (layout.cursorCol > desiredColumn) {
        if (stepLeft()) return;
    }
}

bool wordLeft() {
    if (doc.cursor <= doc.textStart) return true;
    (void)stepLeft();
    while (onSeparator()) {
        if (stepLeft()) return false;
    }
    // At the start of a line the cursor goes to the end of the line before.
    if (onLineEnd()) return false;
    while (onWordChar()) {
        if (stepLeft()) return false;  // the word starts the text
    }
    (void)stepRight();
    return false;
}

bool wordRight() {
    if (atTextEnd()) return true;
    if (onLineEnd()) {
        (void)stepRight();
    } else {
        while (onWordChar()) (void)stepRight();
    }
    while (onSeparator()) (void)stepRight();
    return false;
}

bool lineStart() {
    if (doc.cursor <= doc.textStart) return true;
    (void)stepLeft();
    // On the first line the walk back ends on textStart, the line's first byte.
    if (!toPreviousLineEnd()) (void)stepRight();
    return false;
}

bool lineEnd() { return toLineEndOfNext(); }

bool linesDown(uint8_t n) {
    const uint16_t from = doc.cursor;
    startVerticalMove();
    uint8_t repeats = n;
    // From the byte before the cursor, the first toLineEndOfNext ends on the
    // cursor's own line. On textStart there is no byte before: standing on a
    // line end, the cursor is on its line's end already.
    if (stepLeft() && onLineEnd() && repeats > 0) --repeats;
    for (uint8_t i = 0; i < repeats; ++i) {
        if (toLineEndOfNext()) break;
    }
    if (!stepRight()) {
        (void)stepLeft();
        (void)toLineEndOfNext();
        backToColumn();
    }
    endVerticalMove();
    return !moved(from);
}

bool linesUp(uint8_t n) {
    const uint16_t from = doc.cursor;
    startVerticalMove();
    bool reachedStart = false;
    for (uint8_t i = 0; i < n && !reachedStart; ++i) reachedStart = toPreviousLineEnd();
    if (!reachedStart) backToColumn();
    endVerticalMove();
    return !moved(from);
}

bool documentStart() {
    const uint16_t from = doc.cursor;
    doc.cursor = doc.textStart;
    locateCursor(doc.cursor);
    return !moved(from);
}

bool documentEnd() {
    const uint16_t from = doc.cursor;
    const ScreenPlace place = placeFrom(doc.cursor, cursorPlace(), doc.textEnd);
    doc.cursor = doc.textEnd;
    setCursorPlace(place);
    return !moved(from);
}

void moveToScreenPlace(int16_t row, uint8_t column) {
    while (layout.cursorRow > row) {
        if (toPreviousLineEnd()) break;
    }
    while (layout.cursorRow < row) {
        if (stepRight()) break;
    }
    while (layout.cursorRow == row && layout.cursorCol > column) {
        if (stepLeft()) break;
    }
    // Forward along the row, stopping on its line end or at its last byte.
    while (layout.cursorRow == row && layout.cursorCol < column && !onLineEnd()) {
        if (stepRight()) break;
        if (layout.cursorRow != row) {
            (void)stepLeft();
            break;
        }
    }
}

// ---- the two ways of moving ----

void moveCursorPlain(uint8_t index) {
    if (index >= CURSOR_KEY_COUNT) return;
    applyMove(index);
}

void moveCursor(uint8_t index) {
    if (index >= CURSOR_KEY_COUNT) return;
    if (index == CURSOR_PAGE_UP && doc.cursor <= doc.textStart) return;
    if (index == CURSOR_PAGE_DOWN && atTextEnd()) return;
    const MoveStart start{doc.cursor, layout.cursorRow};
    applyMove(index);
    CURSOR_MOVES[index].view(start);
    if (keepCursorVisible(CURSOR_HOME_ROW)) redrawWindow();
}
