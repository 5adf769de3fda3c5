/*
 * Checks how keystrokes become the key codes the program reads. A script is pushed into a headless
 * backend, pumping translates each stroke into a ring shared through global state, and the waiting
 * or polling readers take codes from its read end. Function-key texts enter the ring between two
 * bracket codes, which the readers swallow while keeping macroPlaying up to date. Since the ring,
 * the key texts and the flags are global, each test begins from a full reset.
 */
#include "screen/keyboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/headless.h"
#include "platform/pckeys.h"
#include "screen/output.h"
#include "settings/settings.h"
#include "startup/startup.h"
#include "support/keyscript.h"

namespace {

class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The host works with a backend that is a member of this fixture, so it is installed
        // before the resets and screen set-up, and TearDown detaches it before the fixture is
        // destroyed.
        host::useBackend(&backend);
        backend.setFlushDiscards(true);  // the flushes themselves are under test
        resetSettings();
        resetStartup();
        resetScreen();
        resetKeyboard();
        setVideoMode();
        initScreen();
        computeCursorShapes();
    }
    void TearDown() override { host::useBackend(nullptr); }

    // Keys land in the backend, not in the ring: a pump, poll or wait has to follow before
    // queued() can show them. A bad script fails the ASSERT here, but that returns only from this
    // helper and the test goes on.
    void type(const std::string& script) {
        std::string error;
        testsupport::pushScript(backend, testsupport::parseKeyScript(script, &error));
        ASSERT_EQ(error, "");
    }
    // The entry is found by the distance from KEY_F1, so the function-key codes must run without
    // gaps. Clearing it first removes the tail of a longer earlier text and supplies the zero end.
    // A length of KEY_TEXT_SIZE leaves no zero at all, and more would write past the entry.
    static void setKeyText(KeyCode key, const char* text, size_t length) {
        uint8_t* entry = keyTexts.text[key - KEY_F1];
        std::memset(entry, 0, KEY_TEXT_SIZE);
        std::memcpy(entry, text, length);
    }
    static void setKeyText(KeyCode key, const char* text) { setKeyText(key, text, std::strlen(text)); }
    // Moves every typed keystroke into the queue.
    void pumpAll() {
        while (backend.keysLeft() > 0 && host::keyAvailable()) pumpKeyboard();
    }
    // What waits in the queue, from the read end.
    static std::vector<KeyCode> queued() {
        // Looks without consuming, wrapping at the ring's size. Equal indexes mean an empty queue,
        // so a full one must keep one slot unused.
        std::vector<KeyCode> out;
        for (uint8_t i = keyQueue.readIndex; i != keyQueue.writeIndex; i = (i + 1) % KEY_QUEUE_SIZE)
            out.push_back(keyQueue.bytes[i]);
        return out;
    }
    // The form a function-key text takes inside the ring, brackets included; compare it with
    // queued(), not with drain(), which never sees the brackets.
    static std::vector<KeyCode> bracketed(const std::string& text) {
        std::vector<KeyCode> out{MACRO_BEGIN};
        for (char c : text) out.push_back(static_cast<KeyCode>(c));
        out.push_back(MACRO_END);
        return out;
    }
    // Reads the queue dry without waiting.
    static std::string drain() {
        // The loop tests whether a key came, not its value, so a refused key is kept as a zero
        // byte and does not end the reading.
        std::string out;
        while (auto k = pollKey()) out.push_back(static_cast<char>(*k));
        return out;
    }

    host::HeadlessBackend backend;
};

