/*
 * Turns a document's code-page bytes into a finished UTF-8 string in one of three output formats.
 * A single pass first resolves the text codes into paragraphs made of runs of one style, and the
 * format writers then work from that parsed form alone, never from the bytes. Escaping is left to
 * the writers, so the runs hold plain text. Nothing is kept between calls; within the pass, bold,
 * underline and an open printer-code stretch carry over from one paragraph to the next.
 */
#include "interchange/export.h"

#include <vector>

#include "document/buffer.h"
#include "platform/cp437.h"

namespace interchange {

namespace {

constexpr int INDENT_COLUMNS = 8;

// A run is made only when a character arrives for it, so switching a style on and off with nothing
// between leaves no run behind.
struct Run {
    std::string text;  // UTF-8
    bool bold, underline;
};

struct Paragraph {
    int indents = 0, quotes = 0, margins = 0;
    bool centred = false, newPage = false;
    std::vector<Run> runs;
    size_t characters = 0;  // code-page characters, for centring

    bool empty() const { return characters == 0; }
};

// The document as paragraphs of runs of one style. Marks that do not pair
// (a foreign file's) are taken as far as they go: an end without a start
// ends nothing; a stretch still open at a paragraph end goes on in the next.
struct Parsed {
    std::vector<Paragraph> paragraphs;
    // Counted at each start code met outside a stretch, so one that is never closed counts too.
    uint32_t printerStretches = 0;
};

// The list holds at least one paragraph from the start, since the loop takes its last element for
// each byte; an empty document therefore gives one empty paragraph.
Parsed parse(std::string_view document) {
    Parsed parsed;
    parsed.paragraphs.emplace_back();
    bool bold = false, underline = false, inPrinterCodes = false, atStart = true;
    for (const char ch : document) {
        const auto b = static_cast<uint8_t>(ch);
        // Taken anew for each byte, because adding a paragraph can move the vector's storage; the
        // branch that adds one goes straight on to the next byte without touching this reference.
        Paragraph& para = parsed.paragraphs.back();
        // Tested before any other code: a paragraph end or style code inside a stretch has no
        // effect, and a stretch without an end swallows the rest of the document.
        if (inPrinterCodes) {
            if (b == PRINTER_CODE_END) inPrinterCodes = false;
            continue;
        }
        switch (b) {
        case PRINTER_CODE_START: inPrinterCodes = true; ++parsed.printerStretches; continue;
        case PRINTER_CODE_END: continue;
        case BOLD_ON: bold = true; continue;
        case BOLD_OFF: bold = false; continue;
        case UNDERLINE_ON: underline = true; continue;
        case UNDERLINE_OFF: underline = false; continue;
        case PARA_END:
            parsed.paragraphs.emplace_back();
            atStart = true;
            continue;
        default: break;
        }
        if (isParagraphCode(b)) {
            // Only at a paragraph's start do they mean something.
            if (atStart) {
                if (b == INDENT_CODE) ++para.indents;
                if (b == QUOTE_CODE) ++para.quotes;
                if (b == MARGIN_CODE) ++para.margins;
                if (b == CENTER_CODE) para.centred = true;
                if (b == PAGE_CODE) para.newPage = true;
            }
            continue;
        }
        atStart = false;
        if (b == GAP_MARK || b < 0x20) continue;
        const char32_t c = b == SOFT_BREAK ? U' ' : host::CP437_TO_UNICODE[b];
        // Style codes only set the flags; here they are compared with the last run, so a repeated
        // bold code does not split the text.
        if (para.runs.empty() || para.runs.back().bold != bold || para.runs.back().underline != underline)
            para.runs.push_back(Run{"", bold, underline});
        host::appendUtf8(para.runs.back().text, c);
        ++para.characters;
    }
    // A last paragraph end ends the last paragraph; nothing follows it.
    if (parsed.paragraphs.size() > 1 && parsed.paragraphs.back().empty() && parsed.paragraphs.back().runs.empty())
        parsed.paragraphs.pop_back();
    return parsed;
}

std::string plainText(const Paragraph& p) {
    std::string s;
    for (const Run& r : p.runs) s += r.text;
    return s;
}

std::string exportText(const Parsed& parsed) {
    std::string out;
    for (const Paragraph& p : parsed.paragraphs) {
        int pad = (p.indents + p.quotes + p.margins) * INDENT_COLUMNS;
        // Centring replaces the indent padding rather than adding to it. With 20 characters, 52
        // columns are spare and 26 go in front; a paragraph of 72 or more starts at the margin.
        if (p.centred) {
            const int spare = EXPORT_LINE_WIDTH - static_cast<int>(p.characters);
            pad = spare > 0 ? spare / 2 : 0;
        }
        if (!p.empty()) out.append(static_cast<size_t>(pad), ' ');
        out += plainText(p);
        out += '\n';
    }
    return out;
}

// ---- Markdown ----

void appendMarkdownEscaped(std::string& out, const std::string& text, bool lineStart) {
    // Going byte by byte is enough for UTF-8, as no byte of a multi-byte character equals an ASCII
    // one. Leading spaces leave lineStart set, so a dash after them is still escaped.
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        bool escape = c == '\\' || c == '`' || c == '*' || c == '_' || c == '[' || c == ']' || c == '<' ||
                      c == '>' || c == '|' || c == '#';
        // What would start a list, a heading rule or a numbered item.
        if (lineStart && (c == '-' || c == '+' || c == '=')) escape = true;
        // A number at the line's start is looked at whole: "12. x" becomes "12\. x", while "1986
        // x" falls through and stays as it is.
        if (c >= '0' && c <= '9' && lineStart) {
            size_t j = i;
            while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
            if (j < text.size() && (text[j] == '.' || text[j] == ')')) {
                out.append(text, i, j - i);
                out += '\\';
                // The loop's increment then lands on the full stop or bracket itself, which is
                // appended in the ordinary way after the backslash.
                i = j - 1;
                lineStart = false;
                continue;
            }
        }
        if (escape) out += '\\';
        out += c;
        if (c != ' ') lineStart = false;
    }
}

// lineStart is shared by the runs of one paragraph: a run of spaces alone leaves it set for the
// next run, and the first run with other text clears it. A bold " hi " comes out as " **hi** ".
std::string markdownRun(const Run& r, bool& lineStart) {
    // Markers must touch the text: spaces at either end stay outside them.
    const size_t first = r.text.find_first_not_of(' ');
    std::string out;
    if (first == std::string::npos) {
        out = r.text;
        return out;
    }
    const size_t last = r.text.find_last_not_of(' ');
    const std::string lead = r.text.substr(0, first), core = r.text.substr(first, last - first + 1),
                      trail = r.text.substr(last + 1);
    out += lead;
    std::string open, close;
    // The closing markers are built in reverse so that they nest: bold with underline gives "**_"
    // before the text and "_**" after it.
    if (r.bold) open += "**", close = "**" + close;
    if (r.underline) open += "_", close = "_" + close;
    out += open;
    std::string body;
    // Line-start escapes are needed only when no marker comes first, since an opening marker
    // already keeps a dash or number from starting the line.
    appendMarkdownEscaped(body, core, lineStart && open.empty());
    out += body;
    out += close;
    out += trail;
    lineStart = false;
    return out;
}

std::string exportMarkdown(const Parsed& parsed) {
    // Blocks are separated by a blank line; empty paragraphs make none.
    std::vector<std::string> blocks;
    for (const Paragraph& p : parsed.paragraphs) {
        // Comes before the test for an empty paragraph, so a page code with no text after it still
        // gives its rule.
        if (p.newPage) blocks.emplace_back("---");
        if (p.empty()) continue;
        std::string block;
        // Each code adds one level, so two quotes and a margin give "> > > ". Indents and centring
        // are not carried into Markdown.
        for (int i = 0; i < p.quotes + p.margins; ++i) block += "> ";
        bool lineStart = true;
        std::string line;
        for (const Run& r : p.runs) line += markdownRun(r, lineStart);
        // Spaces at the line's start would make an indented code block.
        const size_t first = line.find_first_not_of(' ');
        if (first != std::string::npos) block += line.substr(first);
        blocks.push_back(std::move(block));
    }
    std::string out;
    for (size_t i = 0; i < blocks.size(); ++i) {
        // The blank line also keeps a "---" from turning the paragraph above it into a heading.
        if (i > 0) out += "\n\n";
        out += blocks[i];
    }
    if (!out.empty()) out += '\n';
    return out;
}

// ---- HTML ----

void appendHtmlEscaped(std::string& out, const std::string& text) {
    // One pass over the source, so the ampersands of the entities written here are not escaped
    // again. Of three spaces the first two become "&#160;" and the last stays plain, which leaves
    // a place for the line to wrap.
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '"') out += "&quot;";
        // Runs of spaces keep their width, as they do on the screen.
        else if (c == ' ' && i + 1 < text.size() && text[i + 1] == ' ') out += "&#160;";
        else out += c;
    }
}

