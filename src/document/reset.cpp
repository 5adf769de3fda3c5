/*
 * Runs four resets in turn, buffer records first; only that one takes the capacity.
 */
#include "document/reset.h"

#include "document/buffer.h"
#include "document/cursor.h"
#include "document/layout.h"
#include "document/writemode.h"

void resetDocumentFolder(uint16_t capacity) {
    resetBufferRecords(capacity);
    resetLayoutRecords();
    resetCursorMoves();
    resetWriteMode();
}
