// Runs of the spelling check against a small dictionary built by the
// supplied encoder: the chime and the beep of the word at the cursor, the
// progress of a document check, and the cancelled message, which the menu
// covers at once in the whole program.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dictencoder.h"
#include "document/buffer.h"
#include "document/layout.h"
#include "document/reset.h"
#include "files/temp_drives.h"
#include "platform/headless.h"
#include "screen/keyboard.h"
#include "screen/output.h"
#include "speller/check.h"
#include "speller/dictionary.h"
#include "speller/speller_screen.h"
#include "startup/startup.h"
#include "support/keyscript.h"

namespace {

class SpellerRunTest : public testsupport::TempDrives {
protected:
    void SetUp() override {
        // A fresh program first; then the drives of this test.
        host::useBackend(&backend);
        resetProgram();
        TempDrives::SetUp();
        for (int i = 0; i < host::SCREEN_CELLS; ++i) host::videoMemory()[i] = host::Cell{' ', 0x07};

        writeDictionary();
        ASSERT_EQ(initialiseSpeller(), 0);
    }
    void writeDictionary() {
        const std::vector<std::string> words = {"CAT", "DOG", "MAT", "SAT"};
        std::vector<uint8_t> file;
        DictionaryStatistics statistics;
        std::string error;
        ASSERT_TRUE(encodeDictionary(words, file, statistics, error)) << error;
        writeHostFile(driveC / "dict.qln", std::string(file.begin(), file.end()));
    }
    void TearDown() override {
        closeSpellerFiles();
        resetDictionary();
        TempDrives::TearDown();
    }

    void loadText(const std::string& text) {
        resetDocumentFolder();
        for (size_t i = 0; i < text.size(); ++i) setDocByte(static_cast<uint16_t>(1 + i), static_cast<uint8_t>(text[i]));
        documentBuffer.textEnd = static_cast<uint16_t>(1 + text.size());
        rebreakAll();
        redrawAll();
    }
    void keys(const std::string& script) { testsupport::pushScript(backend, testsupport::parseKeyScript(script)); }
    std::string row(int r) const { return backend.snapshot().rowText(r); }

