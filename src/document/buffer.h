// The document in memory: one byte array addressed by 16-bit positions, the
// text codes that give its bytes a meaning, the insertion gap Write mode types
// into, and the primitives that keep all of it consistent.
//
// The primitives here are the only code that shifts document bytes. Everyone
// else reads and writes single bytes (docByte / setDocByte) or asks for a
// shift with openRoom / closeRoom / deleteAt. They tell the undo log
// (history/) every change as they make it: a byte written past them is a
// change undo cannot take back (only the layout's soft breaks may be, since
// the log reads them as the spaces they stand for).
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "startup/startup.h"

// ---- text codes ----
enum TextCode : uint8_t {
    PARA_END = 0x0D,            // hard return, typed with Enter
    GAP_MARK = 0xF0,            // both ends of the insertion gap; only while it is open
    SOFT_BREAK = 0xF1,          // a space at which the layout broke a line
    QUOTE_CODE = 0xF2,          // paragraph codes 0xF2..0xF6: at a paragraph start only
    PAGE_CODE = 0xF3,
    CENTER_CODE = 0xF4,
    INDENT_CODE = 0xF5,
    MARGIN_CODE = 0xF6,
    UNDERLINE_ON = 0xF7,        // marks 0xF7..0xFC: they pair up
    BOLD_ON = 0xF8,
    UNDERLINE_OFF = 0xF9,
    BOLD_OFF = 0xFA,
    PRINTER_CODE_START = 0xFB,
    PRINTER_CODE_END = 0xFC,
};

constexpr uint8_t FIRST_FORMAT_CODE = QUOTE_CODE;
constexpr uint8_t LAST_FORMAT_CODE = PRINTER_CODE_END;
constexpr uint8_t FIRST_MARK = UNDERLINE_ON;
constexpr uint8_t FORMAT_CODE_COUNT = LAST_FORMAT_CODE - FIRST_FORMAT_CODE + 1;
static_assert(FORMAT_CODE_COUNT == 11);
static_assert(MARGIN_CODE + 1 == FIRST_MARK);
constexpr uint8_t ESC_BYTE = 0x1B;
constexpr uint8_t SPACE_BYTE = 0x20;

// ---- the buffer ----
struct DocumentBuffer {
    uint8_t bytes[DOC_CAPACITY_LARGE];
    uint16_t capacity;      // DOC_CAPACITY_LARGE or DOC_CAPACITY_SMALL, fixed at start-up
    uint16_t textStart;     // first text byte, 1 unless narrowed
    uint16_t beforeStart;   // always textStart - 1; backward scans stop here
    uint16_t textEnd;       // one past the last text byte (capacity while the gap is open)
    uint16_t savedEnd;      // textEnd of the whole document while narrowed
    bool narrowed;
    uint16_t cursor;        // the byte the cursor stands on; typing inserts before it

    // The insertion gap: invariant gapSize == free bytes of the buffer, and
    // afterGap - cursor == gapSize (one less while the temporary end stands).
    bool gapOpen;
    uint16_t gapSize;       // the two GAP_MARKs included
    uint16_t afterGap;      // first text byte after the gap
    uint16_t gapJumpBack;   // where a scan that crossed the gap forward came from (= cursor)
    bool temporaryEnd;      // a PARA_END planted at afterGap
};
extern DocumentBuffer documentBuffer;

// Positions other functions keep, moved by deleteAt so that they stay on the
// same text. All are gap-closed positions.
struct TrackedPositions {
    uint16_t openMarkPos;   // start mark of the stretch open in Write mode
    uint16_t erasePoint;    // where an erased stretch goes back
    uint16_t stretchStart;  // the highlighted stretch
    uint16_t stretchEnd;    // exclusive
    uint16_t eraseLength;   // bytes held for unerase
};
extern TrackedPositions trackedPositions;

// Set by stretchHasMarks for the repair that follows an erase, unerase, move or copy.
extern bool stretchHadMarks;

// A fresh program's buffer, empty, with the given capacity (start-up's choice).
void resetBufferRecords(uint16_t capacity = DOC_CAPACITY_LARGE);

