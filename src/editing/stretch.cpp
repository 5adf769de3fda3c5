// Choosing and highlighting a stretch, removing it, and the records Unerase
// and Unmove keep.
#include "editing/stretch.h"

#include "editing/editing_scripts.h"
#include "menu/handlers.h"
#include "menu/prompts.h"
#include "screen/keyboard.h"
#include "screen/output.h"

EraseBuffer eraseBuffer;
uint16_t moveOrigin = 0;
bool lastWasMoveOrCopy = false;
uint16_t movedTo = 0;
uint16_t movedLength = 0;
StretchState stretchState;

namespace {

DocumentBuffer& doc = documentBuffer;
TrackedPositions& tracked = trackedPositions;

bool visibleRow(int row) { return row >= TEXT_TOP_ROW && row <= TEXT_BOTTOM_ROW; }

void showInverseStretch() {
    layout.highlightMode = HighlightMode::INVERSE;
    layout.highlightStart = tracked.stretchStart;
    layout.highlightEnd = tracked.stretchEnd;
}

// The end left the window: the view is scrolled so that the anchor stands
// on ANCHOR_VIEW_ROW, which leaves room below it for the whole stretch.
void scrollAnchorIntoView() {
    const KnownPlace& a = stretchState.anchor;
    const int wantedTop = static_cast<int>(a.scrollTop) + (a.place.row - ANCHOR_VIEW_ROW);
    const uint16_t top = static_cast<uint16_t>(wantedTop < 0 ? 0 : wantedTop);
    const int shift = static_cast<int>(layout.scrollTop) - top;
    layout.cursorRow = static_cast<int16_t>(layout.cursorRow + shift);
    layout.scrollTop = top;
    stretchState.anchor.place.row = static_cast<int16_t>(a.place.row + (static_cast<int>(a.scrollTop) - top));
    stretchState.anchor.scrollTop = top;
    publishTextCursor();
}

// The stretch's end moved from p (with its place) to the cursor: redraw only
// what changed.
void showNewEnd(uint16_t p, const ScreenPlace& pPlace, uint8_t index, bool backward) {
    tracked.stretchEnd = doc.cursor;
    showInverseStretch();
    if (!visibleRow(layout.cursorRow)) {
        scrollAnchorIntoView();
        redrawWindow();
        return;
    }
    if (backward) {
        // The bytes from the cursor on lose their highlight.
        redrawFrom(index == CURSOR_LEFT ? REDRAW_CHARS : REDRAW_BELOW, doc.cursor);
        return;
    }
    // The bytes from p to the cursor gain it, drawn from p's place.
    const ScreenPlace now = cursorPlace();
    setCursorPlace(pPlace);
    layout.redrawMode = index == CURSOR_RIGHT ? REDRAW_CHARS : REDRAW_BELOW;
    layout.drawFrom = p;
    layout.cursorTarget = doc.cursor;
    drawText();
    setCursorPlace(now);
}

}  // namespace

// ---- places ----

KnownPlace cursorKnownPlace() { return KnownPlace{doc.cursor, cursorPlace(), layout.scrollTop}; }

ScreenPlace placeNow(const KnownPlace& known) {
    ScreenPlace p = known.place;
    p.row = static_cast<int16_t>(p.row + (static_cast<int>(known.scrollTop) - static_cast<int>(layout.scrollTop)));
    return p;
}

ScreenPlace placeMeasuredFrom(const KnownPlace& known, uint16_t pos) {
    return placeFrom(known.pos, placeNow(known), pos);
}

void putCursor(uint16_t pos, const ScreenPlace& place) {
    doc.cursor = pos;
    setCursorPlace(place);
}

void putCursor(const KnownPlace& known) { putCursor(known.pos, placeNow(known)); }

