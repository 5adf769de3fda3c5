// Fuzz target for the dictionary and additions readers.
//
// Input: one mode byte (bit 0: keep the dictionary on disk, bit 1: there is
// an UPDATE.QLN), a u16 length n (little-endian), n bytes of DICT.QLN, and the
// rest as UPDATE.QLN. Every reader runs over the files; a read past the data
// may abandon an operation (the user answers Enter), nothing may crash, and
// lookupWord must agree with the designed scan, asked once or again.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "document/buffer.h"
#include "files/fileservices.h"
#include "platform/dosfiles.h"
#include "platform/headless.h"
#include "speller/dictionary.h"
#include "speller/speller_screen.h"
#include "startup/startup.h"

namespace {

namespace fs = std::filesystem;

host::HeadlessBackend* backend = nullptr;
fs::path folder;

void setUpOnce() {
    backend = new host::HeadlessBackend();
    host::useBackend(backend);
    std::random_device random;
    folder = fs::temp_directory_path() / ("qln-dictionary-fuzz-" + std::to_string(random()));
    fs::create_directories(folder);
    host::resetDosFiles();
    resetFiles();
    host::mapDrive(2, folder.string());
    if (!host::selectDrive(2)) {
        std::abort();
    }
    resetBufferRecords();
    std::atexit([] {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    });
}

void writeFile(const char* name, const uint8_t* data, size_t size) {
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Runs one reader; the user answers any message with Enter.
template <typename Reader>
void run(Reader reader) {
    backend->pushKey(host::KeyStroke{'\r', 0x1C});
    try {
        reader();
    } catch (const SpellerAbandoned&) {
    } catch (const host::KeysExhausted&) {
    }
    while (backend->keysLeft() > 0) {
        (void)host::readKeyStroke();
    }
}

void checkWord() {
    if (dictionaryCursor.word.length > MAX_WORD_LETTERS) {
        std::abort();
    }
}

void lookUp(const SpellerWord& key) {
    run([&] {
        const LookupResult fast = lookupWord(key);
        checkWord();
        // Whatever the file, the fast lookup answers as the designed scan:
        // it uses only stretches it checked, and the scan's otherwise.
        const LookupResult scan = lookupWordByScan(key);
        if (fast.found != scan.found || fast.source != scan.source ||
            (fast.source == WordSource::MAIN_DICTIONARY && fast.ordinal != scan.ordinal)) {
            std::abort();
        }
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (backend == nullptr) {
        setUpOnce();
    }
    if (size < 3) {
        return 0;
    }
    const uint8_t mode = data[0];
    size_t dictionarySize = static_cast<size_t>(data[1] | data[2] << 8);
    if (dictionarySize > size - 3) {
        dictionarySize = size - 3;
    }
    const uint8_t* dictionary = data + 3;
    const uint8_t* additions = dictionary + dictionarySize;
    const size_t additionsSize = size - 3 - dictionarySize;

    closeSpellerFiles();
    resetDictionary();
    writeFile("dict.qln", dictionary, dictionarySize);
    std::error_code ignored;
    fs::remove(folder / "update.qln", ignored);
    if (mode & 2) {
        writeFile("update.qln", additions, additionsSize);
    }
    keepDictionaryOnDisk = (mode & 1) != 0;

    uint8_t result = 1;
    run([&] { result = initialiseSpeller(); });
    if (result != 0) {
        return 0;
    }

    // Keys: fixed words, the words of the additions part, and their neighbours.
    static const char* const KEYS[] = {"AA", "ABLE", "BOOKS", "DON'T", "MIDDLE", "QUILLON", "ZZ", "ZYGOTE"};
    for (const char* k : KEYS) {
        lookUp(spellerWord(k));
    }
    size_t start = 0;
    for (size_t i = 0; i <= additionsSize && start < additionsSize; ++i) {
        if (i == additionsSize || additions[i] < 0x21) {
            if (i > start && i - start <= MAX_WORD_LETTERS) {
                SpellerWord key;
                key.length = static_cast<uint8_t>(i - start);
                for (size_t k = 0; k < key.length; ++k) {
                    const uint8_t b = additions[start + k];
                    key.letters[k] = (b >= 'a' && b <= 'z') ? static_cast<uint8_t>(b - 32) : b;
                }
                lookUp(key);
            }
            start = i + 1;
        }
    }
    for (uint8_t letter : {uint8_t{'A'}, uint8_t{'M'}, uint8_t{'Z'}, uint8_t{0x80}, mode}) {
        run([&] {
            positionAtLetter(letter);
            for (int n = 0; n < 300 && nextWord(); ++n) {
                checkWord();
            }
        });
    }
    for (uint16_t n : {uint16_t{0}, uint16_t{1}, uint16_t{17}, uint16_t{500}, uint16_t{0xFFFF}}) {
        run([&] {
            if (wordForOrdinal(n) && dictionaryCursor.ordinal != n) {
                std::abort();
            }
            checkWord();
        });
    }
    // Asked again after the cursor went elsewhere, the keys are answered
    // from what the first lookups kept: still the scan's answers.
    for (const char* k : KEYS) {
        lookUp(spellerWord(k));
    }
    run([&] {
        markFilesForReopen(ReopenKind::AFTER_DOS_SHELL);
        reopenDictionaryIfNeeded();
        reopenAdditionsIfNeeded();
        positionAtAnchor(spellerWord("MIDDLE"));
        for (int n = 0; n < 50 && nextStreamWord(); ++n) {
            checkWord();
        }
        while (readAdditionsWord()) {
            checkWord();
        }
    });
    return 0;
}
