#include "platform/terminal_keys.h"

#include <algorithm>

#include "interchange/transliterate.h"
#include "interchange/unicode.h"
#include "platform/pckeys.h"

namespace host {

namespace {

constexpr uint8_t ESC_BYTE = 0x1B;
constexpr uint8_t DEL_BYTE = 0x7F;

constexpr uint8_t MOD_SHIFT = 1;
constexpr uint8_t MOD_ALT = 2;
constexpr uint8_t MOD_CTRL = 4;

constexpr KeyStroke ESC_KEY{0x1B, scan::ESC};
constexpr KeyStroke BACKSPACE_KEY{0x08, scan::BACKSPACE};
constexpr KeyStroke CTRL_BACKSPACE_KEY{0x7F, scan::BACKSPACE};
constexpr KeyStroke ENTER_KEY{0x0D, scan::ENTER};
constexpr KeyStroke CTRL_ENTER_KEY{0x0A, scan::ENTER};
constexpr KeyStroke TAB_KEY{0x09, scan::TAB};
constexpr KeyStroke CTRL_2_KEY{0x00, 0x03};  // Ctrl+2 (Ctrl+@): NUL; terminals send NUL for Ctrl+Space too
constexpr uint8_t ALT_MINUS = 0x82;
constexpr uint8_t ALT_EQUALS = 0x83;

// The operating-system command that names the cursor's colour, and the
// longest such answer taken whole.
constexpr unsigned CURSOR_COLOUR_OSC = 12;
constexpr size_t OSC_MAX = 64;

// Bracketed paste: the terminal sends the text between these two.
constexpr unsigned PASTE_START_NUMBER = 200;  // CSI 200~
constexpr char PASTE_END[] = "\x1B[201~";
constexpr size_t PASTE_END_LENGTH = sizeof PASTE_END - 1;

// Keys that are not characters, before their modifiers are applied.
enum class Special : uint8_t { NONE, UP, DOWN, RIGHT, LEFT, HOME, END, INS, DEL, PGUP, PGDN, BACKTAB, FKEY };

// What one step of the parser found at the front of the waiting bytes.
struct Step {
    bool needMore = false;
    size_t consumed = 0;
    bool hasKey = false;
    KeyStroke key{0, 0};
    Special special = Special::NONE;  // set for keys an Alt prefix can modify
    uint8_t fkey = 0;                 // 0-based function key number
    uint8_t mods = 0;
    bool overflow = false;  // a sequence too long to be a key: skip its rest
    bool pasteStart = false;
    std::string typed;      // a character typed as the bytes Write mode types for it
    bool answer = false;    // an answer of the terminal's, not a key
    TerminalAnswer::Kind answerKind = TerminalAnswer::Kind::DEVICE_ATTRIBUTES;
    std::string answerText;
};

Step answerStep(size_t consumed, TerminalAnswer::Kind kind, std::string text) {
    Step s;
    s.consumed = consumed;
    s.answer = true;
    s.answerKind = kind;
    s.answerText = std::move(text);
    return s;
}

Step needMore() {
    Step s;
    s.needMore = true;
    return s;
}

Step noKey(size_t consumed) {
    Step s;
    s.consumed = consumed;
    return s;
}

Step keyStep(size_t consumed, KeyStroke key) {
    Step s;
    s.consumed = consumed;
    s.hasKey = true;
    s.key = key;
    return s;
}

// The PC keystroke for a special key with modifiers, as interrupt 16h
// function 00h reports it. The BIOS looks at Alt first, then Ctrl, then
// Shift; combinations only the enhanced keyboard has give no key.
bool pcKey(Special special, uint8_t fkey, uint8_t mods, KeyStroke& out) {
    const bool alt = mods & MOD_ALT, ctrl = mods & MOD_CTRL, shift = mods & MOD_SHIFT;
    if (special == Special::FKEY) {
        if (fkey >= 10) return false;  // F11, F12
        uint8_t base = scan::F1;
        if (alt)
            base = scan::ALT_F1;
        else if (ctrl)
            base = scan::CTRL_F1;
        else if (shift)
            base = scan::SHIFT_F1;
        out = extendedKey(static_cast<uint8_t>(base + fkey));
        return true;
    }
    if (alt) return false;
    uint8_t plain = 0, withCtrl = 0;
    switch (special) {
        case Special::UP: plain = scan::UP; break;
        case Special::DOWN: plain = scan::DOWN; break;
        case Special::RIGHT: plain = scan::RIGHT, withCtrl = scan::CTRL_RIGHT; break;
        case Special::LEFT: plain = scan::LEFT, withCtrl = scan::CTRL_LEFT; break;
        case Special::HOME: plain = scan::HOME, withCtrl = scan::CTRL_HOME; break;
        case Special::END: plain = scan::END, withCtrl = scan::CTRL_END; break;
        case Special::PGUP: plain = scan::PGUP, withCtrl = scan::CTRL_PGUP; break;
        case Special::PGDN: plain = scan::PGDN, withCtrl = scan::CTRL_PGDN; break;
        case Special::INS: plain = scan::INS; break;
        case Special::DEL: plain = scan::DEL; break;
        case Special::BACKTAB: plain = scan::TAB; break;
        default: return false;
    }
    const uint8_t code = ctrl ? withCtrl : plain;
    if (code == 0) return false;
    out = extendedKey(code);
    return true;
}

// A typed character beyond ASCII: as itself where Write mode can type it,
// else as its transliteration; never as nothing.
Step typedCharacter(size_t consumed, char32_t cp) {
    Step s;
    s.consumed = consumed;
    (void)interchange::appendTypeable(cp, s.typed);
    return s;
}

Step specialStep(size_t consumed, Special special, uint8_t mods, uint8_t fkey = 0) {
    Step s;
    s.consumed = consumed;
    s.special = special;
    s.fkey = fkey;
    s.mods = mods;
    s.hasKey = pcKey(special, fkey, mods, s.key);
    return s;
}

// xterm's modifier parameter: 1 + (Shift 1, Alt 2, Ctrl 4, Meta 8);
// other terminals add more bits (lock states among them), ignored here.
uint8_t xtermModifiers(unsigned value) {
    if (value < 2) return 0;
    const unsigned m = value - 1;
    uint8_t mods = 0;
    if (m & 1) mods |= MOD_SHIFT;
    if (m & (2 | 8 | 32)) mods |= MOD_ALT;
    if (m & 4) mods |= MOD_CTRL;
    return mods;
}

// Alt with a printable character: the letters and the digit row have PC
// codes (shifted or not, as the BIOS ignores Shift with Alt); the rest none.
KeyStroke altCharacter(uint8_t c, bool& ok) {
    static constexpr char DIGITS[] = "1234567890-=";
    static constexpr char SHIFTED[] = "!@#$%^&*()_+";
    ok = true;
    if (const uint8_t letter = scan::altLetter(static_cast<char>(c))) return extendedKey(letter);
    for (uint8_t i = 0; i < 12; ++i) {
        if (c == static_cast<uint8_t>(DIGITS[i]) || c == static_cast<uint8_t>(SHIFTED[i]))
            return extendedKey(i == 10 ? ALT_MINUS : i == 11 ? ALT_EQUALS : static_cast<uint8_t>(scan::ALT_1 + i));
    }
    ok = false;
    return KeyStroke{0, 0};
}

// A control byte or printable ASCII character typed on its own.
KeyStroke plainByte(uint8_t b) {
    switch (b) {
        case 0x00: return CTRL_2_KEY;
        case 0x08:
        case DEL_BYTE: return BACKSPACE_KEY;
        case 0x09: return TAB_KEY;
        case 0x0D: return ENTER_KEY;
        case ESC_BYTE: return ESC_KEY;
        default: return characterKey(b);
    }
}

// A key reported by its character code with modifiers (CSI u, and xterm's
// modifyOtherKeys form CSI 27;m;code~). This is where Ctrl+Backspace can be
// told from Backspace.
Step codedKey(size_t consumed, unsigned code, uint8_t mods) {
    const bool alt = mods & MOD_ALT, ctrl = mods & MOD_CTRL, shift = mods & MOD_SHIFT;
    if (code == 8 || code == DEL_BYTE) {
        if (alt) return noKey(consumed);
        return keyStep(consumed, ctrl ? CTRL_BACKSPACE_KEY : BACKSPACE_KEY);
    }
    if (code == 9) {
        if (alt || ctrl) return noKey(consumed);
        return shift ? specialStep(consumed, Special::BACKTAB, 0) : keyStep(consumed, TAB_KEY);
    }
    if (code == 13) {
        if (alt) return noKey(consumed);
        return keyStep(consumed, ctrl ? CTRL_ENTER_KEY : ENTER_KEY);
    }
    if (code == ESC_BYTE) return mods ? noKey(consumed) : keyStep(consumed, ESC_KEY);
    if (code >= 0x20 && code < 0x7F) {
        uint8_t c = static_cast<uint8_t>(code);
        if (alt) {
            bool ok = false;
            const KeyStroke k = altCharacter(c, ok);
            return ok ? keyStep(consumed, k) : noKey(consumed);
        }
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (ctrl) {
            if (letter) return keyStep(consumed, characterKey(static_cast<uint8_t>(c & 0x1F)));
            // The PC's Ctrl+Space is a space; only Ctrl+2 (Ctrl+@) is NUL.
            if (c == ' ') return keyStep(consumed, characterKey(' '));
            if (c == '@' || c == '2') return keyStep(consumed, CTRL_2_KEY);
            return noKey(consumed);
        }
        if (shift && c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
        return keyStep(consumed, characterKey(c));
    }
    if (code >= 0x80 && code <= 0x10FFFF && !alt && !ctrl) return typedCharacter(consumed, static_cast<char32_t>(code));
    return noKey(consumed);
}

// The numeric parameters of a CSI sequence: up to four fields separated by
// ';', each a decimal number (empty means default) whose ':' sub-fields are
// ignored. A private marker or anything else makes it unreadable.
struct Params {
    unsigned value[4] = {0, 0, 0, 0};
    bool given[4] = {false, false, false, false};
    int count = 0;
};

bool readParams(const std::string& text, Params& p) {
    p = Params{};
    if (text.empty()) return true;
    int field = 0;
    bool inSub = false;
    for (char ch : text) {
        if (ch == ';') {
            if (++field >= 4) return false;
            inSub = false;
            continue;
        }
        if (ch == ':') {
            inSub = true;
            continue;
        }
        if (ch < '0' || ch > '9') return false;
        if (inSub) continue;
        if (p.value[field] > 1000000) return false;
        p.value[field] = p.value[field] * 10 + static_cast<unsigned>(ch - '0');
        p.given[field] = true;
    }
    p.count = field + 1;
    return true;
}

// VT220-style numbered keys: CSI n ~ (and rxvt's ^ @ $ suffixes).
Step numberedKey(size_t consumed, unsigned n, uint8_t mods, const KeyDecoderOptions& options) {
    switch (n) {
        case 1:
        case 7: return specialStep(consumed, Special::HOME, mods);
        case 4:
        case 8: return specialStep(consumed, Special::END, mods);
        case 2: return specialStep(consumed, Special::INS, mods);
        case 3: return specialStep(consumed, Special::DEL, mods);
        case 5: return specialStep(consumed, Special::PGUP, mods);
        case 6: return specialStep(consumed, Special::PGDN, mods);
        default: break;
    }
    if (n >= 11 && n <= 15) return specialStep(consumed, Special::FKEY, mods, static_cast<uint8_t>(n - 11));
    if (n >= 17 && n <= 21) return specialStep(consumed, Special::FKEY, mods, static_cast<uint8_t>(n - 12));
    if (n == 23 || n == 24) {
        if (options.vt220ShiftedFunctionKeys)
            return specialStep(consumed, Special::FKEY, mods | MOD_SHIFT, static_cast<uint8_t>(n - 23));
        return specialStep(consumed, Special::FKEY, mods, static_cast<uint8_t>(n - 13));  // F11, F12
    }
    // F13..F20 are Shift+F3..Shift+F10 where terminals send them at all.
    static constexpr unsigned SHIFTED_F3_TO_F10[8] = {25, 26, 28, 29, 31, 32, 33, 34};
    for (uint8_t i = 0; i < 8; ++i)
        if (n == SHIFTED_F3_TO_F10[i]) return specialStep(consumed, Special::FKEY, mods | MOD_SHIFT, static_cast<uint8_t>(2 + i));
    return noKey(consumed);
}

// A key named by the final letter of CSI or SS3 sequences.
Step letterKey(size_t consumed, uint8_t final, uint8_t mods, bool ss3) {
    switch (final) {
        case 'A': return specialStep(consumed, Special::UP, mods);
        case 'B': return specialStep(consumed, Special::DOWN, mods);
        case 'C': return specialStep(consumed, Special::RIGHT, mods);
        case 'D': return specialStep(consumed, Special::LEFT, mods);
        case 'H': return specialStep(consumed, Special::HOME, mods);
        case 'F': return specialStep(consumed, Special::END, mods);
        case 'P':
        case 'Q':
        case 'R':
        case 'S': return specialStep(consumed, Special::FKEY, mods, static_cast<uint8_t>(final - 'P'));
        case 'Z': return specialStep(consumed, Special::BACKTAB, mods);
        default: break;
    }
    // rxvt: CSI a..d are Shift+arrows, SS3 a..d are Ctrl+arrows.
    if (final >= 'a' && final <= 'd') {
        static constexpr Special ARROWS[4] = {Special::UP, Special::DOWN, Special::RIGHT, Special::LEFT};
        return specialStep(consumed, ARROWS[final - 'a'], static_cast<uint8_t>(mods | (ss3 ? MOD_CTRL : MOD_SHIFT)));
    }
    if (ss3) {
        // The numeric keypad in application mode types its characters.
        if (final == 'M') return keyStep(consumed, ENTER_KEY);
        if (final == 'X') return keyStep(consumed, characterKey('='));
        if (final >= 'j' && final <= 'y') {
            static constexpr char KEYPAD[] = "*+,-./0123456789";
            return keyStep(consumed, characterKey(static_cast<uint8_t>(KEYPAD[final - 'j'])));
        }
    }
    return noKey(consumed);
}

// CSI sequences: ESC [ parameters intermediates final.
Step parseCsi(const std::string& b, size_t start, const KeyDecoderOptions& options) {
    size_t i = start + 2;
    if (i >= b.size()) return needMore();
    if (static_cast<uint8_t>(b[i]) == '[') {
        // The Linux console's F1..F5: ESC [ [ A..E.
        if (i + 1 >= b.size()) return needMore();
        const uint8_t c = static_cast<uint8_t>(b[i + 1]);
        if (c >= 'A' && c <= 'E') return specialStep(i + 2 - start, Special::FKEY, 0, static_cast<uint8_t>(c - 'A'));
        if (c >= 0x20 && c < 0x7F) return noKey(i + 2 - start);
        return noKey(i + 1 - start);
    }
    std::string params;
    bool intermediate = false;
    for (; i < b.size(); ++i) {
        const uint8_t c = static_cast<uint8_t>(b[i]);
        if (c >= 0x20 && c <= 0x3F && i + 1 - start >= KEY_SEQUENCE_MAX) {
            Step s = noKey(i + 1 - start);
            s.overflow = true;
            return s;
        }
        if (c >= 0x30 && c <= 0x3F) {
            if (intermediate) return noKey(i + 1 - start);
            params.push_back(static_cast<char>(c));
            continue;
        }
        if (c == '$' && !intermediate && !params.empty() && params[0] >= '0' && params[0] <= '9') {
            // rxvt's Shift suffix (CSI 2$), where others would put an intermediate.
            Params p;
            if (!readParams(params, p) || p.count != 1) return noKey(i + 1 - start);
            return numberedKey(i + 1 - start, p.value[0], MOD_SHIFT, options);
        }
        if (c >= 0x20 && c <= 0x2F) {
            intermediate = true;
            continue;
        }
        if (c >= 0x40 && c <= 0x7E) {
            const size_t consumed = i + 1 - start;
            // The terminal's answer to a request for its primary device
            // attributes: CSI ? Ps ; ... c.
            if (c == 'c' && !intermediate && !params.empty() && params[0] == '?')
                return answerStep(consumed, TerminalAnswer::Kind::DEVICE_ATTRIBUTES, params.substr(1));
            Params p;
            if (intermediate || !readParams(params, p)) return noKey(consumed);
            const uint8_t mods = p.count >= 2 ? xtermModifiers(p.value[1]) : 0;
            if (c == '~' || c == '^' || c == '@') {
                if (!p.given[0]) return noKey(consumed);
                if (c == '~' && p.count == 1 && p.value[0] == PASTE_START_NUMBER) {
                    Step s = noKey(consumed);
                    s.pasteStart = true;
                    return s;
                }
                if (c == '~' && p.value[0] == 27 && p.count == 3) return codedKey(consumed, p.value[2], mods);
                if (p.count > 2) return noKey(consumed);
                const uint8_t suffix = c == '^' ? MOD_CTRL : c == '@' ? (MOD_CTRL | MOD_SHIFT) : 0;
                return numberedKey(consumed, p.value[0], mods | suffix, options);
            }
            if (c == 'u') {
                if (!p.given[0] || p.count > 2) return noKey(consumed);
                return codedKey(consumed, p.value[0], mods);
            }
            // Letter forms take no parameters but an optional "1;" and modifier.
            if (p.count > 2 || (p.given[0] && p.value[0] != 1)) return noKey(consumed);
            return letterKey(consumed, c, mods, false);
        }
        // A control byte inside a sequence: what came before it is cut
        // short; the byte itself starts afresh.
        return noKey(i - start);
    }
    return needMore();
}

// SS3 sequences: ESC O [modifier digit] final.
Step parseSs3(const std::string& b, size_t start) {
    size_t i = start + 2;
    uint8_t mods = 0;
    if (i < b.size() && b[i] >= '1' && b[i] <= '9') {
        mods = xtermModifiers(static_cast<unsigned>(b[i] - '0'));
        ++i;
    }
    if (i >= b.size()) return needMore();
    const uint8_t c = static_cast<uint8_t>(b[i]);
    if (c >= 0x40 && c <= 0x7E) return letterKey(i + 1 - start, c, mods, true);
    if (c >= 0x20 && c < 0x40) return noKey(i + 1 - start);
    return noKey(i - start);
}

// How the bytes at b[at] read as one UTF-8 character.
enum class Utf8Read : uint8_t { CHARACTER, NEED_MORE, MALFORMED };

// On CHARACTER: cp and length. On MALFORMED: length is how many bytes the
// bad start takes (the lead and the good continuation bytes before the bad one).
Utf8Read readUtf8(const std::string& b, size_t at, char32_t& cp, size_t& length) {
    const uint8_t lead = static_cast<uint8_t>(b[at]);
    size_t need = 0;
    cp = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 3;
        cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 4;
        cp = lead & 0x07;
    } else {
        length = 1;
        return Utf8Read::MALFORMED;
    }
    for (size_t k = 1; k < need; ++k) {
        if (at + k >= b.size()) return Utf8Read::NEED_MORE;
        const uint8_t c = static_cast<uint8_t>(b[at + k]);
        uint8_t low = 0x80, high = 0xBF;
        if (k == 1) {  // no overlong forms, no surrogates, nothing past U+10FFFF
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        }
        if (c < low || c > high) {
            length = k;
            return Utf8Read::MALFORMED;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    length = need;
    return Utf8Read::CHARACTER;
}

// One UTF-8 character, typed.
Step parseUtf8(const std::string& b, size_t start, size_t prefix) {
    char32_t cp = 0;
    size_t length = 0;
    const Utf8Read read = readUtf8(b, start + prefix, cp, length);
    if (read == Utf8Read::NEED_MORE) return needMore();
    const size_t consumed = prefix + length;
    if (read == Utf8Read::MALFORMED) return noKey(consumed);
    if (prefix > 0) return noKey(consumed);  // Alt with an accented letter: no PC code
    return typedCharacter(consumed, cp);
}

// A byte with the eighth bit set, as Meta sets it: Alt and the key.
Step metaByte(uint8_t b) {
    const uint8_t c = b & 0x7F;
    bool ok = false;
    const KeyStroke k = c >= 0x20 && c < 0x7F ? altCharacter(c, ok) : KeyStroke{0, 0};
    return ok ? keyStep(1, k) : noKey(1);
}

Step parseSequence(const std::string& b, size_t start, const KeyDecoderOptions& options) {
    return static_cast<uint8_t>(b[start + 1]) == '[' ? parseCsi(b, start, options) : parseSs3(b, start);
}

// An operating-system command, as terminals answer colour requests with:
// ESC ] digits ; text, ended by BEL or ESC \. Anything else after ESC ] is
// Alt with ], which has no PC code, and what follows it stays keys.
Step parseOsc(const std::string& b) {
    size_t i = 2;
    unsigned number = 0;
    while (i < b.size() && b[i] >= '0' && b[i] <= '9' && i < 6) number = number * 10 + static_cast<unsigned>(b[i++] - '0');
    if (i == b.size()) return needMore();
    if (i == 2 || b[i] != ';') return noKey(2);
    const size_t textStart = ++i;
    for (; i < b.size() && i < OSC_MAX; ++i) {
        const uint8_t c = static_cast<uint8_t>(b[i]);
        size_t end = 0;
        if (c == 0x07) end = i + 1;
        else if (c == ESC_BYTE && i + 1 < b.size() && b[i + 1] == '\\') end = i + 2;
        else if (c == ESC_BYTE && i + 1 == b.size()) return needMore();
        else if (c < 0x20 || c == DEL_BYTE) return noKey(2);
        if (end == 0) continue;
        if (number != CURSOR_COLOUR_OSC) return noKey(end);
        return answerStep(end, TerminalAnswer::Kind::CURSOR_COLOUR, b.substr(textStart, i - textStart));
    }
    if (i >= OSC_MAX) return noKey(i);  // too long to be an answer: dropped
    return needMore();
}

// Whatever starts with Esc.
Step parseEscape(const std::string& b, const KeyDecoderOptions& options) {
    if (b.size() < 2) return needMore();
    const uint8_t second = static_cast<uint8_t>(b[1]);
    if (second == '[' || second == 'O') return parseSequence(b, 0, options);
    if (second == ESC_BYTE) {
        // Esc before a whole sequence is Alt with that key (rxvt's Alt+F1 is
        // ESC ESC [11~); before anything else the first Esc is the Esc key.
        if (b.size() < 3) return needMore();
        const uint8_t third = static_cast<uint8_t>(b[2]);
        if (third != '[' && third != 'O') return keyStep(1, ESC_KEY);
        Step inner = parseSequence(b, 1, options);
        if (inner.needMore) return inner;
        if (inner.pasteStart || inner.answer) return keyStep(1, ESC_KEY);  // Esc, then a paste or an answer
        Step s = inner.special != Special::NONE ? specialStep(0, inner.special, inner.mods | MOD_ALT, inner.fkey)
                                                : noKey(0);
        s.consumed = inner.consumed + 1;
        return s;
    }
    if (second == ']') return parseOsc(b);
    if (second >= 0x20 && second < 0x7F) {
        bool ok = false;
        const KeyStroke k = altCharacter(second, ok);
        return ok ? keyStep(2, k) : noKey(2);
    }
    if (second >= 0x80) {
        // Alt with an accented letter: no PC code, but the whole character
        // goes, not just its first byte.
        char32_t cp = 0;
        size_t length = 0;
        if (options.utf8 || readUtf8(b, 1, cp, length) != Utf8Read::MALFORMED) return parseUtf8(b, 0, 1);
    }
    return noKey(2);  // Alt with a control key or Backspace: no PC code
}

Step parseFront(const std::string& b, const KeyDecoderOptions& options) {
    const uint8_t first = static_cast<uint8_t>(b[0]);
    if (first == ESC_BYTE) return parseEscape(b, options);
    if (first < 0x80) return keyStep(1, plainByte(first));
    if (options.utf8) return parseUtf8(b, 0, 0);
    // Terminals send UTF-8 whatever the locale says (a C locale most of
    // all): a whole UTF-8 character is that character, so that typing é
    // never becomes Alt+C and Alt+0. Any other byte is Meta.
    char32_t cp = 0;
    size_t length = 0;
    const Utf8Read read = readUtf8(b, 0, cp, length);
    if (read == Utf8Read::NEED_MORE) return needMore();
    if (read == Utf8Read::CHARACTER) return parseUtf8(b, 0, 0);
    return metaByte(first);
}


// How many bytes at b[at], an Esc, a paste leaves out: the whole of a CSI
// or SS3 sequence, or the Esc and the one printable character after it, as
// Alt sends it; an Esc before a space, a line end or nothing, alone.
size_t pastedEscapeLength(const std::string& b, size_t at) {
    const size_t next = at + 1;
    if (next >= b.size()) return 1;
    const uint8_t second = static_cast<uint8_t>(b[next]);
    if (second == '[') {
        size_t i = next + 1;
        while (i < b.size() && static_cast<uint8_t>(b[i]) >= 0x20 && static_cast<uint8_t>(b[i]) <= 0x3F) ++i;
        while (i < b.size() && static_cast<uint8_t>(b[i]) >= 0x20 && static_cast<uint8_t>(b[i]) <= 0x2F) ++i;
        if (i < b.size() && static_cast<uint8_t>(b[i]) >= 0x40 && static_cast<uint8_t>(b[i]) <= 0x7E) ++i;
        return i - at;
    }
    if (second == 'O') {
        const size_t i = next + 1;
        return i < b.size() && static_cast<uint8_t>(b[i]) >= 0x20 && static_cast<uint8_t>(b[i]) < DEL_BYTE ? 3 : 2;
    }
    return second > 0x20 && second < DEL_BYTE ? 2 : 1;
}

}  // namespace

std::string pastedText(const std::string& bytes) {
    // Stands for a malformed byte: it has no transliteration.
    constexpr char32_t NOT_A_CHARACTER = 0xFFFD;
    std::u32string text;
    text.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        const uint8_t b = static_cast<uint8_t>(bytes[i]);
        if (b == ESC_BYTE) {
            i += pastedEscapeLength(bytes, i);
        } else if (b == '\r' || b == '\n') {
            text.push_back(U'\r');
            i += b == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n' ? 2 : 1;
        } else if (b < 0x80) {
            if (b == '\t' || (b >= 0x20 && b != DEL_BYTE)) text.push_back(b);
            ++i;
        } else {
            char32_t cp = 0;
            size_t length = 0;
            const Utf8Read read = readUtf8(bytes, i, cp, length);
            if (read == Utf8Read::CHARACTER) {
                if (cp >= 0xA0) text.push_back(cp);  // 80h..9Fh are control characters too
                i += length;
            } else {
                text.push_back(NOT_A_CHARACTER);
                i = read == Utf8Read::NEED_MORE ? bytes.size() : i + length;
            }
        }
    }
    std::string typed;
    typed.reserve(text.size());
    for (const char32_t c : interchange::toNfc(text)) {
        if (c == U'\r' || c == U'\t')
            typed.push_back(static_cast<char>(c));
        else
            (void)interchange::appendTypeable(c, typed);
    }
    return typed;
}

TerminalKeyDecoder::TerminalKeyDecoder(KeyDecoderOptions options) : options_(options) {}

void TerminalKeyDecoder::addSequence(const std::string& bytes, KeyStroke key) {
    if (bytes.size() < 2 || bytes.size() > KEY_SEQUENCE_MAX || static_cast<uint8_t>(bytes[0]) != ESC_BYTE) return;
    for (Learned& l : learned_)
        if (l.bytes == bytes) {
            l.key = key;
            return;
        }
    learned_.push_back(Learned{bytes, key});
}

void TerminalKeyDecoder::feed(const uint8_t* bytes, size_t count, uint64_t nowMs) {
    // Bytes that waited past the delay were complete on their own (a lone
    // Esc), whatever arrives now.
    settleAfterDelay(nowMs);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t c = bytes[i];
        if (inPaste_) {
            pasteByte(c);
            continue;
        }
        if (skipping_) {
            // The rest of an overlong sequence, up to and with its final byte.
            if (c >= 0x20 && c <= 0x3F) continue;
            skipping_ = false;
            if (c >= 0x40 && c <= 0x7E) continue;
        }
        pending_.push_back(static_cast<char>(c));
        drain();
    }
    lastByteMs_ = nowMs;
}

void TerminalKeyDecoder::feed(const std::string& bytes, uint64_t nowMs) {
    feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), nowMs);
}