// Broken positions handed to the primitives are bugs of the caller. Each one is
// counted and refused; debug builds stop at it unless a test switched that off.
extern unsigned documentFaults;
extern bool stopOnDocumentFault;

// ---- single bytes, checked ----
// Outside the block a read gives 0 and a write is dropped (and counted).
uint8_t docByte(uint16_t pos);
void setDocByte(uint16_t pos, uint8_t b);
// count bytes of the block from pos; empty when they do not all lie inside it.
std::span<uint8_t> documentSpan(uint16_t pos, uint16_t count);

// ---- byte classes ----
constexpr bool isLineEnd(uint8_t b) { return b == PARA_END || b == SOFT_BREAK; }
constexpr bool isFormatCode(uint8_t b) { return b >= FIRST_FORMAT_CODE && b <= LAST_FORMAT_CODE; }
constexpr bool isParagraphCode(uint8_t b) { return b >= FIRST_FORMAT_CODE && b < FIRST_MARK; }
constexpr bool isMark(uint8_t b) { return b >= FIRST_MARK && b <= LAST_FORMAT_CODE; }
constexpr bool isStartMark(uint8_t b) { return b == UNDERLINE_ON || b == BOLD_ON || b == PRINTER_CODE_START; }
// Control characters other than PARA_END: raw printer bytes, legal only in a printer-code stretch.
constexpr bool isControlChar(uint8_t b) { return b < 0x20 && b != PARA_END; }
constexpr bool isWordChar(uint8_t b) {
    return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= 0x80 && b <= 0xAF);
}
// What the keyboard lets a user type as text.
constexpr bool isOrdinaryChar(uint8_t b) {
    return (b >= 0x20 && b <= 0x7E) || (b >= 0x80 && b <= 0xA5) || b == 0xA8 || (b >= 0xAD && b <= 0xAF);
}
// How many of the count bytes from `bytes` on are printable ASCII (0x20..0x7E)
// or alsoPlain (a line end; a space adds nothing) before the first that is
// not: the plain text that the walks over a whole text (the layout, the
// repairs, reading a text file) pass in one step.
size_t printableAsciiRun(const uint8_t* bytes, size_t count, uint8_t alsoPlain = ' ');
// Copies count bytes as Save writes them: a soft break as the space it
// stands for. One copy of the whole, then the soft breaks put right.
void copyAsWritten(uint8_t* to, const uint8_t* from, size_t count);
// For 0xF2..0xFC: true and index = b - 0xF2.
[[nodiscard]] bool formatCodeIndex(uint8_t b, unsigned& index);
uint8_t partnerOf(uint8_t mark);  // 0 for a byte that is not a mark
// How many copies of a paragraph code may stand in a row (0 for other bytes).
uint8_t paragraphCodeLimit(uint8_t code);

// ---- bounds and life cycle ----
void resetDocument();                     // the document becomes empty
void narrowDocument(uint16_t first, uint16_t last);  // both included
void restoreDocument();                   // nothing when not narrowed

// ---- the gap (Write mode only) ----
void openGap(uint16_t cursor);
void closeGap();  // afterwards the cursor stands on the byte that followed the gap
void plantTemporaryEnd();   // nothing when it is planted already
void removeTemporaryEnd();  // nothing when none is planted
[[nodiscard]] bool typeByte(uint8_t b);               // true: refused, memory full
[[nodiscard]] bool rubOutBefore(uint8_t& removed);    // true: at textStart
[[nodiscard]] bool rubOutAfter(uint8_t& removed);     // true: nothing after the cursor

// The room note: with 305 free bytes or fewer the prompt line tells how many
// words still fit. The buffer decides when; Write mode draws it.
constexpr uint16_t ROOM_NOTE_FREE = 305;
struct RoomNoteHandler {
    void (*redrawHeader)();   // the note disappears (or is about to be drawn afresh)
    void (*showRoomNote)();   // draw the note with roomLeftWords()
};
void setRoomNoteHandler(RoomNoteHandler handler);

// ---- cursor steps (never across the gap) ----
[[nodiscard]] bool stepForward(uint16_t& pos);  // true: pos would pass textEnd
[[nodiscard]] bool stepBack(uint16_t& pos);     // true: pos would go below textStart

