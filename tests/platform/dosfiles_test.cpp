// The DOS file services on a real temporary directory.
#include "platform/dosfiles.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <random>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../document/seed.h"

namespace fs = std::filesystem;
using namespace host;

namespace {

// Reads through the standard library, not the DOS services, so a check sees what is really on
// disk. A file that cannot be opened gives an empty string, the same as an empty file.
std::string readHostFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces what the file held before. The stream closes when the function returns, so the bytes
// are there for the next DOS call.
void writeHostFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Lists one level only, subdirectories included. Because it shows every entry, comparing two of
// these sets also reveals a temporary file left behind.
std::set<std::string> hostNames(const fs::path& directory) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(directory)) names.insert(e.path().filename().string());
    return names;
}

// True when the permission bits stop us writing into path (they do not for root).
bool permissionsBite(const fs::path& directory) {
    fs::path probe = directory / "probe.tmp";
    // The unnamed stream is destroyed at the end of this statement, so the probe file is closed
    // before it is removed.
    bool wrote = static_cast<bool>(std::ofstream(probe));
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing.
    fs::remove(probe, ignored);
    return !wrote;
}

std::string foundName(const uint8_t* area) { return reinterpret_cast<const char*>(area + FIND_NAME); }

// Runs a whole search: findFirst fills the area and each findNext continues from that same area,
// so it must not be touched in between. Names keep the order in which the service returns them.
// firstError receives the result of findFirst alone, not the code that later ends the loop.
std::vector<std::string> findAll(const char* pattern, uint8_t attribute = 0, DosError* firstError = nullptr) {
    std::vector<std::string> names;
    uint8_t area[FIND_AREA_SIZE] = {};
    DosError error = findFirst(pattern, attribute, area);
    if (firstError != nullptr) *firstError = error;
    while (error == DOS_OK) {
        names.push_back(foundName(area));
        error = findNext(area);
    }
    return names;
}

class DosFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetDosFiles();
        // A valid 8.3 name of its own: a long one would share an alias
        // series in the temporary folder with the other tests' folders, which
        // come and go while tests run side by side; and a fixed one would be
        // shared with the same test run at the same moment from another
        // build tree.
        std::string name = (fs::temp_directory_path() / "qdXXXXXX").string();
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        root = name;
        mapDrive(0, root.string());
        ASSERT_TRUE(selectDrive(0));
    }
    void TearDown() override {
        resetDosFiles();
        std::error_code ignored;
        fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ignored);
        for (const auto& e : fs::recursive_directory_iterator(root, ignored))
            fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(root, ignored);
    }

    // Creates name, writes text in pieces of the given size and closes.
    DosError save(const char* name, const std::string& text, size_t piece = 250) {
        uint16_t h = 0;
        DosError error = createFile(name, h);
        if (error != DOS_OK) return error;
        bool shortWrite = false;
        // With the default piece, 1000 bytes go out as four writes at offsets 0, 250, 500 and 750.
        // The disk-full and failing-write cases further down are chosen around these steps. Empty
        // text makes no write at all, only a create and a close.
        for (size_t at = 0; at < text.size() && !shortWrite; at += piece) {
            size_t n = std::min(piece, text.size() - at);
            uint16_t written = 0;
            error = writeFile(h, text.data() + at, static_cast<uint16_t>(n), written);
            shortWrite = error != DOS_OK || written != n;
        }
        // The handle is closed even after a failed write, so no handle stays open for the next
        // save.
        DosError closed = closeFile(h);
        // A write error takes precedence over the result of the close, which would otherwise hide
        // it.
        if (error != DOS_OK) return error;
        // Reached when the write reported DOS_OK but took fewer bytes than asked. If the close
        // succeeds too, no error code is left to return, so 1 stands in as a value that callers
        // see as a failure.
        if (shortWrite && closed == DOS_OK) return 1;  // a short write must never be committed
        return closed;
    }

    // Returns a marker text when the file cannot be opened, so a comparison with the expected
    // contents fails readably. A read error ends the loop and returns what had arrived until then.
    std::string load(const char* name) {
        uint16_t h = 0;
        if (openFile(name, OPEN_READ, h) != DOS_OK) return "<cannot open>";
        std::string text;
        char buffer[512];
        uint16_t got = 0;
        do {
            if (readFile(h, buffer, sizeof buffer, got) != DOS_OK) break;
            text.append(buffer, got);
        } while (got == sizeof buffer);
        EXPECT_EQ(closeFile(h), DOS_OK);
        return text;
    }

    fs::path root;
};

TEST_F(DosFilesTest, NamesAndDirectoriesMatchWhateverTheCase) {
    fs::create_directories(root / "Letters" / "old");
    writeHostFile(root / "Letters" / "old" / "Jones.Txt", "dear mr jones");
    EXPECT_EQ(changeDirectory("\\LETTERS\\OLD"), DOS_OK);
    char cwd[64];
    // Drive 0 means the current drive here and 1 means A:, unlike selectDrive, where 0 is A:. The
    // path comes back without a drive letter or leading backslash, so the root is an empty string.
    ASSERT_EQ(getCurrentDirectory(0, cwd, sizeof cwd), DOS_OK);
    EXPECT_STREQ(cwd, "LETTERS\\OLD");
    EXPECT_EQ(load("jones.txt"), "dear mr jones");
    EXPECT_EQ(load("JONES.TXT"), "dear mr jones");
    EXPECT_EQ(load("a:/letters/OLD/Jones.TXT"), "dear mr jones");
    EXPECT_EQ(changeDirectory(".."), DOS_OK);
    EXPECT_EQ(load("old\\jones.txt"), "dear mr jones");
    EXPECT_EQ(changeDirectory("\\"), DOS_OK);
    ASSERT_EQ(getCurrentDirectory(1, cwd, sizeof cwd), DOS_OK);
    EXPECT_STREQ(cwd, "");
    EXPECT_EQ(changeDirectory(".."), DOS_PATH_NOT_FOUND);  // nothing above a drive's root
    EXPECT_EQ(changeDirectory("\\NOWHERE"), DOS_PATH_NOT_FOUND);
}