void TerminalKeyDecoder::tick(uint64_t nowMs) {
    if (inPaste_ && nowMs - lastByteMs_ >= PASTE_STALL_MS) endPaste(pasteBytes_.size());
    settleAfterDelay(nowMs);
}

void TerminalKeyDecoder::settleAfterDelay(uint64_t nowMs) {
    if (nowMs - lastByteMs_ < ESC_DELAY_MS) return;
    skipping_ = false;
    if (!pending_.empty()) settle();
}

int TerminalKeyDecoder::msUntilTimeout(uint64_t nowMs) const {
    if (pending_.empty() && !inPaste_) return -1;
    const uint64_t due = lastByteMs_ + (inPaste_ ? PASTE_STALL_MS : ESC_DELAY_MS);
    return nowMs >= due ? 0 : static_cast<int>(due - nowMs);
}

bool TerminalKeyDecoder::takeKey(KeyStroke& key) {
    if (keys_.empty()) return false;
    key = keys_.front();
    keys_.pop_front();
    pasteTaken_ = false;
    takenPaste_.clear();
    if (isPasteKeyStroke(key) && !pastes_.empty()) {
        takenPaste_ = std::move(pastes_.front());
        pastes_.pop_front();
        pasteTaken_ = true;
    }
    return true;
}

