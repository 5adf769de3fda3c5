#include "document/buffer.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>
#include <vector>

#include "document/layout.h"
#include "history/history.h"

DocumentBuffer documentBuffer;
TrackedPositions trackedPositions;
bool stretchHadMarks = false;
unsigned documentFaults = 0;
bool stopOnDocumentFault = true;

namespace {

DocumentBuffer& doc = documentBuffer;
RoomNoteHandler roomNote{nullptr, nullptr};

constexpr uint16_t ROOM_NOTE_GONE_FREE = ROOM_NOTE_FREE + 1;
constexpr uint8_t CENTRED_MEASURE_MAX = 127;

// A caller handed us a position that cannot be right. Count it and refuse.
bool fault() {
    // Counted before the assert, so the number is right also when stopOnDocumentFault is off. The
    // false result lets check hand the refusal straight to its caller.
    ++documentFaults;
    assert(!stopOnDocumentFault && "document position out of range");
    return false;
}

bool check(bool ok) { return ok || fault(); }

// The cheap part of the invariants, after every primitive in debug builds.
void checkAfterPrimitive() {
#ifndef NDEBUG
    // With stopOnDocumentFault off the structure is not examined here at all, so a test has to
    // call invariantFailure itself to see a broken one.
    if (stopOnDocumentFault) {
        const char* failure = invariantFailure(InvariantScope::STRUCTURE);
        (void)failure;
        assert(failure == nullptr && "document structure broken by a primitive");
    }
#endif
}

// One byte more of free room: the room note follows it.
void growGap() {
    ++doc.gapSize;
    // Growing from 305 to 306 is the step at which the note has to go, so only the header is
    // redrawn. Growing from 304 to 305 still draws the note with its new word count.
    if (doc.gapSize == ROOM_NOTE_GONE_FREE) {
        if (roomNote.redrawHeader) roomNote.redrawHeader();
    } else if (doc.gapSize < ROOM_NOTE_GONE_FREE) {
        if (roomNote.showRoomNote) roomNote.showRoomNote();
    }
}

// A byte at gap-closed position pos has gone: the kept positions follow.
void trackDeletion(uint16_t pos) {
    TrackedPositions& t = trackedPositions;
    // Tested before the loop below moves stretchStart and stretchEnd, because pos refers to the
    // old numbering. With a stretch 10..15 (end exclusive) and pos 12, eraseLength drops by one,
    // stretchStart stays 10 and stretchEnd becomes 14.
    if (t.eraseLength > 0 && t.stretchStart <= pos && pos < t.stretchEnd) --t.eraseLength;
    for (uint16_t* p : {&t.openMarkPos, &t.erasePoint, &t.stretchStart, &t.stretchEnd}) {
        // A position equal to pos stays put: the byte that followed the deleted one now stands
        // there.
        if (*p > pos) --*p;
    }
}

// The open/closed state of the three kinds of stretch while walking the text.
struct MarkFlags {
    bool underline = false;
    bool bold = false;
    bool printerCodes = false;
};

// Is mark legal here? When it is, the flags take its effect.
bool applyMark(uint8_t mark, MarkFlags& f) {
    // Underline and bold are independent and may overlap in either order, so on, on, off, off is
    // legal whichever closes first. A printer-code stretch excludes both: it cannot start inside
    // them, nor can they start or end inside it.
    bool legal = false;
    switch (mark) {
        case UNDERLINE_ON: legal = !f.underline && !f.printerCodes; break;
        case UNDERLINE_OFF: legal = f.underline && !f.printerCodes; break;
        case BOLD_ON: legal = !f.bold && !f.printerCodes; break;
        case BOLD_OFF: legal = f.bold && !f.printerCodes; break;
        case PRINTER_CODE_START: legal = !f.underline && !f.bold && !f.printerCodes; break;
        case PRINTER_CODE_END: legal = f.printerCodes && !f.underline && !f.bold; break;
        default: return false;
    }
    // An illegal mark leaves the flags as they were, so a caller can drop that mark and carry on
    // from the same state.
    if (!legal) return false;
    if (mark == UNDERLINE_ON || mark == UNDERLINE_OFF) f.underline = !f.underline;
    if (mark == BOLD_ON || mark == BOLD_OFF) f.bold = !f.bold;
    if (mark == PRINTER_CODE_START || mark == PRINTER_CODE_END) f.printerCodes = !f.printerCodes;
    return true;
}

// The end of the whole document, narrowed or not.
uint16_t wholeEnd() { return doc.narrowed ? doc.savedEnd : doc.textEnd; }

// Whether pos holds a byte of the text: not the gap, the planted end or the
// free room after the text. Only those bytes are the history's.
bool holdsText(uint16_t pos) {
    if (pos < 1) return false;
    if (!doc.gapOpen) return pos < wholeEnd();
    return pos < doc.cursor || (pos >= doc.afterGap + (doc.temporaryEnd ? 1 : 0) && pos < doc.capacity);
}

// A text byte overwritten, recorded first.
void overwriteTextByte(uint16_t pos, uint8_t b) {
    if (holdsText(pos)) recordOverwrite(closedPosition(pos), doc.bytes[pos], b, doc.cursor);
    doc.bytes[pos] = b;
}

// The byte moves themselves, for the gap and deleteAt, which record what
// they mean to the text themselves.
void shiftUp(uint16_t from, uint16_t to, uint16_t count) {
    if (count == 0 || from >= to) return;
    if (!check(uint32_t{to} + count <= doc.capacity)) return;
    // A byte loop from the top down is not vectorised; memmove is.
    std::copy_backward(doc.bytes + from, doc.bytes + to, doc.bytes + to + count);
}

void shiftDown(uint16_t from, uint16_t to, uint16_t count) {
    if (count == 0 || from >= to) return;
    if (!check(from >= count && to <= doc.capacity)) return;
    for (uint16_t i = from; i < to; ++i) doc.bytes[i - count] = doc.bytes[i];
}

}  // namespace

