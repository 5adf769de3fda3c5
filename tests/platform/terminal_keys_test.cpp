// The terminal key decoder: what terminals send for each key, and the PC
// keystroke that must come out of it.
#include "platform/terminal_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/pckeys.h"

namespace {

using host::KeyStroke;
using host::TerminalKeyDecoder;
namespace scan = host::scan;

std::string describe(const std::vector<KeyStroke>& keys) {
    std::string s;
    for (const KeyStroke& k : keys) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "(%02X,%02X)", k.character, k.scan);
        s += buf;
    }
    return s.empty() ? "(none)" : s;
}

std::string printable(const std::string& bytes) {
    std::string s;
    for (unsigned char c : bytes) {
        char buf[8];
        if (c == 0x1B)
            s += "\\e";
        else if (c < 0x20 || c >= 0x7F) {
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            s += buf;
        } else
            s.push_back(static_cast<char>(c));
    }
    return s;
}

std::vector<KeyStroke> takeAll(TerminalKeyDecoder& d) {
    std::vector<KeyStroke> out;
    KeyStroke k;
    while (d.takeKey(k)) out.push_back(k);
    return out;
}

// Feeds the bytes in one read, then lets the Esc delay pass.
std::vector<KeyStroke> decode(const std::string& bytes, host::KeyDecoderOptions options = {}) {
    TerminalKeyDecoder d(options);
    d.feed(bytes, 1000);
    d.tick(1000 + host::ESC_DELAY_MS);
    return takeAll(d);
}

KeyStroke ext(uint8_t scanCode) { return host::extendedKey(scanCode); }

// The keystrokes of ASCII text typed key by key.
std::vector<KeyStroke> typed(const std::string& text) {
    std::vector<KeyStroke> keys;
    for (const char c : text) keys.push_back(host::characterKey(static_cast<uint8_t>(c)));
    return keys;
}
KeyStroke fkey(uint8_t base, int n) { return host::extendedKey(static_cast<uint8_t>(base + n - 1)); }

struct Case {
    const char* bytes;
    std::vector<KeyStroke> keys;
};

void checkTable(const std::vector<Case>& cases, host::KeyDecoderOptions options = {}) {
    for (const Case& c : cases)
        EXPECT_EQ(describe(decode(c.bytes, options)), describe(c.keys)) << "bytes " << printable(c.bytes);
}

TEST(TerminalKeys, CharactersAndControlKeys) {
    checkTable({
        {"a", {{'a', 0x1E}}},
        {"Z", {{'Z', 0x2C}}},
        {" ", {{' ', scan::SPACE}}},
        {"~", {{'~', 0x29}}},
        // Raw mode lets Ctrl-C, Ctrl-Z, Ctrl-S and Ctrl-Q through as characters.
        {"\x03", {{0x03, 0x2E}}},
        {"\x1A", {{0x1A, 0x2C}}},
        {"\x13", {{0x13, 0x1F}}},
        {"\x11", {{0x11, 0x10}}},
        {"\r", {{0x0D, scan::ENTER}}},
        {"\t", {{0x09, scan::TAB}}},
        // Backspace whether the terminal sends BS or DEL.
        {"\x7F", {{0x08, scan::BACKSPACE}}},
        {"\x08", {{0x08, scan::BACKSPACE}}},
        {"ab", {{'a', 0x1E}, {'b', 0x30}}},
    });
}

