// The two help screens, both on Alt+H: Write mode's and the menu bar's.
// Each covers the status row, so the status line stays undrawn until the
// help closes (Esc, Enter or Alt+H); every other key beeps.
#pragma once

// Write mode's help. Write mode redraws its header, the status line, the
// frame and the window afterwards.
void showWriteHelp();
// The menu bar's help. The menu redraws the bar and the window afterwards.
void showMenuHelp();
