/*
 * Turns UTF-8 bytes into code points and brings code points to NFC. toNfc splits every character
 * into its smallest parts, sorts the marks, then joins pairs again; each step relies on the one
 * before it. The lookups are binary searches over constant tables, which must therefore stay
 * sorted by their search key. decodeUtf8 and scanUtf8 both advance by decodeUtf8Character, so one
 * set of rules decides what is valid. No state is kept between calls.
 */
#include "interchange/unicode.h"

#include <algorithm>
#include <cstdint>

#include "document/buffer.h"
#include "interchange/unicode_tables.h"
#include "platform/cp437.h"

namespace interchange {

namespace {

// Hangul syllables decompose and compose by arithmetic, not by table.
constexpr char32_t HANGUL_BASE = 0xAC00, LEAD_BASE = 0x1100, VOWEL_BASE = 0x1161, TRAIL_BASE = 0x11A7;
// TRAIL_COUNT includes the case of no trailing consonant as index 0, so TRAIL_BASE itself is not a
// trail.
constexpr char32_t LEAD_COUNT = 19, VOWEL_COUNT = 21, TRAIL_COUNT = 28;
constexpr char32_t SYLLABLE_COUNT = LEAD_COUNT * VOWEL_COUNT * TRAIL_COUNT;

bool isHangulSyllable(char32_t c) { return c >= HANGUL_BASE && c < HANGUL_BASE + SYLLABLE_COUNT; }

// Recurses because a part may itself decompose: U+D55C gives U+D558 and U+11AB, and U+D558 then
// gives U+1112 and U+1161. Always appends at least one character.
void decomposeFully(char32_t c, std::u32string& out) {
    char32_t first = 0, second = 0;
    if (!decomposeOnce(c, first, second)) {
        out.push_back(c);
        return;
    }
    decomposeFully(first, out);
    // A zero second part means the character maps to a single other one.
    if (second) decomposeFully(second, out);
}

// Canonical order: each run of marks sorted by class, stably.
void reorderMarks(std::u32string& s) {
    size_t i = 0;
    while (i < s.size()) {
        if (combiningClass(s[i]) == 0) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < s.size() && combiningClass(s[end]) != 0) ++end;
        // The sort must be stable: marks of equal class keep their order, which carries meaning.
        std::stable_sort(s.begin() + static_cast<std::ptrdiff_t>(i), s.begin() + static_cast<std::ptrdiff_t>(end),
                         [](char32_t a, char32_t b) { return combiningClass(a) < combiningClass(b); });
        i = end;
    }
}

// Compacts within the string: out is the end of what is kept and never passes i, so unread
// characters are not overwritten. Needs decomposed text with its marks already sorted.
void composeInPlace(std::u32string& s) {
    if (s.empty()) return;
    size_t starter = 0;
    bool haveStarter = combiningClass(s[0]) == 0;
    uint8_t lastClass = haveStarter ? 0 : 255;
    size_t out = 1;
    for (size_t i = 1; i < s.size(); ++i) {
        const char32_t c = s[i];
        const uint8_t cls = combiningClass(c);
        // A mark is blocked from the starter by one of the same or a higher
        // class between them; a starter only by anything at all.
        const bool blocked = out - 1 != starter && (lastClass == 0 || lastClass >= cls);
        if (haveStarter && !blocked) {
            const char32_t composed = composePair(s[starter], c);
            if (composed) {
                // The joined character is not written out and lastClass stays as it was, so an
                // absorbed mark blocks nothing after it.
                s[starter] = composed;
                continue;
            }
        }
        if (cls == 0) {
            starter = out;
            haveStarter = true;
        }
        lastClass = cls;
        s[out++] = c;
    }
    s.resize(out);
}

}  // namespace

// Finds the last range starting at or before c; a c in a gap between ranges gets class 0, as does
// one before the first range.
uint8_t combiningClass(char32_t c) {
    if (c < 0x300) return 0;
    const CombiningClassRange* end = COMBINING_CLASSES + COMBINING_CLASS_COUNT;
    const CombiningClassRange* r = std::upper_bound(
        COMBINING_CLASSES, end, c, [](char32_t v, const CombiningClassRange& range) { return v < range.first; });
    if (r == COMBINING_CLASSES) return 0;
    --r;
    return c <= r->last ? r->combiningClass : 0;
}