TEST(TerminalKeys, CursorAndEditingKeys) {
    checkTable({
        {"\x1B[A", {ext(scan::UP)}},          {"\x1BOA", {ext(scan::UP)}},
        {"\x1B[B", {ext(scan::DOWN)}},        {"\x1BOB", {ext(scan::DOWN)}},
        {"\x1B[C", {ext(scan::RIGHT)}},       {"\x1BOC", {ext(scan::RIGHT)}},
        {"\x1B[D", {ext(scan::LEFT)}},        {"\x1BOD", {ext(scan::LEFT)}},
        {"\x1B[H", {ext(scan::HOME)}},        {"\x1BOH", {ext(scan::HOME)}},
        {"\x1B[1~", {ext(scan::HOME)}},       {"\x1B[7~", {ext(scan::HOME)}},
        {"\x1B[F", {ext(scan::END)}},         {"\x1BOF", {ext(scan::END)}},
        {"\x1B[4~", {ext(scan::END)}},        {"\x1B[8~", {ext(scan::END)}},
        {"\x1B[5~", {ext(scan::PGUP)}},       {"\x1B[6~", {ext(scan::PGDN)}},
        {"\x1B[2~", {ext(scan::INS)}},        {"\x1B[3~", {ext(scan::DEL)}},
        {"\x1B[Z", {ext(scan::TAB)}},         // Shift-Tab
        // Shift leaves the PC's cursor keys as they are.
        {"\x1B[1;2A", {ext(scan::UP)}},       {"\x1B[1;2D", {ext(scan::LEFT)}},
        {"\x1B[a", {ext(scan::UP)}},          {"\x1B[3;2~", {ext(scan::DEL)}},
        {"\x1B[2$", {ext(scan::INS)}},
        // Ctrl with the keys that have PC codes.
        {"\x1B[1;5D", {ext(scan::CTRL_LEFT)}},  {"\x1B[1;5C", {ext(scan::CTRL_RIGHT)}},
        {"\x1BOd", {ext(scan::CTRL_LEFT)}},     {"\x1BOc", {ext(scan::CTRL_RIGHT)}},
        {"\x1B[1;6D", {ext(scan::CTRL_LEFT)}},  // Ctrl+Shift counts as Ctrl
        {"\x1B[1;5H", {ext(scan::CTRL_HOME)}},  {"\x1B[7^", {ext(scan::CTRL_HOME)}},
        {"\x1B[1;5F", {ext(scan::CTRL_END)}},   {"\x1B[8^", {ext(scan::CTRL_END)}},
        {"\x1B[4;5~", {ext(scan::CTRL_END)}},
        {"\x1B[5;5~", {ext(scan::CTRL_PGUP)}},  {"\x1B[6;5~", {ext(scan::CTRL_PGDN)}},
        {"\x1B[5^", {ext(scan::CTRL_PGUP)}},
        // Combinations the PC keyboard has no code for give no key.
        {"\x1B[1;5A", {}}, {"\x1B[1;5B", {}}, {"\x1B[1;3D", {}}, {"\x1B[3;5~", {}}, {"\x1BOa", {}},
        {"\x1B[E", {}},
    });
}

TEST(TerminalKeys, FunctionKeysWithModifiers) {
    checkTable({
        {"\x1BOP", {fkey(scan::F1, 1)}},        {"\x1BOS", {fkey(scan::F1, 4)}},
        {"\x1B[11~", {fkey(scan::F1, 1)}},      {"\x1B[14~", {fkey(scan::F1, 4)}},
        {"\x1B[[A", {fkey(scan::F1, 1)}},       {"\x1B[[E", {fkey(scan::F1, 5)}},
        {"\x1B[15~", {fkey(scan::F1, 5)}},      {"\x1B[17~", {fkey(scan::F1, 6)}},
        {"\x1B[18~", {fkey(scan::F1, 7)}},      {"\x1B[19~", {fkey(scan::F1, 8)}},
        {"\x1B[20~", {fkey(scan::F1, 9)}},      {"\x1B[21~", {fkey(scan::F1, 10)}},
        {"\x1B[1;2P", {fkey(scan::SHIFT_F1, 1)}}, {"\x1BO2Q", {fkey(scan::SHIFT_F1, 2)}},
        {"\x1B[15;2~", {fkey(scan::SHIFT_F1, 5)}}, {"\x1B[21;2~", {fkey(scan::SHIFT_F1, 10)}},
        {"\x1B[25~", {fkey(scan::SHIFT_F1, 3)}}, {"\x1B[34~", {fkey(scan::SHIFT_F1, 10)}},
        {"\x1B[1;5P", {fkey(scan::CTRL_F1, 1)}},  {"\x1B[21;5~", {fkey(scan::CTRL_F1, 10)}},
        {"\x1B[11^", {fkey(scan::CTRL_F1, 1)}},   {"\x1B[1;6Q", {fkey(scan::CTRL_F1, 2)}},
        {"\x1B[1;3P", {fkey(scan::ALT_F1, 1)}},   {"\x1B[21;3~", {fkey(scan::ALT_F1, 10)}},
        {"\x1B[1;9S", {fkey(scan::ALT_F1, 4)}},   // Meta
        {"\x1B[1;7R", {fkey(scan::ALT_F1, 3)}},   // the BIOS puts Alt before Ctrl
        {"\x1B\x1B[11~", {fkey(scan::ALT_F1, 1)}},  // Esc prefix
        {"\x1B\x1BOP", {fkey(scan::ALT_F1, 1)}},
        // F11 and F12 have no key here.
        {"\x1B[23~", {}}, {"\x1B[24~", {}}, {"\x1B[24;2~", {}},
    });
    host::KeyDecoderOptions vt220;
    vt220.vt220ShiftedFunctionKeys = true;
    checkTable({{"\x1B[23~", {fkey(scan::SHIFT_F1, 1)}},
                {"\x1B[24~", {fkey(scan::SHIFT_F1, 2)}},
                {"\x1B[23^", {fkey(scan::CTRL_F1, 1)}}},
               vt220);
}

