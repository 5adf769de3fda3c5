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

// The first unit that starts at or after `at`.
size_t unitAtOrAfter(const std::vector<SourceUnit>& units, size_t at) {
    auto it = std::lower_bound(units.begin(), units.end(), at,
                               [](const SourceUnit& u, size_t v) { return u.textAt < v; });
    return static_cast<size_t>(it - units.begin());
}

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

}  // namespace

TextWriting writeTextFile(std::string_view text, const TextFileForm& form, const TextOrigin* origin) {
    TextWriting w;
    w.codesDropped = holdsTextCodes(text);
    if (form.byteOrderMark) w.file += BYTE_ORDER_MARK;
    size_t headText = 0, tailText = text.size();  // the text between is written afresh
    size_t headUnit = 0, tailUnit = 0;
    if (origin && !origin->reading.units.empty()) {
        const TextReading& r = origin->reading;
        const std::string_view read = r.text;
        size_t head = 0;
        while (head < text.size() && head < read.size() &&
               sameCharacter(static_cast<uint8_t>(text[head]), static_cast<uint8_t>(read[head])))
            ++head;
        // Whole characters only: "EUR" half kept is not the euro sign. A
        // character of no width at the edge (a soft hyphen, the end-of-file
        // mark) goes with what follows it.
        headUnit = unitAtOrAfter(r.units, head);
        if (r.units[headUnit].textAt > head) --headUnit;
        head = r.units[headUnit].textAt;
        size_t tail = 0;
        const size_t room = std::min(text.size(), read.size()) - head;
        while (tail < room && sameCharacter(static_cast<uint8_t>(text[text.size() - 1 - tail]),
                                            static_cast<uint8_t>(read[read.size() - 1 - tail])))
            ++tail;
        tailUnit = unitAtOrAfter(r.units, read.size() - tail);
        // Zero-width characters (a soft hyphen) share their place in the text
        // with the next one: keep them on one side only.
        tailUnit = std::max(tailUnit, headUnit);
        tail = read.size() - r.units[tailUnit].textAt;
        headText = head;
        tailText = text.size() - tail;
        // The origin's byte-order mark is written by the form, above.
        appendUnchanged(w, *origin, 0, headUnit, form.lineEnd);
        for (size_t u = headUnit; u < tailUnit; ++u)
            if (r.units[u].kind != UnitKind::EXACT) ++w.replacements;
    }
    bool inPrinterCodes = false;
    for (size_t p = headText; p < tailText; ++p) {
        const auto b = static_cast<uint8_t>(text[p]);
        if (b == PRINTER_CODE_START) inPrinterCodes = true;
        if (b == PRINTER_CODE_END) {
            inPrinterCodes = false;
            continue;
        }
        if (inPrinterCodes || isFormatCode(b)) continue;
        appendDocumentByte(w.file, b, form.lineEnd);
    }
    if (origin && !origin->reading.units.empty())
        appendUnchanged(w, *origin, tailUnit, origin->reading.units.size() - 1, form.lineEnd);
    return w;
}

}  // namespace interchange
