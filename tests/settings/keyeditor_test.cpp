// The key-text editor's rules that need no screen: where Up, Down and
// Enter lead among the 40 keys, and which keys a text may hold as typed.
#include <gtest/gtest.h>

#include "menu/keylabels.h"
#include "settings/keyeditor.h"

namespace {

TEST(KeyEditorMoves, GoRoundTheFortyKeys) {
    struct Case {
        uint8_t from;
        KeyCode key;
        uint8_t to;
    };
    const Case cases[] = {
        {0, KEY_UP, 39},     // F1 to Ctrl+F10
        {39, KEY_DOWN, 0},   // Ctrl+F10 to F1
        {39, KEY_ENTER, 0},
        {9, KEY_DOWN, 10},   // F10 to Alt+F1: the next group
        {10, KEY_UP, 9},     // and back
        {20, KEY_UP, 19},
        {5, KEY_ENTER, 6},
        {5, KEY_ESC, 5},     // not a move
        {5, 'A', 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keyAfterMove(c.from, c.key), c.to) << int(c.from) << " key " << int(c.key);
}

TEST(KeyEditorBytes, OnlyKeysATextCanHoldAreStoredAsTyped) {
    struct Case {
        KeyCode key;
        bool stored;
    };
    const Case cases[] = {
        {'A', true},          {' ', true},           {'|', true},           {'~', true},
        {0x01, true},         {KEY_TAB, true},       {0x1F, true},          // control characters
        {KEY_BACKSPACE, false}, {KEY_ENTER, false},  {KEY_ESC, false},      // only through Ins
        {KEY_DEL_CHAR, false}, {KEY_NONE, false},
        {0x82, true},         {0xA5, true},          {0xA8, true},          {0xAF, true},  // accented
        {0xA6, false},        {KEY_HOME, false},     {KEY_UP, false},       {KEY_INS, false},
        {KEY_ALT_3, true},    {KEY_ALT_B, true},     {KEY_ALT_M, true},     // Alt commands
        {KEY_ALT_Z, true},    {KEY_ALT_Y, true},     // undo and redo
        {0xC6, false},        {0xCC, false},         // codes no Alt key has
        {MACRO_BEGIN, false}, {MACRO_END, false},    {KEY_F1, false},       {KEY_CTRL_F10, false},
    };
    for (const Case& c : cases) EXPECT_EQ(isStorableKeyTextByte(c.key), c.stored) << std::hex << int(c.key);
}

TEST(KeyEditorBytes, TheSixteenSpecialKeysGoInOnlyThroughIns) {
    for (const SpecialKey& s : SPECIAL_KEYS) {
        EXPECT_TRUE(isSpecialKey(s.code)) << std::hex << int(s.code);
        EXPECT_FALSE(isStorableKeyTextByte(s.code)) << std::hex << int(s.code);
    }
    EXPECT_FALSE(isSpecialKey('A'));
    EXPECT_FALSE(isSpecialKey(KEY_INS));
    EXPECT_FALSE(isSpecialKey(KEY_TAB));
}

}  // namespace
