// The THES.QLN built from the English thesaurus, read against the DICT.QLN
// built beside it: the two agree on their ordinals, so no lookup meets data
// it cannot place, and every list fits the box whole.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "thesaurus_fixture.h"

namespace {

class SuppliedThesaurus : public thesaurustest::ThesaurusFixture {
protected:
    void SetUp() override {
        ThesaurusFixture::SetUp();
        const char* data = std::getenv("QLN_DATA_DIR");
        ASSERT_NE(data, nullptr);
        for (const char* name : {"DICT.QLN", "THES.QLN"}) {
            std::filesystem::copy_file(std::filesystem::path(data) / name, driveC / name);
        }
        ASSERT_EQ(initialiseSpeller(), 0);
    }
    // The ordinal of a word of the supplied dictionary.
    uint16_t ordinal(const char* word) {
        uint16_t n = 0;
        EXPECT_TRUE(findInMainDictionary(spellerWord(word), n)) << word;
        return n;
    }
};

TEST_F(SuppliedThesaurus, ItsOrdinalsAgreeWithTheDictionaryAndEveryListFitsTheBox) {
    int found = 0;
    for (uint32_t n = 1; n <= 0xFFFF && wordForOrdinal(static_cast<uint16_t>(n)); n += 7) {
        const ThesaurusStatus status = lookUpSynonyms(static_cast<uint16_t>(n));
        ASSERT_NE(status, ThesaurusStatus::CANNOT_FIND) << "ordinal " << n;
        if (status != ThesaurusStatus::FOUND) continue;
        ++found;
        ASSERT_TRUE(wordForOrdinal(static_cast<uint16_t>(n)));
        const SpellerWord key = dictionaryCursor.word;
        (void)layoutSynonyms(key, false);
        EXPECT_EQ(thesaurusDisplay.shown, thesaurusLookup.count) << "ordinal " << n;
    }
    EXPECT_GT(found, 0);
    // Common words have synonyms, among them words with lists of their own.
    for (const char* word : {"HAPPY", "RUN", "GOOD", "HOUSE", "QUICKLY"}) {
        ASSERT_EQ(lookUpSynonyms(ordinal(word)), ThesaurusStatus::FOUND) << word;
        bool anyBright = false;
        for (uint8_t i = 0; i < thesaurusLookup.count; ++i) anyBright = anyBright || thesaurusLookup.listed[i].hasOwnList;
        EXPECT_TRUE(anyBright) << word;
    }
}

TEST_F(SuppliedThesaurus, CommonWordsHaveListsAndTheCommonestLongOnes) {
    // Words of SCOWL's sizes 10 and 20 whose thesaurus entries name only
    // phrases, rare words, a stem (hopefully: hopeful) or one sense.
    for (const char* word : {"ZEAL", "ZOO", "KITTEN", "GUITAR", "VISITOR", "MISERY", "NEVER", "HOPEFULLY", "PENGUIN",
                             "DENTIST", "TOURIST", "BLISS", "GRANDFATHER", "PREVIOUSLY", "SOLD", "ELEPHANT"}) {
        EXPECT_EQ(lookUpSynonyms(ordinal(word)), ThesaurusStatus::FOUND) << word;
    }
    // The commonest words show more than a handful, as many as the box holds.
    for (const char* word : {"GOOD", "RUN", "MAKE"}) {
        ASSERT_EQ(lookUpSynonyms(ordinal(word)), ThesaurusStatus::FOUND) << word;
        // Each synonym of the dictionary shows as its word, however far
        // into the text buffer its letters were stored.
        std::vector<std::string> shown;
        std::vector<uint16_t> ordinals;
        for (uint8_t i = 0; i < thesaurusLookup.count; ++i) {
            shown.emplace_back(synonymText(i));
            const uint16_t id = entryId(thesaurusLookup.listed[i].entry);
            uint16_t n = 0;
            for (uint8_t k = 0; k < thesaurusLookup.count; ++k) {
                if (thesaurusLookup.sorted[k].id == id) n = thesaurusLookup.sorted[k].ordinal;
            }
            ordinals.push_back(n);
        }
        for (size_t i = 0; i < shown.size(); ++i) {
            if (ordinals[i] == 0) continue;  // a phrase, spelled out
            ASSERT_TRUE(wordForOrdinal(ordinals[i]));
            std::string expected(wordText(dictionaryCursor.word));
            for (char& ch : expected) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            EXPECT_EQ(shown[i], expected) << word << ", synonym " << i;
        }
        EXPECT_GT(thesaurusLookup.count, 20) << word;
        ASSERT_TRUE(wordForOrdinal(ordinal(word)));
        const SpellerWord key = dictionaryCursor.word;
        (void)layoutSynonyms(key, false);
        EXPECT_EQ(thesaurusDisplay.shown, thesaurusLookup.count) << word;
    }
}

}  // namespace
