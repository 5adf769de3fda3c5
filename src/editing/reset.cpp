/*
 * Resets the editing folder by calling three reset functions in turn.
 */
#include "editing/reset.h"

#include "editing/find.h"
#include "editing/move.h"
#include "editing/stretch.h"

void resetEditingFolder() {
    resetStretchRecords();
    resetMoveRecords();
    resetFindRecords();
}
