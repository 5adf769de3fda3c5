#include "history/history.h"

#include <algorithm>

#include "document/buffer.h"
#include "document/writemode.h"

unsigned historyFaults = 0;
const char* historyFault = nullptr;

namespace {

DocumentBuffer& doc = documentBuffer;

// ---- the ring ----
// Offsets grow for the whole run; the ring index is the offset masked.
// Invariant: tail <= undoPoint <= head, head - tail <= HISTORY_LOG_BYTES,
// and tail is the offset of a STEP record (or equals head).
constexpr uint32_t MASK = HISTORY_LOG_BYTES - 1;
uint8_t ring[HISTORY_LOG_BYTES];
uint64_t tail = 0;
uint64_t head = 0;
uint64_t undoPoint = 0;  // below it the steps undo takes back; above it those redo makes again

// A record: type, position, count, payload, and its whole size at the end so
// that the log can be walked back. A STEP record opens each step; the
// changes follow it. The payload of an insertion or a deletion is its bytes;
// of an overwrite, the old and the new byte of each position in turn.
enum RecordType : uint8_t {
    STEP = 1,
    INSERT = 2,       // bytes put in at pos
    DELETE = 3,       // bytes that stood at pos, in order (Del, a repair, a closed room)
    DELETE_BACK = 4,  // bytes taken one by one going back: byte i stood at pos - i (Backspace)
    OVERWRITE = 5,    // count positions from pos, each an old and a new byte
};
constexpr uint32_t RECORD_HEAD = 5;   // type, pos, count
constexpr uint32_t RECORD_TRAIL = 4;  // the size
constexpr uint16_t RECORD_COUNT_MAX = 0xFFFF;

// What a step keeps besides the bytes: the positions other functions hold
// on the text, and Write mode's open stretch.
struct Snapshot {
    uint16_t openMarkPos;
    uint16_t erasePoint;
    uint16_t stretchStart;
    uint16_t stretchEnd;
    uint8_t openStretch;
};
constexpr uint32_t SNAPSHOT_BYTES = 9;
// Before, after, the cursor before the step's first change and after its last.
constexpr uint32_t STEP_PAYLOAD = 2 * SNAPSHOT_BYTES + 4;
constexpr uint32_t STEP_SIZE = RECORD_HEAD + STEP_PAYLOAD + RECORD_TRAIL;

void put8(uint64_t at, uint8_t v) { ring[at & MASK] = v; }
void put16(uint64_t at, uint16_t v) {
    put8(at, static_cast<uint8_t>(v));
    put8(at + 1, static_cast<uint8_t>(v >> 8));
}
void put32(uint64_t at, uint32_t v) {
    put16(at, static_cast<uint16_t>(v));
    put16(at + 2, static_cast<uint16_t>(v >> 16));
}
uint8_t get8(uint64_t at) { return ring[at & MASK]; }
uint16_t get16(uint64_t at) { return static_cast<uint16_t>(get8(at) | (get8(at + 1) << 8)); }
uint32_t get32(uint64_t at) { return get16(at) | (uint32_t{get16(at + 2)} << 16); }

uint32_t payloadSize(uint8_t type, uint16_t count) {
    if (type == STEP) return STEP_PAYLOAD;
    return type == OVERWRITE ? 2u * count : count;
}
uint32_t recordSize(uint8_t type, uint16_t count) { return RECORD_HEAD + payloadSize(type, count) + RECORD_TRAIL; }
uint32_t sizeAt(uint64_t at) { return recordSize(get8(at), get16(at + 3)); }

void putSnapshot(uint64_t at, const Snapshot& s) {
    put16(at, s.openMarkPos);
    put16(at + 2, s.erasePoint);
    put16(at + 4, s.stretchStart);
    put16(at + 6, s.stretchEnd);
    put8(at + 8, s.openStretch);
}
Snapshot getSnapshot(uint64_t at) {
    return Snapshot{get16(at), get16(at + 2), get16(at + 4), get16(at + 6), get8(at + 8)};
}
constexpr uint32_t STEP_BEFORE = RECORD_HEAD;
constexpr uint32_t STEP_AFTER = STEP_BEFORE + SNAPSHOT_BYTES;
constexpr uint32_t STEP_CURSOR_BEFORE = STEP_AFTER + SNAPSHOT_BYTES;
constexpr uint32_t STEP_CURSOR_AFTER = STEP_CURSOR_BEFORE + 2;

// ---- recording state ----
bool recording = true;
bool replaying = false;  // undo or redo is moving the bytes: nothing is recorded
bool broken = false;     // the log no longer fits the text; it starts afresh at the next step
unsigned holdDepth = 0;

bool stepOpen = false;  // the step at stepStart takes further changes
uint64_t stepStart = 0;
uint16_t stepCursorAfter = 0;
bool beginPending = false;  // beginStep was called: the next change opens a step with pendingBefore
Snapshot pendingBefore{};

// The last record while it is the newest of the open step: the next change
// may extend it instead of adding one.
struct LastRecord {
    bool valid;
    uint64_t at;
    uint8_t type;
    uint16_t pos;
    uint16_t count;
};
LastRecord last{};

// The length of the text as the log has it: each change recorded moves it,
// and before undo or redo it must agree with the text.
uint32_t modelLength = 0;

// Deletions made by the layout after an undo or redo (see beginSettle).
constexpr unsigned SETTLE_MAX = 64;
struct Settled {
    uint16_t pos;
    uint8_t byte;
};
Settled settled[SETTLE_MAX];
unsigned settledCount = 0;
bool settling = false;

uint8_t asWritten(uint8_t b) { return b == SOFT_BREAK ? SPACE_BYTE : b; }

// count bytes into the ring from `at`, as written: a whole file retrieved
// goes in as one copy (two where the ring wraps), not a byte at a time.
void putBytes(uint64_t at, const uint8_t* bytes, uint32_t count) {
    while (count > 0) {
        const uint32_t offset = static_cast<uint32_t>(at & MASK);
        const uint32_t piece = std::min(count, HISTORY_LOG_BYTES - offset);
        copyAsWritten(&ring[offset], bytes, piece);
        at += piece;
        bytes += piece;
        count -= piece;
    }
}

// Room closed up to the end of the text: the bytes left behind at the end
// are still text when the caller moved a stretch, and gone when it shortened
// the text. They are recorded as an insertion that the next look at the
// text keeps or drops.
uint16_t tentativeCount = 0;

uint32_t currentLength() {
    if (doc.gapOpen) return uint32_t{doc.capacity} - doc.gapSize - 1;
    const uint16_t end = doc.narrowed ? doc.savedEnd : doc.textEnd;
    return end > 0 ? end - 1u : 0u;
}

Snapshot snapshotNow() {
    const TrackedPositions& t = trackedPositions;
    return Snapshot{t.openMarkPos, t.erasePoint, t.stretchStart, t.stretchEnd,
                    static_cast<uint8_t>(writeMode.openStretch)};
}

void clearLog() {
    tentativeCount = 0;
    tail = undoPoint = head;
    stepOpen = false;
    beginPending = false;
    last.valid = false;
    settledCount = 0;
    modelLength = currentLength();
}

// The oldest step goes. False when the only step left is the one being
// recorded.
bool evictOldest() {
    if (tail >= head || (stepOpen && tail == stepStart)) return false;
    uint64_t at = tail + sizeAt(tail);
    while (at < head && get8(at) != STEP) at += sizeAt(at);
    tail = at;
    if (undoPoint < tail) undoPoint = tail;
    return true;
}

bool ensureRoom(uint32_t bytes) {
    if (bytes > HISTORY_LOG_BYTES) return false;
    while (head + bytes - tail > HISTORY_LOG_BYTES)
        if (!evictOldest()) return false;
    return true;
}

// The log cannot follow the text any more (a change too big for it, one it
// cannot describe): nothing more is recorded until the next step, which
// starts a new history.
void breakHistory() {
    broken = true;
    stepOpen = false;
    last.valid = false;
}

void closeStep() {
    if (!stepOpen) return;
    putSnapshot(stepStart + STEP_AFTER, snapshotNow());
    put16(stepStart + STEP_CURSOR_AFTER, stepCursorAfter);
    stepOpen = false;
    last.valid = false;
}

void openStep(uint16_t cursorBefore) {
    // A change after some undos: what redo could make again goes.
    head = undoPoint;
    const Snapshot before = beginPending ? pendingBefore : snapshotNow();
    beginPending = false;
    if (!ensureRoom(STEP_SIZE)) return breakHistory();
    stepStart = head;
    put8(head, STEP);
    put16(head + 1, 0);
    put16(head + 3, 0);
    putSnapshot(head + STEP_BEFORE, before);
    putSnapshot(head + STEP_AFTER, before);
    put16(head + STEP_CURSOR_BEFORE, cursorBefore);
    put16(head + STEP_CURSOR_AFTER, cursorBefore);
    put32(head + STEP_SIZE - RECORD_TRAIL, STEP_SIZE);
    head += STEP_SIZE;
    undoPoint = head;
    stepOpen = true;
    stepCursorAfter = cursorBefore;
    last.valid = false;
}

// A new record of count positions at head; its payload is written by the caller.
bool appendRecord(uint8_t type, uint16_t pos, uint16_t count) {
    const uint32_t size = recordSize(type, count);
    if (!ensureRoom(size)) {
        breakHistory();
        return false;
    }
    put8(head, type);
    put16(head + 1, pos);
    put16(head + 3, count);
    put32(head + size - RECORD_TRAIL, size);
    last = LastRecord{true, head, type, pos, count};
    head += size;
    undoPoint = head;
    return true;
}

// Room for `more` payload bytes at the end of the last record, which grows
// by that much; returns where they go.
bool extendLast(uint32_t more, uint16_t newCount, uint64_t& where) {
    if (!ensureRoom(more)) {
        breakHistory();
        return false;
    }
    where = head - RECORD_TRAIL;
    head += more;
    undoPoint = head;
    last.count = newCount;
    put16(last.at + 3, newCount);
    put32(head - RECORD_TRAIL, recordSize(last.type, newCount));
    return true;
}

void materializeSettled();

void resolveTentative() {
    if (tentativeCount == 0) return;
    const uint16_t n = tentativeCount;
    tentativeCount = 0;
    if (broken || currentLength() + n != modelLength) return;
    if (!(stepOpen && last.valid && last.type == INSERT && last.count == n)) return breakHistory();
    head = last.at;
    undoPoint = head;
    modelLength -= n;
    last.valid = false;
}

// Whether a change is to be recorded; opens its step when none is open.
bool prologue(uint16_t cursorBefore) {
    if (!recording || replaying || broken) return false;
    resolveTentative();
    if (settledCount > 0) materializeSettled();
    if (!stepOpen) openStep(cursorBefore);
    return stepOpen;
}

void appendDeletion(uint16_t pos, const uint8_t* bytes, uint16_t count) {
    if (last.valid && count == 1 && last.count < RECORD_COUNT_MAX) {
        // Del again at the same place, or a repair deleting the next byte.
        if ((last.type == DELETE) && pos == last.pos) {
            uint64_t at = 0;
            if (extendLast(1, last.count + 1, at)) put8(at, asWritten(bytes[0]));
            return;
        }
        // Backspace again: the byte before the lowest taken so far.
        if ((last.type == DELETE_BACK || (last.type == DELETE && last.count == 1)) &&
            uint32_t{pos} + last.count == last.pos) {
            if (last.type == DELETE) {
                last.type = DELETE_BACK;
                put8(last.at, DELETE_BACK);
            }
            uint64_t at = 0;
            if (extendLast(1, last.count + 1, at)) put8(at, asWritten(bytes[0]));
            return;
        }
    }
    if (!appendRecord(DELETE, pos, count)) return;
    putBytes(last.at + RECORD_HEAD, bytes, count);
}

// The layout's deletions after an undo or redo are kept after all: a new
// change was made on the text they left. They open a step of their own
// (dropping what redo could do), which the change then joins.
void materializeSettled() {
    const unsigned n = settledCount;
    settledCount = 0;
    if (broken) return;
    if (!stepOpen) openStep(doc.cursor);
    for (unsigned i = 0; i < n && stepOpen; ++i) appendDeletion(settled[i].pos, &settled[i].byte, 1);
}

// ---- applying records (replaying: the primitives record nothing) ----

bool textPosition(uint32_t pos) { return pos >= doc.textStart && pos <= doc.textEnd; }

// Puts count bytes in at pos; reversed: the record holds them last first.
bool insertBytes(uint16_t pos, uint64_t from, uint16_t count, bool reversed) {
    if (doc.gapOpen || doc.narrowed || !textPosition(pos) || uint32_t{doc.textEnd} + count + 2 > doc.capacity)
        return false;
    openRoom(pos, doc.textEnd, count);
    doc.textEnd = static_cast<uint16_t>(doc.textEnd + count);
    for (uint16_t i = 0; i < count; ++i)
        doc.bytes[pos + i] = get8(from + (reversed ? count - 1u - i : i));
    modelLength += count;
    return true;
}

// Takes count bytes out at pos, once they are seen to be the recorded ones.
bool removeBytes(uint16_t pos, uint64_t from, uint16_t count, bool reversed) {
    if (doc.gapOpen || doc.narrowed || !textPosition(pos) || uint32_t{pos} + count > doc.textEnd) return false;
    for (uint16_t i = 0; i < count; ++i)
        if (asWritten(doc.bytes[pos + i]) != get8(from + (reversed ? count - 1u - i : i))) return false;
    closeRoom(static_cast<uint16_t>(pos + count), doc.textEnd, count);
    doc.textEnd = static_cast<uint16_t>(doc.textEnd - count);
    modelLength -= count;
    return true;
}

bool overwriteBytes(uint16_t pos, uint64_t pairs, uint16_t count, bool back) {
    if (doc.gapOpen || doc.narrowed || !textPosition(pos) || uint32_t{pos} + count > doc.textEnd) return false;
    // Going back the positions are undone last first, as they were made.
    for (uint16_t k = 0; k < count; ++k) {
        const uint16_t i = back ? static_cast<uint16_t>(count - 1 - k) : k;
        const uint8_t old = get8(pairs + 2u * i), now = get8(pairs + 2u * i + 1);
        if (asWritten(doc.bytes[pos + i]) != (back ? now : old)) return false;
        doc.bytes[pos + i] = back ? old : now;
    }
    return true;
}

// The lowest position a DELETE_BACK record covers.
uint16_t lowestOf(uint16_t high, uint16_t count) { return static_cast<uint16_t>(high + 1 - count); }

// Takes back the record at `at`.
bool invert(uint64_t at) {
    const uint8_t type = get8(at);
    const uint16_t pos = get16(at + 1), count = get16(at + 3);
    const uint64_t payload = at + RECORD_HEAD;
    switch (type) {
        case INSERT: return removeBytes(pos, payload, count, false);
        case DELETE: return insertBytes(pos, payload, count, false);
        case DELETE_BACK: return pos + 1 >= count && insertBytes(lowestOf(pos, count), payload, count, true);
        case OVERWRITE: return overwriteBytes(pos, payload, count, true);
        default: return false;
    }
}

// Makes the record at `at` again.
bool apply(uint64_t at) {
    const uint8_t type = get8(at);
    const uint16_t pos = get16(at + 1), count = get16(at + 3);
    const uint64_t payload = at + RECORD_HEAD;
    switch (type) {
        case INSERT: return insertBytes(pos, payload, count, false);
        case DELETE: return removeBytes(pos, payload, count, false);
        case DELETE_BACK: return pos + 1 >= count && removeBytes(lowestOf(pos, count), payload, count, true);
        case OVERWRITE: return overwriteBytes(pos, payload, count, false);
        default: return false;
    }
}

// The settle deletions go back in, last first: the text is again exactly
// what the last undo or redo gave.
bool revertSettled() {
    bool ok = true;
    replaying = true;
    for (unsigned i = settledCount; i > 0 && ok; --i) {
        const Settled& s = settled[i - 1];
        if (doc.gapOpen || doc.narrowed || !textPosition(s.pos) || uint32_t{doc.textEnd} + 3 > doc.capacity) {
            ok = false;
            break;
        }
        openRoom(s.pos, doc.textEnd, 1);
        doc.textEnd = static_cast<uint16_t>(doc.textEnd + 1);
        doc.bytes[s.pos] = s.byte;
        ++modelLength;
    }
    replaying = false;
    settledCount = 0;
    return ok;
}

uint16_t clampToText(uint16_t pos) {
    if (pos < doc.textStart) return doc.textStart;
    return pos > doc.textEnd ? doc.textEnd : pos;
}

void restore(const Snapshot& s, uint16_t cursor) {
    TrackedPositions& t = trackedPositions;
    t.openMarkPos = s.openMarkPos;
    t.erasePoint = clampToText(s.erasePoint);
    t.stretchStart = clampToText(s.stretchStart);
    t.stretchEnd = clampToText(s.stretchEnd);
    t.eraseLength = 0;
    writeMode.openStretch = s.openStretch <= static_cast<uint8_t>(OpenStretch::PRINTER_CODES)
                                ? static_cast<OpenStretch>(s.openStretch)
                                : OpenStretch::NONE;
    if (writeMode.openStretch != OpenStretch::NONE && t.openMarkPos >= doc.textEnd)
        writeMode.openStretch = OpenStretch::NONE;
    doc.cursor = clampToText(cursor);
}

HistoryMove lose(const char* why) {
    ++historyFaults;
    historyFault = why;
    clearLog();
    broken = false;
    return HistoryMove::LOST;
}

// Before undo or redo: the step being recorded ends, the settle deletions
// go back, and the log must agree with the text.
bool readyToMove() {
    closeStep();
    // A step marked before this one but never begun would start from a
    // state that is no longer there.
    beginPending = false;
    if (settledCount > 0 && !revertSettled()) return false;
    return modelLength == currentLength() && !doc.gapOpen && !doc.narrowed;
}

}  // namespace

