#include "screen/keyboard.h"

#include <deque>

#include "platform/pckeys.h"
#include "screen/output.h"
#include "settings/settings.h"
#include "startup/startup.h"

// Indexed by scan code; 00h where the key has no code.
constexpr uint8_t SCAN_CODE_KEYS[256] = {
    // 00h..0Fh: Shift+Tab at 0Fh
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA7,
    // 10h..1Fh: Alt+Q W E R T Y U I (O) P, Alt+A S
    0xBE, 0xBF, 0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0x00, 0xC7, 0x00, 0x00, 0x00, 0x00, 0xC8, 0xC9,
    // 20h..2Fh: Alt+D F (G) H (J K) L, Z (X) C (V)
    0xCA, 0xCB, 0x00, 0xCD, 0x00, 0x00, 0xD0, 0x00, 0x00, 0x00, 0x00, 0x00, 0xD1, 0x00, 0xD3, 0x00,
    // 30h..3Fh: Alt+B (N) M, F1..F5
    0xD5, 0x00, 0xD7, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xD8, 0xD9, 0xDA, 0xDB, 0xDC,
    // 40h..4Fh: F6..F10, Home Up PgUp, Left, Right, End
    0xDD, 0xDE, 0xDF, 0xE0, 0xE1, 0x00, 0x00, 0xA9, 0xAA, 0xAB, 0x00, 0xAC, 0x00, 0xB0, 0x00, 0xB1,
    // 50h..5Fh: Down PgDn Ins Del, Shift+F1..F10, Ctrl+F1 F2
    0xB2, 0xB3, 0xB4, 0xB5, 0xEC, 0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7,
    // 60h..6Fh: Ctrl+F3..F10, Alt+F1..F8
    0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9,
    // 70h..7Fh: Alt+F9 F10, Ctrl+Left Right End (PgDn) Home, Alt+3
    0xEA, 0xEB, 0x00, 0xB6, 0xB7, 0xB8, 0x00, 0xB9, 0x00, 0x00, 0xBD, 0x00, 0x00, 0x00, 0x00, 0x00,
    // 80h..FFh: nothing (84h, Ctrl+PgUp, included)
};

namespace {

namespace scan = host::scan;

constexpr bool functionKeyRow(uint8_t firstScan, KeyCode firstKey) {
    for (unsigned i = 0; i < 10; ++i)
        if (SCAN_CODE_KEYS[firstScan + i] != firstKey + i) return false;
    return true;
}
static_assert(functionKeyRow(scan::F1, KEY_F1));
static_assert(functionKeyRow(scan::ALT_F1, KEY_ALT_F1));
static_assert(functionKeyRow(scan::SHIFT_F1, KEY_SHIFT_F1));
static_assert(functionKeyRow(scan::CTRL_F1, KEY_CTRL_F1));

// Every named Alt letter comes from its own key, and every other letter
// gives no key.
constexpr bool altLettersAgreeWithNames() {
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        KeyCode expected = KEY_NONE;
        for (size_t i = 0; i < ALT_KEY_NAME_COUNT; ++i)
            if (ALT_KEY_NAMES[i] == letter) expected = static_cast<KeyCode>(FIRST_ALT_KEY + i);
        if (SCAN_CODE_KEYS[scan::altLetter(letter)] != expected) return false;
    }
    return true;
}
static_assert(altLettersAgreeWithNames());
static_assert(ALT_KEY_NAMES[0] == '#' && SCAN_CODE_KEYS[scan::ALT_3] == KEY_ALT_3);

constexpr bool cursorKeysMapped() {
    return SCAN_CODE_KEYS[scan::TAB] == KEY_SHIFT_TAB && SCAN_CODE_KEYS[scan::HOME] == KEY_HOME &&
           SCAN_CODE_KEYS[scan::UP] == KEY_UP && SCAN_CODE_KEYS[scan::PGUP] == KEY_PGUP &&
           SCAN_CODE_KEYS[scan::LEFT] == KEY_LEFT && SCAN_CODE_KEYS[scan::RIGHT] == KEY_RIGHT &&
           SCAN_CODE_KEYS[scan::END] == KEY_END && SCAN_CODE_KEYS[scan::DOWN] == KEY_DOWN &&
           SCAN_CODE_KEYS[scan::PGDN] == KEY_PGDN && SCAN_CODE_KEYS[scan::INS] == KEY_INS &&
           SCAN_CODE_KEYS[scan::DEL] == KEY_DEL && SCAN_CODE_KEYS[scan::CTRL_LEFT] == KEY_CTRL_LEFT &&
           SCAN_CODE_KEYS[scan::CTRL_RIGHT] == KEY_CTRL_RIGHT && SCAN_CODE_KEYS[scan::CTRL_END] == KEY_CTRL_END &&
           SCAN_CODE_KEYS[scan::CTRL_HOME] == KEY_CTRL_HOME && SCAN_CODE_KEYS[scan::CTRL_PGUP] == KEY_NONE &&
           SCAN_CODE_KEYS[scan::CTRL_PGDN] == KEY_NONE;
}
static_assert(cursorKeysMapped());

