#include "document/writemode.h"

#include <cstdio>

#include "calculator/calc_scripts.h"
#include "calculator/calculator.h"
#include "document/buffer.h"
#include "document/cursor.h"
#include "document/writemode_links.h"
#include "document/writemode_scripts.h"
#include "history/history.h"
#include "menu/prompts.h"
#include "menu/status.h"
#include "platform/host.h"
#include "screen/output.h"
#include "screen/script.h"
#include "screen/scripts.h"
#include "settings/settings.h"
#include "startup/startup.h"

WriteModeState writeMode;

namespace {

DocumentBuffer& doc = documentBuffer;

uint16_t& openMarkPos() { return trackedPositions.openMarkPos; }

// What the Typing loop does after a key.
enum class Next : uint8_t {
    TYPING,    // read the next key
    BROWSING,  // the gap is closed; cursor keys move directly
    LEAVE,     // back to the main loop
    REENTER,   // leave as Esc does, then enter afresh (Alt-R)
    RESTART,   // start again from the header, the stretch kept (after a word function)
};

// ---- the three kinds of stretch ----

struct StretchKind {
    OpenStretch kind;
    uint8_t startMark;
    uint8_t endMark;
    DisplayScript openTitle;
    DisplayScript unclosedMessage;
};

constexpr StretchKind STRETCH_KINDS[] = {
    {OpenStretch::UNDERLINE, UNDERLINE_ON, UNDERLINE_OFF, UNDERLINE_OPEN_TITLE, UNDERLINE_UNCLOSED_MESSAGE},
    {OpenStretch::BOLD, BOLD_ON, BOLD_OFF, BOLD_OPEN_TITLE, BOLD_UNCLOSED_MESSAGE},
    {OpenStretch::PRINTER_CODES, PRINTER_CODE_START, PRINTER_CODE_END, PRINTER_CODES_OPEN_TITLE,
     PRINTER_CODES_UNCLOSED_MESSAGE},
};

const StretchKind* stretchKind(OpenStretch kind) {
    for (const StretchKind& k : STRETCH_KINDS)
        if (k.kind == kind) return &k;
    return nullptr;
}

// Is the cursor already in text of the attribute the stretch would give?
bool insideSameAttribute(OpenStretch kind) {
    switch (kind) {
        case OpenStretch::UNDERLINE: return (layout.cursorAttr & ATTR_UNDERLINE) != 0;
        case OpenStretch::BOLD: return (layout.cursorAttr & ATTR_BOLD) != 0;
        case OpenStretch::PRINTER_CODES: return layout.cursorAttr != 0 || layout.cursorInPrinterCodes;
        case OpenStretch::NONE: break;
    }
    return false;
}

// Marks that may not stand inside the stretch being closed: the printer-code
// marks and the stretch's own kind (underline and bold may overlap).
bool markForbiddenInside(OpenStretch kind, uint8_t b) {
    if (!isMark(b)) return false;
    if (kind == OpenStretch::PRINTER_CODES || b == PRINTER_CODE_START || b == PRINTER_CODE_END) return true;
    if (kind == OpenStretch::UNDERLINE) return b == UNDERLINE_ON || b == UNDERLINE_OFF;
    return b == BOLD_ON || b == BOLD_OFF;
}

// ---- header and messages ----

void putDecimal(unsigned value) {
    char text[12];
    snprintf(text, sizeof text, "%u", value);
    putString(text);
}

void showHeaderNow() {
    const StretchKind* open = stretchKind(writeMode.openStretch);
    showScriptAtTop(open && freeBytes() > OPEN_HEADER_FREE ? open->openTitle : DisplayScript(WRITE_MODE_TITLE));
}

void showRoomNote() {
    showPrompt(ROOM_NOTE_LABEL);
    putDecimal(roomLeftWords());
    showScriptHere(ROOM_NOTE_TAIL_LABEL);
}

// The header as it should stand now, with the room note under it while
// memory runs short.
void restoreHeader() {
    showHeaderNow();
    if (doc.gapOpen && freeBytes() <= ROOM_NOTE_FREE) showRoomNote();
}

void refuse(DisplayScript message) {
    showScriptAtTop(message);
    beep();
    host::pauseMilliseconds(REFUSAL_PAUSE_MS);
    restoreHeader();
}

// The memory-full error with the continuation prompt. Esc leaves Write mode.
Next reportMemoryFull() {
    showPrompt(MEMORY_FULL_ERROR);
    gotoMark();
    showScriptHere(CONTINUE_PROMPT);
    beep();
    helpHintOffAndRedraw();
    const KeyCode answer = waitEnterOrEscAtMark();
    helpHintOnAndRedraw();
    if (answer == KEY_ESC) return Next::LEAVE;
    showRoomNote();
    return Next::TYPING;
}

// ---- places while the text at the cursor changes ----

// A position with its screen place that an edit at the cursor does not move:
// the start of a screen row at or before the edit.
struct RowAnchor {
    uint16_t pos;
    ScreenPlace place;
};

ScreenPlace documentStartPlace() {
    return ScreenPlace{static_cast<int16_t>(TEXT_TOP_ROW - layout.scrollTop), 0, 0, false};
}

ScreenPlace placeAt(const RowAnchor& anchor, uint16_t pos) { return placeFrom(anchor.pos, anchor.place, pos); }

// The start of the row that holds pos (< cursor), with its place.
RowAnchor rowAnchorOf(uint16_t pos) {
    if (pos <= doc.textStart) return RowAnchor{doc.textStart, documentStartPlace()};
    const uint16_t start = rowStartOf(pos);
    return RowAnchor{start, placeFrom(doc.cursor, cursorPlace(), start)};
}

// The line end before pos (or beforeStart): where re-breaking a row can start.
uint16_t lineEndBefore(uint16_t pos) {
    uint16_t q = pos;
    for (;;) {
        q = prevTextPos(q);
        if (q <= doc.beforeStart || q < doc.textStart) return doc.beforeStart;
        if (isLineEnd(docByte(q))) return q;
    }
}

// The first byte of the line (after the line end before it) that holds pos:
// re-breaking from there leaves it where it is, which a row start inside the
// line is not sure to be.
RowAnchor lineAnchorOf(uint16_t pos) {
    const uint16_t end = lineEndBefore(pos);
    if (end <= doc.beforeStart) return RowAnchor{doc.textStart, documentStartPlace()};
    uint16_t start = nextTextPos(end);
    // The first byte after the gap moves when Del takes it: the gap's start
    // stands for whatever byte follows the gap.
    if (doc.gapOpen && start == doc.afterGap) start = doc.cursor;
    return RowAnchor{start, placeFrom(doc.cursor, cursorPlace(), start)};
}

// An anchor for taking away the byte at pos (< cursor). When that byte starts
// its row, the row may join the one before: the line's start serves instead.
RowAnchor anchorForRemoving(uint16_t pos) {
    if (pos > doc.textStart && rowStartOf(pos) == pos) return lineAnchorOf(pos);
    return rowAnchorOf(pos);
}

// The start of the cursor's own row, for edits at or after the cursor. After
// a line end that is the cursor itself: what is typed there starts the row.
RowAnchor cursorRowAnchor() {
    if (doc.cursor <= doc.textStart) return RowAnchor{doc.textStart, documentStartPlace()};
    const uint16_t before = static_cast<uint16_t>(doc.cursor - 1);
    if (isLineEnd(docByte(before))) return RowAnchor{doc.cursor, cursorPlace()};
    return rowAnchorOf(before);
}

// The anchor of the row being typed into, kept from one typed character to
// the next while the cursor stays on that row: nothing before the cursor
// moves then, so it need not be looked for again.
struct KeptAnchor {
    bool valid = false;
    uint16_t cursor = 0;
    int16_t row = 0;
    uint16_t scrollTop = 0;
    RowAnchor anchor{};
};
KeptAnchor keptAnchor;

void forgetKeptAnchor() { keptAnchor.valid = false; }

RowAnchor typingAnchor() {
    const KeptAnchor& k = keptAnchor;
    if (k.valid && doc.gapOpen && doc.cursor == k.cursor && layout.cursorRow == k.row &&
        layout.scrollTop == k.scrollTop)
        return k.anchor;
    return cursorRowAnchor();
}

// Draws from a known place and leaves the cursor's place right: recorded by
// the drawing when it passed the cursor, else measured from the anchor (which
// a scroll during the drawing moved with the view).
void drawFromAnchor(RedrawMode mode, const RowAnchor& from) {
    const uint16_t scroll = layout.scrollTop;
    setCursorPlace(from.place);
    layout.redrawMode = mode;
    layout.drawFrom = from.pos;
    layout.cursorTarget = doc.cursor;
    drawText();
    if (layout.cursorPassed) return;
    RowAnchor moved = from;
    moved.place.row = static_cast<int16_t>(moved.place.row - (layout.scrollTop - scroll));
    setCursorPlace(placeAt(moved, doc.cursor));
}

void noteEdit() {
    noteTextChanged();
    forgetDesiredColumn();
}

// ---- undo steps ----

// How keys are gathered into undo steps: a word with the spaces and
// punctuation typed before it, a run of Backspace or of Del, and each format
// code, accent, word function or calculator result on its own. A pause in
// typing ends a step too.
enum class EditKind : uint8_t { NONE, WORD, OTHER, RUB_BEFORE, RUB_AFTER, SINGLE };
constexpr uint32_t UNDO_PAUSE_TICKS = 18;  // about a second

struct UndoGrouping {
    EditKind last;
    uint32_t lastTick;
    uint8_t joinKeys;  // keys still to come of one edit (an accent's Backspace and letter)
};
UndoGrouping grouping{EditKind::NONE, 0, 0};

void forgetGrouping() {
    grouping.last = EditKind::NONE;
    grouping.joinKeys = 0;
}

void groupForUndo(EditKind kind) {
    if (kind == EditKind::NONE) return;
    const uint32_t now = host::biosTicks();
    if (grouping.joinKeys > 0) {
        --grouping.joinKeys;
    } else {
        const bool carriesOn = kind == grouping.last || (kind == EditKind::WORD && grouping.last == EditKind::OTHER);
        if (kind == EditKind::SINGLE || !carriesOn || now - grouping.lastTick >= UNDO_PAUSE_TICKS) beginStep();
        grouping.last = kind;
    }
    grouping.lastTick = now;
}

// ---- typing ----

// Types b at the cursor and brings the screen up to date.
Next typeAndShow(uint8_t b) {
    const RowAnchor anchor = typingAnchor();
    forgetKeptAnchor();
    if (typeByte(b)) return reportMemoryFull();
    noteEdit();
    if (b == PARA_END) {
        // The new paragraph end already ends the text before the cursor; a
        // planted end would only show as an empty row. Without it, and with
        // the re-breaking that follows, the text after the cursor may close
        // up onto fewer rows: what it leaves below is cleared.
        removeTemporaryEnd();
        rebreakNearGap(static_cast<uint16_t>(doc.cursor - 1));
        const ScreenPlace after = placeAt(anchor, doc.cursor);
        if (after.row >= FRAME_BOTTOM_ROW) {
            setCursorPlace(after);
            scrollUpLines(SCROLL_STEP);
            redrawWindow();
        } else {
            drawFromAnchor(REDRAW_BELOW_CLEAR, anchor);
        }
        return Next::TYPING;
    }
    if (b == UNDERLINE_OFF || b == BOLD_OFF) {
        // The text after the stretch loses the attribute.
        setCursorPlace(placeAt(anchor, doc.cursor));
        redrawWindow();
    } else if (isFormatCode(b)) {
        drawFromAnchor(REDRAW_BELOW, anchor);
    } else {
        // The byte is drawn in its place and the rest of the row after it; a
        // row that no longer fits breaks at its last space (the drawing does
        // it, and scrolls when that was the last row). A byte that did not
        // fit on the row at all breaks the row from its start.
        const uint16_t typed = static_cast<uint16_t>(doc.cursor - 1);
        const ScreenPlace at = placeAt(anchor, typed);
        const bool pushedDown = typed != anchor.pos && at.col == 0;
        drawFromAnchor(REDRAW_LINE, pushedDown ? anchor : RowAnchor{typed, at});
        if (layout.cursorRow == anchor.place.row)
            keptAnchor = KeptAnchor{true, doc.cursor, layout.cursorRow, layout.scrollTop, anchor};
    }
    return Next::TYPING;
}

// ---- marks ----

// Control characters after the cursor up to the next printer-code stretch:
// they no longer lie inside one.
void spaceOutControlsAfter(uint16_t from) {
    for (uint16_t p = skipGapForward(from); p < doc.textEnd; p = nextTextPos(p)) {
        const uint8_t b = docByte(p);
        if (b == PRINTER_CODE_START) return;
        if (isControlChar(b)) setDocByte(p, SPACE_BYTE);
    }
}

void spaceOutControlsAfterCursor() { spaceOutControlsAfter(doc.cursor); }

bool forbiddenMarkBetween(OpenStretch kind, uint16_t first, uint16_t end) {
    for (uint16_t p = first; p < end; ++p)
        if (markForbiddenInside(kind, docByte(p))) return true;
    return false;
}

Next toggleStretch(OpenStretch kind) {
    const StretchKind* k = stretchKind(kind);
    if (!k) return Next::TYPING;
    if (freeBytes() < STRETCH_MARK_FREE) return reportMemoryFull();
    if (writeMode.openStretch == kind) {
        // An end mark before its own start mark would leave the marks unpaired.
        const uint16_t start = openMarkPos();
        if (doc.cursor <= start || forbiddenMarkBetween(kind, static_cast<uint16_t>(start + 1), doc.cursor)) {
            refuse(MARK_REFUSED_MESSAGE);
            return Next::TYPING;
        }
        // The text after the cursor now lies outside the stretch.
        if (kind == OpenStretch::PRINTER_CODES) spaceOutControlsAfterCursor();
        writeMode.openStretch = OpenStretch::NONE;
        restoreHeader();
        return typeAndShow(k->endMark);
    }
    if (writeMode.openStretch != OpenStretch::NONE || insideSameAttribute(kind)) {
        refuse(MARK_REFUSED_MESSAGE);
        return Next::TYPING;
    }
    writeMode.openStretch = kind;
    openMarkPos() = doc.cursor;
    if (freeBytes() > OPEN_HEADER_FREE) showScriptAtTop(k->openTitle);
    return typeAndShow(k->startMark);
}

// A mark was rubbed out next to the cursor (the gap open).
void markRemoved(uint8_t mark, const RowAnchor& anchor) {
    const StretchKind* open = stretchKind(writeMode.openStretch);
    if (open && mark == open->startMark && doc.cursor == openMarkPos()) {
        // The stretch opened in this visit is simply given up; what was typed
        // in it for the printer is plain text now.
        if (open->kind == OpenStretch::PRINTER_CODES) spaceOutControlsAfterCursor();
        writeMode.openStretch = OpenStretch::NONE;
        restoreHeader();
        setCursorPlace(placeAt(anchor, doc.cursor));
        redrawWindow();
        return;
    }
    if (writeMode.openStretch == OpenStretch::PRINTER_CODES) spaceOutControlsAfterCursor();
    uint16_t partner = 0;
    if (findPartner(mark, partner)) {
        deleteAt(partner);
        if (partner < doc.cursor) {
            if (partner < writeMode.firstChanged) writeMode.firstChanged = partner;
        } else {
            rebreakLines(lineEndBefore(doc.cursor), scanToParagraphEnd(partner));
        }
    }
    redrawAll();
    if (!layout.cursorPassed) locateCursor(doc.cursor);
}

// ---- rubbing out ----

// The row the cursor was on joined the one before (or the one after joined
// it): re-break from the start of the line and redraw from the anchor.
void showJoin(const RowAnchor& anchor) {
    rebreakNearGap(lineEndBefore(anchor.pos));
    const ScreenPlace after = placeAt(anchor, doc.cursor);
    if (after.row < TEXT_TOP_ROW || after.row > TEXT_BOTTOM_ROW) {
        setCursorPlace(after);
        if (after.row < TEXT_TOP_ROW)
            scrollDownLines(SCROLL_STEP);
        else
            scrollUpLines(1);
        redrawWindow();
        return;
    }
    drawFromAnchor(REDRAW_BELOW_CLEAR, anchor);
}

void showRubOut(uint8_t removed, const RowAnchor& anchor, bool joined) {
    if (isParagraphCode(removed)) {
        setCursorPlace(placeAt(anchor, doc.cursor));
        redrawWindow();
    } else if (isMark(removed)) {
        markRemoved(removed, anchor);
    } else if (joined) {
        showJoin(anchor);
    } else {
        drawFromAnchor(REDRAW_LINE_SPILL, anchor);
    }
}

Next backspaceKey(KeyCode) {
    if (doc.cursor <= doc.textStart) return Next::TYPING;
    // At the start of a row the byte before is the end of the row above.
    const bool joined = layout.cursorCol == 0;
    const uint16_t before = static_cast<uint16_t>(doc.cursor - 1);
    const RowAnchor anchor = joined ? lineAnchorOf(before) : anchorForRemoving(before);
    uint8_t removed = 0;
    if (rubOutBefore(removed)) return Next::TYPING;
    if (doc.cursor < writeMode.firstChanged) writeMode.firstChanged = doc.cursor;
    noteEdit();
    showRubOut(removed, anchor, joined);
    return Next::TYPING;
}

Next delKey(KeyCode) {
    if (doc.temporaryEnd) {
        // The text after the cursor lays out with the cursor's line again.
        RowAnchor anchor = cursorRowAnchor();
        removeTemporaryEnd();
        // The redraw may break the cursor's row at a space before the cursor
        // and plant the end anew to do it: the rows below are then drawn with
        // the planted end's empty row and all stand one too low. The break is
        // in the text after that, so the next pass leaves it alone.
        for (int pass = 0; pass < 3; ++pass) {
            const uint16_t scroll = layout.scrollTop;
            drawFromAnchor(REDRAW_BELOW_CLEAR, anchor);
            anchor.place.row = static_cast<int16_t>(anchor.place.row - (layout.scrollTop - scroll));
            if (!doc.temporaryEnd) break;
            removeTemporaryEnd();
        }
        removeTemporaryEnd();
        setCursorPlace(placeAt(anchor, doc.cursor));
    }
    if (doc.afterGap >= doc.capacity) return Next::TYPING;
    const bool joins = isLineEnd(docByte(doc.afterGap));
    const RowAnchor anchor = joins ? lineAnchorOf(doc.cursor) : cursorRowAnchor();
    uint8_t removed = 0;
    if (rubOutAfter(removed)) return Next::TYPING;
    noteEdit();
    setCursorPlace(placeAt(anchor, doc.cursor));
    showRubOut(removed, anchor, joins);
    return Next::TYPING;
}

// ---- paragraph codes, tabs, accents ----

struct CodeKey {
    KeyCode key;
    uint8_t code;
};
constexpr CodeKey PARAGRAPH_CODE_KEYS[] = {
    {KEY_ALT_Q, QUOTE_CODE}, {KEY_ALT_P, PAGE_CODE},     {KEY_ALT_C, CENTER_CODE},
    {KEY_ALT_I, INDENT_CODE}, {KEY_ALT_M, MARGIN_CODE},
};

uint8_t paragraphCodeOf(KeyCode k) {
    for (const CodeKey& c : PARAGRAPH_CODE_KEYS)
        if (c.key == k) return c.code;
    return 0;
}

Next paragraphCodeKey(KeyCode k) {
    const uint8_t code = paragraphCodeOf(k);
    if (!paragraphCodeFits(doc.cursor, code)) {
        refuse(PARAGRAPH_CODE_REFUSED_MESSAGE);
        return Next::TYPING;
    }
    return typeAndShow(code);
}

// The spaces from the cursor to the next tab stop (a decimal stop starts
// the alignment of what follows); false when no stop follows.
bool spacesToNextStop(unsigned& count) {
    const uint8_t from = layout.cursorCol;
    const uint8_t last = lastColumn();
    for (unsigned c = from + 1u; c < last && c < TAB_RULER_SIZE; ++c) {
        const char stop = settings.tabRuler[c];
        if (stop == TAB_NONE) continue;
        if (stop == TAB_DECIMAL) writeMode.decimalTab = true;
        count = c - from;
        return true;
    }
    return false;
}

Next tabKey(KeyCode) {
    unsigned count = 0;
    if (!spacesToNextStop(count)) {
        beep();
        return Next::TYPING;
    }
    // Typed one by one as spaces, so they wrap like any others.
    for (unsigned i = 0; i < count; ++i) ungetKey(' ');
    return Next::TYPING;
}

bool isNumberPunctuation(KeyCode k) { return k == ',' || k == '$' || k == '-' || k == '+' || k == '('; }

// After Tab to a decimal stop the number grows to the left of the stop: each
// digit takes the place of a space before the number.
void decimalTabStep(KeyCode k) {
    if (!writeMode.decimalTab) return;
    if (!(k == KEY_ALT_3 || k == ' ' || isDigit(k) || isNumberPunctuation(k))) {
        writeMode.decimalTab = false;
        return;
    }
    if (k == ' ' || k == KEY_ALT_3) return;
    for (uint16_t q = doc.cursor; q > doc.textStart;) {
        --q;
        const uint8_t b = docByte(q);
        if (isDigit(b) || isNumberPunctuation(b)) continue;
        if (b != SPACE_BYTE) break;
        forgetKeptAnchor();
        const RowAnchor anchor = anchorForRemoving(q);
        deleteAt(q);
        if (q < writeMode.firstChanged) writeMode.firstChanged = q;
        noteEdit();
        drawFromAnchor(REDRAW_LINE, anchor);
        return;
    }
    writeMode.decimalTab = false;
}

Next accentKey(KeyCode) {
    if (layout.cursorInPrinterCodes || doc.cursor <= doc.textStart) {
        beep();
        return Next::TYPING;
    }
    gotoTextCursor();
    const AccentResult result = composeAccent(docByte(static_cast<uint16_t>(doc.cursor - 1)));
    if (result.composed) {
        // Read back as Backspace, then the accented letter: one step with the key.
        ungetKey(result.character);
        ungetKey(KEY_BACKSPACE);
        grouping.joinKeys = 2;
    } else if (result.key == KEY_ESC) {
        ungetKey(KEY_ESC);
    }
    return Next::TYPING;
}

// ---- the layout after a burst of typing ----

// Re-breaks what changed since the gap opened, up to the paragraph holding
// reachTo as well as the cursor's, and redraws from there.
void catchUpLayout(uint16_t reachTo) {
    const OpenStretch open = writeMode.openStretch;
    if ((open == OpenStretch::UNDERLINE || open == OpenStretch::BOLD) && doc.cursor >= openMarkPos())
        writeMode.firstChanged = openMarkPos();
    if (writeMode.textChanged) {
        uint16_t first = writeMode.firstChanged;
        if (first > doc.cursor) first = doc.cursor;
        uint16_t last = reachTo > doc.cursor ? reachTo : doc.cursor;
        if (last > doc.textEnd) last = doc.textEnd;
        const uint16_t from = rebreakAroundChange(first, last);
        drawFromAnchor(REDRAW_BELOW_CLEAR, RowAnchor{from, cursorPlace()});
    }
    writeMode.textChanged = false;
}

// The gap closes; the cursor stands on the byte that followed it.
void closeGapHere() {
    closeGap();
    settleCursorPlace();
}

Next cursorKeyWhileTyping(uint8_t index) {
    closeGapHere();
    const bool textMove = index == CURSOR_LEFT || index == CURSOR_RIGHT || index == CURSOR_WORD_LEFT ||
                          index == CURSOR_WORD_RIGHT || index == CURSOR_DOCUMENT_START;
    if (textMove) {
        // The move keeps the window in step as it does while browsing (a row
        // just off the window scrolls by one); the layout catches up after.
        const uint16_t before = doc.cursor;
        moveCursor(index);
        catchUpLayout(before);
        if (layout.cursorRow > TEXT_BOTTOM_ROW) {
            (void)keepCursorVisible(CURSOR_HOME_ROW);
            redrawWindow();
        } else if (layout.cursorRow < TEXT_TOP_ROW) {
            (void)keepCursorVisible(TEXT_TOP_ROW);
            redrawWindow();
        }
        return Next::BROWSING;
    }
    // Screen moves start from where the user saw the cursor.
    const int16_t row = layout.cursorRow;
    const uint8_t column = layout.cursorCol;
    catchUpLayout(doc.cursor);
    moveToScreenPlace(row, column);
    if (doc.cursor >= doc.textEnd && keepCursorVisible(CURSOR_HOME_ROW)) redrawWindow();
    moveCursor(index);
    return Next::BROWSING;
}

// ---- undo and redo ----

// After an undo or redo: the text is laid out afresh and drawn whole, with
// the cursor at the change and in view.
void showAfterHistoryMove(HistoryMove moved) {
    forgetGrouping();
    noteTextChanged();
    writeMode.textChanged = false;
    writeMode.decimalTab = false;
    forgetDesiredColumn();
    beginSettle();
    if (moved == HistoryMove::LOST) {
        // The log did not fit the text: whatever it left is made sound and
        // becomes the start of a new history.
        writeMode.openStretch = OpenStretch::NONE;
        (void)repairMarks(RepairHow::DELETE);
    }
    rebreakAll();
    locateCursor(doc.cursor);
    (void)keepCursorVisible(CURSOR_HOME_ROW);
    restoreHeader();
    redrawAll();
    endSettle();
    if (moved == HistoryMove::LOST) startNewHistory();
}

Next historyKey(bool back) {
    forgetGrouping();
    if (back ? !canUndo() : !canRedo()) {
        beep();
        return Next::TYPING;
    }
    closeGapHere();
    const HistoryMove moved = back ? undoStep() : redoStep();
    showAfterHistoryMove(moved);
    if (moved != HistoryMove::DONE) beep();
    return Next::BROWSING;
}

Next undoKey(KeyCode) { return historyKey(true); }
Next redoKey(KeyCode) { return historyKey(false); }

// ---- the other keys of the table ----

Next leaveKey(KeyCode) { return Next::LEAVE; }

Next beepKey(KeyCode) {
    beep();
    return Next::TYPING;
}

Next typeKeyAsIs(KeyCode k) { return typeAndShow(k); }
Next typeEscByte(KeyCode) { return typeAndShow(ESC_BYTE); }
Next enterKey(KeyCode) { return typeAndShow(PARA_END); }
Next underlineKey(KeyCode) { return toggleStretch(OpenStretch::UNDERLINE); }
Next boldKey(KeyCode) { return toggleStretch(OpenStretch::BOLD); }
Next printerCodesKey(KeyCode) { return toggleStretch(OpenStretch::PRINTER_CODES); }
Next reenterKey(KeyCode) { return Next::REENTER; }

Next memoryInUseKey(KeyCode) {
    showPrompt(MEMORY_USAGE_LABEL);
    putDecimal(memoryUsedPercent());
    showScriptHere(MEMORY_PERCENT_PROMPT);
    gotoMark();
    showScriptHere(CONTINUE_PROMPT);
    (void)waitEnterOrEscAtMark();
    restoreHeader();
    return Next::TYPING;
}

Next rulerKey(KeyCode) {
    statusLine.rulerMode = !statusLine.rulerMode;
    forceStatusRedraw();
    return Next::TYPING;
}

// After a screen that covered the text: header, status line, frame, window.
void redrawWholeScreen() {
    restoreHeader();
    forceStatusRedraw();
    drawTextFrame();
    redrawWindow();
}

Next helpKey(KeyCode) {
    if (!showWriteModeHelp()) {
        beep();
        return Next::TYPING;
    }
    redrawWholeScreen();
    return Next::TYPING;
}

Next keyLabelsKey(KeyCode) {
    if (!showFunctionKeyLabels()) {
        beep();
        return Next::TYPING;
    }
    redrawWholeScreen();
    return Next::TYPING;
}

Next calculatorKey(KeyCode) {
    showHeader();
    showPrompt(CALCULATOR_PROMPT);
    runCalculator(static_cast<uint8_t>(layout.cursorCol + TEXT_LEFT_COLUMN));
    // The result it typed ahead is one step with the key.
    grouping.joinKeys = static_cast<uint8_t>((keyQueue.writeIndex + KEY_QUEUE_SIZE - keyQueue.readIndex) % KEY_QUEUE_SIZE);
    redrawWholeScreen();
    return Next::TYPING;
}

struct WordKey {
    KeyCode key;
    uint8_t mode;
};
constexpr WordKey WORD_FUNCTION_KEYS[] = {
    {KEY_ALT_S, WORD_CHECK_MODE}, {KEY_ALT_T, THESAURUS_MODE}, {KEY_ALT_W, WORD_SEARCH_MODE}};

bool isWordFunctionKey(KeyCode k) {
    for (const WordKey& w : WORD_FUNCTION_KEYS)
        if (w.key == k) return true;
    return false;
}

Next wordFunctionKey(KeyCode k) {
    uint8_t mode = WORD_CHECK_MODE;
    for (const WordKey& w : WORD_FUNCTION_KEYS)
        if (w.key == k) mode = w.mode;
    closeGapHere();
    catchUpLayout(doc.cursor);
    const uint16_t cursor = doc.cursor;
    const uint16_t endBefore = doc.textEnd;
    bool cancelled = false;
    if (!runWriteModeWordFunction(mode, cancelled)) {
        beep();
        return Next::BROWSING;
    }
    // A word replaced at the cursor moves the start mark of an open stretch after it.
    if (writeMode.openStretch != OpenStretch::NONE && openMarkPos() > cursor)
        openMarkPos() = static_cast<uint16_t>(openMarkPos() + (doc.textEnd - endBefore));
    return Next::RESTART;
}

Next cursorKey(KeyCode k) { return cursorKeyWhileTyping(cursorKeyIndex(k).index); }

Next dispatchTypingKey(KeyCode k);

// A paste is its text typed as the keys would type it, and only as text:
// line ends are Enter, tabs Tab (its spaces typed at once), every other byte
// a character; nothing in it is a command. It stops where memory fills,
// keeping what fitted; a Tab with no stop to go to beeps, and the rest still
// comes.
Next pasteKey(KeyCode) {
    // The whole paste is one undo step; what is typed after it is another.
    struct OneStep {
        OneStep() { holdSteps(); }
        ~OneStep() {
            releaseSteps();
            grouping.last = EditKind::SINGLE;
        }
    } oneStep;
    const std::string text = takePastedText();
    for (const char c : text) {
        KeyCode k = static_cast<uint8_t>(c);
        if (!isPrintable(k) && !isAcceptedHighCharacter(k) && k != KEY_ENTER && k != KEY_TAB) continue;
        unsigned count = 1;
        if (k == KEY_TAB) {
            if (keepCursorVisible(CURSOR_HOME_ROW)) redrawWindow();
            decimalTabStep(k);
            if (!spacesToNextStop(count)) {
                beep();
                continue;
            }
            k = ' ';
        }
        for (unsigned i = 0; i < count; ++i) {
            if (keepCursorVisible(CURSOR_HOME_ROW)) redrawWindow();
            decimalTabStep(k);
            const uint16_t before = doc.cursor;
            const Next next = dispatchTypingKey(k);
            // Typing leaves the cursor where it was only when memory is full.
            if (next != Next::TYPING || doc.cursor == before) return next;
        }
    }
    return Next::TYPING;
}

// ---- the key table of the Typing state: the first row that matches decides ----

struct KeyRule {
    bool (*matches)(KeyCode k, bool inPrinterCodes);
    Next (*act)(KeyCode k);
};

template <KeyCode K>
bool is(KeyCode k, bool) {
    return k == K;
}
// Inside a printer-code stretch underline, bold, paragraph codes and the word
// functions mean nothing.
bool skippedInPrinterCodes(KeyCode k, bool inPrinterCodes) {
    return inPrinterCodes && (k == KEY_ALT_U || k == KEY_ALT_B || paragraphCodeOf(k) != 0 || isWordFunctionKey(k));
}
bool isParagraphCodeKey(KeyCode k, bool) { return paragraphCodeOf(k) != 0; }
bool isWordKey(KeyCode k, bool) { return isWordFunctionKey(k); }
bool altEInPrinterCodes(KeyCode k, bool inPrinterCodes) { return inPrinterCodes && k == KEY_ALT_E; }
// Raw bytes for the printer, control characters included.
bool rawInPrinterCodes(KeyCode k, bool inPrinterCodes) { return inPrinterCodes && k < KEY_DEL_CHAR; }
bool controlOrAltE(KeyCode k, bool) { return k < ' ' || k == KEY_ALT_E; }
bool printable(KeyCode k, bool) { return k >= ' ' && k < KEY_DEL_CHAR; }
bool accented(KeyCode k, bool) { return isAcceptedHighCharacter(k); }
bool isCursorKey(KeyCode k, bool) { return cursorKeyIndex(k).found; }
bool anyKey(KeyCode, bool) { return true; }

constexpr KeyRule TYPING_KEYS[] = {
    {is<KEY_ESC>, leaveKey},
    {is<KEY_NONE>, beepKey},
    {is<KEY_PASTE>, pasteKey},
    {is<KEY_BACKSPACE>, backspaceKey},
    {is<KEY_DEL>, delKey},
    {is<KEY_ALT_F>, printerCodesKey},
    {is<KEY_ALT_Z>, undoKey},
    {is<KEY_ALT_Y>, redoKey},
    {skippedInPrinterCodes, beepKey},
    {is<KEY_ALT_U>, underlineKey},
    {is<KEY_ALT_B>, boldKey},
    {isParagraphCodeKey, paragraphCodeKey},
    {isWordKey, wordFunctionKey},
    {is<KEY_ALT_A>, memoryInUseKey},
    {is<KEY_ALT_L>, rulerKey},
    {is<KEY_ALT_H>, helpKey},
    {is<KEY_ALT_R>, reenterKey},
    {is<KEY_TAB>, tabKey},
    {is<KEY_ALT_3>, calculatorKey},
    {is<KEY_ALT_D>, keyLabelsKey},
    {is<KEY_ENTER>, enterKey},
    {altEInPrinterCodes, typeEscByte},
    {rawInPrinterCodes, typeKeyAsIs},
    {is<KEY_CTRL_Z>, undoKey},
    {is<KEY_CTRL_Y>, redoKey},
    {controlOrAltE, beepKey},
    {is<KEY_INS>, accentKey},
    {printable, typeKeyAsIs},
    {accented, typeKeyAsIs},
    {isCursorKey, cursorKey},
    {anyKey, beepKey},
};

// The undo step a key's edit belongs to.
EditKind editKindOf(Next (*act)(KeyCode), KeyCode k) {
    if (act == typeKeyAsIs) return isWordChar(k) ? EditKind::WORD : EditKind::OTHER;
    if (act == typeEscByte || act == enterKey || act == tabKey) return EditKind::OTHER;
    if (act == backspaceKey) return EditKind::RUB_BEFORE;
    if (act == delKey) return EditKind::RUB_AFTER;
    if (act == underlineKey || act == boldKey || act == printerCodesKey || act == paragraphCodeKey ||
        act == wordFunctionKey || act == calculatorKey || act == accentKey || act == pasteKey)
        return EditKind::SINGLE;
    if (act == cursorKey) forgetGrouping();
    return EditKind::NONE;
}

Next dispatchTypingKey(KeyCode k) {
    const bool inPrinterCodes = layout.cursorInPrinterCodes;
    for (const KeyRule& rule : TYPING_KEYS) {
        if (!rule.matches(k, inPrinterCodes)) continue;
        // Only typing keeps the rows before the cursor where they were.
        if (rule.act != typeKeyAsIs) forgetKeptAnchor();
        groupForUndo(editKindOf(rule.act, k));
        return rule.act(k);
    }
    return Next::TYPING;
}

// ---- the two states ----

Next typing() {
    for (;;) {
        if (keepCursorVisible(CURSOR_HOME_ROW)) redrawWindow();
        const KeyCode k = waitKeyOrPasteAtCursor();
        decimalTabStep(k);
        const Next next = dispatchTypingKey(k);
        if (next != Next::TYPING) return next;
    }
}

Next browsing() {
    for (;;) {
        writeMode.decimalTab = false;
        const KeyCode k = waitKeyOrPasteAtCursor();
        if (k == KEY_ESC) return Next::LEAVE;
        if (k == KEY_NONE) {
            beep();
            continue;
        }
        const CursorKeyLookup move = cursorKeyIndex(k);
        if (move.found) {
            forgetGrouping();
            moveCursor(move.index);
            continue;
        }
        // Any other key opens the gap and is read again while typing.
        ungetKey(k);
        writeMode.firstChanged = doc.cursor;
        writeMode.textChanged = true;
        forgetKeptAnchor();
        openGap(doc.cursor);
        const Next next = typing();
        if (next != Next::BROWSING) return next;
    }
}

void enterWriteMode(bool fresh) {
    inWriteMode = true;
    forgetGrouping();
    if (fresh) writeMode.openStretch = OpenStretch::NONE;
    writeMode.textChanged = false;
    // Whatever ran outside Write mode may have moved the cursor.
    forgetDesiredColumn();
    flushKeysUnlessMacro();
    setRoomNoteHandler(RoomNoteHandler{showHeaderNow, showRoomNote});
    screenState.windowLeft = TEXT_LEFT_COLUMN;
    showHeaderNow();
    helpHintOnAndRedraw();
    settleCursorPlace();
    if (keepCursorVisible(CURSOR_HOME_ROW)) redrawWindow();
}

void leaveWriteMode() {
    if (doc.gapOpen) closeGapHere();
    inWriteMode = false;
    const StretchKind* open = stretchKind(writeMode.openStretch);
    if (!open) {
        catchUpLayout(doc.cursor);
        return;
    }
    const uint16_t mark = openMarkPos();
    if (mark < doc.textEnd && docByte(mark) == open->startMark) {
        if (open->kind == OpenStretch::PRINTER_CODES) spaceOutControlsAfter(static_cast<uint16_t>(mark + 1));
        deleteAt(mark);
    } else {
        (void)repairMarks(RepairHow::DELETE);
    }
    showScriptAtTop(open->unclosedMessage);
    beep();
    writeMode.openStretch = OpenStretch::NONE;
    if (doc.textEnd < SHORT_DOCUMENT_END) {
        showMessage(open->unclosedMessage);
        host::pauseMilliseconds(REFUSAL_PAUSE_MS);
    }
    rebreakAll();
    locateCursor(doc.cursor);
    (void)keepCursorVisible(CURSOR_HOME_ROW);
    drawTextFrame();
    redrawWindow();
    writeMode.textChanged = false;
}

}  // namespace

void resetWriteMode() {
    writeMode = WriteModeState{false, 1, OpenStretch::NONE, false};
    grouping = UndoGrouping{EditKind::NONE, 0, 0};
}

void runWriteMode() {
    bool fresh = true;
    for (;;) {
        enterWriteMode(fresh);
        const Next next = browsing();
        if (next == Next::RESTART) {
            fresh = false;
            continue;
        }
        leaveWriteMode();
        if (next != Next::REENTER) return;
        fresh = true;
    }
}