// ---- recording ----

void recordInsert(uint16_t pos, const uint8_t* bytes, uint16_t count, uint16_t cursorBefore, uint16_t cursorAfter) {
    if (count == 0 || !prologue(cursorBefore)) return;
    if (last.valid && last.type == INSERT && uint32_t{last.pos} + last.count == pos &&
        uint32_t{last.count} + count <= RECORD_COUNT_MAX) {
        uint64_t at = 0;
        if (!extendLast(count, static_cast<uint16_t>(last.count + count), at)) return;
        putBytes(at, bytes, count);
    } else {
        if (!appendRecord(INSERT, pos, count)) return;
        putBytes(last.at + RECORD_HEAD, bytes, count);
    }
    modelLength += count;
    stepCursorAfter = cursorAfter;
}

void recordDelete(uint16_t pos, const uint8_t* bytes, uint16_t count, uint16_t cursorBefore, uint16_t cursorAfter) {
    if (count == 0 || !recording || replaying || broken) return;
    if (settling && count == 1 && settledCount < SETTLE_MAX) {
        settled[settledCount++] = Settled{pos, bytes[0]};
        --modelLength;
        return;
    }
    if (!prologue(cursorBefore)) return;
    appendDeletion(pos, bytes, count);
    if (broken) return;
    modelLength -= count;
    stepCursorAfter = cursorAfter;
}

