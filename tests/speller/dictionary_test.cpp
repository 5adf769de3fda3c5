// The dictionary reader: DICT.QLN built by the supplied encoder (and by hand
// where the stream itself is the point), UPDATE.QLN, lookups, ordinals, the
// reopen rules and damaged files.
#include "speller/dictionary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "dictencoder.h"
#include "document/buffer.h"
#include "files/temp_drives.h"
#include "platform/headless.h"
#include "screen/output.h"
#include "screen/script.h"
#include "speller/speller_screen.h"

namespace {

namespace fs = std::filesystem;

const host::KeyStroke ENTER_KEY{'\r', 0x1C};
const host::KeyStroke ESC_KEY{0x1B, 0x01};

// Misspellings people make, none of them in the supplied word list.
const char* const MISSPELLINGS[] = {
    "ACCOMODATE", "RECIEVE",    "SEPERATE",    "DEFINATELY", "OCCURENCE",
    "TOMMOROW",   "WIERD",      "GOVERMENT",   "ARGUEMENT",  "BELEIVE",
    "EMBARASS",   "NECESSERY",  "ACHEIVE",     "EXISTANCE",  "FOURTY",
    "GAURD",      "HARRASS",    "INDEPENDANT", "LIASON",     "MILLENIUM",
    "OCCASSION",  "PERSISTANT", "REFERANCE",   "SUCESS",     "TRULEY",
    "UNTILL",     "WICH",       "THEIF",       "ALOT",       "BEGINING",
    "BUISNESS",   "CEMETARY",   "ENVIROMENT",  "GRAMMER",    "KNOWLEGE",
    "LENGHT",     "NOTICABLE",  "PARLIMENT",   "RELEVENT",   "TENDANCY",
    "VACCUUM",    "YATCH",      "ZZZZ",        "AAAA",       "QWERTYUIOPASDFGHJKLZXC",
};

// The stride asks the encoder for an anchor at every stride-th word. A failure is reported with
// EXPECT because ASSERT can only be used in functions that return nothing.
std::vector<uint8_t> encode(const std::vector<std::string>& words, size_t stride = 0) {
    std::vector<uint8_t> file;
    DictionaryStatistics stats;
    std::string error;
    EncoderOptions options;
    options.anchorStride = stride;
    EXPECT_TRUE(encodeDictionary(words, file, stats, error, options)) << error;
    return file;
}

// The order of the lines is kept, because the tests take the word at index i to have ordinal i +
// 1.
std::vector<std::string> readWordList(const fs::path& path) {
    std::vector<std::string> words;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        words.push_back(line);
    }
    return words;
}

bool isCommonWord(const std::string& word) {
    // A dictionary without words: only the built-in list can answer.
    return lookupWordByScan(spellerWord(word)).source == WordSource::COMMON_WORD;
}

class Dictionary : public testsupport::TempDrives {
protected:
    void SetUp() override {
        TempDrives::SetUp();
        host::useBackend(&backend);
        resetScreen();
        resetScriptState();
        resetBufferRecords();
        resetDictionary();
        resetSpellerScreen();
    }
    // The speller's files are closed before the base class takes its temporary drives down.
    void TearDown() override {
        closeSpellerFiles();
        resetDictionary();
        TempDrives::TearDown();
    }

    static void clearScreen() {
        for (int i = 0; i < host::SCREEN_CELLS; ++i) {
            host::videoMemory()[i] = host::Cell{' ', 0x07};
        }
    }
    // A fresh start of the speller, on a blank screen.
    void restart() {
        closeSpellerFiles();
        resetDictionary();
        clearScreen();
    }

    // The name is in small letters here and in capitals where the supplied dictionary is copied;
    // the speller has to find both.
    void writeDictionary(const std::vector<uint8_t>& bytes) {
        writeHostFile(driveC / "dict.qln", std::string(bytes.begin(), bytes.end()));
    }
    void writeAdditions(const std::string& text) { writeHostFile(driveC / "update.qln", text); }

    // The on-disk choice is set before the call because initialiseSpeller decides there whether to
    // load the file into memory. The result is 0 when the dictionary can be used.
    uint8_t initialiseWith(const std::vector<std::string>& words, bool inMemory, size_t stride = 0) {
        writeDictionary(encode(words, stride));
        keepDictionaryOnDisk = !inMemory;
        return initialiseSpeller();
    }

    // lookupWord and the plain scan must agree on the answer and the ordinal.
    void expectSameAnswers(const std::string& word) {
        // Ordinals are compared only for words of the main dictionary, since words from the other
        // sources are not numbered. A failed ASSERT leaves just this helper, so the calling loop
        // goes on to its next word.
        const LookupResult fast = lookupWord(spellerWord(word));
        const LookupResult scan = lookupWordByScan(spellerWord(word));
        ASSERT_EQ(fast.found, scan.found) << word;
        ASSERT_EQ(fast.source, scan.source) << word;
        if (fast.source == WordSource::MAIN_DICTIONARY) {
            ASSERT_EQ(fast.ordinal, scan.ordinal) << word;
        }
    }

    // A lookup's answer, or that it could not read the dictionary (its
    // message is answered with Enter).
    struct Answer {
        bool read;
        LookupResult result;
    };
    template <class Lookup>
    Answer answerOf(Lookup lookup, const std::string& key) {
        backend.pushKey(ENTER_KEY);
        Answer a{false, {}};
        try {
            a.result = lookup(spellerWord(key));
            a.read = true;
        } catch (const SpellerAbandoned&) {
        }
        while (backend.keysLeft() > 0) (void)host::readKeyStroke();
        return a;
    }
    // lookupWord answers as the designed scan does, a failed read included.
    ::testing::AssertionResult answersAsTheScan(const std::string& key) {
        const Answer fast = answerOf(lookupWord, key);
        const Answer scan = answerOf(lookupWordByScan, key);
        if (fast.read != scan.read) {
            return ::testing::AssertionFailure() << key << ": read " << fast.read << ", the scan " << scan.read;
        }
        if (fast.read && (fast.result.found != scan.result.found || fast.result.source != scan.result.source ||
                          (fast.result.source == WordSource::MAIN_DICTIONARY &&
                           fast.result.ordinal != scan.result.ordinal))) {
            return ::testing::AssertionFailure()
                   << key << ": found " << fast.result.found << " ordinal " << fast.result.ordinal << ", the scan "
                   << scan.result.found << " ordinal " << scan.result.ordinal;
        }
        return ::testing::AssertionSuccess();
    }

    host::HeadlessBackend backend;
};

// ---- words and their order ----

TEST(CompareWords, UnsignedBytesThenLength) {
    struct Case {
        std::string a, b;
        WordOrder order;
    };
    // The apostrophe (27 hex) sorts before the letters, so DON'T comes before DONE. The byte 80
    // hex must come after Z, which would fail if bytes were compared as signed numbers. When one
    // word begins with the other, the shorter is less.
    const Case cases[] = {
        {"AB", "ABC", WordOrder::LESS},     {"ABC", "AB", WordOrder::GREATER},  {"B", "AZ", WordOrder::GREATER},
        {"DON'T", "DONE", WordOrder::LESS}, {"SAME", "SAME", WordOrder::EQUAL}, {"\x80", "Z", WordOrder::GREATER},
        {"", "A", WordOrder::LESS},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compareWords(spellerWord(c.a), spellerWord(c.b)), c.order) << c.a << " " << c.b;
    }
}