void resetBufferRecords(uint16_t capacity) {
    if (capacity > DOC_CAPACITY_LARGE || capacity < 16) capacity = DOC_CAPACITY_LARGE;
    doc.capacity = capacity;
    doc.textStart = 1;
    doc.beforeStart = 0;
    doc.textEnd = 1;
    doc.savedEnd = 1;
    doc.narrowed = false;
    doc.cursor = 1;
    doc.gapOpen = false;
    doc.gapSize = 0;
    doc.afterGap = 0;
    doc.gapJumpBack = 0;
    doc.temporaryEnd = false;
    for (uint8_t& b : doc.bytes) b = 0;
    trackedPositions = TrackedPositions{};
    stretchHadMarks = false;
    roomNote = RoomNoteHandler{nullptr, nullptr};
    documentFaults = 0;
    // The history is of this buffer's bytes.
    resetHistoryRecords();
}

// ---- single bytes ----

uint8_t docByte(uint16_t pos) {
    if (pos >= doc.capacity) {
        fault();
        return 0;
    }
    return doc.bytes[pos];
}

void setDocByte(uint16_t pos, uint8_t b) {
    if (check(pos < doc.capacity)) overwriteTextByte(pos, b);
}

std::span<uint8_t> documentSpan(uint16_t pos, uint16_t count) {
    // The sum is taken in 32 bits so that a large pos plus count cannot wrap round and pass the
    // test.
    if (!check(uint32_t{pos} + count <= doc.capacity)) return {};
    return std::span<uint8_t>(doc.bytes + pos, count);
}

// ---- classes ----

namespace {

// Sixteen bytes at a time, as the machine's vector instructions take them.
using Sixteen = uint8_t __attribute__((vector_size(16)));
using SignedSixteen = int8_t __attribute__((vector_size(16)));

// All ones for each of the sixteen bytes at `at` that is neither printable
// ASCII nor `also`. 0x20..0x7E moved up by 0x60 are the signed bytes
// -128..-34: one addition and one comparison.
Sixteen notPlain(const uint8_t* at, Sixteen also) {
    Sixteen v;
    std::memcpy(&v, at, sizeof v);
    const auto moved = reinterpret_cast<SignedSixteen>(v + 0x60);
    return reinterpret_cast<Sixteen>(moved > -34) & ~reinterpret_cast<Sixteen>(v == also);
}

// Where the first byte that is all ones stands: 16 for none.
size_t firstSet(Sixteen bytes) {
    uint64_t half[2];
    static_assert(sizeof half == sizeof bytes);
    std::memcpy(half, &bytes, sizeof half);
    // The first byte of a half is its lowest.
    static_assert(std::endian::native == std::endian::little);
    if (half[0] != 0) return static_cast<size_t>(std::countr_zero(half[0]) / 8);
    if (half[1] != 0) return 8 + static_cast<size_t>(std::countr_zero(half[1]) / 8);
    return sizeof bytes;
}

}  // namespace

size_t printableAsciiRun(const uint8_t* bytes, size_t count, uint8_t alsoPlain) {
    const Sixteen also = Sixteen{} + alsoPlain;
    size_t i = 0;
    // Long plain stretches four vectors at a time, then the vector that ends them.
    constexpr size_t BLOCK = 4 * sizeof(Sixteen);
    while (count - i >= BLOCK) {
        const Sixteen found[4] = {notPlain(bytes + i, also), notPlain(bytes + i + 16, also),
                                  notPlain(bytes + i + 32, also), notPlain(bytes + i + 48, also)};
        if (firstSet(found[0] | found[1] | found[2] | found[3]) != sizeof(Sixteen)) {
            for (const Sixteen& v : found) {
                const size_t first = firstSet(v);
                if (first != sizeof v) return i + first;
                i += sizeof v;
            }
        }
        i += BLOCK;
    }
    while (count - i >= sizeof(Sixteen)) {
        const size_t first = firstSet(notPlain(bytes + i, also));
        if (first != sizeof(Sixteen)) return i + first;
        i += sizeof(Sixteen);
    }
    while (i < count && ((bytes[i] >= 0x20 && bytes[i] <= 0x7E) || bytes[i] == alsoPlain)) ++i;
    return i;
}