void recordOverwrite(uint16_t pos, uint8_t old, uint8_t now, uint16_t cursor) {
    old = asWritten(old);
    now = asWritten(now);
    if (old == now || !prologue(cursor)) return;
    stepCursorAfter = cursor;
    if (last.valid && last.type == INSERT && pos >= last.pos && pos - last.pos < last.count) {
        // Bytes just put in are filled: the insertion takes them as they end up.
        put8(last.at + RECORD_HEAD + (pos - last.pos), now);
        return;
    }
    uint64_t at = 0;
    if (last.valid && last.type == OVERWRITE && uint32_t{last.pos} + last.count == pos &&
        last.count < RECORD_COUNT_MAX) {
        if (!extendLast(2, static_cast<uint16_t>(last.count + 1), at)) return;
    } else {
        if (!appendRecord(OVERWRITE, pos, 1)) return;
        at = last.at + RECORD_HEAD;
    }
    put8(at, old);
    put8(at + 1, now);
}

void recordClosedAtEnd(uint16_t pos, const uint8_t* bytes, uint16_t count, uint16_t cursor) {
    if (count == 0 || !prologue(cursor)) return;
    if (!appendRecord(INSERT, pos, count)) return;
    putBytes(last.at + RECORD_HEAD, bytes, count);
    modelLength += count;
    tentativeCount = count;
}

