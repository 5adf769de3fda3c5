#include "interchange/textfile.h"

#include <algorithm>

#include "document/buffer.h"
#include "interchange/transliterate.h"
#include "interchange/unicode.h"
#include "interchange/unicode_tables.h"
#include "platform/cp437.h"

namespace interchange {

namespace {

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
constexpr char CR = '\r', LF = '\n', TAB = '\t', DOS_END_OF_FILE = 0x1A;

bool startsWithMark(std::string_view bytes) { return bytes.substr(0, BYTE_ORDER_MARK.size()) == BYTE_ORDER_MARK; }

std::string_view lineEndBytes(LineEnd style) { return style == LineEnd::CRLF ? "\r\n" : "\n"; }

// The bytes a character of the document is written as in a text file.
void appendDocumentByte(std::string& out, uint8_t b, LineEnd style) {
    if (b == PARA_END)
        out += lineEndBytes(style);
    else if (b == SOFT_BREAK || b < 0x20)
        out.push_back(' ');
    else
        host::appendUtf8(out, host::CP437_TO_UNICODE[b]);
}

}  // namespace

TextFileForm detectFileForm(std::string_view bytes) {
    TextFileForm form;
    std::u32string decoded;
    if (!decodeUtf8(bytes, decoded)) return form;
    bool multiByte = decoded.size() != bytes.size();
    if (!multiByte) {
        for (size_t i = 0; i < bytes.size(); ++i)
            if (bytes[i] == CR && (i + 1 == bytes.size() || bytes[i + 1] != LF)) return form;
    }
    form.form = FileForm::TEXT;
    form.byteOrderMark = startsWithMark(bytes);
    const size_t firstEnd = bytes.find_first_of("\r\n");
    if (firstEnd != std::string_view::npos && bytes[firstEnd] == CR && firstEnd + 1 < bytes.size() &&
        bytes[firstEnd + 1] == LF)
        form.lineEnd = LineEnd::CRLF;
    return form;
}

TextReading readTextFile(std::string_view file, const TextFileForm& form) {
    TextReading r;
    const size_t markLength = form.byteOrderMark && startsWithMark(file) ? BYTE_ORDER_MARK.size() : 0;
    std::u32string chars;
    // The caller detected the form; a file that is not UTF-8 after all reads
    // as far as it is.
    (void)decodeUtf8(file.substr(markLength), chars);
    r.text.reserve(chars.size());
    // File offsets of each decoded character.
    std::vector<uint32_t> offsets(chars.size() + 1);
    {
        uint32_t at = static_cast<uint32_t>(markLength);
        for (size_t i = 0; i < chars.size(); ++i) {
            offsets[i] = at;
            const char32_t c = chars[i];
            at += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        }
        offsets[chars.size()] = at;
    }
    const std::string_view ownEnd = lineEndBytes(form.lineEnd);
    size_t i = 0;
    while (i < chars.size()) {
        const char32_t c = chars[i];
        SourceUnit unit{static_cast<uint32_t>(r.text.size()), offsets[i], UnitKind::EXACT};
        if (c == CR || c == LF) {
            const size_t length = (c == CR && i + 1 < chars.size() && chars[i + 1] == LF) ? 2 : 1;
            // A line end of the other style is kept as it was; a lone CR is
            // written as the file's own line end, since kept before a line
            // feed written after it, it would make one line end of two.
            if (file.substr(offsets[i], length) != ownEnd)
                unit.kind = (c == CR && length == 1) ? UnitKind::REPLACED : UnitKind::KEPT;
            r.text.push_back(static_cast<char>(PARA_END));
            r.units.push_back(unit);
            i += length;
            continue;
        }
        if (c == DOS_END_OF_FILE && i + 1 == chars.size()) {
            // A DOS editor's end-of-file mark ends the file; it is no character
            // of the text, and it is written back where the end was not edited.
            unit.kind = UnitKind::KEPT;
            r.units.push_back(unit);
            ++i;
            continue;
        }
        if (c == TAB) {
            // A document holds no tab; it shows, and is edited, as a space.
            unit.kind = UnitKind::KEPT;
            r.text.push_back(' ');
            r.units.push_back(unit);
            ++i;
            continue;
        }
        // ASCII followed by ASCII is composed already: no mark follows it and
        // no pair of ASCII characters composes (the common case, quickly).
        if (c < 0x80 && (i + 1 == chars.size() || chars[i + 1] < 0x80)) {
            const size_t before = r.text.size();
            if (!appendTypeable(c, r.text)) {
                unit.kind = UnitKind::REPLACED;
                ++r.replaced;
            }
            if (r.text.size() > before || unit.kind == UnitKind::REPLACED) r.units.push_back(unit);
            ++i;
            continue;
        }
        // A character with the marks that follow it, composed together (and a
        // starter that composes with the one before it, as Hangul jamo do).
        size_t end = i + 1;
        while (end < chars.size()) {
            const char32_t next = chars[end];
            // A Hangul trailing consonant joins the vowel before it, which has
            // joined its leading consonant.
            const bool trailingJamo = next >= 0x11A8 && next <= 0x11C2 && chars[end - 1] >= 0x1161 &&
                                      chars[end - 1] <= 0x1175;
            if (combiningClass(next) == 0 && composePair(chars[end - 1], next) == 0 && !trailingJamo) break;
            ++end;
        }
        const std::u32string composed = toNfc(std::u32string_view(chars).substr(i, end - i));
        const size_t before = r.text.size();
        bool allItself = true;
        for (char32_t k : composed) {
            if (!appendTypeable(k, r.text)) {
                allItself = false;
                ++r.replaced;
            }
        }
        // The bytes written back for this text are its own only when it was
        // composed already and every character was typeable.
        const bool same = allItself && composed.size() == end - i &&
                          std::equal(composed.begin(), composed.end(), chars.begin() + static_cast<std::ptrdiff_t>(i));
        if (!same) unit.kind = UnitKind::REPLACED;
        if (r.text.size() > before || !same) r.units.push_back(unit);
        i = end;
    }
    r.units.push_back(SourceUnit{static_cast<uint32_t>(r.text.size()), offsets[chars.size()], UnitKind::EXACT});
    return r;
}

bool holdsTextCodes(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto b = static_cast<uint8_t>(c);
        return isFormatCode(b) || (b < 0x20 && b != PARA_END);
    });
}