TEST(TerminalKeys, AltKeys) {
    checkTable({
        {"\x1Bq", {ext(0x10)}},  {"\x1BQ", {ext(0x10)}},  {"\x1Bm", {ext(0x32)}},
        {"\x1Bu", {ext(0x16)}},  {"\x1Bz", {ext(0x2C)}},
        {"\x1B" "3", {ext(scan::ALT_3)}}, {"\x1B#", {ext(scan::ALT_3)}},  // the key marked 3 and #
        {"\x1B" "1", {ext(scan::ALT_1)}}, {"\x1B" "0", {ext(0x81)}},
        {"\x1B-", {ext(0x82)}},           {"\x1B=", {ext(0x83)}},
        {"\x1B.", {}}, {"\x1B\r", {}}, {"\x1B\x7F", {}}, {"\x1B\xC3\xA9", {}},
    });
    // Without UTF-8 the eighth bit is Meta.
    host::KeyDecoderOptions meta;
    meta.utf8 = false;
    checkTable({{"\xE1", {ext(0x1E)}}, {"\xB3", {ext(scan::ALT_3)}}, {"\x8D", {}}, {"\xE1\xE1", {ext(0x1E), ext(0x1E)}},
                {"\xC3x", {ext(0x2E), {'x', 0x2D}}}, {"\xC3", {ext(0x2E)}}},
               meta);
}

TEST(TerminalKeys, Utf8CharactersStayCharactersWithoutUtf8Locale) {
    // In a C locale the terminal still sends UTF-8: é is é, not Alt+C
    // followed by Alt+0, and a character Write mode cannot type is its
    // transliteration.
    host::KeyDecoderOptions meta;
    meta.utf8 = false;
    checkTable({{"\xC3\xA9", {{0x82, 0}}}, {"\xC3\xB1x", {{0xA4, 0}, {'x', 0x2D}}}, {"\xE2\x82\xAC", typed("EUR")},
                {"\x1B\xC3\xA9x", {{'x', 0x2D}}}},
               meta);
    // Its bytes may come in two reads.
    TerminalKeyDecoder split(meta);
    split.feed("\xC3", 0);
    EXPECT_FALSE(split.hasKey());
    split.feed("\xA9", 20);
    split.tick(200);
    EXPECT_EQ(describe(takeAll(split)), describe({{0x82, 0}}));
}

