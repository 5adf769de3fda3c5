#include "document/layout.h"

#include <algorithm>
#include <cstring>

#include "document/cursor.h"
#include "screen/scripts.h"
#include "screen/output.h"
#include "settings/settings.h"

static_assert(FORMAT_LABEL_COUNT == FORMAT_CODE_COUNT, "one label for each format code");

LayoutState layout;
SavedView savedView;
RememberedWordStart rememberedWordStart;

namespace {

DocumentBuffer& doc = documentBuffer;

constexpr uint8_t MIN_SCREEN_WIDTH = 40;
constexpr uint8_t MAX_SCREEN_WIDTH = 80;
constexpr uint8_t MIN_PRINT_WIDTH = 40;
constexpr uint8_t MAX_PRINT_WIDTH = 125;
constexpr uint8_t DEFAULT_INDENT_STEP = 8;
constexpr uint8_t MARK_BITS = ATTR_UNDERLINE | ATTR_BOLD;
constexpr uint8_t CONTROL_LETTER_OFFSET = 0x40;
constexpr int MAX_RESTARTS = 4;
// Row starts remembered while stepping back over a long line.
constexpr int ROW_RING_SIZE = 64;
constexpr uint8_t LEFT_HALF_LAST_COLUMN = 40;
constexpr int16_t THESAURUS_SCROLL_ROW = 7;

bool visibleRow(int row) { return row >= TEXT_TOP_ROW && row <= TEXT_BOTTOM_ROW; }

uint8_t clampByte(int v, int lo, int hi) { return static_cast<uint8_t>(v < lo ? lo : (v > hi ? hi : v)); }

// ---- the pen: where the next byte goes and the marks in force ----

struct Pen {
    int row;
    int col;
    uint8_t marks;  // ATTR_UNDERLINE | ATTR_BOLD
    bool inPrinterCodes;
};

Pen penOf(const ScreenPlace& p) { return Pen{p.row, p.col, static_cast<uint8_t>(p.attr & MARK_BITS), p.inPrinterCodes}; }

ScreenPlace placeOf(const Pen& pen) {
    return ScreenPlace{static_cast<int16_t>(pen.row), clampByte(pen.col, 0, 0xFF), pen.marks, pen.inPrinterCodes};
}

bool brightMode() { return layout.highlightMode == HighlightMode::BRIGHT; }

uint8_t widthOf(uint8_t b) { return isFormatCode(b) ? FORMAT_CODE_COLUMNS : 1; }

// Would the byte b, drawn at column col, start the next row instead?
bool byteStartsNextRow(uint8_t b, int col, uint8_t last) {
    if (isLineEnd(b)) return false;
    return isFormatCode(b) ? col + FORMAT_CODE_COLUMNS > last : col >= last;
}

// The same for the byte at position p; textEnd has no width.
bool startsNextRow(uint16_t p, uint8_t b, int col, uint8_t last) {
    return p < doc.textEnd && byteStartsNextRow(b, col, last);
}

// The effect of a mark, once passed. Start marks change nothing while the
// spelling highlight shows: only the word stands out then.
void passMark(uint8_t b, Pen& pen) {
    switch (b) {
        case UNDERLINE_ON: if (!brightMode()) pen.marks |= ATTR_UNDERLINE; break;
        case BOLD_ON: if (!brightMode()) pen.marks |= ATTR_BOLD; break;
        case UNDERLINE_OFF: pen.marks &= ~ATTR_UNDERLINE; break;
        case BOLD_OFF: pen.marks &= ~ATTR_BOLD; break;
        case PRINTER_CODE_START: pen.inPrinterCodes = true; break;
        case PRINTER_CODE_END: pen.inPrinterCodes = false; break;
        default: break;
    }
}

// Undoing a mark when stepping back over it. Marks pair up, so the state
// before a start mark had that stretch closed and before an end mark open.
void unpassMark(uint8_t b, Pen& pen) {
    switch (b) {
        case UNDERLINE_ON: pen.marks &= ~ATTR_UNDERLINE; break;
        case BOLD_ON: pen.marks &= ~ATTR_BOLD; break;
        case UNDERLINE_OFF: if (!brightMode()) pen.marks |= ATTR_UNDERLINE; break;
        case BOLD_OFF: if (!brightMode()) pen.marks |= ATTR_BOLD; break;
        case PRINTER_CODE_START: pen.inPrinterCodes = false; break;
        case PRINTER_CODE_END: pen.inPrinterCodes = true; break;
        default: break;
    }
}

// The pen after the byte b: a line end starts a row, the rest take their width.
void advancePen(uint8_t b, Pen& pen) {
    if (isLineEnd(b)) {
        ++pen.row;
        pen.col = 0;
        return;
    }
    pen.col += widthOf(b);
    if (isMark(b)) passMark(b, pen);
}

// Settle the pen on the byte at p: a byte that does not fit starts the next row.
void settlePen(uint16_t p, Pen& pen, uint8_t last) {
    if (p < doc.textEnd && startsNextRow(p, doc.bytes[p], pen.col, last)) {
        ++pen.row;
        pen.col = 0;
    }
}

// ---- misplaced paragraph codes ----

// Positions the walks keep while a code is deleted under them.
struct KeptPositions {
    uint16_t* items[8];
    int count = 0;
    void add(uint16_t* p) {
        if (count < 8) items[count++] = p;
    }
};

// Where a position lies after deleteAt(deleted). Returns where the walk goes on.
uint16_t deleteMisplacedCode(uint16_t deleted, KeptPositions& kept) {
    const bool open = doc.gapOpen;
    const uint16_t cursor = doc.cursor, afterGap = doc.afterGap;
    const uint16_t textEnd = doc.textEnd;
    deleteAt(deleted);
    ++layout.codesDeleted;
    auto shift = [&](uint16_t q) -> uint16_t {
        if (!open) return (q > deleted && q <= textEnd) ? q - 1 : q;
        if (deleted < cursor) return (q > deleted && q <= cursor) ? q - 1 : q;
        return (q >= afterGap - 1 && q < deleted) ? q + 1 : q;
    };
    for (int i = 0; i < kept.count; ++i) *kept.items[i] = shift(*kept.items[i]);
    // The byte after the deleted one: moved down onto it, or left in place.
    return (open && deleted >= afterGap) ? skipGapForward(deleted + 1) : skipGapForward(deleted);
}

bool misplacedCode(uint16_t p, uint8_t b) { return isParagraphCode(b) && !paragraphCodeFits(p, b); }

// With the gap open the cursor stands on the first byte after it.
uint16_t normalised(uint16_t pos) { return skipGapForward(pos); }

// ---- measuring ----

// The pen after n characters of one column each, placed as settlePen and
// advancePen place them one by one: a character that would stand at or
// past the last column starts the next row.
void passColumns(size_t n, Pen& pen, uint8_t last) {
    if (n == 0) return;
    if (pen.col >= last) {
        ++pen.row;
        pen.col = 0;
    }
    const size_t total = static_cast<size_t>(pen.col) + n;
    if (total <= last) {
        pen.col = static_cast<int>(total);
        return;
    }
    const size_t beyond = total - last;  // characters on the rows after this one
    const size_t rows = (beyond + last - 1) / last;
    pen.row += static_cast<int>(rows);
    pen.col = static_cast<int>(beyond - (rows - 1) * last);
}

// Steps p over characters that take one column and end no line, as the
// walk below steps over each (most of a text is made of them), stopping
// before pos, the end of the text, the gap and any other byte.
void passPlainCharacters(uint16_t& p, uint16_t pos, Pen& pen, uint8_t last) {
    uint16_t end = (pos > p && pos < doc.textEnd) ? pos : doc.textEnd;
    // The step onto the gap's first marker goes past the gap instead.
    if (doc.gapOpen && doc.cursor > p && doc.cursor <= end) end = static_cast<uint16_t>(doc.cursor - 1);
    const uint8_t* const bytes = doc.bytes;
    while (p < end) {
        const size_t ascii = printableAsciiRun(bytes + p, end - p);
        passColumns(ascii, pen, last);
        p = static_cast<uint16_t>(p + ascii);
        // The other characters of one column (accented letters, signs), one by one.
        uint16_t q = p;
        while (q < end && bytes[q] != PARA_END && bytes[q] < GAP_MARK && (bytes[q] < 0x20 || bytes[q] > 0x7E)) ++q;
        passColumns(q - p, pen, last);
        if (q == p) return;
        p = q;
    }
}

// Walks from `from` (pen before its byte) until pos and settles there.
// Misplaced paragraph codes on the way are deleted; pos follows them.
Pen measure(uint16_t from, Pen pen, uint16_t& pos, uint8_t last) {
    uint16_t p = normalised(from);
    pos = normalised(pos);
    KeptPositions kept;
    kept.add(&pos);
    while (p != pos && p < doc.textEnd) {
        passPlainCharacters(p, pos, pen, last);
        if (p == pos || p >= doc.textEnd) break;
        const uint8_t b = doc.bytes[p];
        if (misplacedCode(p, b)) {
            p = deleteMisplacedCode(p, kept);
            continue;
        }
        settlePen(p, pen, last);
        advancePen(b, pen);
        p = nextTextPos(p);
    }
    settlePen(pos, pen, last);
    return pen;
}

// The first byte of the line holding q (after the previous line end).
uint16_t lineStartOf(uint16_t q) {
    uint16_t r = normalised(q);
    for (;;) {
        const uint16_t prev = prevTextPos(r);
        if (prev <= doc.beforeStart || prev < doc.textStart) return r;
        if (isLineEnd(doc.bytes[prev])) return r;
        r = prev;
    }
}

// The place of pos < knownPos from the known place: measured from the start of
// pos's line, with the rows counted back from the known one.
bool placeBackFrom(uint16_t knownPos, const ScreenPlace& known, uint16_t pos, ScreenPlace& out) {
    const uint8_t last = lastColumn();
    const uint16_t start = lineStartOf(pos);
    Pen pen{0, 0, 0, false};
    uint16_t p = normalised(start);
    // First mark of each kind met between pos and knownPos tells the state at pos.
    uint8_t decided = 0, marks = known.attr & MARK_BITS;
    bool printerDecided = false, inPrinter = known.inPrinterCodes;
    Pen atPos{0, 0, 0, false};
    bool reachedPos = false;
    knownPos = normalised(knownPos);
    pos = normalised(pos);
    while (p < doc.textEnd && p != knownPos) {
        if (p == pos) {
            atPos = pen;
            settlePen(p, atPos, last);
            reachedPos = true;
        }
        const uint8_t b = doc.bytes[p];
        if (reachedPos && isMark(b)) {
            if ((b == UNDERLINE_ON || b == UNDERLINE_OFF) && !(decided & ATTR_UNDERLINE)) {
                decided |= ATTR_UNDERLINE;
                marks = (marks & ~ATTR_UNDERLINE) | (b == UNDERLINE_OFF ? ATTR_UNDERLINE : 0);
            }
            if ((b == BOLD_ON || b == BOLD_OFF) && !(decided & ATTR_BOLD)) {
                decided |= ATTR_BOLD;
                marks = (marks & ~ATTR_BOLD) | (b == BOLD_OFF ? ATTR_BOLD : 0);
            }
            if ((b == PRINTER_CODE_START || b == PRINTER_CODE_END) && !printerDecided) {
                printerDecided = true;
                inPrinter = (b == PRINTER_CODE_END);
            }
        }
        settlePen(p, pen, last);
        advancePen(b, pen);
        p = nextTextPos(p);
    }
    if (p != knownPos) return false;
    if (!reachedPos) {
        if (pos != knownPos) return false;
        atPos = pen;
        settlePen(pos, atPos, last);
    }
    // The known place may be unsettled (the row before, "after the last column").
    int knownRowOfPen = known.row;
    if (known.col != pen.col) {
        if (known.col != 0) return false;
        knownRowOfPen = known.row - 1;
    }
    out.row = static_cast<int16_t>(knownRowOfPen - (pen.row - atPos.row));
    out.col = clampByte(atPos.col, 0, 0xFF);
    // Under the spelling highlight no mark turns an attribute on.
    out.attr = brightMode() ? 0 : marks;
    out.inPrinterCodes = inPrinter;
    return true;
}

ScreenPlace locatedPlace(uint16_t pos) {
    Pen start{TEXT_TOP_ROW - layout.scrollTop, 0, 0, false};
    const Pen pen = measure(doc.textStart, start, pos, lastColumn());
    return placeOf(pen);
}

// ---- drawing ----

struct LabelSink {
    void putChar(uint8_t b) { ::putChar(b); }
    void setMark() {}
    void toggleBold() {}
    void toggleInverse() {}
    void inverseOn() {}
    void attrNormal() {}
    void skipColumns(uint8_t) {}
    void clearToEol() {}
};

void drawLabel(uint8_t code) {
    unsigned index = 0;
    if (!formatCodeIndex(code, index) || index >= FORMAT_CODE_COUNT) return;
    LabelSink sink;
    (void)decodeScript(sink, FORMAT_CODE_LABELS[index]);
}

void moveOutputTo(int row, int col) {
    const uint8_t r = static_cast<uint8_t>(row), c = static_cast<uint8_t>(col + TEXT_LEFT_COLUMN);
    if (screenState.outputRow != r || screenState.outputColumn != c) gotoRowCol(r, c);
}

uint8_t highlightBits(uint16_t p) {
    if (p < layout.highlightStart || p >= layout.highlightEnd) return 0;
    switch (layout.highlightMode) {
        case HighlightMode::INVERSE: return ATTR_INVERSE;
        case HighlightMode::BRIGHT: return ATTR_BOLD;
        case HighlightMode::NONE: break;
    }
    return 0;
}

void useAttribute(uint8_t state) {
    layout.attributeState = state;
    if (screenState.attributeState != state) setAttributeState(state);
}

// Blanks the rest of a visible row from the pen.
void blankRestOfRow(const Pen& pen, uint8_t state) {
    moveOutputTo(pen.row, pen.col);
    useAttribute(state);
    clearToColumn(LAST_COLUMN);
}

void recordCursor(const Pen& pen) {
    layout.cursorRow = static_cast<int16_t>(pen.row);
    layout.cursorCol = clampByte(pen.col, 0, 0xFF);
    layout.cursorAttr = pen.marks;
    layout.cursorInPrinterCodes = pen.inPrinterCodes;
    layout.cursorPassed = true;
}

enum class PassResult { DONE, RESTART };

void finishDrawing(const Pen& pen) {
    const RedrawMode m = layout.redrawMode;
    if (m == REDRAW_ALL || m == REDRAW_BELOW_CLEAR || m == REDRAW_LINE_SPILL || m == REDRAW_ONE_LINE) {
        useAttribute(0);
        if (visibleRow(pen.row)) {
            moveOutputTo(pen.row, pen.col);
            clearBelowOutput();
        } else if (pen.row < TEXT_TOP_ROW) {
            clearTextArea();
        }
    }
}

PassResult drawPass() {
    LayoutState& L = layout;
    const uint8_t last = lastColumn();
    Pen pen;
    uint16_t p;
    if (L.redrawMode == REDRAW_ALL) {
        pen = Pen{TEXT_TOP_ROW - L.scrollTop, 0, 0, false};
        p = normalised(doc.textStart);
    } else {
        pen = Pen{L.cursorRow, L.cursorCol, static_cast<uint8_t>(L.cursorAttr & MARK_BITS), L.cursorInPrinterCodes};
        p = normalised(L.drawFrom);
    }
    L.cursorPassed = false;
    uint16_t target = normalised(L.cursorTarget);
    KeptPositions kept;
    kept.add(&target);
    kept.add(&L.cursorTarget);
    kept.add(&L.highlightStart);
    kept.add(&L.highlightEnd);
    int charsLeft = REDRAW_CHARS_COUNT;
    // A code deleted on the way leaves the row shorter than the screen shows
    // it: a redraw that only expects the row to grow must blank its end.
    bool rowShortened = false;
    for (;;) {
        if (pen.row > TEXT_BOTTOM_ROW) return PassResult::DONE;
        if (p >= doc.textEnd) {
            if (p == target) recordCursor(pen);
            const bool keepsRest = L.redrawMode == REDRAW_LINE || L.redrawMode == REDRAW_BELOW;
            if (rowShortened && keepsRest && visibleRow(pen.row)) blankRestOfRow(pen, 0);
            finishDrawing(pen);
            return PassResult::DONE;
        }
        const uint8_t b = doc.bytes[p];
        if (misplacedCode(p, b)) {
            p = deleteMisplacedCode(p, kept);
            rowShortened = true;
            // Without the code the line may take fewer rows (a word split
            // hard, a label wrapped to the next row): the rows below move up
            // and what the text no longer reaches is cleared. Not while the
            // typing end is planted: the text after it stays as drawn.
            const bool keepsBelow = L.redrawMode == REDRAW_LINE || L.redrawMode == REDRAW_BELOW;
            if (keepsBelow && !doc.temporaryEnd) L.redrawMode = REDRAW_BELOW_CLEAR;
            continue;
        }
        const uint8_t shade = highlightBits(p);
        if (isLineEnd(b)) {
            if (p == target) recordCursor(pen);
            if (visibleRow(pen.row)) {
                const uint8_t state = pen.marks | shade;
                moveOutputTo(pen.row, pen.col);
                useAttribute(state);
                showParagraphMark(p);
                if (L.redrawMode == REDRAW_LINE && !rowShortened) return PassResult::DONE;
                clearToColumn(LAST_COLUMN);
                if (L.redrawMode == REDRAW_LINE) return PassResult::DONE;
                if (L.redrawMode == REDRAW_ONE_LINE) return PassResult::DONE;
                if (L.redrawMode == REDRAW_LINE_SPILL) {
                    if (pen.col < last) return PassResult::DONE;
                    L.redrawMode = REDRAW_BELOW_CLEAR;
                }
                if (pen.row >= TEXT_BOTTOM_ROW) return PassResult::DONE;
            }
            ++pen.row;
            pen.col = 0;
            p = nextTextPos(p);
            continue;
        }
        if (isFormatCode(b)) {
            if (pen.col + FORMAT_CODE_COLUMNS > last) {
                if (visibleRow(pen.row)) blankRestOfRow(pen, pen.marks | shade);
                ++pen.row;
                pen.col = 0;
                if (L.redrawMode == REDRAW_LINE) L.redrawMode = REDRAW_BELOW;
            }
            if (p == target) recordCursor(pen);
            if (pen.row > TEXT_BOTTOM_ROW) return PassResult::DONE;
            // A mark's label shows in the attribute of the text outside its stretch.
            const bool startMark = (b == UNDERLINE_ON || b == BOLD_ON);
            if (!startMark) passMark(b, pen);
            if (visibleRow(pen.row)) {
                moveOutputTo(pen.row, pen.col);
                useAttribute(pen.marks | shade);
                drawLabel(b);
            }
            if (startMark) passMark(b, pen);
            pen.col += FORMAT_CODE_COLUMNS;
            p = nextTextPos(p);
            continue;
        }
        if (pen.col >= last) {
            if (!visibleRow(pen.row)) {
                ++pen.row;
                pen.col = 0;
            } else if (L.redrawMode == REDRAW_ONE_LINE) {
                return PassResult::DONE;  // the row is full and the one line drawn
            } else {
                // The line grew past the right edge: break it at its last
                // space. A space in the last position is that space itself
                // (the line's 79th place is its break), as the re-breaking
                // has it: a space just typed there must not send the word
                // before it down.
                const RowSpace space = doc.bytes[p] == SPACE_BYTE ? RowSpace{true, p, placeOf(pen), false}
                                                                  : lastSpaceOnRow(p, placeOf(pen));
                if (space.plantedEnd) {
                    L.redrawMode = REDRAW_BELOW;
                    target = normalised(L.cursorTarget);  // the cursor now stands on the planted end
                }
                if (space.found) {
                    setDocByte(space.pos, SOFT_BREAK);
                    if (doc.gapOpen)
                        rebreakNearGap(space.pos);
                    else
                        rebreakToEnd(space.pos);
                    if (pen.row >= TEXT_BOTTOM_ROW) {
                        scrollUpLines(static_cast<uint16_t>(SCROLL_STEP));
                        L.redrawMode = REDRAW_ALL;
                        return PassResult::RESTART;
                    }
                    // The new break moved words onto the rows below, and the
                    // re-breaking may have closed up later paragraphs whose
                    // breaks were stale: everything below is drawn again and
                    // what the text no longer reaches is cleared.
                    if (L.redrawMode != REDRAW_CHARS) L.redrawMode = REDRAW_BELOW_CLEAR;
                    p = space.pos;
                    pen = penOf(space.place);
                    if (target > p) L.cursorPassed = false;
                    continue;
                }
                if (space.plantedEnd) {
                    L.redrawMode = REDRAW_ALL;
                    return PassResult::RESTART;
                }
                // One word longer than the line: split it hard.
                blankRestOfRow(pen, pen.marks | shade);
                ++pen.row;
                pen.col = 0;
                if (L.redrawMode != REDRAW_BELOW) L.redrawMode = REDRAW_BELOW_CLEAR;
                continue;
            }
        }
        if (p == target) recordCursor(pen);
        if (pen.row > TEXT_BOTTOM_ROW) return PassResult::DONE;
        if (visibleRow(pen.row)) {
            moveOutputTo(pen.row, pen.col);
            const uint8_t state = pen.marks | shade;
            if (b < 0x20) {
                useAttribute(state ^ ATTR_INVERSE);
                putChar(b == ESC_BYTE ? ESC_SHOWN_AS : static_cast<uint8_t>(b + CONTROL_LETTER_OFFSET));
            } else {
                useAttribute(state);
                putChar(b);
            }
        }
        ++pen.col;
        if (L.redrawMode == REDRAW_CHARS && --charsLeft == 0) return PassResult::DONE;
        p = nextTextPos(p);
    }
}

// The whole document shows in a full redraw, even while a stretch of it is chosen.
struct WidenWhileDrawing {
    bool wasNarrowed = false;
    uint16_t first = 0, end = 0;
    WidenWhileDrawing() {
        if (!doc.narrowed) return;
        wasNarrowed = true;
        first = doc.textStart;
        end = doc.textEnd;
        restoreDocument();
    }
    ~WidenWhileDrawing() {
        if (!wasNarrowed || end <= first || end > doc.textEnd) return;
        narrowDocument(first, static_cast<uint16_t>(end - 1));
    }
};

// Row starts of one line, the last ROW_RING_SIZE of them.
struct RowRing {
    uint16_t starts[ROW_RING_SIZE];
    int count = 0;
    void add(uint16_t p) { starts[count++ % ROW_RING_SIZE] = p; }
    // k = 0 the last, 1 the one before...
    bool back(int k, uint16_t& out) const {
        if (k >= count || k >= ROW_RING_SIZE) return false;
        out = starts[(count - 1 - k) % ROW_RING_SIZE];
        return true;
    }
};

// Rows of the line from `start`, up to and including pos (settled there).
void collectRowStarts(uint16_t start, uint16_t pos, RowRing& ring) {
    const uint8_t last = lastColumn();
    Pen pen{0, 0, 0, false};
    uint16_t p = normalised(start);
    pos = normalised(pos);
    ring.add(p);
    for (;;) {
        const int row = pen.row;
        settlePen(p, pen, last);
        if (pen.row != row) ring.add(p);
        if (p == pos || p >= doc.textEnd) return;
        advancePen(doc.bytes[p], pen);
        p = nextTextPos(p);
    }
}

// The start of the row n rows above the row holding pos. moved tells how many
// rows there were (fewer at the document start).
uint16_t rowsBack(uint16_t pos, int n, int& moved) {
    moved = 0;
    RowRing ring;
    uint16_t start = lineStartOf(pos);
    collectRowStarts(start, pos, ring);
    uint16_t found = start;
    if (ring.back(n, found)) {
        moved = n;
        return found;
    }
    const int inLine = ring.count - 1;
    moved = inLine;
    while (moved < n) {
        if (start <= doc.textStart) return doc.textStart;
        const uint16_t prevEnd = prevTextPos(start);
        const uint16_t prevStart = lineStartOf(prevEnd);
        RowRing prevRing;
        collectRowStarts(prevStart, prevEnd, prevRing);
        const int need = n - moved - 1;
        if (prevRing.back(need, found)) {
            moved = n;
            return found;
        }
        if (need < prevRing.count) {  // more rows than the ring keeps: measure again
            moved = n;
            return prevStart;
        }
        moved += prevRing.count;
        start = prevStart;
    }
    return start;
}

}  // namespace