TEST_F(KeyboardTest, QueueHolds79KeysAndThe80thBeeps) {
    // Eighty keys for 79 places. The refused one sounds the bell but, unlike beep(), leaves the
    // waiting keys alone.
    for (int i = 0; i < 80; ++i) backend.pushKey(host::characterKey(static_cast<uint8_t>('0' + i % 40)));
    pumpAll();
    EXPECT_EQ(backend.bells(), 1u);
    std::vector<KeyCode> q = queued();
    ASSERT_EQ(q.size(), 79u);
    for (int i = 0; i < 79; ++i) EXPECT_EQ(q[i], '0' + i % 40) << i;
    // The full ring still reads back in order after wrapping round.
    ASSERT_FALSE(queueKey('!'));
    // Taking 40 and adding 40 carries the write end past the end of the ring: 39 old keys and 40
    // new ones make 79 again. The two refused '!' bring the bell count from 1 to 3, and the last
    // key is 'a' + 13, an 'n'.
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(pollKey().has_value());
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(queueKey(static_cast<KeyCode>('a' + i % 26)));
    EXPECT_EQ(queued().size(), 79u);
    EXPECT_FALSE(queueKey('!'));
    EXPECT_EQ(backend.bells(), 3u);
    EXPECT_EQ(queued().back(), 'a' + 39 % 26);
}

TEST_F(KeyboardTest, FunctionKeyTextsAndTheirBlanks) {
    struct Case {
        const char* text;
        size_t length;
        std::string queued;
    };
    // Lengths are given because they count the bar and any odd bytes. The bracket case is split
    // into several literals since a hex escape would otherwise take the following 'b' or 'c' as
    // another digit.
    const Case cases[] = {
        {"Dear   |", 8, "Dear"},                    // blanks before the bar are padding
        {"two  words|", 11, "two  words"},          // inner blanks stay
        {"", 0, ""},                                // an empty text queues only the brackets
        {"ab  ", 4, "ab  "},                        // blanks before the zero end stay
        {"x y |rest", 9, "x y"},                    // the bar ends the text
        {"   |", 4, ""},
        {" lead", 5, " lead"},
        {"a\xBB" "b\xBC" "c|", 6, "abc"},           // stray brackets from a damaged file
    };
    inWriteMode = true;
    for (const Case& k : cases) {
        // Without this the previous case's text would still be waiting, and a second function key
        // would then give KEY_NONE instead of its text.
        flushKeys();
        setKeyText(KEY_SHIFT_F1 + 2, k.text, k.length);
        type("<S-F3>");
        pumpAll();
        EXPECT_EQ(queued(), bracketed(k.queued)) << '"' << k.text << '"';
    }
    // A text that fills all 66 bytes with no end is read to its last byte.
    std::string full(KEY_TEXT_SIZE, 'w');
    flushKeys();
    // The 66 characters and two brackets make 68 codes, which fit in the empty queue.
    setKeyText(KEY_F1, full.c_str(), KEY_TEXT_SIZE);
    type("<F1>");
    pumpAll();
    EXPECT_EQ(queued(), bracketed(full));
}

// Follows the flag through one text: reading 'H' passes the opening bracket and sets macroPlaying,
// and reading 'z' passes the closing one and clears it.
TEST_F(KeyboardTest, FunctionKeyTextIsTypedInWriteMode) {
    inWriteMode = true;
    setKeyText(KEY_CTRL_F1 + 9, "Hi!|");
    type("<C-F10>z");
    EXPECT_EQ(waitKey(), 'H');
    EXPECT_TRUE(macroPlaying);
    flushKeysUnlessMacro();  // a line input starting inside a text keeps the rest
    EXPECT_EQ(waitKey(), 'i');
    EXPECT_EQ(waitKey(), '!');
    EXPECT_EQ(waitKey(), 'z');
    EXPECT_FALSE(macroPlaying);
    EXPECT_EQ(lastKey, 'z');
}

// The two brackets are still queued, so waitKey has to pass both and go on to the next real key
// instead of returning early.
TEST_F(KeyboardTest, EmptyTextGivesTheReaderNothing) {
    inWriteMode = true;
    setKeyText(KEY_ALT_F1, "");
    type("<A-F1>q");
    EXPECT_EQ(waitKey(), 'q');
    EXPECT_FALSE(macroPlaying);
}

// The stored text is ignored and the reader gets a single KEY_NONE, so the caller can refuse the
// key; 'x' after it is unharmed.
TEST_F(KeyboardTest, FunctionKeyOutsideWriteModeIsOneRefusedKey) {
    inWriteMode = false;
    setKeyText(KEY_F1 + 1, "text|");
    type("<F2>x");
    EXPECT_EQ(waitKey(), KEY_NONE);
    EXPECT_FALSE(macroPlaying);
    EXPECT_EQ(waitKey(), 'x');
}