KnownPlace takeViewMark(uint16_t pos) {
    uint16_t mark = doc.textStart;
    int lineEnds = 0;
    for (uint16_t q = pos; q > doc.textStart;) {
        --q;
        if (isLineEnd(docByte(q)) && ++lineEnds == 2) {
            mark = static_cast<uint16_t>(q + 1);
            break;
        }
    }
    return KnownPlace{mark, placeFrom(doc.cursor, cursorPlace(), mark), layout.scrollTop};
}

bool documentIsEmpty() { return doc.textEnd == doc.textStart; }

ChosenKey waitForCursorKey() {
    for (;;) {
        const KeyCode k = waitKeyAtCursor();
        if (k == KEY_ENTER) return ChosenKey{KeyChoice::ACCEPT, {}};
        if (k == KEY_ESC) return ChosenKey{KeyChoice::CANCEL, {}};
        const CursorKeyLookup key = cursorKeyIndex(k);
        if (key.found) return ChosenKey{KeyChoice::MOVE, key};
        beep();
    }
}

// ---- choosing ----

bool chooseStart(DisplayScript titleScript, DisplayScript promptScript) {
    showScriptAtTop(titleScript);
    if (documentIsEmpty()) {
        (void)showError(EMPTY_DOCUMENT_ERROR);
        return true;
    }
    showPrompt(promptScript);
    return choosePosition(promptScript, nullptr);
}

bool choosePosition(DisplayScript promptScript, const KnownPlace* notBefore) {
    bool refusalShowing = false;
    for (;;) {
        const ChosenKey chosen = waitForCursorKey();
        if (chosen.choice != KeyChoice::MOVE) return chosen.choice == KeyChoice::CANCEL;
        const CursorKeyLookup key = chosen.key;
        if (refusalShowing) {
            showPrompt(promptScript);
            refusalShowing = false;
        }
        moveCursor(key.index);
        if (notBefore != nullptr && doc.cursor < notBefore->pos) {
            const bool scrolled = layout.scrollTop != notBefore->scrollTop;
            layout.scrollTop = notBefore->scrollTop;
            putCursor(*notBefore);
            if (scrolled) redrawWindow();
            showPrompt(FURTHER_BACK_MESSAGE);
            beep();
            refusalShowing = true;
        }
    }
}

uint16_t stretchLimitFromCursor() {
    const KnownPlace here = cursorKnownPlace();
    // Measured in the anchor's own column, as PgDn from the anchor goes.
    forgetDesiredColumn();
    (void)linesDown(MAX_STRETCH_LINES);
    uint32_t limit = doc.cursor;
    putCursor(here);
    forgetDesiredColumn();
    // Sixteen screen lines always fit the buffer; the cap keeps it so for
    // any layout.
    if (limit > uint32_t{here.pos} + ERASE_BUFFER_SIZE) limit = uint32_t{here.pos} + ERASE_BUFFER_SIZE;
    return static_cast<uint16_t>(limit);
}

bool extendHighlight(DisplayScript promptScript, DisplayScript limitMessage) {
    tracked.stretchStart = tracked.stretchEnd = doc.cursor;
    stretchState.anchor = cursorKnownPlace();
    stretchState.stretchLimit = stretchLimitFromCursor();
    stretchState.refusalShowing = false;
    showInverseStretch();
    showPrompt(promptScript);
    for (;;) {
        const ChosenKey chosen = waitForCursorKey();
        if (chosen.choice != KeyChoice::MOVE) return chosen.choice == KeyChoice::CANCEL;
        const CursorKeyLookup key = chosen.key;
        const uint16_t p = doc.cursor;
        const ScreenPlace pPlace = cursorPlace();
        moveCursorPlain(key.index);
        bool refused = false;
        if (key.backward && doc.cursor < tracked.stretchStart) {
            putCursor(p, pPlace);
            if (keepCursorVisible(CURSOR_HOME_ROW)) redrawWindow();
            showPrompt(FURTHER_BACK_MESSAGE);
            refused = true;
        } else if (!key.backward && doc.cursor > stretchState.stretchLimit) {
            const uint16_t limit = stretchState.stretchLimit;
            putCursor(limit, placeMeasuredFrom(stretchState.anchor, limit));
            showPrompt(limitMessage);
            refused = true;
        }
        if (refused) {
            beep();
            stretchState.refusalShowing = true;
        } else if (stretchState.refusalShowing) {
            showPrompt(promptScript);
            stretchState.refusalShowing = false;
        }
        if (doc.cursor != p) showNewEnd(p, pPlace, key.index, key.backward);
    }
}