namespace {


// The units first..last-1 of a text not edited there: the file's own bytes
// of those that are themselves or kept, the text of those replaced.
void appendUnchanged(TextWriting& w, const TextOrigin& origin, size_t first, size_t last, LineEnd style) {
    const std::vector<SourceUnit>& units = origin.reading.units;
    for (size_t u = first; u < last; ++u) {
        const SourceUnit& unit = units[u];
        const SourceUnit& next = units[u + 1];
        if (unit.kind != UnitKind::REPLACED) {
            w.file.append(origin.file, unit.fileAt, next.fileAt - unit.fileAt);
            continue;
        }
        ++w.replacements;
        for (uint32_t t = unit.textAt; t < next.textAt; ++t)
            appendDocumentByte(w.file, static_cast<uint8_t>(origin.reading.text[t]), style);
    }
}

bool sameCharacter(uint8_t document, uint8_t read) {
    return document == read || (document == SOFT_BREAK && read == ' ');
}

// Document text converted: UTF-8, the style's line ends, codes left out,
// printer-code stretches left out with what is in them.
void appendConverted(TextWriting& w, std::string_view part, LineEnd style) {
    bool inPrinterCodes = false;
    for (const char ch : part) {
        const auto b = static_cast<uint8_t>(ch);
        if (b == PRINTER_CODE_START) inPrinterCodes = true;
        if (b == PRINTER_CODE_END) {
            inPrinterCodes = false;
            continue;
        }
        if (inPrinterCodes || isFormatCode(b)) continue;
        appendDocumentByte(w.file, b, style);
    }
}

uint64_t lineHash(std::string_view bytes) {
    uint64_t h = 1469598103934665603ull;
    for (const char c : bytes) {
        const auto b = static_cast<uint8_t>(c) == SOFT_BREAK ? uint8_t{' '} : static_cast<uint8_t>(c);
        h = (h ^ b) * 1099511628211ull;
    }
    return h;
}

bool sameLine(std::string_view document, std::string_view read) {
    if (document.size() != read.size()) return false;
    for (size_t i = 0; i < document.size(); ++i)
        if (!sameCharacter(static_cast<uint8_t>(document[i]), static_cast<uint8_t>(read[i]))) return false;
    return true;
}

void writeStretch(TextWriting& w, std::string_view text, size_t from, size_t to, const TextOrigin& origin,
                  size_t firstUnit, size_t endUnit, LineEnd style, bool alignLines);

// Beyond this many line pairs the edited stretch is written afresh as a whole.
constexpr size_t ALIGNMENT_LIMIT = 4'000'000;

// The edited stretch between the unchanged start and end: its lines that are
// still lines of the origin (found in order, as a longest common run of
// lines) keep the origin's bytes; the rest is converted.
void writeMiddle(TextWriting& w, std::string_view text, size_t from, size_t to, const TextOrigin& origin,
                 size_t firstUnit, size_t endUnit, LineEnd style) {
    const TextReading& r = origin.reading;
    struct Line {
        size_t first, end;  // text offsets (document) or unit indexes (origin)
        uint64_t hash;
        bool matchable;
    };
    std::vector<Line> documentLines, readLines;
    bool inPrinterCodes = false;
    size_t start = from;
    bool clean = true;  // no code in the line, and it starts outside printer codes
    for (size_t p = from; p < to; ++p) {
        const auto b = static_cast<uint8_t>(text[p]);
        if (isFormatCode(b)) clean = false;
        if (b == PRINTER_CODE_START) inPrinterCodes = true;
        if (b == PRINTER_CODE_END) inPrinterCodes = false;
        if (b == PARA_END || p + 1 == to) {
            documentLines.push_back(Line{start, p + 1, lineHash(text.substr(start, p + 1 - start)), clean});
            start = p + 1;
            clean = !inPrinterCodes;
        }
    }
    size_t unitStart = firstUnit;
    for (size_t u = firstUnit; u < endUnit; ++u) {
        const bool lineEnd = r.units[u + 1].textAt == r.units[u].textAt + 1 &&
                             static_cast<uint8_t>(r.text[r.units[u].textAt]) == PARA_END;
        if (lineEnd || u + 1 == endUnit) {
            const size_t a = r.units[unitStart].textAt, b = r.units[u + 1].textAt;
            readLines.push_back(Line{unitStart, u + 1, lineHash(std::string_view(r.text).substr(a, b - a)), true});
            unitStart = u + 1;
        }
    }
    const size_t n = documentLines.size(), m = readLines.size();
    const auto matches = [&](size_t i, size_t j) {
        const Line& d = documentLines[i];
        const Line& o = readLines[j];
        if (!d.matchable || d.hash != o.hash) return false;
        const size_t a = r.units[o.first].textAt, b = r.units[o.end].textAt;
        return sameLine(text.substr(d.first, d.end - d.first), std::string_view(r.text).substr(a, b - a));
    };
    // lengths[i][j]: the longest common run of lines from document line i and
    // origin line j on.
    std::vector<uint16_t> lengths;
    const bool align = n > 0 && m > 0 && n < 0xFFFF && m < 0xFFFF && n * m <= ALIGNMENT_LIMIT;
    if (align) {
        lengths.assign((n + 1) * (m + 1), 0);
        for (size_t i = n; i-- > 0;)
            for (size_t j = m; j-- > 0;)
                lengths[i * (m + 1) + j] = matches(i, j) ? static_cast<uint16_t>(lengths[(i + 1) * (m + 1) + j + 1] + 1)
                                                         : std::max(lengths[(i + 1) * (m + 1) + j],
                                                                    lengths[i * (m + 1) + j + 1]);
    }
    const auto writeGap = [&](size_t di, size_t dEnd, size_t oj, size_t oEnd) {
        // One line changed: what is unchanged at its start and end keeps
        // the origin's bytes too.
        if (dEnd == di + 1 && oEnd == oj + 1) {
            writeStretch(w, text, documentLines[di].first, documentLines[di].end, origin, readLines[oj].first,
                         readLines[oj].end, style, false);
            return;
        }
        if (di < dEnd)
            appendConverted(w, text.substr(documentLines[di].first, documentLines[dEnd - 1].end - documentLines[di].first),
                            style);
        // What the origin had there is written otherwise than it was read,
        // unless it was itself.
        for (size_t j = oj; j < oEnd; ++j)
            for (size_t u = readLines[j].first; u < readLines[j].end; ++u)
                if (r.units[u].kind != UnitKind::EXACT) ++w.replacements;
    };
    size_t i = 0, j = 0, gapI = 0, gapJ = 0;
    while (align && i < n && j < m) {
        if (matches(i, j) && lengths[i * (m + 1) + j] == lengths[(i + 1) * (m + 1) + j + 1] + 1) {
            writeGap(gapI, i, gapJ, j);
            appendUnchanged(w, origin, readLines[j].first, readLines[j].end, style);
            gapI = ++i;
            gapJ = ++j;
        } else if (lengths[(i + 1) * (m + 1) + j] >= lengths[i * (m + 1) + j + 1]) {
            ++i;
        } else {
            ++j;
        }
    }
    writeGap(gapI, n, gapJ, m);
}

// The document's text from..to written against the origin's units
// firstUnit..endUnit (the same stretch of the file as it was read): the
// unchanged start and end keep the origin's bytes, whole characters only;
// what lies between is aligned by lines (alignLines) or converted.
void writeStretch(TextWriting& w, std::string_view text, size_t from, size_t to, const TextOrigin& origin,
                  size_t firstUnit, size_t endUnit, LineEnd style, bool alignLines) {
    const TextReading& r = origin.reading;
    const std::string_view read = std::string_view(r.text).substr(r.units[firstUnit].textAt,
                                                                  r.units[endUnit].textAt - r.units[firstUnit].textAt);
    const std::string_view part = text.substr(from, to - from);
    const auto first = r.units.begin() + static_cast<std::ptrdiff_t>(firstUnit);
    const auto end = r.units.begin() + static_cast<std::ptrdiff_t>(endUnit) + 1;
    // The first unit (of the stretch's, and its end) that starts at or after a place in the read text.
    const auto unitFrom = [&](size_t at) {
        const size_t absolute = r.units[firstUnit].textAt + at;
        return static_cast<size_t>(
            std::lower_bound(first, end, absolute, [](const SourceUnit& u, size_t v) { return u.textAt < v; }) -
            r.units.begin());
    };
    size_t head = 0;
    while (head < part.size() && head < read.size() &&
           sameCharacter(static_cast<uint8_t>(part[head]), static_cast<uint8_t>(read[head])))
        ++head;
    // Whole characters only: "EUR" half kept is not the euro sign. A
    // character of no width at the edge (a soft hyphen, the end-of-file
    // mark) goes with what follows it.
    size_t headUnit = unitFrom(head);
    if (r.units[headUnit].textAt > r.units[firstUnit].textAt + head) --headUnit;
    head = r.units[headUnit].textAt - r.units[firstUnit].textAt;
    size_t tail = 0;
    const size_t room = std::min(part.size(), read.size()) - head;
    while (tail < room && sameCharacter(static_cast<uint8_t>(part[part.size() - 1 - tail]),
                                        static_cast<uint8_t>(read[read.size() - 1 - tail])))
        ++tail;
    // Zero-width characters share their place with the next one: on one side only.
    const size_t tailUnit = std::max(unitFrom(read.size() - tail), headUnit);
    tail = r.units[endUnit].textAt - r.units[tailUnit].textAt;
    appendUnchanged(w, origin, firstUnit, headUnit, style);
    if (alignLines) {
        writeMiddle(w, text, from + head, to - tail, origin, headUnit, tailUnit, style);
    } else {
        appendConverted(w, text.substr(from + head, part.size() - head - tail), style);
        for (size_t u = headUnit; u < tailUnit; ++u)
            if (r.units[u].kind != UnitKind::EXACT) ++w.replacements;
    }
    appendUnchanged(w, origin, tailUnit, endUnit, style);
}

}  // namespace

TextWriting writeTextFile(std::string_view text, const TextFileForm& form, const TextOrigin* origin) {
    TextWriting w;
    w.codesDropped = holdsTextCodes(text);
    // The origin's byte-order mark is written by the form.
    if (form.byteOrderMark) w.file += BYTE_ORDER_MARK;
    if (origin && !origin->reading.units.empty())
        writeStretch(w, text, 0, text.size(), *origin, 0, origin->reading.units.size() - 1, form.lineEnd, true);
    else
        appendConverted(w, text, form.lineEnd);
    return w;
}

}  // namespace interchange
