// ADD TO DICTIONARY: the merge into UPDATE.QLN (order, duplicates, damaged
// and hand-edited files), lookups finding the word afterwards, and the
// failures: a missing dictionary disk, a full disk or a failed replacement,
// each leaving UPDATE.QLN as it was.
#include "speller/additions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "document/buffer.h"
#include "document/layout.h"
#include "platform/dosfiles.h"
#include "suggest_fixture.h"

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> WORDS = {"APPLE", "BANANA", "CHERRY"};

class Additions : public testsupport::SmallDictionary {
protected:
    void TearDown() override {
        host::setFaultPlan(host::FaultPlan{});
        SmallDictionary::TearDown();
    }
    fs::path additionsPath() const { return driveC / "update.qln"; }
    fs::path newAdditionsPath() const { return driveC / "update.$$$"; }
    std::string additions() const { return readHostFile(additionsPath()); }

    // The outcome, or nothing when the run was abandoned (and how).
    struct Attempt {
        bool abandoned = false;
        bool escPressed = false;
        AdditionOutcome outcome;
    };
    Attempt add(const std::string& word) {
        Attempt a;
        try {
            a.outcome = addToDictionary(word);
        } catch (const SpellerAbandoned& e) {
            a.abandoned = true;
            a.escPressed = e.escPressed;
        }
        return a;
    }
    std::string row(int r) const { return backend.snapshot().rowText(r); }
};

TEST_F(Additions, TheWordIsMergedInOrderOnce) {
    struct Case {
        const char* before;  // nullptr: no UPDATE.QLN
        const char* word;
        const char* after;
    };
    const Case cases[] = {
        {nullptr, "zebra", "ZEBRA\r\n\x1A"},
        {"BAT\r\nDOG\r\n\x1A", "ant", "ANT\r\nBAT\r\nDOG\r\n\x1A"},
        {"BAT\r\nDOG\r\n\x1A", "Cat", "BAT\r\nCAT\r\nDOG\r\n\x1A"},
        {"BAT\r\nDOG\r\n\x1A", "EEL", "BAT\r\nDOG\r\nEEL\r\n\x1A"},
        {"BAT\r\nDOG\r\n\x1A", "bat", "BAT\r\nDOG\r\n\x1A"},
        {"BAT\r\nDOG\r\n\x1A", "Smith's", "BAT\r\nDOG\r\nSMITH\r\n\x1A"},  // without the possessive
        {"BAT\r\nDOG\r\n\x1A", "boys'", "BAT\r\nBOYS\r\nDOG\r\n\x1A"},
        {"BAT\r\nDOG\r\n\x1A", "don't", "BAT\r\nDOG\r\nDON'T\r\n\x1A"},  // the apostrophe sorts first
        // Edited by hand: out of order, lower case, other separators, no end byte.
        {"DOG\r\nBAT\r\n\x1A", "BAT", "BAT\r\nDOG\r\n\x1A"},
        {"bat  dog\n", "cat", "BAT\r\nCAT\r\nDOG\r\n\x1A"},
        {"\x1A", "cat", "CAT\r\n\x1A"},
        {"", "cat", "CAT\r\n\x1A"},
        // Damaged: a word too long for any key is left out, other bytes kept.
        {"BAT\r\nAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\r\nDOG\r\n\x1A", "cat", "BAT\r\nCAT\r\nDOG\r\n\x1A"},
        {"\x80\xFF\x01" "BAT\r\n\x1A", "cat", "CAT\r\n\x80\xFF\r\nBAT\r\n\x1A"},
        {"BAT\r\n\x1A" "garbage after the end", "cat", "BAT\r\nCAT\r\n\x1A"},
    };
    for (const Case& c : cases) {
        std::error_code ignored;
        fs::remove(additionsPath(), ignored);
        if (c.before) writeHostFile(additionsPath(), c.before);
        startWith(WORDS);
        const Attempt a = add(c.word);
        ASSERT_FALSE(a.abandoned) << c.word;
        EXPECT_EQ(a.outcome.result, AdditionResult::ADDED) << c.word;
        EXPECT_EQ(additions(), c.after) << c.word;
        EXPECT_FALSE(fs::exists(newAdditionsPath())) << c.word;
    }
}