TEST_F(Dictionary, OneLetterAndCommonWordsNeedNoDictionary) {
    // No dictionary was ever opened: any file access would fail and abandon.
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const LookupResult r = lookupWord(spellerWord(std::string(1, letter)));
        EXPECT_TRUE(r.found && r.source == WordSource::ONE_LETTER) << letter;
    }
    for (const char* word : {"ABOUT", "THE", "YOUR", "USUALLY", "SOMETHING", "PARTS"}) {
        const LookupResult r = lookupWord(spellerWord(word));
        EXPECT_TRUE(r.found && r.source == WordSource::COMMON_WORD) << word;
    }
    // THEE begins with THE, which is in the built-in list, so a match on the first letters alone
    // must not count.
    EXPECT_FALSE(isCommonWord("THEE"));
    EXPECT_FALSE(isCommonWord("ABOVEX"));
    // The message about a dictionary that cannot be found beeps, so a silent run also shows that
    // no lookup got as far as that message.
    EXPECT_EQ(backend.bells(), 0u);
}

// ---- the supplied dictionary ----

class SuppliedDictionary : public Dictionary, public ::testing::WithParamInterface<bool> {};

TEST_P(SuppliedDictionary, EveryWordIsFoundWithItsOrdinalAndMisspellingsAreNot) {
    const char* built = std::getenv("QLN_BINARY_DIR");
    ASSERT_NE(built, nullptr);
    const fs::path dict = fs::path(built) / "share/quillon/DICT.QLN";
    // The list in the build directory has one word a line in dictionary order, which is what ties
    // the index in the loop below to the ordinal.
    const std::vector<std::string> words = readWordList(fs::path(built) / "tools/dict-words.txt");
    // An empty or cut list would let the loop pass without testing anything.
    ASSERT_GT(words.size(), 60000u);
    fs::copy_file(dict, driveC / "DICT.QLN");
    keepDictionaryOnDisk = !GetParam();
    ASSERT_EQ(initialiseSpeller(), 0);
    EXPECT_EQ(spellerFiles.loadedIntoMemory, GetParam());
    ASSERT_TRUE(fineIndexReady());

    for (size_t i = 0; i < words.size(); ++i) {
        const LookupResult r = lookupWord(spellerWord(words[i]));
        ASSERT_TRUE(r.found) << words[i];
        // One-letter and common words are answered before the dictionary is read, so they bring no
        // ordinal and do not move the cursor to themselves.
        if (r.source != WordSource::ONE_LETTER && r.source != WordSource::COMMON_WORD) {
            ASSERT_EQ(r.source, WordSource::MAIN_DICTIONARY) << words[i];
            ASSERT_EQ(r.ordinal, i + 1) << words[i];
            // A successful lookup leaves the cursor on the word it found.
            ASSERT_EQ(wordText(dictionaryCursor.word), words[i]);
        }
    }
    for (const char* word : MISSPELLINGS) {
        EXPECT_FALSE(lookupWord(spellerWord(word)).found) << word;
        EXPECT_FALSE(lookupWordByScan(spellerWord(word)).found) << word;
    }
    // Ordinals lead back to their words, at both ends and between.
    for (size_t n : {size_t{1}, size_t{2}, words.size() / 3, words.size() - 1, words.size()}) {
        ASSERT_TRUE(wordForOrdinal(static_cast<uint16_t>(n))) << n;
        EXPECT_EQ(wordText(dictionaryCursor.word), words[n - 1]);
    }
    // Ordinals run from 1 to the number of words; 0 and one past the last are refused.
    EXPECT_FALSE(wordForOrdinal(0));
    EXPECT_FALSE(wordForOrdinal(static_cast<uint16_t>(words.size() + 1)));
}

TEST_F(Dictionary, TheSuppliedWordsAreRealWordsAndNames) {
    const char* built = std::getenv("QLN_BINARY_DIR");
    ASSERT_NE(built, nullptr);
    fs::copy_file(fs::path(built) / "share/quillon/DICT.QLN", driveC / "DICT.QLN");
    ASSERT_EQ(initialiseSpeller(), 0);
    // Contractions, names, places and capitalised words pass.
    for (const char* word : {"DON'T", "WASN'T", "ANN", "JONES", "LONDON", "LARRY", "GEORGE", "LINUX", "OCCURRED"}) {
        EXPECT_TRUE(lookupWord(spellerWord(word)).found) << word;
    }
    // Fragments that are only abbreviations, and element symbols, are flagged.
    for (const char* word : {"NT", "UN", "OT", "AR", "AG", "TH", "HZ"}) {
        EXPECT_FALSE(lookupWord(spellerWord(word)).found) << word;
    }
}

TEST_F(Dictionary, EveryOrdinalLeadsToItsWordInAnyOrder) {
    // The thesaurus names its synonyms by ordinals and asks for them in
    // ascending order, after lookups that leave the cursor anywhere.
    const char* built = std::getenv("QLN_BINARY_DIR");
    ASSERT_NE(built, nullptr);
    const std::vector<std::string> words = readWordList(fs::path(built) / "tools/dict-words.txt");
    fs::copy_file(fs::path(built) / "share/quillon/DICT.QLN", driveC / "DICT.QLN");
    ASSERT_EQ(initialiseSpeller(), 0);
    for (size_t step = 1; step <= 64; step *= 2) {
        for (size_t n = 1; n <= words.size(); n += step) {
            ASSERT_TRUE(wordForOrdinal(static_cast<uint16_t>(n))) << n;
            ASSERT_EQ(wordText(dictionaryCursor.word), words[n - 1]) << "ordinal " << n << ", step " << step;
            if (n % 97 == 0) (void)lookupWord(spellerWord(words[(n * 31) % words.size()]));
        }
    }
}

// Bool supplies false and true, so the whole test runs once with the dictionary read from disk and
// once from memory.
INSTANTIATE_TEST_SUITE_P(InMemoryAndOnDisk, SuppliedDictionary, ::testing::Bool());

TEST_F(Dictionary, TheFastLookupGivesTheScansAnswersOnEveryWordAndOnNonWords) {
    const char* built = std::getenv("QLN_BINARY_DIR");
    ASSERT_NE(built, nullptr);
    const std::vector<std::string> words = readWordList(fs::path(built) / "tools/dict-words.txt");
    fs::copy_file(fs::path(built) / "share/quillon/DICT.QLN", driveC / "DICT.QLN");
    writeAdditions("QUILLON\r\nAAAAB\r\nZZZZZZ\r\n\x1A");
    ASSERT_EQ(initialiseSpeller(), 0);
    // In no order, so that the stretches are checked a part at a time, as
    // each lookup needs them, and every answer asked twice.
    std::vector<std::string> shuffled = words;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(19));
    for (const std::string& w : shuffled) {
        expectSameAnswers(w);
        // Near misses at every place in the stream: a letter more, a letter less.
        expectSameAnswers(w + "Q");
        expectSameAnswers(w.substr(0, w.size() - 1));
        expectSameAnswers(w);
    }
    EXPECT_TRUE(fineIndexReady());
    for (const char* w : MISSPELLINGS) {
        expectSameAnswers(w);
    }
    for (const char* w : {"QUILLON", "AAAAB", "ZZZZZZ"}) {
        const LookupResult r = lookupWord(spellerWord(w));
        EXPECT_TRUE(r.found && r.source == WordSource::ADDITIONS) << w;
    }
}

