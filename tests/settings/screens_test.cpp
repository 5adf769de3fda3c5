// What the settings screens do that a scenario cannot see: the cursor shape
// while an item is edited, the messages held for a moment, the speller told
// to reopen its files, and the item editor in the print command's mode.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dosfiles.h"
#include "screen/keyboard.h"
#include "screen/output.h"
#include "settings/screens.h"
#include "settings/settings.h"
#include "settings/settings_scripts.h"
#include "speller/dictionary.h"
#include "startup/startup.h"
#include "support/headless_program.h"

namespace {

// Notes the cursor shape at every key read and the screen at every pause.
class Recorder : public host::HeadlessBackend {
public:
    host::KeyStroke readKeyStroke() override {
        shapesAtKeys.push_back(host::cursorShape());
        return HeadlessBackend::readKeyStroke();
    }
    void pauseMilliseconds(unsigned ms) override {
        duringPauses.push_back(snapshot());
        HeadlessBackend::pauseMilliseconds(ms);
    }
    std::vector<uint16_t> shapesAtKeys;
    std::vector<host::ScreenSnapshot> duringPauses;
};

class SettingsScreens : public testsupport::HeadlessProgramTest<Recorder> {
protected:
    void SetUp() override {
        HeadlessProgramTest::SetUp();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Its own folder: the same test may run at the same moment from
        // another build tree.
        std::string name =
            (std::filesystem::temp_directory_path() / (std::string("qln-settings-") + info->name() + "-XXXXXX")).string();
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        driveC = name;
        host::mapDrive(2, driveC.string());
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(driveC, ignored);
        HeadlessProgramTest::TearDown();
    }
    static std::string rowOf(const host::ScreenSnapshot& s, int r) { return s.rowText(r); }