void recordFilled(uint16_t pos, uint16_t count) {
    if (!recording || replaying || broken || count == 0) return;
    resolveTentative();
    if (!(stepOpen && last.valid && last.type == INSERT && pos >= last.pos &&
          uint32_t{pos} + count <= uint32_t{last.pos} + last.count && uint32_t{pos} + count <= doc.capacity))
        return breakHistory();
    putBytes(last.at + RECORD_HEAD + (pos - last.pos), &doc.bytes[pos], count);
}

void recordUnknownChange() {
    if (recording && !replaying) breakHistory();
}

// ---- steps ----

void beginStep() {
    resolveTentative();
    if (!recording || holdDepth > 0) return;
    closeStep();
    if (broken) {
        clearLog();
        broken = false;
    }
    beginPending = true;
    pendingBefore = snapshotNow();
}

namespace {

// The text as a menu function found it, to tell whether it changed it.
struct FunctionStart {
    bool held;
    uint64_t from;  // where its steps begin in the log
    uint32_t length;
    uint8_t bytes[DOC_CAPACITY_LARGE];
};
FunctionStart functionStart{};

bool textIsAsAtFunctionStart() {
    if (doc.gapOpen || doc.narrowed || currentLength() != functionStart.length) return false;
    for (uint32_t i = 0; i < functionStart.length; ++i)
        if (asWritten(doc.bytes[1 + i]) != functionStart.bytes[i]) return false;
    return true;
}

}  // namespace

