// The synonym box as the user meets it, through the speller's Alt-T entry
// on a small dictionary and thesaurus: the groups and the wrapping of the
// rows, the moves of the selection, the replacement in the document word's
// case, T on a synonym with or without a list of its own, and the endings
// for a word without synonyms and a missing thesaurus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "thesaurus_fixture.h"

namespace {

using thesaurustest::ThesaurusFixture;

constexpr uint8_t NORMAL = 0x07, BRIGHT = 0x0F, SELECTED = 0x70;

class ThesaurusBox : public ThesaurusFixture {
protected:
    void SetUp() override {
        ThesaurusFixture::SetUp();
        useDictionary({"CHEERFUL", "DASH", "GLAD", "HAPPY", "JOLLY", "RACE", "RUN", "SPRINT", "ZEBRA"});
        useThesaurus({
            {"HAPPY", {{PART_ADJECTIVE, {"GLAD", "JOLLY", "CHEERFUL", "IN LUCK"}}}},
            {"GLAD", {{PART_ADJECTIVE, {"HAPPY", "CHEERFUL"}}}},
            {"RUN", {{PART_NOUN, {"RACE", "DASH"}}, {PART_VERB, {"SPRINT"}}}},
        });
    }

    // Runs Alt-T on the word at `cursor` of `text` with the keys given.
    SpellerOutcome altT(const std::string& textBefore, uint16_t cursor, const std::string& script) {
        loadText(textBefore);
        saveView();
        keys(script);
        return runSpeller(THESAURUS_WORD, cursor);
    }
    uint8_t attributeAt(size_t shot, int r, int c) const {
        return backend.snapshots().at(shot).cells[r * host::SCREEN_COLUMNS + c].attribute;
    }
    // Columns 1 to 78 of a row (the box, without the window's frame), and
    // the 72 columns of a row of the box's text.
    std::string boxLine(size_t shot, int r) const {
        return trimmed(backend.snapshots().at(shot).rowText(r).substr(1, 78));
    }
    std::string boxText(size_t shot, int r) const {
        return trimmed(backend.snapshots().at(shot).rowText(r).substr(4, 72));
    }
    // The text of the synonym shown in reverse video.
    std::string selectedIn(size_t shot) const {
        std::string word;
        const host::ScreenSnapshot& s = backend.snapshots().at(shot);
        for (int i = 8 * host::SCREEN_COLUMNS; i < 22 * host::SCREEN_COLUMNS; ++i) {
            if (s.cells[i].attribute == SELECTED) word.push_back(static_cast<char>(s.cells[i].character));
        }
        return word;
    }
};

TEST_F(ThesaurusBox, TwoGroupsAreLabelledAndSeparatedAndEscLeavesTheText) {
    const SpellerOutcome out = altT("we run", 5, "<snap><Esc>");
    EXPECT_EQ(out.result, SpellerResult::CANCELLED);
    EXPECT_EQ(text(), "we run");
    EXPECT_EQ(shotRow(0, 0), std::string(57, ' ') + "PRESS ESC TO WRITE");
    EXPECT_EQ(shotRow(0, 1), "SELECT WORD WITH \x1B, \x18, \x19, \x1A, THEN PRESS \x11\xC4\xD9.");
    EXPECT_EQ(shotRow(0, 2), "BOLD WORDS HAVE MORE SYNONYMS. SELECT AND PRESS T.");
    const std::string shown = "RUN: (n.) race, dash; (v.) sprint.";
    EXPECT_EQ(boxLine(0, 7), " \xC9" + std::string(74, '\xCD') + "\xBB");
    EXPECT_EQ(boxLine(0, 8), " \xBA " + shown + std::string(73 - shown.size(), ' ') + "\xBA");
    EXPECT_EQ(boxLine(0, 9), " \xC8" + std::string(74, '\xCD') + "\xBC");
    // The key and the labels bright, the first synonym selected, words
    // without lists of their own and their separators normal.
    const int key = 4, noun = 9, race = 14, dash = 20, semicolon = 24, verb = 26, sprint = 31;
    EXPECT_EQ(attributeAt(0, 2, 0), BRIGHT);  // "BOLD"
    EXPECT_EQ(attributeAt(0, 8, key), BRIGHT);
    EXPECT_EQ(attributeAt(0, 8, noun), BRIGHT);
    EXPECT_EQ(attributeAt(0, 8, race), SELECTED);
    EXPECT_EQ(attributeAt(0, 8, dash), NORMAL);
    EXPECT_EQ(attributeAt(0, 8, semicolon), NORMAL);
    EXPECT_EQ(attributeAt(0, 8, verb), BRIGHT);
    EXPECT_EQ(attributeAt(0, 8, sprint), NORMAL);
    // Esc takes the box and the prompts away.
    EXPECT_EQ(row(1), "");
    EXPECT_EQ(row(8).find('\xBA'), std::string::npos);
}

TEST_F(ThesaurusBox, EnterPutsTheSynonymInTheDocumentWordsCaseAndPossessive) {
    struct Case {
        const char* before;
        uint16_t cursor;
        const char* keys;
        const char* after;
    };
    const Case cases[] = {
        {"so happy now", 4, "<Enter>", "so glad now"},
        {"Happy's day", 2, "<Right><Enter>", "Jolly's day"},
        {"HAPPY", 1, "<Right><Right><Enter>", "CHEERFUL"},
        {"the girls' happy", 16, "<Right><Right><Right><Enter>", "the girls' in luck"},
        {"BOYS' happy", 7, "<Right><Right><Right><Enter>", "BOYS' in luck"},
        {"happy'", 1, "<Right><Enter>", "jolly'"},
    };
    for (const Case& c : cases) {
        const SpellerOutcome out = altT(c.before, c.cursor, c.keys);
        EXPECT_EQ(out.result, SpellerResult::DONE) << c.before;
        EXPECT_EQ(text(), c.after) << c.before;
    }
}

TEST_F(ThesaurusBox, TLooksUpABrightSynonymAndBeepsOnOthers) {
    const unsigned before = backend.bells();
    // jolly has no list: T beeps; glad has one: its synonyms replace the box,
    // and Enter then replaces the word the thesaurus started on.
    const SpellerOutcome out = altT("we are happy", 8, "<Right>t<Left><A-t><snap><Right>T<snap><Enter>");
    EXPECT_EQ(out.result, SpellerResult::DONE);
    EXPECT_EQ(backend.bells() - before, 2u);  // t on jolly, T on cheerful
    EXPECT_EQ(boxText(0, 8), "GLAD: (adj.) happy, cheerful.");
    EXPECT_EQ(selectedIn(0), "happy");
    EXPECT_EQ(selectedIn(1), "cheerful");
    EXPECT_EQ(text(), "we are cheerful");
}

TEST_F(ThesaurusBox, RowsWrapAtColumnFourAndTheVerticalMovesFindTheClosestColumn) {
    // Lengths chosen for the rows: the key and one synonym; six synonyms;
    // two. The first row is shorter by the key and ": ".
    auto word = [](char first, size_t length) { return std::string(1, first) + std::string(length - 1, 'A'); };
    const std::string key = word('K', 22);
    std::vector<std::string> synonyms = {word('B', 20), word('C', 18), word('D', 4), word('E', 8), word('F', 8),
                                         word('G', 8),  word('H', 8),  word('I', 8), word('J', 8)};
    std::vector<std::string> words = synonyms;
    words.push_back(key);
    useDictionary(words);
    useThesaurus({{key, {{PART_ADJECTIVE, synonyms}}}});

    // Start at B (row 8). Down: E at 30 and F at 40 are as close to 35, the
    // left one wins. Up goes back to the only one on row 8. Then over to
    // J (row 10, column 14): Up ties C at 4 and D at 24, the right one wins.
    const std::string moves =
        "<snap><Down><snap><Up><snap><Up><snap><8xRight><snap><Right><Up><snap><Down><Down><snap><Esc>";
    const unsigned before = backend.bells();
    (void)altT("a " + key, 3, moves);
    EXPECT_EQ(boxText(0, 8), key + ": (adj.) baaaaaaaaaaaaaaaaaaa,");
    EXPECT_EQ(boxText(0, 9), "caaaaaaaaaaaaaaaaa, daaa, eaaaaaaa, faaaaaaa, gaaaaaaa, haaaaaaa,");
    EXPECT_EQ(boxText(0, 10), "iaaaaaaa, jaaaaaaa.");
    EXPECT_EQ(boxLine(0, 11), " \xC8" + std::string(74, '\xCD') + "\xBC");
    const std::vector<std::string> selected = {"baaaaaaaaaaaaaaaaaaa", "eaaaaaaa", "baaaaaaaaaaaaaaaaaaa",
                                               "baaaaaaaaaaaaaaaaaaa", "jaaaaaaa", "daaa", "jaaaaaaa"};
    for (size_t shot = 0; shot < selected.size(); ++shot) EXPECT_EQ(selectedIn(shot), selected[shot]) << shot;
    // Up on the first row, Right at the last synonym, Down on the last row.
    EXPECT_EQ(backend.bells() - before, 3u);
}

TEST_F(ThesaurusBox, AListLongerThanTheBoxShowsTheRowsThatFit) {
    std::vector<std::string> synonyms, words = {"MANY"};
    for (char a = 'A'; a <= 'E'; ++a) {
        for (char b = 'A'; b <= 'Z'; ++b) synonyms.push_back(std::string("SYN") + a + b + "XX");
    }
    synonyms.resize(THES_MAX_SYNONYMS);
    words.insert(words.end(), synonyms.begin(), synonyms.end());
    useDictionary(words);
    useThesaurus({{"MANY", {{PART_NOUN, synonyms}}}});

    // Six synonyms after "MANY: (n.) ", then eight a row: 110 in 14 rows.
    const unsigned before = backend.bells();
    (void)altT("many", 1, "<109xRight><snap><Right><Esc>");
    EXPECT_EQ(thesaurusDisplay.shown, 110);
    // The bottom edge on row 22; the last word shown ends with the point,
    // and there is no synonym after it to go to.
    EXPECT_EQ(boxLine(0, 22), " \xC8" + std::string(74, '\xCD') + "\xBC");
    const std::string last(synonymText(109));
    EXPECT_EQ(boxText(0, 21).substr(boxText(0, 21).size() - last.size() - 1), last + ".");
    EXPECT_EQ(selectedIn(0), last);
    EXPECT_EQ(backend.bells() - before, 1u);
}

TEST_F(ThesaurusBox, AWordWithoutSynonymsIsNotFound) {
    writeHostFile(driveC / "update.qln", "AARDVARK\r\n\x1A");
    ASSERT_EQ(initialiseSpeller(), 0);
    struct Case {
        const char* text;
        const char* answer;
        SpellerResult result;
    };
    // In the dictionary without a list; only in UPDATE.QLN; in no dictionary.
    const Case cases[] = {{"zebra", "<Enter>", SpellerResult::DONE},
                          {"aardvark", "<Esc>", SpellerResult::CANCELLED},
                          {"qwerty", "x<Enter>", SpellerResult::DONE}};
    for (const Case& c : cases) {
        const unsigned before = backend.bells();
        const size_t shot = backend.snapshots().size();
        const SpellerOutcome out = altT(c.text, 1, std::string("<snap>") + c.answer);
        EXPECT_EQ(out.result, c.result) << c.text;
        EXPECT_EQ(shotRow(shot, 0), std::string(57, ' ') + "PRESS ESC TO WRITE") << c.text;
        EXPECT_EQ(shotRow(shot, 1), "SEARCHING FOR SYNONYMS...NOT FOUND") << c.text;
        EXPECT_EQ(shotRow(shot, 2), "PRESS \x11\xC4\xD9 TO CONTINUE.") << c.text;
        EXPECT_EQ(attributeAt(shot, 4, 1), BRIGHT) << c.text;  // the word is highlighted
        EXPECT_EQ(backend.bells() - before, std::string(c.answer) == "x<Enter>" ? 2u : 1u) << c.text;
        EXPECT_EQ(text(), c.text);
        EXPECT_EQ(row(1), "");
    }
}

TEST_F(ThesaurusBox, AMissingThesaurusIsReportedAndEndsTheLookup) {
    std::filesystem::remove(driveC / "thes.qln");
    for (const char* answer : {"<Enter>", "<Esc>"}) {
        const size_t shot = backend.snapshots().size();
        const SpellerOutcome out = altT("so happy", 4, std::string("<snap>") + answer);
        EXPECT_EQ(out.result, std::string(answer) == "<Esc>" ? SpellerResult::CANCELLED : SpellerResult::DONE);
        EXPECT_EQ(shotRow(shot, 2), "CANNOT FIND THESAURUS. PRESS \x11\xC4\xD9 TO CONTINUE.");
        EXPECT_EQ(shotRow(shot, 0), std::string(57, ' ') + "PRESS ESC TO WRITE");
        EXPECT_EQ(text(), "so happy");
    }
}

}  // namespace
