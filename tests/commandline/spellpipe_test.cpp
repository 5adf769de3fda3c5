// qln -l and qln -a: the speller over standard input, with the supplied
// dictionary. The pipe must say what the interactive check says of the same
// words: the same misspelled words, the same suggestions in the same order
// and case.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "commandline/spellpipe.h"
#include "platform/cp437.h"
#include "platform/headless.h"
#include "startup/startup.h"
#include "support/keyscript.h"

namespace fs = std::filesystem;

namespace {

class SpellPipe : public testing::Test {
protected:
    void SetUp() override {
        char dir[] = "/tmp/quXXXXXX";  // an 8.3 name, so the home has a DOS path
        ASSERT_NE(mkdtemp(dir), nullptr);
        root_ = dir;
        fs::create_directories(root_ / "a");
        setenv("QLN_HOME", (root_ / "home").c_str(), 1);
        setenv("QLN_DRIVE_A", (root_ / "a").c_str(), 1);
        unsetenv("QLN_MEMORY_KB");
        unsetenv("QLN_DOS_VERSION");
        // The home folder made as on a first run, then given the supplied
        // data (a test binary has no installed copy beside it).
        resetProgram();
        std::string error;
        ASSERT_TRUE(prepareHost("", error)) << error;
        const char* data = std::getenv("QLN_DATA_DIR");
        ASSERT_NE(data, nullptr);
        for (const char* name : {"DICT.QLN", "THES.QLN"}) {
            if (!fs::exists(root_ / "home" / name)) fs::copy_file(fs::path(data) / name, root_ / "home" / name);
        }
    }
    void TearDown() override {
        host::useBackend(nullptr);
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    // A fresh program each time, as each qln -a or -l is.
    template <class Run>
    static std::string speller(const std::string& input, Run run) {
        resetProgram();
        host::HeadlessBackend backend;
        std::string error;
        EXPECT_TRUE(startSpellerWithoutTerminal(backend, error)) << error;
        std::istringstream in(input);
        std::ostringstream out;
        EXPECT_TRUE(run(backend, in, out, error)) << error;
        host::useBackend(nullptr);
        return out.str();
    }
    static std::string pipe(const std::string& input) { return speller(input, runIspellPipe); }
    static std::string list(const std::string& input) {
        return speller(input, [](host::HeadlessBackend&, std::istream& in, std::ostream& out, std::string& error) {
            return listMisspelled(in, out, error);
        });
    }
    static std::vector<std::string> lines(const std::string& text) {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }

    fs::path root_;
};

// What a pipe line says of one misspelled word, as "word: a, b, c".
std::string verdictOfPipeLine(const std::string& line) {
    std::istringstream in(line);
    std::string kind, word;
    in >> kind >> word;
    if (kind == "#") return word + ":";
    const size_t colon = line.find(':');
    return word + ":" + (colon == std::string::npos ? std::string("?") : line.substr(colon + 1));
}

// The same from the spelling dialog on the screen: the word in its second
// row, the suggestions below the separator.
std::string verdictOfDialog(const host::ScreenSnapshot& shot) {
    const std::string title = shot.rowText(4);
    const size_t corner = title.find('\xC9');  // the box's top left corner
    if (corner == std::string::npos || title.find("SPELLING CHECK") == std::string::npos) return "(no dialog)";
    auto inside = [&](int row) {
        std::string text = shot.rowText(row).substr(corner + 2, 22);
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text;
    };
    std::string verdict = inside(5) + ":";
    for (int row = 7; row < 15; ++row) {
        const std::string s = inside(row);
        if (s.empty() || s == "no suggestions found") break;
        verdict += (row == 7 ? " " : ", ") + s;
    }
    return verdict;
}

TEST_F(SpellPipe, SaysWhatTheDocumentCheckSaysOfTheSameWords) {
    // Cases of every kind: lower case, capitalised and upper case words,
    // possessives, a quoted word, a word with no suggestions at all.
    // The file is a UTF-8 text file: its curly apostrophes are apostrophes
    // to both, so isn\u2019t is one word and no "isn" is reported.
    const std::string text =
        "I recieve teh letter from Jhon's freind. The BOYS' ADRESS was 'wierd'. It isn\u2019t Thier xqzt.";
    std::vector<std::string> fromPipe;
    for (const std::string& line : lines(pipe(text + "\n"))) {
        if (!line.empty() && (line[0] == '&' || line[0] == '#')) fromPipe.push_back(verdictOfPipeLine(line));
    }
    ASSERT_EQ(fromPipe.size(), 8u) << testing::PrintToString(fromPipe);
    EXPECT_EQ(fromPipe.front().rfind("recieve: receive", 0), 0u) << fromPipe.front();

    // The interactive check of a document holding the same text: each
    // dialog answered with I (ignore), then the end of the check.
    resetProgram();
    std::ofstream(root_ / "a" / "doc.txt") << text;
    std::string error;
    ASSERT_TRUE(prepareHost("", error)) << error;
    host::HeadlessBackend backend;
    std::string keys = "<Esc>SC";
    for (size_t i = 0; i < fromPipe.size(); ++i) keys += "<snap>I";
    keys += "<snap>";
    testsupport::pushScript(backend, testsupport::parseKeyScript(keys));
    host::useBackend(&backend);
    host::readMachineFacts();
    try {
        startUp(" DOC.TXT");
        runMainLoop();
    } catch (const host::KeysExhausted&) {
    }
    const std::vector<host::ScreenSnapshot>& shots = backend.snapshots();
    ASSERT_EQ(shots.size(), fromPipe.size() + 1);
    for (size_t i = 0; i < fromPipe.size(); ++i) EXPECT_EQ(verdictOfDialog(shots[i]), fromPipe[i]) << i;
    EXPECT_NE(shots.back().rowText(1).find("FINISHED"), std::string::npos) << shots.back().text();
}

TEST_F(SpellPipe, SpeaksTheIspellProtocol) {
    const std::vector<std::string> got = lines(pipe("the cat\n\n^caf\xC3\xA9 recieve\n!\nthe teh\n%\nthe\n"));
    ASSERT_GE(got.size(), 11u) << testing::PrintToString(got);
    EXPECT_EQ(got[0], "@(#) " + ispellBanner());
    // A correct word is "*"; each line's answers end with an empty line.
    EXPECT_EQ(got[1], "*");
    EXPECT_EQ(got[2], "*");
    EXPECT_EQ(got[3], "");
    EXPECT_EQ(got[4], "");  // an empty line has no words
    // "^" protects the line and counts in the offsets; offsets count
    // characters, so é is one.
    EXPECT_EQ(got[5].rfind("& caf ", 0), 0u) << got[5];
    EXPECT_NE(got[5].find(" 1: "), std::string::npos) << got[5];
    EXPECT_EQ(got[6].rfind("& recieve ", 0), 0u) << got[6];
    EXPECT_NE(got[6].find(" 6: receive"), std::string::npos) << got[6];
    EXPECT_EQ(got[7], "");
    // Terse mode leaves out the correct words, until % ends it.
    EXPECT_EQ(got[8].rfind("& teh 8 4: ", 0), 0u) << got[8];
    EXPECT_EQ(got[9], "");
    EXPECT_EQ(got[10], "*");
}

TEST_F(SpellPipe, AcceptedWordsLastTheRunAndAddedWordsAreSavedByHash) {
    // @ accepts for this run only.
    EXPECT_EQ(lines(pipe("@blorf\nblorf\n")), (std::vector<std::string>{"@(#) " + ispellBanner(), "*", ""}));
    EXPECT_EQ(list("blorf\n"), "blorf\n");
    // * adds: accepted at once, written to UPDATE.QLN only by #.
    EXPECT_EQ(lines(pipe("*blorf\nblorf\n")), (std::vector<std::string>{"@(#) " + ispellBanner(), "*", ""}));
    EXPECT_FALSE(fs::exists(root_ / "home" / "update.qln"));
    (void)pipe("*blorf\n*Quux\n#\n");
    std::ifstream in(root_ / "home" / "update.qln", std::ios::binary);
    const std::string saved{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(saved, "BLORF\r\nQUUX\r\n\x1A");
    // A later run knows them, in any case, as the document check does.
    EXPECT_EQ(list("Blorf quux BLORF teh\n"), "teh\n");
    EXPECT_FALSE(fs::exists(root_ / "home" / "update.$$$"));
}

TEST_F(SpellPipe, AWordThatCannotBeWrittenIsToldAndTheAdditionsStayAsTheyWere) {
    (void)pipe("*blorf\n#\n");
    const fs::path file = root_ / "home" / "update.qln";
    std::ifstream before(file, std::ios::binary);
    const std::string saved{std::istreambuf_iterator<char>(before), {}};
    // The disk fills at the first write of the rewrite.
    setenv("QLN_FAULTS", "write=1", 1);
    testing::internal::CaptureStderr();
    const std::vector<std::string> got = lines(pipe("*quux\n#\nquux\n"));
    const std::string told = testing::internal::GetCapturedStderr();
    unsetenv("QLN_FAULTS");
    EXPECT_EQ(told, "qln: cannot add quux to UPDATE.QLN: DISK ERROR. CANNOT ADD TO DICTIONARY.\n");
    // The run goes on, with the word accepted for it.
    EXPECT_EQ(got, (std::vector<std::string>{"@(#) " + ispellBanner(), "*", ""}));
    std::ifstream after(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(after), {}), saved);
    EXPECT_FALSE(fs::exists(root_ / "home" / "update.$$$"));
}

TEST_F(SpellPipe, UnicodeTextIsReadAsARetrievedTextFileIsAndReportedAsItCame) {
    // A curly apostrophe belongs to its word; the word is given back with it,
    // and the offsets count the line's own characters.
    const std::vector<std::string> got = lines(pipe("It isn\u2019t \u201cwierd\u201d, na\u00efve\n"));
    ASSERT_GE(got.size(), 5u) << testing::PrintToString(got);
    EXPECT_EQ(got[1], "*");
    EXPECT_EQ(got[2], "*");
    EXPECT_EQ(got[3].rfind("& wierd ", 0), 0u) << got[3];
    EXPECT_NE(got[3].find(" 10: weird"), std::string::npos) << got[3];
    EXPECT_EQ(list("wouldn\u2019t wouldn\u2019tt\n"), "wouldn\u2019tt\n");
    // Bytes that are not UTF-8 are the code page's, as in a Quillon document.
    EXPECT_EQ(list("caf\x82 recieve\n"), "caf\nrecieve\n");
}

TEST_F(SpellPipe, TheListGivesEachMisspelledWordOnceInTheOrderMet) {
    EXPECT_EQ(list("I recieve teh letter\nteh end, recieve it\n"), "recieve\nteh\n");
    // A word too long to check is listed, a run of apostrophes is no word.
    const std::string longWord(23, 'x');
    EXPECT_EQ(list("'' " + longWord + " fine\n"), longWord + "\n");
}

TEST_F(SpellPipe, AMissingDictionaryIsToldAndNothingIsChecked) {
    resetProgram();
    host::HeadlessBackend backend;
    std::string error;
    // The home folder is seeded from the installed data, which a test
    // binary has none of.
    setenv("QLN_HOME", (root_ / "empty").c_str(), 1);
    EXPECT_FALSE(startSpellerWithoutTerminal(backend, error));
    EXPECT_NE(error.find("DICT.QLN"), std::string::npos) << error;
}

}  // namespace