// ---- records ----

void resetLayoutRecords() {
    layout = LayoutState{};
    layout.scrollTop = 0;
    layout.cursorRow = TEXT_TOP_ROW;
    layout.cursorCol = 0;
    layout.drawRow = TEXT_TOP_ROW;
    layout.redrawMode = REDRAW_ALL;
    layout.printLineWidth = DEFAULT_SETTINGS.printLineWidth;
    layout.indentStep = DEFAULT_INDENT_STEP;
    layout.highlightMode = HighlightMode::NONE;
    layout.drawFrom = layout.cursorTarget = 1;
    savedView = SavedView{1, ScreenPlace{TEXT_TOP_ROW, 0, 0, false}, 0};
    rememberedWordStart = RememberedWordStart{1, ScreenPlace{TEXT_TOP_ROW, 0, 0, false}};
    publishTextCursor();
}

uint8_t screenLineWidth() { return clampByte(settings.screenLineWidth, MIN_SCREEN_WIDTH, MAX_SCREEN_WIDTH); }

uint8_t lastColumn() { return static_cast<uint8_t>(screenLineWidth() - 2); }

bool showCarriageReturns() { return settings.showCarriageReturns == Choice::SHOW_RETURNS_YES; }

// ---- line breaking ----

void rebreakLines(uint16_t after, uint16_t limit) {
    const bool print = layout.printLayout;
    const int width = print ? clampByte(layout.printLineWidth, MIN_PRINT_WIDTH, MAX_PRINT_WIDTH) : screenLineWidth();
    const int step = layout.indentStep;
    if (limit > doc.textEnd) limit = doc.textEnd;
    int lineStart = 0, used = 0;
    uint16_t lineFirst = (after <= doc.beforeStart) ? normalised(doc.textStart) : nextTextPos(after);
    uint16_t p = lineFirst, lastPlaced = lineFirst;
    bool placedAny = false;
    for (;;) {
        p = normalised(p);
        // At the end of the text a line that reached the last column breaks
        // too: no byte follows to find it full.
        const bool atLimit = p >= limit;
        const bool full = placedAny && used + 1 >= width;
        if (atLimit && !(full && p >= doc.textEnd)) return;
        if (full) {
            // The line is full: break at its last space, or split the word.
            uint16_t q = lastPlaced;
            bool found = false;
            for (;;) {
                if (print && doc.bytes[q] == PRINTER_CODE_END) {
                    while (q > lineFirst && doc.bytes[q] != PRINTER_CODE_START) q = prevTextPos(q);
                } else if (doc.bytes[q] == SPACE_BYTE) {
                    found = true;
                    break;
                }
                if (q <= lineFirst) break;
                q = prevTextPos(q);
            }
            if (found) {
                doc.bytes[q] = SOFT_BREAK;
                lineFirst = nextTextPos(q);
            } else {
                uint16_t moved = lastPlaced;
                if (print && doc.bytes[moved] == PRINTER_CODE_END) {
                    while (moved > lineFirst && doc.bytes[moved] != PRINTER_CODE_START) moved = prevTextPos(moved);
                }
                lineFirst = (moved <= lineFirst) ? nextTextPos(lastPlaced) : moved;
            }
            p = lineFirst;
            used = lineStart;
            placedAny = false;
            continue;
        }
        // Plain text up to where the line is full, the limit or the gap is
        // placed in one step: each of its bytes takes a column.
        uint8_t b = doc.bytes[p];
        if (b >= 0x20 && b <= 0x7E) {
            const uint16_t runEnd = doc.gapOpen && p < doc.cursor ? std::min(doc.cursor, limit) : limit;
            const int room = std::min(std::max(width - 1 - used, 1), runEnd - p);
            const size_t run = printableAsciiRun(&doc.bytes[p], static_cast<size_t>(room));
            used += static_cast<int>(run);
            lastPlaced = static_cast<uint16_t>(p + run - 1);
            placedAny = true;
            p = nextTextPos(lastPlaced);
            continue;
        }
        if (b == SOFT_BREAK) {
            doc.bytes[p] = b = SPACE_BYTE;
        }
        if (b == PARA_END) {
            lineStart = 0;
            used = 0;
            placedAny = false;
            p = lineFirst = nextTextPos(p);
            continue;
        }
        if (isFormatCode(b)) {
            if (!print) {
                used += FORMAT_CODE_COLUMNS;
            } else if (b == INDENT_CODE) {
                used += step;
                lineStart += step;
            } else if (b == QUOTE_CODE || b == MARGIN_CODE) {
                used += 2 * step;
                lineStart += 2 * step;
            } else if (b == CENTER_CODE) {
                const int spare = layout.printLineWidth - measureCentredParagraph(p);
                used += spare > 0 ? spare / 2 : 0;
            } else if (b == PRINTER_CODE_START) {
                // A printer-code stretch takes no room on paper and is never broken.
                const uint16_t end = skipPrinterCodes(p, limit);
                for (uint16_t q = nextTextPos(p); q < end; q = nextTextPos(q)) {
                    if (doc.bytes[q] == SOFT_BREAK) doc.bytes[q] = SPACE_BYTE;
                }
                if (end >= limit) return;
                p = end;
            }
        } else {
            ++used;
        }
        lastPlaced = p;
        placedAny = true;
        p = nextTextPos(p);
    }
}