// Crossing the gap while scanning. nextTextPos gives pos + 1, or afterGap when
// pos + 1 is the first gap marker; prevTextPos gives pos - 1, or cursor - 1
// when pos - 1 is the second marker. With the gap closed they are plain steps.
// pos itself, or afterGap when pos is the first gap marker. Every walk over
// the text goes through these, so they are inline.
inline uint16_t skipGapForward(uint16_t pos) {
    if (documentBuffer.gapOpen && pos == documentBuffer.cursor) {
        documentBuffer.gapJumpBack = pos;
        return documentBuffer.afterGap;
    }
    return pos;
}
inline uint16_t nextTextPos(uint16_t pos) { return skipGapForward(static_cast<uint16_t>(pos + 1)); }
inline uint16_t prevTextPos(uint16_t pos) {
    if (pos == 0) return 0;
    if (documentBuffer.gapOpen && pos == documentBuffer.afterGap) return documentBuffer.gapJumpBack - 1;
    return pos - 1;
}
// A position with the gap open as it will be once the gap closes.
uint16_t closedPosition(uint16_t pos);

// ---- byte moves: the only way text is shifted ----
void openRoom(uint16_t from, uint16_t to, uint16_t count);   // from..to-1 up by count
void closeRoom(uint16_t from, uint16_t to, uint16_t count);  // from..to-1 down by count
// Plain forward copy of count bytes (refused when either side is shorter).
void copyBytes(std::span<const uint8_t> source, std::span<uint8_t> destination, uint16_t count);
void deleteAt(uint16_t pos);

// ---- marks and codes ----
// For a mark just removed next to the cursor (gap open): its partner, if any.
[[nodiscard]] bool findPartner(uint8_t mark, uint16_t& position);
// Could code stand at pos (before the byte there) at a paragraph start?
bool paragraphCodeFits(uint16_t pos, uint8_t code);
bool stretchHasMarks(uint16_t first, uint16_t end);  // also sets stretchHadMarks
enum class RepairHow : uint8_t { DELETE, BLANK };
unsigned repairMarks(RepairHow how);     // bytes changed
// Where an edit joined text that did not stand together before it (gap-closed
// positions in the text as it is now): the text it put in, and the places
// where the text closed up over what it took out.
struct EditSeams {
    uint16_t putStart = 0, putEnd = 0;  // empty: nothing put in
    uint16_t closedAt[2] = {};
    uint8_t closedCount = 0;
};
// The repair after an edit: only when stretchHadMarks; re-lays out on change.
// Each piece between the seams was well formed where it came from, so the
// marks the edit left unmatched are those with no partner in their own piece
// nor across the seams; they go first, and a stretch whole in its piece keeps
// every byte. (The walk of repairMarks alone goes on with a stretch left open
// and takes the marks after it for illegal.) Then the walk does the rest.
unsigned repairAfterEdit(RepairHow how, const EditSeams& seams = {});
// The same repair unconditionally and without the re-layout: bytes changed.
unsigned repairAtSeams(RepairHow how, const EditSeams& seams);

// ---- scans and measures ----
uint16_t scanToParagraphEnd(uint16_t pos);
uint8_t measureCentredParagraph(uint16_t pos);  // at most 127
uint16_t skipPrinterCodes(uint16_t pos, uint16_t limit);

// ---- capacity ----
uint16_t freeBytes();  // gapSize while the gap is open, else capacity - textEnd
uint16_t roomLeftWords();
uint16_t memoryUsedPercent();

// ---- the five invariants ----
// nullptr when they hold, else what is wrong. The marks and paragraph-code
// invariants hold only at rest (no stretch open in Write mode, the layout
// passed over a join); STRUCTURE checks the gap, the bounds and the free room.
enum class InvariantScope : uint8_t { STRUCTURE, ALL };
const char* invariantFailure(InvariantScope scope = InvariantScope::ALL);
inline bool invariantsHold(InvariantScope scope = InvariantScope::ALL) { return invariantFailure(scope) == nullptr; }