TEST(TerminalKeys, KeysReportedByCode) {
    // CSI u and modifyOtherKeys: the forms where Ctrl+Backspace is its own key.
    checkTable({
        {"\x1B[127;5u", {{0x7F, scan::BACKSPACE}}},
        {"\x1B[27;5;127~", {{0x7F, scan::BACKSPACE}}},
        {"\x1B[8;5u", {{0x7F, scan::BACKSPACE}}},
        {"\x1B[127u", {{0x08, scan::BACKSPACE}}},
        {"\x1B[9;2u", {ext(scan::TAB)}},
        {"\x1B[13;5u", {{0x0A, scan::ENTER}}},
        {"\x1B[97;3u", {ext(0x1E)}},
        {"\x1B[97;5u", {{0x01, 0x1E}}},
        {"\x1B[27;2;97~", {{'A', 0x1E}}},
        {"\x1B[233u", {{0x82, 0}}},
        {"\x1B[8364u", typed("EUR")},
        {"\x1B[27u", {{0x1B, scan::ESC}}},
        {"\x1B[32;5u", {{' ', scan::SPACE}}},   // Ctrl+Space types a space on the PC
        {"\x1B[50;5u", {{0x00, 0x03}}},         // Ctrl+2 is NUL
        {"\x1B[9;3u", {}},
    });
}

TEST(TerminalKeys, Utf8CharactersOfCodePage437) {
    checkTable({
        {"\xC3\xA9", {{0x82, 0}}},        // é
        {"\xC3\xB1", {{0xA4, 0}}},        // ñ
        {"\xC2\xA3", {{0x9C, 0}}},        // £
        // Characters Write mode cannot type come as their transliteration,
        // never as nothing, whether the code page has them (ß, °) or not.
        {"\xC3\x9F", typed("ss")},
        {"\xC2\xB0", typed("deg")},
        {"\xE2\x80\x99", typed("'")},     // ’
        {"\xE2\x80\x94", typed("--")},    // —
        {"\xE2\x82\xAC", typed("EUR")},   // €
        {"\xE4\xB8\xAD", typed("?")},     // a CJK character
        {"\xF0\x9F\x98\x80", typed("?")}, // an emoji
        {"\xE2\x98\xBA", typed("?")},     // the smiley would be Ctrl-A: never a control key
        {"\xE2\x8C\x82", typed("?")},     // the house would be DEL
        // Malformed UTF-8 never turns into a key; what follows still counts.
        {"\xA9", {}},
        {"\xC3(", {{'(', 0x0A}}},
        {"\xC0\xAF", {}},
        {"\xED\xA0\x80", {}},
        {"\xF5\x80\x80\x80", {}},
        {"\xC3\xA9\xC3\xA9", {{0x82, 0}, {0x82, 0}}},
    });
}

TEST(TerminalKeys, UnknownAndMalformedSequencesGiveNoKey) {
    checkTable({
        {"\x1B[?1;2c", {}},          // a device attributes reply
        {"\x1B[<0;10;5M", {}},       // a mouse report
        {"\x1B[99~", {}},
        {"\x1B[1;2;3;4;5A", {}},
        {"\x1B[2 q", {}},            // an intermediate byte
        {"\x1B[3A", {}},
        {"\x1B[[Z", {}},
        {"\x1BO~", {}},
        {"\x1B[I", {}},              // focus in
        // A sequence cut short by the start of the next one: only the next.
        {"\x1B[1;5\x1B[B", {ext(scan::DOWN)}},
        {"\x1B[1\rx", {{0x0D, scan::ENTER}, {'x', 0x2D}}},
        {"\x1BO\x1B[A", {ext(scan::UP)}},
    });
}

TEST(TerminalKeys, OverlongSequenceIsSkippedWhole) {
    // Sixty parameter digits: nothing of it may come out as typed digits.
    const std::string garbage = "\x1B[" + std::string(60, '1') + "A";
    EXPECT_EQ(describe(decode(garbage + "x")), describe({{'x', 0x2D}}));
}