// ---- small dictionaries ----

const std::vector<std::string> SMALL_WORDS = {
    "ABLE",   "ACE",  "ACHE",   "ACHED",   "ACHES", "ACHING", "BAKE", "BAKED", "BAKER", "BAKERS",  "BAKES",
    "BAKING", "BOOK", "BOOKED", "BOOKING", "BOOKS", "CAT",    "CATS", "DON'T", "DONE",  "O'CLOCK", "ZEBRA"};

TEST_F(Dictionary, AnchorWordsAndKeysAroundThemAreFoundAtEveryAnchorSpacing) {
    writeAdditions("ABACUS\r\n\x1A");  // before the first anchor, only in the additions
    for (size_t stride = 1; stride <= 5; ++stride) {
        for (bool inMemory : {false, true}) {
            SCOPED_TRACE("stride " + std::to_string(stride) + (inMemory ? " in memory" : " on disk"));
            ASSERT_EQ(initialiseWith(SMALL_WORDS, inMemory, stride), 0);
            // The division rounds up, because the first word is an anchor and the last group may
            // be short: 22 words at stride 5 give (22 + 4) / 5 = 5 anchors.
            EXPECT_EQ(anchorCount(), (SMALL_WORDS.size() + stride - 1) / stride);
            for (size_t i = 0; i < SMALL_WORDS.size(); ++i) {
                const LookupResult r = lookupWord(spellerWord(SMALL_WORDS[i]));
                // Every word must come from the main dictionary, so a word of the built-in common
                // list cannot be added to SMALL_WORDS without breaking this check.
                EXPECT_TRUE(r.found && r.source == WordSource::MAIN_DICTIONARY) << SMALL_WORDS[i];
                EXPECT_EQ(r.ordinal, i + 1) << SMALL_WORDS[i];
                expectSameAnswers(SMALL_WORDS[i]);
            }
            // These keys fall before the first word, after the last, between neighbours, and one
            // letter short of or beyond real words. Each is a place where a search might start at
            // the wrong anchor or stop too early.
            for (const char* w : {"AA", "ABACUS", "ABL", "ACHER", "BOOKSS", "CA", "DON'", "ZEBRAS", "ZZ"}) {
                expectSameAnswers(w);
            }
            EXPECT_TRUE(lookupWord(spellerWord("ABACUS")).found);
            EXPECT_FALSE(lookupWord(spellerWord("AA")).found);
            EXPECT_FALSE(lookupWord(spellerWord("ZZ")).found);
        }
    }
}

TEST_F(Dictionary, TheScanPassesAOneLetterWordAtASectionStart) {
    // With the only anchor on AZURE, a lookup of BAD reads the word B first:
    // a one-letter word must not be taken to have passed BA.. by whatever
    // letter the longer word before it left in the buffer.
    ASSERT_EQ(initialiseWith({"AZURE", "B", "BAD", "BADGE", "BE"}, true, 10), 0);
    // B itself is not looked up, since any single letter is answered without the dictionary and
    // would show nothing about the scan.
    for (const char* w : {"BAD", "BADGE", "BE"}) {
        EXPECT_TRUE(lookupWordByScan(spellerWord(w)).found) << w;
        EXPECT_TRUE(lookupWord(spellerWord(w)).found) << w;
    }
}

TEST_F(Dictionary, SuffixWordsDecodeFromAHandWrittenStream) {
    // BOOK spelled out, BOOKED as drop 0 + "ED", then two empty words: drop 2
    // gives BOOKING and drop 3 gives BOOKS; the stream ends after BOOKS.
    std::vector<uint8_t> file(DICT_HEADER_SIZE, 0);
    uint8_t table[CODE_TABLE_SIZE];
    for (int i = 0; i < CODE_TABLE_SIZE; ++i) {
        // Every code not assigned below stands for the end of the stream.
        table[i] = END_SYMBOL;
    }
    // The place of a symbol in this table is the code written for it. The table holds drop counts
    // as well as letters, so each symbol used in the stream must appear here.
    const uint8_t used[] = {0, 2, 3, RESTART_DROP, 'B', 'O', 'K', 'E', 'D', END_SYMBOL};
    for (size_t i = 0; i < sizeof used; ++i) {
        table[i] = used[i];
    }
    auto index = [&](uint8_t symbol) {
        for (unsigned i = 0; i < CODE_TABLE_SIZE; ++i) {
            if (table[i] == symbol) return i;
        }
        // Not reached for this stream, whose symbols are all in the table. The value must be
        // unsigned like the loop's i, or the lambda's return type could not be deduced.
        return 0u;
    };
    std::copy(table, table + CODE_TABLE_SIZE, file.begin() + DICT_CODE_TABLE_OFFSET);
    NibbleWriter writer(file);
    const uint32_t start = writer.position();
    uint32_t afterBook = 0;
    // After the restart BOOK is spelled out. Drop 2 cuts BOOKED back to BOOK, and with no letters
    // following the reader supplies ING; drop 3 cuts BOOKING back to BOOK and supplies S. The
    // choice of ending therefore rests on the drop count alone.
    const uint8_t stream[] = {RESTART_DROP, 'B', 'O', 'O', 'K', 0, 'E', 'D', 2, 3, END_SYMBOL};
    for (size_t i = 0; i < sizeof stream; ++i) {
        // Index 5 is the drop count that opens BOOKED, so this is the position directly after the
        // anchor word, where reading goes on from an anchor.
        if (i == 5) afterBook = writer.position();
        writer.putIndex(index(stream[i]));
    }
    file[DICT_LETTERS_OFFSET] = 'B';
    // Slot 0 is the section for B; the others are marked as having no letter, so only B can be
    // positioned at.
    for (int i = 1; i < LETTER_SECTION_COUNT; ++i) file[DICT_LETTERS_OFFSET + i] = NO_LETTER;
    storeU32(file, DICT_SECTION_STARTS_OFFSET, start);
    // The anchors follow the stream, so their offset is the file size now. This has to come after
    // the last symbol is written and before the anchor record is added.
    storeU32(file, DICT_ANCHOR_OFFSET_FIELD, static_cast<uint32_t>(file.size()));
    const std::string anchor = "\r\nBOOK ";
    file.insert(file.end(), anchor.begin(), anchor.end());
    // Three bytes of position, lowest first, then two bytes of ordinal. The file is so small that
    // the third position byte is 0, and the ordinal 1 makes BOOK the first word.
    const uint8_t payload[] = {static_cast<uint8_t>(afterBook), static_cast<uint8_t>(afterBook >> 8), 0, 1, 0};
    file.insert(file.end(), payload, payload + sizeof payload);
    file.push_back(TEXT_END_BYTE);
    writeDictionary(file);
    keepDictionaryOnDisk = true;
    ASSERT_EQ(initialiseSpeller(), 0);

    positionAtLetter('B' | 0x80);  // bit 7 does not matter
    std::vector<std::string> decoded;
    while (nextStreamWord()) {
        decoded.emplace_back(wordText(dictionaryCursor.word));
    }
    EXPECT_EQ(decoded, (std::vector<std::string>{"BOOK", "BOOKED", "BOOKING", "BOOKS"}));
    // The anchor gives BOOK the ordinal 1, and the three words read after it bring BOOKS to 4.
    EXPECT_EQ(lookupWord(spellerWord("BOOKS")).ordinal, 4);
    EXPECT_TRUE(fineIndexReady());
}

