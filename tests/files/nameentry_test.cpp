// Typing file names and editing paths, driven by keys through the headless screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "files/fileservices.h"
#include "files/headless_screen.h"
#include "menu/disk_usage.h"
#include "platform/dosfiles.h"
#include "screen/scripts.h"
#include "settings/settings.h"
#include "startup/startup.h"

namespace {

// Scripted keys run through enterFileName and enterPath, and the results are judged by the ending
// key, the text left in the buffer, the bells rung and the row drawn. The fixture gives each test
// fresh settings, startup and file records and a fresh screen. Cases looped inside one test share
// that screen, so each loop resets the keyboard and counts bells from a mark. The last tests hold
// the disk usage note against the host's own figures and check which message a file error gets.
class EntryTest : public ::testing::Test, protected testsupport::HeadlessScreen {
protected:
    void SetUp() override {
        resetSettings();
        resetStartup();
        resetFiles();
        start();
    }
    // The backend is a member of the fixture, so the host must let go of it before the fixture is
    // destroyed.
    void TearDown() override { stop(); }
};

TEST_F(EntryTest, FileNamesFollowTheTypingRules) {
    struct Case {
        const char* keys;
        const char* name;
        unsigned bells;
    };
    // Each refused key rings once and leaves the name alone. In the row that gives AB, the seven
    // bells are five marks, the accented byte and Left, which does not move here. A refused Enter
    // keeps the field open: prn rings, Backspace and T make PRT, and the second Enter is taken.
    const Case cases[] = {
        {"report.txt<Enter>", "REPORT.TXT", 0},     // an 8.3 name is upper case
        {"ABCDEFGHI<Enter>", "ABCDEFGHI", 0},      // a ninth letter makes a long name...
        {"archer-letter-final.txt<Enter>", "archer-letter-final.txt", 0},  // ...kept as typed
        {"My letter to Mr Archer.txt<Enter>", "My letter to Mr Archer.txt", 0},
        {"ABCDEFGH.I<Enter>", "ABCDEFGH.I", 0},
        {".A.B.CDE<Enter>", "A.B.CDE", 1},          // a leading dot would hide it
        {" A<Enter>", "A", 1},                      // so would a leading space
        {"A*?\\/:<0x82><Left>B<Enter>", "AB", 7},  // wildcards, path and drive marks, accents
        {"<Enter>X<Enter>", "X", 1},                // an empty name
        {"x <Enter><BS>y<Enter>", "XY", 1},         // a trailing space
        {"prn<Enter><BS>T<Enter>", "PRT", 1},       // a device name is refused
        {"LPT1.DOC<Enter><BS><BS><BS><BS>X<Enter>", "LPT1X", 1},
        {"LPT3<Enter>", "LPT3", 0},
        {"COM3<Enter>", "COM3", 0},
        {"Ab.cdef<BS><BS><Enter>", "AB.CD", 0},     // back to an 8.3 name: upper case again
        {"<BS>A<Enter>", "A", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        resetKeyboard();
        // The backend's count runs on through all the cases, so only the difference belongs to
        // this one.
        const unsigned bellsBefore = backend.bells();
        // The row still shows the previous case's name. It is wiped from column 10, and the cursor
        // is set again so that the field starts there wherever the wipe leaves it.
        gotoRowCol(PROMPT_ROW, 10);
        clearToEol();
        gotoRowCol(PROMPT_ROW, 10);
        type(c.keys);
        FileNameBuffer name;
        EXPECT_EQ(enterFileName(name), KEY_ENTER);
        EXPECT_STREQ(name.text, c.name);
        EXPECT_EQ(backend.bells() - bellsBefore, c.bells);
        // Twelve columns hold a full 8.3 name. A short name must be followed by blanks, and a
        // longer one is compared by its first twelve characters.
        EXPECT_EQ(row(PROMPT_ROW).substr(10, 12), (std::string(c.name) + std::string(12, ' ')).substr(0, 12));
    }
}

TEST_F(EntryTest, ALongNameHoldsSixtyFourCharactersAndShowsItsEnd) {
    const std::string name = "a-long-name-" + std::string(48, 'n') + ".txt";
    // 12 + 48 + 4 characters make exactly 64, so the x typed next is the first one too many.
    ASSERT_EQ(name.size(), LONG_NAME_MAX);
    gotoRowCol(PROMPT_ROW, 50);
    type(name + "x<Enter>");
    FileNameBuffer typed;
    EXPECT_EQ(enterFileName(typed), KEY_ENTER);
    EXPECT_EQ(std::string(typed.text), name);
    EXPECT_EQ(backend.bells(), 1u);  // the 65th character
    // The field runs to the last column but one, showing the end of the name.
    EXPECT_EQ(row(PROMPT_ROW).substr(50), name.substr(name.size() - 29) + " ");
}

TEST_F(EntryTest, EscKeepsWhatWasTyped) {
    type("draft<Esc>");
    FileNameBuffer name;
    EXPECT_EQ(enterFileName(name), KEY_ESC);
    EXPECT_STREQ(name.text, "DRAFT");
}

TEST_F(EntryTest, PathsAreEditedInPlace) {
    struct Case {
        const char* start;
        const char* keys;
        const char* path;
        uint8_t ending;
        unsigned bells;
    };
    // The cursor starts behind the last character: two Lefts in \ABC put it before B, where
    // Backspace takes the A. The five bells of the longest script come from Right and End at the
    // end, Left and Backspace at the start, and the third Del, when nothing is left.
    const Case cases[] = {
        {"", "\\home/ann<Enter>", "\\HOME/ANN", KEY_ENTER, 0},
        {"\\DOCS", "<Home>C: X<Enter>", "CX\\DOCS", KEY_ENTER, 2},  // colon and space refused
        {"\\ABC", "<Left><Left><BS>Z<End>Q<Down>", "\\ZBCQ", KEY_DOWN, 0},
        {"\\ABC", "<Home><Del><Del><PgUp>", "BC", KEY_PGUP, 0},
        {"\\A", "<Right><End><Home><Left><BS><Del><Del><Del><Esc>", "", KEY_ESC,
         5},
        {"\\A", "<Up>", "\\A", KEY_UP, 0},
        {"", "<0x82><C-a><F1>x<PgDn>", "X", KEY_PGDN, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        resetKeyboard();
        const unsigned bellsBefore = backend.bells();
        char path[DIRECTORY_PATH_SIZE] = {};
        std::strcpy(path, c.start);
        gotoRowCol(10, 20);
        type(c.keys);
        // The buffer is both the path to edit and the result, so it must hold a terminated string
        // before the call.
        EXPECT_EQ(enterPath(path), c.ending);
        EXPECT_STREQ(path, c.path);
        EXPECT_EQ(backend.bells() - bellsBefore, c.bells);
        // Places not yet filled show as underscores up to the full length of the field.
        std::string shown = std::string(c.path) + std::string(PATH_MAX_LENGTH - std::strlen(c.path), '_');
        EXPECT_EQ(row(10).substr(20, PATH_MAX_LENGTH), shown.substr(0, 60));
    }
}

TEST_F(EntryTest, APathHoldsFiftyThreeCharacters) {
    char path[DIRECTORY_PATH_SIZE] = {};
    // One place is left free: Q fills it and R is refused with the single bell. The zeroed array
    // ends the string.
    std::memset(path, 'P', PATH_MAX_LENGTH - 1);
    gotoRowCol(5, 0);
    type("QR<Enter>");
    EXPECT_EQ(enterPath(path), KEY_ENTER);
    EXPECT_EQ(std::string(path), std::string(PATH_MAX_LENGTH - 1, 'P') + "Q");
    EXPECT_EQ(backend.bells(), 1u);
    // A full field has no underscores left, and the column after it is blank.
    EXPECT_EQ(row(5).substr(0, 54), std::string(PATH_MAX_LENGTH - 1, 'P') + "Q ");
}

}  // namespace

namespace {

TEST_F(EntryTest, DiskUsageNoteSitsOnARuleAndNamesTheDocumentsDrive) {
    namespace fs = std::filesystem;
    // mkdtemp writes the unique letters over the six X's in place, so it needs the string's own
    // buffer, and the path is built only afterwards.
    std::string name = (fs::temp_directory_path() / "qln-disk-usage-XXXXXX").string();
    ASSERT_NE(mkdtemp(name.data()), nullptr);  // its own: the test may run twice at once
    const fs::path dir = name;
    host::resetDosFiles();
    host::mapDrive(0, dir.string());
    showDiskUsage(20);
    const std::string shown = row(20);
    const std::string head = "\xC4\xC4 DISK IS ";
    ASSERT_EQ(shown.substr(0, head.size()), head);
    size_t percentAt = shown.find("% FULL ");
    ASSERT_NE(percentAt, std::string::npos);
    int percent = std::stoi(shown.substr(head.size(), percentAt - head.size()));
    fs::space_info info = fs::space(dir);
    // The host's disk can change between the two readings and the note shows a whole number, hence
    // the margin of one point.
    EXPECT_NEAR(percent, 100.0 * (info.capacity - info.available) / info.capacity, 1.0);
    // The mark searched for is 7 characters long; from there the rule must run through column 79.
    EXPECT_EQ(shown.substr(percentAt + 7), std::string(80 - percentAt - 7, '\xC4'));

    // Only drive 0 was mapped, so B: has no figures to show: the note must still sit on its rule,
    // but without a percentage.
    settings.documentDirectory.drive = Choice::DOCUMENT_DRIVE_BASE + Choice::DRIVE_B;  // no disk
    showDiskUsage(21);
    EXPECT_EQ(row(21).find("% FULL"), std::string::npos);
    EXPECT_EQ(row(21).substr(0, 8), "\xC4\xC4 DISK ");
    EXPECT_EQ(row(21).back(), '\xC4');
    host::resetDosFiles();
    fs::remove_all(dir);
}

TEST(FileErrorMessage, CriticalErrorsAreDiskErrors) {
    EXPECT_EQ(fileErrorMessage(FILE_ERR_CRITICAL), DisplayScript(DISK_ERROR));
    for (FileError e : {DOS_ERR_FILE_NOT_FOUND, DOS_ERR_PATH_NOT_FOUND, DOS_ERR_ACCESS_DENIED})
        EXPECT_EQ(fileErrorMessage(e), DisplayScript(FILE_ERROR));
}

}  // namespace