void rebreakAll() { rebreakLines(doc.beforeStart, doc.textEnd); }

void rebreakToEnd(uint16_t after) { rebreakLines(after, doc.textEnd); }

void rebreakNearGap(uint16_t after) {
    const uint32_t base = doc.gapOpen ? doc.afterGap : doc.cursor;
    const uint32_t reach = base + REBREAK_REACH;
    rebreakLines(after, reach < doc.textEnd ? static_cast<uint16_t>(reach) : doc.textEnd);
}

namespace {

// The line end `count` line ends before pos, or beforeStart.
// Whether any of the eight bytes of w is b.
bool holdsByte(uint64_t w, uint8_t b) {
    constexpr uint64_t ONES = 0x0101010101010101u, HIGHS = 0x8080808080808080u;
    const uint64_t x = w ^ (ONES * b);
    return ((x - ONES) & ~x & HIGHS) != 0;
}

uint16_t lineEndsBefore(uint16_t pos, int count) {
    uint16_t q = normalised(pos);
    if (!doc.gapOpen) {
        // With the gap closed the bytes before pos are one run: eight at a
        // time where none of them ends a line.
        const uint8_t* const bytes = doc.bytes;
        for (int found = 0; q > doc.textStart;) {
            if (q - doc.textStart >= 8) {
                uint64_t w;
                std::memcpy(&w, bytes + q - 8, sizeof w);
                if (!holdsByte(w, PARA_END) && !holdsByte(w, SOFT_BREAK)) {
                    q = static_cast<uint16_t>(q - 8);
                    continue;
                }
            }
            --q;
            if (isLineEnd(bytes[q]) && ++found == count) return q;
        }
        return doc.beforeStart;
    }
    for (int found = 0;;) {
        q = prevTextPos(q);
        if (q <= doc.beforeStart || q < doc.textStart) return doc.beforeStart;
        if (isLineEnd(doc.bytes[q]) && ++found == count) return q;
    }
}

uint16_t rebreakStretch(uint16_t first, uint16_t last) {
    const auto [after, start, limit] = rebreakReach(first, last);
    ScreenPlace place;
    if (!placeBackFrom(doc.cursor, cursorPlace(), start, place)) {
        if (start >= normalised(doc.cursor)) {
            place = placeFrom(doc.cursor, cursorPlace(), start);
        } else {
            place = locatedPlace(start);
        }
    }
    rebreakLines(after, limit);
    layout.drawFrom = start;
    setCursorPlace(place);
    return start;
}

}  // namespace