TEST_F(Additions, AddedWordsAreFoundByLookups) {
    for (bool inMemory : {true, false}) {
        std::error_code ignored;
        fs::remove(additionsPath(), ignored);
        startWith(WORDS, "", inMemory);
        for (const char* word : {"QUILLON", "ZYZZYVA", "BANANAS", "AARDVARK"}) {
            ASSERT_FALSE(lookupWord(spellerWord(word)).found) << word;
            ASSERT_FALSE(add(word).abandoned) << word;
            const LookupResult found = lookupWord(spellerWord(word));
            EXPECT_TRUE(found.found) << word;
            EXPECT_EQ(found.source, WordSource::ADDITIONS) << word;
        }
        EXPECT_EQ(additions(), "AARDVARK\r\nBANANAS\r\nQUILLON\r\nZYZZYVA\r\n\x1A");
        // Still found after the files are reopened, as before every dialog.
        markFilesForReopen(ReopenKind::BEFORE_WAITING_FOR_USER);
        reopenDictionaryIfNeeded();
        EXPECT_TRUE(lookupWord(spellerWord("QUILLON")).found) << inMemory;
        EXPECT_TRUE(lookupWord(spellerWord("CHERRY")).found) << inMemory;
    }
}

TEST_F(Additions, ALongFileIsRewrittenWhole) {
    // More than the 512-byte reading buffer and the 256-byte writing block.
    std::string before;
    std::string expected;
    for (int i = 0; i < 300; ++i) {
        char word[8];
        std::snprintf(word, sizeof word, "W%04d", i * 2);
        before += std::string(word) + "\r\n";
        expected += std::string(word) + "\r\n";
        if (i == 149) expected += "W0299\r\n";
    }
    startWith(WORDS, before + "\x1A");
    ASSERT_FALSE(add("w0299").abandoned);
    EXPECT_EQ(additions(), expected + "\x1A");
}

TEST_F(Additions, AFailedRewriteLeavesTheOldFileAndEndsTheRun) {
    const std::string before = "BAT\r\nDOG\r\n\x1A";
    struct Case {
        const char* what;
        host::FaultPlan faults;
        const char* answer;
    };
    host::FaultPlan fullDisk;
    fullDisk.spaceLeft = 5;
    host::FaultPlan failedWrite;
    failedWrite.failWrite = 1;
    host::FaultPlan notClosed;
    notClosed.failClose = 1;
    host::FaultPlan notReplaced;
    notReplaced.failRename = 1;
    const Case cases[] = {
        {"full disk", fullDisk, "<Enter>"},
        {"write error", failedWrite, "<Esc>"},
        {"UPDATE.QLN not closed", notClosed, "<Enter>"},
        {"UPDATE.QLN not replaced", notReplaced, "<Esc>"},
    };
    for (const Case& c : cases) {
        startWith(WORDS, before);
        const unsigned bells = backend.bells();
        host::setFaultPlan(c.faults);
        keys(c.answer);
        const Attempt a = add("cat");
        host::setFaultPlan(host::FaultPlan{});
        EXPECT_TRUE(a.abandoned) << c.what;
        EXPECT_EQ(a.escPressed, std::string(c.answer) == "<Esc>") << c.what;
        EXPECT_EQ(row(2).substr(0, 44), "DISK ERROR. CANNOT ADD TO DICTIONARY. PRESS ") << c.what;
        EXPECT_EQ(backend.bells(), bells + 1) << c.what;
        EXPECT_EQ(additions(), before) << c.what;
        // The scratch file goes with the failed rewrite.
        EXPECT_FALSE(fs::exists(newAdditionsPath())) << c.what;
        // The speller goes on with the additions it had.
        EXPECT_TRUE(lookupWord(spellerWord("DOG")).found) << c.what;
        EXPECT_FALSE(lookupWord(spellerWord("CAT")).found) << c.what;
    }
}

