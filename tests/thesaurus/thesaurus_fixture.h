// A small DICT.QLN and THES.QLN on a temporary drive C, built by the
// supplied encoders (or, for damaged files, byte by byte), with the speller
// initialised and the headless backend in use.
#pragma once
#include <gtest/gtest.h>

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
#include "speller/dialog.h"
#include "speller/dictionary.h"
#include "speller/speller_screen.h"
#include "startup/startup.h"
#include "support/keyscript.h"
#include "thesencoder.h"
#include "thesaurus/thesaurus.h"

namespace thesaurustest {

// Tests call useDictionary first: it fills dictionaryWords, which useThesaurus gives to the
// encoder and ordinalOf searches. Damaged files go in through writeThesaurus, which takes any
// bytes.
class ThesaurusFixture : public testsupport::TempDrives {
protected:
    void SetUp() override {
        // A fresh program first; then the drives of this test.
        host::useBackend(&backend);
        resetProgram();
        TempDrives::SetUp();
        // Blanks the screen so that no character of an earlier test is left on it.
        for (int i = 0; i < host::SCREEN_CELLS; ++i) host::videoMemory()[i] = host::Cell{' ', 0x07};
    }
    void TearDown() override {
        // Files are closed before the base class takes down the drives they lie on.
        closeThesaurusFile();
        closeSpellerFiles();
        resetDictionary();
        resetThesaurus();
        TempDrives::TearDown();
    }

    // The dictionary of `words` (normalised and sorted by the encoder's rules).
    void useDictionary(const std::vector<std::string>& words) {
        // Sorted and without duplicates from here on, so a word's index plus one is the ordinal
        // the encoder gives it.
        dictionaryWords = normaliseWordList(words);
        std::vector<uint8_t> file;
        DictionaryStatistics statistics;
        std::string error;
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_TRUE(encodeDictionary(dictionaryWords, file, statistics, error)) << error;
        writeHostFile(driveC / "dict.qln", std::string(file.begin(), file.end()));
        ASSERT_EQ(initialiseSpeller(), 0);
    }
    void useThesaurus(const std::vector<ThesaurusHeadword>& headwords, const ThesaurusEncoderOptions& options = {}) {
        std::vector<uint8_t> file;
        ThesaurusStatistics statistics;
        std::string error;
        ASSERT_TRUE(encodeThesaurus(dictionaryWords, headwords, file, statistics, error, options)) << error;
        writeThesaurus(std::string(file.begin(), file.end()));
    }
    void writeThesaurus(const std::string& bytes) {
        // Closing first makes the next lookup open the new file instead of reading on from the old
        // handle.
        closeThesaurusFile();
        writeHostFile(driveC / "thes.qln", bytes);
    }
    uint16_t ordinalOf(const std::string& word) const {
        for (size_t i = 0; i < dictionaryWords.size(); ++i) {
            // The match is exact, so words are given in upper case; among GLAD, HAPPY and JOLLY,
            // HAPPY is 2.
            if (dictionaryWords[i] == word) return static_cast<uint16_t>(i + 1);
        }
        ADD_FAILURE() << word << " is not in the dictionary";
        // ASSERT cannot be used in a function that returns a value; 0 is no word's ordinal.
        return 0;
    }

    void loadText(const std::string& text) {
        resetDocumentFolder();
        // Text starts at position 1 and textEnd is one past its last byte: ABC fills 1 to 3, and
        // textEnd is 4.
        for (size_t i = 0; i < text.size(); ++i) setDocByte(static_cast<uint16_t>(1 + i), static_cast<uint8_t>(text[i]));
        documentBuffer.textEnd = static_cast<uint16_t>(1 + text.size());
        rebreakAll();
        redrawAll();
    }
    std::string text() const {
        std::string t;
        for (uint16_t p = documentBuffer.textStart; p < documentBuffer.textEnd; ++p) t.push_back(static_cast<char>(docByte(p)));
        return t;
    }
    void keys(const std::string& script) { testsupport::pushScript(backend, testsupport::parseKeyScript(script)); }
    std::string row(int r) const { return trimmed(backend.snapshot().rowText(r)); }
    // at() throws if fewer snapshots were taken than the test asks for.
    std::string shotRow(size_t shot, int r) const { return trimmed(backend.snapshots().at(shot).rowText(r)); }
    static std::string trimmed(std::string s) {
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }

    host::HeadlessBackend backend;
    std::vector<std::string> dictionaryWords;
};

}  // namespace thesaurustest
