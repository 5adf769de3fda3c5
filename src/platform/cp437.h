// Code page 437, the PC's character set: every one of the 256 glyphs has a
// Unicode counterpart, the control range included (0x11 is the left-pointing
// triangle), so no raw control byte ever reaches the terminal.
#pragma once
#include <cstdint>
#include <string>

namespace host {

extern const char32_t CP437_TO_UNICODE[256];

// The code page 437 byte for a Unicode character, or -1 when it has none.
int unicodeToCp437(char32_t codePoint);

// Appends the UTF-8 bytes of one character.
void appendUtf8(std::string& out, char32_t codePoint);

// UTF-8 text of code page 437 bytes, and back (characters outside the code
// page become '?').
std::string cp437ToUtf8(const std::string& bytes);
std::string utf8ToCp437(const std::string& text);

}  // namespace host