    std::filesystem::path driveC;
};

// Keys from the first item to the options of the disks-and-display group,
// with the program and dictionary drives on A (their paths passed over).
constexpr const char* TO_MONITOR = "<PgDn><Down><Down><Down>";

TEST_F(SettingsScreens, ANewCursorShapeIsUsedAtTheNextEdit) {
    ASSERT_EQ(settings.cursorShape, Choice::CURSOR_BLOCK);
    // Cursor type to underline, then on to the screen line width's field,
    // where Esc is read; N to the save question.
    keys(std::string(TO_MONITOR) + "<Down><Left><Down><Down><Esc>N");
    settingsScreen();
    ASSERT_EQ(backend.shapesAtKeys.size(), 10u);
    EXPECT_EQ(backend.shapesAtKeys[0], MONO_CURSOR_BLOCK);       // the line spacing's field
    EXPECT_EQ(backend.shapesAtKeys[5], MONO_CURSOR_BLOCK);       // the cursor type's own choices
    EXPECT_EQ(backend.shapesAtKeys[7], MONO_CURSOR_UNDERLINE);   // the very next option's choices
    EXPECT_EQ(backend.shapesAtKeys[8], MONO_CURSOR_UNDERLINE);   // the line width's field
    EXPECT_EQ(settings.cursorShape, Choice::CURSOR_UNDERLINE);
}

TEST_F(SettingsScreens, MessagesHeldForAMoment) {
    struct Case {
        uint8_t startMonitor;
        const char* monitorKey;
        ScreenType after;
        const char* adapterMessage;
    };
    const Case cases[] = {
        {Choice::MONITOR_MONOCHROME, "<Right>", COLOUR_ADAPTER_MONO, "NOW USING THE COLOR/GRAPHICS ADAPTER"},
        {Choice::MONITOR_COLOUR, "<Left><Left>", MONOCHROME, "NOW USING THE MONOCHROME ADAPTER"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.adapterMessage);
        settings = DEFAULT_SETTINGS;
        startScreenAs(c.startMonitor);
        backend.duringPauses.clear();
        // The dictionary path on C, which has no such directory; then the
        // monitor changed, Esc and N.
        keys(std::string("<PgDn><Down><Down><Right><Right><Down>\\NOSUCHDIR<Down>") + c.monitorKey + "<Esc>N");
        settingsScreen();
        ASSERT_EQ(backend.duringPauses.size(), 2u);
        EXPECT_EQ(rowOf(backend.duringPauses[0], MESSAGE_ROW).rfind("THIS DIRECTORY DOES NOT EXIST.", 0), 0u)
            << rowOf(backend.duringPauses[0], MESSAGE_ROW);
        const host::ScreenSnapshot& adapter = backend.duringPauses[1];
        EXPECT_EQ(rowOf(adapter, ADAPTER_MESSAGE_ROW).substr(ADAPTER_MESSAGE_COLUMN).rfind(c.adapterMessage, 0), 0u)
            << rowOf(adapter, ADAPTER_MESSAGE_ROW);
        EXPECT_EQ(rowOf(adapter, 4).find_first_not_of(' '), std::string::npos) << "the screen is cleared around it";
        EXPECT_EQ(screenState.screenType, c.after);
        EXPECT_EQ(std::string(settings.dictionaryDirectory.path), "\\NOSUCHDIR");
    }
}

TEST_F(SettingsScreens, ANewDictionaryDirectoryMakesTheSpellerReopenItsFiles) {
    struct Case {
        const char* keys;
        uint8_t dictionaryStateBefore;
        bool reopened;
    };
    const Case cases[] = {
        {"<PgDn><Down><Down><Right><Esc>N", 0, true},     // the dictionary drive to B
        {"<PgDn><Down><Down><Right><Esc>N", 1, false},    // no dictionary: nothing to reopen
        {"<PgDn><Down><Right><Esc>N", 0, false},          // only the program drive
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        spellerFiles.reopenFlags = 0;
        dictionaryState = c.dictionaryStateBefore;
        settings.dictionaryDirectory.drive = Choice::DICTIONARY_DRIVE_BASE + Choice::DRIVE_A;
        settings.programDirectory.drive = Choice::PROGRAM_DRIVE_BASE + Choice::DRIVE_A;
        keys(c.keys);
        settingsScreen();
        EXPECT_EQ((spellerFiles.reopenFlags & REOPEN_DICT) != 0, c.reopened);
    }
}

TEST_F(SettingsScreens, PrintModeEditsThePageLayoutOnly) {
    showSettingsItems(SETTINGS_GROUPS[0].first, SETTINGS_GROUPS[0].last);
    // PgDn, PgUp and Up on the first item are refused; then Enter or Down
    // through the twelve items ends the editing after the last.
    keys("<PgDn><PgUp><Up><snap><Down>2<Enter><Down><Down><Down><Down><Right><Down><Down><Down><Down><Down><Down>");
    editSettingsGroup(true);
    EXPECT_EQ(backend.bells(), 3u);
    EXPECT_EQ(backend.keysLeft(), 0u);
    EXPECT_EQ(lastKey, KEY_DOWN);
    EXPECT_TRUE(settingsChanged);
    EXPECT_EQ(settings.leftMargin, 2);
    EXPECT_EQ(settings.pauseBetweenPages, Choice::PAUSE_YES);  // Right from NO wraps to YES
    ASSERT_EQ(backend.snapshots().size(), 1u);
    const host::ScreenSnapshot& atFirst = backend.snapshots()[0];
    EXPECT_NE(rowOf(atFirst, MESSAGE_ROW).find("CANCEL"), std::string::npos) << rowOf(atFirst, MESSAGE_ROW);
    EXPECT_EQ(rowOf(atFirst, SETTINGS_GROUP_TITLE_ROW).find_first_not_of(' '), std::string::npos)
        << "no group title in print mode";
    EXPECT_EQ(rowOf(atFirst, 11).find_first_not_of(' '), std::string::npos) << "no other group drawn";
}

TEST_F(SettingsScreens, EscEndsThePrintModeEditorWithoutAChange) {
    keys("<Esc>");
    editSettingsGroup(true);
    EXPECT_EQ(lastKey, KEY_ESC);
    EXPECT_FALSE(settingsChanged);
    EXPECT_EQ(backend.bells(), 0u);
}

}  // namespace