TEST_F(DosFilesTest, LongHostNamesGetStableShortAliasesThatOpenTheRealFile) {
    struct Case {
        const char* host;
        const char* dos;
    };
    const Case cases[] = {
        {"my long letter.txt", "MYL~FD34.TXT"},    // too long, and a space
        {"my long letter 2.txt", "MYL~CE65.TXT"},  // same stem: its own hash
        {"notes.markdown", "NOT~6FAD.MAR"},        // extension too long
        {"Report.txt", "REPORT.TXT"},              // valid: itself in capitals
        {"report.txt", "REP~154F.TXT"},            // differs only in case: an alias
        {"a.b.c", "AB~8501.C"},                    // two dots
        {"caf\xc3\xa9.txt", "CAF~99E1.TXT"},       // bytes outside ASCII
        {"MYL~4B57.TXT", "MYL~4B57.TXT"},          // a real name an alias must not take...
        {"mylongest.txt", "MYL~4B58.TXT"},         // ...so this one takes the next value
    };
    for (const Case& c : cases) writeHostFile(root / c.host, c.host);
    std::vector<std::string> expected;
    for (const Case& c : cases) expected.push_back(c.dos);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(findAll("*.*"), expected);
    EXPECT_EQ(findAll("*.*"), expected);  // the same directory gives the same aliases
    for (const Case& c : cases) {
        EXPECT_EQ(load(c.dos), c.host) << c.dos;
        EXPECT_EQ(shortNameFor(root.string(), c.host), c.dos) << c.host;
    }
    // A name that differs only in case means the file that is there.
    EXPECT_EQ(shortNameFor(root.string(), "REPORT.txt"), "REPORT.TXT");
    EXPECT_EQ(shortNameFor(root.string(), "My Long Letter.TXT"), "MYL~FD34.TXT");
    EXPECT_EQ(shortNameFor(root.string(), "NOTES.MARKDOWN"), "NOT~6FAD.MAR");
    // A name not yet there: the alias it would get.
    EXPECT_EQ(shortNameFor(root.string(), "my long letter 3.txt"), "MYL~164C.TXT");
    // Saving over an alias replaces the long-named file, under its own name.
    ASSERT_EQ(save("NOT~6FAD.MAR", "rewritten"), DOS_OK);
    EXPECT_EQ(readHostFile(root / "notes.markdown"), "rewritten");
    // New long names beside them, sorting before and after, leave every alias
    // as it was: a path or a name a user typed earlier still means the same
    // file. (A numbered series in name order failed this.)
    writeHostFile(root / "my long aardvark.txt", "new");
    writeHostFile(root / "my long zebra.txt", "new");
    for (const Case& c : cases) EXPECT_EQ(shortNameFor(root.string(), c.host), c.dos) << c.host;
}

// A long name typed by the user is a host name: a new file gets it in the
// case typed, an existing one is found by it without regard to case, and the
// searches show it by its alias. It is never cut to an 8.3 name (that made
// "archer-letter-final.txt" a file called "archer-l").
TEST_F(DosFilesTest, TypedLongNamesAreHostNames) {
    ASSERT_EQ(save("archer-letter-final.txt", "final"), DOS_OK);
    ASSERT_EQ(save("My letter to Mr Archer.txt", "dear"), DOS_OK);
    EXPECT_EQ(hostNames(root), (std::set<std::string>{"archer-letter-final.txt", "My letter to Mr Archer.txt"}));
    EXPECT_EQ(load("ARCHER-LETTER-FINAL.TXT"), "final");
    EXPECT_EQ(load("my letter to mr archer.txt"), "dear");
    const std::string alias = shortNameFor(root.string(), "My letter to Mr Archer.txt");
    EXPECT_EQ(findAll("my letter to MR archer.txt"), std::vector<std::string>{alias});
    EXPECT_TRUE(findAll("no such long name.txt").empty());
    // Saving again by the long name replaces that file, keeping its name.
    ASSERT_EQ(save("MY LETTER TO MR ARCHER.TXT", "again"), DOS_OK);
    EXPECT_EQ(readHostFile(root / "My letter to Mr Archer.txt"), "again");
    // Renamed to a long name, deleted by one.
    ASSERT_EQ(renameFile("archer-letter-final.txt", "Archer letter, sent.txt"), DOS_OK);
    EXPECT_EQ(readHostFile(root / "Archer letter, sent.txt"), "final");
    ASSERT_EQ(deleteFile("archer letter, SENT.txt"), DOS_OK);
    EXPECT_EQ(hostNames(root), (std::set<std::string>{"My letter to Mr Archer.txt"}));
}

// Names kept from the days of two-digit aliases (in settings, key texts, a
// saved path) still open their file, unless two files now claim one.
TEST_F(DosFilesTest, OldTwoDigitAliasesStillOpenTheirFileWhereOnlyOneHasThem) {
    writeHostFile(root / "my long letter.txt", "letter");
    writeHostFile(root / "notes.markdown", "notes");
    fs::create_directories(root / "my letters folder");
    writeHostFile(root / "my letters folder" / "jones.txt", "jones");
    EXPECT_EQ(load("MYLON~9B.TXT"), "letter");
    EXPECT_EQ(load("notes~b5.mar"), "notes");
    uint16_t handle = 0;
    EXPECT_EQ(load("MYLET~82\\JONES.TXT"), "jones");
    // Retrieve looks the name up before it opens it: the search finds the
    // file under its alias of today.
    EXPECT_EQ(findAll("MYLON~9B.TXT"), (std::vector<std::string>{"MYL~FD34.TXT"}));
    // Two names whose old aliases were one and the same (the second took the
    // next value then, by name order): the old name is no longer sure to mean
    // either, so it means neither.
    writeHostFile(root / "report june.txt", "june");
    writeHostFile(root / "report a201.txt", "a201");
    EXPECT_EQ(openFile("REPOR~0F.TXT", OPEN_READ, handle), DOS_FILE_NOT_FOUND);
    EXPECT_TRUE(findAll("REPOR~0F.TXT").empty());
    // A real name wins over an old alias.
    writeHostFile(root / "MYLON~9B.TXT", "real");
    EXPECT_EQ(load("MYLON~9B.TXT"), "real");
}

// Two long names on one stem whose hashes give the same four digits: the
// first in name order keeps the value, the other takes the next, whichever
// was made first.
TEST_F(DosFilesTest, AliasTwinsAreSettledByNameOrder) {
    writeHostFile(root / "report june.txt", "june");
    EXPECT_EQ(shortNameFor(root.string(), "report june.txt"), "REP~6349.TXT");
    writeHostFile(root / "report a14178.txt", "a14178");
    EXPECT_EQ(shortNameFor(root.string(), "report a14178.txt"), "REP~6349.TXT");
    EXPECT_EQ(shortNameFor(root.string(), "report june.txt"), "REP~634A.TXT");
    EXPECT_EQ(load("REP~634A.TXT"), "june");
}

