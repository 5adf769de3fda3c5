// Fuzz target for the text-file reader of Retrieve and the writer of Save:
// any bytes, as a file, go through the detection of the form; a text file is
// composed, converted, taken into the document (replacing it, or inserted
// into a document that holds every kind of mark) and written back in its
// form. Whatever the bytes:
// - the reading with its block copy and runs is the reading of every
//   character one at a time;
// - the converted text holds only what Write mode types and paragraph ends,
//   and the document afterwards satisfies every invariant of the buffer;
// - the file written back is UTF-8 and reads back as the same text;
// - written unedited, a file in which every character came through as itself
//   (valid UTF-8 of typeable characters, tabs, either line-end style) is
//   exactly the bytes it was read from;
// - written after an edit, the file reads back as the edited text.
//
// Input: one mode byte (0: replace; otherwise insert at a place it picks),
// then the file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <string>
#include <vector>

#include "document/buffer.h"
#include "files/documentfiles.h"
#include "host_document.h"
#include "interchange/textfile.h"
#include "interchange/unicode.h"

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "textfile fuzz: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 65536) return 0;
    const uint8_t mode = data[0];
    const std::string file(reinterpret_cast<const char*>(data + 1), size - 1);
    const interchange::TextFileForm form = interchange::detectFileForm(file);
    if (form.form != interchange::FileForm::TEXT) return 0;
    const interchange::TextOrigin origin{file, interchange::readTextFile(file, form)};
    const std::string& text = origin.reading.text;
    {
        const interchange::TextReading single = interchange::readTextFileByCharacter(file, form);
        const std::vector<interchange::SourceUnit> split = interchange::characterUnits(origin.reading);
        if (single.text != text || single.replaced != origin.reading.replaced) fail("the block copy reads another text");
        if (split.size() != single.units.size()) fail("the runs stand for another number of characters");
        for (size_t u = 0; u < split.size(); ++u)
            if (split[u].textAt != single.units[u].textAt || split[u].fileAt != single.units[u].fileAt ||
                split[u].kind != single.units[u].kind)
                fail("a run stands for other characters");
    }
    bool allExact = true;
    for (const interchange::SourceUnit& u : origin.reading.units)
        if (u.kind == interchange::UnitKind::REPLACED) allExact = false;
    for (unsigned char b : text)
        if (!isOrdinaryChar(b) && b != PARA_END) fail("the converted text holds a byte Write mode cannot type");

    // Written back unedited.
    const interchange::TextWriting w = interchange::writeTextFile(text, form, &origin);
    std::u32string decoded;
    if (!interchange::decodeUtf8(w.file, decoded)) fail("the file written is not UTF-8");
    if (interchange::readTextFile(w.file, interchange::detectFileForm(w.file)).text != text)
        fail("the file written reads back as another text");
    if (allExact && w.file != file) fail("a file of typeable characters did not round-trip exactly");
    if (allExact && w.replacements != 0) fail("replacements counted where there were none");
    if (w.codesDropped) fail("text codes found in a text file's text");

    // Edited (a stretch the mode byte picks replaced by a few bytes of the
    // input): the file written reads back as the edited text.
    if (!text.empty()) {
        std::string edited = text;
        const size_t at = (mode * 131u) % edited.size();
        const size_t removed = std::min<size_t>(mode % 7, edited.size() - at);
        std::string inserted;
        for (size_t i = 0; i < static_cast<size_t>(mode % 5) && i < file.size(); ++i) {
            const auto b = static_cast<uint8_t>(file[i]);
            inserted.push_back(static_cast<char>(isOrdinaryChar(b) || b == PARA_END ? b : 'x'));
        }
        edited.replace(at, removed, inserted);
        // A second edit further on, so that unchanged lines stand between.
        if (mode & 0x80 && !edited.empty()) edited.insert((at * 7 + 3) % edited.size(), inserted.empty() ? "y" : inserted);
        const interchange::TextWriting e = interchange::writeTextFile(edited, form, &origin);
        if (!interchange::decodeUtf8(e.file, decoded)) fail("the edited file written is not UTF-8");
        if (interchange::readTextFile(e.file, interchange::detectFileForm(e.file)).text != edited)
            fail("the edited file reads back as another text");
    }

    // Into the document, as Retrieve takes it.
    if (!fuzzhost::startDocument(mode)) fail("the host document is broken before the insert");
    DocumentBuffer& doc = documentBuffer;
    if (doc.textEnd + text.size() + 2 > doc.capacity) return 0;  // refused as too large
    const uint16_t count = static_cast<uint16_t>(text.size());
    const uint16_t at = doc.cursor;
    openRoom(at, doc.textEnd, count);
    if (count > 0) std::memcpy(&doc.bytes[at], text.data(), count);
    doc.textEnd = static_cast<uint16_t>(doc.textEnd + count);
    (void)takeInLoadedText(at, count, false);
    if (documentFaults != 0) fail("a primitive was handed a bad position");
    if (const char* broken = invariantFailure()) fail(broken);
    if (mode == 0) {
        const std::string held(reinterpret_cast<const char*>(&doc.bytes[doc.textStart]), doc.textEnd - doc.textStart);
        std::string asWritten = held;
        for (char& c : asWritten)
            if (static_cast<uint8_t>(c) == SOFT_BREAK) c = ' ';
        if (asWritten != text) fail("the document does not hold the converted text");
    }
    return 0;
}