TEST_F(KeyboardTest, SecondFunctionKeyWhileATextWaitsGivesZero) {
    inWriteMode = true;
    setKeyText(KEY_F1, "ab|");
    setKeyText(KEY_F1 + 1, "cd|");
    type("<F1><F2>");
    pumpAll();
    // The second key leaves one KEY_NONE behind the closing bracket, so bracketed texts never nest
    // or queue up behind each other.
    std::vector<KeyCode> expected = bracketed("ab");
    expected.push_back(KEY_NONE);
    EXPECT_EQ(queued(), expected);
    // Once the first text has been read a function key expands again.
    EXPECT_EQ(drain(), std::string("ab") + '\0');
    type("<F2>");
    EXPECT_EQ(drain(), "cd");
}

TEST_F(KeyboardTest, TextThatDoesNotFitIsDroppedWhole) {
    inWriteMode = true;
    setKeyText(KEY_F1, "abcdef|");
    // 74 waiting keys leave 5 places, while the text needs 8: six characters and two brackets. The
    // start of it would fit, so this catches a text that is cut off instead of refused.
    for (int i = 0; i < 74; ++i) ASSERT_TRUE(queueKey('k'));
    type("<F1>");
    pumpAll();
    EXPECT_EQ(backend.bells(), 1u) << "one tone for the whole text";
    EXPECT_EQ(queued(), std::vector<KeyCode>(74, 'k'));
    // The write end has not moved from where the 74 keys left it, so no part of the text lies
    // beyond it either.
    EXPECT_EQ(keyQueue.writeIndex, 74);
}

TEST_F(KeyboardTest, ScanCodeTranslation) {
    struct Case {
        host::KeyStroke stroke;
        KeyCode key;
    };
    namespace scan = host::scan;
    // These go straight to translateKeyStroke, without the ring. Strokes that have no code must
    // give KEY_NONE, not a neighbouring key's code.
    std::vector<Case> cases = {
        {host::extendedKey(scan::HOME), KEY_HOME},
        {host::extendedKey(scan::UP), KEY_UP},
        {host::extendedKey(scan::PGUP), KEY_PGUP},
        {host::extendedKey(scan::LEFT), KEY_LEFT},
        {host::extendedKey(scan::RIGHT), KEY_RIGHT},
        {host::extendedKey(scan::END), KEY_END},
        {host::extendedKey(scan::DOWN), KEY_DOWN},
        {host::extendedKey(scan::PGDN), KEY_PGDN},
        {host::extendedKey(scan::INS), KEY_INS},
        {host::extendedKey(scan::DEL), KEY_DEL},
        {host::extendedKey(scan::CTRL_LEFT), KEY_CTRL_LEFT},
        {host::extendedKey(scan::CTRL_RIGHT), KEY_CTRL_RIGHT},
        {host::extendedKey(scan::CTRL_END), KEY_CTRL_END},
        {host::extendedKey(scan::CTRL_HOME), KEY_CTRL_HOME},
        {host::extendedKey(scan::CTRL_PGUP), KEY_NONE},
        {host::extendedKey(scan::CTRL_PGDN), KEY_NONE},
        {host::extendedKey(scan::TAB), KEY_SHIFT_TAB},
        {host::extendedKey(scan::ALT_3), KEY_ALT_3},
        {host::extendedKey(scan::F1 + 9), KEY_F10},
        {host::extendedKey(scan::ALT_F1), KEY_ALT_F1},
        {host::extendedKey(scan::SHIFT_F1 + 4), KEY_SHIFT_F1 + 4},
        {host::extendedKey(scan::CTRL_F1 + 9), KEY_CTRL_F10},
        {host::extendedKey(scan::altLetter('u')), KEY_ALT_U},
        {host::extendedKey(scan::altLetter('m')), KEY_ALT_M},
        {host::extendedKey(scan::altLetter('q')), KEY_ALT_Q},
        {host::extendedKey(scan::altLetter('z')), KEY_ALT_Z},  // undo
        {host::extendedKey(scan::altLetter('y')), KEY_ALT_Y},  // redo
        {host::extendedKey(0x4C), KEY_NONE},  // keypad 5
        {host::extendedKey(0xFF), KEY_NONE},
        {host::characterKey(0x1B), KEY_ESC},
        {host::characterKey(0x7F), KEY_DEL_CHAR},
    };
    // Alt letters without a command are refused in the same way.
    for (char letter : std::string("GJKNOVX")) cases.push_back({host::extendedKey(scan::altLetter(letter)), KEY_NONE});
    // The digits' scan codes are taken as a run from ALT_1; of the ten, only ALT_3 has a key code,
    // so it is left out here.
    for (uint8_t digit = 0; digit < 10; ++digit)
        if (scan::ALT_1 + digit != scan::ALT_3) cases.push_back({host::extendedKey(scan::ALT_1 + digit), KEY_NONE});
    for (const Case& k : cases)
        EXPECT_EQ(translateKeyStroke(k.stroke), k.key)
            << "character " << int(k.stroke.character) << " scan " << int(k.stroke.scan);
}

