/*
 * Drives the gap buffer held in the global document and compares what it leaves with plain
 * strings. Text is written straight into the document's bytes by load, the calls under test edit
 * it, and closedText reads it back as if the gap were shut, so a result can be checked in either
 * state. Loaded text starts at position 1, textEnd is exclusive, and an open gap pushes the tail
 * to the top of the buffer. Because this state is global, the fixture resets the document before
 * its tests, and the loops over cases reset it again before loading. Two further tests apply
 * random edits from a reported seed.
 */
#include "document/buffer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "document/reset.h"
#include "seed.h"

namespace {

// An alias, not a copy: the tests see the changes the calls under test make to the one global
// document.
DocumentBuffer& doc = documentBuffer;

// The document text as it will be once the gap closes.
std::string closedText() {
    // With the gap open the text lies in two pieces, textStart up to the cursor and afterGap up to
    // capacity. A planted temporary end occupies the first byte of the second piece and is no part
    // of the user's text, so it is stepped over. For "one two" opened at 4 the pieces are "one"
    // and " two", with or without the planted byte.
    std::string s;
    if (!doc.gapOpen) {
        for (uint16_t p = doc.textStart; p < doc.textEnd; ++p) s.push_back(static_cast<char>(doc.bytes[p]));
        return s;
    }
    for (uint16_t p = doc.textStart; p < doc.cursor; ++p) s.push_back(static_cast<char>(doc.bytes[p]));
    for (uint16_t p = doc.afterGap + (doc.temporaryEnd ? 1 : 0); p < doc.capacity; ++p)
        s.push_back(static_cast<char>(doc.bytes[p]));
    return s;
}

// Writes the bytes directly, without the checks of the editing calls, so a test can set up texts
// those calls would refuse. It does not touch the gap, so it must run while the gap is closed, as
// it is after a reset. "abc" fills positions 1 to 3 and puts textEnd at 4.
void load(const std::string& text) {
    // The extra byte is position 0, which lies before the text. A failed ASSERT leaves this helper
    // alone; the calling test would carry on with nothing loaded.
    ASSERT_LE(text.size() + 1, doc.capacity);
    for (size_t i = 0; i < text.size(); ++i) doc.bytes[1 + i] = static_cast<uint8_t>(text[i]);
    doc.textEnd = static_cast<uint16_t>(1 + text.size());
    doc.cursor = 1;
}

// Fills the document so that exactly `free` bytes stay free.
void loadLeavingFree(uint16_t free) { load(std::string(doc.capacity - 1 - free, 'x')); }

// Takes ints so that codes above 0x7F can be listed without a narrowing error, and builds the
// string byte by byte so that a 0x00 is kept instead of ending it.
std::string s(std::initializer_list<int> bytes) {
    std::string out;
    for (int b : bytes) out.push_back(static_cast<char>(b));
    return out;
}

class BufferTest : public ::testing::Test {
protected:
    void SetUp() override { resetDocumentFolder(DOC_CAPACITY_SMALL); }
    // One test switches this flag off to count faults. Setting it here restores it even when that
    // test leaves early.
    void TearDown() override { stopOnDocumentFault = true; }
};

// The step functions return true for a refusal and must leave the position as it was. In an empty
// document textStart equals textEnd, so there is no byte to step to in either direction.
TEST_F(BufferTest, EmptyDocumentRefusesBothSteps) {
    EXPECT_EQ(doc.textStart, 1);
    EXPECT_EQ(doc.textEnd, 1);
    EXPECT_EQ(doc.beforeStart, 0);
    uint16_t pos = doc.cursor;
    EXPECT_TRUE(stepForward(pos));
    EXPECT_TRUE(stepBack(pos));
    EXPECT_EQ(pos, 1);
    EXPECT_TRUE(invariantsHold());
}

TEST_F(BufferTest, TypingIntoTheGapInsertsAtTheCursorWherePlaced) {
    struct Case {
        uint16_t at;
        const char* result;
    } cases[] = {{1, "XYhello"}, {3, "heXYllo"}, {6, "helloXY"}};
    for (const Case& c : cases) {
        resetDocumentFolder(DOC_CAPACITY_SMALL);
        load("hello");
        openGap(c.at);
        // The gap takes all the free room: capacity less the five letters and the byte at position
        // 0. With the tail moved to the top, textEnd becomes capacity until the gap closes.
        EXPECT_EQ(doc.gapSize, doc.capacity - 6);
        EXPECT_EQ(doc.textEnd, doc.capacity);
        // typeByte returns true when it refuses a key, so false means the byte went in.
        ASSERT_FALSE(typeByte('X'));
        ASSERT_FALSE(typeByte('Y'));
        EXPECT_TRUE(invariantsHold()) << invariantFailure();
        closeGap();
        EXPECT_EQ(closedText(), c.result);
        EXPECT_EQ(doc.textEnd, 8);
        // For the gap at 3, "he" stays below and "llo" above. Two typed bytes move the cursor from
        // 3 to 5, where the first 'l' lands once the gap has closed.
        EXPECT_EQ(doc.cursor, c.at + 2) << "the cursor stands on the byte that followed the gap";
        EXPECT_TRUE(invariantsHold()) << invariantFailure();
    }
}

TEST_F(BufferTest, RubOutBeforeAndAfterTheGap) {
    load("abcd");
    // Splits the text as "ab" and "cd". Rubbing out before the cursor takes b and then a, rubbing
    // out after it takes c and then d, and one more try on either side is refused.
    openGap(3);
    uint8_t removed = 0;
    ASSERT_FALSE(rubOutBefore(removed));
    EXPECT_EQ(removed, 'b');
    ASSERT_FALSE(rubOutAfter(removed));
    EXPECT_EQ(removed, 'c');
    ASSERT_FALSE(rubOutBefore(removed));
    EXPECT_TRUE(rubOutBefore(removed)) << "refused at textStart";
    ASSERT_FALSE(rubOutAfter(removed));
    EXPECT_EQ(removed, 'd');
    EXPECT_TRUE(rubOutAfter(removed)) << "refused with nothing after the cursor";
    // With all four letters gone, the byte at position 0 is all that the gap does not cover.
    EXPECT_EQ(doc.gapSize, doc.capacity - 1);
    closeGap();
    EXPECT_EQ(doc.textEnd, 1);
}

TEST_F(BufferTest, TemporaryEndStandsAfterTheGapAndGoesBeforeItCloses) {
    load("one two");
    openGap(4);
    // Kept to show that the planted byte does not change the reported gap size: it takes a place
    // that is not counted as text.
    const uint16_t gap = doc.gapSize;
    plantTemporaryEnd();
    ASSERT_TRUE(doc.temporaryEnd);
    EXPECT_EQ(doc.bytes[doc.afterGap], PARA_END);
    EXPECT_EQ(doc.bytes[doc.afterGap + 1], ' ');
    EXPECT_EQ(doc.gapSize, gap);
    // A scan that begins below the gap gets across it and stops on the planted byte. The paragraph
    // being typed therefore ends at the cursor for such a scan, although the real text goes on
    // behind it.
    EXPECT_EQ(scanToParagraphEnd(1), doc.afterGap) << "the text before the cursor ends there";
    EXPECT_TRUE(invariantsHold()) << invariantFailure();
    EXPECT_EQ(closedText(), "one two");
    // Del removes the byte the user sees, not the planted end.
    uint8_t removed = 0;
    ASSERT_FALSE(rubOutAfter(removed));
    EXPECT_EQ(removed, ' ');
    // Rubbing out after the cursor has to get past the planted byte to reach the space, and the
    // planted byte does not come back by itself. It is planted again below so that closing the gap
    // is also tested with one in place.
    EXPECT_FALSE(doc.temporaryEnd);
    plantTemporaryEnd();
    closeGap();
    EXPECT_FALSE(doc.temporaryEnd);
    EXPECT_EQ(closedText(), "onetwo");
}

// The room note: a counter of each call with the free room at that moment.
std::vector<std::string> roomEvents;
// The handlers are free functions, so what they see goes into the shared vector above. Each entry
// carries the gap size at the moment of the call, which pins the order as well as the threshold.
void noteHeader() { roomEvents.push_back("header@" + std::to_string(documentBuffer.gapSize)); }
void noteRoom() { roomEvents.push_back("note" + std::to_string(roomLeftWords()) + "@" + std::to_string(documentBuffer.gapSize)); }

TEST_F(BufferTest, RoomNoteFollowsTheFreeRoomDownAndBack) {
    // The vector outlives a single test run, so entries from an earlier run would break the exact
    // comparison at the end.
    roomEvents.clear();
    setRoomNoteHandler(RoomNoteHandler{noteHeader, noteRoom});
    loadLeavingFree(307);
    // Opening at textEnd leaves no tail, so the gap size is exactly the 307 free bytes and the
    // typed keys count down from there.
    openGap(doc.textEnd);
    ASSERT_FALSE(typeByte('a'));  // 306 free: nothing yet
    ASSERT_FALSE(typeByte('b'));  // 305: header then note
    ASSERT_FALSE(typeByte('c'));  // 304: note again
    uint8_t removed = 0;
    ASSERT_FALSE(rubOutBefore(removed));  // 305: note
    ASSERT_FALSE(rubOutBefore(removed));  // 306: header, the note is gone
    ASSERT_FALSE(rubOutBefore(removed));  // 307: nothing
    // The note shows at 305 free bytes or fewer. Crossing that line downward gives a header and a
    // note, staying below it gives a note per change, and coming back to 306 gives a header alone.
    // At 304 the figure is still 50, as the division into words drops the remainder.
    const std::vector<std::string> expected{"header@305", "note50@305", "note50@304", "note50@305", "header@306"};
    EXPECT_EQ(roomEvents, expected);
}

// Two bytes of the buffer stay unused: a key is accepted while the gap is larger than 2 and
// refused at 2. This matches the structure invariant, which reports fewer than 2 free bytes as
// broken.
TEST_F(BufferTest, MemoryFullAtTwoFreeBytes) {
    loadLeavingFree(3);
    openGap(doc.textEnd);
    EXPECT_FALSE(typeByte('a')) << "3 free bytes take one more key";
    EXPECT_EQ(doc.gapSize, 2);
    EXPECT_EQ(roomLeftWords(), 0);
    EXPECT_EQ(memoryUsedPercent(), 100);
    EXPECT_TRUE(typeByte('b'));
    EXPECT_EQ(doc.gapSize, 2) << "a refused key changes nothing";
    EXPECT_TRUE(invariantsHold()) << invariantFailure();
    closeGap();
    // The two reserved bytes are still free after the gap closes, so the text ends two short of
    // capacity.
    EXPECT_EQ(doc.textEnd, doc.capacity - 2);
}

TEST_F(BufferTest, CapacityFigures) {
    loadLeavingFree(305);
    EXPECT_EQ(roomLeftWords(), 50);
    // The reserved two bytes count as used, which is why a document with 2 bytes free reads 100
    // percent and not slightly less. The integer division rounds down, so the empty large document
    // reads 0.
    EXPECT_EQ(memoryUsedPercent(), (doc.capacity - 305 + 2) * 100 / doc.capacity);
    resetDocumentFolder(DOC_CAPACITY_LARGE);
    EXPECT_EQ(memoryUsedPercent(), 0);
    // An empty document has capacity less one byte free. One more is taken off before dividing by
    // six bytes a word, with the remainder dropped.
    EXPECT_EQ(roomLeftWords(), (DOC_CAPACITY_LARGE - 1 - 1) / 6);
}

TEST_F(BufferTest, DeleteAtKeepsTrackedPositionsOnTheirText) {
    // "abcdefgh": erase point on 'f' (6), stretch "cdef" (3..7), open mark on 'g' (7).
    struct Case {
        const char* name;
        bool gapOpen;
        uint16_t gapAt;
        uint16_t deleteClosed;  // position of the deleted byte with the gap closed
        const char* result;
        // The expected values after the deletion, in closed-gap positions and in a different order
        // from the initializer of TrackedPositions. Take "closed, inside the stretch": deleting
        // 'd' at 4 moves the erase point from 6 to 5, the stretch end from 7 to 6 and the mark
        // from 7 to 6. The start at 3 stays, and the length drops from 4 to 3.
        uint16_t erasePoint, stretchStart, stretchEnd, eraseLength, openMark;
    } cases[] = {
        {"closed, before all", false, 0, 1, "bcdefgh", 5, 2, 6, 4, 6},
        {"closed, inside the stretch", false, 0, 4, "abcefgh", 5, 3, 6, 3, 6},
        {"closed, after all", false, 0, 8, "abcdefg", 6, 3, 7, 4, 7},
        {"open, before the cursor", true, 5, 2, "acdefgh", 5, 2, 6, 4, 6},
        {"open, after the cursor", true, 3, 6, "abcdegh", 6, 3, 6, 3, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetDocumentFolder(DOC_CAPACITY_SMALL);
        load("abcdefgh");
        // The order here is open mark, erase point, stretch start, stretch end, erase length.
        // These are counted as if the gap were closed, so opening the gap below does not call for
        // any change to them.
        trackedPositions = TrackedPositions{7, 6, 3, 7, 4};
        uint16_t pos = c.deleteClosed;
        if (c.gapOpen) {
            openGap(c.gapAt);
            // deleteAt wants the place in the buffer as it stands, so a position at or after the
            // gap must be moved up with the tail. Deleting 'f' at 6 with the gap at 3 gives
            // afterGap + 3, the fourth byte of the tail "cdefgh".
            if (pos >= c.gapAt) pos = static_cast<uint16_t>(pos - c.gapAt + doc.afterGap);
        }
        const uint16_t gapBefore = doc.gapSize;
        deleteAt(pos);
        if (c.gapOpen) {
            // A byte deleted on either side of an open gap is handed to the gap.
            EXPECT_EQ(doc.gapSize, gapBefore + 1);
        }
        EXPECT_TRUE(invariantsHold()) << invariantFailure();
        EXPECT_EQ(closedText(), c.result);
        EXPECT_EQ(trackedPositions.erasePoint, c.erasePoint);
        EXPECT_EQ(trackedPositions.stretchStart, c.stretchStart);
        EXPECT_EQ(trackedPositions.stretchEnd, c.stretchEnd);
        EXPECT_EQ(trackedPositions.eraseLength, c.eraseLength);
        EXPECT_EQ(trackedPositions.openMarkPos, c.openMark);
    }
}

TEST_F(BufferTest, TypingAndRubbingOutKeepTheOpenMarkInStep) {
    // Opening a stretch: the mark's place is the cursor, and typing the start
    // mark there leaves it on the mark.
    load("ab");
    openGap(2);
    // A position equal to the cursor is not pushed along by typing there; a position beyond the
    // cursor is. That is what leaves openMarkPos on the start mark typed next, at 2, while the 'x'
    // after it has no effect.
    trackedPositions.openMarkPos = doc.cursor;
    ASSERT_FALSE(typeByte(UNDERLINE_ON));
    ASSERT_FALSE(typeByte('x'));
    EXPECT_EQ(trackedPositions.openMarkPos, 2);
    // The user went back before the open mark and edits there.
    closeGap();
    openGap(1);
    // Now the cursor is at 1, before the mark at 2, so the new byte moves the mark to 3 and the
    // two rub-outs bring it back to 2 and then to 1.
    ASSERT_FALSE(typeByte('y'));
    EXPECT_EQ(trackedPositions.openMarkPos, 3);
    uint8_t removed = 0;
    ASSERT_FALSE(rubOutBefore(removed));
    EXPECT_EQ(trackedPositions.openMarkPos, 2);
    ASSERT_FALSE(rubOutAfter(removed));
    EXPECT_EQ(removed, 'a');
    EXPECT_EQ(trackedPositions.openMarkPos, 1);
    closeGap();
    EXPECT_EQ(doc.bytes[trackedPositions.openMarkPos], UNDERLINE_ON);
}

// A place counts as a paragraph start when nothing but paragraph codes and bold or underline marks
// stand between it and the start of the text or a PARA_END. The cases also pin how codes combine:
// up to four indents or two quotes, one page or margin code, and no centring after an indent. A
// soft break does not start a paragraph.
TEST_F(BufferTest, ParagraphCodesFitOnlyAtAParagraphStart) {
    struct Case {
        std::string before;  // the text before the code's place
        uint8_t code;
        bool fits;
    } cases[] = {
        {"", INDENT_CODE, true},
        {s({INDENT_CODE, INDENT_CODE, INDENT_CODE}), INDENT_CODE, true},
        {s({INDENT_CODE, INDENT_CODE, INDENT_CODE, INDENT_CODE}), INDENT_CODE, false},
        {s({'a', PARA_END, QUOTE_CODE}), QUOTE_CODE, true},
        {s({'a', PARA_END, QUOTE_CODE, QUOTE_CODE}), QUOTE_CODE, false},
        {s({PAGE_CODE}), PAGE_CODE, false},
        {s({INDENT_CODE}), CENTER_CODE, false},
        {s({UNDERLINE_ON}), CENTER_CODE, true},
        {s({MARGIN_CODE, BOLD_ON, MARGIN_CODE}), MARGIN_CODE, false},
        {"ab", INDENT_CODE, false},
        {s({'a', SOFT_BREAK}), INDENT_CODE, false},
        {"", 'x', false},
    };
    for (const Case& c : cases) {
        resetDocumentFolder(DOC_CAPACITY_SMALL);
        // The trailing letter keeps the tested place from being the end of the text, and it
        // becomes the tail when the gap is opened there.
        load(c.before + "z");
        const uint16_t pos = static_cast<uint16_t>(1 + c.before.size());
        EXPECT_EQ(paragraphCodeFits(pos, c.code), c.fits) << "case " << &c - cases;
        // The same with the gap open at that place, as when typing.
        openGap(pos);
        // The text starts at 1 and the gap opens at pos, so the cursor equals pos and the same
        // answer is expected.
        EXPECT_EQ(paragraphCodeFits(doc.cursor, c.code), c.fits) << "gap open, case " << &c - cases;
    }
}

// Bold and underline are paired independently and may overlap. Printer codes form a stretch that
// may hold raw control bytes but no bold or underline marks. An unmatched mark is deleted, whereas
// a control byte outside printer codes becomes a space even with DELETE. So start, 'a', ESC gives
// "a " with two changes: once the start is unmatched, the ESC is outside.
TEST_F(BufferTest, RepairMarksRestoresPairingAndPrinterCodes) {
    struct Case {
        std::string text;
        std::string deleted;  // result with RepairHow::DELETE
        unsigned changes;
    } cases[] = {
        {s({'A', UNDERLINE_ON, 'B'}), "AB", 1},
        {s({UNDERLINE_OFF}), "", 1},
        {s({BOLD_ON, UNDERLINE_ON, 'x', BOLD_OFF, UNDERLINE_OFF}), s({BOLD_ON, UNDERLINE_ON, 'x', BOLD_OFF, UNDERLINE_OFF}), 0},
        {s({UNDERLINE_ON, PRINTER_CODE_START}), "", 2},
        {s({'a', ESC_BYTE, 'b'}), "a b", 1},
        {s({PRINTER_CODE_START, ESC_BYTE, PRINTER_CODE_END}), s({PRINTER_CODE_START, ESC_BYTE, PRINTER_CODE_END}), 0},
        {s({PRINTER_CODE_START, 'a', ESC_BYTE}), "a ", 2},
        {s({PRINTER_CODE_START, UNDERLINE_ON, 'a', PRINTER_CODE_END}), s({PRINTER_CODE_START, 'a', PRINTER_CODE_END}), 1},
        {s({'a', PARA_END, 0x00, 'b'}), s({'a', PARA_END, ' ', 'b'}), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        resetDocumentFolder(DOC_CAPACITY_SMALL);
        load(c.text);
        // The count covers both kinds of change, marks taken out and control bytes turned into
        // spaces.
        EXPECT_EQ(repairMarks(RepairHow::DELETE), c.changes);
        EXPECT_EQ(closedText(), c.deleted);
        EXPECT_TRUE(invariantsHold()) << invariantFailure();
        // Blanking changes as many bytes and moves none.
        resetDocumentFolder(DOC_CAPACITY_SMALL);
        load(c.text);
        EXPECT_EQ(repairMarks(RepairHow::BLANK), c.changes);
        EXPECT_EQ(closedText().size(), c.text.size());
        EXPECT_TRUE(invariantsHold()) << invariantFailure();
    }
}

TEST_F(BufferTest, RepairAfterEditOnlyWhenTheStretchHadMarks) {
    // What an erase of "x U_OFF" leaves behind: a start mark without a partner.
    load(s({'a', UNDERLINE_ON, 'b'}));
    // This flag gates the repair: while it is false the call returns 0 and leaves the stray start
    // mark in place.
    stretchHadMarks = false;
    EXPECT_EQ(repairAfterEdit(RepairHow::DELETE), 0u);
    EXPECT_EQ(doc.textEnd, 4);
    // The question has a side effect: stretchHasMarks also stores its answer in stretchHadMarks,
    // which is what lets the second repair run. An edit must therefore ask before it removes the
    // stretch. The end is exclusive, so 2 to 3 covers just the mark at 2.
    EXPECT_TRUE(stretchHasMarks(2, 3));
    EXPECT_EQ(repairAfterEdit(RepairHow::DELETE), 1u);
    EXPECT_EQ(closedText(), "ab");
}

// The repair after an edit takes out the marks the edit left unmatched and
// nothing else: a stretch that no seam cuts keeps every byte. (An erased
// bold end once left bold open, and the walk went on to delete a printer-code
// stretch two paragraphs down and turn its ESC into a space.)
TEST_F(BufferTest, RepairAfterEditKeepsStretchesTheEditDidNotCut) {
    struct Case {
        const char* what;
        std::string text;  // after the edit
        // Positions in the text after the edit: closedAt is where bytes were taken out and the two
        // sides met, putStart to putEnd (exclusive) is what was put in.
        EditSeams seams;
        std::string repaired;
    };
    const std::string pc = s({PRINTER_CODE_START, ESC_BYTE, 'E', PRINTER_CODE_END});
    // Describes an erase: text was removed and the rest closed up before the byte now at this
    // position.
    auto closed = [](uint16_t at) {
        EditSeams e;
        e.closedAt[e.closedCount++] = at;
        return e;
    };
    // Describes text put in, and also a move when closedAt is given. Zero can stand for "none"
    // because the text starts at 1.
    auto put = [](uint16_t start, uint16_t end, uint16_t closedAt = 0) {
        EditSeams e;
        e.putStart = start;
        e.putEnd = end;
        if (closedAt != 0) e.closedAt[e.closedCount++] = closedAt;
        return e;
    };
    const Case cases[] = {
        {"bold end erased, printer codes below", s({'a', BOLD_ON, 'b', 'c'}) + "\r" + pc, closed(4),
         "abc\r" + pc},
        {"bold end erased, a whole bold stretch below", s({BOLD_ON, 'a', 'b', BOLD_ON, 'c', BOLD_OFF}), closed(3),
         s({'a', 'b', BOLD_ON, 'c', BOLD_OFF})},
        {"bold start erased, a whole stretch above", s({BOLD_ON, 'c', BOLD_OFF, 'a', 'b', BOLD_OFF}), closed(4),
         s({BOLD_ON, 'c', BOLD_OFF, 'a', 'b'})},
        {"erased inside a stretch: it closes over the seam", s({BOLD_ON, 'a', 'b', BOLD_OFF}), closed(3),
         s({BOLD_ON, 'a', 'b', BOLD_OFF})},
        // Text put in with an end mark whose start stayed behind, inside
        // a stretch of the same kind: the stretch around keeps both marks.
        {"put in: its lone end mark goes", s({BOLD_ON, 'a', 'x', BOLD_OFF, 'b', BOLD_OFF}), put(3, 6),
         s({BOLD_ON, 'a', 'x', 'b', BOLD_OFF})},
        {"put in: its lone start mark goes", s({BOLD_ON, 'a', 'x', BOLD_ON, 'b', BOLD_OFF}), put(3, 6),
         s({BOLD_ON, 'a', 'x', 'b', BOLD_OFF})},
        // A stretch moved away from its end mark: the two do not pair
        // across the printer codes now standing between them.
        {"moved: no pair across printer codes",
         s({BOLD_ON, 'a'}) + pc + s({'x', BOLD_OFF, 'y'}), put(7, 9, 3),
         s({'a'}) + pc + "xy"},
        {"put back between its partners: all pair again", s({BOLD_ON, 'a', BOLD_OFF, 'x', BOLD_ON, 'b', BOLD_OFF}),
         put(3, 6), s({BOLD_ON, 'a', BOLD_OFF, 'x', BOLD_ON, 'b', BOLD_OFF})},
        {"printer codes cut: the ESC left outside them becomes a space",
         s({'a', PRINTER_CODE_START, ESC_BYTE, 'b', BOLD_ON, 'c', BOLD_OFF}), closed(4),
         s({'a', ' ', 'b', BOLD_ON, 'c', BOLD_OFF})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetDocumentFolder(DOC_CAPACITY_SMALL);
        load(c.text);
        // Set by hand because no real edit ran; without it the repair would return at once.
        stretchHadMarks = true;
        (void)repairAfterEdit(RepairHow::DELETE, c.seams);
        EXPECT_EQ(closedText(), c.repaired);
        EXPECT_TRUE(invariantsHold()) << invariantFailure();
    }
}

// Random well-formed texts, random erases, copies and moves: after the
// repair the marks are legal, every stretch the edit did not cut keeps
// every byte, and deleting takes out exactly the marks blanking blanks.
TEST_F(BufferTest, RandomEditsRepairOnlyWhatTheyCut) {
    const unsigned seed = randomTestSeed("mark repair random test");
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    // The output of mt19937 is fixed by the standard for a given seed, and taking the remainder
    // keeps it so, which makes a reported seed repeatable. n must be above zero.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    struct Byte {
        char b;
        int stretch;  // the stretch of the text before the edit it belongs to, or -1
    };
    for (int round = 0; round < 3000; ++round) {
        // A well-formed text: words, bold and underline stretches (which
        // may overlap), printer codes with raw bytes inside.
        std::vector<Byte> text;
        int stretches = 0;
        int boldOpen = -1, underOpen = -1;
        const int tokens = 4 + pick(30);
        for (int t = 0; t < tokens; ++t) {
            const int k = pick(8);
            if (k < 3) {
                for (int n = 1 + pick(3); n > 0; --n) text.push_back({static_cast<char>('a' + pick(3)), -1});
            } else if (k == 3) {
                text.push_back({pick(2) ? ' ' : '\r', -1});
            } else if (k == 4 || k == 5) {
                // One branch serves both kinds: the reference picks the variable holding the open
                // stretch's number, or -1 when none is open. The same token opens a stretch the
                // first time and closes it the next.
                int& open = k == 4 ? boldOpen : underOpen;
                const char on = static_cast<char>(k == 4 ? BOLD_ON : UNDERLINE_ON);
                const char off = static_cast<char>(k == 4 ? BOLD_OFF : UNDERLINE_OFF);
                if (open < 0) {
                    open = stretches++;
                    text.push_back({on, open});
                } else {
                    text.push_back({off, open});
                    open = -1;
                }
            } else if (boldOpen < 0 && underOpen < 0) {
                const int id = stretches++;
                text.push_back({static_cast<char>(PRINTER_CODE_START), id});
                for (int n = pick(3); n > 0; --n) text.push_back({pick(2) ? static_cast<char>(ESC_BYTE) : 'E', id});
                text.push_back({static_cast<char>(PRINTER_CODE_END), id});
            }
        }
        // Stretches still open after the last token are closed here, so that any stray mark found
        // later comes from the edit.
        if (boldOpen >= 0) text.push_back({static_cast<char>(BOLD_OFF), boldOpen});
        if (underOpen >= 0) text.push_back({static_cast<char>(UNDERLINE_OFF), underOpen});
        // A stretch owns its marks, and printer codes the bytes between them too.

        // The edit, on a list that remembers where each byte came from.
        const int n = static_cast<int>(text.size());
        // The edited range is a up to but not including b, and it may be empty or run to the end
        // of the text.
        const int a = pick(n), b = a + pick(n - a + 1);
        std::vector<Byte> after;
        EditSeams seams;
        std::vector<bool> cut(static_cast<size_t>(stretches), false);  // stretches the edit cut
        // A stretch is open at a place if an odd number of its marks come before it. With start,
        // 'x', end at indexes 0 to 2, the places 1 and 2 lie inside and cut it, while 0 and 3
        // leave it whole. Bytes between printer codes carry the stretch number but are not marks,
        // so they do not toggle it.
        auto cutsAt = [&](int at) {  // a seam before text[at]: the stretches around it are cut
            std::vector<bool> open(static_cast<size_t>(stretches), false);
            for (int i = 0; i < at && i < n; ++i)
                if (text[i].stretch >= 0 && isMark(static_cast<uint8_t>(text[i].b)))
                    open[text[i].stretch] = !open[text[i].stretch];
            for (int id = 0; id < stretches; ++id)
                if (open[id]) cut[id] = true;
        };
        auto take = [&](int from, int to) {
            for (int i = from; i < to; ++i) after.push_back(text[i]);
        };
        const int kind = pick(3);
        if (kind == 0) {  // erase a..b
            take(0, a);
            take(b, n);
            seams.closedAt[seams.closedCount++] = static_cast<uint16_t>(1 + a);
            // Both ends of the erased range can cut a stretch. One lying wholly inside the range
            // is not flagged, but none of its bytes remain to be checked.
            cutsAt(a);
            cutsAt(b);
        } else {
            const int at = pick(n + 1);  // the destination, in the text before the edit
            // Moving a piece to a place inside itself or at its own edges has no distinct
            // destination, so such rounds are skipped.
            if (kind == 2 && at >= a && at <= b) continue;
            std::vector<Byte> piece(text.begin() + a, text.begin() + b);
            // A copy's bytes are new: they belong to no stretch of the old text.
            if (kind == 1) {
                for (Byte& x : piece) x.stretch = -1;
            }
            // Runs to n inclusive so that a piece can land at the very end. Example: "abcdef" with
            // a=1, b=3 and at=5 moved gives "adebcf", closedAt 2, putStart 4 and putEnd 6. The
            // seams are read from the size of the new text as it grows, so they already allow for
            // a piece put in earlier.
            for (int i = 0; i <= n; ++i) {
                if (i == at) {
                    seams.putStart = static_cast<uint16_t>(1 + after.size());
                    after.insert(after.end(), piece.begin(), piece.end());
                    seams.putEnd = static_cast<uint16_t>(1 + after.size());
                }
                if (kind == 2 && i == a) seams.closedAt[seams.closedCount++] = static_cast<uint16_t>(1 + after.size());
                // The end of the text has been handled as a destination by now; there is no
                // text[n] to copy.
                if (i == n) break;
                if (kind == 2 && i >= a && i < b) continue;
                after.push_back(text[i]);
            }
            cutsAt(at);
            if (kind == 2) {
                cutsAt(a);
                cutsAt(b);
            }
        }
        std::string edited;
        for (const Byte& x : after) edited.push_back(x.b);
        // The three bytes are position 0 and the two that must stay free, without which the
        // invariant check would fail for lack of room.
        if (edited.size() + 3 > doc.capacity) continue;
        auto shown = [](const std::string& t) {
            std::string out;
            char hex[8];
            for (char c : t) {
                const uint8_t u = static_cast<uint8_t>(c);
                if (u >= 0x20 && u < 0x7F) {
                    out.push_back(c);
                } else {
                    std::snprintf(hex, sizeof hex, "<%02X>", u);
                    out += hex;
                }
            }
            return out;
        };
        SCOPED_TRACE("round " + std::to_string(round) + ", edit " + std::to_string(kind) + ": " + shown(edited) +
                     " put " + std::to_string(seams.putStart) + ".." + std::to_string(seams.putEnd) + " closed " +
                     (seams.closedCount ? std::to_string(seams.closedAt[0]) : "-"));

        resetDocumentFolder(DOC_CAPACITY_SMALL);
        load(edited);
        stretchHadMarks = true;
        (void)repairAfterEdit(RepairHow::BLANK, seams);
        // A repair that changed anything re-laid the text out: soft breaks are spaces here.
        auto repairedText = [] {
            std::string t = closedText();
            for (char& c : t)
                if (static_cast<uint8_t>(c) == SOFT_BREAK) c = ' ';
            return t;
        };
        const std::string blanked = repairedText();
        // Has to stop the test on failure, as the loop below indexes both strings with one
        // counter.
        ASSERT_EQ(blanked.size(), edited.size());
        ASSERT_TRUE(invariantsHold()) << invariantFailure();
        std::string expectedDeleted;
        for (size_t i = 0; i < edited.size(); ++i) {
            const uint8_t was = static_cast<uint8_t>(edited[i]);
            const Byte& x = after[i];
            if (x.stretch >= 0 && !cut[x.stretch]) {
                ASSERT_EQ(blanked[i], edited[i]) << "byte " << i << " of a whole stretch";
            }
            // A mark that was blanked is what DELETE should take out. A control byte turned into a
            // space is not a mark, so it stays in the expected text as that space.
            if (!(isMark(was) && blanked[i] == ' ')) expectedDeleted.push_back(blanked[i]);
        }
        resetDocumentFolder(DOC_CAPACITY_SMALL);
        load(edited);
        stretchHadMarks = true;
        (void)repairAfterEdit(RepairHow::DELETE, seams);
        ASSERT_EQ(repairedText(), expectedDeleted);
        ASSERT_TRUE(invariantsHold()) << invariantFailure();
    }
}

// The partner of a start mark is sought after the cursor and that of an end mark before it. The
// search fails if another start of the same kind comes first, as the end behind it belongs to that
// one. A paragraph code has no partner.
TEST_F(BufferTest, FindPartnerOfARemovedMark) {
    // Each text has the cursor at '|' (not stored) with the mark just removed next to it.
    struct Case {
        std::string beforeCursor, afterCursor;
        uint8_t removed;
        bool found;
        std::string textAfter;  // after deleting the partner, if found
    } cases[] = {
        {"a", s({'b', UNDERLINE_OFF, 'c'}), UNDERLINE_ON, true, "abc"},
        {"a", s({'b', UNDERLINE_ON, 'c', UNDERLINE_OFF}), UNDERLINE_ON, false, ""},
        {s({'a', BOLD_ON, 'b'}), "c", BOLD_OFF, true, "abc"},
        {"", s({ESC_BYTE, 'x', PRINTER_CODE_END}), PRINTER_CODE_START, true, " x"},
        {s({PRINTER_CODE_START, 0x02}), "", PRINTER_CODE_END, true, " "},
        {"ab", "cd", INDENT_CODE, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        resetDocumentFolder(DOC_CAPACITY_SMALL);
        load(c.beforeCursor + c.afterCursor);
        openGap(static_cast<uint16_t>(1 + c.beforeCursor.size()));
        uint16_t at = 0;
        ASSERT_EQ(findPartner(c.removed, at), c.found);
        if (!c.found) continue;
        EXPECT_EQ(doc.bytes[at], partnerOf(c.removed));
        // The position found is valid for the open gap, so it has to be used before closeGap moves
        // the tail down.
        deleteAt(at);
        closeGap();
        EXPECT_EQ(closedText(), c.textAfter);
    }
}

TEST_F(BufferTest, StretchHasMarksCountsMarksAndControlBytesOnly) {
    struct Case {
        std::string text;
        bool has;
    } cases[] = {
        {s({'a', PARA_END, 'b', INDENT_CODE}), false},
        {s({'a', BOLD_OFF}), true},
        {s({'a', 0x1B}), true},
        {s({SOFT_BREAK, 'x'}), false},
    };
    for (const Case& c : cases) {
        resetDocumentFolder(DOC_CAPACITY_SMALL);
        load(c.text + s({UNDERLINE_ON}));  // the byte after the stretch does not count
        EXPECT_EQ(stretchHasMarks(1, static_cast<uint16_t>(1 + c.text.size())), c.has);
        // The answer is also remembered, and repairAfterEdit depends on that.
        EXPECT_EQ(stretchHadMarks, c.has);
    }
}

// The count includes the CENTER_CODE itself, stops at the PARA_END, leaves out bold and underline
// marks and whole printer-code stretches, and is held at 127. In the third case the code and a, b,
// c give 4; Q and R are not counted.
TEST_F(BufferTest, CentredParagraphMeasure) {
    struct Case {
        std::string text;  // starts with the CENTER_CODE
        uint8_t count;
    } cases[] = {
        {s({CENTER_CODE}) + std::string(200, 'x'), 127},
        {s({CENTER_CODE}) + "Title" + s({PARA_END}) + "next", 6},
        {s({CENTER_CODE, BOLD_ON}) + "ab" + s({BOLD_OFF, PRINTER_CODE_START, 'Q', 'R', PRINTER_CODE_END}) + "c", 4},
        {s({CENTER_CODE}), 1},
    };
    for (const Case& c : cases) {
        resetDocumentFolder(DOC_CAPACITY_SMALL);
        load(c.text);
        EXPECT_EQ(measureCentredParagraph(1), c.count) << "case " << &c - cases;
    }
}

TEST_F(BufferTest, ScansStopAtTheirBytesOrTheLimit) {
    load(s({'a', PRINTER_CODE_START, 'b', PRINTER_CODE_END, PARA_END, 'c'}));
    EXPECT_EQ(scanToParagraphEnd(1), 5);
    EXPECT_EQ(scanToParagraphEnd(6), 7) << "textEnd when no PARA_END follows";
    // Goes from the start mark at 2 to its end mark at 4, and lands on that mark, not behind it.
    // Started on the end mark itself it finds no further one and returns the limit.
    EXPECT_EQ(skipPrinterCodes(2, doc.textEnd), 4);
    EXPECT_EQ(skipPrinterCodes(2, 4), 4);
    EXPECT_EQ(skipPrinterCodes(4, doc.textEnd), doc.textEnd);
}

TEST(PrintableAsciiRun, StopsAtTheFirstByteNeitherPrintableNorTheLineEnd) {
    // Every byte value at every place of stretches long and short enough
    // for each way through (whole blocks of vectors, single vectors, the
    // bytes after them), against the plain definition.
    std::vector<uint8_t> bytes(150, 'x');
    for (const size_t count : {size_t{5}, size_t{16}, size_t{40}, size_t{64}, size_t{150}}) {
        // Each place within 20 bytes of either end is tried, and one in seven in between, which
        // keeps the run short while still covering the edges.
        for (size_t at = 0; at < count; at += (at < 20 || count - at < 20) ? 1 : 7) {
            for (int b = 0; b < 256; ++b) {
                bytes.assign(150, 'x');
                bytes[at] = static_cast<uint8_t>(b);
                for (const uint8_t also : {uint8_t{' '}, uint8_t{PARA_END}, uint8_t{'\n'}}) {
                    const bool plain = (b >= 0x20 && b <= 0x7E) || b == also;
                    // A byte that passes must not stop the run, and the run must then end at
                    // count. For the shorter counts the bytes beyond are printable too, so a run
                    // that went too far would give a larger number.
                    ASSERT_EQ(printableAsciiRun(bytes.data(), count, also), plain ? count : at)
                        << "byte " << b << " at " << at << " of " << count << ", also " << int{also};
                }
            }
        }
    }
}

TEST_F(BufferTest, NarrowingConfinesAndRestores) {
    load("abcdefgh");
    // The second argument is the last byte kept, so 5 gives an exclusive textEnd of 6. Scans then
    // stop at the narrowed end although the bytes beyond it are still there.
    narrowDocument(3, 5);
    EXPECT_EQ(doc.textStart, 3);
    EXPECT_EQ(doc.beforeStart, 2);
    EXPECT_EQ(doc.textEnd, 6);
    EXPECT_EQ(scanToParagraphEnd(3), 6);
    EXPECT_TRUE(invariantsHold()) << invariantFailure();
    restoreDocument();
    EXPECT_EQ(doc.textStart, 1);
    EXPECT_EQ(doc.textEnd, 9);
    EXPECT_FALSE(doc.narrowed);
    restoreDocument();
    EXPECT_EQ(doc.textEnd, 9) << "restoring twice changes nothing";
}

// The wider check looks at the text's content, whereas STRUCTURE looks at positions and room.
// These texts break content rules alone, so STRUCTURE must pass; the last case breaks the room
// rule and STRUCTURE must name it.
TEST_F(BufferTest, InvariantCheckNamesBrokenRules) {
    struct Case {
        std::string text;
        const char* failure;
    } cases[] = {
        {s({'a', GAP_MARK}), "GAP_MARK inside the text"},
        {s({'a', 0x01}), "control character outside printer codes"},
        {s({BOLD_OFF}), "mark out of pairing"},
        {s({'a', INDENT_CODE}), "paragraph code away from a paragraph start"},
        {s({UNDERLINE_ON, 'a'}), "stretch left open at the end"},
    };
    for (const Case& c : cases) {
        resetDocumentFolder(DOC_CAPACITY_SMALL);
        load(c.text);
        const char* failure = invariantFailure();
        ASSERT_NE(failure, nullptr);
        EXPECT_STREQ(failure, c.failure);
        EXPECT_TRUE(invariantsHold(InvariantScope::STRUCTURE));
    }
    resetDocumentFolder(DOC_CAPACITY_SMALL);
    loadLeavingFree(1);
    EXPECT_STREQ(invariantFailure(InvariantScope::STRUCTURE), "fewer than 2 bytes free");
}

TEST_F(BufferTest, BrokenPositionsAreRefusedAndCounted) {
    // Lets the refused calls below return and be counted instead of stopping the run.
    stopOnDocumentFault = false;
    load("abc");
    openRoom(1, doc.capacity, 5);
    // Moving 2 to 4 down by three would begin below position 0.
    closeRoom(2, 4, 3);
    deleteAt(10);
    setDocByte(doc.capacity, 'x');
    EXPECT_EQ(docByte(doc.capacity), 0);
    EXPECT_TRUE(documentSpan(doc.capacity - 1, 2).empty());
    uint8_t out[2] = {0, 0};
    // The span itself is valid; the refusal comes from the destination, which holds two bytes.
    copyBytes(documentSpan(1, 3), out, 3);
    EXPECT_EQ(out[0], 0) << "a copy longer than its destination is refused";
    // One fault for each of the seven bad calls, the two inside EXPECT lines included.
    EXPECT_EQ(documentFaults, 7u);
    EXPECT_EQ(closedText(), "abc");
    copyBytes(documentSpan(1, 2), out, 2);
    EXPECT_EQ(out[1], 'b');
}

TEST_F(BufferTest, OpenAndCloseRoomMoveOverlappingRanges) {
    load("abcdef");
    // Source 2 to 6 and destination 4 to 8 overlap, so the copy has to run from the top down. From
    // the bottom up, 'b' would land on 'd' before it was read, and the result would be "bcbcb".
    openRoom(2, 7, 2);  // "bcdef" up by two
    EXPECT_EQ(std::string(reinterpret_cast<char*>(doc.bytes + 4), 5), "bcdef");
    closeRoom(4, 9, 2);  // and back
    EXPECT_EQ(std::string(reinterpret_cast<char*>(doc.bytes + 2), 5), "bcdef");
    openRoom(2, 2, 3);  // an empty range moves nothing
    closeRoom(3, 7, 0);
    EXPECT_EQ(closedText(), "abcdef");
}

// Random typing, rubbing out, deleting and gap moves against a plain string,
// with the invariants checked after every step.
TEST_F(BufferTest, RandomEditsAgreeWithAStringModel) {
    const unsigned seed = randomTestSeed("buffer random test");
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    resetDocumentFolder(DOC_CAPACITY_SMALL);
    std::string model;
    size_t cursor = 0;       // in the model
    uint16_t kept = 1;       // a tracked position (erase point) on a model index + 1
    // Neither marks nor paragraph codes are in here, because any sequence of these bytes has to
    // pass the full invariant check.
    const char alphabet[] = {'a', 'b', ' ', 'q', PARA_END, static_cast<char>(SOFT_BREAK)};
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int step = 0; step < 60000; ++step) {
        const int op = pick(10);
        if (!doc.gapOpen) {
            if (op < 7) {
                cursor = model.empty() ? 0 : static_cast<size_t>(pick(static_cast<int>(model.size()) + 1));
                openGap(static_cast<uint16_t>(1 + cursor));
            } else if (!model.empty()) {
                const size_t at = static_cast<size_t>(pick(static_cast<int>(model.size())));
                // Set afresh before each deletion, so the test judges what deleteAt does to it and
                // not what typing or rubbing out did in between. It moves down when the deleted
                // byte lay before it, and stays when it stood on that byte.
                trackedPositions.erasePoint = kept;
                deleteAt(static_cast<uint16_t>(1 + at));
                ASSERT_EQ(trackedPositions.erasePoint, kept > 1 + at ? kept - 1 : kept);
                kept = trackedPositions.erasePoint;
                if (cursor > at) --cursor;
                model.erase(at, 1);
            }
        } else if (op < 5) {
            const char b = alphabet[pick(sizeof alphabet)];
            // Read before the call, since an accepted key shrinks the gap. A refused key must
            // leave the model alone as well.
            const bool full = doc.gapSize <= 2;
            ASSERT_EQ(typeByte(static_cast<uint8_t>(b)), full);
            if (!full) model.insert(cursor++, 1, b);
        } else if (op == 5) {
            uint8_t removed = 0;
            const bool refused = rubOutBefore(removed);
            ASSERT_EQ(refused, cursor == 0);
            if (!refused) {
                ASSERT_EQ(static_cast<char>(removed), model[--cursor]);
                model.erase(cursor, 1);
            }
        } else if (op == 6) {
            uint8_t removed = 0;
            const bool refused = rubOutAfter(removed);
            ASSERT_EQ(refused, cursor == model.size());
            if (!refused) {
                ASSERT_EQ(static_cast<char>(removed), model[cursor]);
                model.erase(cursor, 1);
            }
        } else if (op == 7) {
            if (doc.temporaryEnd)
                removeTemporaryEnd();
            else
                plantTemporaryEnd();
        } else if (op == 8 && !model.empty()) {
            const size_t at = static_cast<size_t>(pick(static_cast<int>(model.size())));
            // Turns a model index into a buffer position. Indexes from the cursor on lie in the
            // tail, behind the planted end if there is one: for "abcd" with the cursor at 2, index
            // 3 is afterGap + 1, or + 2 with the end planted.
            const uint16_t pos = at < cursor ? static_cast<uint16_t>(1 + at)
                                             : static_cast<uint16_t>(doc.afterGap + (doc.temporaryEnd ? 1 : 0) + (at - cursor));
            trackedPositions.erasePoint = kept;
            deleteAt(pos);
            ASSERT_EQ(trackedPositions.erasePoint, kept > 1 + at ? kept - 1 : kept);
            kept = trackedPositions.erasePoint;
            if (at < cursor) --cursor;
            model.erase(at, 1);
        } else {
            closeGap();
            // Closing must leave the cursor where the model has it, plus one for the text starting
            // at 1.
            ASSERT_EQ(doc.cursor, 1 + cursor);
        }
        if (step % 97 == 0) kept = static_cast<uint16_t>(1 + pick(static_cast<int>(model.size()) + 1));
        ASSERT_TRUE(invariantsHold(InvariantScope::STRUCTURE)) << "step " << step << ": " << invariantFailure();
        // Holds with the gap open or closed and with a temporary end planted, so that byte must
        // not be counted as used room.
        ASSERT_EQ(freeBytes(), doc.capacity - 1 - model.size()) << "step " << step;
        // The whole text and the scan for stray gap markers cost a pass each.
        if (step % 32 == 0) {
            ASSERT_TRUE(invariantsHold()) << "step " << step << ": " << invariantFailure();
            ASSERT_EQ(closedText(), model) << "step " << step;
        }
    }
}

}  // namespace
