// The clean-up Retrieve applies to a loaded file, on byte strings.
#include <gtest/gtest.h>

#include <string>

#include "document/buffer.h"
#include "files/documentfiles.h"

namespace {

std::string clean(std::string bytes) {
    const uint16_t kept = cleanLoadedText(reinterpret_cast<uint8_t*>(bytes.data()), static_cast<uint16_t>(bytes.size()));
    bytes.resize(kept);
    return bytes;
}

const std::string CR = "\r";
const std::string PS = "\xFB";  // printer codes start
const std::string PE = "\xFC";  // printer codes end

struct Case {
    const char* what;
    std::string file;
    std::string text;
};

TEST(RetrieveCleanUp, TurnsForeignFilesIntoParagraphs) {
    const Case cases[] = {
        {"DOS text file: CR LF ends, end-of-file mark trimmed", "ab\r\ncd\r\n\x1A", "ab" + CR + "cd" + CR},
        {"Unix text file: a lone LF ends a paragraph", "ab\ncd\n", "ab" + CR + "cd" + CR},
        {"tab outside printer codes becomes a space", "a\tb", "a b"},
        {"tab and LF inside printer codes stay", "x" + PS + "\t\n" + PE + "y", "x" + PS + "\t\n" + PE + "y"},
        {"control characters become spaces", std::string("a\x01\x07z"), "a  z"},
        {"foreign letters stay, graphics become spaces", "\x82\xA5\xA8\xAD\xB0\xDB\xFD\x7F", "\x82\xA5\xA8\xAD"},
        {"format codes and soft breaks stay", "\xF2\xF7x\xF9\xF1y", "\xF2\xF7x\xF9\xF1y"},
        {"trailing blanks are cut", "word   ", "word"},
        {"a file of blanks keeps nothing", "   \x1A", ""},
        {"blank lines stay as empty paragraphs", "a\n\nb", "a" + CR + CR + "b"},
        {"mixed ends", "a\r\nb\nc\r", "a" + CR + "b" + CR + "c" + CR},
        {"a leading line feed is an empty paragraph", "\nab", CR + "ab"},
        {"CR LF with the CR inside printer codes", "x" + PS + "\r" + PE + "\ny", "x" + PS + "\r" + PE + CR + "y"},
        // Only control characters are raw printer bytes: a gap marker or a
        // graphics byte there would break the document.
        {"inside printer codes foreign bytes above 0x20 become spaces", "a" + PS + "\x1B\xF0\xB0\x7F" + PE,
         "a" + PS + "\x1B   " + PE},
    };
    for (const Case& c : cases) EXPECT_EQ(clean(c.file), c.text) << c.what;
}

}  // namespace
