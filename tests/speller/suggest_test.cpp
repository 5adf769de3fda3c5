// The suggestions for a misspelled word: the list that keeps the best
// eight, the score of a candidate, and the generation over a small
// dictionary with its additions, split words and interruption by a key.
#include "speller/suggest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "suggest_fixture.h"

namespace {

using Words = std::vector<std::string>;
using testsupport::listed;
using testsupport::priorities;

class SuggestionListTest : public ::testing::Test {
protected:
    void SetUp() override { clearSuggestionList(); }
};

TEST_F(SuggestionListTest, KeepsDescendingPrioritiesWithTiesInArrivalOrder) {
    struct Add {
        const char* word;
        int8_t priority;
    };
    const Add adds[] = {{"ONE", 5}, {"TWO", 9}, {"THREE", 5}, {"FOUR", -3}, {"FIVE", 127}, {"SIX", 9}};
    for (const Add& a : adds) addSuggestion(a.word, a.priority);
    EXPECT_EQ(testsupport::listed(), (Words{"FIVE", "TWO", "SIX", "ONE", "THREE", "FOUR"}));
    EXPECT_EQ(testsupport::priorities(), (std::vector<int>{127, 9, 9, 5, 5, -3}));
}

TEST_F(SuggestionListTest, AFullListKeepsTheEightBestAndReusesTheSlotThatFellOff) {
    for (int i = 0; i < 8; ++i) addSuggestion(std::string(1, static_cast<char>('A' + i)), static_cast<int8_t>(10 - i));
    addSuggestion("LOW", 3);       // lower than all eight: dropped
    addSuggestion("EQUAL", 3);     // equal to the last: dropped too
    addSuggestion("MIDDLE", 6);    // pushes H (3) off
    addSuggestion("TOPMOST", 11);  // pushes G (4) off
    EXPECT_EQ(testsupport::listed(), (Words{"TOPMOST", "A", "B", "C", "D", "E", "MIDDLE", "F"}));
    // The eight slots are still eight different ones.
    std::vector<int> slots(suggestionList.slotOf, suggestionList.slotOf + 8);
    std::sort(slots.begin(), slots.end());
    EXPECT_EQ(slots, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(SuggestionListTest, AWordLongerThanTheSlotIsCut) {
    addSuggestion("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 1);
    EXPECT_EQ(suggestionWord(0), "ABCDEFGHIJKLMNOPQRSTUVWX");
}

TEST(SuggestionScore, PrioritiesAndScores) {
    struct Case {
        const char* key;
        const char* candidate;
        int priority;
    };
    const Case cases[] = {
        {"RECIEVE", "RECEIVE", PRIORITY_EXCHANGED},  // I and E exchanged
        {"TEH", "THE", PRIORITY_EXCHANGED},
        {"CAT", "CAT", PRIORITY_SAME},
        {"CAT", "CUT", PRIORITY_REPLACED},
        {"CAT", "BAT", PRIORITY_REPLACED},  // the first letter
        {"CAT", "CAR", PRIORITY_REPLACED},  // the last letter
        {"CAT", "CART", PRIORITY_ONE_LETTER},
        {"CART", "CAT", PRIORITY_ONE_LETTER},
        {"CAT", "CATS", PRIORITY_ONE_LETTER},  // the key begins the candidate
        {"CAAT", "CAT", PRIORITY_ONE_LETTER},  // the back stops at the front's letters
        {"ABCD", "ACBD", PRIORITY_EXCHANGED},
        {"ABCD", "ADCB", NO_SUGGESTION},  // no exchange of neighbours: P=1, S=0, k=c=3, 2-3-3 < 0
        {"ABCDEFGH", "ABCXYFGH", 2 * 3 + 3 - 2 - 2},  // P=3, S=3, k=c=2
        {"ABCDEFGH", "ABCXYZFGH", 2 * 3 + 3 - 2 - 3 - 1},
        {"CAT", "CATTY", 2 * 3 - 0 - 2 - 2},  // the key begins it: P=3, S=0, k=0, c=2
        {"SEPERATE", "SEPARATE", PRIORITY_REPLACED},
        {"BELEIVE", "BELIEVE", PRIORITY_EXCHANGED},
        {"HOUSE", "HORSE", PRIORITY_REPLACED},
        {"TABLE", "CHAIR", NO_SUGGESTION},     // P=0, S=0, k=c=5
        {"PLANT", "PLANET", PRIORITY_ONE_LETTER},
        {"ACCOMODATE", "ACCOMMODATE", PRIORITY_ONE_LETTER},
        {"DEFINATELY", "DEFINITELY", PRIORITY_REPLACED},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scoreCandidate(c.key, c.candidate), c.priority) << c.key << " " << c.candidate;
    }
}

TEST(SuggestionScore, LengthToleranceGrowsWithTheKey) {
    const std::pair<uint8_t, uint8_t> cases[] = {{3, 1}, {6, 1}, {7, 2}, {13, 2}, {14, 3}, {21, 3}, {22, 4}};
    for (const auto& [length, tolerance] : cases) EXPECT_EQ(lengthTolerance(length), tolerance) << int{length};
}

// The designed scan and its splits.
class Suggestions : public testsupport::SmallDictionary {
protected:
    Words suggest(const std::string& key) {
        EXPECT_EQ(scanSuggestions(spellerWord(key)), SuggestionsResult::DONE);
        return listed();
    }
    // The whole list the dialog shows: the scan, then the near words.
    Words suggestAll(const std::string& key) {
        EXPECT_EQ(generateSuggestions(spellerWord(key)), SuggestionsResult::DONE);
        return listed();
    }
};

TEST_F(Suggestions, CloseWordsOfTheKeysSectionBestFirst) {
    startWith({"RECEIVE", "RECEIVED", "RECIPE", "DECEIVE", "RELIEVE", "RECEIVER", "RECEIVERSHIP", "REVIEW"});
    // RECEIVE by the exchange, RELIEVE with one replaced letter, RECIPE by
    // its score (P=4, S=1, k=2, c=1); RECEIVED and REVIEW score below 0,
    // DECEIVE is in another section and RECEIVERSHIP is too long.
    EXPECT_EQ(suggest("RECIEVE"), (Words{"RECEIVE", "RELIEVE", "RECIPE"}));
    EXPECT_EQ(priorities(), (std::vector<int>{126, 125, 2 * 4 + 1 - 2 - 1 - 1}));
}

TEST_F(Suggestions, ShortKeysGetNone) {
    startWith({"AT", "AS", "AX", "ATE"});
    for (const char* key : {"A", "AZ"}) EXPECT_TRUE(suggest(key).empty()) << key;
}

TEST_F(Suggestions, AKeyOfTwoWordsIsSplitWhereAWordBeginsIt) {
    startWith({"A", "AL", "LOT", "OT", "ALLOT", "I", "T"});
    // A + LOT is suggested; AL + OT too, since OT is a word here; ALLOT is
    // one letter away.
    const Words got = suggest("ALOT");
    EXPECT_EQ(got, (Words{"A LOT", "AL OT", "ALLOT"}));
    EXPECT_EQ(priorities(), (std::vector<int>{126, 126, 124}));
}

TEST_F(Suggestions, AOneLetterSecondPartIsNeverSuggested) {
    startWith({"CA", "CAT", "T"});
    // CA begins the key and is one letter shorter; CA + T is no split,
    // since T, a word, has one letter.
    EXPECT_EQ(suggest("CAT"), (Words{"CAT", "CA"}));
}

TEST_F(Suggestions, TheAdditionsAreScannedUpToTheKeysInitial) {
    // The additions before the key's initial count as candidates, those
    // after it end the scan.
    startWith({"BATS", "BITE"}, "AOTS\r\nBOTS\r\nBUTS\r\nCATS\r\nDOTS\r\n\x1A");
    EXPECT_EQ(suggest("BOTS"), (Words{"BOTS", "BATS", "AOTS", "BUTS"}));
    EXPECT_EQ(priorities(), (std::vector<int>{127, 125, 125, 125}));
}

TEST_F(Suggestions, AnInitialWithoutSectionLeadsToTheAdditions) {
    startWith({"CAT"}, "QUIT\r\n\x1A");
    EXPECT_EQ(suggest("QUITE"), Words{"QUIT"});
}

TEST_F(Suggestions, MoreThanEightCandidatesKeepTheEightBest) {
    startWith({"CAB", "CAD", "CAM", "CAN", "CAP", "CAR", "CAW", "COT", "CUT", "CAST", "CATS", "CHAT"});
    const Words got = suggest("CAT");
    ASSERT_EQ(got.size(), 8u);
    // All twelve score 125 or 124: the first eight 125s found stay, the
    // 124s fall off as better ones come, and a ninth 125 finds no room.
    EXPECT_EQ(got, (Words{"CAB", "CAD", "CAM", "CAN", "CAP", "CAR", "CAW", "COT"}));
}

TEST_F(Suggestions, IOrEscStopsTheSearchAndIsKeptForTheDialog) {
    startWith({"CAR", "CAT", "COT"});
    struct Case {
        const char* keys;
        bool interrupted;
        uint8_t kept;  // the character read after the search; 0 for none
    };
    const Case cases[] = {{"x", false, 0}, {"i", true, 'i'}, {"I", true, 'I'}, {"<Esc>", true, 0x1B}, {"zI", true, 'I'}};
    for (const Case& c : cases) {
        resetSpellerDialog();
        keys(c.keys);
        const SuggestionsResult result = generateSuggestions(spellerWord("CAX"));  // the whole list stops too
        EXPECT_EQ(result == SuggestionsResult::INTERRUPTED, c.interrupted) << c.keys;
        host::KeyStroke left{};
        const bool waiting = pollSpellerKey(left);
        EXPECT_EQ(waiting ? left.character : 0, c.kept) << c.keys;
        if (c.interrupted) {
            EXPECT_EQ(suggestionList.count, 0) << c.keys;
        }
        while (pollSpellerKey(left)) {
        }
    }
}

TEST_F(Suggestions, TheSameAnswersWithTheDictionaryOnDisk) {
    const Words words = {"RECEIVE", "RECEIVED", "RECIPE", "RELIEVE", "REVIEW"};
    startWith(words, "RECIEVED\r\n\x1A", true);
    const Words inMemory = suggest("RECIEVE");
    startWith(words, "RECIEVED\r\n\x1A", false);
    EXPECT_EQ(suggest("RECIEVE"), inMemory);
    EXPECT_EQ(inMemory.front(), "RECEIVE");
}

TEST(Nearness, WeightedEditsCostLessThanPlainOnes) {
    struct Case {
        const char* key;
        const char* candidate;
        int cost;
    };
    const Case cases[] = {
        {"CAT", "CAT", 0},
        {"CAT", "CUT", 7},              // a vowel for a vowel
        {"CAT", "CAR", 7},              // R is T's neighbour on the keyboard
        {"CAT", "CAB", 10},
        {"CAT", "BAT", 10 + 3},         // the first letter
        {"TEH", "THE", 6},              // an exchange
        {"UNTILL", "UNTIL", 5},         // one of a pair left out
        {"OCCURED", "OCCURRED", 5},     // a letter doubled
        {"DONT", "DON'T", 4},           // the apostrophe
        {"WRITTING", "WRITING", 5},
        {"ALOGIRTHM", "ALGORITHM", 12},  // two exchanges
        {"COMAPTIBELITY", "COMPATIBILITY", 6 + 7},
        {"CAT", "PIN", 10 + 7 + 10 + 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nearnessCost(c.key, c.candidate, 100), c.cost) << c.key << " " << c.candidate;
        EXPECT_EQ(nearnessCost(c.candidate, c.key, 100), c.cost) << c.candidate << " " << c.key;
    }
    // Past the budget every cost is budget + 1.
    EXPECT_EQ(nearnessCost("CAT", "PIN", 12), 13);
    EXPECT_EQ(nearnessCost("ALOGIRTHM", "ALGORITHM", 11), 12);
}

TEST_F(Suggestions, TheScansStrongCandidatesComeFirstAndTheNearestWordsFillTheList) {
    startWith({"RECEIVE", "RELIEVE", "RECIPE", "DECEIVE", "RECEIVED", "PERCEIVE", "REVIEW", "TABLE"});
    // RECEIVE (an exchange) and RELIEVE (a replaced letter) as the scan has
    // them; then by cost: DECEIVE, from another section (R and D are
    // neighbours: 7 + 3 + 6), and RECEIVED (6 + 10), equal, the one of the
    // key's length first; RECIPE (10 + 10), a weaker candidate of the scan.
    // PERCEIVE, REVIEW and TABLE are too far.
    EXPECT_EQ(suggestAll("RECIEVE"), (Words{"RECEIVE", "RELIEVE", "DECEIVE", "RECEIVED", "RECIPE"}));
    const std::vector<int> p = priorities();
    EXPECT_EQ(std::vector<int>(p.begin(), p.begin() + 2), (std::vector<int>{126, 125}));
    EXPECT_TRUE(std::is_sorted(p.rbegin(), p.rend())) << "descending";
    EXPECT_LT(p[2], PRIORITY_ONE_LETTER);
}

TEST_F(Suggestions, SeveralErrorsOrAWrongFirstLetterStillFindTheWord) {
    startWith({"ALGORITHM", "ALGORITHMS", "LOGARITHM", "COMPATIBILITY", "KNOWLEDGE", "PHONE"},
              "QUILLON\r\n\x1A");
    struct Case {
        const char* key;
        const char* first;
    };
    // Two exchanges, an exchange and a replacement, a wrong first letter,
    // a word only in the additions under another initial: the scan puts
    // none of them first.
    const Case cases[] = {{"ALOGIRTHM", "ALGORITHM"},
                          {"COMAPTIBELITY", "COMPATIBILITY"},
                          {"NOWLEGDE", "KNOWLEDGE"},
                          {"AUILLON", "QUILLON"}};
    for (const Case& c : cases) {
        const Words scanned = suggest(c.key);
        EXPECT_TRUE(scanned.empty() || scanned.front() != c.first) << c.key << ": " << testing::PrintToString(scanned);
        const Words all = suggestAll(c.key);
        ASSERT_FALSE(all.empty()) << c.key;
        EXPECT_EQ(all.front(), c.first) << c.key;
    }
    // Nothing near: no suggestions at all.
    EXPECT_TRUE(suggestAll("XYZZYQ").empty());
    EXPECT_TRUE(suggestAll("AZ").empty());  // too short, as before
}

TEST_F(Suggestions, AWordIsNeverListedTwiceAndAFullListOfStrongOnesStaysAsItWas) {
    // Eight strong candidates: the near words find no room.
    startWith({"CAB", "CAD", "CAM", "CAN", "CAP", "CAR", "CAW", "COT", "CUT", "CAST", "CATS", "CHAT"});
    EXPECT_EQ(suggestAll("CAT"), (Words{"CAB", "CAD", "CAM", "CAN", "CAP", "CAR", "CAW", "COT"}));
    // RECEIVE in the dictionary and in the additions: the scan finds it
    // twice, the list shows it once.
    startWith({"RECEIVE", "RECEIVED"}, "RECEIVE\r\nRECEIVES\r\n\x1A");
    EXPECT_EQ(suggest("RECIEVE"), (Words{"RECEIVE", "RECEIVE"}));
    const Words got = suggestAll("RECIEVE");
    EXPECT_EQ(got, (Words{"RECEIVE", "RECEIVED", "RECEIVES"}));
}

TEST_F(Suggestions, ANewDictionaryIsReadAfresh) {
    startWith({"HOUSE", "MOUSE"});
    EXPECT_EQ(suggestAll("HOUZE"), (Words{"HOUSE", "MOUSE"}));
    startWith({"HORSE", "LOUSE"});
    EXPECT_EQ(suggestAll("HOUZE"), (Words{"HORSE", "LOUSE"}));
}

TEST_F(Suggestions, ADictionaryReplacedBeforeAReopeningIsReadAfresh) {
    // The header and the anchors are read at start-up alone, so they cannot
    // tell that another DICT.QLN was copied in from the DOS shell; the file
    // itself can. Then the nearest words are among those the stream reads
    // now (from the anchors kept, and from a letter's section), and MOUSE
    // is gone.
    startWith({"HOUSE", "MOUSE"});
    EXPECT_EQ(suggestAll("HOUZE"), (Words{"HOUSE", "MOUSE"}));
    std::vector<uint8_t> file;
    DictionaryStatistics statistics;
    std::string error;
    ASSERT_TRUE(encodeDictionary({"HOSUE", "MOSUE"}, file, statistics, error)) << error;
    writeHostFile(driveC / "copied.qln", std::string(file.begin(), file.end()));
    std::filesystem::rename(driveC / "copied.qln", driveC / "dict.qln");
    markFilesForReopen(ReopenKind::AFTER_DOS_SHELL);
    reopenDictionaryIfNeeded();
    Words stream;
    if (wordForOrdinal(1)) {
        do {
            stream.emplace_back(wordText(dictionaryCursor.word));
        } while (nextStreamWord());
    }
    positionAtLetter('H');
    while (nextStreamWord()) stream.emplace_back(wordText(dictionaryCursor.word));
    const Words got = suggestAll("MOUSSE");
    EXPECT_FALSE(got.empty());
    for (const std::string& w : got) EXPECT_NE(std::find(stream.begin(), stream.end(), w), stream.end()) << w;
}

// The supplied dictionary: the misspellings the old lists failed on.
class SuppliedSuggestions : public Suggestions {
protected:
    void SetUp() override {
        Suggestions::SetUp();
        const char* built = std::getenv("QLN_BINARY_DIR");
        ASSERT_NE(built, nullptr);
        std::filesystem::copy_file(std::filesystem::path(built) / "share/quillon/DICT.QLN", driveC / "DICT.QLN");
        ASSERT_EQ(initialiseSpeller(), 0);
    }
};

TEST_F(SuppliedSuggestions, TheIntendedWordIsFirstOrListed) {
    struct Case {
        const char* key;
        const char* word;
        bool first;  // else anywhere in the list
    };
    const Case cases[] = {
        {"OCCURED", "OCCURRED", true}, {"UNTILL", "UNTIL", true},       {"DONT", "DON'T", false},
        {"WASNT", "WASN'T", false},    {"ALOGIRTHM", "ALGORITHM", true}, {"COMAPTIBELITY", "COMPATIBILITY", true},
        {"ARROUND", "AROUND", false},  {"WRITTING", "WRITING", false},   {"RECIEVE", "RECEIVE", true},
    };
    for (const Case& c : cases) {
        const Words all = suggestAll(c.key);
        ASSERT_FALSE(all.empty()) << c.key;
        if (c.first) {
            EXPECT_EQ(all.front(), c.word) << c.key;
        } else {
            EXPECT_NE(std::find(all.begin(), all.end(), c.word), all.end()) << c.key << ": " << testing::PrintToString(all);
        }
        EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), all.size()) << c.key << ": a word twice";
    }
}

}  // namespace
