// The help screens of Write mode and of the menu bar.
#include "menu/help.h"

#include "menu/status.h"
#include "menu/status_scripts.h"
#include "screen/keyboard.h"
#include "screen/output.h"
#include "screen/script.h"
#include "screen/scripts.h"

namespace {

void blankHelpHint() { showScriptAt(HELP_HINT_OFF_LABEL, STATUS_ROW, HELP_SLOT_COLUMN); }

// The help covers the status row, so the status line stays undrawn until
// one of the keys that close it comes.
void waitToCloseHelp() {
    statusLine.statusEnabled = false;
    for (;;) {
        const KeyCode key = waitKey();
        if (key == KEY_ESC || key == KEY_ENTER || key == KEY_ALT_H) break;
        beep();
        gotoMark();
    }
    forceStatusRedraw();
}

}  // namespace

void showWriteHelp() {
    showHeader();
    blankHelpHint();
    drawBox(WRITE_HELP_TOP, WRITE_HELP_LEFT, WRITE_HELP_BOTTOM, WRITE_HELP_RIGHT, BOX_DOUBLE);
    showPrompt(WRITE_HELP_TEXT);
    showScriptAt(CONTINUE_PROMPT_NO_BLANK, MESSAGE_ROW, 0);
    gotoMark();
    waitToCloseHelp();
}

void showMenuHelp() {
    showScriptAtTop(MENU_HELP_TITLE);
    blankHelpHint();
    drawBox(MENU_HELP_TOP, MENU_HELP_LEFT, MENU_HELP_BOTTOM, MENU_HELP_RIGHT, BOX_DOUBLE);
    showPrompt(MENU_HELP_TEXT);
    showScriptAt(CONTINUE_PROMPT_NO_BLANK, PROMPT_ROW, 0);
    gotoMark();
    waitToCloseHelp();
}
