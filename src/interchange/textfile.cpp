#include "interchange/textfile.h"

#include <algorithm>
#include <cstring>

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
    const Utf8Scan scan = scanUtf8(bytes);
    if (scan.validLength != bytes.size()) return form;
    if (!scan.multiByte) {
        for (size_t cr = bytes.find(CR); cr != std::string_view::npos; cr = bytes.find(CR, cr + 1))
            if (cr + 1 == bytes.size() || bytes[cr + 1] != LF) return form;
    }
    form.form = FileForm::TEXT;
    form.byteOrderMark = startsWithMark(bytes);
    const size_t firstEnd = bytes.find_first_of("\r\n");
    if (firstEnd != std::string_view::npos && bytes[firstEnd] == CR && firstEnd + 1 < bytes.size() &&
        bytes[firstEnd + 1] == LF)
        form.lineEnd = LineEnd::CRLF;
    return form;
}

namespace {

bool isAscii(char c) { return static_cast<uint8_t>(c) < 0x80; }
bool isPrintableAscii(char c) { return c >= 0x20 && c <= 0x7E; }

// The reading, with runs (a stretch of characters that are each one byte in
// the text and in the file, the same byte but for the line ends, is one
// unit; printable ASCII is copied as a block) or a unit for every character.
TextReading readText(std::string_view file, const TextFileForm& form, bool runs) {
    TextReading r;
    const size_t markLength = form.byteOrderMark && startsWithMark(file) ? BYTE_ORDER_MARK.size() : 0;
    // The caller detected the form; a file that is not UTF-8 after all reads
    // as far as it is.
    const size_t end = markLength + scanUtf8(file.substr(markLength)).validLength;
    r.text.reserve(end - markLength);
    const std::string_view ownEnd = lineEndBytes(form.lineEnd);
    // In a file of LF line ends a line feed is one byte in the text and in
    // the file, and a run goes on over it.
    const char runLineEnd = form.lineEnd == LineEnd::LF ? LF : ' ';
    // The unit of what the text took in since unit.textAt, for the file's
    // bytes up to fileEnd. A character that is itself byte for byte joins a
    // run it follows.
    const auto add = [&](const SourceUnit& unit, size_t fileEnd) {
        if (runs && unit.kind == UnitKind::EXACT && !r.units.empty()) {
            const SourceUnit& last = r.units.back();
            if (last.kind == UnitKind::EXACT && r.text.size() - unit.textAt == fileEnd - unit.fileAt &&
                unit.textAt - last.textAt == unit.fileAt - last.fileAt)
                return;
        }
        r.units.push_back(unit);
    };
    std::u32string group;
    size_t i = markLength;
    while (i < end) {
        const char c = file[i];
        SourceUnit unit{static_cast<uint32_t>(r.text.size()), static_cast<uint32_t>(i), UnitKind::EXACT};
        if (runs && (isPrintableAscii(c) || c == runLineEnd)) {
            size_t length = printableAsciiRun(reinterpret_cast<const uint8_t*>(file.data()) + i, end - i,
                                              static_cast<uint8_t>(runLineEnd));
            // The last of them goes with a mark that may follow it.
            if (i + length < end && !isAscii(file[i + length])) --length;
            if (length > 0) {
                const size_t from = r.text.size();
                r.text.append(file.substr(i, length));
                for (char* p = r.text.data() + from, *const last = r.text.data() + r.text.size();
                     (p = static_cast<char*>(std::memchr(p, LF, static_cast<size_t>(last - p)))) != nullptr; ++p)
                    *p = static_cast<char>(PARA_END);
                add(unit, i + length);
                i += length;
                continue;
            }
        }
        if (c == CR || c == LF) {
            const size_t length = (c == CR && i + 1 < end && file[i + 1] == LF) ? 2 : 1;
            // A line end of the other style is kept as it was; a lone CR is
            // written as the file's own line end, since kept before a line
            // feed written after it, it would make one line end of two.
            if (file.substr(i, length) != ownEnd)
                unit.kind = (c == CR && length == 1) ? UnitKind::REPLACED : UnitKind::KEPT;
            r.text.push_back(static_cast<char>(PARA_END));
            add(unit, i + length);
            i += length;
            continue;
        }
        if (c == DOS_END_OF_FILE && i + 1 == end) {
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
        // no pair of ASCII characters composes.
        if (isAscii(c) && (i + 1 == end || isAscii(file[i + 1]))) {
            const size_t before = r.text.size();
            if (!appendTypeable(static_cast<uint8_t>(c), r.text)) {
                unit.kind = UnitKind::REPLACED;
                ++r.replaced;
            }
            if (r.text.size() > before || unit.kind == UnitKind::REPLACED) add(unit, i + 1);
            ++i;
            continue;
        }
        // A character with the marks that follow it, composed together (and a
        // starter that composes with the one before it, as Hangul jamo do).
        group.clear();
        char32_t next = 0;
        size_t groupEnd = i + decodeUtf8Character(file, i, next);
        group.push_back(next);
        while (groupEnd < end) {
            const size_t length = decodeUtf8Character(file, groupEnd, next);
            const char32_t previous = group.back();
            // A Hangul trailing consonant joins the vowel before it, which has
            // joined its leading consonant.
            const bool trailingJamo = next >= 0x11A8 && next <= 0x11C2 && previous >= 0x1161 && previous <= 0x1175;
            if (combiningClass(next) == 0 && composePair(previous, next) == 0 && !trailingJamo) break;
            group.push_back(next);
            groupEnd += length;
        }
        // A character alone is its own composition when it has no canonical
        // decomposition, or when Write mode types it (a test holds every one
        // of those to it): most letters of a text need no composing.
        char32_t first = 0, second = 0;
        const bool composedAlready =
            group.size() == 1 && (typeableByte(group[0]) >= 0 || !decomposeOnce(group[0], first, second));
        const std::u32string composed = composedAlready ? group : toNfc(group);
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
        const bool same = allItself && composed == group;
        if (!same) unit.kind = UnitKind::REPLACED;
        if (r.text.size() > before || !same) add(unit, groupEnd);
        i = groupEnd;
    }
    r.units.push_back(SourceUnit{static_cast<uint32_t>(r.text.size()), static_cast<uint32_t>(end), UnitKind::EXACT});
    return r;
}

}  // namespace

TextReading readTextFile(std::string_view file, const TextFileForm& form) { return readText(file, form, true); }

TextReading readTextFileByCharacter(std::string_view file, const TextFileForm& form) {
    return readText(file, form, false);
}

std::vector<SourceUnit> characterUnits(const TextReading& reading) {
    std::vector<SourceUnit> units;
    units.reserve(reading.text.size() + 1);
    for (size_t u = 0; u + 1 < reading.units.size(); ++u) {
        const SourceUnit& unit = reading.units[u];
        const uint32_t length = reading.units[u + 1].textAt - unit.textAt;
        if (unit.kind == UnitKind::EXACT && length > 1 && reading.units[u + 1].fileAt - unit.fileAt == length) {
            for (uint32_t k = 0; k < length; ++k) units.push_back(SourceUnit{unit.textAt + k, unit.fileAt + k, unit.kind});
        } else {
            units.push_back(unit);
        }
    }
    if (!reading.units.empty()) units.push_back(reading.units.back());
    return units;
}

bool holdsTextCodes(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto b = static_cast<uint8_t>(c);
        return isFormatCode(b) || (b < 0x20 && b != PARA_END);
    });
}