// The first paragraph with something other than spaces gives the title, trimmed and without its
// styles.
std::string htmlTitle(const Parsed& parsed) {
    for (const Paragraph& p : parsed.paragraphs) {
        std::string text = plainText(p);
        const size_t first = text.find_first_not_of(' ');
        if (first == std::string::npos) continue;
        const size_t last = text.find_last_not_of(' ');
        std::string title;
        appendHtmlEscaped(title, text.substr(first, last - first + 1));
        return title;
    }
    return "Document";
}

std::string exportHtml(const Parsed& parsed) {
    std::string out =
        "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" + htmlTitle(parsed) +
        "</title>\n<style>\n"
        "p { margin: 0 0 1em 0; }\n"
        "p.centred { text-align: center; }\n"
        "p.margin { margin-left: 4em; margin-right: 4em; }\n"
        ".new-page { break-before: page; page-break-before: always; }\n"
        "</style>\n</head>\n<body>\n";
    for (const Paragraph& p : parsed.paragraphs) {
        // Each class is added with a space before it; substr(1) below drops the first one.
        std::string classes;
        if (p.centred) classes += " centred";
        if (p.margins > 0) classes += " margin";
        const bool quoted = p.quotes > 0;
        std::string opening;
        // The page break belongs on the outermost element, so a quoted paragraph has it on the
        // blockquote and not on the p as well. Several quote codes still give one blockquote.
        if (quoted) opening += std::string("<blockquote") + (p.newPage ? " class=\"new-page\"" : "") + ">";
        if (p.newPage && !quoted) classes += " new-page";
        opening += "<p";
        if (!classes.empty()) opening += " class=\"" + classes.substr(1) + "\"";
        // An inline style overrides the class rule, so with a margin code as well the left margin
        // is the indent's, 4em for each code, and only the right one comes from the class.
        if (p.indents > 0) opening += " style=\"margin-left: " + std::to_string(p.indents * 4) + "em\"";
        opening += ">";
        out += opening;
        for (const Run& r : p.runs) {
            // Each run opens and closes its own elements, so they always nest.
            if (r.bold) out += "<b>";
            if (r.underline) out += "<u>";
            appendHtmlEscaped(out, r.text);
            if (r.underline) out += "</u>";
            if (r.bold) out += "</b>";
        }
        out += "</p>";
        if (quoted) out += "</blockquote>";
        out += '\n';
    }
    out += "</body>\n</html>\n";
    return out;
}