RebreakReach rebreakReach(uint16_t first, uint16_t last) {
    const uint16_t after = lineEndsBefore(first, 2);
    const uint16_t start = after <= doc.beforeStart ? normalised(doc.textStart) : nextTextPos(after);
    const uint16_t paragraphEnd = scanToParagraphEnd(last);
    // The paragraph end is placed too: a line that is full just before it breaks.
    const uint16_t limit = paragraphEnd < doc.textEnd ? static_cast<uint16_t>(paragraphEnd + 1) : doc.textEnd;
    return RebreakReach{after, start, limit};
}

uint16_t rebreakAroundChange(uint16_t firstChanged, uint16_t cursor) {
    const uint16_t first = firstChanged < cursor ? firstChanged : cursor;
    const uint16_t last = firstChanged < cursor ? cursor : firstChanged;
    return rebreakStretch(first, last);
}

uint16_t rebreakAroundCursor() { return rebreakStretch(doc.cursor, doc.cursor); }

uint16_t rebreakAroundStretch(uint16_t start, uint16_t end) {
    return rebreakStretch(start, end > start ? static_cast<uint16_t>(end - 1) : start);
}

void redrawAroundChange(uint16_t firstChanged) {
    const uint16_t cursor = doc.cursor;
    const uint16_t from = rebreakAroundChange(firstChanged, cursor);
    const ScreenPlace fromPlace = cursorPlace();
    layout.redrawMode = REDRAW_BELOW_CLEAR;
    layout.cursorTarget = cursor;
    drawText();
    if (!layout.cursorPassed) setCursorPlace(placeFrom(from, fromPlace, doc.cursor));
    publishTextCursor();
}

