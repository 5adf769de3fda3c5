// Scan codes of the IBM PC keyboard, as BIOS interrupt 16h reports them.
// The terminal decoder and the test key scripts both produce keystrokes in
// these terms; the translation to the program's key codes lives above.
#pragma once
#include <cstdint>

#include "platform/host.h"

namespace host::scan {

constexpr uint8_t ESC = 0x01;
constexpr uint8_t BACKSPACE = 0x0E;
constexpr uint8_t TAB = 0x0F;  // also Shift+Tab, with character 0
constexpr uint8_t ENTER = 0x1C;
constexpr uint8_t SPACE = 0x39;
constexpr uint8_t F1 = 0x3B;  // F1..F10 are 3Bh..44h
constexpr uint8_t HOME = 0x47;
constexpr uint8_t UP = 0x48;
constexpr uint8_t PGUP = 0x49;
constexpr uint8_t LEFT = 0x4B;
constexpr uint8_t RIGHT = 0x4D;
constexpr uint8_t END = 0x4F;
constexpr uint8_t DOWN = 0x50;
constexpr uint8_t PGDN = 0x51;
constexpr uint8_t INS = 0x52;
constexpr uint8_t DEL = 0x53;
constexpr uint8_t SHIFT_F1 = 0x54;  // ..5Dh
constexpr uint8_t CTRL_F1 = 0x5E;   // ..67h
constexpr uint8_t ALT_F1 = 0x68;    // ..71h
constexpr uint8_t CTRL_LEFT = 0x73;
constexpr uint8_t CTRL_RIGHT = 0x74;
constexpr uint8_t CTRL_END = 0x75;
constexpr uint8_t CTRL_PGDN = 0x76;
constexpr uint8_t CTRL_HOME = 0x77;
constexpr uint8_t ALT_1 = 0x78;     // Alt+1..Alt+0 are 78h..81h; Alt+3 is 7Ah
constexpr uint8_t ALT_3 = 0x7A;
constexpr uint8_t CTRL_PGUP = 0x84;

// Scan code of Alt+letter (a..z), 0 for anything else.
constexpr uint8_t altLetter(char letter) {
    constexpr uint8_t table[26] = {
        0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
        0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    if (letter >= 'a' && letter <= 'z') return table[letter - 'a'];
    if (letter >= 'A' && letter <= 'Z') return table[letter - 'A'];
    return 0;
}

// Scan code of the key that types this ASCII character (for plain keys the
// scan code matters little to the program; the BIOS supplies one anyway).
uint8_t forCharacter(uint8_t character);

}  // namespace host::scan

namespace host {
constexpr KeyStroke extendedKey(uint8_t scanCode) { return KeyStroke{0, scanCode}; }
KeyStroke characterKey(uint8_t character);
}  // namespace host
