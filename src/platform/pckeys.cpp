/*
 * Turns a typed character into the BIOS keystroke a US keyboard would give, by finding its key's
 * place in a row and adding that row's first scan code. Shifted and unshifted characters of a key
 * share one code.
 */
#include "platform/pckeys.h"

namespace host {

namespace scan {
uint8_t forCharacter(uint8_t c) {
    // The main block of the US keyboard, by row.
    static constexpr char rowDigits[] = "1234567890-=";
    // Each row string pairs by index with its shift string, so both must keep the same length and
    // order.
    static constexpr char rowQ[] = "qwertyuiop[]";
    static constexpr char rowA[] = "asdfghjkl;'`";
    static constexpr char rowZ[] = "\\zxcvbnm,./";
    static constexpr char shiftDigits[] = "!@#$%^&*()_+";
    static constexpr char shiftQ[] = "QWERTYUIOP{}";
    static constexpr char shiftA[] = "ASDFGHJKL:\"~";
    static constexpr char shiftZ[] = "|ZXCVBNM<>?";
    if (c == 0x1B) return ESC;
    if (c == 0x08) return BACKSPACE;
    if (c == 0x09) return TAB;
    if (c == 0x0D) return ENTER;
    if (c == ' ') return SPACE;
    for (int i = 0; rowDigits[i]; ++i)
        if (c == static_cast<uint8_t>(rowDigits[i]) || c == static_cast<uint8_t>(shiftDigits[i])) return static_cast<uint8_t>(0x02 + i);
    // 'r' and 'R' are at index 3, giving 0x13.
    for (int i = 0; rowQ[i]; ++i)
        if (c == static_cast<uint8_t>(rowQ[i]) || c == static_cast<uint8_t>(shiftQ[i])) return static_cast<uint8_t>(0x10 + i);
    for (int i = 0; rowA[i]; ++i)
        if (c == static_cast<uint8_t>(rowA[i]) || c == static_cast<uint8_t>(shiftA[i])) return static_cast<uint8_t>(0x1E + i);
    for (int i = 0; rowZ[i]; ++i)
        if (c == static_cast<uint8_t>(rowZ[i]) || c == static_cast<uint8_t>(shiftZ[i])) return static_cast<uint8_t>(0x2B + i);
    if (c >= 0x01 && c <= 0x1A) return altLetter(static_cast<char>('a' + c - 1));  // Ctrl+letter
    return 0;  // typed on the numeric keypad with Alt
}
}  // namespace scan

KeyStroke characterKey(uint8_t character) { return KeyStroke{character, scan::forCharacter(character)}; }

}  // namespace host