// One name is looked up among only the names that can bear on it; the whole
// listing (a search) gives every name at once. The two must agree on every
// name of a folder full of near misses: case twins, 8.3 names spelled like
// aliases, long names on one stem with the same four digits, old aliases.
TEST_F(DosFilesTest, ANameLookedUpAloneGetsTheDosNameTheWholeListingGivesIt) {
    const std::vector<std::string> names = {
        "report june.txt", "report a14178.txt", "rep~634a.txt", "REP~634B.TXT", "Rep~634b.txt", "report.txt",
        "REPORT.TXT",      "Report.Txt",        "rep~6349.txt", "my long letter.txt", "MYLON~9B.TXT",
        "notes.markdown",  "Notes.Markdown",    ".hidden file", ".profile",     "a",            "A~1234",
        "ab~c~1234",       "x.y.z",             "...",          "report a201.txt", "REPOR~0F.TXT.old",
        // "a b" would be AB~E951 but for the 8.3 name spelled like it.
        "a b",             "ab~e951",           "a  b",
        // Its own value, 634C, is where "report a14178.txt" ends up, past
        // 6349, 634A and 634B, which the 8.3 names above take.
        "report z21902.txt",
        // No 8.3 names on this stem: the first two share 910A, so the
        // second takes 910B, the third's own value.
        "memo a182.txt",   "memo a335.txt",     "memo z135403.txt"};
    for (const std::string& n : names) writeHostFile(root / n, n);
    std::set<std::string> alone;
    for (const std::string& n : names) {
        const std::string dos = shortNameFor(root.string(), n);
        alone.insert(dos);
        EXPECT_EQ(load(dos.c_str()), n) << dos;
    }
    const std::vector<std::string> listed = findAll("*.*", ATTR_HIDDEN);
    EXPECT_EQ(alone, std::set<std::string>(listed.begin(), listed.end()));
    // Old two-digit aliases and names no file has: a search for the name and
    // opening it agree.
    for (const char* old : {"REPOR~0F.TXT", "MYLON~9B.TXT", "NOTES~B5.MAR", "REP~634C.TXT", "A~1234", "REPOR~11.TXT"}) {
        const std::vector<std::string> found = findAll(old, ATTR_HIDDEN);
        uint16_t handle = 0;
        const DosError opened = openFile(old, OPEN_READ, handle);
        if (opened == DOS_OK) {
            EXPECT_EQ(closeFile(handle), DOS_OK);
        }
        EXPECT_EQ(found.size() == 1, opened == DOS_OK) << old;
        if (found.size() == 1) {
            EXPECT_EQ(load(old), load(found[0].c_str())) << old;
        }
    }
}

TEST_F(DosFilesTest, SearchFindsRegularFilesOnlyAndFillsTheFindArea) {
    writeHostFile(root / "report.txt", std::string(1234, 'x'));
    writeHostFile(root / "readme", "r");
    writeHostFile(root / "letter.doc", "l");
    writeHostFile(root / ".hidden.txt", "h");
    fs::create_directories(root / "subdir.txt");
    fs::create_symlink("nowhere", root / "dangle.txt");
    fs::create_symlink("subdir.txt", root / "dirlink.txt");
    fs::create_symlink("report.txt", root / "link.txt");  // a link to a file is a file

    uint8_t area[FIND_AREA_SIZE];
    ASSERT_EQ(findFirst("REPORT.TXT", 0, area), DOS_OK);
    EXPECT_EQ(foundName(area), "REPORT.TXT");
    uint32_t size = area[FIND_SIZE] | area[FIND_SIZE + 1] << 8 | area[FIND_SIZE + 2] << 16 |
                    static_cast<uint32_t>(area[FIND_SIZE + 3]) << 24;
    EXPECT_EQ(size, 1234u);
    unsigned date = area[FIND_DATE] | area[FIND_DATE + 1] << 8;
    EXPECT_GE(date >> 9, 2024u - 1980u);  // written just now
    EXPECT_EQ(findNext(area), DOS_NO_MORE_FILES);

    struct Case {
        const char* pattern;
        uint8_t attribute;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"*.*", 0, {"LETTER.DOC", "LINK.TXT", "README", "REPORT.TXT"}},
        {"*.TXT", 0, {"LINK.TXT", "REPORT.TXT"}},
        {"R?????.*", 0, {"README", "REPORT.TXT"}},
        {"*", 0, {"README"}},  // "*" has an empty extension
        {"*.TXT", ATTR_DIRECTORY, {"DIRLINK.TXT", "LINK.TXT", "REPORT.TXT", "SUBDIR.TXT"}},
        {"*.TXT", ATTR_HIDDEN, {"HID~E65F.TXT", "LINK.TXT", "REPORT.TXT"}},
    };
    for (const Case& c : cases) EXPECT_EQ(findAll(c.pattern, c.attribute), c.names) << c.pattern;

    DosError error = DOS_OK;
    EXPECT_TRUE(findAll("*.XYZ", 0, &error).empty());
    EXPECT_EQ(error, DOS_NO_MORE_FILES);
    findAll("\\NOWHERE\\*.*", 0, &error);
    EXPECT_EQ(error, DOS_PATH_NOT_FOUND);
}

// Listings are kept while their directory's time of last change stays; one
// read moments after a change only while start-up holds them. Whatever was
// kept, every change shows at the next look: another program's (the time
// moves on), and the program's own even within one clock tick.
TEST_F(DosFilesTest, KeptListingsShowEveryChange) {
    const auto settled = [&] {
        // A directory last changed a while ago: its listing is kept.
        const timespec old[2] = {{1'600'000'000, 5}, {1'600'000'000, 5}};
        ASSERT_EQ(::utimensat(AT_FDCWD, root.c_str(), old, 0), 0);
    };
    writeHostFile(root / "one.txt", "1");
    settled();
    EXPECT_EQ(findAll("*.*"), (std::vector<std::string>{"ONE.TXT"}));
    writeHostFile(root / "two.txt", "2");  // by another program
    EXPECT_EQ(findAll("*.*"), (std::vector<std::string>{"ONE.TXT", "TWO.TXT"}));
    fs::remove(root / "one.txt");
    EXPECT_EQ(findAll("*.*"), (std::vector<std::string>{"TWO.TXT"}));

    // A directory just changed, looked at while listings are held: the
    // program's own new file, deletion and renaming show at once.
    holdDirectoryListings(true);
    EXPECT_EQ(findAll("*.*"), (std::vector<std::string>{"TWO.TXT"}));
    EXPECT_EQ(save("THREE.TXT", "3"), DOS_OK);
    EXPECT_EQ(findAll("*.*"), (std::vector<std::string>{"THREE.TXT", "TWO.TXT"}));
    EXPECT_EQ(renameFile("TWO.TXT", "FOUR.TXT"), DOS_OK);
    EXPECT_EQ(deleteFile("THREE.TXT"), DOS_OK);
    EXPECT_EQ(findAll("*.*"), (std::vector<std::string>{"FOUR.TXT"}));
    holdDirectoryListings(false);
    // Let go, a listing of a directory just changed is read again each time,
    // so another program's change in the same tick shows too.
    EXPECT_EQ(findAll("*.*"), (std::vector<std::string>{"FOUR.TXT"}));
    writeHostFile(root / "five.txt", "5");
    EXPECT_EQ(findAll("*.*"), (std::vector<std::string>{"FIVE.TXT", "FOUR.TXT"}));
    // An alias named from a kept listing is the one a fresh listing gives.
    settled();
    writeHostFile(root / "A long name.txt", "l");
    settled();
    const std::string alias = shortNameFor(root.string(), "A long name.txt");
    EXPECT_EQ(findAll("*.*"), (std::vector<std::string>{alias, "FIVE.TXT", "FOUR.TXT"}));
    resetDosFiles();
    mapDrive(0, root.string());
    ASSERT_TRUE(selectDrive(0));
    EXPECT_EQ(shortNameFor(root.string(), "A long name.txt"), alias);
}

