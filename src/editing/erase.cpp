// Erase, Unerase and Clear: the menu functions that remove text.
#include "document/buffer.h"
#include "document/layout.h"
#include "editing/editing_scripts.h"
#include "editing/stretch.h"
#include "files/documentfiles.h"
#include "files/fileservices.h"
#include "menu/handlers.h"
#include "menu/menu.h"
#include "menu/prompts.h"
#include "screen/output.h"

namespace {

DocumentBuffer& doc = documentBuffer;
TrackedPositions& tracked = trackedPositions;

uint16_t stretchLength() { return static_cast<uint16_t>(tracked.stretchEnd - tracked.stretchStart); }

// Whether what Unerase would put back still fits where it came from. Every
// function that lengthens or replaces the text is meant to forget it; this
// keeps a stale record from ever writing outside the text.
bool uneraseIsPossible() {
    const uint16_t n = tracked.eraseLength;
    const uint16_t at = tracked.erasePoint;
    return n > 0 && n <= ERASE_BUFFER_SIZE && at >= doc.textStart && at <= doc.textEnd &&
           uint32_t{doc.textEnd} + n + 2 <= doc.capacity;
}

bool cursorInMarkedText() {
    return (layout.cursorAttr & (ATTR_UNDERLINE | ATTR_BOLD)) != 0 || layout.cursorInPrinterCodes;
}

// The whole document goes; it is a new, nameless document afterwards.
void clearWholeDocument() {
    forgetUneraseAndUnmove();
    forgetSavedText();
    forgetTextForm();
    resetDocument();
    documentHasName = false;
    layout.scrollTop = 0;
    setCursorPlace(ScreenPlace{TEXT_TOP_ROW, 0, 0, false});
    screenState.windowLeft = TEXT_LEFT_COLUMN;
    redrawAll();
}

// The first and last byte of a part, both included: a cursor standing at the
// end of the text means the last byte.
uint16_t lastByteAt(uint16_t pos) { return pos < doc.textEnd ? pos : static_cast<uint16_t>(doc.textEnd - 1); }

void clearPart() {
    if (chooseStart(CLEAR_TITLE, CLEAR_START_PROMPT)) return;
    if (doc.cursor >= doc.textEnd) {
        // The cursor goes onto the last byte, which may stand on the row
        // above the window (after a full last line): the remembered place
        // must be one the window shows.
        const uint16_t last = lastByteAt(doc.cursor);
        putCursor(last, placeFrom(doc.cursor, cursorPlace(), last));
        if (keepCursorVisible(CURSOR_HOME_ROW)) redrawWindow();
    }
    const KnownPlace first = cursorKnownPlace();
    showPrompt(CLEAR_END_PROMPT);
    if (choosePosition(CLEAR_END_PROMPT, &first)) return;
    const uint16_t last = lastByteAt(doc.cursor);

    narrowDocument(first.pos, last);
    showPrompt(documentIsSaved() ? CLEAR_PART_QUESTION : DisplayScript(CLEAR_PART_UNSAVED_QUESTION));
    if (askYesNo() != YesNoAnswer::YES) {
        restoreDocument();
        return;
    }
    forgetUneraseAndUnmove();
    textSaved = false;
    tracked.stretchStart = first.pos;
    tracked.stretchEnd = static_cast<uint16_t>(last + 1);
    restoreDocument();
    putCursor(first.pos, placeFrom(doc.cursor, cursorPlace(), first.pos));
    eraseStretch();
    redrawAfterEdit();
    restoreDocument();
}

}  // namespace

