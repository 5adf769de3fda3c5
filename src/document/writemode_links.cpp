// The functions Write mode reaches in other folders. Each is wired here; a
// function that is not part of the program yet gets a stand-in returning
// false, which makes its key beep.
#include "document/writemode_links.h"

#include "editing/stretch.h"
#include "editing/wordfunctions.h"
#include "files/documentfiles.h"
#include "menu/help.h"
#include "menu/keylabels.h"

bool showWriteModeHelp() {
    showWriteHelp();
    return true;
}

bool showFunctionKeyLabels() {
    showKeyLabels();
    return true;
}

bool runWriteModeWordFunction(uint8_t mode, bool& cancelled) {
    cancelled = runWordFunction(mode);
    return true;
}

void noteTextChanged() {
    textSaved = false;
    forgetUneraseAndUnmove();
}