bool TerminalKeyDecoder::takePastedText(std::string& text) {
    if (!pasteTaken_) return false;
    text = std::move(takenPaste_);
    takenPaste_.clear();
    pasteTaken_ = false;
    return true;
}

bool TerminalKeyDecoder::takeAnswer(TerminalAnswer& answer) {
    if (answers_.empty()) return false;
    answer = std::move(answers_.front());
    answers_.pop_front();
    return true;
}

void TerminalKeyDecoder::dropTypedKeys() {
    keys_.erase(std::remove_if(keys_.begin(), keys_.end(), [](KeyStroke k) { return !isPasteKeyStroke(k); }),
                keys_.end());
}

void TerminalKeyDecoder::clear() {
    skipping_ = false;
    pending_.clear();
    keys_.clear();
    inPaste_ = false;
    pasteBytes_.clear();
    pasteTail_.clear();
    pasteSeen_ = 0;
    pastes_.clear();
    takenPaste_.clear();
    pasteTaken_ = false;
    answers_.clear();
}

void TerminalKeyDecoder::pasteByte(uint8_t c) {
    ++pasteSeen_;
    if (pasteBytes_.size() < PASTE_BYTES_MAX + PASTE_END_LENGTH) pasteBytes_.push_back(static_cast<char>(c));
    pasteTail_.push_back(static_cast<char>(c));
    if (pasteTail_.size() > PASTE_END_LENGTH) pasteTail_.erase(0, 1);
    if (pasteTail_ != PASTE_END) return;
    // Whole: the text is what came before the end, as much as was kept.
    endPaste(pasteSeen_ - PASTE_END_LENGTH);
}