bool decomposeOnce(char32_t c, char32_t& first, char32_t& second) {
    if (isHangulSyllable(c)) {
        const char32_t index = c - HANGUL_BASE;
        const char32_t trail = index % TRAIL_COUNT;
        if (trail) {
            first = c - trail;
            second = TRAIL_BASE + trail;
        } else {
            // For U+D558 the index is 10584: 10584 / 588 is lead 18 (U+1112), and the remainder 0
            // is vowel 0 (U+1161).
            first = LEAD_BASE + index / (VOWEL_COUNT * TRAIL_COUNT);
            second = VOWEL_BASE + (index % (VOWEL_COUNT * TRAIL_COUNT)) / TRAIL_COUNT;
        }
        return true;
    }
    const Decomposition* end = DECOMPOSITIONS + DECOMPOSITION_COUNT;
    const Decomposition* d = std::lower_bound(DECOMPOSITIONS, end, c,
                                              [](const Decomposition& e, char32_t v) { return e.character < v; });
    if (d == end || d->character != c) return false;
    first = d->first;
    second = d->second;
    return true;
}

// Returns 0 when the two do not join.
char32_t composePair(char32_t first, char32_t second) {
    if (first >= LEAD_BASE && first < LEAD_BASE + LEAD_COUNT && second >= VOWEL_BASE &&
        second < VOWEL_BASE + VOWEL_COUNT)
        return HANGUL_BASE + ((first - LEAD_BASE) * VOWEL_COUNT + (second - VOWEL_BASE)) * TRAIL_COUNT;
    // Only a syllable without a trail, at a multiple of 28, can take one: U+D558 with U+11AB gives
    // U+D55C.
    if (isHangulSyllable(first) && (first - HANGUL_BASE) % TRAIL_COUNT == 0 && second > TRAIL_BASE &&
        second < TRAIL_BASE + TRAIL_COUNT)
        return first + (second - TRAIL_BASE);
    const Composition* end = COMPOSITIONS + COMPOSITION_COUNT;
    const Composition* p = std::lower_bound(COMPOSITIONS, end, std::pair{first, second},
                                            [](const Composition& e, const std::pair<char32_t, char32_t>& v) {
                                                return e.first < v.first || (e.first == v.first && e.second < v.second);
                                            });
    if (p == end || p->first != first || p->second != second) return 0;
    return p->composed;
}

const char* asciiFold(char32_t c) {
    const AsciiFold* end = ASCII_FOLDS + ASCII_FOLD_COUNT;
    const AsciiFold* f =
        std::lower_bound(ASCII_FOLDS, end, c, [](const AsciiFold& e, char32_t v) { return e.character < v; });
    return f != end && f->character == c ? f->ascii : nullptr;
}

// Marks stay in the order the tables give, not sorted. The result is never empty, which baseLetter
// relies on when it subtracts one from its size.
std::u32string canonicalDecomposition(char32_t c) {
    std::u32string out;
    decomposeFully(c, out);
    return out;
}

// Decomposing first lets a new mark sort in among those already composed: U+1E0B U+0323 becomes d
// U+0307 U+0323, sorts to d U+0323 U+0307, and composes to U+1E0D U+0307.
std::u32string toNfc(std::u32string_view text) {
    std::u32string s;
    s.reserve(text.size());
    for (char32_t c : text) decomposeFully(c, s);
    reorderMarks(s);
    composeInPlace(s);
    return s;
}

// Requires at < bytes.size(). When it returns 0, c may hold a partial value and must not be used.
size_t decodeUtf8Character(std::string_view bytes, size_t at, char32_t& c) {
    const auto b = static_cast<unsigned char>(bytes[at]);
    if (b < 0x80) {
        c = b;
        return 1;
    }
    size_t length = 0;
    char32_t least = 0;
    if ((b & 0xE0) == 0xC0) {
        length = 2, c = b & 0x1F, least = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        length = 3, c = b & 0x0F, least = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        length = 4, c = b & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (bytes.size() - at < length) return 0;
    for (size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(bytes[at + k]);
        if ((next & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        c = (c << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past the last plane are not UTF-8.
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return length;
}

bool decodeUtf8(std::string_view bytes, std::u32string& out) {
    out.clear();
    out.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        char32_t c = 0;
        const size_t length = decodeUtf8Character(bytes, i, c);
        if (length == 0) return false;
        out.push_back(c);
        i += length;
    }
    return true;
}

Utf8Scan scanUtf8(std::string_view bytes) {
    Utf8Scan scan;
    size_t i = 0;
    while (i < bytes.size()) {
        // Plain ASCII text, its lines included, is UTF-8 as it stands.
        i += printableAsciiRun(reinterpret_cast<const uint8_t*>(bytes.data()) + i, bytes.size() - i, '\n');
        if (i == bytes.size()) break;
        char32_t c = 0;
        const size_t length = decodeUtf8Character(bytes, i, c);
        if (length == 0) break;
        // Control characters decode here with length 1, so they do not count as multi-byte.
        if (length > 1) scan.multiByte = true;
        i += length;
    }
    // After a bad sequence i still points at its first byte, so validLength equals the input size
    // only when all of it is UTF-8.
    scan.validLength = i;
    return scan;
}

}  // namespace interchange
