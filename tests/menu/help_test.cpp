/*
 * Runs the two help screens on the headless backend and checks which keys close them, how they
 * treat the status line and what they draw. Behaviour they share is tested in a loop over
 * HELP_SCREENS; the layouts have a test apiece. A screen returns once a closing key is read, so
 * the keys are queued before it is called. The layout tests then read the first snapshot, taken
 * while the help waited for that key.
 */
#include "menu/help.h"

#include "status_fixture.h"

namespace {

using HelpTest = StatusFixture;

struct HelpScreen {
    const char* name;
    void (*show)();
};
const HelpScreen HELP_SCREENS[] = {{"Write mode", showWriteHelp}, {"menu", showMenuHelp}};

TEST_F(HelpTest, ClosesOnAltHEscOrEnterAndBeepsForOtherKeys) {
    struct Case {
        const char* keys;
        unsigned bells;
    } cases[] = {
        {"<A-h>", 0},
        {"<Esc>", 0},
        {"<Enter>", 0},
        {"x<Down><A-d> <Esc>", 4},
    };
    for (const HelpScreen& help : HELP_SCREENS) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(help.name) + " " + c.keys);
            // The bell count runs on through both loops, so the difference is compared: x, Down,
            // Alt+D and the space make 4, and Esc adds none.
            const unsigned bellsBefore = backend.bells();
            keysWhenWaiting(c.keys);
            EXPECT_NO_THROW(help.show());
            // An empty queue proves that the help did not close at an earlier key of the script.
            EXPECT_EQ(backend.keysLeft(), 0u);
            EXPECT_EQ(backend.bells() - bellsBefore, c.bells);
            // The status line is drawn again at the next idle moment.
            EXPECT_TRUE(statusLine.statusEnabled);
            EXPECT_EQ(statusLine.shownLockState, FORCE_REDRAW);
            EXPECT_EQ(statusLine.shownRulerColumn, FORCE_REDRAW);
        }
    }
}

// The help covers row 24: a lock key pressed while it is up draws nothing
// there, and the line comes back once it closes.
TEST_F(HelpTest, StatusLineStaysUndrawnWhileTheHelpIsUp) {
    for (const HelpScreen& help : HELP_SCREENS) {
        SCOPED_TRACE(help.name);
        LockKeyBackend locks;
        host::useBackend(&locks);
        helpHintOnAndRedraw();
        statusIdle();
        locks.lockSteps = {0x40, 0x60};
        help.show();
        // The two lock steps and the Enter that the backend types after them take one wait apiece,
        // which makes at least three noted rows.
        ASSERT_GE(locks.statusRows.size(), 3u);
        for (const std::string& during : locks.statusRows) {
            // The backend notes row 24 before it applies a lock step, so row 0 of the list
            // predates both changes and serves as the reference.
            EXPECT_EQ(during, locks.statusRows[0]);
            EXPECT_EQ(during.find("CAPS"), std::string::npos);
            // The hint's slot was blanked when the help came up.
            EXPECT_EQ(during.find("HELP"), std::string::npos);
        }
        statusIdle();
        EXPECT_EQ(status(27, 13), "CAPS LOCK ON ");
        EXPECT_EQ(status(59, 20), "PRESS ALT H FOR HELP");
        // locks ends with this pass of the loop, so the fixture's own backend must be back in use
        // before then.
        host::useBackend(&backend);
    }
}

TEST_F(HelpTest, WriteHelpFillsItsBoxAndEndsWithTheVersion) {
    // The x filling tells cells the help clears from cells it leaves alone.
    fillScreen('x');
    keysWhenWaiting("<Esc>");
    showWriteHelp();
    const host::ScreenSnapshot& shown = backend.snapshots().front();
    EXPECT_EQ(shown.rowText(0).substr(0, 57), std::string(57, ' '));
    EXPECT_EQ(shown.rowText(1).substr(0, 28), "PRESS \x11\xC4\xD9 OR ESC TO CONTINUE");
    EXPECT_TRUE(shown.cursorShown);
    EXPECT_EQ(shown.cursorRow, 1);
    EXPECT_EQ(shown.cursorColumn, 29);
    // The double frame from (2, 5) to (24, 73), cleared around.
    EXPECT_EQ(shown.rowText(2).substr(4, 71), " \xC9" + std::string(67, '\xCD') + "\xBB ");
    EXPECT_EQ(shown.rowText(24).substr(4, 71), " \xC8" + std::string(67, '\xCD') + "\xBC ");
    // The cleared area ends at column 74, so the filling survives at both edges of the row.
    EXPECT_EQ(shown.rowText(12).substr(0, 4), "xxxx");
    EXPECT_EQ(shown.rowText(12).substr(76), "xxxx");
    EXPECT_EQ(shown.rowText(3).substr(8, 12), "CURSOR KEYS ");
    EXPECT_EQ(shown.rowText(11).substr(8, 31), "PgUp       Scroll 15 lines up  ");
    EXPECT_EQ(shown.rowText(15).substr(42, 26), "T    THESAURUS (synonyms) ");
    EXPECT_EQ(shown.rowText(22).substr(42, 15), "#    CALCULATOR");
    EXPECT_EQ(shown.rowText(23).substr(8, 7), "Ver 1.1");
    // Each Alt key's letter stands at column 42.
    std::string letters;
    // Rows 5 to 22 give 18 letters, the row being the index plus 5: T at index 10 is the THESAURUS
    // line on row 15.
    for (int r = 5; r <= 22; ++r) letters += shown.rowText(r)[42];
    EXPECT_EQ(letters, "BUFEIMQCPSTWALHRD#");
}

TEST_F(HelpTest, MenuHelpGivesTheTwoWaysOfChoosing) {
    fillScreen('x');
    keysWhenWaiting("<Enter>");
    showMenuHelp();
    const host::ScreenSnapshot& shown = backend.snapshots().front();
    EXPECT_EQ(shown.rowText(0), std::string(57, ' ') + "PRESS ESC FOR MENU" + std::string(5, ' '));
    EXPECT_EQ(shown.rowText(1), std::string(80, ' '));
    EXPECT_EQ(shown.rowText(2).substr(0, 28), "PRESS \x11\xC4\xD9 OR ESC TO CONTINUE");
    EXPECT_EQ(shown.cursorRow, 2);
    EXPECT_EQ(shown.cursorColumn, 29);
    EXPECT_EQ(shown.rowText(6).substr(16, 49), "\xC9" + std::string(47, '\xCD') + "\xBB");
    EXPECT_EQ(shown.rowText(16).substr(16, 49), "\xC8" + std::string(47, '\xCD') + "\xBC");
    EXPECT_EQ(shown.rowText(7).substr(19, 35), "1. Highlight the item with \x1B or \x1A, ");
    EXPECT_EQ(shown.rowText(8).substr(22, 16), "then press \x11\xC4\xD9. ");
    // The blank after the full stop is part of the check: the inside of the box was cleared of x.
    EXPECT_EQ(shown.rowText(10).substr(19, 33), "2. Type the item's first letter. ");
    EXPECT_EQ(shown.rowText(13).substr(19, 42), "Press Alt H at the menu bar for this help.");
    // The text window outside the box is left for the menu to redraw.
    EXPECT_EQ(shown.rowText(20), std::string(80, 'x'));
}

}  // namespace
