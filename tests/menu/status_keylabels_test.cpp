#include "menu/keylabels.h"

#include <cstdio>
#include <cstring>

#include "status_fixture.h"

namespace {

class KeyLabelsTest : public StatusFixture {
protected:
    void SetUp() override {
        StatusFixture::SetUp();
        // Key k types "Tkk" and carries a label after the bar.
        for (unsigned k = 0; k < KEY_TEXT_COUNT; ++k)
            std::snprintf(reinterpret_cast<char*>(keyTexts.text[k]), KEY_TEXT_SIZE, "T%02u|label", k);
        inWriteMode = true;
        screenState.windowLeft = 0;
    }
    // What the display left in the key queue, as Write mode would read it.
    static std::string queuedText() {
        std::string typed;
        while (const std::optional<KeyCode> key = pollKey()) typed += static_cast<char>(*key);
        return typed;
    }
};

TEST_F(KeyLabelsTest, RunsTheChosenKeyOfTheGroupShownOrNothing) {
    struct Case {
        const char* keys;
        const char* typed;
        unsigned bells;
    } cases[] = {
        {"<F3>", "T02", 0},
        {"<Enter><Enter><F3>", "T22", 0},      // the Shift group: F3 is Shift+F3
        {"<A-d><A-d><S-F3>", "T22", 0},        // Alt+D goes on too; a key of the group is itself
        {"<A-d><F1>", "T10", 0},               // the Alt group
        {"<Enter><Enter><Enter><F10>", "T39", 0},
        {"<Enter><C-F3><Esc>", "", 1},         // a Ctrl key while the Alt group is shown
        {"<Enter><Enter><Enter><Enter>", "", 0},  // Enter on the last group closes
        {"x<Up><0x82><A-u><C-a><S-F1><Esc>", "", 6},
        {"<Esc>", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        const unsigned bellsBefore = backend.bells();
        keysWhenWaiting(c.keys);
        helpHintOnAndRedraw();
        EXPECT_NO_THROW(showKeyLabels());
        EXPECT_EQ(backend.keysLeft(), 0u);
        EXPECT_EQ(backend.bells() - bellsBefore, c.bells);
        EXPECT_EQ(queuedText(), c.typed);
        EXPECT_TRUE(statusLine.helpHintOn);
        EXPECT_EQ(screenState.windowLeft, 1);
    }
}

TEST_F(KeyLabelsTest, ShowsEachGroupsNameAndTextsInTheFrame) {
    fillScreen('x');
    keys("<snap><Enter><Enter><snap><Enter><snap><Esc>");
    showKeyLabels();
    ASSERT_EQ(backend.snapshots().size(), 3u);
    const host::ScreenSnapshot& plain = backend.snapshots()[0];
    const host::ScreenSnapshot& shift = backend.snapshots()[1];
    const host::ScreenSnapshot& ctrl = backend.snapshots()[2];
    const std::string pad(KEY_TEXT_MAX - 9, ' ');
    EXPECT_EQ(plain.rowText(7), "\xBA       F1 = T00|label" + pad + " \xBA");
    EXPECT_EQ(plain.rowText(16), "\xBA       F10= T09|label" + pad + " \xBA");
    EXPECT_EQ(shift.rowText(7), "\xBA Shift F1 = T20|label" + pad + " \xBA");
    EXPECT_EQ(ctrl.rowText(12), "\xBA Ctrl  F6 = T35|label" + pad + " \xBA");
    EXPECT_EQ(plain.rowText(4).substr(0, 2), "\xC9\xCD");
    EXPECT_EQ(plain.rowText(18).substr(78, 2), "\xCD\xBC");
    EXPECT_EQ(plain.rowText(5).substr(22, 24), "YOUR FUNCTION KEY TEXTS ");
    EXPECT_EQ(plain.rowText(3), std::string(80, 'x'));
    EXPECT_EQ(plain.rowText(20), std::string(80, 'x'));
    // The prompt, and the last group's own one.
    EXPECT_EQ(plain.rowText(2).substr(0, 26), "PRESS F1-F10 TO USE A KEY,");
    EXPECT_NE(plain.rowText(2).find("MORE KEYS"), std::string::npos);
    EXPECT_NE(ctrl.rowText(2).find("TO LEAVE"), std::string::npos);
    EXPECT_EQ(ctrl.rowText(0).substr(57, 18), "PRESS ESC TO LEAVE");
    // The help hint is off while the display is up.
    EXPECT_EQ(plain.rowText(STATUS_ROW).find("HELP"), std::string::npos);
    EXPECT_TRUE(ctrl.cursorShown);
    EXPECT_EQ(ctrl.cursorRow, 2);
}

TEST_F(KeyLabelsTest, KeyTextBytesAreDrawnAsTheirSymbols) {
    fillScreen('x');
    const uint8_t text[KEY_TEXT_SIZE] = {'a', KEY_ENTER, KEY_CTRL_HOME, 0x01, KEY_ALT_B, 0x82, KEY_ESC, 0};
    showKeyTextAt(7, 13, text);
    struct Expected {
        uint8_t character, attribute;
    } expected[] = {
        {'a', NORMAL}, {0x11, INVERSE}, {0xAE, INVERSE}, {'A', INVERSE}, {'B', BOLD}, {0x82, NORMAL}, {0xEE, INVERSE},
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cell(7, 13 + static_cast<int>(i)).character, expected[i].character);
        EXPECT_EQ(cell(7, 13 + static_cast<int>(i)).attribute, expected[i].attribute);
    }
    // Blanks up to the longest text, and nothing after it.
    EXPECT_EQ(row(7).substr(20, 58), std::string(58, ' '));
    EXPECT_EQ(row(7).substr(78), "xx");
    EXPECT_EQ(cell(7, 40).attribute, NORMAL);
    EXPECT_EQ(screenState.attributeState, 0);
}

TEST_F(KeyLabelsTest, AltDFromAPlayingTextBeepsAwayTheRestOfIt) {
    ASSERT_TRUE(queueKey('z'));
    macroPlaying = true;
    keysWhenWaiting("<F2>");
    showKeyLabels();
    EXPECT_EQ(backend.bells(), 1u);
    EXPECT_FALSE(macroPlaying);
    EXPECT_EQ(queuedText(), "T01");
}

}  // namespace