void beginFunctionStep() {
    beginStep();
    functionStart.held = recording && !broken && !doc.gapOpen && !doc.narrowed;
    if (!functionStart.held) return;
    functionStart.from = undoPoint;
    functionStart.length = currentLength();
    copyAsWritten(functionStart.bytes, &doc.bytes[1], functionStart.length);
}

void endFunctionStep() {
    if (!functionStart.held) return;
    functionStart.held = false;
    resolveTentative();
    // Steps the function made that left the text as it was (a Move answered
    // No, an Unerase not kept) are nothing to undo.
    if (broken || tail > functionStart.from || head <= functionStart.from || undoPoint != head || settledCount > 0)
        return;
    if (!textIsAsAtFunctionStart()) return;
    head = undoPoint = functionStart.from;
    stepOpen = false;
    last.valid = false;
    modelLength = functionStart.length;
}

void holdSteps() { ++holdDepth; }
void releaseSteps() {
    if (holdDepth > 0) --holdDepth;
}

void startNewHistory() {
    clearLog();
    broken = false;
}

bool canUndo() {
    resolveTentative();
    return recording && !broken && undoPoint > tail;
}
bool canRedo() {
    resolveTentative();
    return recording && !broken && undoPoint < head;
}

HistoryMove undoStep() {
    if (!canUndo()) return HistoryMove::NOTHING;
    if (!readyToMove()) return lose(modelLength == currentLength() ? "settle" : "undo: length");
    replaying = true;
    uint64_t end = undoPoint;
    bool ok = true;
    while (ok && end > tail) {
        const uint64_t at = end - get32(end - RECORD_TRAIL);
        if (get8(at) == STEP) {
            end = at;
            break;
        }
        ok = invert(at);
        end = at;
    }
    replaying = false;
    if (!ok || get8(end) != STEP) return lose("undo: a record does not fit");
    undoPoint = end;
    restore(getSnapshot(end + STEP_BEFORE), get16(end + STEP_CURSOR_BEFORE));
    return HistoryMove::DONE;
}

