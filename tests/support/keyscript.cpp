/*
 * Turns key scripts, text with bracketed tokens, into a list of items and queues them on a
 * headless backend. The text parser walks the script and hands what stands between angle brackets
 * to the token parser, which calls the text parser again when a token repeats plain text. Parsing
 * touches no backend, so a caller can check the error before anything is queued.
 */
#include "support/keyscript.h"

#include <cctype>
#include <cstdlib>
#include <map>

#include "platform/pckeys.h"

namespace testsupport {

namespace {

using host::KeyStroke;
namespace scan = host::scan;

// The table is built on the first call and kept for the whole run, so the returned reference stays
// valid.
const std::map<std::string, KeyStroke>& namedKeys() {
    static const std::map<std::string, KeyStroke> keys = [] {
        std::map<std::string, KeyStroke> m;
        m["Esc"] = {0x1B, scan::ESC};
        m["Enter"] = {0x0D, scan::ENTER};
        m["Tab"] = {0x09, scan::TAB};
        m["S-Tab"] = host::extendedKey(scan::TAB);
        m["BS"] = {0x08, scan::BACKSPACE};
        m["C-BS"] = {0x7F, scan::BACKSPACE};
        m["Space"] = {0x20, scan::SPACE};
        m["Del"] = host::extendedKey(scan::DEL);
        m["Ins"] = host::extendedKey(scan::INS);
        m["Home"] = host::extendedKey(scan::HOME);
        m["End"] = host::extendedKey(scan::END);
        m["PgUp"] = host::extendedKey(scan::PGUP);
        m["PgDn"] = host::extendedKey(scan::PGDN);
        m["Up"] = host::extendedKey(scan::UP);
        m["Down"] = host::extendedKey(scan::DOWN);
        m["Left"] = host::extendedKey(scan::LEFT);
        m["Right"] = host::extendedKey(scan::RIGHT);
        m["C-Left"] = host::extendedKey(scan::CTRL_LEFT);
        m["C-Right"] = host::extendedKey(scan::CTRL_RIGHT);
        m["C-Home"] = host::extendedKey(scan::CTRL_HOME);
        m["C-End"] = host::extendedKey(scan::CTRL_END);
        m["C-PgUp"] = host::extendedKey(scan::CTRL_PGUP);
        m["C-PgDn"] = host::extendedKey(scan::CTRL_PGDN);
        // A bare '<' opens a token in parseText, so a literal one has to be written <lt>.
        m["lt"] = host::characterKey('<');
        for (int i = 0; i < 10; ++i) {
            const std::string n = std::to_string(i + 1);
            m["F" + n] = host::extendedKey(static_cast<uint8_t>(scan::F1 + i));
            m["S-F" + n] = host::extendedKey(static_cast<uint8_t>(scan::SHIFT_F1 + i));
            m["C-F" + n] = host::extendedKey(static_cast<uint8_t>(scan::CTRL_F1 + i));
            m["A-F" + n] = host::extendedKey(static_cast<uint8_t>(scan::ALT_F1 + i));
        }
        for (char c = 'a'; c <= 'z'; ++c) {
            m[std::string("A-") + c] = host::extendedKey(scan::altLetter(c));
            // Control letters carry the characters 1 to 26: C-c gives 'c' - 'a' + 1 = 3, with the
            // scan code that A-c also uses.
            m[std::string("C-") + c] = {static_cast<uint8_t>(c - 'a' + 1), scan::altLetter(c)};
        }
        for (int d = 0; d <= 9; ++d) {
            // Alt+1..Alt+9 are 78h..80h, Alt+0 is 81h.
            const uint8_t code = d == 0 ? 0x81 : static_cast<uint8_t>(scan::ALT_1 + d - 1);
            m["A-" + std::to_string(d)] = host::extendedKey(code);
        }
        return m;
    }();
    return keys;
}

// Declared ahead because the two parsers call each other.
bool parseToken(const std::string& token, std::vector<ScriptItem>& out, std::string* error);

// Appends to out and stops at the first error; items parsed before it stay in out. The error
// pointer may be null.
bool parseText(const std::string& script, std::vector<ScriptItem>& out, std::string* error) {
    size_t i = 0;
    while (i < script.size()) {
        const char c = script[i];
        // Tested before the general '<' case, which would look the whole token up as a key name
        // and fail.
        if (script.compare(i, 7, "<paste:") == 0) {
            // The first '>' ends the paste, so pasted text has to spell that character \x3E.
            const size_t close = script.find('>', i + 7);
            if (close == std::string::npos) {
                if (error) *error = "unclosed <paste: at " + std::to_string(i);
                return false;
            }
            // unescapeText insists on this flag; a paste has no use for it.
            bool newline = false;
            out.push_back({{0, 0}, false, true, unescapeText(script.substr(i + 7, close - i - 7), newline)});
            i = close + 1;
            continue;
        }
        if (c == '<') {
            const size_t close = script.find('>', i + 1);
            if (close == std::string::npos) {
                if (error) *error = "unclosed '<' at " + std::to_string(i);
                return false;
            }
            if (!parseToken(script.substr(i + 1, close - i - 1), out, error)) return false;
            i = close + 1;
            continue;
        }
        if (c == '\n' || c == '\r') {  // line breaks only lay a script out
            ++i;
            continue;
        }
        out.push_back({host::characterKey(static_cast<uint8_t>(c)), false, false, {}});
        ++i;
    }
    return true;
}

// Tries the checkpoint, the key names, a hex byte and a repetition, in that order.
bool parseToken(const std::string& token, std::vector<ScriptItem>& out, std::string* error) {
    if (token == "snap") {
        out.push_back({{0, 0}, true, false, {}});
        return true;
    }
    const auto& keys = namedKeys();
    if (auto it = keys.find(token); it != keys.end()) {
        out.push_back({it->second, false, false, {}});
        return true;
    }
    // Must come before the repetition: 0x41 would otherwise read as zero copies of the text 41.
    if (token.size() == 4 && token[0] == '0' && token[1] == 'x' && std::isxdigit(static_cast<unsigned char>(token[2])) &&
        std::isxdigit(static_cast<unsigned char>(token[3]))) {
        const uint8_t byte = static_cast<uint8_t>(std::strtoul(token.c_str() + 2, nullptr, 16));
        out.push_back({{byte, 0}, false, false, {}});
        return true;
    }
    // Repetition: <5xDown> repeats a named key; <3xab> repeats text.
    size_t digits = 0;
    while (digits < token.size() && std::isdigit(static_cast<unsigned char>(token[digits]))) ++digits;
    // Needs a count, an 'x' and a body that is not empty, so <5x> is an unknown key.
    if (digits > 0 && digits < token.size() && token[digits] == 'x' && digits + 1 < token.size()) {
        const int count = std::atoi(token.substr(0, digits).c_str());
        const std::string body = token.substr(digits + 1);
        // Parsed once and then copied, so a body that fails adds nothing to out.
        std::vector<ScriptItem> once;
        // Key names win over text: <3xUp> presses Up three times, while <3xab> types ababab. A hex
        // byte is not recognised here, so <2x0x41> types the characters 0x41 twice.
        if (keys.count(body) || body == "snap") {
            if (!parseToken(body, once, error)) return false;
        } else if (!parseText(body, once, error)) {
            return false;
        }
        for (int n = 0; n < count; ++n) out.insert(out.end(), once.begin(), once.end());
        return true;
    }
    if (error) *error = "unknown key <" + token + ">";
    return false;
}

}  // namespace

std::string unescapeText(const std::string& line, bool& newline) {
    std::string out;
    // Stays true unless the line ends in a lone backslash, which is dropped. A doubled backslash
    // at the end is an ordinary escape and leaves it true.
    newline = true;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '\\') {
            out.push_back(line[i]);
            continue;
        }
        if (i + 1 == line.size()) {
            newline = false;
            break;
        }
        const char e = line[++i];
        if (e == 'r') out.push_back('\r');
        else if (e == 'n') out.push_back('\n');
        else if (e == 't') out.push_back('\t');
        else if (e == '\\') out.push_back('\\');
        else if (e == 'x' && i + 2 < line.size()) {
            const std::string hex = line.substr(i + 1, 2);
            out.push_back(static_cast<char>(std::strtoul(hex.c_str(), nullptr, 16)));
            // Steps over both digits, so \x41b gives A and then b.
            i += 2;
        } else {
            // An unknown escape loses only its backslash, as does \x with fewer than two
            // characters after it: \x4 gives x4.
            out.push_back(e);
        }
    }
    return out;
}

// The parser's result is not passed on: a bad script still returns the items before the fault, so
// only the error text, cleared first, tells failure from success.
std::vector<ScriptItem> parseKeyScript(const std::string& script, std::string* error) {
    std::vector<ScriptItem> out;
    if (error) error->clear();
    parseText(script, out, error);
    return out;
}

void pushScript(host::HeadlessBackend& backend, const std::vector<ScriptItem>& items) {
    for (const ScriptItem& item : items) {
        // The flags are tested before the key, since checkpoints and pastes carry only a zero
        // filler there.
        if (item.checkpoint)
            backend.pushCheckpoint();
        else if (item.isPaste)
            backend.pushPaste(item.paste);
        else
            backend.pushKey(item.key);
    }
}

}  // namespace testsupport
