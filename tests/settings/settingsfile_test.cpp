// SETTINGS.QLN and KEYS.QLN as the program reads and writes them.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>

#include "files/fileservices.h"
#include "files/temp_drives.h"
#include "settings/settings.h"

namespace {

using testsupport::TempDrives;
namespace fs = std::filesystem;

// Passing the length keeps zero bytes in the string, so one comparison covers the whole record.
// The same image serves as the content of settings.qln.
std::string bytesOf(const Settings& s) { return std::string(reinterpret_cast<const char*>(&s), sizeof s); }

// A record of valid values, none of them the default.
Settings customSettings() {
    // Fields not set below, the program directory among them, keep their defaults. The values must
    // stay within the valid ranges: loading corrects any others, and the byte-for-byte comparison
    // of a full file would then fail.
    Settings s = DEFAULT_SETTINGS;
    s.pageLength = 70;
    s.topMargin = 3;
    s.leftMargin = 12;
    s.lineSpacing = 2;
    s.pageNumberPlace = Choice::PAGE_NUMBER_TOP;
    s.documentDirectory.drive = Choice::DOCUMENT_DRIVE_BASE + Choice::DRIVE_C;
    std::strcpy(s.documentDirectory.path, "\\HOME\\ANN");
    s.monitorType = Choice::MONITOR_COLOUR;
    s.screenLineWidth = 64;
    s.serialBaudRate = Choice::BAUD_9600;
    s.tabRuler[7] = TAB_DECIMAL;
    return s;
}

// The file holds the record as it lies in memory, so this pins the offsets as well as the values.
// The first byte, 0x42, is the page length of 66.
TEST(SettingsRecord, DefaultsAreTheBuiltInValues) {
    const std::string b = bytesOf(DEFAULT_SETTINGS);
    EXPECT_EQ(b.substr(0, 12), std::string("\x42\x06\x09\x08\x41\x01\x1B\x1D\x20\x25\x26\x29", 12));
    // Bytes 12, 67 and 122 stand 55 apart, and the next run begins after another 55, at 177.
    EXPECT_EQ(static_cast<uint8_t>(b[12]), 0x2C);
    EXPECT_EQ(static_cast<uint8_t>(b[67]), 0x2F);
    EXPECT_EQ(static_cast<uint8_t>(b[122]), 0x32);
    EXPECT_EQ(b.substr(177, 14), std::string("\x35\x39\x3A\x50\x3C\x3E\x44\x45\x48\x4A\x4F\x50\x53\x55", 14));
    std::string ruler(78, ' ');
    // Stops fall at columns 4, 14 and so on to 74. The ruler's 78 bytes start at 191 and end the
    // record at 191 + 78 = 269.
    for (size_t c = 4; c < 78; c += 10) ruler[c] = 'T';
    EXPECT_EQ(b.substr(191), ruler);
}

using SettingsFile = TempDrives;

TEST_F(SettingsFile, AFullFileReproducesTheRecordAndAShortOneOnlyItsBytes) {
    const Settings custom = customSettings();
    const std::string full = bytesOf(custom);
    struct Case {
        const char* what;
        std::string file;
        std::string expected;
    };
    // A file replaces only as many bytes as it has. With 100 bytes the other 169 are defaults, so
    // the decimal tab at byte 191 + 7 = 198 is lost; of 300 bytes the last 31 are ignored. An
    // empty file still counts as read and gives the built-in defaults, not the home's.
    const Case cases[] = {
        {"the defaults", bytesOf(DEFAULT_SETTINGS), bytesOf(DEFAULT_SETTINGS)},
        {"269 bytes", full, full},
        {"100 bytes", full.substr(0, 100), full.substr(0, 100) + bytesOf(DEFAULT_SETTINGS).substr(100)},
        {"300 bytes", full + std::string(31, '\x7F'), full},
        {"empty", "", bytesOf(DEFAULT_SETTINGS)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, bytes left by the previous case could pass for the ones a short file has
        // to take from the defaults.
        resetSettings();
        writeHostFile(driveC / "settings.qln", c.file);
        loadSettings();
        EXPECT_EQ(bytesOf(settings), c.expected);
    }
}

// A settings file that cannot be read (or none at all) must not leave the
// built-in defaults, whose program and dictionary directories are drive A:
// with them the dictionary, the thesaurus and the settings' own save were
// looked for on the documents drive. The home's defaults are used instead.
TEST_F(SettingsFile, AnUnreadableFileGivesTheDefaultsOfAHome) {
    const fs::path file = driveC / "settings.qln";
    // Each entry puts something under the name that cannot be read as a file. The pipe has no
    // writer, so a plain blocking open for reading would hang here instead of failing.
    const std::function<void()> makes[] = {
        [&] { fs::create_directory(file); },
        [&] { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); },
        [&] { fs::create_symlink("settings.qln", file); },  // a link loop
        [&] {},                                             // none
    };
    for (const auto& make : makes) {
        fs::remove_all(file);
        make();
        // Starting from other values shows that loading really replaces the record and does not
        // just leave it alone.
        settings = customSettings();
        loadSettings();
        EXPECT_EQ(bytesOf(settings), bytesOf(HOME_DEFAULT_SETTINGS));
        EXPECT_EQ(settings.programDirectory.drive, Choice::PROGRAM_DRIVE_BASE + Choice::DRIVE_C);
        EXPECT_EQ(settings.dictionaryDirectory.drive, Choice::DICTIONARY_DRIVE_BASE + Choice::DRIVE_C);
    }
    fs::remove_all(file);
}

// Each bad field is replaced on its own. Most go back to a fixed default, but the program drive
// becomes the home's drive C, and an overlong path is cut, not discarded.
TEST_F(SettingsFile, OutOfRangeValuesComeBackSafe) {
    Settings s = DEFAULT_SETTINGS;
    s.pageLength = 0;
    s.printLineWidth = 200;
    s.screenLineWidth = 255;
    s.lineSpacing = 9;
    s.cursorShape = 0x00;
    s.printerPort = 0x99;
    s.programDirectory.drive = 0x2C;  // the documents' drive codes, not the program's
    // Fills the path to its last byte with no terminator. Loading puts a zero in that last place,
    // which leaves DIRECTORY_PATH_SIZE - 1 letters.
    std::memset(s.documentDirectory.path, 'Z', DIRECTORY_PATH_SIZE);
    s.tabRuler[0] = 'x';
    writeHostFile(driveC / "settings.qln", bytesOf(s));
    loadSettings();
    EXPECT_EQ(settings.pageLength, 66);
    EXPECT_EQ(settings.printLineWidth, 65);
    EXPECT_EQ(settings.screenLineWidth, 80);
    EXPECT_EQ(settings.lineSpacing, 1);
    EXPECT_EQ(settings.cursorShape, Choice::CURSOR_BLOCK);
    EXPECT_EQ(settings.printerPort, Choice::PORT_LPT1);
    EXPECT_EQ(settings.programDirectory.drive, Choice::PROGRAM_DRIVE_BASE + Choice::DRIVE_C);  // the home's
    EXPECT_EQ(settings.documentDirectory.path[DIRECTORY_PATH_SIZE - 1], '\0');
    EXPECT_EQ(std::strlen(settings.documentDirectory.path), DIRECTORY_PATH_SIZE - 1);
    EXPECT_EQ(settings.tabRuler[0], TAB_NONE);
}

// Random files of random lengths: whatever they hold, the record that comes
// out is one the program can use, and reading it again changes nothing.
TEST_F(SettingsFile, GarbageNeverGivesAnUnusableRecord) {
    // The fixed seed gives the same files on every run, so the round number in a failure is enough
    // to find its input again.
    std::mt19937 random(2024);
    for (int round = 0; round < 200; ++round) {
        // Lengths run from 0 to 399, on both sides of the 269 bytes of a full record.
        std::string garbage(random() % 400, '\0');
        for (char& c : garbage) c = static_cast<char>(random());
        resetSettings();
        writeHostFile(driveC / "settings.qln", garbage);
        writeHostFile(driveC / "keys.qln", garbage + garbage + garbage + garbage + garbage + garbage + garbage);
        loadSettings();
        // The loaded record is kept before a second pass of makeSettingsSafe; any difference means
        // that one correction led to another.
        const Settings loaded = settings;
        makeSettingsSafe(settings);
        ASSERT_EQ(bytesOf(settings), bytesOf(loaded)) << "round " << round;
        EXPECT_GE(settings.screenLineWidth, 40);
        EXPECT_LE(settings.screenLineWidth, 80);
        for (const DirectorySetting* d :
             {&settings.documentDirectory, &settings.programDirectory, &settings.dictionaryDirectory})
            EXPECT_EQ(d->path[DIRECTORY_PATH_SIZE - 1], '\0');
        for (const auto& text : keyTexts.text) EXPECT_EQ(text[KEY_TEXT_MAX], 0);
    }
}

// Codes 0xD8 to 0xFF select the 40 slots in file order: 0xDD - 0xD8 = 5 is the slot filled with A,
// and 0xFF gives slot 39. A code below the range, such as 0xD7, has no text and gives a null
// pointer, while an empty slot gives an empty string.
TEST_F(SettingsFile, KeyTextsLoadByteForByteAndEndByTheirLastByte) {
    std::string file(KEYS_FILE_SIZE, '\0');
    // Copies 24 characters without a terminator; the zeros that fill the file end the text.
    std::memcpy(&file[0], "DEAR SIR,|letter opening", 24);
    std::memcpy(&file[KEY_TEXT_SIZE * 39], "CTRL F10", 8);
    std::memset(&file[KEY_TEXT_SIZE * 5], 'A', KEY_TEXT_SIZE);  // no zero byte of its own
    writeHostFile(driveC / "keys.qln", file);
    loadSettings();  // reads the key texts after the settings
    EXPECT_STREQ(reinterpret_cast<const char*>(keyTextFor(0xD8)), "DEAR SIR,|letter opening");
    EXPECT_STREQ(reinterpret_cast<const char*>(keyTextFor(0xFF)), "CTRL F10");
    EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(keyTextFor(0xDD))), KEY_TEXT_MAX);
    EXPECT_EQ(keyTextFor(0xD7), nullptr);

    resetSettings();
    writeHostFile(driveC / "keys.qln", "F1 ONLY");  // a short file: the rest stays empty
    loadKeyTexts();
    EXPECT_STREQ(reinterpret_cast<const char*>(keyTextFor(0xD8)), "F1 ONLY");
    EXPECT_EQ(keyTextFor(0xD9)[0], 0);
}

