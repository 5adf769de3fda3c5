// Move, Copy and Unmove.
//
// The stretch travels through the erase buffer: its bytes are staged there,
// the text between the old and the new place shifts over the old bytes, and
// the staged copy lands at the new place. Afterwards the seams (the places
// where text that used to be apart now meets) are checked for paragraph
// codes that no longer stand at a paragraph start; each one deleted is
// logged, so that No at the keep question restores the text exactly.
#include "editing/move.h"

#include <algorithm>

#include "document/buffer.h"
#include "document/cursor.h"
#include "document/layout.h"
#include "document/writemode_scripts.h"
#include "editing/editing_scripts.h"
#include "editing/stretch.h"
#include "files/documentfiles.h"
#include "menu/handlers.h"
#include "menu/menu.h"
#include "menu/prompts.h"
#include "screen/keyboard.h"
#include "screen/output.h"

SeamLog seamLog;

namespace {

DocumentBuffer& doc = documentBuffer;
TrackedPositions& tracked = trackedPositions;

uint16_t stretchLength() { return static_cast<uint16_t>(tracked.stretchEnd - tracked.stretchStart); }

void setStretch(uint16_t start, uint16_t length) {
    tracked.stretchStart = start;
    tracked.stretchEnd = static_cast<uint16_t>(start + length);
}

void highlightStretch() {
    layout.highlightMode = HighlightMode::INVERSE;
    layout.highlightStart = tracked.stretchStart;
    layout.highlightEnd = tracked.stretchEnd;
}

// Re-breaks the lines around first .. last, measuring from the view mark,
// whose place every change here leaves true.
void rebreakFrom(const KnownPlace& mark, uint16_t first, uint16_t last) {
    putCursor(mark);
    (void)rebreakAroundChange(first, last);
}

// The cursor on the stretch's start, its place measured from the view mark.
void cursorToStretch(const KnownPlace& mark) { putCursor(tracked.stretchStart, placeMeasuredFrom(mark, tracked.stretchStart)); }

bool logDeletion(uint16_t pos) {
    if (seamLog.count >= SEAM_LOG_SIZE) return false;
    seamLog.entries[seamLog.count++] = SeamDeletion{pos, docByte(pos)};
    deleteAt(pos);
    return true;
}

// One carried stretch: where it came from and where it went, so that it can
// be carried back.
struct Relocation {
    uint16_t originalStart;  // where it stood before
    uint16_t placedAt;       // where it was put, before any seam deletion
    uint16_t length;
    uint16_t returnTo;       // where it must start to return: originalStart, kept in step with deletions
};

// Checks the seams in text order; a deletion moves the later seams and the
// positions in extra down with the text.
bool clearSeams(uint16_t* seams, uint8_t seamCount, uint16_t* const* extra, uint8_t extraCount) {
    constexpr uint8_t MAX_FOLLOW = 6;
    std::sort(seams, seams + seamCount);
    bool any = false;
    for (uint8_t i = 0; i < seamCount; ++i) {
        uint16_t* follow[MAX_FOLLOW] = {};
        uint8_t n = 0;
        for (uint8_t j = static_cast<uint8_t>(i + 1); j < seamCount && n < MAX_FOLLOW; ++j) follow[n++] = &seams[j];
        for (uint8_t j = 0; j < extraCount && n < MAX_FOLLOW; ++j) follow[n++] = extra[j];
        any = clearSeam(seams[i], follow, n) || any;
    }
    return any;
}

// After the stretch moved to stretchAt: the lines around it and around the
// seam it left are re-broken, the one nearer the document start first. The
// re-break around the stretch runs to the end of the paragraph holding the
// byte after it: a stretch that ends with a paragraph end makes the text
// after it a paragraph of its own, whose lines all start afresh.
void rebreakBothPlaces(const KnownPlace& mark, uint16_t stretchAt, uint16_t n, uint16_t leftSeam) {
    const uint16_t stretchEnd = static_cast<uint16_t>(stretchAt + n);
    if (leftSeam < stretchAt) {
        rebreakFrom(mark, leftSeam, leftSeam);
        rebreakFrom(mark, stretchAt, stretchEnd);
    } else {
        rebreakFrom(mark, stretchAt, stretchEnd);
        rebreakFrom(mark, leftSeam, leftSeam);
    }
}

// Where the text that followed the stretch now meets what preceded it.
uint16_t leftSeamOf(uint16_t from, uint16_t to, uint16_t n) {
    return to < from ? static_cast<uint16_t>(from + n) : from;
}

// Carries the stretch so that it starts at finalStart: staged, moved, its
// seams checked and re-broken at both places. The stretch bounds follow it.
Relocation relocateStretch(uint16_t finalStart, const KnownPlace& mark) {
    const uint16_t start = tracked.stretchStart;
    const uint16_t n = stretchLength();
    Relocation r{start, start, n, start};
    seamLog.count = 0;
    if (!stageStretch() || moveStretchTo(finalStart)) return r;
    r.placedAt = finalStart;
    uint16_t leftSeam = leftSeamOf(start, finalStart, n);
    // The way back is fixed by a position in the text: the stretch's old
    // start when it moved forward, and when it moved back the end of the
    // text it jumped over (its old end), from which the way back is counted
    // back by its length. A deletion before that position moves it down.
    const bool movedBack = finalStart < start;
    uint16_t wayBack = movedBack ? static_cast<uint16_t>(start + n) : start;
    // The seams are cleared before anything measures the text: a measuring
    // walk that crosses a misplaced code deletes it on its own, unlogged,
    // and the positions kept here would not follow it.
    uint16_t seams[3] = {leftSeam, finalStart, static_cast<uint16_t>(finalStart + n)};
    uint16_t* const follow[2] = {&wayBack, &leftSeam};
    (void)clearSeams(seams, 3, follow, 2);
    r.returnTo = movedBack ? static_cast<uint16_t>(wayBack - stretchLength()) : wayBack;
    rebreakBothPlaces(mark, tracked.stretchStart, stretchLength(), leftSeam);
    return r;
}

// Undoes relocateStretch: the seam deletions go back, then the stretch.
void carryBack(const Relocation& r, const KnownPlace& mark) {
    undoSeamDeletions();
    setStretch(r.placedAt, r.length);
    if (r.placedAt == r.originalStart) return;
    if (!stageStretch() || moveStretchTo(r.originalStart)) return;
    rebreakBothPlaces(mark, r.originalStart, r.length, leftSeamOf(r.placedAt, r.originalStart, r.length));
}

// Copies the staged stretch in at dest, checks its two seams and re-breaks there.
void insertCopy(uint16_t dest, uint16_t n, const KnownPlace& mark) {
    seamLog.count = 0;
    openRoom(dest, doc.textEnd, n);
    doc.textEnd = static_cast<uint16_t>(doc.textEnd + n);
    copyBytes(std::span<const uint8_t>(eraseBuffer.bytes, n), documentSpan(dest, n), n);
    setStretch(dest, n);
    // Cleared before the re-break measures across them (see relocateStretch).
    uint16_t seams[2] = {dest, static_cast<uint16_t>(dest + n)};
    (void)clearSeams(seams, 2, nullptr, 0);
    rebreakFrom(mark, tracked.stretchStart, tracked.stretchEnd);
}

// The stretch just carried is what Unmove undoes next.
void rememberMove(uint16_t returnTo) {
    moveOrigin = returnTo;
    movedTo = tracked.stretchStart;
    movedLength = stretchLength();
}

// The stretch at its new place, highlighted, with the cursor on its start.
void showCarried(const KnownPlace& mark, int16_t targetRow) {
    cursorToStretch(mark);
    (void)keepCursorVisible(targetRow);
    highlightStretch();
    redrawWindow();
}

// Marks the move left unmatched become spaces, so that no position shifts.
// But a paragraph code that only marks stood before, after a paragraph end,
// then stands behind a space: the next drawing would delete it unseen, and
// Unmove would carry the stretch to a place counted before the deletion
// (a byte off, or past the text's end). Such codes go here instead, with
// the unmove records kept on the same text.
void blankUnmatchedMarks(bool moved) {
    // The way back is fixed as in relocateStretch: the old start when the
    // stretch moved forward, its old end when it moved back. That is also
    // where the text it left closed up, a seam for the repair.
    const bool movedBack = movedTo < moveOrigin;
    uint16_t wayBack = movedBack ? static_cast<uint16_t>(moveOrigin + movedLength) : moveOrigin;
    EditSeams seams;
    seams.putStart = tracked.stretchStart;
    seams.putEnd = tracked.stretchEnd;
    if (moved) seams.closedAt[seams.closedCount++] = wayBack;
    if (repairAfterEdit(RepairHow::BLANK, seams) == 0) return;
    bool any = false;
    for (uint16_t q = doc.textStart; q < doc.textEnd;) {
        const uint8_t b = docByte(q);
        if (!isParagraphCode(b) || paragraphCodeFits(q, b)) {
            ++q;
            continue;
        }
        deleteAt(q);  // the byte that moved up to q is checked in its turn
        any = true;
        if (wayBack > q) --wayBack;
        if (q < movedTo) {
            --movedTo;
        } else if (q < movedTo + movedLength) {
            --movedLength;
        }
    }
    if (moveOrigin != 0) moveOrigin = movedLength == 0 ? 0 : movedBack ? static_cast<uint16_t>(wayBack - movedLength) : wayBack;
    if (any) rebreakAll();
    // The repair re-laid out the whole document: places measured before it no longer hold.
    locateCursor(doc.cursor);
}

// The end of Move and Copy, whatever happened: highlight off, unmatched
// marks blanked, the window redrawn.
void endMoveOrCopy(bool isCopy) {
    layout.highlightMode = HighlightMode::NONE;
    blankUnmatchedMarks(!isCopy && moveOrigin != 0);
    (void)keepCursorVisible(CURSOR_HOME_ROW);
    redrawWindow();
    // A copy can never be unmoved.
    if (isCopy) moveOrigin = 0;
    finishMenuFunction();
}

void moveOrCopy(bool isCopy) {
    lastWasMoveOrCopy = true;
    const uint16_t savedOrigin = moveOrigin;
    stretchHadMarks = false;
    if (chooseStart(isCopy ? DisplayScript(COPY_TITLE) : DisplayScript(MOVE_TITLE), isCopy ? DisplayScript(COPY_START_PROMPT) : DisplayScript(MOVE_START_PROMPT))) {
        return finishMenuFunction();
    }
    tracked.eraseLength = 0;
    moveOrigin = doc.cursor;

    // Whatever ends the function before the text changes leaves the last
    // Move undoable as it was.
    auto giveUp = [&] {
        moveOrigin = savedOrigin;
        endMoveOrCopy(isCopy);
    };
    if (extendHighlight(isCopy ? DisplayScript(COPY_HIGHLIGHT_PROMPT) : DisplayScript(MOVE_HIGHLIGHT_PROMPT),
                        isCopy ? DisplayScript(COPY_LIMIT_MESSAGE) : DisplayScript(MOVE_LIMIT_MESSAGE))) {
        return giveUp();
    }
    if (stretchLength() == 0) {
        (void)showError(isCopy ? DisplayScript(COPY_NOTHING_HIGHLIGHTED_ERROR) : DisplayScript(MOVE_NOTHING_HIGHLIGHTED_ERROR));
        return giveUp();
    }
    if (!stageStretch()) return giveUp();
    if (isCopy && uint32_t{doc.textEnd} + stretchLength() + 2 > doc.capacity) {
        (void)showError(MEMORY_FULL_ERROR);
        return giveUp();
    }

    putCursor(stretchState.anchor);
    if (keepCursorVisible(CURSOR_HOME_ROW)) redrawWindow();
    (void)stretchHasMarks(tracked.stretchStart, tracked.stretchEnd);
    KnownPlace mark = takeViewMark(doc.cursor);
    showPrompt(DESTINATION_PROMPT);
    if (chooseDestination()) return giveUp();
    const uint16_t dest = doc.cursor;
    const int16_t rowBefore = layout.cursorRow;
    if (dest < tracked.stretchStart) mark = takeViewMark(dest);
    if (!isCopy && dest >= tracked.stretchStart && dest <= tracked.stretchEnd) {
        (void)showError(INTO_ITSELF_ERROR);
        return giveUp();
    }

    // Redraws since the start may have removed misplaced codes: the tracked
    // bounds are the stretch as it stands now.
    const uint16_t n = stretchLength();
    Relocation moved{};
    const bool wasSaved = textSaved;
    textSaved = false;
    if (isCopy) {
        if (!stageStretch()) return giveUp();
        insertCopy(dest, n, mark);
    } else {
        moveOrigin = tracked.stretchStart;
        moved = relocateStretch(dest < tracked.stretchStart ? dest : static_cast<uint16_t>(dest - n), mark);
        rememberMove(moved.returnTo);
    }
    showCarried(mark, rowBefore);

    showPrompt(isCopy ? DisplayScript(COPY_KEEP_QUESTION) : DisplayScript(MOVE_KEEP_QUESTION));
    if (askYesNo() == YesNoAnswer::YES) {
        // The redraw may have taken out a misplaced code inside the stretch.
        if (!isCopy) rememberMove(moveOrigin);
        return endMoveOrCopy(isCopy);
    }
    if (isCopy) {
        undoSeamDeletions();
        setStretch(dest, n);
        cursorToStretch(mark);
        eraseStretch();
    } else {
        carryBack(moved, mark);
        moveOrigin = 0;
        cursorToStretch(mark);
    }
    // The text is as it was before.
    textSaved = wasSaved;
    endMoveOrCopy(isCopy);
}

bool unmoveIsPossible() {
    return moveOrigin >= doc.textStart && movedTo >= doc.textStart && movedLength > 0 &&
           movedLength <= ERASE_BUFFER_SIZE && uint32_t{movedTo} + movedLength <= doc.textEnd &&
           uint32_t{moveOrigin} + movedLength <= doc.textEnd;
}

}  // namespace

