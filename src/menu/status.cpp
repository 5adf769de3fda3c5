// The status line's record and the routines that ask for it to be redrawn.
#include "menu/status.h"

StatusLine statusLine;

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