void copyAsWritten(uint8_t* to, const uint8_t* from, size_t count) {
    if (count == 0) return;
    std::memcpy(to, from, count);
    uint8_t* const end = to + count;
    for (uint8_t* p = to; (p = static_cast<uint8_t*>(std::memchr(p, SOFT_BREAK, static_cast<size_t>(end - p)))) != nullptr;
         ++p)
        *p = SPACE_BYTE;
}

bool formatCodeIndex(uint8_t b, unsigned& index) {
    // index is left untouched when the byte is not a format code, so the result has to be tested
    // before index is used.
    if (!isFormatCode(b)) return false;
    index = b - FIRST_FORMAT_CODE;
    return true;
}

uint8_t partnerOf(uint8_t mark) {
    switch (mark) {
        case UNDERLINE_ON: return UNDERLINE_OFF;
        case UNDERLINE_OFF: return UNDERLINE_ON;
        case BOLD_ON: return BOLD_OFF;
        case BOLD_OFF: return BOLD_ON;
        case PRINTER_CODE_START: return PRINTER_CODE_END;
        case PRINTER_CODE_END: return PRINTER_CODE_START;
        default: return 0;
    }
}

uint8_t paragraphCodeLimit(uint8_t code) {
    switch (code) {
        case INDENT_CODE: return 4;
        case QUOTE_CODE: return 2;
        case MARGIN_CODE: return 2;
        case PAGE_CODE: return 1;
        case CENTER_CODE: return 1;
        default: return 0;
    }
}

// ---- bounds ----

void resetDocument() {
    if (!check(!doc.gapOpen)) return;
    doc.textEnd = doc.textStart;
    doc.cursor = doc.textStart;
    // An empty document has nothing to go back to.
    if (!doc.narrowed) startNewHistory();
    checkAfterPrimitive();
}

void narrowDocument(uint16_t first, uint16_t last) {
    // Because last is included and must lie below textEnd, an empty range cannot be narrowed to.
    // First 10 and last 19 give textStart 10, beforeStart 9 and textEnd 20. The cursor is not
    // moved and may lie outside the narrowed range.
    if (!check(!doc.narrowed && !doc.gapOpen && doc.textStart <= first && first <= last && last < doc.textEnd)) return;
    // savedEnd stays correct while narrowed because deleteAt and openGap refuse to work in that
    // state.
    doc.savedEnd = doc.textEnd;
    doc.textStart = first;
    doc.beforeStart = first - 1;
    doc.textEnd = last + 1;
    doc.narrowed = true;
}

void restoreDocument() {
    if (!doc.narrowed) return;
    doc.textStart = 1;
    doc.beforeStart = 0;
    doc.textEnd = doc.savedEnd;
    doc.narrowed = false;
}

// ---- the gap ----

void openGap(uint16_t cursor) {
    if (!check(!doc.gapOpen && !doc.narrowed && doc.textStart <= cursor && cursor <= doc.textEnd &&
               doc.textEnd + 2 <= doc.capacity))
        return;
    doc.cursor = cursor;
    doc.gapSize = doc.capacity - doc.textEnd;
    shiftUp(cursor, doc.textEnd, doc.gapSize);
    doc.afterGap = cursor + doc.gapSize;
    doc.bytes[doc.afterGap - 1] = GAP_MARK;
    doc.bytes[cursor] = GAP_MARK;
    doc.textEnd = doc.capacity;
    doc.gapJumpBack = cursor;
    doc.temporaryEnd = false;
    doc.gapOpen = true;
    checkAfterPrimitive();
}

void closeGap() {
    if (!doc.gapOpen) return;
    removeTemporaryEnd();
    shiftDown(doc.afterGap, doc.capacity, doc.gapSize);
    doc.textEnd = doc.capacity - doc.gapSize;
    doc.gapOpen = false;
    checkAfterPrimitive();
}

void plantTemporaryEnd() {
    if (!doc.gapOpen || doc.temporaryEnd) return;
    // The planted byte is borrowed from the gap and gapSize keeps counting it as free. In a gap of
    // just 2 bytes the marker written next falls on the cursor, so one byte then serves as both
    // markers.
    --doc.afterGap;
    doc.bytes[doc.afterGap - 1] = GAP_MARK;
    doc.bytes[doc.afterGap] = PARA_END;
    doc.temporaryEnd = true;
    checkAfterPrimitive();
}

void removeTemporaryEnd() {
    if (!doc.gapOpen || !doc.temporaryEnd) return;
    doc.bytes[doc.afterGap] = GAP_MARK;
    ++doc.afterGap;
    doc.temporaryEnd = false;
    checkAfterPrimitive();
}

void setRoomNoteHandler(RoomNoteHandler handler) { roomNote = handler; }

