// The undo log at the buffer's primitives, without the screen: what a step
// gives back, the bounds of the ring, and the cases where the history must
// end rather than give back a wrong text.
#include <gtest/gtest.h>

#include <string>

#include "document/buffer.h"
#include "document/reset.h"
#include "history/history.h"

namespace historytest {
namespace {

// Changes are made with the buffer's own primitives, then undoStep and redoStep must bring back
// the exact text on either side of them. A test loads its text with put, which starts a new
// history, calls beginStep to mark where a step begins, and then changes the text. The document,
// the tracked positions and the log are global, so the fixture resets the document before each
// test. Positions count from 1, and textEnd is the position after the last byte.
DocumentBuffer& doc = documentBuffer;

class HistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        stopOnDocumentFault = false;
        resetDocumentFolder(DOC_CAPACITY_LARGE);
    }
    // The flag is global and would otherwise stay off for tests outside this fixture.
    void TearDown() override { stopOnDocumentFault = true; }

    // Reads one unbroken run of bytes, so the gap must be closed first.
    static std::string text() { return std::string(doc.bytes + doc.textStart, doc.bytes + doc.textEnd); }
    // Writes straight into the buffer, unseen by the log. The new history must therefore start
    // last, once the length is final.
    static void put(const std::string& t) {
        for (size_t i = 0; i < t.size(); ++i) doc.bytes[1 + i] = static_cast<uint8_t>(t[i]);
        doc.textEnd = static_cast<uint16_t>(1 + t.size());
        doc.cursor = 1;
        startNewHistory();
    }
    // As the menu functions insert and remove: room, then the bytes.
    static void insert(uint16_t at, const std::string& t) {
        const auto n = static_cast<uint16_t>(t.size());
        openRoom(at, doc.textEnd, n);
        doc.textEnd = static_cast<uint16_t>(doc.textEnd + n);
        copyBytes(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(t.data()), n), documentSpan(at, n), n);
    }
    // The tail moves down over the removed bytes before textEnd shrinks, as closeRoom needs the
    // old end. With "one two three", remove(4, 4) moves positions 8 to 13 down to 4 and leaves
    // "one three".
    static void remove(uint16_t at, uint16_t n) {
        closeRoom(static_cast<uint16_t>(at + n), doc.textEnd, n);
        doc.textEnd = static_cast<uint16_t>(doc.textEnd - n);
    }
    static void typeAt(uint16_t at, const std::string& t) {
        openGap(at);
        // A failed ASSERT returns from this helper only, leaving the gap open while the calling
        // test goes on.
        for (char c : t) ASSERT_FALSE(typeByte(static_cast<uint8_t>(c)));
        closeGap();
    }
};

TEST_F(HistoryTest, EachPrimitiveIsTakenBackAndMadeAgainExactly) {
    put("one two three");
    struct Change {
        const char* name;
        void (*make)();
        const char* after;
    };
    const Change changes[] = {
        {"insert", [] { insert(5, "and "); }, "one and two three"},
        {"remove", [] { remove(4, 4); }, "one three"},
        {"typing", [] { typeAt(5, "new "); }, "one new two three"},
        {"backspace",
         [] {
             // The gap opens between "two" and the space after it, so four rubouts take positions
             // 7 down to 4.
             openGap(8);
             uint8_t r = 0;
             for (int i = 0; i < 4; ++i) ASSERT_FALSE(rubOutBefore(r));
             closeGap();
         },
         "one three"},
        {"del",
         [] {
             openGap(5);
             uint8_t r = 0;
             for (int i = 0; i < 4; ++i) ASSERT_FALSE(rubOutAfter(r));
             closeGap();
         },
         "one three"},
        {"deleteAt with the gap open",
         [] {
             // The first byte after the gap is the e at position 3, so the next one is the space.
             openGap(3);
             deleteAt(static_cast<uint16_t>(doc.afterGap + 1));
             closeGap();
         },
         "onetwo three"},
        {"overwrite", [] { setDocByte(1, 'O'); }, "One two three"},
        {"a stretch moved back over the text before it",
         [] {
             // textEnd stays as it is: the room opened at 1 is paid for by overwriting positions 5
             // to 8, and the log must be able to give those bytes back.
             openRoom(1, 5, 4);  // "one " moves up over "two "
             copyBytes(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>("two "), 4), documentSpan(1, 4), 4);
         },
         "two one three"},
        {"a stretch moved to the end",
         [] {
             closeRoom(5, 14, 4);  // "two three" moves down over "one "
             copyBytes(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>("one "), 4), documentSpan(10, 4), 4);
         },
         "two threeone "},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        // Starting anew for each case means that one undo must empty the history: four rubouts, or
        // a move and its copy, count as one step.
        put("one two three");
        beginStep();
        c.make();
        ASSERT_EQ(text(), c.after);
        ASSERT_EQ(undoStep(), HistoryMove::DONE);
        EXPECT_EQ(text(), "one two three");
        EXPECT_FALSE(canUndo());
        ASSERT_EQ(redoStep(), HistoryMove::DONE);
        EXPECT_EQ(text(), c.after);
        EXPECT_EQ(historyFaults, 0u);
    }
}