TEST(TerminalKeys, SequencesSplitAcrossReadsAreJoined) {
    const std::vector<std::pair<std::string, std::string>> splits = {
        {"\x1B", "[A"}, {"\x1B[", "1;5D"}, {"\x1B[1;", "5D"}, {"\x1B[15", ";2~"}, {"\x1BO", "P"},
        {"\xC3", "\xA9"}, {"\xE2\x96", "\x91"}, {"\x1B\x1B", "[11~"}, {"\x1B[[", "A"},
    };
    for (const auto& [first, second] : splits) {
        TerminalKeyDecoder whole, split;
        whole.feed(first + second, 0);
        split.feed(first, 0);
        EXPECT_TRUE(split.waiting()) << printable(first);
        EXPECT_FALSE(split.hasKey()) << printable(first);
        split.feed(second, 20);  // well inside the Esc delay
        split.tick(200);
        whole.tick(200);
        const auto expected = takeAll(whole);
        EXPECT_EQ(expected.size(), 1u) << printable(first + second);
        EXPECT_EQ(describe(takeAll(split)), describe(expected)) << printable(first) << " | " << printable(second);
    }
}

TEST(TerminalKeys, LoneEscCountsAfterTheDelay) {
    TerminalKeyDecoder d;
    d.feed("\x1B", 100);
    EXPECT_EQ(d.msUntilTimeout(100), static_cast<int>(host::ESC_DELAY_MS));
    d.tick(100 + host::ESC_DELAY_MS - 1);
    EXPECT_FALSE(d.hasKey());
    EXPECT_EQ(d.msUntilTimeout(100 + host::ESC_DELAY_MS - 1), 1);
    d.tick(100 + host::ESC_DELAY_MS);
    EXPECT_EQ(describe(takeAll(d)), describe({{0x1B, scan::ESC}}));
    EXPECT_EQ(d.msUntilTimeout(1000), -1);

    // Esc, then a letter after the delay: two keys, not Alt+letter.
    TerminalKeyDecoder late;
    late.feed("\x1B", 0);
    late.feed("a", host::ESC_DELAY_MS + 10);
    EXPECT_EQ(describe(takeAll(late)), describe({{0x1B, scan::ESC}, {'a', 0x1E}}));

    // Inside the delay it is Alt+letter.
    TerminalKeyDecoder quick;
    quick.feed("\x1B", 0);
    quick.feed("a", 10);
    EXPECT_EQ(describe(takeAll(quick)), describe({ext(0x1E)}));

    // Esc pressed twice; Esc then a cursor key.
    EXPECT_EQ(describe(decode("\x1B\x1B")), describe({{0x1B, scan::ESC}, {0x1B, scan::ESC}}));
    EXPECT_EQ(describe(decode("\x1B\x1Bx")), describe({{0x1B, scan::ESC}, ext(0x2D)}));
}

TEST(TerminalKeys, TruncatedSequenceAtTimeoutGivesNothing) {
    for (const char* cut : {"\x1B[", "\x1B[1;5", "\x1BO", "\x1B[[", "\x1B\x1B[", "\xE2\x96"}) {
        TerminalKeyDecoder d;
        d.feed(cut, 0);
        d.tick(host::ESC_DELAY_MS);
        EXPECT_FALSE(d.waiting()) << printable(cut);
        d.feed("A", 500);  // the next key stands on its own
        const auto keys = takeAll(d);
        const bool escFirst = std::string(cut).rfind("\x1B\x1B", 0) == 0;
        std::vector<KeyStroke> expected;
        if (escFirst) expected.push_back({0x1B, scan::ESC});
        expected.push_back({'A', 0x1E});
        EXPECT_EQ(describe(keys), describe(expected)) << printable(cut);
    }
}

TEST(TerminalKeys, LearnedSequencesComeFirst) {
    TerminalKeyDecoder d;
    d.addSequence("\x1BOw", host::extendedKey(scan::HOME));        // keypad 7 as Home
    d.addSequence("\x1B[1;5D", host::extendedKey(scan::CTRL_LEFT));  // the same as built in
    d.addSequence("x", host::extendedKey(scan::DEL));               // not a sequence: ignored
    d.feed("\x1BOw", 0);
    d.feed("\x1B[1;", 1);
    d.feed("5Dx", 2);
    EXPECT_EQ(describe(takeAll(d)), describe({ext(scan::HOME), ext(scan::CTRL_LEFT), {'x', 0x2D}}));
}

std::string printableText(const std::string& text) { return printable(text); }

// A paste's keystroke and the text that came with it.
struct Decoded {
    std::vector<KeyStroke> keys;
    std::vector<std::string> pastes;
};