// ---- drawing ----

void drawText() {
    WidenWhileDrawing widen;
    for (int restarts = 0;; ++restarts) {
        if (drawPass() == PassResult::DONE || restarts >= MAX_RESTARTS) break;
    }
    useAttribute(0);
    publishTextCursor();
}

void redrawFrom(RedrawMode mode, uint16_t pos) {
    layout.redrawMode = mode;
    layout.drawFrom = layout.cursorTarget = pos;
    drawText();
}

void redrawAll() { redrawFrom(REDRAW_ALL, doc.cursor); }

void redrawWindow() {
    WidenWhileDrawing widen;
    settleCursorPlace();
    if (layout.cursorRow > TEXT_BOTTOM_ROW) {
        layout.scrollTop = static_cast<uint16_t>(layout.scrollTop + (layout.cursorRow - TEXT_BOTTOM_ROW));
        layout.cursorRow = TEXT_BOTTOM_ROW;
    }
    const int wanted = layout.cursorRow > TEXT_TOP_ROW ? layout.cursorRow - TEXT_TOP_ROW : 0;
    int moved = 0;
    const uint16_t cursor = normalised(doc.cursor);
    const uint16_t top = rowsBack(cursor, wanted, moved);
    if (moved < wanted) {
        // The document starts on a later row than the cursor's row implied.
        layout.scrollTop = 0;
        layout.cursorRow = static_cast<int16_t>(TEXT_TOP_ROW + moved);
    }
    ScreenPlace topPlace{TEXT_TOP_ROW, 0, 0, false};
    ScreenPlace measured;
    if (top > doc.textStart && placeBackFrom(cursor, cursorPlace(), top, measured)) {
        topPlace.attr = measured.attr;
        topPlace.inPrinterCodes = measured.inPrinterCodes;
    }
    setCursorPlace(topPlace);
    layout.redrawMode = REDRAW_BELOW_CLEAR;
    layout.drawFrom = top;
    layout.cursorTarget = doc.cursor;
    drawText();
    if (!layout.cursorPassed) setCursorPlace(placeFrom(top, topPlace, doc.cursor));
    publishTextCursor();
}

