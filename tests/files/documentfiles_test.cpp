// The clean-up Retrieve applies to a loaded file, on byte strings.
#include <gtest/gtest.h>

#include <string>

#include "document/buffer.h"
#include "files/documentfiles.h"

namespace {

std::string clean(std::string bytes, uint8_t before = PARA_END) {
    const uint16_t kept =
        cleanLoadedText(reinterpret_cast<uint8_t*>(bytes.data()), static_cast<uint16_t>(bytes.size()), before);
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
    };
    for (const Case& c : cases) EXPECT_EQ(clean(c.file), c.text) << c.what;
}

TEST(RetrieveCleanUp, LineFeedAfterTheTextBeforeTheCursor) {
    // Inserted at a cursor that follows a paragraph end, a leading LF is the
    // second half of that line end.
    EXPECT_EQ(clean("\nab", PARA_END), "ab");
    EXPECT_EQ(clean("\nab", 'x'), CR + "ab");
}

}  // namespace