// The queue brackets and the paste can only come from the queue itself.
constexpr bool noBracketsInTable() {
    for (uint8_t k : SCAN_CODE_KEYS)
        if (k == MACRO_BEGIN || k == MACRO_END || k == KEY_PASTE || (k != KEY_NONE && k < 0x80)) return false;
    return true;
}
static_assert(noBracketsInTable());
static_assert(!isAcceptedHighCharacter(KEY_PASTE) && SCAN_CODE_KEYS[host::PASTE_KEYSTROKE.scan] == KEY_NONE);

constexpr uint8_t BAR = '|';
constexpr uint8_t BLANK = ' ';
constexpr uint8_t CAPS_LOCK_BIT = 0x40;
constexpr uint8_t NUM_LOCK_BIT = 0x20;
// How long delayTicks sleeps between looks at the clock.
constexpr unsigned TICK_POLL_MS = 5;

// The texts of the KEY_PASTEs in the queue, in their order, and the text of
// the one taken last.
std::deque<std::string> pastes;
std::string takenPaste;

uint8_t nextIndex(uint8_t i) { return static_cast<uint8_t>((i + 1) % KEY_QUEUE_SIZE); }
uint8_t previousIndex(uint8_t i) { return static_cast<uint8_t>((i + KEY_QUEUE_SIZE - 1) % KEY_QUEUE_SIZE); }

bool queueEmpty() { return keyQueue.readIndex == keyQueue.writeIndex; }
bool queueFull() { return nextIndex(keyQueue.writeIndex) == keyQueue.readIndex; }

// A function-key text is still waiting to be read.
bool macroEndWaiting() {
    for (uint8_t i = keyQueue.readIndex; i != keyQueue.writeIndex; i = nextIndex(i))
        if (keyQueue.bytes[i] == MACRO_END) return true;
    return false;
}

// Blanks at position `from` followed only by blanks up to a bar are trailing
// padding of the label and are not typed.
bool onlyBlanksBeforeBar(const uint8_t* text, size_t from) {
    size_t k = from;
    while (k < KEY_TEXT_SIZE && text[k] == BLANK) ++k;
    return k < KEY_TEXT_SIZE && text[k] == BAR;
}

void expandFunctionKey(unsigned index) {
    if (macroEndWaiting()) {
        (void)queueKey(KEY_NONE);
        return;
    }
    const uint8_t* text = keyTextFor(static_cast<uint8_t>(KEY_F1 + index));
    uint8_t restart = keyQueue.writeIndex;
    bool ok = queueKey(MACRO_BEGIN);
    for (size_t j = 0; ok && text && j < KEY_TEXT_SIZE; ++j) {
        uint8_t c = text[j];
        if (c == 0 || c == BAR) break;
        // A damaged key file must not be able to unbalance the brackets.
        if (c == MACRO_BEGIN || c == MACRO_END || c == KEY_PASTE) continue;
        if (c == BLANK && onlyBlanksBeforeBar(text, j)) continue;
        ok = queueKey(c);
    }
    if (ok) ok = queueKey(MACRO_END);
    // A text that does not fit is dropped whole; the tone has sounded.
    if (!ok) keyQueue.writeIndex = restart;
}

KeyCode takeKey() {
    KeyCode k = keyQueue.bytes[keyQueue.readIndex];
    keyQueue.readIndex = nextIndex(keyQueue.readIndex);
    if (k == KEY_PASTE) {
        if (pastes.empty()) return KEY_NONE;
        takenPaste = std::move(pastes.front());
        pastes.pop_front();
        return k;
    }
    if (k == MACRO_BEGIN && !inWriteMode) {
        // Function-key texts only type in Write mode; elsewhere the whole
        // text is one refused key.
        while (!queueEmpty()) {
            KeyCode d = keyQueue.bytes[keyQueue.readIndex];
            keyQueue.readIndex = nextIndex(keyQueue.readIndex);
            if (d == MACRO_END) break;
        }
        return KEY_NONE;
    }
    return k;
}

// Takes queued keys until one that is not a text bracket (nor a paste the
// reader does not take), moving a waiting keystroke in before each; false
// when the queue runs dry first.
bool takeRealKey(KeyCode& key, bool pasteWanted) {
    for (;;) {
        pumpKeyboard();
        if (queueEmpty()) return false;
        KeyCode k = takeKey();
        if (k == MACRO_BEGIN) {
            macroPlaying = true;
        } else if (k == MACRO_END) {
            macroPlaying = false;
        } else if (k == KEY_PASTE && !pasteWanted) {
            takenPaste.clear();
            tone();
        } else {
            key = k;
            return true;
        }
    }
}

void idleWhileWaiting() {
    if (statusIdleHook) statusIdleHook();
    host::checkPendingSignals();
    host::waitForInput();  // which brings the screen up to date first
}

