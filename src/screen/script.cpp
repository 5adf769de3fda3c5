// The display-script interpreter on the screen: the decoder of script.h with
// a sink that writes through the output routines, and the entry routines.
#include "screen/script.h"

#include "screen/output.h"
#include "screen/scripts.h"

DisplayScript lastScriptShown;

void ScreenScriptSink::putChar(uint8_t b) { ::putChar(b); }
void ScreenScriptSink::setMark() { screenState.mark = ScreenPosition{screenState.outputRow, screenState.outputColumn}; }
void ScreenScriptSink::toggleBold() { ::toggleBold(); }
void ScreenScriptSink::toggleInverse() { ::toggleInverse(); }
void ScreenScriptSink::inverseOn() { ::inverseOn(); }
void ScreenScriptSink::attrNormal() { ::attrNormal(); }
void ScreenScriptSink::clearToEol() { ::clearToEol(); }
void ScreenScriptSink::skipColumns(uint8_t n) {
    int column = screenState.outputColumn + n;
    int row = screenState.outputRow;
    if (column >= 80) {
        column -= 80;
        ++row;
    }
    // The row before row 0 (0xFF) carries into row 0; rows past the bottom
    // stay off the screen, where nothing is stored.
    gotoRowCol(static_cast<uint8_t>(row), static_cast<uint8_t>(column));
}

namespace {

// Runs a script at the output position with windowLeft as the caller left it.
void runScript(DisplayScript script, ScriptRun start) {
    ScreenScriptSink sink;
    decodeScript(sink, script, start);
}

// The common frame of the routines that start at a fixed place: windowLeft 0
// while the script runs, put back afterwards.
void runAt(DisplayScript script, uint8_t row, uint8_t column, ScriptRun start) {
    const uint8_t savedLeft = screenState.windowLeft;
    screenState.windowLeft = 0;
    gotoRowCol(row, column);
    runScript(script, start);
    screenState.windowLeft = savedLeft;
}

}  // namespace

void showScriptAt(DisplayScript script, uint8_t row, uint8_t column) {
    lastScriptShown = script;
    runAt(script, row, column, ScriptRun{});
}

void showScriptAtTop(DisplayScript script) { showScriptAt(script, HEADER_ROW, 0); }

void showMessage(DisplayScript script) { showScriptAt(script, MESSAGE_ROW, 0); }

void showPrompt(DisplayScript script) { showScriptAt(script, PROMPT_ROW, 0); }

void showPromptOnce(DisplayScript script) {
    if (script == lastScriptShown) return;
    showPrompt(script);
}

void showScriptHere(DisplayScript script) {
    const uint8_t savedLeft = screenState.windowLeft;
    runScript(script, ScriptRun{});
    screenState.windowLeft = savedLeft;
}

void showSentenceCase(DisplayScript script, uint8_t row, uint8_t column) {
    ScriptRun start;
    start.lowerCase = true;
    start.flipNext = true;
    runAt(script, row, column, start);
}

void showHeader() { showScriptAtTop(HEADER_SCRIPT); }

void resetScriptState() {
    lastScriptShown = DisplayScript{};
    resetMessageTable();
}
