// The one table of transliterations: what a Unicode character becomes in
// the code page when Write mode cannot type it. Typed keys, pastes and
// retrieved text files all go through appendTypeable, so a character is
// spelled the same way wherever it comes from.
#pragma once
#include <cstdint>
#include <string>

namespace interchange {

// Appends the code-page bytes Write mode types for c: its own byte when
// Write mode can type it (0x20..0x7E, 0x80..0xA5, 0xA8, 0xAD..0xAF), else its
// transliteration (possibly nothing, for a soft hyphen or a lone combining
// mark). True when c came through as itself.
bool appendTypeable(char32_t c, std::string& out);

// The code-page byte Write mode types for c, or -1 when it has none.
int typeableByte(char32_t c);

}  // namespace interchange

// The terminal and the files call it by its plain name.
using interchange::appendTypeable;
