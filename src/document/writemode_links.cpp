// The functions Write mode reaches in other folders, wired here as they are
// built. A stand-in that returns false makes its key beep.
#include "document/writemode_links.h"

#include "document/buffer.h"
#include "files/documentfiles.h"
#include "menu/handlers.h"

// ---- not built yet ----
bool showWriteModeHelp() { return false; }      // showWriteHelp()
bool showFunctionKeyLabels() { return false; }  // showKeyLabels()
bool runWriteModeWordFunction(uint8_t, bool& cancelled) {  // runWordFunction(mode)
    cancelled = false;
    return false;
}

// ---- built ----
void noteTextChanged() {
    textSaved = false;
    // What Unerase and Unmove would put back (the editing folder keeps them).
    trackedPositions.eraseLength = 0;
    moveOrigin = 0;
}
