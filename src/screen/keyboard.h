// Every key the program reads: BIOS keystrokes translated into one-byte key
// codes, the type-ahead queue they wait in, function keys replaced by their
// texts, and the beep, a clock-tick delay and small character tests.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/host.h"

using KeyCode = uint8_t;

// 01h..1Fh control characters as DOS delivers them, 20h..7Eh printable,
// 80h..A5h, A8h, ADh..AFh accented characters; the rest of 80h..FFh are
// the keys below. 00h is no key: readers beep or ignore it.
constexpr KeyCode KEY_NONE = 0x00;
constexpr KeyCode KEY_BACKSPACE = 0x08;
constexpr KeyCode KEY_TAB = 0x09;
constexpr KeyCode KEY_ENTER = 0x0D;
constexpr KeyCode KEY_CTRL_Y = 0x19;
constexpr KeyCode KEY_CTRL_Z = 0x1A;
constexpr KeyCode KEY_ESC = 0x1B;
constexpr KeyCode KEY_DEL_CHAR = 0x7F;  // Ctrl+Backspace
constexpr KeyCode KEY_SHIFT_TAB = 0xA7;
constexpr KeyCode KEY_HOME = 0xA9;
constexpr KeyCode KEY_UP = 0xAA;
constexpr KeyCode KEY_PGUP = 0xAB;
constexpr KeyCode KEY_LEFT = 0xAC;
constexpr KeyCode KEY_RIGHT = 0xB0;
constexpr KeyCode KEY_END = 0xB1;
constexpr KeyCode KEY_DOWN = 0xB2;
constexpr KeyCode KEY_PGDN = 0xB3;
constexpr KeyCode KEY_INS = 0xB4;
constexpr KeyCode KEY_DEL = 0xB5;
constexpr KeyCode KEY_CTRL_LEFT = 0xB6;
constexpr KeyCode KEY_CTRL_RIGHT = 0xB7;
constexpr KeyCode KEY_CTRL_END = 0xB8;
constexpr KeyCode KEY_CTRL_HOME = 0xB9;
// A paste waits here (its text beside the queue); never typed. Only Write
// mode's own wait gives it; every other wait drops the paste with one tone.
constexpr KeyCode KEY_PASTE = 0xA6;
// Bracket a queued function-key text; never typed.
constexpr KeyCode MACRO_BEGIN = 0xBB;
constexpr KeyCode MACRO_END = 0xBC;
constexpr KeyCode KEY_ALT_3 = 0xBD;
constexpr KeyCode KEY_ALT_Q = 0xBE;
constexpr KeyCode KEY_ALT_W = 0xBF;
constexpr KeyCode KEY_ALT_E = 0xC0;
constexpr KeyCode KEY_ALT_R = 0xC1;
constexpr KeyCode KEY_ALT_T = 0xC2;
constexpr KeyCode KEY_ALT_Y = 0xC3;
constexpr KeyCode KEY_ALT_U = 0xC4;
constexpr KeyCode KEY_ALT_I = 0xC5;
constexpr KeyCode KEY_ALT_P = 0xC7;
constexpr KeyCode KEY_ALT_A = 0xC8;
constexpr KeyCode KEY_ALT_S = 0xC9;
constexpr KeyCode KEY_ALT_D = 0xCA;
constexpr KeyCode KEY_ALT_F = 0xCB;
constexpr KeyCode KEY_ALT_H = 0xCD;
constexpr KeyCode KEY_ALT_L = 0xD0;
constexpr KeyCode KEY_ALT_Z = 0xD1;
constexpr KeyCode KEY_ALT_C = 0xD3;
constexpr KeyCode KEY_ALT_B = 0xD5;
constexpr KeyCode KEY_ALT_M = 0xD7;
// The 40 function-key combinations, numbered 0..39 from KEY_F1: plain,
// Alt, Shift, Ctrl, ten each.
constexpr KeyCode KEY_F1 = 0xD8;
constexpr KeyCode KEY_F10 = 0xE1;
constexpr KeyCode KEY_ALT_F1 = 0xE2;
constexpr KeyCode KEY_SHIFT_F1 = 0xEC;
constexpr KeyCode KEY_CTRL_F1 = 0xF6;
constexpr KeyCode KEY_CTRL_F10 = 0xFF;
constexpr unsigned FUNCTION_KEY_COUNT = 40;
static_assert(KEY_F1 + FUNCTION_KEY_COUNT - 1 == KEY_CTRL_F10);

