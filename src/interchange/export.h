// The exports: a document (code-page bytes with its text codes) written as
// plain UTF-8 text, Markdown or a standalone HTML page, for the rest of a
// Linux system. The same function serves Save and `qln --export`, so both
// give the same file.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace interchange {

enum class ExportFormat : uint8_t { TEXT, MARKDOWN, HTML };

// The export a file name asks for by its ending (.txt; .md, .markdown;
// .html, .htm; any case): false for any other name.
bool exportFormatForName(std::string_view name, ExportFormat& format);
// The same for the words of the command line: txt, md, html.
bool exportFormatForWord(std::string_view word, ExportFormat& format);

struct ExportResult {
    std::string output;         // UTF-8, LF line ends
    uint32_t printerStretches;  // printer-code stretches left out
};

// Plain text: a paragraph a line, soft breaks as spaces, centred paragraphs
// centred in a line of EXPORT_LINE_WIDTH, each indent, margin and quote code
// eight spaces. Markdown: bold as **, underline as _, quotes and margins as
// block quotes, a new page as a rule. HTML: <b>, <u>, paragraph classes for
// centred, indented and margin paragraphs, block quotes, a new page as a CSS
// page break; every element closed and nested. Printer-code stretches are
// left out, with their contents.
ExportResult exportDocument(std::string_view document, ExportFormat format);

constexpr int EXPORT_LINE_WIDTH = 72;

}  // namespace interchange
