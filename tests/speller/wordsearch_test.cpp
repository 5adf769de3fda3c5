// The three word searches over a small dictionary and its additions: the
// wildcard patterns and their pages, the anagrams, and the sound-alikes
// with their units, the tree of the key's cuts and the match score.
#include "speller/wordsearch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "suggest_fixture.h"

namespace {

using Words = std::vector<std::string>;
using testsupport::listed;
using testsupport::priorities;

TEST(WildcardMatch, Patterns) {
    struct Case {
        const char* pattern;
        const char* word;
        bool match;
    };
    const Case cases[] = {
        {"C?T", "CAT", true},     {"C?T", "CUT", true},      {"C?T", "CART", false},   {"C?T", "CT", false},
        {"C=T", "CT", true},      {"C=T", "CAT", true},      {"C=T", "CART", true},    {"C=T", "CONVICT", true},
        {"C=T", "CATS", false},   {"C=T", "ACT", false},     {"C*T", "CONVICT", true}, {"CA=", "CA", true},
        {"CA=", "CAT", true},     {"CA=", "C", false},       {"AB=BC", "ABC", true},   {"AB=BC", "ABBC", true},
        {"AB=BC", "ABXC", false}, {"AB=BC", "AB", false},    {"C*X*S", "CATS", true},  {"C*X=S", "CS", true},
        {"C?=", "CA", true},      {"C?=", "C", false},       {"CAT", "CAT", true},     {"CAT", "CATS", false},
        {"DON'T", "DON'T", true}, {"DON?T", "DON'T", true},  {"?", "A", true},         {"*", "ANYTHING", true},
    };
    for (const Case& c : cases) EXPECT_EQ(wildcardMatch(c.pattern, c.word), c.match) << c.pattern << " " << c.word;
}

class WordSearches : public testsupport::SmallDictionary {};

TEST_F(WordSearches, WildcardPagesShowSevenWordsAndHoldTheEighth) {
    startWith({"BAT", "CAB", "CAD", "CAM", "CAN", "CAP", "CAR", "CAT", "CAW", "CAY", "COT", "DAB"},
              "BAA\r\nCAX\r\nDAX\r\nCAZ\r\n\x1A");
    const SpellerWord pattern = spellerWord("CA?");
    const WildcardPage first = wildcardSearch(pattern, false);
    EXPECT_EQ(first.count, 7);
    EXPECT_TRUE(first.moreMatches);
    EXPECT_EQ(listed(), (Words{"CAB", "CAD", "CAM", "CAN", "CAP", "CAR", "CAT"}));
    EXPECT_EQ(priorities(), (std::vector<int>{8, 7, 6, 5, 4, 3, 2}));
    // The eighth match comes first; the additions end at DAX, past C.
    const WildcardPage second = wildcardSearch(pattern, true);
    EXPECT_FALSE(second.moreMatches);
    EXPECT_EQ(listed(), (Words{"CAW", "CAY", "CAX"}));
}

TEST_F(WordSearches, WildcardPagesTakeEveryMatchOnceInDictionaryOrder) {
    // 676 three-letter words of C over many blocks of the file, read
    // through the pages both from memory and from the disk.
    Words words;
    for (char x = 'A'; x <= 'Z'; ++x)
        for (char y = 'A'; y <= 'Z'; ++y) words.push_back(std::string("C") + x + y);
    words.push_back("DAB");
    for (bool inMemory : {true, false}) {
        startWith(words, "CZZQ\r\n\x1A", inMemory);
        Words expected;
        for (const std::string& w : words)
            if (w[2] == 'Q') expected.push_back(w);
        expected.push_back("CZZQ");
        const SpellerWord pattern = spellerWord("C=Q");
        Words got;
        int pages = 0;
        for (bool next = false;; next = true) {
            const WildcardPage page = wildcardSearch(pattern, next);
            ++pages;
            for (const std::string& w : listed()) got.push_back(w);
            if (!page.moreMatches) break;
            ASSERT_EQ(page.count, 7);
        }
        EXPECT_EQ(got, expected) << inMemory;
        EXPECT_EQ(pages, 4) << inMemory;  // 27 matches: 7, 7, 7 and 6
    }
}

TEST_F(WordSearches, WildcardPagesAtTheEdges) {
    startWith({"CAA", "CAB", "CAC", "CAD", "CAE", "CAF", "CAG", "CAH", "DOG"});
    // Eight matches: seven and a page of one.
    ASSERT_TRUE(wildcardSearch(spellerWord("CA?"), false).moreMatches);
    EXPECT_EQ(suggestionList.count, 7);
    const WildcardPage last = wildcardSearch(spellerWord("CA?"), true);
    EXPECT_FALSE(last.moreMatches);
    EXPECT_EQ(listed(), (Words{"CAH"}));
    EXPECT_EQ(wildcardSearch(spellerWord("Z?"), false).count, 0);
    EXPECT_EQ(wildcardSearch(spellerWord("C?G"), false).count, 1);
    // No page is held, so there is no next one.
    const WildcardPage none = wildcardSearch(spellerWord("C?G"), true);
    EXPECT_EQ(none.count, 0);
    EXPECT_FALSE(none.moreMatches);
}

TEST_F(WordSearches, AnagramsWithTheKeyItselfAndTheAdditions) {
    startWith({"ATE", "EAT", "ETA", "OTTO", "TEA", "TEE", "TEAS", "TOOT", "TOTS", "ZEAT"}, "AET\r\nTAE\r\n\x1A");
    struct Case {
        const char* key;
        Words found;
    };
    const Case cases[] = {
        {"TEA", {"ATE", "EAT", "ETA", "TEA", "AET", "TAE"}},
        {"TOOT", {"OTTO", "TOOT"}},  // each letter as often as in the key
        {"TTT", {}},
        {"DON'T", {}},               // an apostrophe has no section of its own
    };
    for (const Case& c : cases) {
        EXPECT_EQ(anagramSearch(spellerWord(c.key)), c.found.size()) << c.key;
        EXPECT_EQ(listed(), c.found) << c.key;
    }
}

TEST_F(WordSearches, AnagramsStopAtEight) {
    startWith({"ABC", "ACB", "BAC", "BCA", "CAB", "CBA"}, "ABC\r\nACB\r\nBAC\r\nCBA\r\n\x1A");
    EXPECT_EQ(anagramSearch(spellerWord("CAB")), 8);
    EXPECT_EQ(listed(), (Words{"ABC", "ACB", "BAC", "BCA", "CAB", "CBA", "ABC", "ACB"}));
}

TEST(PhoneticUnits, UnitsAtAPositionShortestFirst) {
    struct Case {
        const char* letters;
        size_t position;
        Words units;
    };
    const Case cases[] = {
        {"CCHE", 0, {"C", "CC", "CCH"}}, {"CQUE", 0, {"C", "CQ", "CQUE"}}, {"BEAU", 1, {"E", "EA", "EAU"}},
        {"SCHOOL", 0, {"S", "SC", "SCH"}}, {"X", 0, {"X"}},                  {"ABC", 3, {}},
        {"A'", 1, {}},                    {"YOU", 0, {"Y", "YOU"}},          {"ULL", 0, {"U", "UL", "ULL"}},
    };
    for (const Case& c : cases) {
        const UnitsAt found = unitsAt(c.letters, c.position);
        Words got;
        for (uint8_t i = 0; i < found.count; ++i) {
            got.emplace_back(unitText(found.unit[i]));
            EXPECT_EQ(found.length[i], got.back().size());
        }
        EXPECT_EQ(got, c.units) << c.letters << " " << c.position;
    }
}

uint8_t unitOf(const char* text) {
    const UnitsAt found = unitsAt(text, 0);
    return found.unit[found.count - 1];
}

TEST(PhoneticUnits, SoundAlikePairs) {
    struct Case {
        const char* a;
        const char* b;
        bool alike;
    };
    const Case cases[] = {
        {"F", "PH", true},  {"PH", "F", true},   {"WC", "WC", true}, {"WC", "W", false}, {"T", "D", false},
        {"C", "K", true},   {"K", "S", false},   {"C", "S", true},   {"ER", "UR", true}, {"OY", "OI", true},
        {"OY", "O", false}, {"EAU", "O", true},  {"Q", "Q", true},   {"H", "WH", true},  {"X", "EX", true},
        {"GH", "F", true},  {"SCH", "SK", true}, {"SK", "S", false},
    };
    for (const Case& c : cases) EXPECT_EQ(unitsSoundAlike(unitOf(c.a), unitOf(c.b)), c.alike) << c.a << " " << c.b;
}

// The tree as text: each node's unit, children in brackets.
std::string treeText(const PhoneticTrie& trie, uint8_t node) {
    std::string out;
    for (uint8_t child = trie.nodes[node].firstChild; child != 0; child = trie.nodes[child].nextSibling) {
        out += std::string(unitText(trie.nodes[child].unit));
        if (trie.nodes[child].firstChild != 0) out += "(" + treeText(trie, child) + ")";
        out += trie.nodes[child].nextSibling != 0 ? " " : "";
    }
    return out;
}

TEST(PhoneticTrieTest, EveryCutOfTheKeyShortestFirst) {
    struct Case {
        const char* key;
        const char* tree;
        uint16_t nodes;
    };
    const Case cases[] = {
        {"FONE", "F(O(N(E)))", 5},
        {"CCH", "C(C(H) CH) CC(H) CCH", 8},
        {"SHE", "S(H(E)) SH(E)", 6},
        {"DON'T", "D(O(N(T)))", 5},  // the apostrophe is passed over
    };
    for (const Case& c : cases) {
        PhoneticTrie trie;
        ASSERT_TRUE(buildPhoneticTrie(c.key, trie)) << c.key;
        EXPECT_EQ(treeText(trie, 0), c.tree) << c.key;
        EXPECT_EQ(trie.count, c.nodes) << c.key;
        for (uint16_t n = 1; n < trie.count; ++n) {
            for (uint8_t child = trie.nodes[n].firstChild; child != 0; child = trie.nodes[child].nextSibling)
                EXPECT_EQ(trie.nodes[child].depth, trie.nodes[n].depth + 1) << c.key;
        }
    }
}

TEST(PhoneticTrieTest, AKeyWithTooManyCutsFails) {
    PhoneticTrie trie;
    // Each S may start S or SS: the cuts of 22 letters need far more than 255 nodes.
    EXPECT_FALSE(buildPhoneticTrie("SSSSSSSSSSSSSSSSSSSSSS", trie));
    EXPECT_FALSE(buildPhoneticTrie("'", trie));
    // Ten S are cut in 231 ways of up to ten units (231 nodes and the root);
    // eleven need 375.
    EXPECT_TRUE(buildPhoneticTrie("SSSSSSSSSS", trie));
    EXPECT_EQ(trie.count, 232);
    EXPECT_FALSE(buildPhoneticTrie("SSSSSSSSSSS", trie));
}

TEST(PhoneticMatchTest, ScoresCountTheEqualUnits) {
    struct Case {
        const char* key;
        const char* word;
        int score;
    };
    const Case cases[] = {
        {"FONE", "PHONE", 1 + 2 * 3},  // PH for F, then O, N, E
        {"FONE", "FONE", 1 + 2 * 4},
        {"FONE", "PONE", NO_PHONETIC_MATCH},
        {"FONE", "PHONES", NO_PHONETIC_MATCH},  // the word must end at a leaf
        {"FONE", "FON", NO_PHONETIC_MATCH},
        {"TIM", "TIME", NO_PHONETIC_MATCH},
        {"TIM", "TYM", 1 + 2 * 2},
        {"DONT", "DON'T", 1 + 2 * 4},
        {"NITE", "KNIGHT", NO_PHONETIC_MATCH},  // K has nothing to stand for
        {"SHIP", "CHIP", 1 + 2 * 3},  // C for S first, then H, I, P
        {"KAT", "CAT", 1 + 2 * 2},
        {"FOTO", "PHOTO", 1 + 2 * 3},
        {"FIZICKS", "PHYSICS", 1 + 2 * 2},  // PH-Y-S-I-C-S against F-I-Z-I-CK-S: I and S equal
    };
    for (const Case& c : cases) {
        PhoneticTrie trie;
        ASSERT_TRUE(buildPhoneticTrie(c.key, trie)) << c.key;
        EXPECT_EQ(phoneticMatch(trie, c.word), c.score) << c.key << " " << c.word;
    }
}

TEST_F(WordSearches, SoundAlikesFromTheAlternativeInitialsAndTheAdditions) {
    startWith({"FAWN", "FOAM", "FUN", "KNEE", "PHONE", "PHONY", "PONE", "TIME", "TOME"}, "FONEE\r\nVONE\r\n\x1A");
    struct Case {
        const char* key;
        Words found;
        std::vector<int> scores;
    };
    const Case cases[] = {
        // P is tried after F; the additions give FONEE, but not VONE: V is
        // not among the initials tried for F.
        {"FONE", {"PHONE", "FONEE", "PHONY"}, {7, 7, 5}},
        // TIME and TOME match TIM once their final E is dropped.
        {"TIM", {"TIME", "TOME"}, {7, 5}},
        {"SSSSSSSSSSSSSSSSSSSSSS", {}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(phoneticSearch(spellerWord(c.key)), c.found.size()) << c.key;
        EXPECT_EQ(listed(), c.found) << c.key;
        EXPECT_EQ(priorities(), c.scores) << c.key;
    }
}

TEST_F(WordSearches, SoundAlikesSkipAnInitialWithoutSection) {
    startWith({"CAT", "COT", "DOG"});
    // K is tried first, then C.
    EXPECT_EQ(phoneticSearch(spellerWord("KAT")), 2);
    EXPECT_EQ(listed(), (Words{"CAT", "COT"}));
    EXPECT_EQ(priorities(), (std::vector<int>{5, 3}));
}

}  // namespace
