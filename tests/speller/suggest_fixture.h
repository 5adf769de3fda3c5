// A small dictionary built by the supplied encoder, and the speller started
// on it, for the tests of the suggestions, the word search and the
// additions. The document is empty and the screen blank.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dictencoder.h"
#include "document/reset.h"
#include "files/temp_drives.h"
#include "platform/headless.h"
#include "screen/keyboard.h"
#include "screen/output.h"
#include "speller/check.h"
#include "speller/dialog.h"
#include "speller/dictionary.h"
#include "speller/speller_screen.h"
#include "speller/wordsearch.h"
#include "support/keyscript.h"

namespace testsupport {

// The SuggestionList in display order.
inline std::vector<std::string> listed() {
    std::vector<std::string> words;
    for (uint8_t i = 0; i < suggestionList.count; ++i) words.emplace_back(suggestionWord(i));
    return words;
}
inline std::vector<int> priorities() {
    return std::vector<int>(suggestionList.priority, suggestionList.priority + suggestionList.count);
}

class SmallDictionary : public TempDrives {
protected:
    void SetUp() override {
        TempDrives::SetUp();
        host::useBackend(&backend);
        resetScreen();
        resetKeyboard();
        resetDocumentFolder();
        resetDictionary();
        resetSpellerScreen();
        resetSpellerCheck();
        resetWordSearch();
        for (int i = 0; i < host::SCREEN_CELLS; ++i) host::videoMemory()[i] = host::Cell{' ', 0x07};
    }
    void TearDown() override {
        closeSpellerFiles();
        resetDictionary();
        TempDrives::TearDown();
    }

    // Starts the speller on these words (normalised and sorted by the
    // encoder's own rules) and, when given, this UPDATE.QLN.
    void startWith(const std::vector<std::string>& words, const std::string& additions = std::string(),
                   bool inMemory = true) {
        closeSpellerFiles();
        resetDictionary();
        std::vector<uint8_t> file;
        DictionaryStatistics statistics;
        std::string error;
        ASSERT_TRUE(encodeDictionary(normaliseWordList(words), file, statistics, error)) << error;
        writeHostFile(driveC / "dict.qln", std::string(file.begin(), file.end()));
        if (!additions.empty()) writeHostFile(driveC / "update.qln", additions);
        keepDictionaryOnDisk = !inMemory;
        ASSERT_EQ(initialiseSpeller(), 0);
        forgetShownPrompt();  // as every speller run begins
    }

    void keys(const std::string& script) { pushScript(backend, parseKeyScript(script)); }

    host::HeadlessBackend backend;
};

}  // namespace testsupport
