#include "menu/status.h"

#include "screen/scripts.h"
#include "status_fixture.h"

namespace {

using StatusLineTest = StatusFixture;

const std::string BLANK_LOCK(13, ' ');

TEST_F(StatusLineTest, IndicatorLineShowsTheDriveTheLocksAndTheHint) {
    struct Case {
        uint8_t flags;
        bool hint;
        char drive;
    } cases[] = {
        {0x00, true, 'A'}, {0x40, false, 'A'}, {0x20, true, 'C'}, {0x60, false, 'B'},
        // Other bits of the keyboard flags (Shift, Ctrl, Scroll Lock) are not shown.
        {0x9F, true, 'A'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.flags) << " " << c.hint << " " << c.drive);
        std::string expected(79, ' ');
        expected.replace(0, 18, std::string(" FILES ON DRIVE ") + c.drive + ":");
        if (c.flags & 0x40) expected.replace(27, 13, "CAPS LOCK ON ");
        if (c.flags & 0x20) expected.replace(43, 13, "NUM LOCK ON  ");
        if (c.hint) expected.replace(59, 20, "PRESS ALT H FOR HELP");
        fillScreen('x');
        backend.setKeyboardFlags(c.flags);
        setDocumentsDriveLetter(c.drive);
        if (c.hint)
            helpHintOnAndRedraw();
        else
            helpHintOffAndRedraw();
        statusIdle();
        EXPECT_EQ(row(STATUS_ROW), expected + "x");
        // Caps and Num in bold, everything else normal.
        for (int col = 0; col < 79; ++col) {
            const bool caps = (c.flags & 0x40) && col >= 27 && col < 40;
            const bool num = (c.flags & 0x20) && col >= 43 && col < 56;
            EXPECT_EQ(cell(STATUS_ROW, col).attribute, caps || num ? BOLD : NORMAL) << col;
        }
        EXPECT_EQ(row(23), std::string(80, 'x'));
    }
}

TEST_F(StatusLineTest, DrawsOnlyWhenWhatItShowsChanged) {
    forceStatusRedraw();
    statusIdle();
    fillScreen('x');
    statusIdle();
    EXPECT_EQ(row(STATUS_ROW), std::string(80, 'x'));
    backend.setKeyboardFlags(0x40);
    statusIdle();
    EXPECT_EQ(status(27, 13), "CAPS LOCK ON ");
    EXPECT_EQ(status(0, 6), " FILES");
    // Drawing off (a help screen covers row 24): nothing, whatever changed.
    fillScreen('x');
    statusLine.statusEnabled = false;
    backend.setKeyboardFlags(0x20);
    statusIdle();
    EXPECT_EQ(row(STATUS_ROW), std::string(80, 'x'));
}

TEST_F(StatusLineTest, CapsLockPressedWhileWaitingShowsWithinTheSameWait) {
    LockKeyBackend locks;
    host::useBackend(&locks);
    locks.lockSteps = {0x40, 0x00, 0x20};
    forceStatusRedraw();
    gotoRowCol(10, 20);
    setAttributeState(ATTR_INVERSE);
    EXPECT_EQ(waitKey(), KEY_ENTER);
    ASSERT_GE(locks.statusRows.size(), 4u);
    EXPECT_EQ(locks.statusRows[0].substr(27, 13), BLANK_LOCK);
    EXPECT_EQ(locks.statusRows[1].substr(27, 13), "CAPS LOCK ON ");
    EXPECT_EQ(locks.statusRows[2].substr(27, 13), BLANK_LOCK);
    EXPECT_EQ(locks.statusRows[3].substr(27, 13), BLANK_LOCK);
    EXPECT_EQ(locks.statusRows[3].substr(43, 13), "NUM LOCK ON  ");
    // The program's own place is kept: the cursor waits where it was, the
    // output position and the attribute state are as before, and the line
    // itself is drawn in normal attributes.
    for (const LockKeyBackend::Cursor& at : locks.cursorAt) EXPECT_EQ(at, (LockKeyBackend::Cursor{true, 10, 20}));
    EXPECT_EQ(screenState.outputRow, 10);
    EXPECT_EQ(screenState.outputColumn, 20);
    EXPECT_EQ(screenState.videoOffset, 10 * 160 + 20 * 2);
    EXPECT_EQ(screenState.attributeState, ATTR_INVERSE);
    EXPECT_EQ(cell(STATUS_ROW, 1).attribute, NORMAL);
    host::useBackend(&backend);
}