TEST_F(Dictionary, TheEncoderLeavesSuffixWordsImplicit) {
    std::vector<uint8_t> file;
    DictionaryStatistics stats;
    std::string error;
    ASSERT_TRUE(encodeDictionary({"BOOK", "BOOKED", "BOOKING", "BOOKS", "CAT", "CATS"}, file, stats, error));
    EXPECT_EQ(stats.implicitSuffixWords, 3u);  // BOOKING, BOOKS, and CATS, the last word
    writeDictionary(file);
    ASSERT_EQ(initialiseSpeller(), 0);
    positionAtLetter('B');
    std::vector<std::string> decoded;
    while (nextStreamWord()) {
        decoded.emplace_back(wordText(dictionaryCursor.word));
    }
    // Reading starts at B but runs on into the section for C, so the sections are only entry
    // points into one continuous stream.
    EXPECT_EQ(decoded, (std::vector<std::string>{"BOOK", "BOOKED", "BOOKING", "BOOKS", "CAT", "CATS"}));
}

TEST(WordLists, NormalisingKeepsDictionaryWordsOnly) {
    // Apple with its carriage return and apple become one entry. Possessives, the accented word,
    // the hyphenated one, the one with a leading apostrophe, the empty line and the 23 letters are
    // dropped, while 22 letters and inner apostrophes are kept. The result is sorted in capitals.
    const std::vector<std::string> lines = {"zebra",
                                            "Apple\r",
                                            "don't",
                                            "aardvark's",
                                            "cats'",
                                            "café",
                                            "e-mail",
                                            "'tis",
                                            "x",
                                            "apple",
                                            "",
                                            "o'clock",
                                            std::string(23, 'a'),
                                            std::string(22, 'b')};
    EXPECT_EQ(normaliseWordList(lines),
              (std::vector<std::string>{"APPLE", std::string(22, 'B'), "DON'T", "O'CLOCK", "X", "ZEBRA"}));
    std::vector<uint8_t> file;
    DictionaryStatistics stats;
    std::string error;
    // The encoder does not repair its input: words out of order, in small letters or of 23 letters
    // make it fail, so a list has to be normalised first.
    EXPECT_FALSE(encodeDictionary({"B", "A"}, file, stats, error));
    EXPECT_FALSE(encodeDictionary({"lower"}, file, stats, error));
    EXPECT_FALSE(encodeDictionary(std::vector<std::string>(1, std::string(23, 'A')), file, stats, error));
}

// ---- sequential access and the additions ----

TEST_F(Dictionary, ScanRunsThroughTheDictionaryThenTheAdditions) {
    // The additions are read leniently: blanks and tabs around a word, mixed case, a bare line
    // feed, and a last line with neither line end nor end byte.
    writeAdditions("  quillon\t\r\nZeBrAfIsH\n" + std::string(30, 'X') + "\r\nYAK");  // no 0x1A at the end
    ASSERT_EQ(initialiseWith(SMALL_WORDS, false, 4), 0);

    positionAtLetter('O');
    std::vector<std::string> seen;
    while (nextWord()) {
        seen.emplace_back(wordText(dictionaryCursor.word));
    }
    // Decoding runs on across sections; the 30-letter line is no word.
    EXPECT_EQ(seen, (std::vector<std::string>{"O'CLOCK", "ZEBRA", "QUILLON", "ZEBRAFISH", "YAK"}));
    EXPECT_EQ(dictionaryCursor.scanState, ScanState::FINISHED);
    // Once finished, the scan stays finished until it is positioned again.
    EXPECT_FALSE(nextWord());

    positionAtLetter('Q');  // no section: straight to the additions
    EXPECT_EQ(dictionaryCursor.scanState, ScanState::SWITCH_TO_ADDITIONS);
    ASSERT_TRUE(nextWord());
    EXPECT_EQ(wordText(dictionaryCursor.word), "QUILLON");

    for (const char* w : {"QUILLON", "ZEBRAFISH", "YAK"}) {
        const LookupResult r = lookupWord(spellerWord(w));
        EXPECT_TRUE(r.found && r.source == WordSource::ADDITIONS) << w;
    }
    // The 30-letter line must not be cut to its first 22 letters and taken as a word.
    EXPECT_FALSE(lookupWord(spellerWord(std::string(22, 'X'))).found);
}

TEST_F(Dictionary, TheEndByteOfTheAdditionsStaysUnread) {
    writeAdditions("ONE\r\n\x1ATWIG\r\n");
    ASSERT_EQ(initialiseWith(SMALL_WORDS, true), 0);
    // The dictionary has no section for Q, which is the short way to begin reading at the
    // additions.
    positionAtLetter('Q');
    ASSERT_TRUE(nextWord());
    EXPECT_EQ(wordText(dictionaryCursor.word), "ONE");
    EXPECT_FALSE(readAdditionsWord());
    EXPECT_FALSE(readAdditionsWord());  // still at the 0x1A, not past it
    ASSERT_TRUE(rewindAdditions());
    ASSERT_TRUE(readAdditionsWord());
    EXPECT_EQ(wordText(dictionaryCursor.word), "ONE");
    // TWIG stands behind the end byte, so it does not belong to the additions even though the file
    // contains it.
    EXPECT_FALSE(lookupWord(spellerWord("TWIG")).found);
}

// ---- loading into memory ----

TEST_F(Dictionary, LoadingIntoMemoryShowsItsMessageUnlessKeptOnDisk) {
    ASSERT_EQ(initialiseWith(SMALL_WORDS, true), 0);
    EXPECT_TRUE(spellerFiles.loadedIntoMemory);
    EXPECT_EQ(backend.snapshot().rowText(2).substr(0, 21), "LOADING DICTIONARY...");

    // The restart also blanks the screen, so the message of the first load cannot still be there
    // when the second check looks for it.
    restart();
    ASSERT_EQ(initialiseWith(SMALL_WORDS, false), 0);
    EXPECT_FALSE(spellerFiles.loadedIntoMemory);
    EXPECT_EQ(backend.snapshot().rowText(2).find("LOADING"), std::string::npos);
}

TEST_F(Dictionary, AFileOfWholeLoadBlocksLoadsWhole) {
    // The lengths are exactly one block, exactly two, and two plus a single byte. They try the
    // loader where the file ends on a block boundary and where the last block holds one byte.
    for (size_t length : {size_t{LOAD_BLOCK_SIZE}, size_t{2} * LOAD_BLOCK_SIZE, size_t{2} * LOAD_BLOCK_SIZE + 1}) {
        std::vector<uint8_t> file = encode(SMALL_WORDS);
        // Were the file already longer, the resize would cut it instead of filling it up.
        ASSERT_LT(file.size(), length);
        file.resize(length, 0x55);  // after the anchor section's 0x1A: not read
        writeDictionary(file);
        restart();
        keepDictionaryOnDisk = false;
        ASSERT_EQ(initialiseSpeller(), 0) << length;
        EXPECT_TRUE(spellerFiles.loadedIntoMemory);
        EXPECT_EQ(spellerFiles.memoryLength, length);
        EXPECT_TRUE(lookupWord(spellerWord("ZEBRA")).found);
    }
}

