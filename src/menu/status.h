// The status line's record (row 24): what it shows and when it must be
// drawn again. The menu and Write mode switch the help hint and force
// redraws through these routines.
#pragma once
#include <cstdint>

struct StatusLine {
    bool statusEnabled = true;      // the idle routine draws only while set
    bool helpHintOn = false;        // the help hint is shown
    bool rulerMode = false;         // the ruler instead of the indicators (Write mode)
    uint8_t shownLockState = 0x00;  // Caps (40h) and Num (20h) as last drawn; FFh forces a redraw
    uint8_t shownRulerColumn = 0xFF;  // the cursor column last marked on the ruler; FFh forces a redraw
};
extern StatusLine statusLine;

constexpr uint8_t FORCE_REDRAW = 0xFF;

// Both parts drawn again at the next idle moment, and drawing enabled.
void forceStatusRedraw();
// Only the Caps and Num indicators drawn again at the next idle moment.
void forceLockIndicatorRedraw();
void helpHintOnAndRedraw();
void helpHintOffAndRedraw();

// The menu help screen (Alt+H at the menu bar).
void showMenuHelp();

// Puts the status line's record back as a fresh program has it.
void resetStatusLine();