void showParagraphMark(uint16_t pos) {
    if (pos >= doc.textEnd || doc.bytes[pos] != PARA_END || !showCarriageReturns()) return;
    if (doc.gapOpen && doc.temporaryEnd && pos == doc.afterGap) return;
    if (screenState.outputColumn >= LAST_COLUMN) return;
    putChar(PARAGRAPH_MARK_CHAR);
}

// ---- the cursor's place ----

ScreenPlace cursorPlace() {
    return ScreenPlace{layout.cursorRow, layout.cursorCol, static_cast<uint8_t>(layout.cursorAttr & MARK_BITS),
                       layout.cursorInPrinterCodes};
}

void setCursorPlace(const ScreenPlace& place) {
    layout.cursorRow = place.row;
    layout.cursorCol = place.col;
    layout.cursorAttr = place.attr & MARK_BITS;
    layout.cursorInPrinterCodes = place.inPrinterCodes;
    publishTextCursor();
}

void publishTextCursor() {
    textCursorRow = clampByte(layout.cursorRow, TEXT_TOP_ROW, TEXT_BOTTOM_ROW);
    textCursorColumn = layout.cursorCol;
}

void locateCursor(uint16_t pos) {
    setCursorPlace(locatedPlace(pos));
}

ScreenPlace placeFrom(uint16_t knownPos, const ScreenPlace& known, uint16_t pos) {
    if (normalised(pos) < normalised(knownPos)) {
        ScreenPlace out;
        if (placeBackFrom(knownPos, known, pos, out)) return out;
        return locatedPlace(pos);
    }
    // Measure from the known place, unsettled so that its own byte is placed again.
    Pen pen = penOf(known);
    return placeOf(measure(knownPos, pen, pos, lastColumn()));
}

