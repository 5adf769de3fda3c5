// The status line: the idle routine that draws row 24 and the routines that
// ask for it to be drawn again.
#include "menu/status.h"

#include "menu/status_scripts.h"
#include "platform/host.h"
#include "screen/keyboard.h"
#include "screen/output.h"
#include "screen/script.h"
#include "screen/scripts.h"
#include "settings/settings.h"
#include "startup/startup.h"

StatusLine statusLine;

namespace {

// The ruler covers text columns 0..77, screen columns 1..78.
constexpr uint8_t RULER_FIRST_COLUMN = 1;
constexpr uint8_t RULER_LENGTH = 78;
static_assert(RULER_LENGTH == TAB_RULER_SIZE);
constexpr uint8_t RULER_LEFT_END = 0xC0;   // └
constexpr uint8_t RULER_RIGHT_END = 0xD9;  // ┘
constexpr uint8_t RULER_CROSS = 0xC5;      // ┼ halfway between the digits
constexpr uint8_t RULER_TICK = 0xC1;       // ┴

// The ruler template at text column i, where no tab stop stands.
constexpr uint8_t rulerTemplate(unsigned i) {
    if (i == 0) return RULER_LEFT_END;
    if (i == RULER_LENGTH - 1u) return RULER_RIGHT_END;
    if (i % 10 == 9) return static_cast<uint8_t>('1' + i / 10);
    if (i % 10 == 4) return RULER_CROSS;
    return RULER_TICK;
}
static_assert(rulerTemplate(9) == '1' && rulerTemplate(69) == '7' && rulerTemplate(74) == RULER_CROSS &&
              rulerTemplate(76) == RULER_TICK);

uint8_t currentLockState() {
    const LockStates locks = lockStates();
    return static_cast<uint8_t>((locks.capsLock ? CAPS_LOCK_STATE : 0) | (locks.numLock ? NUM_LOCK_STATE : 0));
}

void drawRuler(uint8_t markColumn) {
    gotoRowCol(STATUS_ROW, RULER_FIRST_COLUMN);
    for (unsigned i = 0; i < RULER_LENGTH; ++i) {
        const char stop = settings.tabRuler[i];
        setAttributeState(i == markColumn ? ATTR_INVERSE : 0);
        putChar(stop != TAB_NONE ? static_cast<uint8_t>(stop) : rulerTemplate(i));
    }
}

void drawIndicators(uint8_t locks) {
    showScriptAt(FILE_DRIVE_INDICATOR_LABEL, STATUS_ROW, 0);
    showScriptAt((locks & CAPS_LOCK_STATE) ? DisplayScript(CAPS_LOCK_ON_LABEL) : DisplayScript(LOCK_OFF_LABEL),
                 STATUS_ROW, CAPS_SLOT_COLUMN);
    showScriptAt((locks & NUM_LOCK_STATE) ? DisplayScript(NUM_LOCK_ON_LABEL) : DisplayScript(LOCK_OFF_LABEL),
                 STATUS_ROW, NUM_SLOT_COLUMN);
    showScriptAt(statusLine.helpHintOn ? DisplayScript(HELP_HINT_LABEL) : DisplayScript(HELP_HINT_OFF_LABEL),
                 STATUS_ROW, HELP_SLOT_COLUMN);
}

// What the program was in the middle of when a key wait ran the idle
// routine; drawing row 24 must not change any of it.
struct Interrupted {
    uint8_t row, column, windowLeft, attributeState;
    uint16_t videoOffset;
    DisplayScript lastScript;
    uint16_t cursorShape;
    int cursorRow, cursorColumn;
};

Interrupted remember() {
    Interrupted was{screenState.outputRow, screenState.outputColumn, screenState.windowLeft,
                    screenState.attributeState, screenState.videoOffset, lastScriptShown, host::cursorShape(), 0, 0};
    host::cursorPosition(was.cursorRow, was.cursorColumn);
    return was;
}

void restore(const Interrupted& was) {
    setAttributeState(was.attributeState);
    screenState.windowLeft = was.windowLeft;
    screenState.outputRow = was.row;
    screenState.outputColumn = was.column;
    screenState.videoOffset = was.videoOffset;
    // Showing a prompt again only because the status line was drawn in
    // between would be wrong: the line is drawn behind the program's back.
    lastScriptShown = was.lastScript;
    // On the PC the wait loop shows the cursor again at once; here the wait
    // sleeps until a key comes, so the cursor is put back now.
    host::setCursorShape(was.cursorShape);
    host::setCursorPosition(was.cursorRow, was.cursorColumn);
}

}  // namespace

void installStatusLine() { statusIdleHook = statusIdle; }

void statusIdle() {
    if (!statusLine.statusEnabled) return;
    const Interrupted was = remember();
    if (statusLine.rulerMode && inWriteMode) {
        if (textCursorColumn != statusLine.shownRulerColumn) {
            statusLine.shownRulerColumn = textCursorColumn;
            hideCursor();
            drawRuler(textCursorColumn);
        }
    } else {
        const uint8_t locks = currentLockState();
        if (locks != statusLine.shownLockState) {
            statusLine.shownLockState = locks;
            hideCursor();
            setAttributeState(0);
            drawIndicators(locks);
        }
    }
    restore(was);
}

void forceStatusRedraw() {
    statusLine.shownRulerColumn = FORCE_REDRAW;
    statusLine.shownLockState = FORCE_REDRAW;
    statusLine.statusEnabled = true;
}

void forceLockIndicatorRedraw() { statusLine.shownLockState = FORCE_REDRAW; }

void helpHintOnAndRedraw() {
    statusLine.helpHintOn = true;
    forceStatusRedraw();
}

void helpHintOffAndRedraw() {
    statusLine.helpHintOn = false;
    forceStatusRedraw();
}

void resetStatusLine() { statusLine = StatusLine{}; }
