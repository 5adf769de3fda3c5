// Saving the settings as the user sees it: the program disk, the disk-error
// message, and what stays on disk when a save fails.
#include <gtest/gtest.h>

#include <string>

#include "files/fileservices.h"
#include "files/headless_screen.h"
#include "files/temp_drives.h"
#include "settings/settings.h"

namespace {

namespace fs = std::filesystem;

class SettingsSave : public testsupport::TempDrives, protected testsupport::HeadlessScreen {
protected:
    void SetUp() override {
        TempDrives::SetUp();
        start();
        // The program directory of a seeded home folder: drive C, empty path.
        settings.programDirectory.drive = Choice::PROGRAM_DRIVE_BASE + Choice::DRIVE_C;
    }
    void TearDown() override {
        stop();
        TempDrives::TearDown();
    }
};

TEST_F(SettingsSave, TheProgramFileIsFoundOrAskedFor) {
    writeHostFile(driveC / "qln.exe", "marker");
    EXPECT_TRUE(findProgramFile());
    EXPECT_EQ(backend.bells(), 0u);

    fs::remove(driveC / "qln.exe");
    type("<Enter><Esc>");  // try again once, then give up
    EXPECT_FALSE(findProgramFile());
    EXPECT_EQ(backend.bells(), 2u);
    EXPECT_NE(row(MESSAGE_ROW).find("TRY "), std::string::npos) << row(MESSAGE_ROW);
    EXPECT_EQ(backend.keysLeft(), 0u);
}

TEST_F(SettingsSave, AFailedSaveShowsTheDiskErrorAndKeepsTheOldFile) {
    writeHostFile(driveC / "settings.qln", "old settings");
    settings.pageLength = 70;
    host::FaultPlan failing;
    failing.failFsync = 1;
    host::setFaultPlan(failing);
    type("<Enter>");
    EXPECT_FALSE(saveSettings());
    EXPECT_EQ(backend.bells(), 1u);
    EXPECT_NE(row(PROMPT_ROW).find("DISK ERROR"), std::string::npos) << row(PROMPT_ROW);
    EXPECT_EQ(readHostFile(driveC / "settings.qln"), "old settings");
    EXPECT_EQ(entryCount(driveC), 1u);

    EXPECT_TRUE(saveSettings());  // the fault has passed
    const std::string saved = readHostFile(driveC / "settings.qln");
    ASSERT_EQ(saved.size(), SETTINGS_SIZE);
    EXPECT_EQ(static_cast<uint8_t>(saved[0]), 70);
    EXPECT_TRUE(saveKeyTexts());
    EXPECT_EQ(readHostFile(driveC / "keys.qln"), std::string(KEYS_FILE_SIZE, '\0'));
}

}  // namespace
