// The highlighted stretch that Erase, Move and Copy work on, the erase
// buffer that holds the last erased stretch (and stages a moved one), and
// what Unerase and Unmove remember between runs.
//
// A stretch is chosen in two steps: the start with the cursor keys and
// Enter (chooseStart), then the end, moved forward from that anchor with the
// cursor keys until Enter (extendHighlight). Its bounds live in the
// document's trackedPositions (stretchStart, stretchEnd), so that a byte
// deleted by a repair keeps them on the same text.
#pragma once
#include <cstdint>
#include <span>

#include "document/buffer.h"
#include "document/cursor.h"
#include "document/layout.h"
#include "screen/script.h"

constexpr uint16_t ERASE_BUFFER_SIZE = 1280;  // 16 lines of 80
constexpr uint8_t MAX_STRETCH_LINES = 15;      // lines below the anchor's line
// While the end scrolls out of the window, the anchor is kept on this row.
constexpr int16_t ANCHOR_VIEW_ROW = 6;

struct EraseBuffer {
    uint8_t bytes[ERASE_BUFFER_SIZE];
};
// The last erased stretch (trackedPositions.eraseLength bytes), or the
// stretch a Move or Copy is carrying.
extern EraseBuffer eraseBuffer;

// The Move that Unmove can undo: moveOrigin (declared in menu/handlers.h,
// with lastWasMoveOrCopy, because the menu's U letter looks at them) is where
// the stretch goes back to, 0 when nothing can be undone.
extern uint16_t movedTo;      // where the moved stretch starts now
extern uint16_t movedLength;

// A position with the screen place it had while the view's top was scrollTop:
// later places are measured from it instead of from the document start.
struct KnownPlace {
    uint16_t pos;
    ScreenPlace place;
    uint16_t scrollTop;
};
KnownPlace cursorKnownPlace();
// The place of the known position itself under the current scrollTop.
ScreenPlace placeNow(const KnownPlace& known);
// The place of pos measured from a known position.
ScreenPlace placeMeasuredFrom(const KnownPlace& known, uint16_t pos);
// The cursor on pos with the given place.
void putCursor(uint16_t pos, const ScreenPlace& place);
void putCursor(const KnownPlace& known);
// The start of the line after the second line end before pos (or textStart):
// the first position a re-break around pos may change the place of, so the
// places before it stay true while the text from there on shifts.
KnownPlace takeViewMark(uint16_t pos);

struct StretchState {
    uint16_t stretchLimit;  // the furthest position the end may reach
    KnownPlace anchor;      // the stretch's start with its place
    bool refusalShowing;    // a refusal replaced the prompt until the next accepted key
    uint16_t erasedViewTop; // scrollTop when the erased stretch was highlighted
};
extern StretchState stretchState;

bool documentIsEmpty();

// Waits at the text cursor for Enter, Esc or one of the cursor keys; any
// other key beeps and is waited past.
enum class KeyChoice : uint8_t { ACCEPT, CANCEL, MOVE };
struct ChosenKey {
    KeyChoice choice;
    CursorKeyLookup key;  // for MOVE
};
ChosenKey waitForCursorKey();

// Shows the title; refuses an empty document with its error. Then the
// cursor keys move the cursor until Enter (false) or Esc (true: cancelled).
[[nodiscard]] bool chooseStart(DisplayScript titleScript, DisplayScript promptScript);
// The same loop without the title; with notBefore, a move that ends before
// that position puts the cursor back on it with the cannot-go-further-back
// message. True: cancelled.
[[nodiscard]] bool choosePosition(DisplayScript promptScript, const KnownPlace* notBefore);
// Anchors the stretch at the cursor and moves its end with the cursor keys,
// highlighted, never before the anchor nor past stretchLimit, until Enter
// (false) or Esc (true). Afterwards stretchStart is the anchor and
// stretchEnd the cursor; the highlight stays on the screen.
[[nodiscard]] bool extendHighlight(DisplayScript promptScript, DisplayScript limitMessage);
// The position MAX_STRETCH_LINES screen lines below the cursor (the cursor
// stays), and never more than the erase buffer holds after it.
uint16_t stretchLimitFromCursor();

// Copies the stretch into the erase buffer; false when it does not fit
// (nothing copied).
[[nodiscard]] bool stageStretch();
// Removes stretchStart .. stretchEnd - 1 from the document. The cursor must
// stand on stretchStart with its place right; afterwards it stands there
// again, the lines around are re-broken and the marks repaired.
void eraseStretch();
// The last step of every editing function: the highlight off, the cursor
// kept visible, the window redrawn (and re-broken around the cursor when the
// redraw removed misplaced paragraph codes).
void redrawAfterEdit();
// When a drawing since deletedBefore (a reading of layout.codesDeleted)
// took out misplaced paragraph codes, the lines around the cursor are
// re-broken without them and drawn again.
void rebreakIfCodesWent(unsigned deletedBefore);
// Draws everything, then rebreakIfCodesWent.
void redrawAllAndRebreak();
// After a repair that may have re-laid out the whole document.
void repairAndRelocate(RepairHow how);

// Neither Unerase nor Unmove can put anything back any more. Called by every
// function that changes the text in another way.
void forgetUneraseAndUnmove();

// A fresh program's records of the editing folder's stretch and buffers.
void resetStretchRecords();
