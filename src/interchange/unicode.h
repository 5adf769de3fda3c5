// UTF-8 and the composed form (NFC) of Unicode text.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace interchange {

// Strict UTF-8: false on any byte sequence that is not UTF-8 (overlong
// forms, surrogates, truncated sequences); out then holds what came before.
bool decodeUtf8(std::string_view bytes, std::u32string& out);
// The character whose bytes start at `at`: its length in bytes, or 0 when the
// bytes there are not UTF-8.
size_t decodeUtf8Character(std::string_view bytes, size_t at, char32_t& c);
// How much of bytes is UTF-8 from the start, and whether that part holds a
// multi-byte character. Plain ASCII text is passed over as a block.
struct Utf8Scan {
    size_t validLength = 0;
    bool multiByte = false;
};
Utf8Scan scanUtf8(std::string_view bytes);

// The canonical composition (NFC) of a text.
std::u32string toNfc(std::u32string_view text);
// The full canonical decomposition of one character (itself when it has none).
std::u32string canonicalDecomposition(char32_t c);

}  // namespace interchange