TEST_F(DosFilesTest, DosErrorCodes) {
    fs::create_directories(root / "sub");
    writeHostFile(root / "one.txt", "1");
    writeHostFile(root / "two.txt", "2");
    uint16_t h = 0;
    EXPECT_EQ(openFile("MISSING.TXT", OPEN_READ_WRITE, h), DOS_FILE_NOT_FOUND);
    EXPECT_EQ(openFile("\\NODIR\\ONE.TXT", OPEN_READ_WRITE, h), DOS_PATH_NOT_FOUND);
    EXPECT_EQ(openFile("SUB", OPEN_READ, h), DOS_ACCESS_DENIED);
    EXPECT_EQ(createFile("SUB", h), DOS_ACCESS_DENIED);
    EXPECT_EQ(deleteFile("MISSING.TXT"), DOS_FILE_NOT_FOUND);
    EXPECT_EQ(deleteFile("SUB"), DOS_ACCESS_DENIED);
    EXPECT_EQ(renameFile("ONE.TXT", "TWO.TXT"), DOS_ACCESS_DENIED);  // the new name is taken
    EXPECT_EQ(renameFile("MISSING.TXT", "NEW.TXT"), DOS_FILE_NOT_FOUND);
    // C: is placed on a folder inside A:'s own tree. The rename must still be refused, so the
    // drive letters decide and not the host file system.
    mapDrive(2, (root / "sub").string());
    EXPECT_EQ(renameFile("ONE.TXT", "C:NEW.TXT"), DOS_NOT_SAME_DEVICE);
    EXPECT_EQ(closeFile(77), DOS_INVALID_HANDLE);

    EXPECT_EQ(renameFile("one.txt", "Three.TXT"), DOS_OK);
    // The refused calls above must have changed nothing, and the new name is stored in lower case
    // although it was given as "Three.TXT".
    EXPECT_EQ(hostNames(root), (std::set<std::string>{"sub", "three.txt", "two.txt"}));
    EXPECT_EQ(deleteFile("THREE.TXT"), DOS_OK);
    EXPECT_EQ(load("THREE.TXT"), "<cannot open>");
}

TEST_F(DosFilesTest, ReadOnlyFilesCanBeReadButNotChangedOrDeleted) {
    writeHostFile(root / "locked.txt", "keep me");
    fs::permissions(root / "locked.txt", fs::perms::owner_read | fs::perms::group_read);
    uint16_t h = 0;
    // Opening for reading and writing succeeds on a read-only file; the refusal comes at the
    // write. The test is not guarded by permissionsBite, so it expects this for every user.
    ASSERT_EQ(openFile("LOCKED.TXT", OPEN_READ_WRITE, h), DOS_OK);
    uint16_t n = 0;
    EXPECT_EQ(writeFile(h, "x", 1, n), DOS_ACCESS_DENIED);
    char buffer[16];
    // The whole text is read from its first byte, so the refused write must not have moved the
    // file position.
    EXPECT_EQ(readFile(h, buffer, sizeof buffer, n), DOS_OK);
    EXPECT_EQ(std::string(buffer, n), "keep me");
    EXPECT_EQ(closeFile(h), DOS_OK);
    EXPECT_EQ(deleteFile("LOCKED.TXT"), DOS_ACCESS_DENIED);
    uint8_t area[FIND_AREA_SIZE];
    ASSERT_EQ(findFirst("LOCKED.TXT", 0, area), DOS_OK);
    EXPECT_EQ(area[FIND_ATTRIBUTE] & ATTR_READ_ONLY, ATTR_READ_ONLY);
}

TEST_F(DosFilesTest, HandlesReadWriteSeekAndTruncate) {
    uint16_t h = 0;
    ASSERT_EQ(createFile("DATA.BIN", h), DOS_OK);
    uint16_t n = 0;
    ASSERT_EQ(writeFile(h, "0123456789", 10, n), DOS_OK);
    EXPECT_EQ(n, 10);
    ASSERT_EQ(closeFile(h), DOS_OK);
    EXPECT_EQ(hostNames(root), std::set<std::string>{"data.bin"});  // created in lower case

    ASSERT_EQ(openFile("DATA.BIN", OPEN_READ_WRITE, h), DOS_OK);
    uint32_t at = 0;
    // The third argument is the origin: 0 counts from the start and 2 from the end. The new
    // absolute position comes back in the last one.
    ASSERT_EQ(seekFile(h, 4, 0, at), DOS_OK);
    EXPECT_EQ(at, 4u);
    char buffer[20] = {};
    ASSERT_EQ(readFile(h, buffer, 3, n), DOS_OK);
    EXPECT_EQ(std::string(buffer, n), "456");
    // Two bytes back from the end of a ten-byte file is position 8, which leaves "89" to read.
    ASSERT_EQ(seekFile(h, -2, 2, at), DOS_OK);
    EXPECT_EQ(at, 8u);
    ASSERT_EQ(readFile(h, buffer, 20, n), DOS_OK);  // a short read is no DOS error
    EXPECT_EQ(std::string(buffer, n), "89");
    // The position set here is where the empty write below cuts: bytes 0 to 5 remain. Without the
    // seek the position would still be 10, after the last read.
    ASSERT_EQ(seekFile(h, 6, 0, at), DOS_OK);
    ASSERT_EQ(writeFile(h, "", 0, n), DOS_OK);  // writing nothing cuts the file here
    ASSERT_EQ(closeFile(h), DOS_OK);
    EXPECT_EQ(readHostFile(root / "data.bin"), "012345");
}

TEST_F(DosFilesTest, DriveBWithoutADiskFailsEveryAccessAsCritical) {
    uint16_t h = 0;
    uint8_t area[FIND_AREA_SIZE];
    char cwd[64];
    DiskSpace space;
    EXPECT_EQ(openFile("B:LETTER.TXT", OPEN_READ_WRITE, h), DOS_CRITICAL);
    EXPECT_EQ(createFile("B:LETTER.TXT", h), DOS_CRITICAL);
    EXPECT_EQ(findFirst("B:*.*", 0, area), DOS_CRITICAL);
    EXPECT_EQ(changeDirectory("B:\\"), DOS_CRITICAL);
    // Here 2 means B:, since 0 is kept for the current drive, while selectDrive below takes 1 for
    // the same drive.
    EXPECT_EQ(freeSpace(2, space), DOS_CRITICAL);
    ASSERT_TRUE(selectDrive(1));  // selecting works; using it does not
    EXPECT_EQ(currentDrive(), 1);
    // These names have no drive letter, so they now resolve on B: and must fail the same way as
    // the prefixed ones above.
    EXPECT_EQ(openFile("LETTER.TXT", OPEN_READ_WRITE, h), DOS_CRITICAL);
    EXPECT_EQ(deleteFile("LETTER.TXT"), DOS_CRITICAL);
    EXPECT_EQ(renameFile("A.TXT", "B.TXT"), DOS_CRITICAL);
    EXPECT_EQ(findFirst("*.*", 0, area), DOS_CRITICAL);
    EXPECT_EQ(getCurrentDirectory(0, cwd, sizeof cwd), DOS_CRITICAL);
    // A refused selection must leave the current drive as it was, which the next line checks.
    EXPECT_FALSE(selectDrive(3));
    EXPECT_EQ(currentDrive(), 1);
}

