// The undo log: every change of the document's bytes, recorded by the
// buffer's primitives as it is made, grouped into steps that Write mode and
// the menu functions mark, and taken back (undo) or made again (redo) a step
// at a time.
//
// The log holds changes, never the document: insertions and deletions with
// their bytes and overwrites with the old and the new byte, at gap-closed
// positions. Bytes are kept as Save writes them (a soft break as a space):
// where the lines break is the layout's business, so a re-break records
// nothing and undo lays the text out afresh. The log is a ring of fixed
// size; when a new change does not fit, the oldest steps go.
//
// Each step also keeps the positions other functions hold on the text (the
// open stretch of Write mode, the erase point, the highlighted stretch) as
// they stood before and after it, and where the cursor stood at its change.
#pragma once
#include <cstdint>

constexpr uint32_t HISTORY_LOG_BYTES = 1u << 18;  // 256 KB
static_assert((HISTORY_LOG_BYTES & (HISTORY_LOG_BYTES - 1)) == 0, "the ring is indexed with a mask");

// ---- recording: called by the buffer's primitives only ----
// pos is a gap-closed position; the cursor values are gap-closed too, as
// they stand before and after the change.
void recordInsert(uint16_t pos, const uint8_t* bytes, uint16_t count, uint16_t cursorBefore, uint16_t cursorAfter);
void recordDelete(uint16_t pos, const uint8_t* bytes, uint16_t count, uint16_t cursorBefore, uint16_t cursorAfter);
// Room closed up to the end of the text leaves count bytes at pos that stay
// text when the caller moved bytes, and go when it shortens the text.
void recordClosedAtEnd(uint16_t pos, const uint8_t* bytes, uint16_t count, uint16_t cursor);
void recordOverwrite(uint16_t pos, uint8_t old, uint8_t now, uint16_t cursor);
// A reader filled pos .. pos + count - 1 in place, inside the room the last
// recorded insertion made: its bytes are those now standing there.
void recordFilled(uint16_t pos, uint16_t count);
// A change the log cannot describe: the history ends here and starts afresh
// at the next step.
void recordUnknownChange();

// ---- marking steps ----
// The next change begins a step of its own; the state now is what undoing
// it gives back. Changes with no step marked join the last step.
void beginStep();
// Around a menu function: beginStep, and afterwards the steps it made are
// dropped when the text is as it found it (a Move answered No).
void beginFunctionStep();
void endFunctionStep();
// While held (the calls nest), beginStep does nothing: a paste, say, stays
// one step however many keys it types.
void holdSteps();
void releaseSteps();
// Forget every step; the text as it stands is where the history begins
// (Retrieve replacing the text, Clear of the whole document). The gap must
// be closed.
void startNewHistory();

// ---- taking back and making again ----
bool canUndo();
bool canRedo();
enum class HistoryMove : uint8_t {
    DONE,     // the text is as before (undo) or after (redo) the step
    NOTHING,  // no step to take back or make again
    LOST,     // the log did not agree with the text: the history is gone
};
// With the gap closed and the document not narrowed. The bytes, the kept
// positions, Write mode's open stretch and the cursor are set; the caller
// lays the text out and draws it, inside settle().
HistoryMove undoStep();
HistoryMove redoStep();
// The layout that follows an undo or redo may delete misplaced paragraph
// codes of the state it gave back. Those deletions are held apart and put
// back before the next undo or redo, so that the steps still fit the text;
// a new change keeps them.
void beginSettle();
void endSettle();

// ---- switches, figures, tests ----
// Recording off (the benchmark's comparison, and Retrieve while it replaces
// the text): nothing is logged and the history is empty; either way the
// history starts afresh.
void setHistoryRecording(bool on);
bool historyRecording();
uint32_t historyBytesUsed();
// The text is as long as the log has it (or the log is starting afresh).
bool historyFollowsText();
unsigned historySteps();  // steps that undo can reach
// Log records that did not fit the text they were applied to.
extern unsigned historyFaults;
extern const char* historyFault;  // the last of them

// A fresh program's history: empty, recording, the empty document its start.
void resetHistoryRecords();