namespace {

// The file as read, with a unit for every character.
struct Origin {
    std::string_view file;
    std::string_view text;
    std::vector<SourceUnit> units;
};

// The units first..last-1 of a text not edited there: the file's own bytes
// of those that are themselves or kept, the text of those replaced.
void appendUnchanged(TextWriting& w, const Origin& origin, size_t first, size_t last, LineEnd style) {
    const std::vector<SourceUnit>& units = origin.units;
    for (size_t u = first; u < last; ++u) {
        const SourceUnit& unit = units[u];
        const SourceUnit& next = units[u + 1];
        if (unit.kind != UnitKind::REPLACED) {
            w.file.append(origin.file, unit.fileAt, next.fileAt - unit.fileAt);
            continue;
        }
        ++w.replacements;
        for (uint32_t t = unit.textAt; t < next.textAt; ++t)
            appendDocumentByte(w.file, static_cast<uint8_t>(origin.text[t]), style);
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

void writeStretch(TextWriting& w, std::string_view text, size_t from, size_t to, const Origin& origin,
                  size_t firstUnit, size_t endUnit, LineEnd style, bool alignLines);

// Beyond this many line pairs the edited stretch is written afresh as a whole.
constexpr size_t ALIGNMENT_LIMIT = 4'000'000;

// The edited stretch between the unchanged start and end: its lines that are
// still lines of the origin (found in order, as a longest common run of
// lines) keep the origin's bytes; the rest is converted.
void writeMiddle(TextWriting& w, std::string_view text, size_t from, size_t to, const Origin& origin,
                 size_t firstUnit, size_t endUnit, LineEnd style) {
    const Origin& r = origin;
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
void writeStretch(TextWriting& w, std::string_view text, size_t from, size_t to, const Origin& origin,
                  size_t firstUnit, size_t endUnit, LineEnd style, bool alignLines) {
    const Origin& r = origin;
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
    if (origin && !origin->reading.units.empty()) {
        const Origin characters{origin->file, origin->reading.text, characterUnits(origin->reading)};
        writeStretch(w, text, 0, text.size(), characters, 0, characters.units.size() - 1, form.lineEnd, true);
    } else {
        appendConverted(w, text, form.lineEnd);
    }
    return w;
}

}  // namespace interchange