TEST_F(DosFilesTest, FreeSpaceKeepsTheUsedShareOfTheDisk) {
    DiskSpace space{};
    ASSERT_EQ(freeSpace(0, space), DOS_OK);
    ASSERT_GT(space.totalClusters, 0);
    EXPECT_LE(space.freeClusters, space.totalClusters);
    fs::space_info info = fs::space(root);
    // Uses available and not free, so space reserved by the file system counts as used.
    double expected = 100.0 * static_cast<double>(info.capacity - info.available) / static_cast<double>(info.capacity);
    double shown = 100.0 * (space.totalClusters - space.freeClusters) / space.totalClusters;
    // One percentage point leaves room for rounding to whole clusters and for other programs
    // writing between the two measurements.
    EXPECT_NEAR(shown, expected, 1.0);
    // Starting with 1.0 makes the whole product floating point, so large disks cannot overflow an
    // integer type.
    double bytes = 1.0 * space.totalClusters * space.sectorsPerCluster * space.bytesPerSector;
    EXPECT_NEAR(bytes / static_cast<double>(info.capacity), 1.0, 0.01);
}

// Every way a save can fail leaves the old file byte for byte and no
// temporary behind, and the same save succeeds once the fault is gone.
TEST_F(DosFilesTest, AFailedSaveLeavesTheOldFileAndARetrySucceeds) {
    enum class Setup { PLAIN, READ_ONLY_DIRECTORY, READ_ONLY_FILE, SYMLINK };
    struct Case {
        const char* what;
        FaultPlan faults;
        Setup setup;
    };
    // A limit of 0 is a disk that is already full, not a disk without a limit.
    auto space = [](long long bytes) {
        FaultPlan p;
        p.spaceLeft = bytes;
        return p;
    };
    // Each number picks which call of that kind fails, counted from 1, and 0 lets them all
    // succeed: plan(3, 0, 0, 0) fails the third write.
    auto plan = [](unsigned write, unsigned fsync, unsigned close, unsigned rename) {
        FaultPlan p;
        p.failWrite = write;
        p.failFsync = fsync;
        p.failClose = close;
        p.failRename = rename;
        return p;
    };
    // Against save's 250-byte pieces, a limit of 100 runs out inside the first piece, 250 exactly
    // after it, and 999 one byte before the end of the fourth. The last row goes through a link,
    // where the target is the file at risk.
    const Case cases[] = {
        {"disk full from the start", space(0), Setup::PLAIN},
        {"disk full after 100 bytes", space(100), Setup::PLAIN},
        {"disk full at a write boundary", space(250), Setup::PLAIN},
        {"disk full one byte short", space(999), Setup::PLAIN},
        {"first write fails", plan(1, 0, 0, 0), Setup::PLAIN},
        {"third write fails", plan(3, 0, 0, 0), Setup::PLAIN},
        {"fsync fails", plan(0, 1, 0, 0), Setup::PLAIN},
        {"close fails", plan(0, 0, 1, 0), Setup::PLAIN},
        {"rename fails", plan(0, 0, 0, 1), Setup::PLAIN},
        {"read-only directory", FaultPlan{}, Setup::READ_ONLY_DIRECTORY},
        {"read-only file", FaultPlan{}, Setup::READ_ONLY_FILE},
        {"through a symbolic link, disk full", space(500), Setup::SYMLINK},
    };
    const std::string oldText = "the old letter, which must survive\n";
    const std::string newText(1000, 'n');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from an empty folder, so nothing left by one failure can affect the
        // next. Drive A: stays mapped to the same path.
        fs::remove_all(root);
        fs::create_directories(root / "real");
        fs::path file = root / "letter.txt";
        if (c.setup == Setup::SYMLINK) {
            writeHostFile(root / "real" / "target.txt", oldText);
            fs::create_symlink("real/target.txt", file);
            // The save below still names the link, but contents and permissions are checked on the
            // file it points to.
            file = root / "real" / "target.txt";
        } else {
            writeHostFile(file, oldText);
        }
        // A distinctive mode, group-readable but closed to others, lets the check after the retry
        // show that a replaced file keeps its permissions.
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        const std::set<std::string> before = hostNames(root), beforeReal = hostNames(root / "real");
        // Read and execute still allow the folder to be listed and its files opened, but no entry
        // can be created or renamed in it.
        if (c.setup == Setup::READ_ONLY_DIRECTORY) fs::permissions(root, fs::perms::owner_read | fs::perms::owner_exec);
        if (c.setup == Setup::READ_ONLY_FILE) fs::permissions(file, fs::perms::owner_read);
        // For a user such as root the folder would stay writable and the save would rightly
        // succeed, so the case is skipped after its permissions are restored.
        if (c.setup == Setup::READ_ONLY_DIRECTORY && !permissionsBite(root)) {
            std::printf("note: %s not checked, permission bits do not apply to this user\n", c.what);
            fs::permissions(root, fs::perms::owner_all);
            continue;
        }

        setFaultPlan(c.faults);
        EXPECT_NE(save("LETTER.TXT", newText), DOS_OK);
        // The fault and the permissions are both lifted before the checks, so that the retry below
        // runs under normal conditions.
        setFaultPlan(FaultPlan{});
        fs::permissions(root, fs::perms::owner_all);
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        EXPECT_EQ(readHostFile(file), oldText);
        // Equal sets of names mean that no temporary file is left, neither beside the link nor
        // beside its target.
        EXPECT_EQ(hostNames(root), before);
        EXPECT_EQ(hostNames(root / "real"), beforeReal);

        ASSERT_EQ(save("LETTER.TXT", newText), DOS_OK);
        EXPECT_EQ(readHostFile(file), newText);
        EXPECT_EQ(hostNames(root), before);
        EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        if (c.setup == Setup::SYMLINK) {
            // The save must replace the target's contents and leave the link a link, not put a
            // regular file in its place.
            EXPECT_TRUE(fs::is_symlink(root / "letter.txt"));
        }
    }
}

TEST_F(DosFilesTest, AnAbandonedOrFailedCreateLeavesNothingNew) {
    writeHostFile(root / "old.txt", "old");
    uint16_t h = 0;
    uint16_t n = 0;
    ASSERT_EQ(createFile("OLD.TXT", h), DOS_OK);
    ASSERT_EQ(writeFile(h, "new text", 8, n), DOS_OK);
    // The bytes were written to the handle but never closed into place. Giving up the handle must
    // drop them, so the old contents are still there.
    abandonFile(h);
    EXPECT_EQ(readHostFile(root / "old.txt"), "old");
    FaultPlan full;
    // Only 3 of the 10 bytes of "a new file" fit, so the save fails and NEW.TXT must not exist
    // even in part.
    full.spaceLeft = 3;
    setFaultPlan(full);
    EXPECT_NE(save("NEW.TXT", "a new file"), DOS_OK);
    EXPECT_EQ(hostNames(root), std::set<std::string>{"old.txt"});
}