bool typeByte(uint8_t b) {
    if (!check(doc.gapOpen)) return true;
    // Two bytes stay free.
    if (doc.gapSize <= 2) return true;
    recordInsert(doc.cursor, &b, 1, doc.cursor, static_cast<uint16_t>(doc.cursor + 1));
    --doc.gapSize;
    if (doc.gapSize == ROOM_NOTE_FREE) {
        if (roomNote.redrawHeader) roomNote.redrawHeader();
        if (roomNote.showRoomNote) roomNote.showRoomNote();
    } else if (doc.gapSize < ROOM_NOTE_FREE) {
        if (roomNote.showRoomNote) roomNote.showRoomNote();
    }
    uint16_t& mark = trackedPositions.openMarkPos;
    if (doc.cursor <= mark && !isStartMark(b) && mark < doc.capacity) ++mark;
    doc.bytes[doc.cursor] = b;
    ++doc.cursor;
    doc.bytes[doc.cursor] = GAP_MARK;
    doc.gapJumpBack = doc.cursor;
    checkAfterPrimitive();
    return false;
}

bool rubOutBefore(uint8_t& removed) {
    if (!check(doc.gapOpen)) return true;
    if (doc.cursor <= doc.textStart) return true;
    recordDelete(static_cast<uint16_t>(doc.cursor - 1), &doc.bytes[doc.cursor - 1], 1, doc.cursor,
                 static_cast<uint16_t>(doc.cursor - 1));
    --doc.cursor;
    removed = doc.bytes[doc.cursor];
    doc.bytes[doc.cursor] = GAP_MARK;
    doc.gapJumpBack = doc.cursor;
    growGap();
    if (doc.cursor < trackedPositions.openMarkPos) --trackedPositions.openMarkPos;
    checkAfterPrimitive();
    return false;
}

bool rubOutAfter(uint8_t& removed) {
    if (!check(doc.gapOpen)) return true;
    // The planted end is not text: Del removes what the user sees after the cursor.
    removeTemporaryEnd();
    if (doc.afterGap >= doc.capacity) return true;
    recordDelete(doc.cursor, &doc.bytes[doc.afterGap], 1, doc.cursor, doc.cursor);
    removed = doc.bytes[doc.afterGap];
    doc.bytes[doc.afterGap] = GAP_MARK;
    ++doc.afterGap;
    growGap();
    if (trackedPositions.openMarkPos > doc.cursor) --trackedPositions.openMarkPos;
    checkAfterPrimitive();
    return false;
}

// ---- steps ----

bool stepForward(uint16_t& pos) {
    // textEnd itself can be reached, one past the last byte, so the byte at pos need not be text
    // after a successful step.
    if (pos >= doc.textEnd) return true;
    ++pos;
    return false;
}

bool stepBack(uint16_t& pos) {
    if (pos <= doc.textStart) return true;
    --pos;
    return false;
}

uint16_t closedPosition(uint16_t pos) {
    if (!doc.gapOpen || pos <= doc.cursor) return pos;
    // Positions inside the gap hold no text and all collapse onto the cursor.
    if (pos < doc.afterGap) return doc.cursor;
    uint16_t offset = pos - doc.afterGap;
    // The planted end vanishes on closing, so it takes no place. With cursor 11 and afterGap 69,
    // both 69 (the planted byte) and 70 (the first real one) give 11, and 71 gives 12.
    if (doc.temporaryEnd) offset = offset > 0 ? offset - 1 : 0;
    return doc.cursor + offset;
}

// ---- byte moves ----

// With the gap closed a shift means something to the text once the caller
// has set textEnd: room opened at the end of the text is an insertion there,
// room opened before it moves the bytes up over those at `to`; closing room
// takes out the bytes the others move down over. The history records that
// meaning before the bytes move.
void openRoom(uint16_t from, uint16_t to, uint16_t count) {
    if (count == 0) return;
    if (doc.gapOpen || doc.narrowed) {
        if (from < to) recordUnknownChange();
    } else if (to == doc.textEnd && doc.textStart <= from && from <= to && uint32_t{from} + count <= doc.capacity) {
        recordInsert(from, &doc.bytes[from], count, doc.cursor, doc.cursor);
    } else if (from < to && to < doc.textEnd && uint32_t{to} + count <= doc.textEnd) {
        recordDelete(to, &doc.bytes[to], count, doc.cursor, doc.cursor);
        recordInsert(from, &doc.bytes[from], count, doc.cursor, doc.cursor);
    } else if (from < to) {
        recordUnknownChange();
    }
    shiftUp(from, to, count);
}

void closeRoom(uint16_t from, uint16_t to, uint16_t count) {
    if (count == 0) return;
    const bool moves = from < to;
    // Room closed at the very end moves nothing, but the caller's shorter
    // textEnd takes the bytes out all the same.
    if (!moves && !(from == to && to == doc.textEnd && !doc.gapOpen)) return;
    if (doc.gapOpen || doc.narrowed || from < count || from - count < doc.textStart || to > doc.textEnd) {
        if (moves) recordUnknownChange();
    } else {
        const uint16_t first = static_cast<uint16_t>(from - count);
        recordDelete(first, &doc.bytes[first], count, doc.cursor, doc.cursor);
        const uint16_t stale = static_cast<uint16_t>(to - count);
        if (to < doc.textEnd) {
            recordInsert(stale, &doc.bytes[stale], count, doc.cursor, doc.cursor);
        } else if (moves) {
            recordClosedAtEnd(stale, &doc.bytes[stale], count, doc.cursor);
        }
    }
    shiftDown(from, to, count);
}