TEST_F(Dictionary, WithoutFreeMemoryTheDictionaryStaysOnDiskSilently) {
    // 128 KB leaves 3,006 paragraphs above the small document block.
    setenv("QLN_MEMORY_KB", "128", 1);
    // The memory size is taken from the environment at this call. The variable can be removed
    // directly afterwards, so that the second call at the end returns to the usual value.
    host::readMachineFacts();
    unsetenv("QLN_MEMORY_KB");
    resetBufferRecords(DOC_CAPACITY_SMALL);
    // A paragraph is 16 bytes, so the first file of 48,096 bytes fills the free memory exactly and
    // the second is one paragraph too large.
    for (size_t length : {size_t{3006 * 16}, size_t{3007 * 16}}) {
        std::vector<uint8_t> file = encode(SMALL_WORDS);
        file.resize(length, 0);
        writeDictionary(file);
        restart();
        // The result is 0 in both cases: staying on disk is a normal outcome, and only the message
        // and the flag differ.
        ASSERT_EQ(initialiseSpeller(), 0);
        const bool fits = length == 3006 * 16;
        EXPECT_EQ(spellerFiles.loadedIntoMemory, fits) << length;
        EXPECT_EQ(backend.snapshot().rowText(2).find("LOADING") != std::string::npos, fits) << length;
        EXPECT_TRUE(lookupWord(spellerWord("ZEBRA")).found);
    }
    // The machine facts are shared by the whole program and would otherwise stay at 128 KB for the
    // tests that follow.
    host::readMachineFacts();
}

// ---- reopening ----

// A word asked again is answered from what the first lookup found, as long
// as the files stay the same: other additions after a dialog (another disk)
// or another dictionary at a new start are read again.
TEST_F(Dictionary, AnswersAreKeptOnlyWhileTheFilesStayTheSame) {
    const char* const asked[] = {"ABACUS", "QUIRK", "BOOKS", "ZEBRA", "BOOKSS", "AB"};
    auto askTwice = [&] {
        for (int round = 0; round < 2; ++round) {
            for (const char* w : asked) expectSameAnswers(w);
        }
    };
    for (bool inMemory : {true, false}) {
        SCOPED_TRACE(inMemory ? "in memory" : "on disk");
        restart();
        writeAdditions("ABACUS\r\n\x1A");
        ASSERT_EQ(initialiseWith(SMALL_WORDS, inMemory, 3), 0);
        askTwice();
        EXPECT_EQ(lookupWord(spellerWord("ABACUS")).source, WordSource::ADDITIONS);
        EXPECT_FALSE(lookupWord(spellerWord("QUIRK")).found);

        writeAdditions("QUIRK\r\n\x1A");
        markFilesForReopen(ReopenKind::BEFORE_WAITING_FOR_USER);
        reopenDictionaryIfNeeded();
        askTwice();
        EXPECT_FALSE(lookupWord(spellerWord("ABACUS")).found);
        EXPECT_EQ(lookupWord(spellerWord("QUIRK")).source, WordSource::ADDITIONS);
        EXPECT_EQ(lookupWord(spellerWord("BOOKS")).ordinal, 16);

        writeDictionary(encode({"ABLE", "BOOKSS", "QUIRK", "ZEBRA"}, 2));
        ASSERT_EQ(initialiseSpeller(), 0);
        askTwice();
        EXPECT_FALSE(lookupWord(spellerWord("BOOKS")).found);
        EXPECT_EQ(lookupWord(spellerWord("BOOKSS")).ordinal, 2);
        EXPECT_EQ(lookupWord(spellerWord("QUIRK")).source, WordSource::MAIN_DICTIONARY);
    }
}

TEST_F(Dictionary, MarkingForReopenDependsOnWhereTheDictionaryIs) {
    struct Case {
        ReopenKind kind;
        bool inMemory;
        uint8_t flags;
    };
    // A dictionary in memory is not needed from disk before a wait, so its file is left out there.
    // After the DOS shell the file is reopened in either case, and a copy in memory must be loaded
    // again too.
    const Case cases[] = {
        {ReopenKind::AFTER_DOS_SHELL, true, REOPEN_DICT | REOPEN_UPDATE | REOPEN_THES | RELOAD_MEMORY},
        {ReopenKind::AFTER_DOS_SHELL, false, REOPEN_DICT | REOPEN_UPDATE | REOPEN_THES},
        {ReopenKind::BEFORE_WAITING_FOR_USER, true, REOPEN_UPDATE | REOPEN_THES},
        {ReopenKind::BEFORE_WAITING_FOR_USER, false, REOPEN_DICT | REOPEN_UPDATE | REOPEN_THES},
    };
    for (const Case& c : cases) {
        // The state is set by hand and the flags cleared, so each case shows only the bits that
        // its own call adds; no file is opened.
        spellerFiles.loadedIntoMemory = c.inMemory;
        spellerFiles.reopenFlags = 0;
        markFilesForReopen(c.kind);
        EXPECT_EQ(spellerFiles.reopenFlags, c.flags);
    }
}

TEST_F(Dictionary, AfterTheDosShellTheDictionaryIsReopenedAndLoadedAgain) {
    ASSERT_EQ(initialiseWith(SMALL_WORDS, true), 0);
    clearScreen();
    // The first start ran without this file, so finding its word later depends on the reopening.
    writeAdditions("QUILLON\r\n\x1A");  // appeared while the user was away
    markFilesForReopen(ReopenKind::AFTER_DOS_SHELL);
    reopenDictionaryIfNeeded();
    // Only the dictionary is dealt with here; the additions keep their flag until a lookup reaches
    // them.
    EXPECT_EQ(spellerFiles.reopenFlags, REOPEN_UPDATE | REOPEN_THES);
    EXPECT_EQ(backend.snapshot().rowText(2).substr(0, 21), "LOADING DICTIONARY...");
    EXPECT_TRUE(spellerFiles.loadedIntoMemory);
    EXPECT_TRUE(lookupWord(spellerWord("BAKER")).found);
    const LookupResult r = lookupWord(spellerWord("QUILLON"));
    EXPECT_TRUE(r.found && r.source == WordSource::ADDITIONS);
    // BAKER was answered by the dictionary, and QUILLON went on to the additions, which opened
    // them and cleared their flag. The remaining flag is not touched by looking up words.
    EXPECT_EQ(spellerFiles.reopenFlags, REOPEN_THES);
}