TEST_F(DosFilesTest, ANewFileIsNeverCreatedOverAnOldOne) {
    writeHostFile(root / "rescue.sav", "an earlier rescue");
    uint16_t h = 0;
    // Unlike createFile, which accepts an existing name and replaces it at close, this call
    // refuses at once.
    EXPECT_EQ(createNewFile("RESCUE.SAV", true, h), DOS_FILE_EXISTS);
    ASSERT_EQ(createNewFile("RESCUE1.SAV", true, h), DOS_OK);
    uint16_t n = 0;
    ASSERT_EQ(writeFile(h, "text", 4, n), DOS_OK);
    ASSERT_EQ(closeFile(h), DOS_OK);
    EXPECT_EQ(readHostFile(root / "rescue1.sav"), "text");
    // With true passed at creation, the finished file is readable and writable by its owner only.
    EXPECT_EQ(fs::status(root / "rescue1.sav").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(readHostFile(root / "rescue.sav"), "an earlier rescue");
}

TEST_F(DosFilesTest, FaultPlanReadsFromText) {
    FaultPlan p;
    // The values differ from one another so that a mix-up between fields would show. The unknown
    // key at the end must not disturb the ones already read.
    parseFaultPlan("write=3,fsync=1,close=2,rename=4,space=600,bogus=9", p);
    EXPECT_EQ(p.failWrite, 3u);
    EXPECT_EQ(p.failFsync, 1u);
    EXPECT_EQ(p.failClose, 2u);
    EXPECT_EQ(p.failRename, 4u);
    EXPECT_EQ(p.spaceLeft, 600);
}

class HomeFolderTest : public DosFilesTest {};

TEST_F(HomeFolderTest, ANewHomeIsSeededAndTheProgramStartsInItOnDriveC) {
    fs::path data = root / "data";
    fs::create_directories(data);
    writeHostFile(data / "DICT.QLN", "dictionary bytes");
    writeHostFile(data / "thes.qln", "thesaurus bytes");
    fs::path home = root / "My Home" / "quillon";
    const unsigned char settingsBytes[5] = {1, 2, 0, 3, 4};
    ASSERT_EQ(prepareHomeFolder(home.string(), data.string(), settingsBytes, sizeof settingsBytes).state, HomeFolder::READY);
    EXPECT_EQ(hostNames(home), (std::set<std::string>{"dict.qln", "qln.exe", "settings.qln", "thes.qln"}));
    EXPECT_EQ(readHostFile(home / "settings.qln"), std::string("\1\2\0\3\4", 5));
    EXPECT_EQ(readHostFile(home / "dict.qln"), "dictionary bytes");

    // An existing home keeps the user's own settings; missing supplied files come back.
    writeHostFile(home / "settings.qln", "mine");
    fs::remove(home / "dict.qln");
    ASSERT_EQ(prepareHomeFolder(home.string(), data.string(), settingsBytes, sizeof settingsBytes).state, HomeFolder::READY);
    EXPECT_EQ(readHostFile(home / "settings.qln"), "mine");
    EXPECT_EQ(readHostFile(home / "dict.qln"), "dictionary bytes");

    fs::create_directories(root / "b");
    ::unsetenv("QLN_DRIVE_A");
    ::setenv("QLN_DRIVE_B", (root / "b").c_str(), 1);
    ASSERT_TRUE(setUpDrives((root / "data").string(), home.string()));
    ::unsetenv("QLN_DRIVE_B");
    EXPECT_EQ(currentDrive(), 2);
    EXPECT_EQ(currentHostDirectory(), fs::canonical(home).string());
    EXPECT_EQ(load("SETTINGS.QLN"), "mine");
    EXPECT_EQ(load("A:DICT.QLN"), "dictionary bytes");  // A: is the start directory
    uint16_t h = 0;
    ASSERT_EQ(createFile("B:ON_B.TXT", h), DOS_OK);
    ASSERT_EQ(closeFile(h), DOS_OK);
    EXPECT_TRUE(fs::exists(root / "b" / "on_b.txt"));

    // The current directory, as DOS shows it, leads back to the same place.
    char cwd[64];
    ASSERT_EQ(getCurrentDirectory(0, cwd, sizeof cwd), DOS_OK);
    ASSERT_TRUE(selectDrive(0));
    EXPECT_EQ(changeDirectory((std::string("C:\\") + cwd).c_str()), DOS_OK);
    ASSERT_TRUE(selectDrive(2));
    EXPECT_EQ(currentHostDirectory(), fs::canonical(home).string());
    EXPECT_NE(std::string(cwd).find("MYH~BD35\\QUILLON"), std::string::npos) << cwd;
}

TEST_F(HomeFolderTest, AnOlderSuppliedPairIsReplacedWholeAndTheUsersFilesStay) {
    fs::path data = root / "data";
    fs::path home = root / "home";
    fs::create_directories(data);
    fs::create_directories(home);
    writeHostFile(data / "DICT.QLN", "new dictionary");
    writeHostFile(data / "THES.QLN", "new thesaurus");
    const unsigned char settingsBytes[1] = {7};
    struct Case {
        const char* name;
        const char* dict;  // in the home before the start; nullptr: missing
        const char* thes;
    };
    const Case cases[] = {
        {"both old", "old dictionary", "old thesaurus"},
        {"only the thesaurus differs", "new dictionary", "old thesaurus"},
        {"only the dictionary differs", "old dictionary", "new thesaurus"},
        {"the thesaurus missing", "old dictionary", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& e : fs::directory_iterator(home)) fs::remove(e.path());
        writeHostFile(home / "DICT.QLN", c.dict);  // an upper-case host name keeps its name
        if (c.thes != nullptr) writeHostFile(home / "thes.qln", c.thes);
        writeHostFile(home / "update.qln", "MINE\r\n\x1A");
        writeHostFile(home / "settings.qln", "my settings");
        ASSERT_EQ(prepareHomeFolder(home.string(), data.string(), settingsBytes, sizeof settingsBytes).state, HomeFolder::READY);
        EXPECT_EQ(hostNames(home),
                  (std::set<std::string>{"DICT.QLN", "qln.exe", "settings.qln", "thes.qln", "update.qln"}));
        EXPECT_EQ(readHostFile(home / "DICT.QLN"), "new dictionary");
        EXPECT_EQ(readHostFile(home / "thes.qln"), "new thesaurus");
        EXPECT_EQ(readHostFile(home / "update.qln"), "MINE\r\n\x1A");
        EXPECT_EQ(readHostFile(home / "settings.qln"), "my settings");
    }

    // A pair equal to the installed one is left as it is, not written again
    // (a rewrite would put a new file in place of the one a link shares).
    fs::create_hard_link(home / "DICT.QLN", root / "dict-link");
    fs::create_hard_link(home / "thes.qln", root / "thes-link");
    ASSERT_EQ(prepareHomeFolder(home.string(), data.string(), settingsBytes, sizeof settingsBytes).state, HomeFolder::READY);
    EXPECT_EQ(fs::hard_link_count(home / "DICT.QLN"), 2u);
    EXPECT_EQ(fs::hard_link_count(home / "thes.qln"), 2u);
}

// The home holds the user's settings, key texts, dictionary and rescue
// files: a new one is the owner's alone, and one that others could change is
// not used (they could plant a settings file or read the rescued text).
TEST_F(HomeFolderTest, ANewHomeIsTheOwnersAloneAndOneOthersCanChangeIsRefused) {
    ::umask(022);
    const fs::path data = root / "data";
    fs::create_directories(data);
    writeHostFile(data / "DICT.QLN", "dictionary bytes");
    writeHostFile(data / "THES.QLN", "thesaurus bytes");
    const unsigned char settingsBytes[1] = {7};
    const fs::path home = root / "new" / "share" / "quillon";
    ASSERT_EQ(prepareHomeFolder(home.string(), data.string(), settingsBytes, 1).state, HomeFolder::READY);
    const fs::perms OWNER_ONLY_FOLDER = fs::perms::owner_all;
    const fs::perms OWNER_ONLY_FILE = fs::perms::owner_read | fs::perms::owner_write;
    for (const fs::path& folder : {root / "new", root / "new" / "share", home})
        EXPECT_EQ(fs::status(folder).permissions(), OWNER_ONLY_FOLDER) << folder;
    for (const auto& e : fs::directory_iterator(home))
        EXPECT_EQ(fs::status(e.path()).permissions(), OWNER_ONLY_FILE) << e.path();
    // What the program makes there later is the owner's alone too.
    ASSERT_TRUE(setUpDrives(root.string(), home.string()));
    ASSERT_EQ(save("KEYS.QLN", "keys"), DOS_OK);
    EXPECT_EQ(fs::status(home / "keys.qln").permissions(), OWNER_ONLY_FILE);
    ASSERT_EQ(save("A:LETTER.TXT", "letter"), DOS_OK);  // elsewhere the umask rules
    EXPECT_EQ(fs::status(root / "letter.txt").permissions(),
              OWNER_ONLY_FILE | fs::perms::group_read | fs::perms::others_read);

    // A settings file deleted to reset the settings comes back as a new home's.
    fs::remove(home / "settings.qln");
    ASSERT_EQ(prepareHomeFolder(home.string(), data.string(), settingsBytes, 1).state, HomeFolder::READY);
    EXPECT_EQ(readHostFile(home / "settings.qln"), "\7");

    struct Refusal {
        const char* what;
        std::function<void()> make;
        HomeFolder state;
        fs::path folder;
    };
    const Refusal refusals[] = {
        {"writable by everyone", [&] { fs::permissions(home, fs::perms::all); }, HomeFolder::OPEN_TO_OTHERS, home},
        {"a folder above it writable by everyone",
         [&] { fs::permissions(root / "new", fs::perms::all); }, HomeFolder::OPEN_TO_OTHERS, root / "new"},
        {"another user's", [&] { ASSERT_EQ(::chown(home.c_str(), 65534, 65534), 0); }, HomeFolder::NOT_YOURS, home},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        if (std::string(r.what) == "another user's" && ::geteuid() != 0) continue;  // only root can give it away
        fs::permissions(home, OWNER_ONLY_FOLDER);
        fs::permissions(root / "new", OWNER_ONLY_FOLDER);
        (void)!::chown(home.c_str(), ::geteuid(), ::getegid());
        r.make();
        fs::remove(home / "settings.qln");
        const HomeFolderCheck check = prepareHomeFolder(home.string(), data.string(), settingsBytes, 1);
        EXPECT_EQ(check.state, r.state);
        EXPECT_EQ(check.folder, r.folder.string());
        EXPECT_FALSE(fs::exists(home / "settings.qln"));  // nothing written into it
    }
    (void)!::chown(home.c_str(), ::geteuid(), ::getegid());
    // A sticky folder such as /tmp lets others make files but not move ours.
    fs::permissions(home, OWNER_ONLY_FOLDER);
    fs::permissions(root / "new", fs::perms::all | fs::perms::sticky_bit);
    EXPECT_EQ(prepareHomeFolder(home.string(), data.string(), settingsBytes, 1).state, HomeFolder::READY);
}

// Too deep a home is known before anything is made.
TEST_F(HomeFolderTest, TheDosPathOfAHomeIsMeasuredBeforeItIsMade) {
    const std::string rootDos = [&] {
        char cwd[80] = "";
        mapDrive(2, "/");
        EXPECT_TRUE(setUpDrives(root.string(), root.string()));
        EXPECT_EQ(getCurrentDirectory(0, cwd, sizeof cwd), DOS_OK);
        return std::string(cwd);
    }();
    const size_t room = DOS_PATH_MAX - rootDos.size();
    // Folders of eight letters: each adds nine characters.
    fs::path fits = root, tooDeep = root;
    for (size_t used = 0; used + 9 <= room; used += 9) fits /= "abcdefgh";
    tooDeep = fits / "abcdefgh";
    EXPECT_TRUE(homeFitsDosPath(fits.string()));
    EXPECT_FALSE(homeFitsDosPath(tooDeep.string()));
    // A long name counts as its alias.
    EXPECT_TRUE(homeFitsDosPath((root / "a long folder name" / "quillon").string()));
    EXPECT_FALSE(fs::exists(root / "abcdefgh"));
    EXPECT_FALSE(fs::exists(root / "a long folder name"));
}

TEST_F(HomeFolderTest, HomeFolderComesFromTheEnvironment) {
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome != nullptr ? oldHome : "";
    ::setenv("QLN_HOME", "/some/where", 1);
    EXPECT_EQ(homeFolderPath(), "/some/where");
    ::unsetenv("QLN_HOME");
    ::setenv("XDG_DATA_HOME", "/data/home", 1);
    EXPECT_EQ(homeFolderPath(), "/data/home/quillon");
    ::unsetenv("XDG_DATA_HOME");
    ::setenv("HOME", "/home/ann", 1);
    EXPECT_EQ(homeFolderPath(), "/home/ann/.local/share/quillon");
    // Without HOME, the home the password database gives: never /tmp.
    const struct passwd* me = ::getpwuid(::geteuid());
    ASSERT_NE(me, nullptr);
    for (bool empty : {false, true}) {
        if (empty)
            ::setenv("HOME", "", 1);
        else
            ::unsetenv("HOME");
        EXPECT_EQ(homeFolderPath(), std::string(me->pw_dir) + "/.local/share/quillon");
    }
    ::setenv("HOME", savedHome.c_str(), 1);
}

TEST_F(HomeFolderTest, DriveAFromTheEnvironmentUnlessAFolderIsNamedAndNoDiskInB) {
    fs::create_directories(root / "a");
    fs::create_directories(root / "named");
    fs::create_directories(root / "home");
    ::setenv("QLN_DRIVE_A", (root / "a").c_str(), 1);
    ::unsetenv("QLN_DRIVE_B");
    ASSERT_TRUE(setUpDrives("", (root / "home").string()));
    uint16_t h = 0;
    ASSERT_EQ(createFile("A:X.TXT", h), DOS_OK);
    ASSERT_EQ(closeFile(h), DOS_OK);
    EXPECT_TRUE(fs::exists(root / "a" / "x.txt"));
    EXPECT_EQ(createFile("B:X.TXT", h), DOS_CRITICAL);
    // The folder of a file on the command line wins over QLN_DRIVE_A.
    ASSERT_TRUE(setUpDrives((root / "named").string(), (root / "home").string()));
    ::unsetenv("QLN_DRIVE_A");
    ASSERT_EQ(createFile("A:Y.TXT", h), DOS_OK);
    ASSERT_EQ(closeFile(h), DOS_OK);
    EXPECT_TRUE(fs::exists(root / "named" / "y.txt"));
    EXPECT_FALSE(fs::exists(root / "a" / "y.txt"));
    EXPECT_FALSE(setUpDrives(root.string(), (root / "missing").string()));
}

}  // namespace