void copyBytes(std::span<const uint8_t> source, std::span<uint8_t> destination, uint16_t count) {
    if (count == 0) return;
    if (!check(count <= source.size() && count <= destination.size())) return;
    const uint8_t* const first = doc.bytes;
    const uint8_t* const beyond = doc.bytes + doc.capacity;
    const bool intoText = destination.data() >= first && destination.data() < beyond;
    for (uint16_t i = 0; i < count; ++i) {
        if (intoText) {
            overwriteTextByte(static_cast<uint16_t>(&destination[i] - first), source[i]);
        } else {
            destination[i] = source[i];
        }
    }
}

void deleteAt(uint16_t pos) {
    if (!check(!doc.narrowed)) return;
    const uint16_t cursor = doc.cursor;
    if (!doc.gapOpen) {
        if (!check(doc.textStart <= pos && pos < doc.textEnd)) return;
        recordDelete(pos, &doc.bytes[pos], 1, cursor, static_cast<uint16_t>(cursor > pos ? cursor - 1 : cursor));
        shiftDown(pos + 1, doc.textEnd, 1);
        --doc.textEnd;
        if (doc.cursor > pos) --doc.cursor;
        trackDeletion(pos);
        checkAfterPrimitive();
        return;
    }
    const uint16_t firstAfter = doc.afterGap + (doc.temporaryEnd ? 1 : 0);
    if (doc.textStart <= pos && pos < doc.cursor) {
        recordDelete(pos, &doc.bytes[pos], 1, cursor, static_cast<uint16_t>(cursor - 1));
        shiftDown(pos + 1, doc.cursor + 1, 1);
        --doc.cursor;
        doc.gapJumpBack = doc.cursor;
        trackDeletion(pos);
    } else if (check(firstAfter <= pos && pos < doc.textEnd)) {
        const uint16_t closed = closedPosition(pos);
        recordDelete(closed, &doc.bytes[pos], 1, cursor, cursor);
        shiftUp(doc.afterGap - 1, pos, 1);
        ++doc.afterGap;
        trackDeletion(closed);
    } else {
        return;
    }
    growGap();
    checkAfterPrimitive();
}

// ---- marks and codes ----

bool findPartner(uint8_t mark, uint16_t& position) {
    const uint8_t partner = partnerOf(mark);
    if (partner == 0) return false;
    const bool forward = isStartMark(mark);
    const bool printer = (mark == PRINTER_CODE_START || mark == PRINTER_CODE_END);
    if (forward) {
        for (uint16_t p = doc.gapOpen ? doc.afterGap : doc.cursor; p < doc.textEnd; ++p) {
            const uint8_t b = doc.bytes[p];
            if (printer && isControlChar(b)) overwriteTextByte(p, SPACE_BYTE);
            if (b == partner) {
                position = p;
                return true;
            }
            if (b == mark) return false;
        }
        return false;
    }
    for (uint16_t p = doc.cursor; p > doc.textStart;) {
        --p;
        const uint8_t b = doc.bytes[p];
        if (printer && isControlChar(b)) overwriteTextByte(p, SPACE_BYTE);
        if (b == partner) {
            position = p;
            return true;
        }
        if (b == mark) return false;
    }
    return false;
}

bool paragraphCodeFits(uint16_t pos, uint8_t code) {
    const uint8_t limit = paragraphCodeLimit(code);
    if (limit == 0) return false;
    uint8_t copies = 0;
    uint16_t q = pos;
    for (;;) {
        // Starts with the byte before pos, so the byte at pos is not counted. That lets the same
        // test serve a code about to be inserted and one already standing there.
        q = prevTextPos(q);
        if (q <= doc.beforeStart) return true;
        const uint8_t b = docByte(q);
        if (b == PARA_END) return true;
        if (b == code) {
            // Counts the copies already in front. INDENT_CODE has a limit of 4: three in front
            // still leave room for this one, four do not.
            if (++copies >= limit) return false;
        } else if (!isMark(b)) {
            // Marks may stand between the codes, but a different paragraph code ends the search
            // just as ordinary text or a soft break does.
            return false;
        }
    }
}

bool stretchHasMarks(uint16_t first, uint16_t end) {
    bool found = false;
    if (check(first <= end && end <= doc.capacity)) {
        for (uint16_t p = first; p < end && !found; ++p) {
            // Control characters count as well as marks; paragraph codes do not, as they play no
            // part in pairing.
            found = isControlChar(doc.bytes[p]) || isMark(doc.bytes[p]);
        }
    }
    // Overwritten on each call, also with false for a refused range, so the repair goes by the
    // latest scan.
    stretchHadMarks = found;
    return found;
}

