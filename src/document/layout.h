// Lines, word wrap and the text window. The document has no line table: a
// line ends at PARA_END or SOFT_BREAK, and the routines here keep the soft
// breaks where the line width wants them, draw the window from the bytes and
// keep track of where the cursor stands on the screen.
//
// Screen places. The place of a position is the row and column where its byte
// is drawn. A byte that does not fit on the row (a character at lastColumn, a
// format code needing more than the 7 columns left) is drawn at the start of
// the next row, and so that is its place. A line end and textEnd have no
// width: their place is right after the byte before them, which may be column
// lastColumn ("after the last column").
#pragma once
#include <cstdint>

#include "document/buffer.h"

constexpr uint8_t FORMAT_CODE_COLUMNS = 7;     // every format code on the screen
constexpr int16_t SCROLL_STEP = 9;             // typing and joins scroll by this many lines
constexpr int16_t CURSOR_HOME_ROW = 13;        // where keepCursorVisible puts the cursor
constexpr int16_t THESAURUS_WORD_ROW = 5;      // the word stays above the thesaurus box
constexpr uint16_t REBREAK_REACH = 1536;       // how far past the gap typing re-breaks
constexpr uint8_t PARAGRAPH_MARK_CHAR = 0x11;  // shown for PARA_END when asked to
constexpr uint8_t ESC_SHOWN_AS = 0xEE;

enum RedrawMode : uint8_t {
    REDRAW_ALL = 0,           // the whole window from textStart
    REDRAW_BELOW = 1,         // from drawFrom to the window bottom
    REDRAW_BELOW_CLEAR = 2,   // the same, clearing below the end of the text
    REDRAW_LINE = 3,          // drawFrom to the end of its screen line
    REDRAW_LINE_SPILL = 4,    // the same; a full line goes on as REDRAW_BELOW_CLEAR
    REDRAW_ONE_LINE = 5,      // exactly one screen line (after a one-line scroll)
    REDRAW_CHARS = 6,         // two characters (a highlight grew or shrank by one)
};
constexpr uint8_t REDRAW_CHARS_COUNT = 2;

enum class HighlightMode : uint8_t { NONE, INVERSE, BRIGHT };

// Where a position stands on the screen and the attributes in force there.
struct ScreenPlace {
    int16_t row;           // may lie outside the window
    uint8_t col;           // document column: screen column - 1
    uint8_t attr;          // ATTR_UNDERLINE | ATTR_BOLD from the marks before it
    bool inPrinterCodes;
};

struct LayoutState {
    uint16_t scrollTop;          // screen lines of the document above the window
    int16_t cursorRow;           // the cursor's place; may run outside 4..22 while moving
    uint8_t cursorCol;
    uint8_t cursorAttr;          // underline and bold bits at the cursor
    bool cursorInPrinterCodes;
    int16_t drawRow;             // where the next byte goes while drawing
    uint8_t drawCol;
    uint16_t drawFrom;           // a partial redraw starts here, at (cursorRow, cursorCol)
    uint16_t cursorTarget;       // the position whose place drawing records
    bool cursorPassed;
    RedrawMode redrawMode;
    bool printLayout;            // lines broken for paper (printing, page preview)
    uint8_t printLineWidth;
    uint8_t indentStep;          // print columns one INDENT_CODE adds
    uint8_t attributeState;      // while drawing: ATTR_INVERSE | ATTR_UNDERLINE | ATTR_BOLD
    bool inPrinterCodes;
    HighlightMode highlightMode;
    uint16_t highlightStart;
    uint16_t highlightEnd;       // exclusive
    unsigned codesDeleted;       // misplaced paragraph codes deleted by walks since reset
};
extern LayoutState layout;

// A fresh program's layout: the window at the top, the cursor on row 4.
void resetLayoutRecords();

// The screen line width setting, kept within 40..80, and the last column of
// a line (w - 2).
uint8_t screenLineWidth();
uint8_t lastColumn();
bool showCarriageReturns();