void eraseCommand() {
    lastWasMoveOrCopy = false;
    if (chooseStart(ERASE_TITLE, ERASE_START_PROMPT)) return finishMenuFunction();
    moveOrigin = 0;

    const bool cancelled = extendHighlight(ERASE_HIGHLIGHT_PROMPT, ERASE_LIMIT_MESSAGE);
    if (!cancelled && stretchLength() == 0) (void)showError(ERASE_NOTHING_HIGHLIGHTED_ERROR);
    if (cancelled || stretchLength() == 0) {
        redrawAfterEdit();
        return finishMenuFunction();
    }
    showPrompt(ERASE_QUESTION);
    if (askYesNo() != YesNoAnswer::YES || !stageStretch()) {
        redrawAfterEdit();
        return finishMenuFunction();
    }
    // Only an erase that is made replaces what Unerase puts back, and where:
    // a cancelled one leaves the last erased text going back to its own place.
    tracked.erasePoint = tracked.stretchStart;
    tracked.eraseLength = stretchLength();
    textSaved = false;
    stretchState.erasedViewTop = stretchState.anchor.scrollTop;
    putCursor(stretchState.anchor);
    eraseStretch();
    redrawAfterEdit();
    finishMenuFunction();
}

void uneraseCommand() {
    showScriptAtTop(UNERASE_TITLE);
    if (!uneraseIsPossible()) {
        tracked.eraseLength = 0;
        (void)showError(NOTHING_TO_UNERASE_ERROR);
        return finishMenuFunction();
    }
    moveOrigin = 0;
    textSaved = false;

    const uint16_t at = tracked.erasePoint;
    const uint16_t n = tracked.eraseLength;
    tracked.stretchStart = at;
    tracked.stretchEnd = static_cast<uint16_t>(at + n);
    openRoom(at, doc.textEnd, n);
    doc.textEnd = static_cast<uint16_t>(doc.textEnd + n);
    copyBytes(std::span<const uint8_t>(eraseBuffer.bytes, n), documentSpan(at, n), n);

    // Back in the view of the erase; the place is measured, so a layout
    // changed since then (a new line width) cannot put the cursor astray.
    layout.scrollTop = stretchState.erasedViewTop;
    doc.cursor = at;
    locateCursor(at);
    // To the end of the paragraph holding the byte after the stretch: when
    // the stretch ends with a paragraph end, the text after it starts a
    // paragraph of its own again and is wrapped afresh.
    const uint16_t from = rebreakAroundChange(tracked.stretchStart, tracked.stretchEnd);
    setCursorPlace(placeFrom(from, cursorPlace(), doc.cursor));
    (void)stretchHasMarks(tracked.stretchStart, tracked.stretchEnd);
    repairAndRelocate(RepairHow::DELETE);

    layout.highlightMode = HighlightMode::INVERSE;
    layout.highlightStart = tracked.stretchStart;
    layout.highlightEnd = tracked.stretchEnd;
    const unsigned deletedBefore = layout.codesDeleted;
    (void)keepCursorVisible(CURSOR_HOME_ROW);
    redrawWindow();
    rebreakIfCodesWent(deletedBefore);

    showPrompt(UNERASE_KEEP_QUESTION);
    if (askYesNo() == YesNoAnswer::YES) {
        tracked.eraseLength = 0;
        if (cursorInMarkedText()) redrawAllAndRebreak();
    } else {
        // The repair may have shortened the stretch; what is erased again is
        // what stands in the text now, so the next Unerase shows the same.
        tracked.eraseLength = stretchLength();
        if (!stageStretch()) tracked.eraseLength = 0;
        eraseStretch();
    }
    redrawAfterEdit();
    finishMenuFunction();
}

void clearCommand() {
    showScriptAtTop(CLEAR_TITLE);
    if (documentIsEmpty()) {
        (void)showError(EMPTY_DOCUMENT_ERROR);
        return finishMenuFunction();
    }
    showPrompt(CLEAR_WHOLE_QUESTION);
    const YesNoAnswer whole = askYesNo();
    if (whole == YesNoAnswer::YES) {
        showPrompt(documentIsSaved() ? CLEAR_ALL_QUESTION : DisplayScript(CLEAR_ALL_UNSAVED_QUESTION));
        if (askYesNo() == YesNoAnswer::YES) clearWholeDocument();
    } else if (whole == YesNoAnswer::NO) {
        clearPart();
    }
    finishMenuFunction();
}