TEST_F(Dictionary, AMissingDictionaryOnReopenAbandonsWithTheMessage) {
    ASSERT_EQ(initialiseWith(SMALL_WORDS, false), 0);
    fs::remove(driveC / "dict.qln");
    markFilesForReopen(ReopenKind::BEFORE_WAITING_FOR_USER);
    // The second round needs no new marking, because a failed reopening leaves the flag set.
    for (const host::KeyStroke& answer : {ESC_KEY, ENTER_KEY}) {
        backend.pushKeys({{'x', 0x2D}, answer});  // another key first: it beeps
        const unsigned bells = backend.bells();
        try {
            reopenDictionaryIfNeeded();
            FAIL() << "the reopen did not fail";
        } catch (const SpellerAbandoned& abandoned) {
            EXPECT_EQ(abandoned.escPressed, answer.scan == ESC_KEY.scan);
        }
        // One beep comes with the message and one with the x, which is not accepted as an answer.
        EXPECT_EQ(backend.bells(), bells + 2);
        const std::string message = "CANNOT FIND DICTIONARY. PRESS \x11\xC4\xD9 TO CONTINUE.  ";
        // The message takes the whole row: what follows it is blank up to column 80.
        EXPECT_EQ(backend.snapshot().rowText(2), message + std::string(80 - message.size(), ' '));
        EXPECT_TRUE(spellerFiles.reopenFlags & REOPEN_DICT);  // tried again next time
    }
}

// ---- damaged files ----

struct Damage {
    const char* name;
    // The entries are lambdas without captures, which convert to a plain function pointer. Each
    // changes a freshly encoded file in place.
    void (*apply)(std::vector<uint8_t>& file);
    uint8_t result;  // of initialiseSpeller
    bool message;    // the cannot-find message before the result
};

// The offset is stored with its lowest byte first. A damage that cuts or extends the file calls
// this while the header is still intact.
uint32_t anchorOffsetOf(const std::vector<uint8_t>& file) {
    return static_cast<uint32_t>(file[DICT_ANCHOR_OFFSET_FIELD] | file[DICT_ANCHOR_OFFSET_FIELD + 1] << 8 |
                                 file[DICT_ANCHOR_OFFSET_FIELD + 2] << 16 | file[DICT_ANCHOR_OFFSET_FIELD + 3] << 24);
}

// Result 1 stands where the header or the anchor section cannot be read. The damages with result 0
// touch the code table, the sections, the positions or the stream; the start does not notice them,
// so the readers must cope with them later.
const Damage DAMAGES[] = {
    {"shorter than one header read", [](std::vector<uint8_t>& f) { f.resize(100); }, 1, false},
    {"cut inside the header", [](std::vector<uint8_t>& f) { f.resize(0x0D0); }, 1, false},
    {"anchor offset past the end", [](std::vector<uint8_t>& f) { storeU32(f, DICT_ANCHOR_OFFSET_FIELD, 0x7FFFFFF0); },
     1, true},
    {"anchor section without 0x1A", [](std::vector<uint8_t>& f) { f.pop_back(); }, 1, true},
    {"anchor section cut in a payload", [](std::vector<uint8_t>& f) { f.resize(anchorOffsetOf(f) + 8); }, 1, true},
    {"anchor word too long", [](std::vector<uint8_t>& f) { f.insert(f.begin() + anchorOffsetOf(f), 30, 'Q'); }, 1,
     false},
    {"no anchors at all",
     [](std::vector<uint8_t>& f) {
         f.resize(anchorOffsetOf(f));
         f.push_back(TEXT_END_BYTE);
     },
     1, false},
    {"code index of 64 and more",
     [](std::vector<uint8_t>& f) {
         std::fill(f.begin() + DICT_HEADER_SIZE + 4, f.begin() + DICT_HEADER_SIZE + 12, 0xFF);
     },
     0, false},
    {"code table of end symbols",
     [](std::vector<uint8_t>& f) {
         std::fill(f.begin() + DICT_CODE_TABLE_OFFSET, f.begin() + DICT_CODE_TABLE_OFFSET + CODE_TABLE_SIZE,
                   END_SYMBOL);
     },
     0, false},
    {"section starts past the end",
     [](std::vector<uint8_t>& f) {
         // So near the top of 32 bits that adding 16 would wrap round to 0, so a limit check that
         // adds first could be passed by mistake.
         for (int i = 0; i < LETTER_SECTION_COUNT; ++i) storeU32(f, DICT_SECTION_STARTS_OFFSET + 4 * i, 0xFFFFFFF0);
     },
     0, false},
    {"section letters all 0",
     [](std::vector<uint8_t>& f) {
         std::fill(f.begin() + DICT_LETTERS_OFFSET, f.begin() + DICT_LETTERS_OFFSET + LETTER_SECTION_COUNT, 0);
     },
     0, false},
    {"anchor positions past the end",
     [](std::vector<uint8_t>& f) {
         // Each record: word, blank, 3 position bytes, 2 ordinal bytes, CR LF.
         for (size_t i = anchorOffsetOf(f); i + 1 < f.size(); ++i) {
             if (f[i] == ' ') {
                 // This is the highest of the three position bytes, so every position becomes at
                 // least 7F0000 hex, far beyond this small file.
                 f[i + 3] = 0x7F;
                 // Seven here and one from the loop lead from the blank over five payload bytes,
                 // CR and LF to the next word. Without the jump a payload byte of 20 hex would be
                 // taken for a blank.
                 i += 7;
             }
         }
     },
     0, false},
    {"stream of random bytes",
     [](std::vector<uint8_t>& f) {
         // The fixed start value gives the same bytes in every run, so a failure can be repeated.
         // The multiplication wraps at 32 bits, which is defined for unsigned numbers.
         uint32_t x = 12345;
         for (size_t i = DICT_HEADER_SIZE; i < anchorOffsetOf(f); ++i) {
             x = x * 1103515245 + 12345;
             f[i] = static_cast<uint8_t>(x >> 16);
         }
     },
     0, false},
};

TEST_F(Dictionary, DamagedDictionariesAreRefusedOrReadSafely) {
    std::vector<std::string> probes = SMALL_WORDS;
    probes.insert(probes.end(), {"AA", "BOOKSS", "ZZ", "QUIRK"});
    for (const Damage& d : DAMAGES) {
        for (bool inMemory : {false, true}) {
            SCOPED_TRACE(std::string(d.name) + (inMemory ? " in memory" : " on disk"));
            std::vector<uint8_t> file = encode(SMALL_WORDS, 3);
            d.apply(file);
            writeDictionary(file);
            restart();
            keepDictionaryOnDisk = !inMemory;
            // One Enter waits in every case, so that a message cannot hang the test. Whether the
            // key is still there afterwards tells whether a message was shown.
            backend.pushKey(ENTER_KEY);
            const uint8_t result = initialiseSpeller();
            EXPECT_EQ(result, d.result);
            EXPECT_EQ(backend.keysLeft(), d.message ? 0u : 1u);
            while (backend.keysLeft() > 0) (void)host::readKeyStroke();
            if (result != 0) {
                continue;
            }
            // Whatever the file holds, the readers stay inside their buffers and
            // either answer or abandon the operation.
            for (const std::string& w : probes) {
                for (int reader = 0; reader < 4; ++reader) {
                    backend.pushKey(ENTER_KEY);
                    try {
                        if (reader == 0) (void)lookupWord(spellerWord(w));
                        if (reader == 1) (void)lookupWordByScan(spellerWord(w));
                        // The word lengths serve as a supply of ordinals: AA gives 6 and O'CLOCK
                        // gives 21, all within the 22 words of the undamaged list.
                        if (reader == 2) (void)wordForOrdinal(static_cast<uint16_t>(w.size() * 3));
                        if (reader == 3) {
                            positionAtLetter(static_cast<uint8_t>(w[0]));
                            // A damaged stream may decode to words without end, so the walk stops
                            // after 100.
                            for (int n = 0; n < 100 && nextWord(); ++n) {
                                ASSERT_LE(dictionaryCursor.word.length, MAX_WORD_LETTERS);
                            }
                        }
                    } catch (const SpellerAbandoned&) {
                    }
                    while (backend.keysLeft() > 0) (void)host::readKeyStroke();
                }
            }
        }
    }
}

