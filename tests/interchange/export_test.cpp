// The exports: what each format makes of every kind of text code, and that
// the HTML page is well formed (checked by html_balance.py, on Python's own
// HTML parser) with every paragraph in it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>

#include "interchange/export.h"

using interchange::ExportFormat;

namespace {

// Every kind of code: centred title, bold, underline crossing bold, a
// printer-code stretch with control bytes, indents, quote, margin, a new
// page, soft breaks, characters HTML and Markdown must escape, and an empty
// paragraph.
const std::string DOCUMENT = std::string("\xF4") + "Caf\x82 <Title>\r" +
                             "\r" +
                             "Some \xF8" "bold \xF7" "both\xFA under\xF9 plain\xF1" "wrapped \xFB\x1B" "E\x0A\xFC" "done.\r" +
                             "\xF5\xF5" "Indented *twice* & 1. not a list\r" +
                             "\xF2Quoted\r" +
                             "\xF6Margin\r" +
                             "\xF3" "New page\r" +
                             "- last";

// The expected text shows what each code costs in plain text: bold and underline vanish, the empty
// paragraph stays as an empty line, and each paragraph ends in one LF.
TEST(Export, PlainTextLaysOutParagraphsAsLines) {
    const interchange::ExportResult r = interchange::exportDocument(DOCUMENT, ExportFormat::TEXT);
    // The bytes from FB to FC form the one stretch. It is dropped whole, so the LF inside it does
    // not break the line before "done."
    EXPECT_EQ(r.printerStretches, 1u);
    const std::string title = "Caf\xC3\xA9 <Title>";
    // The title is 12 characters but 13 bytes, since é takes two in UTF-8. Two indent codes give
    // 16 spaces, 8 each; the quote and the margin give 8 each. The soft break F1 has no space
    // beside it in the source, yet comes out as one between "plain" and "wrapped".
    const std::string expected = std::string(30, ' ') + title + "\n" + "\n" +
                                 "Some bold both under plain wrapped done.\n" +
                                 std::string(16, ' ') + "Indented *twice* & 1. not a list\n" +
                                 std::string(8, ' ') + "Quoted\n" + std::string(8, ' ') + "Margin\n" +
                                 "New page\n" + "- last\n";
    EXPECT_EQ(r.output, expected);
    // The loop variable is unsigned so that UTF-8 bytes such as C3 count as 195 and pass; as a
    // signed char they would be negative and fail.
    for (unsigned char c : r.output) EXPECT_TRUE(c >= 0x20 || c == '\n') << int(c);
}

TEST(Export, MarkdownMarksBoldUnderlineAndBlocks) {
    const interchange::ExportResult r = interchange::exportDocument(DOCUMENT, ExportFormat::MARKDOWN);
    // Bold ends while underline is still on, and Markdown markers must nest, so the run is cut in
    // three: bold, both, underline alone. The empty paragraph leaves no trace here, and the new
    // page becomes a rule. A hyphen is escaped where it would start a list, but "1." in mid-line
    // is not.
    EXPECT_EQ(r.output,
              "Caf\xC3\xA9 \\<Title\\>\n\n"
              "Some **bold** **_both_** _under_ plain wrapped done.\n\n"
              "Indented \\*twice\\* & 1. not a list\n\n"
              "> Quoted\n\n"
              "> Margin\n\n"
              "---\n\n"
              "New page\n\n"
              "\\- last\n");
}

TEST(Export, HtmlIsAWellFormedPageWithEveryParagraph) {
    const interchange::ExportResult r = interchange::exportDocument(DOCUMENT, ExportFormat::HTML);
    EXPECT_NE(r.output.find("<p class=\"centred\">Caf\xC3\xA9 &lt;Title&gt;</p>"), std::string::npos);
    EXPECT_NE(r.output.find("<b><u>both</u></b>"), std::string::npos);
    EXPECT_NE(r.output.find("<blockquote><p>Quoted</p></blockquote>"), std::string::npos);
    EXPECT_NE(r.output.find("<p class=\"new-page\">New page</p>"), std::string::npos);
    EXPECT_NE(r.output.find("margin-left: 8em"), std::string::npos);
    EXPECT_EQ(r.output.find("\x1B"), std::string::npos);

    // The process id keeps test processes running at the same time out of each other's files.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("qln-export-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto page = dir / "page.html", paragraphs = dir / "paragraphs.txt";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // page before Python opens it.
    std::ofstream(page, std::ios::binary) << r.output;
    const std::string script = std::string(std::getenv("QLN_SOURCE_DIR")) + "/tests/interchange/html_balance.py";
    const std::string command = "python3 '" + script + "' '" + page.string() + "' > '" + paragraphs.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << r.output;
    std::ifstream in(paragraphs);
    // The extra parentheses make this a variable; without them it would parse as a function
    // declaration.
    const std::string listed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The script lists the text with entities decoded, one paragraph to a line, so the empty
    // paragraph shows as an empty line.
    EXPECT_EQ(listed,
              "Caf\xC3\xA9 <Title>\n\nSome bold both under plain wrapped done.\nIndented *twice* & 1. not a list\n"
              "Quoted\nMargin\nNew page\n- last\n");
    std::filesystem::remove_all(dir);
}

TEST(Export, FormatsByNameAndWord) {
    ExportFormat f = ExportFormat::TEXT;
    struct Case {
        const char* name;
        bool found;
        // Compared only when found is true; in the refused cases TEXT is just a filler.
        ExportFormat format;
    } cases[] = {{"a.txt", true, ExportFormat::TEXT},      {"README.MD", true, ExportFormat::MARKDOWN},
                 {"x.markdown", true, ExportFormat::MARKDOWN}, {"LETTER.HTM", true, ExportFormat::HTML},
                 {"page.html", true, ExportFormat::HTML},  {"letter.doc", false, ExportFormat::TEXT},
                 {".md", false, ExportFormat::TEXT},       {"notes.mdx", false, ExportFormat::TEXT}};
    for (const Case& c : cases) {
        EXPECT_EQ(interchange::exportFormatForName(c.name, f), c.found) << c.name;
        if (c.found) {
            EXPECT_EQ(f, c.format) << c.name;
        }
    }
    EXPECT_TRUE(interchange::exportFormatForWord("html", f));
    EXPECT_EQ(f, ExportFormat::HTML);
    EXPECT_FALSE(interchange::exportFormatForWord("pdf", f));
}

}  // namespace