TEST_F(KeyboardTest, AltKeyNamesMatchTheAltCodes) {
    // A letter's place in ALT_KEY_NAMES is its code's distance from FIRST_ALT_KEY, so inserting or
    // moving a name shifts codes. Blank and '#' entries are not letters to look up.
    for (size_t i = 0; i < ALT_KEY_NAME_COUNT; ++i) {
        char name = ALT_KEY_NAMES[i];
        if (name == ' ' || name == '#') continue;
        EXPECT_EQ(translateKeyStroke(host::extendedKey(host::scan::altLetter(name))), FIRST_ALT_KEY + i) << name;
    }
}

TEST_F(KeyboardTest, AccentedCharactersAcceptedOrRefused) {
    struct Case {
        uint8_t character;
        KeyCode key;
    };
    const Case cases[] = {
        {0x80, 0x80}, {0x82, 0x82}, {0xA5, 0xA5}, {0xA6, KEY_NONE}, {0xA7, KEY_NONE},
        {0xA8, 0xA8}, {0xA9, KEY_NONE}, {0xAC, KEY_NONE}, {0xAD, 0xAD}, {0xAF, 0xAF},
        {0xB0, KEY_NONE}, {0xBB, KEY_NONE}, {0xD8, KEY_NONE}, {0xFF, KEY_NONE},
    };
    // A refused character is not dropped: it still arrives in the queue as one KEY_NONE.
    for (const Case& k : cases) {
        flushKeys();
        backend.pushKey(host::KeyStroke{k.character, 0});
        pumpKeyboard();
        EXPECT_EQ(queued(), std::vector<KeyCode>{k.key}) << std::hex << int(k.character);
    }
}

// Each key put back goes in front of the read end, so the last one put back is read first.
TEST_F(KeyboardTest, UngetKeysReadBackReversedBeforeTypedKeys) {
    type("a");
    pumpAll();
    ungetKey('X');
    ungetKey('Y');
    EXPECT_EQ(drain(), "YXa");
    // Round the start of the ring.
    flushKeys();
    // After the flush the read end stands at 0, so stepping back must wrap to the ring's last
    // slot.
    ungetKey('1');
    EXPECT_EQ(keyQueue.readIndex, KEY_QUEUE_SIZE - 1);
    EXPECT_EQ(waitKey(), '1');
}

// With 79 keys waiting, stepping the read end back would bring it onto the write end and make the
// full queue look empty. The key put back is given up instead.
TEST_F(KeyboardTest, UngetIntoAFullQueueKeepsTheWaitingKeys) {
    for (int i = 0; i < 79; ++i) ASSERT_TRUE(queueKey('k'));
    ungetKey('X');
    EXPECT_EQ(queued(), std::vector<KeyCode>(79, 'k'));
}

