// The status line (row 24): which drive holds the documents, the Caps Lock
// and Num Lock indicators and the help hint, or in Write mode the tab ruler
// with the cursor's column marked. It is drawn only by statusIdle, which the
// key waits run while nothing is queued, and only when something it shows
// has changed. The menu and Write mode switch the help hint and force
// redraws through the routines below.
#pragma once
#include <cstdint>

#include "menu/help.h"

struct StatusLine {
    bool statusEnabled = true;      // the idle routine draws only while set
    bool helpHintOn = false;        // the help hint is shown
    bool rulerMode = false;         // the ruler instead of the indicators (Write mode)
    uint8_t shownLockState = 0x00;  // Caps (40h) and Num (20h) as last drawn; FFh forces a redraw
    uint8_t shownRulerColumn = 0xFF;  // the cursor column last marked on the ruler; FFh forces a redraw
};
extern StatusLine statusLine;

constexpr uint8_t FORCE_REDRAW = 0xFF;
constexpr uint8_t CAPS_LOCK_STATE = 0x40;
constexpr uint8_t NUM_LOCK_STATE = 0x20;

// Makes statusIdle the routine every key wait runs while nothing is queued.
// Start-up calls it once.
void installStatusLine();
// Draws what has changed on row 24. The output position, the video offset,
// the attribute state, the cursor and the script last shown are as before.
void statusIdle();

// Both parts drawn again at the next idle moment, and drawing enabled.
void forceStatusRedraw();
// Only the Caps and Num indicators drawn again at the next idle moment.
void forceLockIndicatorRedraw();
void helpHintOnAndRedraw();
void helpHintOffAndRedraw();

// Puts the status line's record back as a fresh program has them.
void resetStatusLine();
