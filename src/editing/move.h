// Move, Copy and Unmove: a highlighted stretch carried to another place.
// The menu handlers are declared in menu/handlers.h.
#pragma once
#include <cstdint>

// Moves the stretch stretchStart .. stretchEnd - 1, whose bytes are staged
// in the erase buffer, so that it starts at finalStart; the text between
// the two places shifts over its old bytes and textEnd stays. Afterwards the
// stretch bounds are the new place. True when nothing was done: finalStart
// is where the stretch stands already, or the stretch would not fit there.
[[nodiscard]] bool moveStretchTo(uint16_t finalStart);

// The cursor keys choose a destination while the stretch stays highlighted;
// the cursor never stops inside the stretch or directly after it. True:
// cancelled with Esc.
[[nodiscard]] bool chooseDestination();

// Paragraph codes that no longer fit where two pieces of text now meet are
// deleted, as the layout would delete them later; each deletion is logged
// so that answering No can put the text back byte for byte.
constexpr uint8_t SEAM_LOG_SIZE = 16;
struct SeamDeletion {
    uint16_t pos;
    uint8_t byte;
};
struct SeamLog {
    SeamDeletion entries[SEAM_LOG_SIZE];
    uint8_t count;
};
extern SeamLog seamLog;
// Deletes the misplaced paragraph codes found from seam on (over marks and
// codes that fit). Positions in follow that lie after a deleted byte move
// down with the text. True when something was deleted.
bool clearSeam(uint16_t seam, uint16_t* const* follow, uint8_t followCount);
// Puts every logged byte back, newest first.
void undoSeamDeletions();

void resetMoveRecords();