void TerminalKeyDecoder::endPaste(size_t textBytes) {
    pasteBytes_.resize(std::min({pasteBytes_.size(), textBytes, PASTE_BYTES_MAX}));
    pastes_.push_back(pastedText(pasteBytes_));
    keys_.push_back(PASTE_KEYSTROKE);
    inPaste_ = false;
    pasteBytes_.clear();
    pasteTail_.clear();
    pasteSeen_ = 0;
}

void TerminalKeyDecoder::drain() {
    while (!pending_.empty()) {
        // The terminal's own sequences first, the longest that matches.
        const Learned* match = nullptr;
        bool longer = false;
        for (const Learned& l : learned_) {
            if (pending_.size() >= l.bytes.size()) {
                if (pending_.compare(0, l.bytes.size(), l.bytes) == 0 && (!match || l.bytes.size() > match->bytes.size()))
                    match = &l;
            } else if (l.bytes.compare(0, pending_.size(), pending_) == 0) {
                longer = true;
            }
        }
        if (longer) return;  // may still become one of them
        Step s;
        if (match) {
            s = keyStep(match->bytes.size(), match->key);
        } else {
            s = parseFront(pending_, options_);
            if (s.needMore) return;
        }
        if (s.consumed == 0) s.consumed = 1;  // always make progress
        if (s.hasKey) keys_.push_back(s.key);
        if (s.answer) answers_.push_back(TerminalAnswer{s.answerKind, std::move(s.answerText)});
        for (const char t : s.typed) {
            const uint8_t byte = static_cast<uint8_t>(t);
            keys_.push_back(byte < 0x80 ? characterKey(byte) : KeyStroke{byte, 0});
        }
        pending_.erase(0, s.consumed);
        if (s.overflow) skipping_ = true;
        if (s.pasteStart) {
            // What follows is the paste's, up to its end, whatever it holds.
            inPaste_ = true;
            std::string rest;
            rest.swap(pending_);
            size_t used = 0;
            while (used < rest.size() && inPaste_) pasteByte(static_cast<uint8_t>(rest[used++]));
            pending_ = rest.substr(used);
        }
    }
}

void TerminalKeyDecoder::settle() {
    // Nothing more came: an Esc with nothing usable after it is the Esc key,
    // and any other unfinished sequence is dropped.
    while (!pending_.empty()) {
        const uint8_t first = static_cast<uint8_t>(pending_[0]);
        if (first == ESC_BYTE && (pending_.size() == 1 || static_cast<uint8_t>(pending_[1]) == ESC_BYTE)) {
            keys_.push_back(ESC_KEY);
            pending_.erase(0, 1);
        } else if (first >= 0x80 && !options_.utf8) {
            // A Meta key that could have begun a UTF-8 character, and did not.
            const Step s = metaByte(first);
            if (s.hasKey) keys_.push_back(s.key);
            pending_.erase(0, 1);
        } else {
            pending_.clear();
            break;
        }
        drain();
    }
}

}  // namespace host