TEST_F(SettingsFile, WritingGoesToTheProgramDirectoryAndNeverDamagesTheOldFile) {
    // The directory has to exist beforehand, since saving does not create it, as the \GONE case
    // below shows.
    fs::create_directories(driveC / "qln");
    settings = customSettings();
    settings.programDirectory.drive = Choice::PROGRAM_DRIVE_BASE + Choice::DRIVE_C;
    std::strcpy(settings.programDirectory.path, "\\QLN");
    // The count of 3 includes the terminating zero, which is checked in the file as well.
    std::memcpy(keyTexts.text[2], "F3", 3);
    ASSERT_TRUE(writeSettingsFile());
    ASSERT_TRUE(writeKeyTextsFile());
    EXPECT_EQ(readHostFile(driveC / "qln" / "settings.qln"), bytesOf(settings));
    const std::string keys = readHostFile(driveC / "qln" / "keys.qln");
    ASSERT_EQ(keys.size(), KEYS_FILE_SIZE);
    EXPECT_EQ(keys.substr(2 * KEY_TEXT_SIZE, 3), std::string("F3\0", 3));

    const std::string saved = bytesOf(settings);
    settings.pageLength = 99;
    host::FaultPlan full;
    // Room for 200 bytes is less than the 269 of the record, so the write fails part way. The old
    // file must survive that whole.
    full.spaceLeft = 200;
    host::setFaultPlan(full);
    EXPECT_FALSE(writeSettingsFile());
    EXPECT_EQ(fileError, FILE_ERR_CRITICAL);
    EXPECT_EQ(readHostFile(driveC / "qln" / "settings.qln"), saved);
    EXPECT_EQ(settings.pageLength, 99);  // the record in memory stays as it is
    // Just settings.qln and keys.qln: the failed save leaves no partial file beside them.
    EXPECT_EQ(entryCount(driveC / "qln"), 2u);

    std::strcpy(settings.programDirectory.path, "\\GONE");
    EXPECT_FALSE(writeSettingsFile());  // never written into some other directory
    // The one entry is the qln directory, so nothing was written to the root of the drive instead.
    EXPECT_EQ(entryCount(driveC), 1u);
}

// One call copies the settings and the key texts together, and one call brings both back, so a
// change to either after the copy is undone.
TEST(SettingsCopy, TakesAndRestoresBothRecords) {
    resetSettings();
    settings.pageLength = 80;
    keyTexts.text[0][0] = 'A';
    takeSettingsCopy();
    settings.pageLength = 20;
    keyTexts.text[0][0] = 'B';
    restoreSettingsCopy();
    EXPECT_EQ(settings.pageLength, 80);
    EXPECT_EQ(keyTexts.text[0][0], 'A');
    // Both records are global and outlive this test, so the changed values are cleared for
    // whatever runs next.
    resetSettings();
}

}  // namespace