unsigned repairMarks(RepairHow how) {
    if (!check(!doc.gapOpen)) return 0;
    unsigned changed = 0;
    MarkFlags flags;
    uint16_t p = doc.textStart;
    while (p < doc.textEnd) {
        // Plain text holds nothing to repair.
        p = static_cast<uint16_t>(p + printableAsciiRun(&doc.bytes[p], doc.textEnd - p, PARA_END));
        if (p >= doc.textEnd) break;
        const uint8_t b = doc.bytes[p];
        if (isControlChar(b) && !flags.printerCodes) {
            overwriteTextByte(p, SPACE_BYTE);
            ++changed;
        } else if (isMark(b) && !applyMark(b, flags)) {
            ++changed;
            if (how == RepairHow::DELETE) {
                deleteAt(p);
                continue;
            }
            overwriteTextByte(p, SPACE_BYTE);
        }
        ++p;
    }
    // Stretches still open at the end lose their last start mark.
    struct Open {
        bool isOpen;
        uint8_t startMark;
    };
    for (Open open : {Open{flags.underline, UNDERLINE_ON}, Open{flags.bold, BOLD_ON},
                      Open{flags.printerCodes, PRINTER_CODE_START}}) {
        if (!open.isOpen) continue;
        for (uint16_t q = doc.textEnd; q > doc.textStart;) {
            --q;
            const uint8_t b = doc.bytes[q];
            if (b == open.startMark) {
                ++changed;
                if (how == RepairHow::DELETE) {
                    deleteAt(q);
                } else {
                    overwriteTextByte(q, SPACE_BYTE);
                }
                break;
            }
            if (open.startMark == PRINTER_CODE_START && isControlChar(b)) {
                overwriteTextByte(q, SPACE_BYTE);
                ++changed;
            }
        }
    }
    return changed;
}

namespace {

constexpr uint16_t NO_MARK = 0;  // position 0 never holds text

// One kind of stretch (underline, bold or printer codes) in one piece of the
// text between two seams.
struct Piece {
    uint16_t from, to;
    bool put;           // the text the edit put in
    uint16_t leadOff;   // an end mark whose start lies before the piece, or NO_MARK
    uint16_t trailOn;   // a start mark whose end lies after the piece, or NO_MARK
    bool blocks;        // holds marks that a stretch carried across it would make illegal
};

bool blocksKind(uint8_t b, uint8_t on, bool inPrinterCodes) {
    if (on == PRINTER_CODE_START) return isMark(b) && b != PRINTER_CODE_START && b != PRINTER_CODE_END;
    return !inPrinterCodes && (b == PRINTER_CODE_START || b == PRINTER_CODE_END);
}

// Pairs the marks of one kind inside the piece: the nearest start mark
// before an end mark is its partner (a start mark followed by another lost
// its end); an end mark with nothing open goes unless it leads the piece.
void scanPiece(Piece& piece, uint8_t on, uint8_t off, std::vector<uint8_t>& drop, bool& inPrinterCodes) {
    piece.leadOff = piece.trailOn = NO_MARK;
    piece.blocks = false;
    uint16_t opener = NO_MARK;
    bool first = true;  // no mark of this kind and nothing blocking met yet
    for (uint16_t p = piece.from; p < piece.to; ++p) {
        const uint8_t b = doc.bytes[p];
        if (!isMark(b) || drop[p]) continue;
        if (blocksKind(b, on, inPrinterCodes)) {
            piece.blocks = true;
            first = false;
        }
        if (on != PRINTER_CODE_START && (b == PRINTER_CODE_START || b == PRINTER_CODE_END))
            inPrinterCodes = b == PRINTER_CODE_START;
        // Underline and bold marks inside printer codes are the walk's to delete.
        if ((b != on && b != off) || (on != PRINTER_CODE_START && inPrinterCodes)) continue;
        if (b == on) {
            if (opener != NO_MARK) drop[opener] = 1;
            opener = p;
        } else if (opener != NO_MARK) {
            // A pair of the piece's own: nothing is carried across it.
            opener = NO_MARK;
            piece.blocks = true;
        } else if (first) {
            piece.leadOff = p;
        } else {
            drop[p] = 1;
        }
        first = false;
    }
    piece.trailOn = opener;
}

// Settles the marks of one kind across the pieces. A start mark left open at
// the end of a piece (the carry) may be closed by the end mark leading a
// later piece, when the pieces between hold nothing it would make illegal.
// The text put in keeps a lone mark only where it meets a partner at its
// own seam; a stretch around the place it went keeps its own pair.
void settleKind(std::vector<Piece>& pieces, uint8_t on, uint8_t off, std::vector<uint8_t>& drop) {
    bool inPrinterCodes = false;
    for (Piece& piece : pieces) scanPiece(piece, on, off, drop, inPrinterCodes);
    uint16_t carry = NO_MARK;
    auto dropIf = [&](uint16_t p) {
        if (p != NO_MARK) drop[p] = 1;
    };
    for (size_t i = 0; i < pieces.size(); ++i) {
        Piece& piece = pieces[i];
        const bool ownMarks = piece.blocks;
        if (piece.put) {
            const uint16_t nextOff = i + 1 < pieces.size() ? pieces[i + 1].leadOff : NO_MARK;
            const bool pairLead = piece.leadOff != NO_MARK && carry != NO_MARK &&
                                  (piece.trailOn != NO_MARK || nextOff == NO_MARK);
            const bool pairTrail = piece.trailOn != NO_MARK && nextOff != NO_MARK && (carry == NO_MARK || pairLead);
            if (!pairLead) dropIf(piece.leadOff);
            if (!pairTrail) dropIf(piece.trailOn);
            // Without a lead that pairs, the carry crosses the text put in
            // only when it holds nothing of its own (its lone marks went).
            if (pairLead) {
                carry = NO_MARK;
            } else if (ownMarks) {
                dropIf(carry);
                carry = NO_MARK;
            }
            if (pairTrail) carry = piece.trailOn;
            continue;
        }
        if (piece.leadOff != NO_MARK) {
            if (carry == NO_MARK) dropIf(piece.leadOff);
            carry = NO_MARK;
        }
        if (ownMarks || piece.trailOn != NO_MARK) {
            dropIf(carry);
            carry = piece.trailOn;
        }
    }
    dropIf(carry);
}

// The marks the edit left unmatched, found before any byte moves, then
// deleted (or blanked) from the end of the text back.
unsigned dropUnmatchedMarks(RepairHow how, const EditSeams& seams) {
    if (doc.textEnd <= doc.textStart) return 0;
    uint16_t cuts[4] = {};
    uint8_t n = 0;
    for (uint8_t i = 0; i < seams.closedCount && i < 2; ++i) cuts[n++] = seams.closedAt[i];
    if (seams.putEnd > seams.putStart) {
        cuts[n++] = seams.putStart;
        cuts[n++] = seams.putEnd;
    }
    std::sort(cuts, cuts + n);
    std::vector<Piece> pieces;
    uint16_t from = doc.textStart;
    for (uint8_t i = 0; i <= n; ++i) {
        const uint16_t to = i < n ? std::clamp(cuts[i], from, doc.textEnd) : doc.textEnd;
        if (to > from) pieces.push_back(Piece{from, to, from == seams.putStart && to == seams.putEnd, 0, 0, false});
        from = to;
    }
    std::vector<uint8_t> drop(doc.textEnd, 0);
    // Printer codes first: whether underline and bold may be carried across
    // a piece depends on the printer-code marks that stay.
    settleKind(pieces, PRINTER_CODE_START, PRINTER_CODE_END, drop);
    settleKind(pieces, UNDERLINE_ON, UNDERLINE_OFF, drop);
    settleKind(pieces, BOLD_ON, BOLD_OFF, drop);
    unsigned changed = 0;
    for (uint16_t p = doc.textEnd; p > doc.textStart;) {
        --p;
        if (!drop[p]) continue;
        ++changed;
        if (how == RepairHow::DELETE)
            deleteAt(p);
        else
            overwriteTextByte(p, SPACE_BYTE);
    }
    return changed;
}

}  // namespace