namespace {

// A process number nobody has: a child that has been waited for.
pid_t finishedProcess() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return child;
}

}  // namespace

// A save cut short leaves its temporary: found only once its writer is gone
// (a live writer holds its lock, or still runs), and kept under a new name
// that never replaces a file.
TEST_F(DosFilesTest, TemporariesLeftByASaveCutShortAreFoundOnlyWhenTheirWriterIsGone) {
    writeHostFile(root / "letter.txt", "old");
    const std::string dead = ".qln~" + std::to_string(finishedProcess()) + "~letter.txt~Ab12Cd";
    writeHostFile(root / dead, "newest text");
    fs::permissions(root / dead, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    writeHostFile(root / ".qln~1~letter.txt~Zz99Zz", "a running process's");  // unlocked, but its writer runs
    writeHostFile(root / ".qln~x~letter.txt~Ab12Cd", "not ours");             // not our pattern
    writeHostFile(root / ".letter.txt.Ab12Cd", "not ours either");
    // Our own save in progress: its temporary is locked.
    uint16_t writing = 0;
    ASSERT_EQ(createFile("OTHER.TXT", writing), DOS_OK);
    uint16_t written = 0;
    ASSERT_EQ(writeFile(writing, "x", 1, written), DOS_OK);

    const std::vector<LeftTemporary> left = leftTemporaries();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].path, (root / dead).string());
    EXPECT_EQ(left[0].targetDosName, "LETTER.TXT");
    // Never over a file that is there.
    writeHostFile(root / "letter.sav", "an older rescue");
    EXPECT_EQ(keepLeftTemporary(left[0], "LETTER.SAV"), DOS_FILE_EXISTS);
    EXPECT_EQ(readHostFile(root / "letter.sav"), "an older rescue");
    ASSERT_EQ(keepLeftTemporary(left[0], "LETTER1.SAV"), DOS_OK);
    EXPECT_EQ(readHostFile(root / "letter1.sav"), "newest text");
    EXPECT_EQ(fs::status(root / "letter1.sav").permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_FALSE(fs::exists(root / dead));
    EXPECT_TRUE(leftTemporaries().empty());
    ASSERT_EQ(closeFile(writing), DOS_OK);
    EXPECT_EQ(readHostFile(root / "other.txt"), "x");
    EXPECT_EQ(readHostFile(root / "letter.txt"), "old");
}