bool moveStretchTo(uint16_t finalStart) {
    const uint16_t start = tracked.stretchStart, end = tracked.stretchEnd;
    if (end <= start || end > doc.textEnd || end - start > ERASE_BUFFER_SIZE) return true;
    const uint16_t n = static_cast<uint16_t>(end - start);
    if (finalStart == start || finalStart < doc.textStart || uint32_t{finalStart} + n > doc.textEnd) return true;
    if (finalStart < start) {
        openRoom(finalStart, start, n);
    } else {
        closeRoom(end, static_cast<uint16_t>(finalStart + n), n);
    }
    copyBytes(std::span<const uint8_t>(eraseBuffer.bytes, n), documentSpan(finalStart, n), n);
    setStretch(finalStart, n);
    return false;
}

bool chooseDestination() {
    for (;;) {
        if (keepCursorVisible(CURSOR_HOME_ROW)) redrawWindow();
        const ChosenKey chosen = waitForCursorKey();
        if (chosen.choice != KeyChoice::MOVE) return chosen.choice == KeyChoice::CANCEL;
        const CursorKeyLookup key = chosen.key;
        if (key.backward ? doc.cursor <= doc.textStart : doc.cursor >= doc.textEnd) {
            showPrompt(key.backward ? DisplayScript(FURTHER_BACK_MESSAGE) : DisplayScript(FURTHER_FORWARD_MESSAGE));
            beep();
            continue;
        }
        showPromptOnce(DESTINATION_PROMPT);
        const KnownPlace before = cursorKnownPlace();
        moveCursor(key.index);
        if (doc.cursor <= tracked.stretchStart || doc.cursor > tracked.stretchEnd) continue;
        // Inside the stretch or on its end: over it, in the direction of the key.
        if (key.backward) {
            putCursor(tracked.stretchStart, placeFrom(doc.cursor, cursorPlace(), tracked.stretchStart));
        } else if (tracked.stretchEnd < doc.textEnd) {
            const uint16_t past = static_cast<uint16_t>(tracked.stretchEnd + 1);
            putCursor(past, placeFrom(doc.cursor, cursorPlace(), past));
        } else {
            // The stretch ends the text: there is nothing beyond it.
            putCursor(before);
            showPrompt(FURTHER_FORWARD_MESSAGE);
            beep();
        }
    }
}