void settleCursorPlace() {
    const uint16_t p = normalised(doc.cursor);
    if (p < doc.textEnd && startsNextRow(p, doc.bytes[p], layout.cursorCol, lastColumn())) {
        ++layout.cursorRow;
        layout.cursorCol = 0;
    }
    publishTextCursor();
}

void advanceCursorPlace(uint8_t passed) {
    const uint8_t last = lastColumn();
    Pen pen = penOf(cursorPlace());
    if (doc.gapOpen) {
        // Typing: the column just grows; Write mode wraps when it passes the
        // last column and the redraw that follows places the cursor.
        advancePen(passed, pen);
        setCursorPlace(placeOf(pen));
        return;
    }
    if (byteStartsNextRow(passed, pen.col, last)) {
        ++pen.row;
        pen.col = 0;
    }
    advancePen(passed, pen);
    settlePen(normalised(doc.cursor), pen, last);
    setCursorPlace(placeOf(pen));
}

bool stepRight() {
    uint16_t to = doc.cursor;
    if (doc.gapOpen || stepForward(to)) return true;
    const uint8_t passed = doc.bytes[doc.cursor];
    doc.cursor = to;
    advanceCursorPlace(passed);
    return false;
}

bool stepLeft() {
    const uint16_t from = doc.cursor;
    uint16_t to = from;
    if (doc.gapOpen || stepBack(to)) return true;
    const uint8_t b = doc.bytes[to];
    const uint8_t width = widthOf(b);
    const ScreenPlace here = cursorPlace();
    doc.cursor = to;
    if (!isLineEnd(b) && here.col >= width) {
        // Still on this row: the byte sits just left of the old place.
        Pen pen = penOf(here);
        pen.col -= width;
        if (isMark(b)) unpassMark(b, pen);
        setCursorPlace(placeOf(pen));
        return false;
    }
    setCursorPlace(placeFrom(from, here, to));
    return false;
}

uint16_t rowStartOf(uint16_t pos) {
    int moved = 0;
    return rowsBack(pos, 0, moved);
}

RowSpace lastSpaceOnRow(uint16_t pos, const ScreenPlace& at) {
    RowSpace result{false, pos, at, false};
    Pen pen = penOf(at);
    uint16_t q = normalised(pos);
    while (pen.col > 0) {
        uint16_t r;
        if (doc.gapOpen && !doc.temporaryEnd && q == doc.afterGap) {
            // Breaking before the cursor: the text after it becomes a paragraph
            // of its own until typing stops, so re-breaking never reaches past it.
            plantTemporaryEnd();
            result.plantedEnd = true;
            r = doc.cursor > 0 ? doc.cursor - 1 : 0;
        } else {
            r = prevTextPos(q);
        }
        if (r < doc.textStart || r <= doc.beforeStart) break;
        const uint8_t b = doc.bytes[r];
        if (isLineEnd(b)) break;
        if (isMark(b)) unpassMark(b, pen);
        pen.col -= widthOf(b);
        q = r;
        if (b == SPACE_BYTE) {
            result.found = true;
            result.pos = r;
            result.place = placeOf(pen);
            return result;
        }
    }
    return result;
}

