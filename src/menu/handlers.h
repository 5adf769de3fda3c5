// The routines the menu items run, by item (the item tables in menu.h name
// them). Items 0..4 run openGroupMenu (menu.h), item 5 quitProgram
// (startup/startup.h).
#pragma once
#include <cstdint>

// Group 0 (File)
void saveDocument();      // 6
void retrieveDocument();  // 7
void clearCommand();      // 8
void printCommand();      // 9
// Group 1 (Edit)
void eraseCommand();    // 10
void uneraseCommand();  // 11
void moveCommand();     // 12
void unmoveCommand();   // 13
void copyCommand();     // 14
void findCommand();     // 15
// Group 2 (Spell)
void checkFromStartCommand();   // 16
void checkFromCursorCommand();  // 17
void wordCountCommand();        // 18
// Group 3 (Options)
void settingsScreen();  // 19
void tabStopEditor();   // 20
void keyTextEditor();   // 21
// Group 4 (Disk)
void renameFileCommand();    // 22
void eraseFileCommand();     // 23
void printCatalogCommand();  // 24
void exitToDos();            // 25

// What the hot letter U of the Edit group looks at (kept by the erase and
// move functions, editing/stretch.cpp).
// The erased-text length is the document's trackedPositions.eraseLength.
extern uint16_t moveOrigin;      // where the last move started; 0: nothing to unmove
extern bool lastWasMoveOrCopy;   // the last of erase and move/copy was a move or copy