bool clearSeam(uint16_t seam, uint16_t* const* follow, uint8_t followCount) {
    bool any = false;
    uint16_t q = seam;
    while (q < doc.textEnd) {
        const uint8_t b = docByte(q);
        if (isParagraphCode(b) && !paragraphCodeFits(q, b)) {
            if (!logDeletion(q)) break;
            for (uint8_t i = 0; i < followCount; ++i)
                if (*follow[i] > q) --*follow[i];
            any = true;
            continue;  // the byte that moved up to q is checked in its turn
        }
        if (!isMark(b) && !isParagraphCode(b)) break;
        ++q;
    }
    return any;
}

void undoSeamDeletions() {
    while (seamLog.count > 0) {
        const SeamDeletion e = seamLog.entries[--seamLog.count];
        if (e.pos > doc.textEnd || uint32_t{doc.textEnd} + 1 > doc.capacity) continue;
        openRoom(e.pos, doc.textEnd, 1);
        doc.textEnd = static_cast<uint16_t>(doc.textEnd + 1);
        setDocByte(e.pos, e.byte);
    }
}

void resetMoveRecords() { seamLog = SeamLog{}; }

void moveCommand() { moveOrCopy(false); }

void copyCommand() { moveOrCopy(true); }

void unmoveCommand() {
    showScriptAtTop(UNMOVE_TITLE);
    if (moveOrigin == 0 || !unmoveIsPossible()) {
        moveOrigin = 0;
        (void)showError(NOTHING_TO_UNMOVE_ERROR);
        return finishMenuFunction();
    }
    tracked.eraseLength = 0;
    setStretch(movedTo, movedLength);
    if (moveOrigin == movedTo) {
        (void)showError(INTO_ITSELF_ERROR);
        return finishMenuFunction();
    }
    const bool wasSaved = textSaved;
    textSaved = false;
    const KnownPlace mark = takeViewMark(std::min(moveOrigin, movedTo));
    const uint16_t origin = moveOrigin, placedAt = movedTo;
    const Relocation r = relocateStretch(origin, mark);
    // Unmove again swaps them back.
    rememberMove(r.returnTo);
    showCarried(mark, CURSOR_HOME_ROW);
    showPrompt(UNMOVE_QUESTION);
    if (askYesNo() == YesNoAnswer::YES) {
        // Blanking waits for the answer, so that No finds the text as it was.
        (void)stretchHasMarks(tracked.stretchStart, tracked.stretchEnd);
        blankUnmatchedMarks(true);
    } else {
        carryBack(r, mark);
        textSaved = wasSaved;
        moveOrigin = origin;
        movedTo = placedAt;
        movedLength = r.length;
        cursorToStretch(mark);
    }
    redrawAfterEdit();
    finishMenuFunction();
}