unsigned repairAtSeams(RepairHow how, const EditSeams& seams) {
    if (!check(!doc.gapOpen)) return 0;
    // Then the walk: what the seams cannot tell (a whole stretch put where
    // it is illegal, control characters left outside printer codes).
    return dropUnmatchedMarks(how, seams) + repairMarks(how);
}

unsigned repairAfterEdit(RepairHow how, const EditSeams& seams) {
    if (!stretchHadMarks) return 0;
    const unsigned changed = repairAtSeams(how, seams);
    if (changed > 0) rebreakAll();
    return changed;
}

// ---- scans and measures ----

uint16_t scanToParagraphEnd(uint16_t pos) {
    uint16_t p = skipGapForward(pos);
    if (!doc.gapOpen && p < doc.textEnd) {
        const void* const end = std::memchr(doc.bytes + p, PARA_END, doc.textEnd - p);
        return end ? static_cast<uint16_t>(static_cast<const uint8_t*>(end) - doc.bytes) : doc.textEnd;
    }
    while (p < doc.textEnd && doc.bytes[p] != PARA_END) p = nextTextPos(p);
    return p < doc.textEnd ? p : doc.textEnd;
}

uint8_t measureCentredParagraph(uint16_t pos) {
    // The count starts at 1 and the byte at pos is not looked at, so three plain characters after
    // pos give 4. Format codes add nothing, while a soft break counts as one.
    uint8_t count = 1;
    uint16_t p = nextTextPos(pos);
    while (p < doc.textEnd && doc.bytes[p] != PARA_END) {
        const uint8_t b = doc.bytes[p];
        if (b == PRINTER_CODE_START) {
            // Lands on the closing mark, which the step below then passes, so the raw bytes
            // between add nothing. An unclosed stretch ends the measuring.
            p = skipPrinterCodes(p, doc.textEnd);
            if (p >= doc.textEnd) break;
        } else if (!isFormatCode(b)) {
            if (++count >= CENTRED_MEASURE_MAX) return CENTRED_MEASURE_MAX;
        }
        p = nextTextPos(p);
    }
    return count;
}

uint16_t skipPrinterCodes(uint16_t pos, uint16_t limit) {
    if (limit > doc.textEnd) limit = doc.textEnd;
    // The search begins after pos, so pos may be the start mark itself. When no end mark comes
    // before limit, limit is returned, which callers tell apart by comparing.
    for (uint16_t p = nextTextPos(pos); p < limit; p = nextTextPos(p)) {
        if (doc.bytes[p] == PRINTER_CODE_END) return p;
    }
    return limit;
}

