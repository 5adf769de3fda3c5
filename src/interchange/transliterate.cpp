#include "interchange/transliterate.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "document/buffer.h"
#include "interchange/unicode.h"
#include "interchange/unicode_tables.h"
#include "platform/cp437.h"

namespace interchange {

namespace {

struct Transliteration {
    char32_t character;
    const char* text;
};

// Sorted by character (checked below). Letters with a diacritic the code
// page lacks are not listed: they lose the diacritic by their decomposition.
constexpr Transliteration TABLE[] = {
    {0x00A0, " "},    // no-break space
    {0x00A6, "|"},    // broken bar
    {0x00A9, "(c)"},
    {0x00AD, ""},     // soft hyphen: only a hint where a word may break
    {0x00AE, "(R)"},
    {0x00B0, "deg"},
    {0x00B1, "+/-"},
    {0x00B2, "2"},
    {0x00B3, "3"},
    {0x00B5, "u"},    // micro
    {0x00B7, "*"},    // middle dot
    {0x00B9, "1"},
    {0x00BC, "1/4"},
    {0x00BD, "1/2"},
    {0x00BE, "3/4"},
    {0x00D0, "D"},    // eth
    {0x00D7, "x"},
    {0x00D8, "O"},
    {0x00DE, "Th"},
    {0x00DF, "ss"},
    {0x00F0, "d"},
    {0x00F7, "/"},
    {0x00F8, "o"},
    {0x00FE, "th"},
    {0x0110, "D"},
    {0x0111, "d"},
    {0x0126, "H"},
    {0x0127, "h"},
    {0x0131, "i"},    // dotless i
    {0x0141, "L"},
    {0x0142, "l"},
    {0x0152, "OE"},
    {0x0153, "oe"},
    {0x0166, "T"},
    {0x0167, "t"},
    {0x200B, ""},     // zero-width space, non-joiner, joiner: nothing to see
    {0x200C, ""},
    {0x200D, ""},
    {0x2010, "-"},    // hyphen, non-breaking hyphen, figure dash, en dash
    {0x2011, "-"},
    {0x2012, "-"},
    {0x2013, "-"},
    {0x2014, "--"},   // em dash, horizontal bar
    {0x2015, "--"},
    {0x2018, "'"},
    {0x2019, "'"},
    {0x201A, "'"},
    {0x201B, "'"},
    {0x201C, "\""},
    {0x201D, "\""},
    {0x201E, "\""},
    {0x201F, "\""},
    {0x2022, "*"},    // bullet
    {0x2026, "..."},
    {0x2032, "'"},    // prime, double prime
    {0x2033, "\""},
    {0x2039, "<"},
    {0x203A, ">"},
    {0x2043, "-"},    // hyphen bullet
    {0x2044, "/"},    // fraction slash
    {0x2060, ""},     // word joiner
    {0x20AC, "EUR"},
    {0x2122, "(TM)"},
    {0x2190, "<-"},
    {0x2192, "->"},
    {0x2212, "-"},    // minus
    {0x2217, "*"},
    {0x2219, "*"},    // bullet operator
    {0x2260, "!="},
    {0x2264, "<="},
    {0x2265, ">="},
    {0xFE0E, ""},     // variation selectors: a choice of glyph, not a character
    {0xFE0F, ""},
    {0xFEFF, ""},     // a byte-order mark inside a text
};

constexpr bool tableSorted() {
    for (size_t i = 1; i < std::size(TABLE); ++i)
        if (TABLE[i - 1].character >= TABLE[i].character) return false;
    return true;
}
static_assert(tableSorted(), "the transliteration table must be sorted, each character once");

const char* tableEntry(char32_t c) {
    const Transliteration* end = std::end(TABLE);
    const Transliteration* t =
        std::lower_bound(std::begin(TABLE), end, c, [](const Transliteration& e, char32_t v) { return e.character < v; });
    return t != end && t->character == c ? t->text : nullptr;
}

// Box-drawing lines become the ASCII strokes that draw them; blocks and
// shades become spaces.
const char* boxDrawing(char32_t c) {
    if (c >= 0x2580 && c <= 0x259F) return " ";
    if (c < 0x2500 || c > 0x257F) return nullptr;
    switch (c) {
    case 0x2500: case 0x2501: case 0x2504: case 0x2505: case 0x2508: case 0x2509: case 0x254C: case 0x254D:
    case 0x2550: case 0x2574: case 0x2576: case 0x2578: case 0x257A: case 0x257C: case 0x257E:
        return "-";
    case 0x2502: case 0x2503: case 0x2506: case 0x2507: case 0x250A: case 0x250B: case 0x254E: case 0x254F:
    case 0x2551: case 0x2575: case 0x2577: case 0x2579: case 0x257B: case 0x257D: case 0x257F:
        return "|";
    case 0x2571: return "/";
    case 0x2572: return "\\";
    case 0x2573: return "X";
    default: return "+";
    }
}

bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// A letter whose diacritic the code page lacks: drop marks from the end of
// its decomposition until what is left is a character Write mode types.
int baseLetter(char32_t c) {
    const std::u32string parts = canonicalDecomposition(c);
    for (size_t keep = parts.size() - 1; keep >= 1 && parts.size() > 1; --keep) {
        const std::u32string composed = toNfc(std::u32string_view(parts).substr(0, keep));
        if (composed.size() == 1) {
            const int b = typeableByte(composed[0]);
            if (b >= 0) return b;
        }
    }
    return -1;
}

}  // namespace

int typeableByte(char32_t c) {
    const int b = host::unicodeToCp437(c);
    if (b < 0 || !isOrdinaryChar(static_cast<uint8_t>(b))) return -1;
    // The code page shows a space for 0x00 as well; only the space is one.
    if (b == ' ' && c != U' ') return -1;
    return b;
}

bool appendTypeable(char32_t c, std::string& out) {
    const int own = typeableByte(c);
    if (own >= 0) {
        out.push_back(static_cast<char>(own));
        return true;
    }
    if (isControl(c)) {
        out.push_back(' ');
        return false;
    }
    const char* text = tableEntry(c);
    if (!text) text = boxDrawing(c);
    if (text) {
        out += text;
        return false;
    }
    const int base = baseLetter(c);
    if (base >= 0) {
        out.push_back(static_cast<char>(base));
        return false;
    }
    // A mark left without a letter to join (the letter came through alone).
    if (combiningClass(c) != 0 || (c >= 0x0300 && c <= 0x036F)) return false;
    if (const char* ascii = asciiFold(c)) {
        out += ascii;
        return false;
    }
    out.push_back('?');
    return false;
}

}  // namespace interchange
