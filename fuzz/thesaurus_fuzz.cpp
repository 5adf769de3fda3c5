// Fuzz target for the THES.QLN reader and the layout of the synonym box.
//
// Input: the bytes of THES.QLN, read against a small dictionary (see
// thesaurus_fuzz_words.h). Every word of the dictionary, and ordinals past
// it, is looked up; whatever the file holds, the lookup may refuse it but
// must not crash or read outside its buffers, and a list it accepts must lay
// out inside the box.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "dictencoder.h"
#include "files/fileservices.h"
#include "platform/dosfiles.h"
#include "platform/headless.h"
#include "speller/dictionary.h"
#include "thesaurus/thesaurus.h"
#include "thesaurus/thesaurus_scripts.h"
#include "thesaurus_fuzz_words.h"

namespace {

namespace fs = std::filesystem;

host::HeadlessBackend* backend = nullptr;
fs::path folder;

void check(bool ok) {
    if (!ok) std::abort();
}

void setUpOnce() {
    backend = new host::HeadlessBackend();
    host::useBackend(backend);
    std::random_device random;
    folder = fs::temp_directory_path() / ("qln-thesaurus-fuzz-" + std::to_string(random()));
    fs::create_directories(folder);
    host::resetDosFiles();
    resetFiles();
    host::mapDrive(2, folder.string());
    check(host::selectDrive(2));
    std::atexit([] {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    });
    std::vector<uint8_t> dictionary;
    DictionaryStatistics statistics;
    std::string error;
    check(encodeDictionary(THESAURUS_FUZZ_WORDS, dictionary, statistics, error));
    std::ofstream(folder / "dict.qln", std::ios::binary)
        .write(reinterpret_cast<const char*>(dictionary.data()), static_cast<std::streamsize>(dictionary.size()));
    resetDictionary();
    check(initialiseSpeller() == 0);
}

void checkLayout() {
    const ThesaurusLookup& t = thesaurusLookup;
    check(t.count > 0 && t.count <= THES_MAX_SYNONYMS);
    for (uint8_t i = 0; i < t.count; ++i) check(synonymText(i).size() <= THES_MAX_WORD_LETTERS);
    const SpellerWord key = spellerWord("HAPPY");
    for (bool drawing : {false, true}) {
        const uint8_t rows = layoutSynonyms(key, drawing);
        check(rows >= 1 && rows <= SYNONYM_MAX_BODY_ROWS);
        check(thesaurusDisplay.shown <= t.count);
        const int top = drawing ? SYNONYM_TEXT_ROW : 1;
        const int left = drawing ? SYNONYM_TEXT_COLUMN : 0;
        for (uint8_t i = 0; i < thesaurusDisplay.shown; ++i) {
            const SynonymPlace& p = thesaurusDisplay.places[i];
            check(p.row >= top && p.row < top + rows);
            check(p.column >= left && p.column + p.length <= left + SYNONYM_LINE_WIDTH);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (setUpOnce(), true);
    (void)ready;
    closeThesaurusFile();
    std::ofstream(folder / "thes.qln", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    for (uint16_t ordinal = 0; ordinal <= THESAURUS_FUZZ_WORDS.size() + 1; ++ordinal) {
        try {
            if (lookUpSynonyms(ordinal) == ThesaurusStatus::FOUND) checkLayout();
        } catch (const SpellerAbandoned&) {
            // The dictionary is sound; nothing in THES.QLN may make it unreadable.
            std::abort();
        }
    }
    return 0;
}
