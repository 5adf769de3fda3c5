// Stand-ins for the menu functions that are not built yet: each beeps and
// leaves the user in the menu. Whoever builds a function deletes its line
// here (the declaration in handlers.h stays).
#include "menu/handlers.h"
#include "menu/menu.h"
#include "menu/status.h"
#include "screen/keyboard.h"

namespace {
void notBuiltYet() {
    beep();
    menuState.returnToWriteMode = false;
}
}  // namespace

void printCatalogCommand() { notBuiltYet(); }