// ---- line breaking ----
// Re-breaks from the byte after `after` (a line end or beforeStart) up to limit.
void rebreakLines(uint16_t after, uint16_t limit);
void rebreakAll();
void rebreakToEnd(uint16_t after);
void rebreakNearGap(uint16_t after);  // limit afterGap + REBREAK_REACH, or textEnd
// What a re-break around first .. last covers: the lines from the one after
// the second line end before first (`after`: that line end, or beforeStart)
// to `limit`, just past the end of last's paragraph.
struct RebreakReach {
    uint16_t after;
    uint16_t start;
    uint16_t limit;
};
RebreakReach rebreakReach(uint16_t first, uint16_t last);
// Re-breaks from two line ends before firstChanged to the end of the cursor's
// paragraph and sets drawFrom to the start of that stretch, with its place in
// cursorRow / cursorCol / cursorAttr / cursorInPrinterCodes (measured from the
// cursor's place, which must be right when it is called). Returns drawFrom.
uint16_t rebreakAroundChange(uint16_t firstChanged, uint16_t cursor);
uint16_t rebreakAroundCursor();                               // firstChanged = cursor
uint16_t rebreakAroundStretch(uint16_t start, uint16_t end);  // to the paragraph holding end
// rebreakAroundChange, then redraw from drawFrom (REDRAW_BELOW_CLEAR) and leave
// the cursor's place right, located when the redraw did not reach it.
void redrawAroundChange(uint16_t firstChanged);

// ---- drawing ----
void drawText();
void redrawFrom(RedrawMode mode, uint16_t pos);
void redrawAll();
void redrawWindow();
void showParagraphMark(uint16_t pos);

// ---- the cursor's place ----
ScreenPlace cursorPlace();
void setCursorPlace(const ScreenPlace& place);
// Copies the cursor's place to the screen's text cursor (what gotoTextCursor
// uses). Every routine here does it; code that sets cursorRow / cursorCol
// itself calls it afterwards.
void publishTextCursor();
void locateCursor(uint16_t pos);  // from textStart; sets the cursor's place
// The place of pos measured from a position whose place is known (forward or
// back); nothing is changed but misplaced paragraph codes met on the way.
ScreenPlace placeFrom(uint16_t knownPos, const ScreenPlace& known, uint16_t pos);
// The cursor on a byte that does not fit on its row stands at the start of
// the next one.
void settleCursorPlace();
// The cursor's place after it passed the byte `passed`; documentBuffer.cursor
// has moved already. With the gap closed the byte now under the cursor is
// settled; with it open (typing) the column just grows by the byte's width, so
// Write mode sees it pass lastColumn and wraps, and its redraw places the cursor.
void advanceCursorPlace(uint8_t passed);
// Move documentBuffer.cursor one byte with its place (gap closed; refused
// while it is open).
[[nodiscard]] bool stepRight();  // true: at textEnd
[[nodiscard]] bool stepLeft();   // true: at textStart
// The first position of the screen row holding pos.
uint16_t rowStartOf(uint16_t pos);

// The last space on the screen row before pos, which stands at place `at`.
// Used when a line grew past the right edge. When the walk would cross the
// gap backward, it plants the temporary end first (and says so).
struct RowSpace {
    bool found;
    uint16_t pos;
    ScreenPlace place;  // of the space
    bool plantedEnd;
};
RowSpace lastSpaceOnRow(uint16_t pos, const ScreenPlace& at);

// ---- the view ----
[[nodiscard]] bool keepCursorVisible(int16_t targetRow);  // true: scrollTop changed
void scrollUpLines(uint16_t n);    // scrollTop + n, cursorRow - n
void scrollDownLines(uint16_t n);  // scrollTop - n (not below 0), cursorRow + n
// One line: the text area scrolls and the cursor's screen line is drawn on the
// row that came free (REDRAW_ONE_LINE).
void scrollOneLineForward();
void scrollOneLineBack();

// ---- views for the word functions (speller, thesaurus, word search) ----
struct SavedView {
    uint16_t cursor;
    ScreenPlace place;
    uint16_t scrollTop;
};
extern SavedView savedView;
void saveView();
void restoreView();
// The start of the word before the cursor (the Ctrl-Left move) with its place,
// remembered for the word functions; the cursor and its place stay as they are.
struct RememberedWordStart {
    uint16_t pos;
    ScreenPlace place;
};
extern RememberedWordStart rememberedWordStart;
void rememberWordStart();
// wholeDocument: a check of the document is running (the cursor goes to the
// word); otherwise the saved view is reinstated. True when the middle of the
// word is in the left half of the screen.
bool showWordBright(uint16_t start, uint16_t end, bool wholeDocument);
void showWordForThesaurus(uint16_t start, uint16_t end);
void clearWordHighlight();
void redisplayAfterWordChange();