// ---- capacity ----

uint16_t freeBytes() {
    if (doc.gapOpen) return doc.gapSize;
    // Measured from the end of the whole document, so narrowing does not make the text outside the
    // range look like free room.
    const uint16_t end = wholeEnd();
    return end < doc.capacity ? doc.capacity - end : 0;
}

uint16_t roomLeftWords() {
    const uint16_t free = freeBytes();
    // Counts six bytes to a word after setting one byte aside: 305 free bytes give 304 / 6 = 50
    // words, and 6 or fewer give 0.
    return free > 0 ? (free - 1) / 6 : 0;
}

uint16_t memoryUsedPercent() {
    // The two bytes that must stay free are counted as used, so the fullest document allowed shows
    // exactly 100. The arithmetic needs 32 bits because used * 100 passes the 16-bit range from
    // 656 bytes on.
    const uint32_t used = uint32_t{doc.capacity} - freeBytes() + 2;
    return static_cast<uint16_t>(used * 100 / doc.capacity);
}

// ---- invariants ----

namespace {

const char* structureFailure() {
    if (doc.capacity > DOC_CAPACITY_LARGE || doc.capacity < 16) return "capacity out of range";
    if (doc.textStart < 1 || doc.beforeStart + 1 != doc.textStart) return "beforeStart is not textStart - 1";
    if (doc.textStart > doc.textEnd || doc.textEnd > doc.capacity) return "text bounds out of order";
    if (!doc.narrowed && doc.textStart != 1) return "textStart moved without narrowing";
    if (doc.narrowed && (doc.textEnd > doc.savedEnd || doc.gapOpen)) return "narrowed bounds out of order";
    if (!doc.gapOpen) {
        // The same two bytes openGap demands, so a document that passes here can be opened for
        // typing.
        if (wholeEnd() + 2 > doc.capacity) return "fewer than 2 bytes free";
        if (doc.temporaryEnd) return "temporary end without a gap";
        if (doc.cursor < 1 || doc.cursor > wholeEnd()) return "cursor outside the text";
        return nullptr;
    }
    if (doc.textEnd != doc.capacity) return "textEnd is not capacity while the gap is open";
    if (doc.gapSize < 2) return "gap below 2 bytes";
    if (doc.cursor < doc.textStart || doc.afterGap > doc.capacity || doc.afterGap <= doc.cursor)
        return "gap bounds out of order";
    if (doc.afterGap - doc.cursor != doc.gapSize - (doc.temporaryEnd ? 1 : 0)) return "gapSize disagrees with the gap";
    // Both tests may look at the same byte: with gapSize 2 and a planted end, afterGap - 1 is the
    // cursor.
    if (doc.bytes[doc.cursor] != GAP_MARK || doc.bytes[doc.afterGap - 1] != GAP_MARK) return "gap markers missing";
    if (doc.temporaryEnd && (doc.afterGap >= doc.capacity || doc.bytes[doc.afterGap] != PARA_END))
        return "temporary end missing";
    if (doc.gapJumpBack != doc.cursor) return "gapJumpBack is not the cursor";
    return nullptr;
}

}  // namespace

const char* invariantFailure(InvariantScope scope) {
    // Comes first because the walk below steps across the gap by cursor and afterGap and would go
    // astray if they were wrong.
    if (const char* failure = structureFailure()) return failure;
    if (scope == InvariantScope::STRUCTURE) return nullptr;
    // The whole document, even while narrowed.
    const uint16_t savedStart = doc.textStart, savedBefore = doc.beforeStart, savedEndNow = doc.textEnd;
    const bool wasNarrowed = doc.narrowed;
    // The bounds are widened in place since nextTextPos and paragraphCodeFits work on the shared
    // record. With the narrow bounds, a code inside the range could be judged from the wrong
    // start. They are put back before returning, whatever the walk found.
    doc.textStart = 1;
    doc.beforeStart = 0;
    doc.textEnd = wholeEnd();
    const char* failure = nullptr;
    MarkFlags flags;
    for (uint16_t p = skipGapForward(doc.textStart); p < doc.textEnd && !failure; p = nextTextPos(p)) {
        const uint8_t b = doc.bytes[p];
        // The walk jumps from the cursor to afterGap, so it does not meet the gap's own markers.
        if (b == GAP_MARK) {
            failure = "GAP_MARK inside the text";
        } else if (isControlChar(b) && !flags.printerCodes) {
            failure = "control character outside printer codes";
        } else if (isMark(b) && !applyMark(b, flags)) {
            failure = "mark out of pairing";
        } else if (isParagraphCode(b) && !paragraphCodeFits(p, b)) {
            failure = "paragraph code away from a paragraph start";
        }
    }
    // Reported only if nothing failed earlier, because a walk cut short leaves stretches open that
    // may well be closed further on.
    if (!failure && (flags.underline || flags.bold || flags.printerCodes)) failure = "stretch left open at the end";
    if (wasNarrowed) {
        doc.textStart = savedStart;
        doc.beforeStart = savedBefore;
        doc.textEnd = savedEndNow;
    }
    return failure;
}