HistoryMove redoStep() {
    if (!canRedo()) return HistoryMove::NOTHING;
    if (!readyToMove() || get8(undoPoint) != STEP) return lose("redo: length");
    const uint64_t step = undoPoint;
    replaying = true;
    uint64_t at = step + STEP_SIZE;
    bool ok = true;
    while (ok && at < head && get8(at) != STEP) {
        ok = apply(at);
        at += sizeAt(at);
    }
    replaying = false;
    if (!ok) return lose("redo: a record does not fit");
    undoPoint = at;
    restore(getSnapshot(step + STEP_AFTER), get16(step + STEP_CURSOR_AFTER));
    return HistoryMove::DONE;
}

void beginSettle() { settling = true; }
void endSettle() { settling = false; }

// ---- switches and figures ----

void setHistoryRecording(bool on) {
    recording = on;
    startNewHistory();
}

bool historyRecording() { return recording; }

bool historyFollowsText() {
    resolveTentative();
    return broken || !recording || modelLength == currentLength();
}

uint32_t historyBytesUsed() { return static_cast<uint32_t>(head - tail); }

unsigned historySteps() {
    unsigned n = 0;
    for (uint64_t at = tail; at < undoPoint; at += sizeAt(at))
        if (get8(at) == STEP) ++n;
    return n;
}

void resetHistoryRecords() {
    recording = true;
    replaying = false;
    settling = false;
    holdDepth = 0;
    historyFaults = 0;
    historyFault = nullptr;
    head = 0;
    startNewHistory();
}
