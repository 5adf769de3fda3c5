// UTF-8 and the composed form (NFC) of Unicode text.
#pragma once
#include <string>
#include <string_view>

namespace interchange {

// Strict UTF-8: false on any byte sequence that is not UTF-8 (overlong
// forms, surrogates, truncated sequences); out then holds what came before.
bool decodeUtf8(std::string_view bytes, std::u32string& out);

// The canonical composition (NFC) of a text.
std::u32string toNfc(std::u32string_view text);
// The full canonical decomposition of one character (itself when it has none).
std::u32string canonicalDecomposition(char32_t c);

}  // namespace interchange
