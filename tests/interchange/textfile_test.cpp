// The text form of files: detection, reading with the map back to the
// file, and writing that keeps the file's own bytes where the text was not
// edited.
#include <gtest/gtest.h>

#include <string>

#include "document/buffer.h"
#include "interchange/textfile.h"
#include "interchange/transliterate.h"
#include "interchange/unicode.h"

using interchange::FileForm;
using interchange::LineEnd;
using interchange::TextFileForm;
using interchange::TextOrigin;

namespace {

TEST(DetectFileForm, TextIsUtf8WithAMultiByteCharacterOrAsciiWithNoLoneCr) {
    struct Case {
        const char* bytes;
        FileForm form;
        LineEnd lineEnd;
        bool mark;
    } cases[] = {
        {"plain\nlines\n", FileForm::TEXT, LineEnd::LF, false},
        {"dos\r\nlines\r\n", FileForm::TEXT, LineEnd::CRLF, false},
        {"no line end", FileForm::TEXT, LineEnd::LF, false},
        {"first\r\nthen\n", FileForm::TEXT, LineEnd::CRLF, false},
        {"\xEF\xBB\xBFmarked\r\n", FileForm::TEXT, LineEnd::CRLF, true},
        {"caf\xC3\xA9\rlone cr but UTF-8", FileForm::TEXT, LineEnd::LF, false},
        // Quillon documents: lone CRs, code-page bytes, text codes.
        {"para\rpara\r", FileForm::QUILLON, LineEnd::LF, false},
        {"caf\x82\r", FileForm::QUILLON, LineEnd::LF, false},
        {"\xF8" "bold\xFA\r", FileForm::QUILLON, LineEnd::LF, false},
        {"a\r\nb\r", FileForm::QUILLON, LineEnd::LF, false},
    };
    for (const Case& c : cases) {
        const TextFileForm f = interchange::detectFileForm(c.bytes);
        EXPECT_EQ(f.form, c.form) << c.bytes;
        if (c.form == FileForm::TEXT) {
            EXPECT_EQ(f.lineEnd, c.lineEnd) << c.bytes;
            EXPECT_EQ(f.byteOrderMark, c.mark) << c.bytes;
        }
    }
}

TextOrigin readBack(const std::string& file) {
    const TextFileForm form = interchange::detectFileForm(file);
    return TextOrigin{file, interchange::readTextFile(file, form)};
}

TEST(TextFile, TheBlockCopyAndItsRunsComeToTheReadingOfEveryCharacter) {
    struct Case {
        std::string file;
        size_t units;  // with runs joined, the end included
    } cases[] = {
        {"plain ASCII lines, copied as a block\nsecond line\n\nlast", 2},
        // CR LF is two bytes for one: each ends a run.
        {"dos lines\r\nsecond\r\n", 5},
        // A tab, a control character, a lone CR and DEL stand alone.
        {"tab\there, bell\x07 cr\rx\x7Fy\n", 10},
        // The letter before a combining mark leaves the block for the mark.
        {"Cafe\xCC\x81 au lait, caf\xC3\xA9 cr\xC3\xA8me\n", 8},
        {"\xEF\xBB\xBF" "marked \xE2\x80\x94 dash\r\n\x1A", 6},
        {"eight by eight: 0123456789abcdef0123456789ABCDEF~!\n", 2},
        {"not UTF-8 after this \xFF so it ends there", 2},
        {"", 1},
    };
    for (const Case& c : cases) {
        for (const LineEnd style : {LineEnd::LF, LineEnd::CRLF}) {
            const TextFileForm form{FileForm::TEXT, style, c.file.rfind("\xEF\xBB\xBF", 0) == 0};
            const interchange::TextReading blocks = interchange::readTextFile(c.file, form);
            const interchange::TextReading single = interchange::readTextFileByCharacter(c.file, form);
            EXPECT_EQ(blocks.text, single.text) << c.file;
            EXPECT_EQ(blocks.replaced, single.replaced) << c.file;
            const std::vector<interchange::SourceUnit> split = interchange::characterUnits(blocks);
            ASSERT_EQ(split.size(), single.units.size()) << c.file;
            for (size_t u = 0; u < split.size(); ++u) {
                EXPECT_EQ(split[u].textAt, single.units[u].textAt) << c.file << " unit " << u;
                EXPECT_EQ(split[u].fileAt, single.units[u].fileAt) << c.file << " unit " << u;
                EXPECT_EQ(split[u].kind, single.units[u].kind) << c.file << " unit " << u;
            }
            if (style == LineEnd::LF) {
                EXPECT_EQ(blocks.units.size(), c.units) << c.file;
            }
        }
    }
}

TEST(TextFile, EveryCharacterWriteModeTypesIsItsOwnComposition) {
    // The reader takes a typeable character that stands alone as composed.
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (interchange::typeableByte(c) < 0) continue;
        EXPECT_EQ(interchange::toNfc(std::u32string(1, c)), std::u32string(1, c)) << static_cast<uint32_t>(c);
    }
}