Decoded takeAllWithPastes(TerminalKeyDecoder& d) {
    Decoded out;
    KeyStroke k;
    while (d.takeKey(k)) {
        out.keys.push_back(k);
        std::string text;
        if (d.takePastedText(text)) out.pastes.push_back(text);
    }
    return out;
}

TEST(TerminalKeys, PasteIsOneKeystrokeWithItsText) {
    // Nothing inside is a key: not the Esc of an arrow, not Alt+H, not
    // Ctrl-C; keys before and after stay keys.
    TerminalKeyDecoder d;
    d.feed("a\x1B[200~one\x1B[A\x1BH\x03two\x1B[201~b", 0);
    const Decoded got = takeAllWithPastes(d);
    EXPECT_EQ(describe(got.keys), describe({{'a', 0x1E}, host::PASTE_KEYSTROKE, {'b', 0x30}}));
    ASSERT_EQ(got.pastes.size(), 1u);
    EXPECT_EQ(got.pastes[0], "onetwo");

    // Esc the moment before a paste is Esc, and the paste stays a paste.
    TerminalKeyDecoder escFirst;
    escFirst.feed("\x1B\x1B[200~q\x1B[201~", 0);
    const Decoded afterEsc = takeAllWithPastes(escFirst);
    EXPECT_EQ(describe(afterEsc.keys), describe({{0x1B, scan::ESC}, host::PASTE_KEYSTROKE}));
    EXPECT_EQ(afterEsc.pastes, std::vector<std::string>{"q"});

    // A key that is no paste has no text.
    std::string text;
    d.feed("x", 10);
    KeyStroke k;
    ASSERT_TRUE(d.takeKey(k));
    EXPECT_FALSE(d.takePastedText(text));
}

TEST(TerminalKeys, PasteArrivingInPiecesWaitsForItsEnd) {
    // The marks and the text split anywhere; once the start mark is in,
    // pauses far longer than the Esc delay (but short of a stall) change
    // nothing: one paste, whole, when its end comes.
    const std::string start = "\x1B[200~";
    const std::string paste = start + "line one\r\nEsc\x1B here\x1B[201~";
    for (size_t cut = 1; cut < paste.size(); ++cut) {
        TerminalKeyDecoder d;
        d.feed(paste.substr(0, cut), 0);
        const uint64_t later = cut < start.size() ? 10 : host::PASTE_STALL_MS - 20;
        d.tick(later);
        EXPECT_FALSE(d.hasKey()) << "cut at " << cut;
        if (cut >= start.size()) {
            EXPECT_EQ(d.msUntilTimeout(later), 20) << "only the stall's timer runs inside a paste, cut at " << cut;
        }
        d.feed(paste.substr(cut), later + 10);
        const Decoded got = takeAllWithPastes(d);
        EXPECT_EQ(describe(got.keys), describe({host::PASTE_KEYSTROKE})) << "cut at " << cut;
        ASSERT_EQ(got.pastes.size(), 1u);
        EXPECT_EQ(got.pastes[0], "line one\rEsc here") << "cut at " << cut;
    }
}