TEST_F(Dictionary, MoreAnchorsThanFitAreLeftOutWithoutHarm) {
    // Two-letter anchors fill the 350 index slots first, five-letter ones the
    // 2,896 data bytes (11 bytes each).
    struct Case {
        std::string tail;
        uint16_t anchorsKept;
    };
    // All 676 words are anchors. With two letters an anchor takes 8 bytes, and 350 of them need
    // 2,800, so the slots run out first; with five letters the data area is full after 2,896 / 11
    // = 263.
    for (const Case& c : {Case{"", MAX_ANCHORS}, Case{"XYZ", ANCHOR_DATA_CAPACITY / 11}}) {
        std::vector<std::string> words;
        for (char a = 'A'; a <= 'Z'; ++a) {
            for (char b = 'A'; b <= 'Z'; ++b) {
                words.push_back(std::string{a, b} + c.tail);
            }
        }
        std::vector<uint8_t> file;
        DictionaryStatistics stats;
        std::string error;
        EncoderOptions options;
        options.anchorStride = 1;
        // The encoder's own limits are lifted so that the file really holds more anchors than the
        // reader can keep.
        options.maxAnchors = 100000;
        options.maxAnchorBytes = 100000;
        ASSERT_TRUE(encodeDictionary(words, file, stats, error, options)) << error;
        writeDictionary(file);
        restart();
        ASSERT_EQ(initialiseSpeller(), 0);
        EXPECT_EQ(anchorCount(), c.anchorsKept);
        for (size_t i = 0; i < words.size(); ++i) {
            // Words behind the last anchor kept must still be found, by reading on from it, and
            // with the right ordinal. Some of the two-letter words may be answered by the built-in
            // list, hence the test of the source.
            const LookupResult r = lookupWord(spellerWord(words[i]));
            EXPECT_TRUE(r.found) << words[i];
            if (r.source == WordSource::MAIN_DICTIONARY) {
                EXPECT_EQ(r.ordinal, i + 1) << words[i];
            }
            expectSameAnswers(words[i]);
        }
    }
}

// The finer index is checked a stretch (anchor to anchor) at a time, and
// only as far as a lookup needs it: a byte damaged anywhere in the stream or
// the anchors must leave every lookup answering as the designed scan does,
// those that read only good stretches through the index and the others by
// the scan itself, whichever order the keys come in and however often. A
// lookup that cannot read the dictionary says so (and is answered with
// Enter) on both paths.
TEST_F(Dictionary, ADamagedStretchLeavesEveryLookupAnsweringAsTheScan) {
    struct Layout {
        std::vector<std::string> words;
        size_t stride;
    };
    // Anchors every second word, several inside one two-letter group, so
    // that a lookup's scan runs on through stretches after the key's own;
    // and stretches of 24 words, which a lookup checks part-way (up to the
    // first entry of the finer index past its key) before a later key
    // checks on, or meets the damage.
    Layout longStretches{{}, 24};
    for (char second : {'A', 'E', 'I', 'O'}) {
        for (char third = 'A'; third <= 'X'; third += 2) longStretches.words.push_back(std::string{'B', second, third});
    }
    const Layout layouts[] = {
        {{"BA", "BAA", "BAAB", "BAB", "BABA", "BAC", "BACK", "BAD", "BADE", "BAE", "BAF", "BB", "BBA", "CAT"}, 2},
        longStretches,
    };
    for (const Layout& layout : layouts) {
        const std::vector<uint8_t> good = encode(layout.words, layout.stride);
        std::vector<std::string> keys;
        for (const std::string& w : layout.words) {
            keys.insert(keys.end(), {w, w + "S", w.substr(0, w.size() - 1), w + "Z"});
        }
        // From the back too: later keys first check a stretch to its end.
        keys.insert(keys.end(), keys.rbegin(), keys.rend());
        for (uint32_t at = DICT_HEADER_SIZE; at < good.size(); ++at) {
            for (uint8_t flip : {uint8_t{0x01}, uint8_t{0x02}, uint8_t{0x10}, uint8_t{0x30}, uint8_t{0xFF}}) {
                std::vector<uint8_t> file = good;
                file[at] ^= flip;
                writeDictionary(file);
                restart();
                backend.pushKey(host::KeyStroke{'\r', 0x1C});  // for a refusal's message
                const uint8_t refused = initialiseSpeller();
                while (backend.keysLeft() > 0) (void)host::readKeyStroke();
                if (refused != 0) continue;  // anchors it cannot use
                // The damaged stream's own words are keys too: one moved out of
                // order is what only a scan past the key's stretch would meet.
                std::vector<std::string> asked = keys;
                backend.pushKey(host::KeyStroke{'\r', 0x1C});
                try {
                    positionAtLetter('B');
                    for (int n = 0; n < 100 && nextStreamWord(); ++n) asked.emplace_back(wordText(dictionaryCursor.word));
                } catch (const SpellerAbandoned&) {
                }
                while (backend.keysLeft() > 0) (void)host::readKeyStroke();
                for (const std::string& key : asked) {
                    ASSERT_TRUE(answersAsTheScan(key)) << "byte " << at << " ^ " << int{flip};
                }
            }
        }
    }
}