TEST_F(HistoryTest, StepsGoBackOneAtATimeWithTheirPositions) {
    put("alpha beta");
    trackedPositions.erasePoint = 3;
    beginStep();
    typeAt(11, " gamma");
    trackedPositions.erasePoint = 7;
    trackedPositions.stretchStart = 2;
    trackedPositions.stretchEnd = 4;
    beginStep();
    // Set after beginStep, so the undo below should return the cursor to 1, where the removal
    // began, and not to the end of the typing.
    doc.cursor = 1;
    remove(1, 6);
    EXPECT_EQ(text(), "beta gamma");
    ASSERT_EQ(undoStep(), HistoryMove::DONE);
    EXPECT_EQ(text(), "alpha beta gamma");
    // The positions held before the step, the cursor where the change began.
    EXPECT_EQ(trackedPositions.erasePoint, 7);
    EXPECT_EQ(trackedPositions.stretchStart, 2);
    EXPECT_EQ(trackedPositions.stretchEnd, 4);
    EXPECT_EQ(trackedPositions.eraseLength, 0);
    EXPECT_EQ(doc.cursor, 1);
    ASSERT_EQ(undoStep(), HistoryMove::DONE);
    EXPECT_EQ(text(), "alpha beta");
    EXPECT_EQ(trackedPositions.erasePoint, 3);
    EXPECT_EQ(doc.cursor, 11);
    EXPECT_EQ(undoStep(), HistoryMove::NOTHING);
    ASSERT_EQ(redoStep(), HistoryMove::DONE);
    EXPECT_EQ(text(), "alpha beta gamma");
    EXPECT_EQ(doc.cursor, 17);  // after the typing
    // A new change drops what redo could still make.
    beginStep();
    setDocByte(1, 'A');
    EXPECT_FALSE(canRedo());
    // The redone typing and the new overwrite remain; the undone removal is gone.
    EXPECT_EQ(historySteps(), 2u);
}

TEST_F(HistoryTest, SoftBreaksAreTheLayoutsAndRecordNothing) {
    put("one two three");
    beginStep();
    setDocByte(4, SOFT_BREAK);
    EXPECT_FALSE(canUndo());
    beginStep();
    remove(4, 1);  // the soft break goes: what comes back is a space
    // With the space at 4 removed, the one before "three" has moved from 8 to 7. The undo pushes
    // this soft break back to 8.
    setDocByte(7, SOFT_BREAK);
    ASSERT_EQ(undoStep(), HistoryMove::DONE);
    EXPECT_EQ(doc.bytes[4], SPACE_BYTE);
    EXPECT_EQ(doc.bytes[8], SOFT_BREAK);  // a space at undo time, not a change to take back
    EXPECT_EQ(historyFaults, 0u);
}

TEST_F(HistoryTest, AFullLogDropsTheOldestStepsAndNeverTheText) {
    put("");
    const std::string chunk(5000, 'x');
    unsigned steps = 0;
    // The 200 steps carry 1,000,000 bytes of text, far beyond the log, so old steps must go while
    // the new ones are recorded.
    for (int i = 0; i < 100; ++i) {
        beginStep();
        insert(1, chunk);
        beginStep();
        remove(1, 5000);
        steps += 2;
        ASSERT_LE(historyBytesUsed(), HISTORY_LOG_BYTES);
    }
    EXPECT_EQ(text(), "");
    const unsigned kept = historySteps();
    EXPECT_LT(kept, steps);
    EXPECT_GT(kept, 40u);  // 256 KB hold about fifty of these steps
    unsigned undone = 0;
    while (canUndo()) {
        ASSERT_EQ(undoStep(), HistoryMove::DONE);
        // The last step was a removal, so the first undo brings the chunk back, the second empties
        // the text, and so on by turns.
        EXPECT_EQ(text(), ++undone % 2 == 1 ? chunk : "");
    }
    EXPECT_EQ(undone, kept);
    EXPECT_EQ(historyFaults, 0u);
}

TEST_F(HistoryTest, AStepLargerThanTheLogEndsTheHistoryAndTheNextStepStartsAnew) {
    put("abc");
    beginStep();
    setDocByte(1, 'A');
    beginStep();
    const std::string chunk(20000, 'y');
    // Eight rounds of 20,000 bytes in and out put 320,000 bytes into a single step, more than 256
    // KB. The earlier step that made the A is lost with it.
    for (int i = 0; i < 8; ++i) {
        insert(2, chunk);
        remove(2, 20000);
    }
    EXPECT_EQ(text(), "Abc");
    EXPECT_FALSE(canUndo());
    beginStep();
    setDocByte(2, 'B');
    ASSERT_EQ(undoStep(), HistoryMove::DONE);
    EXPECT_EQ(text(), "Abc");
    EXPECT_FALSE(canUndo());
}

TEST_F(HistoryTest, AChangeTheLogDidNotSeeIsCaughtBeforeUndoTouchesTheText) {
    put("abc");
    beginStep();
    insert(4, "def");
    doc.textEnd = static_cast<uint16_t>(doc.textEnd - 1);  // shortened behind the log's back
    EXPECT_FALSE(historyFollowsText());
    // LOST ends the history and leaves the text as found, since recorded positions no longer fit
    // it.
    EXPECT_EQ(undoStep(), HistoryMove::LOST);
    EXPECT_EQ(text(), "abcde");
    EXPECT_FALSE(canUndo());
}

TEST_F(HistoryTest, ClearingTheDocumentAndRecordingOffLeaveNothingToUndo) {
    put("abc");
    beginStep();
    insert(4, "def");
    resetDocument();
    EXPECT_FALSE(canUndo());
    setHistoryRecording(false);
    put("abc");
    beginStep();
    insert(4, "def");
    EXPECT_FALSE(canUndo());
    EXPECT_EQ(historyBytesUsed(), 0u);
    // The switch is global, so it goes back on for later tests. The checks above are EXPECTs,
    // which let the test reach this line even when they fail.
    setHistoryRecording(true);
}

}  // namespace
}  // namespace historytest