TEST(TerminalKeys, PasteWhoseEndNeverComesEndsAfterAStall) {
    // The start mark and then silence, wherever the text stops (even inside
    // the end mark): once the stall's time has passed with nothing more, the
    // paste ends with the text it has, and what follows is keys again.
    const std::string start = "\x1B[200~";
    const std::string body = "half a line\r\x1B[201~";
    for (size_t cut = 0; cut < body.size(); ++cut) {
        TerminalKeyDecoder d;
        d.feed(start + body.substr(0, cut), 100);
        EXPECT_EQ(d.msUntilTimeout(100), static_cast<int>(host::PASTE_STALL_MS)) << "cut at " << cut;
        d.tick(100 + host::PASTE_STALL_MS - 1);
        EXPECT_FALSE(d.hasKey()) << "cut at " << cut;
        d.tick(100 + host::PASTE_STALL_MS);
        EXPECT_EQ(d.msUntilTimeout(100 + host::PASTE_STALL_MS), -1) << "nothing waits: the wait sleeps, cut at " << cut;
        d.feed("\x1B[Ab", 5000);
        const Decoded got = takeAllWithPastes(d);
        EXPECT_EQ(describe(got.keys), describe({host::PASTE_KEYSTROKE, ext(scan::UP), {'b', 0x30}})) << "cut at " << cut;
        ASSERT_EQ(got.pastes.size(), 1u);
        const std::string expected = cut <= 11 ? std::string("half a line").substr(0, cut) : "half a line\r";
        EXPECT_EQ(printableText(got.pastes[0]), printableText(expected)) << "cut at " << cut;
    }

    // Bytes that arrive after a long silence, with no tick between, were
    // perhaps waiting unread: they are still the paste's.
    TerminalKeyDecoder late;
    late.feed(start + "one", 0);
    late.feed(" two\x1B[201~c", 10 * host::PASTE_STALL_MS);
    const Decoded got = takeAllWithPastes(late);
    EXPECT_EQ(describe(got.keys), describe({host::PASTE_KEYSTROKE, {'c', 0x2E}}));
    EXPECT_EQ(got.pastes, std::vector<std::string>{"one two"});
}

TEST(TerminalKeys, FlushDropsTypedKeysButKeepsPastes) {
    TerminalKeyDecoder d;
    d.feed("ab\x1B[200~kept\x1B[201~c\x1B[200~sti", 0);
    d.dropTypedKeys();
    d.feed("ll\x1B[201~d", 10);
    const Decoded got = takeAllWithPastes(d);
    EXPECT_EQ(describe(got.keys), describe({host::PASTE_KEYSTROKE, host::PASTE_KEYSTROKE, {'d', 0x20}}));
    EXPECT_EQ(got.pastes, (std::vector<std::string>{"kept", "still"}));
}

TEST(TerminalKeys, OversizedPasteIsCutAndEndsInTime) {
    TerminalKeyDecoder d;
    d.feed("\x1B[200~", 0);
    const std::string block(64 * 1024, 'x');
    for (size_t sent = 0; sent < host::PASTE_BYTES_MAX + block.size(); sent += block.size()) d.feed(block, 1);
    d.feed("\x1B[201~z", 2);
    const Decoded got = takeAllWithPastes(d);
    EXPECT_EQ(describe(got.keys), describe({host::PASTE_KEYSTROKE, {'z', 0x2C}}));
    ASSERT_EQ(got.pastes.size(), 1u);
    EXPECT_GE(got.pastes[0].size(), host::PASTE_BYTES_MAX);
    EXPECT_LE(got.pastes[0].size(), host::PASTE_BYTES_MAX + 8);
    EXPECT_EQ(got.pastes[0].find_first_not_of('x'), std::string::npos);
}

TEST(PastedText, TextAsWriteModeTypesIt) {
    const std::pair<std::string, std::string> cases[] = {
        {"It was 21\xC2\xB0" "C", "It was 21degC"},
        {"don\xE2\x80\x99t \xE2\x80\x94 \xE2\x82\xAC" "5", "don't -- EUR5"},
        {"caf\xC3\xA9", "caf\x82"},
        {"cafe\xCC\x81", "caf\x82"},  // e and a combining acute compose to é
        // Every line end is one Enter; blank lines stay; tabs stay tabs.
        {"a\r\nb\rc\nd\n\ne", "a\rb\rc\rd\r\re"},
        {"\tx\ty", "\tx\ty"},
        // Escape sequences type nothing: colours, cursor keys, Alt forms.
        {"\x1B[1;31mred\x1B[0m", "red"},
        {"x\x1BOPy", "xy"},
        {"x\x1B" "by", "xy"},
        {"x\x1B", "x"},
        {"x\x1B\ry", "x\ry"},
        {"x\x1B y", "x y"},
        // Other control characters, C1 ones too, type nothing.
        {std::string("a\x00\x07\x08\x7F" "b\xC2\x85" "c", 10), "abc"},
        // A malformed byte is a character with no transliteration.
        {"a\xFF" "b", "a?b"},
        {"a\xC3", "a?"},
        {"\xE4\xB8\xAD", "?"},
    };
    for (const auto& [bytes, expected] : cases)
        EXPECT_EQ(printableText(host::pastedText(bytes)), printableText(expected)) << "bytes " << printable(bytes);
}

