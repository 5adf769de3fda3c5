// The THES.QLN built from the English thesaurus, read against the DICT.QLN
// built beside it: the two agree on their ordinals, so no lookup meets data
// it cannot place, and every list fits the box whole.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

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

}  // namespace