TEST_F(KeyboardTest, WaitingShowsTheCursorOnlyWhileAKeyIsAwaited) {
    // Static, so that the hook can set them without capturing anything; they are reset by hand
    // because statics outlive one run of the test.
    static bool shownWhileWaiting;
    static int rowWhileWaiting, columnWhileWaiting;
    shownWhileWaiting = false;
    statusIdleHook = [] {
        shownWhileWaiting = (host::cursorShape() & host::CURSOR_HIDDEN_BIT) == 0;
        host::cursorPosition(rowWhileWaiting, columnWhileWaiting);
    };
    // The text cursor's column counts from the window's left edge, so column 4 with the window at
    // 1 is screen column 5.
    screenState.windowLeft = 1;
    textCursorRow = 9;
    textCursorColumn = 4;
    backend.pushCheckpoint();
    type("k");
    // Parks the cursor elsewhere, so that finding it at 9, 5 shows that waitKeyAtCursor moved it
    // there.
    gotoRowCol(1, 0);
    EXPECT_EQ(waitKeyAtCursor(), 'k');
    EXPECT_TRUE(shownWhileWaiting);
    EXPECT_EQ(rowWhileWaiting, 9);
    EXPECT_EQ(columnWhileWaiting, 5);
    ASSERT_EQ(backend.snapshots().size(), 1u);
    EXPECT_TRUE(backend.snapshots()[0].cursorShown);
    EXPECT_FALSE(backend.snapshot().cursorShown) << "hidden once the key is read";

    // shownWhileWaiting is still true from the first wait, so false below shows that the hook ran
    // again and found the cursor hidden.
    suppressCursor = true;
    backend.pushCheckpoint();
    type("j");
    gotoRowCol(2, 3);
    EXPECT_EQ(waitKey(), 'j');
    EXPECT_FALSE(shownWhileWaiting);
    EXPECT_EQ(lastKey, 'j');
}

TEST_F(KeyboardTest, PollKeyDoesNotWaitOrSetLastKey) {
    EXPECT_EQ(pollKey(), std::nullopt);
    type("p");
    EXPECT_EQ(pollKey(), std::optional<KeyCode>('p'));
    // Only the waiting readers record lastKey; a poll leaves it as the reset set it.
    EXPECT_EQ(lastKey, KEY_NONE);
}

TEST_F(KeyboardTest, BeepFlushesEverythingTypedAhead) {
    type("abc");
    // One pump moves only 'a', so the beep has to clear both the ring and the two keys still in
    // the backend.
    pumpKeyboard();
    macroPlaying = true;
    beep();
    EXPECT_EQ(backend.bells(), 1u);
    EXPECT_EQ(backend.keysLeft(), 0u);
    EXPECT_TRUE(queued().empty());
    EXPECT_FALSE(macroPlaying);
    tone();
    EXPECT_EQ(backend.bells(), 2u);
}

TEST_F(KeyboardTest, BeepKeepsThePastesWaiting) {
    // Typed keys go; pastes, one in the queue and one not read yet, stay
    // in their order, their texts with them.
    type("a<paste:one>b<paste:two\r\nlines>c");
    // Three pumps queue 'a', the first paste and 'b'; the second paste and 'c' stay in the
    // backend.
    pumpKeyboard();
    pumpKeyboard();
    pumpKeyboard();
    beep();
    EXPECT_EQ(backend.bells(), 1u);
    EXPECT_EQ(waitKeyOrPasteAtCursor(), KEY_PASTE);
    EXPECT_EQ(takePastedText(), "one");
    EXPECT_EQ(waitKeyOrPasteAtCursor(), KEY_PASTE);
    // A carriage return and line feed in pasted text arrive as a single carriage return.
    EXPECT_EQ(takePastedText(), "two\rlines");
    EXPECT_EQ(pollKey(), std::nullopt);
}