TEST(TerminalKeys, AnswersOfTheTerminalAreNoKeys) {
    // The cursor colour (BEL or ST ended), other colour answers, the device
    // attributes: none of it is typed, and the keys around them are keys.
    TerminalKeyDecoder d;
    d.feed("a\x1B]12;rgb:0000/0000/0000\x07" "b\x1B]11;rgb:ffff/ffff/ffff\x1B\\" "c\x1B]12;#c0c0c0\x1B\\\x1B[?64;1;2c" "d", 0);
    EXPECT_EQ(describe(takeAll(d)), describe({{'a', 0x1E}, {'b', 0x30}, {'c', 0x2E}, {'d', 0x20}}));
    std::vector<std::pair<host::TerminalAnswer::Kind, std::string>> answers;
    host::TerminalAnswer answer;
    while (d.takeAnswer(answer)) answers.emplace_back(answer.kind, answer.text);
    using Kind = host::TerminalAnswer::Kind;
    EXPECT_EQ(answers, (std::vector<std::pair<Kind, std::string>>{{Kind::CURSOR_COLOUR, "rgb:0000/0000/0000"},
                                                                 {Kind::CURSOR_COLOUR, "#c0c0c0"},
                                                                 {Kind::DEVICE_ATTRIBUTES, "64;1;2"}}));
    // Split anywhere, an answer is put back together.
    const std::string reply = "\x1B]12;rgb:cccc/cccc/cccc\x07";
    for (size_t cut = 1; cut < reply.size(); ++cut) {
        TerminalKeyDecoder split;
        split.feed(reply.substr(0, cut), 0);
        split.feed(reply.substr(cut) + "x", 10);
        EXPECT_EQ(describe(takeAll(split)), describe({{'x', 0x2D}})) << "cut at " << cut;
        EXPECT_TRUE(split.takeAnswer(answer)) << "cut at " << cut;
    }
    // Alt+] is no answer: what is typed after it stays typed.
    EXPECT_EQ(describe(decode("\x1B]ab")), describe({{'a', 0x1E}, {'b', 0x30}}));
    EXPECT_EQ(describe(decode("\x1B]")), describe({}));
}

TEST(TerminalKeys, RandomBytesNeverWedgeTheDecoder) {
    // Whatever arrives, the waiting bytes stay bounded and a quiet moment
    // leaves nothing half-read, so the next real key comes through intact.
    std::mt19937 random(12345);
    // Paste marks and answer pieces among them: a paste left open waits for
    // its end, so the end comes before the check.
    const std::string pieces[] = {"\x1B", "[", "O", "1", ";", "5", "~", "A", "\xC3", "\xA9", "\xE2", "x", "$", "^",
                                  "\x7F", "]", "2", "0", "\x07", "\\", "?", "c", "\x1B[200~", "\x1B[201~"};
    for (int round = 0; round < 500; ++round) {
        TerminalKeyDecoder d;
        uint64_t now = 0;
        for (int i = 0; i < 40; ++i) {
            std::string chunk;
            const int n = 1 + static_cast<int>(random() % 4);
            for (int k = 0; k < n; ++k) chunk += pieces[random() % std::size(pieces)];
            d.feed(chunk, now);
            now += random() % 3;
            EXPECT_LE(d.msUntilTimeout(now), static_cast<int>(std::max(host::ESC_DELAY_MS, host::PASTE_STALL_MS)));
        }
        d.feed("\x1B[201~", now + 100);
        d.tick(now + 100 + host::ESC_DELAY_MS);
        ASSERT_FALSE(d.waiting());
        takeAll(d);
        d.feed("\x1B[B", now + 1000);
        ASSERT_EQ(describe(takeAll(d)), describe({ext(scan::DOWN)})) << "round " << round;
    }
}

}  // namespace