    host::HeadlessBackend backend;
};

std::string trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

TEST_F(SpellerRunTest, TheWordAtTheCursorChimesWhenRightAndBeepsWhenThereIsNone) {
    struct Case {
        const char* text;
        uint16_t cursor;
        unsigned bells;
    };
    const Case cases[] = {
        {"the cat sat", 6, 2},   // in a word of the dictionary: two tones
        {"the cat sat", 8, 2},   // on the blank after it: that word
        {"the cat  sat", 9, 1},  // a blank after a blank: one beep
        {"Cat's", 1, 2},         // the possessive is looked up as CAT
        {"a", 1, 2},             // one letter is always right
    };
    for (const Case& c : cases) {
        loadText(c.text);
        saveView();
        const unsigned before = backend.bells();
        const SpellerOutcome out = runSpeller(CHECK_WORD, c.cursor);
        EXPECT_EQ(out.result, SpellerResult::DONE) << c.text;
        EXPECT_EQ(backend.bells() - before, c.bells) << c.text << " at " << c.cursor;
    }
}

TEST_F(SpellerRunTest, ProgressShowsABlankAndOneAtTheStartAndNinetyNineNearTheEnd) {
    std::string text;
    for (int i = 0; i < 300; ++i) text += "cat ";
    loadText(text);  // 1200 bytes; word k ends at 4 + 4k

    struct Case {
        uint16_t start;
        const char* progress;
        uint16_t lastWordEnd;
    };
    const Case cases[] = {
        {1, "CHECKING DOCUMENT -  1% COMPLETE.", 4},        // 4 * 100 / 1201 = 0: shown as 1
        {601, "CHECKING DOCUMENT - 50% COMPLETE.", 604},
        {1193, "CHECKING DOCUMENT - 99% COMPLETE.", 1196},  // 1196 * 100 / 1201 = 99
    };
    for (const Case& c : cases) {
        saveView();
        // Esc typed ahead stops the check at the next word.
        keys("<Esc>");
        const SpellerOutcome out = runSpeller(CHECK_DOCUMENT, c.start);
        EXPECT_EQ(out.result, SpellerResult::CANCELLED);
        EXPECT_EQ(out.lastWordEnd, c.lastWordEnd);
        EXPECT_EQ(out.wordCount, 1);
        EXPECT_EQ(trimmed(row(0)), "                                                         PRESS ESC FOR MENU");
        EXPECT_EQ(trimmed(row(1)), c.progress);
        EXPECT_EQ(trimmed(row(2)), "DOCUMENT CHECK CANCELLED.");
    }
}

TEST_F(SpellerRunTest, EscTypedAheadOfTheAnswerToAWordStopsTheCheckAtTheNextWord) {
    // The keyboard is not asked after every word; a key read in a dialog
    // makes the check ask at once again.
    std::string text = "cat qqqq";
    for (int i = 0; i < 60; ++i) text += " cat";
    loadText(text);
    saveView();
    keys("<snap><Enter><Esc>");  // Ignore, then Esc
    const SpellerOutcome out = runSpeller(CHECK_DOCUMENT, 1);
    EXPECT_EQ(out.result, SpellerResult::CANCELLED);
    EXPECT_EQ(out.lastWordEnd, 9);
    EXPECT_EQ(out.wordCount, 2);
    EXPECT_EQ(trimmed(row(2)), "DOCUMENT CHECK CANCELLED.");
}

TEST_F(SpellerRunTest, TheFinishedMessageWaitsForEnterOrEsc) {
    loadText("cat sat");
    for (const char* key : {"<Enter>", "<Esc>"}) {
        saveView();
        keys(std::string("<snap>x") + key);
        const SpellerOutcome out = runSpeller(CHECK_DOCUMENT, 1);
        EXPECT_EQ(out.result, std::string(key) == "<Esc>" ? SpellerResult::CANCELLED : SpellerResult::DONE);
        EXPECT_EQ(out.lastWordEnd, 8);
        EXPECT_EQ(out.wordCount, 2);
        EXPECT_EQ(trimmed(row(1)), "CHECKING DOCUMENT - FINISHED.");
        EXPECT_EQ(trimmed(row(2)), "PRESS \x11\xC4\xD9 TO CONTINUE.");
    }
    EXPECT_EQ(backend.bells(), 2u);  // the x each time
}

TEST_F(SpellerRunTest, ALostDictionaryIsReportedUnderTheTitleOfADocumentCheck) {
    // A document check keeps its title on row 0 for all its messages; from
    // Write mode the message takes the three rows.
    struct Case {
        SpellerMode mode;
        const char* rowZero;
    };
    const Case cases[] = {
        {CHECK_DOCUMENT, " SPELL CHECK"},
        {CHECK_WORD, ""},
    };
    loadText("cat sat");
    for (const Case& c : cases) {
        ASSERT_EQ(initialiseSpeller(), 0);
        for (int column = 0; column < 12; ++column)
            host::videoMemory()[column] = host::Cell{static_cast<uint8_t>(" SPELL CHECK"[column]), 0x07};
        std::filesystem::remove(driveC / "dict.qln");
        markFilesForReopen(ReopenKind::AFTER_DOS_SHELL);
        saveView();
        keys("<Esc>");
        const SpellerOutcome out = runSpeller(c.mode, 1);
        EXPECT_EQ(out.result, SpellerResult::CANCELLED);
        EXPECT_EQ(trimmed(row(0)), c.rowZero);
        EXPECT_EQ(trimmed(row(1)), "");
        EXPECT_EQ(trimmed(row(2)), "CANNOT FIND DICTIONARY. PRESS \x11\xC4\xD9 TO CONTINUE.");
        writeDictionary();
    }
}

}  // namespace