// The same agreement on random folders of near misses: long names on a few
// stems, case twins, and 8.3 names spelled like the aliases the long names
// get alone and like their neighbours, old two-digit aliases among them. A
// name looked up alone, every name the listing gives, and opening each of
// those must all come to the same file.
TEST_F(DosFilesTest, NamesLookedUpAloneAgreeWithTheWholeListingOnRandomFolders) {
    std::mt19937 rng(randomTestSeed("DosNamesAlone"));
    auto below = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    const char* const stems[] = {"report", "Report", "rep", "memo", "a", "a b", "ab", ".x", "my long letter"};
    const char* const exts[] = {".txt", ".TXT", ".Txt", "", ".markdown", ".t.x"};
    const int rounds = SANITIZED_BUILD ? 8 : 40;
    for (int round = 0; round < rounds; ++round) {
        const fs::path folder = root / ("R" + std::to_string(round));
        fs::create_directories(folder);
        // Names on a few stems, some in capitals.
        std::vector<std::string> names;
        for (size_t i = 0, n = 3 + below(12); i < n; ++i) {
            std::string name = stems[below(std::size(stems))];
            if (below(3) != 0) name += " " + std::to_string(below(100000));
            name += exts[below(std::size(exts))];
            if (below(4) == 0) std::transform(name.begin(), name.end(), name.begin(), ::toupper);
            names.push_back(name);
        }
        // The aliases some of them get on their own, to spell 8.3 names like them.
        const fs::path scratch = root / ("S" + std::to_string(round));
        fs::create_directories(scratch);
        std::vector<std::string> spelled;
        for (const std::string& n : names) {
            if (below(2) != 0) continue;
            writeHostFile(scratch / n, "");
            std::string alias = shortNameFor(scratch.string(), n);
            fs::remove(scratch / n);
            const size_t tilde = alias.find('~');
            if (tilde == std::string::npos || alias.size() < tilde + 5) continue;
            // The same value, the next, or an old two-digit alias of the stem.
            const int step = static_cast<int>(below(3));
            if (step == 2) {
                alias = alias.substr(0, std::min<size_t>(tilde, 5)) + "~" + alias.substr(tilde + 1, 2) + alias.substr(tilde + 5);
            } else if (step == 1) {
                char& last = alias[tilde + 4];
                last = last == '9' ? 'A' : last == 'F' ? '0' : static_cast<char>(last + 1);
            }
            if (below(2) == 0) std::transform(alias.begin(), alias.end(), alias.begin(), ::tolower);
            spelled.push_back(alias);
        }
        names.insert(names.end(), spelled.begin(), spelled.end());
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
        for (const std::string& n : names) writeHostFile(folder / n, n);
        std::string list;
        for (const std::string& n : names) list += " [" + n + "]";
        SCOPED_TRACE("names:" + list);
        // Each name asked in a fresh program: nothing kept from the others.
        const std::string inFolder = "\\R" + std::to_string(round);
        const auto afresh = [&] {
            resetDosFiles();
            mapDrive(0, root.string());
            return selectDrive(0) && changeDirectory(inFolder.c_str()) == DOS_OK;
        };
        ASSERT_TRUE(afresh());
        std::set<std::string> alone;
        for (const std::string& n : names) {
            ASSERT_TRUE(afresh());
            const std::string dos = shortNameFor(folder.string(), n);
            alone.insert(dos);
            EXPECT_EQ(load(dos.c_str()), n) << dos;
        }
        const std::vector<std::string> listed = findAll("*.*", ATTR_HIDDEN);
        EXPECT_EQ(alone, std::set<std::string>(listed.begin(), listed.end()));
        for (const std::string& dos : listed) {
            ASSERT_TRUE(afresh());
            const std::string text = load(dos.c_str());
            EXPECT_NE(std::find(names.begin(), names.end(), text), names.end()) << dos << " opens " << text;
            EXPECT_EQ(shortNameFor(folder.string(), text), dos);
        }
        // The spelled names that no file has (an old alias, the next value):
        // a search for it and opening it agree.
        for (const std::string& s : spelled) {
            std::string upper = s;
            std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
            const std::vector<std::string> found = findAll(upper.c_str(), ATTR_HIDDEN);
            const std::string text = load(upper.c_str());
            EXPECT_EQ(found.size() == 1, text != "<cannot open>") << upper;
            if (found.size() == 1) {
                EXPECT_EQ(text, load(found[0].c_str())) << upper;
            }
        }
        ASSERT_EQ(changeDirectory("\\"), DOS_OK);
        fs::remove_all(folder);
        fs::remove_all(scratch);
    }
}