// ---- the view ----

bool keepCursorVisible(int16_t targetRow) {
    if (visibleRow(layout.cursorRow)) return false;
    const int top = static_cast<int>(layout.scrollTop) + (layout.cursorRow - targetRow);
    layout.scrollTop = static_cast<uint16_t>(top < 0 ? 0 : top);
    layout.cursorRow = targetRow;
    publishTextCursor();
    return true;
}

void scrollUpLines(uint16_t n) {
    layout.scrollTop = static_cast<uint16_t>(layout.scrollTop + n);
    layout.cursorRow = static_cast<int16_t>(layout.cursorRow - n);
    publishTextCursor();
}

void scrollDownLines(uint16_t n) {
    const uint16_t by = n < layout.scrollTop ? n : layout.scrollTop;
    layout.scrollTop = static_cast<uint16_t>(layout.scrollTop - by);
    layout.cursorRow = static_cast<int16_t>(layout.cursorRow + by);
    publishTextCursor();
}

namespace {

void drawCursorLineOn(int16_t row) {
    const uint16_t cursor = normalised(doc.cursor);
    const uint16_t start = rowStartOf(cursor);
    ScreenPlace startPlace{row, 0, 0, false};
    ScreenPlace measured;
    if (start > doc.textStart && placeBackFrom(cursor, cursorPlace(), start, measured)) {
        startPlace.attr = measured.attr;
        startPlace.inPrinterCodes = measured.inPrinterCodes;
    }
    setCursorPlace(startPlace);
    layout.redrawMode = REDRAW_ONE_LINE;
    layout.drawFrom = start;
    layout.cursorTarget = doc.cursor;
    drawText();
    if (!layout.cursorPassed) setCursorPlace(placeFrom(start, startPlace, doc.cursor));
}

uint8_t normalAttribute() { return screenState.attributeTable ? screenState.attributeTable[0] : 0x07; }

}  // namespace

void scrollOneLineForward() {
    ++layout.scrollTop;
    --layout.cursorRow;
    scrollWindow(SCROLL_UP, 1, TEXT_TOP_ROW, TEXT_LEFT_COLUMN, TEXT_BOTTOM_ROW, TEXT_RIGHT_COLUMN, normalAttribute());
    drawCursorLineOn(TEXT_BOTTOM_ROW);
}

void scrollOneLineBack() {
    if (layout.scrollTop == 0) return;
    --layout.scrollTop;
    ++layout.cursorRow;
    scrollWindow(SCROLL_DOWN, 1, TEXT_TOP_ROW, TEXT_LEFT_COLUMN, TEXT_BOTTOM_ROW, TEXT_RIGHT_COLUMN,
                 normalAttribute());
    drawCursorLineOn(TEXT_TOP_ROW);
}

// ---- views for the word functions ----

void saveView() { savedView = SavedView{doc.cursor, cursorPlace(), layout.scrollTop}; }

void restoreView() {
    doc.cursor = savedView.cursor;
    layout.scrollTop = savedView.scrollTop;
    setCursorPlace(savedView.place);
}

void rememberWordStart() {
    const uint16_t cursor = doc.cursor;
    const ScreenPlace place = cursorPlace();
    (void)wordLeft();
    rememberedWordStart = RememberedWordStart{doc.cursor, cursorPlace()};
    doc.cursor = cursor;
    setCursorPlace(place);
}

namespace {

// The window with the word shown bright; the cursor's own attributes are left
// out of this redraw and put back afterwards.
void redrawWithBrightWord() {
    const uint8_t attr = layout.cursorAttr;
    layout.cursorAttr = 0;
    layout.highlightMode = HighlightMode::BRIGHT;
    redrawWindow();
    layout.highlightMode = HighlightMode::NONE;
    layout.cursorAttr = attr;
}

void setWordHighlight(uint16_t start, uint16_t end) {
    layout.highlightStart = start;
    layout.highlightEnd = end == start ? static_cast<uint16_t>(start + 1) : end;
}

}  // namespace

bool showWordBright(uint16_t start, uint16_t end, bool wholeDocument) {
    setWordHighlight(start, end);
    if (wholeDocument) {
        layout.scrollTop = savedView.scrollTop;
        const ScreenPlace place = placeFrom(savedView.cursor, savedView.place, start);
        doc.cursor = start;
        setCursorPlace(place);
        (void)keepCursorVisible(CURSOR_HOME_ROW);
    } else {
        restoreView();
    }
    redrawWithBrightWord();
    const uint16_t wordEnd = layout.highlightEnd;
    const uint8_t middle = static_cast<uint8_t>(layout.cursorCol + (start + (wordEnd - start) / 2 - doc.cursor));
    return middle <= LEFT_HALF_LAST_COLUMN;
}

void showWordForThesaurus(uint16_t start, uint16_t end) {
    setWordHighlight(start, end);
    restoreView();
    if (layout.cursorRow >= THESAURUS_SCROLL_ROW) {
        scrollUpLines(static_cast<uint16_t>(layout.cursorRow - THESAURUS_WORD_ROW));
    }
    saveView();
    redrawWithBrightWord();
    rememberWordStart();
}

void clearWordHighlight() {
    restoreView();
    layout.highlightMode = HighlightMode::NONE;
    redrawWindow();
}

void redisplayAfterWordChange() {
    const uint16_t cursor = doc.cursor;
    const uint8_t attr = layout.cursorAttr;
    const bool inPrinter = layout.cursorInPrinterCodes;
    const uint16_t from = rebreakAroundCursor();
    doc.cursor = from;
    saveView();
    doc.cursor = cursor;
    ScreenPlace place = placeFrom(from, savedView.place, cursor);
    place.attr = attr;
    place.inPrinterCodes = inPrinter;
    setCursorPlace(place);
    redrawWindow();
}