KeyCode waitForKey(bool atTextCursor, bool pasteWanted) {
    KeyCode key = KEY_NONE;
    for (;;) {
        if (atTextCursor) gotoTextCursor();
        if (!suppressCursor) {
            showCursor();
            placeCursor();
        }
        if (takeRealKey(key, pasteWanted)) break;
        idleWhileWaiting();
    }
    lastKey = key;
    hideCursor();
    return key;
}

}  // namespace

KeyQueue keyQueue;
bool macroPlaying = false;
KeyCode lastKey = KEY_NONE;
bool suppressCursor = false;
StatusIdleHook statusIdleHook = nullptr;

KeyCode translateKeyStroke(host::KeyStroke stroke) {
    if (stroke.character == 0) return SCAN_CODE_KEYS[stroke.scan];
    if (stroke.character >= 0x80 && !isAcceptedHighCharacter(stroke.character)) return KEY_NONE;
    return stroke.character;
}

void pumpKeyboard() {
    if (!host::keyAvailable()) return;
    const host::KeyStroke stroke = host::readKeyStroke();
    if (host::isPasteKeyStroke(stroke)) {
        std::string text;
        if (!host::takePastedText(text)) return;
        pastes.push_back(std::move(text));
        if (!queueKey(KEY_PASTE)) pastes.pop_back();
        return;
    }
    KeyCode k = translateKeyStroke(stroke);
    if (k >= KEY_F1)
        expandFunctionKey(k - KEY_F1);
    else
        (void)queueKey(k);
}

void queueFunctionKeyText(KeyCode k) {
    if (k >= KEY_F1) expandFunctionKey(k - KEY_F1);
}

bool queueKey(KeyCode k) {
    if (queueFull()) {
        tone();
        return false;
    }
    keyQueue.bytes[keyQueue.writeIndex] = k;
    keyQueue.writeIndex = nextIndex(keyQueue.writeIndex);
    return true;
}

void ungetKey(KeyCode k) {
    // With every slot taken there is nowhere to put it back without losing
    // the keys that wait; the put-back key is the one dropped.
    if (queueFull()) return;
    keyQueue.readIndex = previousIndex(keyQueue.readIndex);
    keyQueue.bytes[keyQueue.readIndex] = k;
    if (k == KEY_PASTE) pastes.push_front(std::move(takenPaste));
}

void flushKeys() {
    host::flushKeyboardBuffer();
    keyQueue.readIndex = 0;
    keyQueue.writeIndex = 0;
    macroPlaying = false;
    // Pastes are text the user means to insert, not keys typed ahead: they
    // stay, in their order.
    size_t kept = 0;
    while (kept < pastes.size() && queueKey(KEY_PASTE)) ++kept;
    pastes.resize(kept);
}

void flushKeysUnlessMacro() {
    if (!macroPlaying) flushKeys();
}

KeyCode waitKeyAtCursor() { return waitForKey(true, false); }

KeyCode waitKeyOrPasteAtCursor() { return waitForKey(true, true); }

std::string takePastedText() {
    std::string text = std::move(takenPaste);
    takenPaste.clear();
    return text;
}

KeyCode waitKey() { return waitForKey(false, false); }

std::optional<KeyCode> pollKey() {
    KeyCode key = KEY_NONE;
    if (takeRealKey(key, false)) return key;
    return std::nullopt;
}

host::KeyStroke waitBiosKey() {
    for (;;) {
        showCursor();
        placeCursor();
        if (host::keyAvailable()) {
            const host::KeyStroke stroke = host::readKeyStroke();
            if (!host::isPasteKeyStroke(stroke)) {
                hideCursor();
                return stroke;
            }
            tone();  // a paste is no key: dropped
            continue;
        }
        idleWhileWaiting();
    }
}

bool isPageOrLineKey(KeyCode k) { return k == KEY_PGDN || k == KEY_PGUP || k == KEY_UP || k == KEY_DOWN; }

void beep() {
    flushKeys();
    tone();
}

void tone() { host::soundBell(); }

void delayTicks(uint16_t n) {
    // Only the low 16 bits of the count are compared, unsigned.
    uint16_t until = static_cast<uint16_t>(host::biosTicks() + n);
    while (static_cast<uint16_t>(host::biosTicks()) < until) host::pauseMilliseconds(TICK_POLL_MS);
}

uint8_t toUpper(uint8_t value) { return (value >= 'a' && value <= 'z') ? static_cast<uint8_t>(value - 0x20) : value; }

bool isPrintable(uint8_t value) { return value >= 0x20 && value <= 0x7E; }

bool isDigit(uint8_t value) { return value >= '0' && value <= '9'; }

LockStates lockStates() {
    uint8_t flags = host::keyboardFlags();
    return LockStates{(flags & CAPS_LOCK_BIT) != 0, (flags & NUM_LOCK_BIT) != 0};
}

void resetKeyboard() {
    keyQueue = KeyQueue{};
    pastes.clear();
    takenPaste.clear();
    macroPlaying = false;
    lastKey = KEY_NONE;
    suppressCursor = false;
    statusIdleHook = nullptr;
}