// ---- removing ----

bool stageStretch() {
    const uint16_t start = tracked.stretchStart, end = tracked.stretchEnd;
    if (end < start || end - start > ERASE_BUFFER_SIZE) return false;
    const uint16_t n = static_cast<uint16_t>(end - start);
    const std::span<uint8_t> text = documentSpan(start, n);
    if (text.size() != n) return false;
    copyBytes(text, eraseBuffer.bytes, n);
    return true;
}

void eraseStretch() {
    const uint16_t start = tracked.stretchStart, end = tracked.stretchEnd;
    if (end <= start || end > doc.textEnd) return;
    const uint16_t n = static_cast<uint16_t>(end - start);
    (void)stretchHasMarks(start, end);
    closeRoom(end, doc.textEnd, n);
    doc.textEnd = static_cast<uint16_t>(doc.textEnd - n);
    tracked.stretchEnd = start;
    doc.cursor = start;
    // The text before the cursor is as it was, so its place still holds and
    // the re-break can measure from it.
    const uint16_t from = rebreakAroundCursor();
    setCursorPlace(placeFrom(from, cursorPlace(), doc.cursor));
    repairAndRelocate(RepairHow::DELETE);
    // Attributes in force at the cursor come from marks before it; draw
    // everything so that none is taken from a stale place.
    if ((layout.cursorAttr & (ATTR_UNDERLINE | ATTR_BOLD)) != 0 || layout.cursorInPrinterCodes) redrawAllAndRebreak();
}

void redrawAllAndRebreak() {
    const unsigned deletedBefore = layout.codesDeleted;
    redrawAll();
    rebreakIfCodesWent(deletedBefore);
}

void rebreakIfCodesWent(unsigned deletedBefore) {
    // The drawing took out paragraph codes that no longer start a paragraph
    // (the text that preceded them now runs on into them); the lines were
    // broken with their width still counted.
    if (layout.codesDeleted == deletedBefore) return;
    redrawAroundChange(doc.cursor);
    // The lines may have joined up to a row above the window.
    if (keepCursorVisible(CURSOR_HOME_ROW)) redrawWindow();
}

void repairAndRelocate(RepairHow how) {
    // A repair that changed anything re-laid out the whole document: places
    // measured before it no longer hold.
    // The stretch is where the edit joined text: the erase point, or the
    // text put back.
    EditSeams seams;
    if (tracked.stretchEnd > tracked.stretchStart) {
        seams.putStart = tracked.stretchStart;
        seams.putEnd = tracked.stretchEnd;
    } else {
        seams.closedAt[seams.closedCount++] = tracked.stretchStart;
    }
    if (repairAfterEdit(how, seams) > 0) locateCursor(doc.cursor);
}

void redrawAfterEdit() {
    layout.highlightMode = HighlightMode::NONE;
    const unsigned deletedBefore = layout.codesDeleted;
    (void)keepCursorVisible(CURSOR_HOME_ROW);
    redrawWindow();
    rebreakIfCodesWent(deletedBefore);
}

void forgetUneraseAndUnmove() {
    tracked.eraseLength = 0;
    moveOrigin = 0;
}

void resetStretchRecords() {
    for (uint8_t& b : eraseBuffer.bytes) b = 0;
    moveOrigin = 0;
    lastWasMoveOrCopy = false;
    movedTo = 0;
    movedLength = 0;
    stretchState = StretchState{};
}