TEST_F(KeyboardTest, PasteReachesOnlyWriteModesWaitAndAnyOtherDropsItWithOneTone) {
    type("<paste:not for the menu>x");
    EXPECT_EQ(waitKey(), 'x');
    EXPECT_EQ(backend.bells(), 1u);
    type("<paste:polled>");
    EXPECT_EQ(pollKey(), std::nullopt);
    EXPECT_EQ(backend.bells(), 2u);
    type("<paste:raw><F2>");
    const host::KeyStroke raw = waitBiosKey();
    EXPECT_EQ(raw.scan, host::scan::F1 + 1);
    EXPECT_EQ(backend.bells(), 3u);
    // Dropping a paste must drop its text too, or the next paste accepted would be given the wrong
    // one.
    EXPECT_EQ(takePastedText(), "");

    // Put back, a paste is read again with its text.
    type("<paste:again>");
    EXPECT_EQ(waitKeyOrPasteAtCursor(), KEY_PASTE);
    // Only the code is put back; the text has to stay paired with it until it is taken.
    ungetKey(KEY_PASTE);
    EXPECT_EQ(waitKeyOrPasteAtCursor(), KEY_PASTE);
    EXPECT_EQ(takePastedText(), "again");
    EXPECT_EQ(backend.bells(), 3u);
}

TEST_F(KeyboardTest, KeyTextCannotForgeAPaste) {
    // An array with its size, as the paste code cannot be written into a plain literal. Let
    // through, that code would announce a paste that has no text.
    const char text[] = {'a', static_cast<char>(KEY_PASTE), 'b', '|'};
    setKeyText(KEY_F1, text, sizeof text);
    inWriteMode = true;
    type("<F1>");
    pumpAll();
    const std::vector<KeyCode> want = bracketed("ab");
    EXPECT_EQ(queued(), want);
}

// Even in write mode the stroke comes back untranslated, and its text is not put in the queue.
TEST_F(KeyboardTest, WaitBiosKeySeesFunctionKeysRaw) {
    setKeyText(KEY_F1, "never|");
    inWriteMode = true;
    type("<F1>");
    host::KeyStroke k = waitBiosKey();
    EXPECT_EQ(k.character, 0);
    EXPECT_EQ(k.scan, host::scan::F1);
    EXPECT_TRUE(queued().empty());
}

TEST_F(KeyboardTest, DelayTicks) {
    uint32_t before = backend.ticks();
    delayTicks(0);
    // Unsigned subtraction keeps the difference right if the tick counter wraps. The upper bounds
    // leave a few ticks of slack, while a wait may never be shorter than asked.
    EXPECT_LE(backend.ticks() - before, 2u);
    before = backend.ticks();
    delayTicks(18);
    EXPECT_GE(backend.ticks() - before, 18u);
    EXPECT_LE(backend.ticks() - before, 22u);
}

// The values sit at the edges of each range: '{' follows 'z', '/' and ':' enclose the digits, and
// 0x1F and 0x7F enclose the printable characters. The accented 0x82 is neither raised nor
// printable here.
TEST_F(KeyboardTest, SmallCharacterTests) {
    EXPECT_EQ(toUpper('a'), 'A');
    EXPECT_EQ(toUpper('z'), 'Z');
    EXPECT_EQ(toUpper('{'), '{');
    EXPECT_EQ(toUpper(0x82), 0x82);
    EXPECT_EQ(toUpper('A'), 'A');
    EXPECT_TRUE(isPrintable(' ') && isPrintable('~'));
    EXPECT_FALSE(isPrintable(0x1F) || isPrintable(0x7F) || isPrintable(0x82));
    EXPECT_TRUE(isDigit('0') && isDigit('9'));
    EXPECT_FALSE(isDigit('/') || isDigit(':'));
    for (KeyCode k : {KEY_PGDN, KEY_PGUP, KEY_UP, KEY_DOWN}) EXPECT_TRUE(isPageOrLineKey(k));
    for (KeyCode k : {KEY_LEFT, KEY_HOME, KEY_ENTER}) EXPECT_FALSE(isPageOrLineKey(k));
}

TEST_F(KeyboardTest, LockStatesFromTheKeyboardFlags) {
    // In the PC's keyboard flags 0x40 is Caps Lock and 0x20 is Num Lock; setting one at a time
    // shows that the two are not mixed up.
    backend.setKeyboardFlags(0x40);
    EXPECT_TRUE(lockStates().capsLock);
    EXPECT_FALSE(lockStates().numLock);
    backend.setKeyboardFlags(0x20);
    EXPECT_FALSE(lockStates().capsLock);
    EXPECT_TRUE(lockStates().numLock);
}

}  // namespace