// The scratch file's name is known to everyone: whatever stands under it
// must not be followed. A link there once had the word list written over
// the file it named, and was then removed.
TEST_F(Additions, TheScratchFileNeverFollowsALinkAndALeftOverOneOfOursIsReplaced) {
    const std::string before = "BAT\r\nDOG\r\n\x1A";
    const fs::path victim = root / "victim.txt";
    writeHostFile(victim, "precious");
    startWith(WORDS, before);
    fs::create_symlink(victim, newAdditionsPath());
    keys("<Enter>");
    EXPECT_TRUE(add("cat").abandoned);
    EXPECT_EQ(readHostFile(victim), "precious");
    EXPECT_TRUE(fs::is_symlink(newAdditionsPath()));
    EXPECT_EQ(additions(), before);
    fs::remove(newAdditionsPath());
    // A plain scratch file of ours left by a program that died is no obstacle.
    writeHostFile(newAdditionsPath(), "half a list");
    ASSERT_FALSE(add("cat").abandoned);
    EXPECT_EQ(additions(), "BAT\r\nCAT\r\nDOG\r\n\x1A");
    EXPECT_FALSE(fs::exists(newAdditionsPath()));
}

TEST_F(Additions, AnAdditionsFileTheSpellerCannotReadIsNeverReplaced) {
    // UPDATE.QLN comes after the start: while the speller has it open it
    // is merged; while it has no handle for it, it is not overwritten.
    startWith(WORDS);
    writeHostFile(additionsPath(), "BAT\r\n\x1A");
    keys("<Enter>");
    EXPECT_TRUE(add("cat").abandoned);
    EXPECT_EQ(additions(), "BAT\r\n\x1A");
    markFilesForReopen(ReopenKind::BEFORE_WAITING_FOR_USER);
    ASSERT_FALSE(add("cat").abandoned);
    EXPECT_EQ(additions(), "BAT\r\nCAT\r\n\x1A");
}

TEST_F(Additions, WithoutTheDictionaryDiskNothingIsWritten) {
    startWith(WORDS, "BAT\r\n\x1A");
    fs::remove(driveC / "dict.qln");
    for (const char* answer : {"<Enter>", "<Esc>"}) {
        keys(answer);
        const Attempt a = add("cat");
        ASSERT_FALSE(a.abandoned);
        EXPECT_EQ(a.outcome.result, AdditionResult::DISK_MISSING);
        EXPECT_EQ(a.outcome.escPressed, std::string(answer) == "<Esc>");
        EXPECT_EQ(row(2).substr(0, 44), "DISK ERROR. CANNOT ADD TO DICTIONARY. PRESS ");
        EXPECT_EQ(row(0).substr(57, 19), "PRESS ESC TO WRITE ");
    }
    EXPECT_EQ(additions(), "BAT\r\n\x1A");
    EXPECT_FALSE(fs::exists(newAdditionsPath()));
}

TEST_F(Additions, TheSpellingDialogChoosesAgainAfterAMissingDiskOrEndsWithEsc) {
    startWith(WORDS);
    fs::remove(driveC / "dict.qln");  // read into memory: lookups go on without it
    struct Case {
        const char* keys;
        SpellerResult result;
    };
    const Case cases[] = {
        {"<snap>A<snap><Enter><snap>I", SpellerResult::DONE},  // Enter: back to the choice, then IGNORE
        {"<snap>A<snap><Esc>", SpellerResult::CANCELLED},
    };
    for (const Case& c : cases) {
        resetDocumentFolder();
        const std::string text = "quillon";
        for (size_t i = 0; i < text.size(); ++i) setDocByte(static_cast<uint16_t>(1 + i), static_cast<uint8_t>(text[i]));
        documentBuffer.textEnd = static_cast<uint16_t>(1 + text.size());
        rebreakAll();
        redrawAll();
        saveView();
        keys(c.keys);
        const SpellerOutcome out = runSpeller(CHECK_WORD, 1);
        EXPECT_EQ(out.result, c.result) << c.keys;
        EXPECT_EQ(backend.keysLeft(), 0u) << c.keys;
        EXPECT_FALSE(fs::exists(additionsPath())) << c.keys;
    }
}

}  // namespace