// The finer index outlives a reopening of DICT.QLN (after each dialog when
// it is read from disk, after the DOS shell), and it is made from the file's
// bytes: another dictionary copied in under the same name meanwhile, in the
// old one's place or over it, even one of the very same size, must leave
// every lookup answering as the designed scan reads the new file.
TEST_F(Dictionary, ADictionaryReplacedBeforeAReopeningIsReadAsTheScanReadsIt) {
    // Stretches of 24 words: most keys start from an entry of the finer
    // index, which a stale index would answer without reading the stream.
    std::vector<std::string> before, after;
    for (char second : {'A', 'E', 'I', 'O'}) {
        for (char third = 'A'; third <= 'X'; ++third) {
            (third % 2 ? before : after).push_back(std::string{'B', second, third});
        }
    }
    std::vector<uint8_t> oldFile = encode(before, 24);
    std::vector<uint8_t> newFile = encode(after, 24);
    ASSERT_NE(oldFile, newFile);
    std::vector<std::string> keys = before;
    keys.insert(keys.end(), after.begin(), after.end());
    for (const std::string& w : before) keys.insert(keys.end(), {w + "S", w.substr(0, 2)});

    // Bytes after the anchor section's end are never read: both files can
    // be given one size.
    const size_t size = std::max(oldFile.size(), newFile.size());
    oldFile.resize(size);
    newFile.resize(size);

    // Each replacement shows in one thing alone: the inode, the size, the
    // modification time.
    enum class Replacement { RENAMED_INTO_PLACE, WRITTEN_OVER_LONGER, WRITTEN_OVER_LATER };
    struct Case {
        bool inMemory;
        ReopenKind kind;
    };
    const fs::path dict = driveC / "dict.qln";
    for (Replacement how :
         {Replacement::RENAMED_INTO_PLACE, Replacement::WRITTEN_OVER_LONGER, Replacement::WRITTEN_OVER_LATER}) {
        for (const Case c : {Case{true, ReopenKind::AFTER_DOS_SHELL}, Case{false, ReopenKind::AFTER_DOS_SHELL},
                             Case{false, ReopenKind::BEFORE_WAITING_FOR_USER}}) {
            SCOPED_TRACE("replacement " + std::to_string(static_cast<int>(how)) +
                         (c.inMemory ? " in memory" : " on disk") +
                         (c.kind == ReopenKind::AFTER_DOS_SHELL ? " after the shell" : " after a dialog"));
            restart();
            writeDictionary(oldFile);
            keepDictionaryOnDisk = !c.inMemory;
            ASSERT_EQ(initialiseSpeller(), 0);
            ASSERT_TRUE(fineIndexReady());
            for (const std::string& w : before) ASSERT_TRUE(lookupWord(spellerWord(w)).found) << w;
            const fs::file_time_type built = fs::last_write_time(dict);

            const std::string replacing(newFile.begin(), newFile.end());
            switch (how) {
                case Replacement::RENAMED_INTO_PLACE:
                    writeHostFile(driveC / "copied.qln", replacing);
                    fs::rename(driveC / "copied.qln", dict);
                    fs::last_write_time(dict, built);
                    break;
                case Replacement::WRITTEN_OVER_LONGER:
                    writeHostFile(dict, replacing + std::string(16, '\0'));
                    fs::last_write_time(dict, built);
                    break;
                case Replacement::WRITTEN_OVER_LATER:
                    writeHostFile(dict, replacing);
                    fs::last_write_time(dict, built + std::chrono::microseconds(1));
                    break;
            }
            markFilesForReopen(c.kind);
            reopenDictionaryIfNeeded();
            for (const std::string& key : keys) ASSERT_TRUE(answersAsTheScan(key));
            for (const std::string& key : keys) ASSERT_TRUE(answersAsTheScan(key));  // now answered from the memo
        }
    }
}

// A dictionary read from disk is reopened after every dialog: while the file
// is the same one, the stretches checked stay checked. Shown by bytes
// changed behind the file's back (its size and modification time put back):
// the kept index still finds a word at an entry of its own, which a stretch
// checked again on these bytes would not.
TEST_F(Dictionary, ReopeningTheSameFileKeepsTheFinerIndex) {
    std::vector<std::string> words;
    for (char second : {'A', 'E'}) {
        for (char third = 'A'; third <= 'X'; ++third) words.push_back(std::string{'B', second, third});
    }
    const std::vector<uint8_t> file = encode(words, 24);
    writeDictionary(file);
    keepDictionaryOnDisk = true;
    ASSERT_EQ(initialiseSpeller(), 0);
    ASSERT_TRUE(fineIndexReady());
    const fs::path dict = driveC / "dict.qln";
    const fs::file_time_type built = fs::last_write_time(dict);
    std::vector<uint8_t> blanked = file;
    std::fill(blanked.begin() + DICT_HEADER_SIZE, blanked.begin() + static_cast<long>(anchorOffsetOf(file)), 0);
    writeDictionary(blanked);
    fs::last_write_time(dict, built);
    markFilesForReopen(ReopenKind::BEFORE_WAITING_FOR_USER);
    reopenDictionaryIfNeeded();
    const LookupResult r = lookupWord(spellerWord(words[8]));  // the entry after the first anchor's
    EXPECT_TRUE(r.found && r.source == WordSource::MAIN_DICTIONARY);
    EXPECT_EQ(r.ordinal, 9);
}

TEST_F(Dictionary, AStreamThatDisagreesWithItsAnchorsIsReadTheDesignedWay) {
    // One anchor with a wrong ordinal, or letters coded out of order: the
    // finer index stays unused and lookups scan from the anchors as designed.
    {
        std::vector<uint8_t> file = encode(SMALL_WORDS, 2);
        size_t i = anchorOffsetOf(file);
        while (file[i] != ' ') ++i;  // the first record's word
        for (++i; file[i] != ' '; ++i) {
        }
        // The low byte of the ordinal stands four bytes after the blank. With an anchor at every
        // second word the second anchor is word 3, and flipping the lowest bit makes it 2.
        file[i + 4] ^= 0x01;  // the second anchor's ordinal
        writeDictionary(file);
        restart();
        ASSERT_EQ(initialiseSpeller(), 0);
        EXPECT_FALSE(fineIndexReady());
        // The words must still be found and both lookups must agree, but the ordinals are not
        // compared with the true ones, because those counted from the changed anchor are off.
        for (const std::string& w : SMALL_WORDS) {
            expectSameAnswers(w);
            EXPECT_TRUE(lookupWord(spellerWord(w)).found) << w;
        }
    }
    {
        std::vector<uint8_t> file = encode({"BA", "BB", "BC", "BD"}, 10);
        auto a = std::find(file.begin() + DICT_CODE_TABLE_OFFSET, file.begin() + DICT_HEADER_SIZE, 'A');
        auto c = std::find(file.begin() + DICT_CODE_TABLE_OFFSET, file.begin() + DICT_HEADER_SIZE, 'C');
        // Swapping the two table entries changes what the stream decodes to without touching the
        // stream. The anchor word is stored in plain letters, so it still reads BA.
        std::iter_swap(a, c);  // the stream now reads BA (the anchor), BB, BA, BD
        writeDictionary(file);
        restart();
        ASSERT_EQ(initialiseSpeller(), 0);
        EXPECT_FALSE(fineIndexReady());
        for (const char* w : {"BA", "BB", "BC", "BD", "BE"}) {
            expectSameAnswers(w);
        }
        // The scan must not stop at the word out of order; it counts it and goes on, so BD keeps
        // ordinal 4. BC is no longer among the words read after the anchor.
        EXPECT_EQ(lookupWord(spellerWord("BD")).ordinal, 4);
        EXPECT_FALSE(lookupWord(spellerWord("BC")).found);
    }
}

TEST_F(Dictionary, AMissingDictionaryFailsQuietly) {
    // At the start an absent dictionary only gives the result 1 and sets a flag, with no message
    // or beep, unlike the reopening during a lookup.
    EXPECT_EQ(initialiseSpeller(), 1);
    EXPECT_TRUE(spellerFiles.initialisationFailed);
    EXPECT_EQ(backend.bells(), 0u);
    writeDictionary(encode(SMALL_WORDS));
    // A later call tries again from scratch, and success clears the failure flag.
    EXPECT_EQ(initialiseSpeller(), 0);  // the retry before the next use
    EXPECT_FALSE(spellerFiles.initialisationFailed);
}

}  // namespace
