// The file services: names, the one handle, directory settings, safe saves.
#include "files/fileservices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "files/temp_drives.h"

namespace {

using testsupport::TempDrives;
namespace fs = std::filesystem;

// Only the part before the first dot counts, so CON.TXT is as reserved as CON, while CONS, CO and
// XCON are ordinary names. Capitals are expected: "con" passes here, and typed names are put in
// capitals before they are checked.
TEST(FileNames, ReservedDeviceNamesStopAtTheDot) {
    struct Case {
        const char* name;
        bool reserved;
    };
    const Case cases[] = {
        {"CON", true},  {"CON.TXT", true},  {"PRN", true},   {"LPT1.DOC", true}, {"NUL", true},
        {"AUX.", true}, {"COM2", true},     {"CONS", false}, {"CO", false},      {"LPT3", false},
        {"COM3", false}, {"XCON", false},   {"con", false},  {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isReservedDeviceName(c.name), c.reserved) << c.name;
}

TEST(FileNames, NamesRefuseSixteenCharactersAndPathsFourteen) {
    // The flag asks whether the character may stand in a path. It frees just the two separators,
    // which is how sixteen refused characters become fourteen.
    for (char c : std::string(INVALID_NAME_CHARS)) {
        EXPECT_FALSE(isValidNameChar(static_cast<uint8_t>(c), false)) << c;
        bool separator = c == '\\' || c == '/';
        EXPECT_EQ(isValidNameChar(static_cast<uint8_t>(c), true), separator) << c;
    }
    // Control characters, 0x7F and bytes from 0x80 up are refused whatever the flag says.
    for (uint8_t c : {0x00, 0x1F, 0x7F, 0x80, 0x82, 0xFF}) {
        EXPECT_FALSE(isValidNameChar(c, false)) << int(c);
        EXPECT_FALSE(isValidNameChar(c, true)) << int(c);
    }
    for (uint8_t c : {'A', 'z', '0', '-', '_', '!', '~', '.'}) EXPECT_TRUE(isValidNameChar(c, false)) << c;
}

using FileServices = TempDrives;

// The steps build on each other: the file written here is read, found, renamed and deleted in
// turn, so their order matters.
TEST_F(FileServices, OneHandleReadsAndWritesWithFlagsAndCodes) {
    EXPECT_FALSE(openFile("MISSING.TXT"));
    EXPECT_EQ(fileError, DOS_ERR_FILE_NOT_FOUND);
    EXPECT_EQ(currentHandle, NO_HANDLE);
    EXPECT_TRUE(closeFile());  // nothing open: nothing to do

    ASSERT_TRUE(writeWholeFile("NOTE.TXT", 5, "hello"));
    EXPECT_EQ(readHostFile(driveC / "note.txt"), "hello");
    ASSERT_TRUE(openFile("note.txt"));
    char buffer[10] = {};
    // A short read returns false and still delivers its bytes. Here 10 are asked for and 5 come,
    // so a caller has to look at bytesTransferred before taking false for a lost read.
    EXPECT_FALSE(readBlock(currentHandle, 10, buffer));  // fewer bytes than asked
    EXPECT_EQ(bytesTransferred, 5);
    EXPECT_EQ(std::string(buffer, 5), "hello");
    uint32_t at = 0;
    // The short read left the position at the end of the file. Seeking to offset 1 from the start
    // makes the next three bytes of "hello" come out as "ell".
    ASSERT_TRUE(seekFile(currentHandle, 1, 0, at));
    ASSERT_TRUE(readBlock(currentHandle, 3, buffer));
    EXPECT_EQ(std::string(buffer, 3), "ell");
    ASSERT_TRUE(closeFile());
    EXPECT_EQ(currentHandle, NO_HANDLE);

    ASSERT_TRUE(findFirstFile("*.TXT"));
    EXPECT_STREQ(findArea.fileName, "NOTE.TXT");
    EXPECT_EQ(findArea.size(), 5u);
    // The search goes on from the first match. NOTE.TXT is the only one, so the end of the list is
    // reported as an error code.
    EXPECT_FALSE(findNextFile());
    EXPECT_EQ(fileError, DOS_ERR_NO_MORE_FILES);

    ASSERT_TRUE(renameFile("NOTE.TXT", "MEMO.TXT"));
    // The old name is gone after the first rename, and that is the error reported, although the
    // new name is also taken.
    EXPECT_FALSE(renameFile("NOTE.TXT", "MEMO.TXT"));
    EXPECT_EQ(fileError, DOS_ERR_FILE_NOT_FOUND);
    ASSERT_TRUE(deleteFile("MEMO.TXT"));
    EXPECT_FALSE(deleteFile("MEMO.TXT"));
    EXPECT_EQ(fileError, DOS_ERR_FILE_NOT_FOUND);
    EXPECT_FALSE(changeDirectory("\\NOWHERE"));
    EXPECT_EQ(fileError, DOS_ERR_PATH_NOT_FOUND);
}

TEST_F(FileServices, AWriteThatDoesNotFitFailsAndKeepsTheOldFile) {
    writeHostFile(driveC / "letter.txt", "old letter");
    const std::string text(1000, 'x');
    host::FaultPlan full;
    // The limit is in bytes and lies inside the one block written below, so the write stops part
    // of the way through.
    full.spaceLeft = 600;  // of 1000 bytes, DOS takes 600
    host::setFaultPlan(full);
    // Creating a file under an existing name leaves the old contents alone; they are replaced only
    // when a complete file is closed.
    ASSERT_TRUE(createFile("LETTER.TXT"));
    EXPECT_FALSE(writeBlock(currentHandle, 1000, text.data()));
    EXPECT_EQ(fileError, FILE_ERR_CRITICAL);
    EXPECT_EQ(bytesTransferred, 600);
    EXPECT_FALSE(closeFile());  // the short file never replaces the old one
    // Cleaning up after the failure, as a caller does, removes nothing...
    EXPECT_TRUE(deleteFile("LETTER.TXT"));
    EXPECT_EQ(readHostFile(driveC / "letter.txt"), "old letter");
    // A single entry shows that the failed save left no second file beside the old letter.
    EXPECT_EQ(entryCount(driveC), 1u);
    // ...but a deliberate delete later still works.
    host::setFaultPlan(host::FaultPlan{});
    // The same delete call that removed nothing during the clean-up must remove the file once a
    // drive has been selected again.
    selectDrive(2);
    EXPECT_TRUE(deleteFile("LETTER.TXT"));
    EXPECT_FALSE(fs::exists(driveC / "letter.txt"));
}

TEST_F(FileServices, AbandoningKeepsTheOldFileAndARetrySaves) {
    writeHostFile(driveC / "keys.qln", "old keys");
    ASSERT_TRUE(createFile("KEYS.QLN"));
    ASSERT_TRUE(writeBlock(currentHandle, 3, "new"));
    // Gives up the handle without putting the new bytes in place, unlike closeFile.
    abandonFile();
    EXPECT_EQ(currentHandle, NO_HANDLE);
    EXPECT_EQ(readHostFile(driveC / "keys.qln"), "old keys");
    host::FaultPlan failing;
    // One rename fails and then the fault is used up: the plan is not changed between the two
    // writes below, yet the second succeeds.
    failing.failRename = 1;
    host::setFaultPlan(failing);
    EXPECT_FALSE(writeWholeFile("KEYS.QLN", 3, "new"));
    EXPECT_EQ(readHostFile(driveC / "keys.qln"), "old keys");
    EXPECT_TRUE(writeWholeFile("KEYS.QLN", 3, "new"));
    EXPECT_EQ(readHostFile(driveC / "keys.qln"), "new");
    EXPECT_EQ(entryCount(driveC), 1u);
}

// Which drive and directory each kind of directory setting makes current.
TEST_F(FileServices, DirectorySettingsSelectTheirDriveAndPath) {
    // Each place holds a file found nowhere else, so finding it without a path proves which drive
    // and directory are current.
    fs::create_directories(driveC / "start");
    fs::create_directories(driveC / "docs" / "letters");
    fs::create_directories(driveC / "other");
    writeHostFile(driveC / "start" / "here.txt", "");
    writeHostFile(driveC / "docs" / "letters" / "jones.txt", "");
    writeHostFile(root / "on_a.txt", "");
    std::strcpy(systemInfo.savedDirectory, "\\START");
    // Starts away from \START, so the case with an empty path passes only if the directory is
    // really changed back.
    ASSERT_TRUE(changeDirectory("\\OTHER"));

    struct Case {
        // Added to the base of the setting's drive byte, as the settings store it.
        uint8_t driveOffset;
        const char* path;
        const char* findable;  // a file that must then be found without a path
        char letter;
    };
    const Case cases[] = {
        {Choice::DRIVE_C, "", "HERE.TXT", 'C'},  // empty path: back in the start directory
        {Choice::DRIVE_C, "\\DOCS\\LETTERS", "JONES.TXT", 'C'},
        {Choice::DRIVE_A, "\\DOCS", "ON_A.TXT", 'A'},  // a path is only used with drive C
        {0x30, "", "ON_A.TXT", 'A'},                   // a damaged drive byte counts as A
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        settings.documentDirectory.drive = static_cast<uint8_t>(Choice::DOCUMENT_DRIVE_BASE + c.driveOffset);
        std::strcpy(settings.documentDirectory.path, c.path);
        ASSERT_TRUE(goToDocumentDirectory());
        EXPECT_EQ(documentsDriveLetter(), c.letter);
        EXPECT_TRUE(findFirstFile(c.findable));
        // Puts drive C back in \OTHER, which holds none of the files, so no case can pass on the
        // directory left by the one before.
        ASSERT_TRUE(changeDirectory("C:\\OTHER"));
    }

    settings.dictionaryDirectory.drive = Choice::DICTIONARY_DRIVE_BASE + Choice::DRIVE_C;
    std::strcpy(settings.dictionaryDirectory.path, "\\MISSING");
    EXPECT_FALSE(goToDictionaryDirectory());
    EXPECT_EQ(fileError, DOS_ERR_PATH_NOT_FOUND);

    // A path field without its zero byte is read no further than the field.
    settings.programDirectory.drive = Choice::PROGRAM_DRIVE_BASE + Choice::DRIVE_C;
    std::memset(settings.programDirectory.path, 'X', DIRECTORY_PATH_SIZE);
    EXPECT_FALSE(goToProgramDirectory());

    settings.programDirectory.drive = Choice::PROGRAM_DRIVE_BASE + Choice::DRIVE_B;
    // Selecting a drive without a disk succeeds; the error appears only at the first access to a
    // file.
    ASSERT_TRUE(goToProgramDirectory());
    EXPECT_FALSE(findFirstFile(PROGRAM_FILE_NAME));
    EXPECT_EQ(fileError, FILE_ERR_CRITICAL);  // no disk in drive B

    returnToSavedDirectory();
    EXPECT_TRUE(findFirstFile("HERE.TXT"));
}

}  // namespace
