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

void clearCommand() { notBuiltYet(); }
void printCommand() { notBuiltYet(); }
void eraseCommand() { notBuiltYet(); }
void uneraseCommand() { notBuiltYet(); }
void moveCommand() { notBuiltYet(); }
void unmoveCommand() { notBuiltYet(); }
void copyCommand() { notBuiltYet(); }
void findCommand() { notBuiltYet(); }
void checkFromStartCommand() { notBuiltYet(); }
void checkFromCursorCommand() { notBuiltYet(); }
void wordCountCommand() { notBuiltYet(); }
void settingsScreen() { notBuiltYet(); }
void tabStopEditor() { notBuiltYet(); }
void keyTextEditor() { notBuiltYet(); }
void renameFileCommand() { notBuiltYet(); }
void eraseFileCommand() { notBuiltYet(); }
void printCatalogCommand() { notBuiltYet(); }
void exitToDos() { notBuiltYet(); }

// The menu help screen (Alt+H at the bar) comes with the status line.
void showMenuHelp() { beep(); }

// Kept by Move and Copy once they are built.
uint16_t moveOrigin = 0;
bool lastWasMoveOrCopy = false;
