// THES.QLN from the builder to the reader: every headword's list read back
// as it was given, with small and large blocks and long ordinal gaps; the
// builder's refusals; and damaged files, which give CANNOT_FIND (or
// NOT_FOUND) and never read outside the data.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "thesaurus_fixture.h"

namespace {

using thesaurustest::ThesaurusFixture;

std::string lower(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

// ---- builder and reader ----

class ThesaurusRoundTrip : public ThesaurusFixture {
protected:
    void SetUp() override {
        ThesaurusFixture::SetUp();
        std::vector<std::string> words = {"BIG",   "BRIGHT", "CHEERFUL", "DASH", "GLAD",  "HAPPY",
                                          "HUGE",  "JOLLY",  "LARGE",    "RACE", "RUN",   "SPRINT"};
        // A hundred words between JOLLY and LARGE: the ordinals jump by more
        // than a record's delta can say.
        for (char a = 'A'; a <= 'D'; ++a) {
            // Two letters after KZ make 4 x 26 = 104 words, so the dictionary has 116: JOLLY is
            // ordinal 8, KZAA 9, KZDZ 112 and LARGE 113.
            for (char b = 'A'; b <= 'Z'; ++b) words.push_back(std::string("KZ") + a + b);
        }
        useDictionary(words);
        // Between them the lists have spelled entries that are no dictionary words (IN LUCK, A
        // LOT), DASH in both groups of one headword, a one-word group in last place, and KZDZ with
        // one synonym far before it and one right after it.
        headwords = {
            {"HAPPY", {{PART_ADJECTIVE, {"GLAD", "JOLLY", "CHEERFUL", "IN LUCK", "BRIGHT"}}}},
            {"GLAD", {{PART_ADJECTIVE, {"HAPPY", "CHEERFUL"}}}},
            {"RUN", {{PART_NOUN, {"RACE", "DASH"}}, {PART_VERB, {"SPRINT", "DASH"}}}},
            {"BIG", {{PART_ADJECTIVE, {"LARGE", "HUGE"}}, {PART_NONE, {"A LOT"}}}},
            {"SPRINT", {{PART_VERB, {"RUN", "DASH"}}, {PART_NOUN, {"RACE"}}}},
            {"KZDZ", {{PART_NOUN, {"KZAA", "LARGE"}}}},
        };
    }

    std::vector<ThesaurusHeadword> headwords;
};

TEST_F(ThesaurusRoundTrip, EveryListReadsBackAsBuiltWhateverTheBlockSize) {
    for (size_t blockRecords : {size_t{0}, size_t{1}, size_t{2}, size_t{5}}) {
        useThesaurus(headwords, ThesaurusEncoderOptions{blockRecords});
        for (const ThesaurusHeadword& head : headwords) {
            SCOPED_TRACE(head.word + " in blocks of " + std::to_string(blockRecords));
            ASSERT_EQ(lookUpSynonyms(ordinalOf(head.word)), ThesaurusStatus::FOUND);
            // Each entry becomes text/flag, with a star if the word is a headword too, so one
            // comparison covers text, order, grouping and hasOwnList. RUN gives race/PART_NOUN,
            // dash/GROUP_ENDS, sprint/PART_VERB* and dash/0, with the flags as numbers.
            std::vector<std::string> want, got;
            for (size_t g = 0; g < head.groups.size(); ++g) {
                const auto& words = head.groups[g].words;
                for (size_t w = 0; w < words.size(); ++w) {
                    const bool hasList = std::any_of(headwords.begin(), headwords.end(),
                                                     [&](const ThesaurusHeadword& h) { return h.word == words[w]; });
                    // A group's first entry carries its part of speech, the last
                    // of a group that another follows the group end.
                    const int flag = w == 0 ? head.groups[g].partOfSpeech
                                            : (w + 1 == words.size() && g + 1 < head.groups.size() ? GROUP_ENDS : 0);
                    want.push_back(lower(words[w]) + "/" + std::to_string(flag) + (hasList ? "*" : ""));
                }
            }
            for (uint8_t i = 0; i < thesaurusLookup.count; ++i) {
                got.push_back(std::string(synonymText(i)) + "/" + std::to_string(entryFlag(thesaurusLookup.listed[i].entry)) +
                              (thesaurusLookup.listed[i].hasOwnList ? "*" : ""));
            }
            EXPECT_EQ(got, want);
        }
    }
}

TEST_F(ThesaurusRoundTrip, WordsWithoutAListOfTheirOwnAreNotFound) {
    useThesaurus(headwords, ThesaurusEncoderOptions{2});
    // A synonym's record without a list, a word the thesaurus does not
    // have, the first and the last word of the dictionary.
    for (const char* word : {"LARGE", "KZBB", "BIG", "SPRINT"}) {
        // BIG and SPRINT are ordinals 1 and 116, the ends of the dictionary, and both have lists.
        // LARGE has a record because BIG and KZDZ name it; KZBB is in no list at all.
        const ThesaurusStatus want =
            std::string(word) == "BIG" || std::string(word) == "SPRINT" ? ThesaurusStatus::FOUND : ThesaurusStatus::NOT_FOUND;
        EXPECT_EQ(lookUpSynonyms(ordinalOf(word)), want) << word;
    }
    // Ordinal 117, one past the last word: the lookup takes a bare number and has to cope with one
    // that belongs to no word.
    EXPECT_EQ(lookUpSynonyms(static_cast<uint16_t>(dictionaryWords.size() + 1)), ThesaurusStatus::NOT_FOUND);
}

TEST_F(ThesaurusRoundTrip, TheBuilderRefusesWhatTheFormatCannotSay) {
    std::vector<std::string> many;
    // Writes i in base 26, lowest digit first: 0 gives WA, 26 gives WAB, 27 gives WBB. The size
    // test lets 0 yield one letter instead of none. Past 0 the last letter is the highest digit
    // and so not A, which keeps the words distinct.
    for (int i = 0; i < 17300; ++i) {
        std::string w = "W";
        for (int n = i; n > 0 || w.size() == 1; n /= 26) w.push_back(static_cast<char>('A' + n % 26));
        many.push_back(w);
    }
    std::vector<ThesaurusHeadword> tooManyRecords;
    // 133 headwords with 128 synonyms each, none shared, need 133 + 17,024 = 17,157 records, more
    // than the 16,384 that 14 bits can number. Each list stays at the limit of 128, so its length
    // is no ground for refusal.
    for (size_t h = 0; h < 133; ++h) {
        ThesaurusGroup group{PART_NOUN, {}};
        // Index 200 is clear of the headwords, and the last one used is 200 + 132 x 128 + 127 =
        // 17,223.
        for (size_t s = 0; s < 128; ++s) group.words.push_back(many[200 + h * 128 + s]);
        tooManyRecords.push_back({many[h], {group}});
    }
    std::vector<std::string> longList;
    // Starts at 1 because many[0] is the headword, and a word in its own list is refused for
    // another reason.
    for (size_t s = 0; s < 129; ++s) longList.push_back(many[1 + s]);

    struct Case {
        const char* what;
        std::vector<std::string> dictionary;
        std::vector<ThesaurusHeadword> headwords;
        // A piece of the expected message, so that a case refused for some other reason fails the
        // test.
        const char* because;
    };
    const std::vector<std::string> small = {"GLAD", "HAPPY", "JOLLY"};
    // A one-word group is refused before another because its single entry would have to carry both
    // the part of speech and the group end. In last place it is allowed, as with BIG's A LOT.
    const Case cases[] = {
        {"a headword outside the dictionary", small, {{"MERRY", {{PART_NONE, {"GLAD", "JOLLY"}}}}}, "not a dictionary word"},
        {"a word in its own list", small, {{"HAPPY", {{PART_NONE, {"GLAD", "HAPPY"}}}}}, "in its own list"},
        {"a one-word group before another", small, {{"HAPPY", {{PART_NOUN, {"GLAD"}}, {PART_VERB, {"JOLLY", "GLAD"}}}}},
         "fewer than two words"},
        {"a spelled word in lower case", small, {{"HAPPY", {{PART_NONE, {"GLAD as"}}}}}, "upper-case"},
        {"a spelled word of one letter", small, {{"HAPPY", {{PART_NONE, {"Q"}}}}}, "1 characters"},
        {"a spelled word of 25 letters", small, {{"HAPPY", {{PART_NONE, {std::string(25, 'X')}}}}}, "25 characters"},
        {"129 synonyms", many, {{many[0], {{PART_NOUN, longList}}}}, "more than 128"},
        {"16,384 records and more", many, tooManyRecords, "14 bits"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> file;
        ThesaurusStatistics statistics;
        std::string error;
        EXPECT_FALSE(encodeThesaurus(c.dictionary, c.headwords, file, statistics, error)) << c.what;
        EXPECT_NE(error.find(c.because), std::string::npos) << c.what << ": " << error;
        EXPECT_TRUE(file.empty()) << c.what;
    }
}

// ---- damaged files, byte by byte ----

// GLAD (0), HAPPY (1, with a list), JOLLY (2) and "in luck" (3).
struct RawThesaurus {
    std::vector<std::array<uint16_t, 3>> blocks{{0, 1, 0}};
    // The first five bytes are the records of GLAD, HAPPY and JOLLY, byte 4 being JOLLY's, and the
    // spelled word starts at byte 5. The cases that call resize(5) or change records[4] rely on
    // this split.
    std::vector<uint8_t> records{0x80, 0xC1, 0x00, 0x00, 0x81, 'i', 'n', ' ', 'l', 'u', 'c', 'k' | 0x80, 0x00};
    // Entries name records by number, not words by ordinal. The list closes with the headword's
    // own record, 1, which the reader leaves out: four entries give three synonyms.
    std::vector<uint16_t> list{thesaurusEntry(0, PART_ADJECTIVE), thesaurusEntry(2, GROUP_GOES_ON),
                               thesaurusEntry(3, GROUP_GOES_ON), thesaurusEntry(1, LIST_ENDS)};
    // The index filled to its 340 entries, so the file needs no padding
    // and ends where the lists do.
    bool fullIndex = false;

    std::string bytes() const {
        // Repeating the last entry gives 340 x 6 = 2,040 bytes of index. Without that, padding
        // follows the lists, and a read that runs on meets zeros instead of the end of the file.
        std::vector<std::array<uint16_t, 3>> index = blocks;
        while (fullIndex && index.size() < THES_MAX_BLOCKS) index.push_back(blocks.back());
        std::string out(THES_INDEX_OFFSET, '\0');
        auto u16 = [&](uint16_t v) {
            out.push_back(static_cast<char>(v & 0xFF));
            out.push_back(static_cast<char>(v >> 8));
        };
        for (const auto& b : index) {
            for (uint16_t v : b) u16(v);
        }
        const auto recordArea = static_cast<uint32_t>(out.size());
        out.append(records.begin(), records.end());
        const auto listArea = static_cast<uint32_t>(out.size());
        for (uint16_t e : list) u16(e);
        if (out.size() < THES_MIN_FILE_SIZE) out.resize(THES_MIN_FILE_SIZE, '\0');
        // Filled in last, when both positions are known; the padding goes behind the lists and
        // moves neither area.
        std::memcpy(out.data() + THES_RECORD_AREA_FIELD, &recordArea, 4);
        std::memcpy(out.data() + THES_LIST_AREA_FIELD, &listArea, 4);
        return out;
    }
};

// Patches a finished file image. The cases use offset 0 for the position of the records and 4 for
// that of the lists.
void setU32(std::string& bytes, size_t at, uint32_t value) { std::memcpy(bytes.data() + at, &value, 4); }

TEST_F(ThesaurusFixture, DamagedFilesAreRefusedWithoutReadingOutsideTheData) {
    useDictionary({"GLAD", "HAPPY", "JOLLY"});
    struct Case {
        const char* what;
        // Runs before bytes() lays the parts out, so the area positions still agree with the
        // changed lengths. patch runs on the finished image and can make the positions themselves
        // wrong.
        std::function<void(RawThesaurus&)> change;
        std::function<void(std::string&)> patch;
        ThesaurusStatus want;
        uint8_t count;  // synonyms read when FOUND
    };
    auto noPatch = [](std::string&) {};
    auto same = [](RawThesaurus&) {};
    const Case cases[] = {
        {"the file as made", same, noPatch, ThesaurusStatus::FOUND, 3},
        {"2,047 bytes", same, [](std::string& b) { b.resize(THES_MIN_FILE_SIZE - 1); }, ThesaurusStatus::CANNOT_FIND, 0},
        {"records after the first 2,048 bytes", same, [](std::string& b) { setU32(b, 0, THES_MIN_FILE_SIZE + 1); },
         ThesaurusStatus::CANNOT_FIND, 0},
        {"records inside the header", same, [](std::string& b) { setU32(b, 0, 7); }, ThesaurusStatus::CANNOT_FIND, 0},
        {"lists past the end of the file", same, [](std::string& b) { setU32(b, 4, 0x7FFFFF00); },
         ThesaurusStatus::CANNOT_FIND, 0},
        {"lists beyond any file position", same, [](std::string& b) { setU32(b, 4, 0xFFFFFFF0); },
         ThesaurusStatus::CANNOT_FIND, 0},
        {"a block past the end of the file", [](RawThesaurus& r) { r.blocks[0][2] = 0xFFFF; }, noPatch,
         ThesaurusStatus::CANNOT_FIND, 0},
        {"records that run into the end of the file",
         [](RawThesaurus& r) {
             // No end byte, no lists behind the records and no padding: the search for HAPPY has
             // to notice the end of the file by itself.
             r.records = {0x80, 0x80, 0x80};
             r.list.clear();
             r.fullIndex = true;
         },
         noPatch, ThesaurusStatus::CANNOT_FIND, 0},
        {"a list that runs into the end of the file",
         [](RawThesaurus& r) {
             r.list.back() = thesaurusEntry(1, GROUP_GOES_ON);
             r.fullIndex = true;
         },
         noPatch, ThesaurusStatus::CANNOT_FIND, 0},
        {"a synonym beyond the last record", [](RawThesaurus& r) { r.list[1] = thesaurusEntry(THES_ID_MASK, 0); },
         noPatch, ThesaurusStatus::CANNOT_FIND, 0},
        {"a synonym whose ordinal no dictionary word has", [](RawThesaurus& r) { r.records[4] = 0x80 | 50; }, noPatch,
         ThesaurusStatus::CANNOT_FIND, 0},
        {"a spelled synonym of 25 letters",
         [](RawThesaurus& r) {
             // Keeps the first three records and replaces the spelled word. 24 times x and a
             // marked y make 25 letters, one more than the words of the last case, which are read.
             r.records.resize(5);
             for (int i = 0; i < 24; ++i) r.records.push_back('x');
             r.records.push_back('y' | THES_SPELLED_LAST);
             r.records.push_back(THES_AREA_END);
         },
         noPatch, ThesaurusStatus::CANNOT_FIND, 0},
        {"the word's ordinal on a record without a list",
         [](RawThesaurus& r) { r.records = {0x80, 0x81, 0x81, 0x00}; }, noPatch, ThesaurusStatus::NOT_FOUND, 0},
        {"a list of nothing but the word itself",
         [](RawThesaurus& r) { r.list = {thesaurusEntry(1, PART_NOUN), thesaurusEntry(1, LIST_ENDS)}; }, noPatch,
         ThesaurusStatus::NOT_FOUND, 0},
        {"200 synonyms: the first 128 are kept",
         [](RawThesaurus& r) {
             // GLAD and JOLLY in turn: repeats are not merged, so 200 entries do reach the limit.
             // Record 1 is avoided because HAPPY's own entry would not count as a synonym.
             r.list.clear();
             for (int i = 0; i < 200; ++i) r.list.push_back(thesaurusEntry(static_cast<uint16_t>(i % 2 == 0 ? 0 : 2), 0));
             r.list.push_back(thesaurusEntry(1, LIST_ENDS));
         },
         noPatch, ThesaurusStatus::FOUND, THES_MAX_SYNONYMS},
        {"more letters than the text buffer holds: the list ends before the first without room",
         [](RawThesaurus& r) {
             r.records.resize(5);
             r.list.clear();
             // A hundred spelled words of 24 letters, records 3 to 102. Each takes 25 bytes of the
             // text buffer, its letters and one more, which gives the expected count. A hundred is
             // below the limit of 128 synonyms, so that limit plays no part.
             for (uint16_t w = 0; w < 100; ++w) {
                 for (int i = 0; i < 23; ++i) r.records.push_back('a');
                 r.records.push_back('b' | THES_SPELLED_LAST);
                 r.list.push_back(thesaurusEntry(static_cast<uint16_t>(3 + w), 0));
             }
             r.records.push_back(THES_AREA_END);
             r.list.push_back(thesaurusEntry(1, LIST_ENDS));
         },
         noPatch, ThesaurusStatus::FOUND, THES_INDEX_BUFFER_SIZE / 25},
    };
    for (const Case& c : cases) {
        RawThesaurus raw;
        c.change(raw);
        std::string bytes = raw.bytes();
        c.patch(bytes);
        writeThesaurus(bytes);
        EXPECT_EQ(lookUpSynonyms(ordinalOf("HAPPY")), c.want) << c.what;
        // Checked after a failure too, where 0 shows that no half-read list, and none from the
        // case before, is left over.
        EXPECT_EQ(thesaurusLookup.count, c.count) << c.what;
    }
    // The file as made names its synonyms in list order, spelled ones as stored.
    writeThesaurus(RawThesaurus{}.bytes());
    ASSERT_EQ(lookUpSynonyms(ordinalOf("HAPPY")), ThesaurusStatus::FOUND);
    EXPECT_EQ(synonymText(0), "glad");
    EXPECT_EQ(synonymText(1), "jolly");
    EXPECT_EQ(synonymText(2), "in luck");
    // An index past the last synonym gives an empty text.
    EXPECT_EQ(synonymText(3), "");
}

TEST_F(ThesaurusFixture, AMissingThesaurusCannotBeFoundAndIsLookedForAgainWhenReopened) {
    useDictionary({"GLAD", "HAPPY", "JOLLY"});
    EXPECT_EQ(lookUpSynonyms(ordinalOf("HAPPY")), ThesaurusStatus::CANNOT_FIND);
    // writeThesaurus closes the thesaurus before it writes, so the next lookup tries to open the
    // file again after the failure.
    writeThesaurus(RawThesaurus{}.bytes());
    EXPECT_EQ(lookUpSynonyms(ordinalOf("HAPPY")), ThesaurusStatus::FOUND);
    // Open now, it is read from the handle it has until a dialog waits for
    // the user (the disk may be changed then).
    std::filesystem::remove(driveC / "thes.qln");
    // The name is gone from the drive, so this answer must come from the file opened earlier.
    EXPECT_EQ(lookUpSynonyms(ordinalOf("HAPPY")), ThesaurusStatus::FOUND);
    markFilesForReopen(ReopenKind::BEFORE_WAITING_FOR_USER);
    EXPECT_EQ(lookUpSynonyms(ordinalOf("HAPPY")), ThesaurusStatus::CANNOT_FIND);
}

}  // namespace