TEST(TextFile, TypeableTextRoundTripsByteForByte) {
    for (const std::string& file : {
             std::string("a\tb  \nsecond line \t\n\n"),
             std::string("dos\tfile  \r\nline\r\n\r\n"),
             std::string("\xEF\xBB\xBF" "marked \xC3\xA9t\xC3\xA9\r\n"),
             std::string("no end"),
             std::string("ends with a DOS mark\r\n\x1A"),
         }) {
        const TextOrigin origin = readBack(file);
        EXPECT_EQ(origin.reading.replaced, 0u) << file;
        const TextFileForm form = interchange::detectFileForm(file);
        const interchange::TextWriting w = interchange::writeTextFile(origin.reading.text, form, &origin);
        EXPECT_EQ(w.file, file);
        EXPECT_EQ(w.replacements, 0u) << file;
        EXPECT_FALSE(w.codesDropped);
    }
}

TEST(TextFile, ReadingConvertsAndCountsWhatDidNotComeThrough) {
    const std::string file = "Cafe\xCC\x81 \xE2\x80\x94 \xE2\x82\xAC" "5\ttab\r\nx\xE2\x9C\x93\r\n";
    const TextOrigin origin = readBack(file);
    // é composed from e and an acute comes through; the dash, the euro and
    // the check mark do not; the tab shows as a space.
    EXPECT_EQ(origin.reading.text, "Caf\x82 -- EUR5 tab\rx?\r");
    EXPECT_EQ(origin.reading.replaced, 3u);
    // Saved unedited, the replaced characters (and the composed é) are
    // written as what they became, the tab and the line ends as they were.
    const interchange::TextWriting w =
        interchange::writeTextFile(origin.reading.text, interchange::detectFileForm(file), &origin);
    EXPECT_EQ(w.file, "Caf\xC3\xA9 -- EUR5\ttab\r\nx?\r\n");
    EXPECT_EQ(w.replacements, 4u);
}

TEST(TextFile, CharactersAreComposedBeforeTheyAreCounted) {
    // e and a combining acute are one é; a Hangul syllable in jamo is one
    // character with no transliteration; an accent on q has no letter to
    // join and goes.
    const TextOrigin origin = readBack("e\xCC\x81 \xE1\x84\x80\xE1\x85\xA1\xE1\x86\xA8 q\xCC\x81\n");
    EXPECT_EQ(origin.reading.text, "\x82 ? q\r");
    EXPECT_EQ(origin.reading.replaced, 2u);
}

TEST(TextFile, AnEditKeepsTheFilesOwnBytesAroundIt) {
    const std::string file = "one\tA\ntwo\tB\r\nthree\tC\n";
    const TextOrigin origin = readBack(file);
    std::string text = origin.reading.text;  // "one A\rtwo B\rthree C\r"
    text.replace(text.find("two"), 3, "TWO");
    const interchange::TextWriting w = interchange::writeTextFile(text, interchange::detectFileForm(file), &origin);
    EXPECT_EQ(w.file, "one\tA\nTWO\tB\r\nthree\tC\n");
    EXPECT_EQ(w.replacements, 0u);
    // An edit that spans a tab makes it the space the text holds there.
    text = origin.reading.text;
    text.replace(text.find("two B"), 5, "2 b");
    const interchange::TextWriting spanned =
        interchange::writeTextFile(text, interchange::detectFileForm(file), &origin);
    EXPECT_EQ(spanned.file, "one\tA\n2 b\r\nthree\tC\n");
    EXPECT_EQ(spanned.replacements, 1u);
    // Edits at both ends: the lines between keep their own bytes.
    text = origin.reading.text;
    text.replace(0, 3, "ONE");
    text.replace(text.find("three"), 5, "THREE");
    const interchange::TextWriting both = interchange::writeTextFile(text, interchange::detectFileForm(file), &origin);
    EXPECT_EQ(both.file, "ONE\tA\ntwo\tB\r\nTHREE\tC\n");
    EXPECT_EQ(both.replacements, 0u);
    // Text added at the end goes before a DOS end-of-file mark, which ends
    // the file still. (Kept with the text before it, it read back as a space.)
    const std::string marked = "end\r\n\x1A";
    const TextOrigin markedOrigin = readBack(marked);
    const interchange::TextWriting added = interchange::writeTextFile(
        markedOrigin.reading.text + "more", interchange::detectFileForm(marked), &markedOrigin);
    EXPECT_EQ(added.file, "end\r\nmore\x1A");
}

TEST(TextFile, TextCodesAreLeftOutAndSaid) {
    const std::string text = std::string("\xF4") + "Title\r\xF8" "bold\xFA and \xFB\x1B" "E\xFC" "plain " +
                             "\xF7u\xF9\xF1" "wrapped\r";
    const TextFileForm form{FileForm::TEXT, LineEnd::LF, false};
    const interchange::TextWriting w = interchange::writeTextFile(text, form, nullptr);
    EXPECT_TRUE(w.codesDropped);
    EXPECT_EQ(w.file, "Title\nbold and plain u wrapped\n");
    EXPECT_FALSE(interchange::holdsTextCodes("plain\rtext\xF1soft\r"));
}

}  // namespace