TEST_F(StatusLineTest, DrawingTheLineDoesNotCountAsShowingAScript) {
    showPrompt(CONTINUE_PROMPT);
    forceStatusRedraw();
    statusIdle();
    EXPECT_EQ(lastScriptShown, DisplayScript(CONTINUE_PROMPT));
}

// The ruler template with a blank for every stop: L and R the ends, + the
// crosses, . the ticks.
std::string rulerWith(const std::string& stops) {
    const std::string pattern =
        "L...+....1....+....2....+....3....+....4....+....5....+....6....+....7....+..R";
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (i < stops.size() && stops[i] != ' ') {
            out += stops[i];
            continue;
        }
        switch (pattern[i]) {
            case 'L': out += '\xC0'; break;
            case 'R': out += '\xD9'; break;
            case '+': out += '\xC5'; break;
            case '.': out += '\xC1'; break;
            default: out += pattern[i];
        }
    }
    return out;
}

class RulerTest : public StatusFixture {
protected:
    void SetUp() override {
        StatusFixture::SetUp();
        for (char& c : settings.tabRuler) c = TAB_NONE;
        settings.tabRuler[9] = TAB_STOP;
        settings.tabRuler[20] = TAB_DECIMAL;
        settings.tabRuler[77] = TAB_STOP;
        statusLine.rulerMode = true;
        inWriteMode = true;
        helpHintOnAndRedraw();
        fillScreen('x');
    }
    // Which of screen columns 0..79 of row 24 are in inverse.
    std::string inverseColumns() const {
        std::string marks;
        for (int c = 0; c < 80; ++c) marks += cell(STATUS_ROW, c).attribute == INVERSE ? '^' : ' ';
        return marks;
    }
};

TEST_F(RulerTest, ShowsTheStopsOverTheTemplateWithTheCursorColumnMarked) {
    textCursorColumn = 3;
    statusIdle();
    std::string stops(78, ' ');
    stops[9] = 'T';  // where the digit 1 stands
    stops[20] = 'D';
    stops[77] = 'T';  // over the right end
    EXPECT_EQ(row(STATUS_ROW), "x" + rulerWith(stops) + "x");
    EXPECT_EQ(inverseColumns(), std::string(4, ' ') + "^" + std::string(75, ' '));
}

TEST_F(RulerTest, TheMarkMovesWithTheCursor) {
    textCursorColumn = 9;
    statusIdle();
    EXPECT_EQ(inverseColumns().find('^'), 10u);
    textCursorColumn = 10;
    statusIdle();
    EXPECT_EQ(inverseColumns(), std::string(11, ' ') + "^" + std::string(68, ' '));
    EXPECT_EQ(cell(STATUS_ROW, 10).character, 'T');
    // Past the ruler's last column nothing is marked.
    textCursorColumn = 78;
    statusIdle();
    EXPECT_EQ(inverseColumns(), std::string(80, ' '));
}

// Esc from Write mode in ruler mode: the menu bar forces a redraw, and the
// indicators come back until Write mode runs again.
TEST_F(RulerTest, OutsideWriteModeTheIndicatorsComeBack) {
    textCursorColumn = 5;
    statusIdle();
    inWriteMode = false;
    helpHintOnAndRedraw();
    statusIdle();
    EXPECT_EQ(status(0, 18), " FILES ON DRIVE A:");
    EXPECT_EQ(status(59, 20), "PRESS ALT H FOR HELP");
    EXPECT_EQ(inverseColumns(), std::string(80, ' '));
    inWriteMode = true;
    helpHintOnAndRedraw();
    statusIdle();
    EXPECT_EQ(status(1, 10), rulerWith("         T").substr(0, 10));
    EXPECT_EQ(inverseColumns().find('^'), 6u);
}

}  // namespace
