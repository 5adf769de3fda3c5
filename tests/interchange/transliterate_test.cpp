// The one transliteration table and the composition it relies on.
#include <gtest/gtest.h>

#include <string>

#include "interchange/transliterate.h"
#include "interchange/unicode.h"
#include "platform/cp437.h"

namespace {

struct Case {
    char32_t character;
    const char* expected;  // code-page bytes
    bool asItself;
};

std::string typed(char32_t c, bool& asItself) {
    std::string out;
    asItself = appendTypeable(c, out);
    return out;
}

TEST(Transliterate, EveryCharacterBecomesWhatWriteModeTypes) {
    const Case cases[] = {
        {U'a', "a", true},          {U'~', "~", true},          {U' ', " ", true},
        {U'é', "\x82", true},       {U'Ç', "\x80", true},       {U'ñ', "\xA4", true},
        {U'£', "\x9C", true},       {U'¿', "\xA8", true},       {U'«', "\xAE", true},
        {U'\u2018', "'", false},    {U'\u2019', "'", false},    {U'\u201C', "\"", false},
        {U'\u201E', "\"", false},   {U'\u2013', "-", false},    {U'\u2212', "-", false},
        {U'\u2014', "--", false},   {U'\u2026', "...", false},  {U'\u2022', "*", false},
        {U'·', "*", false},         {U'€', "EUR", false},       {U'©', "(c)", false},
        {U'®', "(R)", false},       {U'™', "(TM)", false},      {U'°', "deg", false},
        {U'±', "+/-", false},       {U'×', "x", false},         {U'÷', "/", false},
        {U'≤', "<=", false},        {U'≥', ">=", false},        {U'½', "1/2", false},
        {U'¼', "1/4", false},       {U'¾', "3/4", false},       {U'²', "2", false},
        {U'³', "3", false},         {U'µ', "u", false},         {U'ß', "ss", false},
        {U'\u00A0', " ", false},    {U'\u00AD', "", false},
        // Letters whose diacritic the code page lacks keep their base letter,
        // or the nearest letter it has (ǻ is å with an acute).
        {U'ą', "a", false},         {U'Š', "S", false},         {U'ő', "o", false},
        {U'ǻ', "\x86", false},      {U'Ê', "E", false},         {U'ł', "l", false},
        {U'œ', "oe", false},        {U'ø', "o", false},
        // Box drawing and blocks: strokes and spaces.
        {U'─', "-", false},         {U'║', "|", false},         {U'┼', "+", false},
        {U'╗', "+", false},         {U'█', " ", false},         {U'░', " ", false},
        // Compatibility forms that are plain ASCII.
        {U'ﬁ', "fi", false},        {U'Ａ', "A", false},        {U'⅓', "1/3", false},
        {U'ǅ', "Dz", false},
        // A glyph of the code page Write mode cannot type, and the rest.
        {U'α', "?", false},         {U'☺', "?", false},         {U'\U0001F600', "?", false},
        {U'中', "?", false},
        // Control characters stand for a space; a stray mark for nothing.
        {U'\x01', " ", false},      {U'\x7F', " ", false},      {U'\u0301', "", false},
    };
    for (const Case& c : cases) {
        bool asItself = false;
        EXPECT_EQ(typed(c.character, asItself), c.expected) << "U+" << std::hex << static_cast<uint32_t>(c.character);
        EXPECT_EQ(asItself, c.asItself) << "U+" << std::hex << static_cast<uint32_t>(c.character);
    }
}

TEST(Transliterate, NothingOutsideTheTypeableBytesComesOut) {
    for (char32_t c = 0; c < 0x30000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        std::string out;
        (void)appendTypeable(c, out);
        for (unsigned char b : out) {
            const bool typeable = (b >= 0x20 && b <= 0x7E) || (b >= 0x80 && b <= 0xA5) || b == 0xA8 ||
                                  (b >= 0xAD && b <= 0xAF);
            ASSERT_TRUE(typeable) << "U+" << std::hex << static_cast<uint32_t>(c) << " gave byte " << int(b);
        }
    }
}

TEST(CodePage, ACodePointIsTheLowestByteThatShowsIt) {
    for (char32_t c = 0; c < 0x30000; ++c) {
        // Printable ASCII is itself (the space too, which 0x00 also shows).
        int expected = c >= 0x20 && c < 0x7F ? static_cast<int>(c) : -1;
        for (int b = 0; b < 256 && expected < 0; ++b)
            if (host::CP437_TO_UNICODE[b] == c) expected = b;
        ASSERT_EQ(host::unicodeToCp437(c), expected) << "U+" << std::hex << static_cast<uint32_t>(c);
    }
}

std::u32string nfc(std::u32string_view s) { return interchange::toNfc(s); }

TEST(Normalize, ComposesAndOrdersMarks) {
    EXPECT_EQ(nfc(U"e\u0301"), U"é");
    EXPECT_EQ(nfc(U"Cafe\u0301"), U"Café");
    // Marks of different classes in either order give the same character.
    EXPECT_EQ(nfc(U"a\u0323\u0302"), U"\u1EAD");
    EXPECT_EQ(nfc(U"a\u0302\u0323"), U"\u1EAD");
    // A mark of the same class between blocks the second one.
    EXPECT_EQ(nfc(U"a\u0301\u0301"), U"á\u0301");
    // Singletons and exclusions decompose and stay decomposed.
    EXPECT_EQ(nfc(U"\u212B"), U"Å");
    EXPECT_EQ(nfc(U"\u0958"), U"\u0915\u093C");
    // Hangul by arithmetic.
    EXPECT_EQ(nfc(U"\u1100\u1161\u11A8"), U"\uAC01");
    EXPECT_EQ(nfc(U"\uAC01"), U"\uAC01");
    // A mark with nothing before it stays.
    EXPECT_EQ(nfc(U"\u0301a"), U"\u0301a");
}

TEST(Utf8, StrictDecodingRefusesWhatIsNotUtf8) {
    std::u32string out;
    EXPECT_TRUE(interchange::decodeUtf8("Caf\xC3\xA9 \xE2\x80\x94 \xE2\x82\xAC" "5 \xF0\x9F\x98\x80", out));
    EXPECT_EQ(out, U"Café — €5 \U0001F600");
    for (const char* bad : {"\xC3", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\x80",
                            "\xFE", "a\xE2\x82"}) {
        EXPECT_FALSE(interchange::decodeUtf8(bad, out)) << bad;
    }
    std::string back;
    for (char32_t c : std::u32string(U"aé€\U0001F600")) host::appendUtf8(back, c);
    EXPECT_EQ(back, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
}

}  // namespace