// The ending must be given in lower case, as only the name's letters are folded. The name must be
// longer than the ending, so a bare ".txt" does not match.
bool endsWith(std::string_view name, std::string_view ending) {
    if (name.size() <= ending.size()) return false;
    const std::string_view tail = name.substr(name.size() - ending.size());
    for (size_t i = 0; i < ending.size(); ++i) {
        char c = tail[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != ending[i]) return false;
    }
    return true;
}

}  // namespace

bool exportFormatForName(std::string_view name, ExportFormat& format) {
    if (endsWith(name, ".txt")) format = ExportFormat::TEXT;
    else if (endsWith(name, ".md") || endsWith(name, ".markdown")) format = ExportFormat::MARKDOWN;
    else if (endsWith(name, ".html") || endsWith(name, ".htm")) format = ExportFormat::HTML;
    else return false;
    return true;
}

// Unlike the endings of file names, the words are matched exactly, case included; format is left
// untouched when the answer is false.
bool exportFormatForWord(std::string_view word, ExportFormat& format) {
    if (word == "txt") format = ExportFormat::TEXT;
    else if (word == "md") format = ExportFormat::MARKDOWN;
    else if (word == "html") format = ExportFormat::HTML;
    else return false;
    return true;
}

ExportResult exportDocument(std::string_view document, ExportFormat format) {
    const Parsed parsed = parse(document);
    ExportResult result{"", parsed.printerStretches};
    switch (format) {
    case ExportFormat::TEXT: result.output = exportText(parsed); break;
    case ExportFormat::MARKDOWN: result.output = exportMarkdown(parsed); break;
    case ExportFormat::HTML: result.output = exportHtml(parsed); break;
    }
    return result;
}

}  // namespace interchange