// The letter naming each Alt key code from KEY_ALT_3 up; a blank where no
// key has the code. The function-key label editor shows Alt keys with it.
constexpr KeyCode FIRST_ALT_KEY = KEY_ALT_3;
inline constexpr char ALT_KEY_NAMES[] = "#QWERTYUI PASDF H  LZ C B M";
constexpr size_t ALT_KEY_NAME_COUNT = sizeof(ALT_KEY_NAMES) - 1;
static_assert(ALT_KEY_NAME_COUNT == 27);
static_assert(FIRST_ALT_KEY + ALT_KEY_NAME_COUNT == KEY_F1);

// Key code of each BIOS scan code (the byte after a 00h character).
extern const uint8_t SCAN_CODE_KEYS[256];

constexpr bool isAcceptedHighCharacter(uint8_t c) {
    return (c >= 0x80 && c <= 0xA5) || c == 0xA8 || (c >= 0xAD && c <= 0xAF);
}

// The type-ahead ring. Empty when the indexes are equal; one slot always
// stays free, so at most 79 keys wait.
constexpr size_t KEY_QUEUE_SIZE = 80;
struct KeyQueue {
    uint8_t bytes[KEY_QUEUE_SIZE];
    uint8_t readIndex;   // 0..79
    uint8_t writeIndex;  // 0..79
};
extern KeyQueue keyQueue;

extern bool macroPlaying;     // a function-key text is being read
extern KeyCode lastKey;       // the last key waitKey or waitKeyAtCursor returned
extern bool suppressCursor;   // set while a pull-down group is open

// Run by every key wait while nothing is queued; the status line sets it.
using StatusIdleHook = void (*)();
extern StatusIdleHook statusIdleHook;

// The key code of a BIOS keystroke; function keys come out as themselves.
KeyCode translateKeyStroke(host::KeyStroke stroke);
// Moves one waiting BIOS keystroke, if any, into the queue.
void pumpKeyboard();
// Queues the text of function key k (KEY_F1..KEY_CTRL_F10) exactly as
// pumpKeyboard does when that key is typed; any other key is ignored. The
// function-key label display runs the key the user chose with it.
void queueFunctionKeyText(KeyCode k);
// Appends k; when the queue is full, sounds the tone and reports false.
[[nodiscard]] bool queueKey(KeyCode k);
// Puts k back so it is the next key read (several read back reversed).
void ungetKey(KeyCode k);
void flushKeys();
void flushKeysUnlessMacro();

KeyCode waitKeyAtCursor();
// waitKeyAtCursor for Write mode's typing: a paste comes as KEY_PASTE, and
// takePastedText gives its text (what Write mode types: printable and
// accented characters, CR at line ends, TAB).
KeyCode waitKeyOrPasteAtCursor();
std::string takePastedText();
KeyCode waitKey();
// The next queued key, or nothing; does not wait and does not set lastKey.
std::optional<KeyCode> pollKey();
// The raw BIOS keystroke, outside the queue and the translation.
host::KeyStroke waitBiosKey();

bool isPageOrLineKey(KeyCode k);

void beep();  // flushes the type-ahead, then sounds
void tone();
void delayTicks(uint16_t n);

uint8_t toUpper(uint8_t value);
bool isPrintable(uint8_t value);
bool isDigit(uint8_t value);

struct LockStates {
    bool capsLock;
    bool numLock;
};
LockStates lockStates();

// Puts the keyboard records back as a fresh program has them.
void resetKeyboard();
