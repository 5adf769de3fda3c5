// Fuzz target for what Retrieve does with a file once it is read: the
// clean-up of foreign bytes and line ends, the repair of the marks and the
// re-breaking of the lines.
//
// Input: one mode byte, then the file (at most what a replace accepts, 30717
// bytes). Mode 0 replaces the text; any other mode inserts the file into a
// small document that holds every kind of mark, at the position the mode
// byte picks (so also inside an underlined stretch or a printer-code
// stretch). Whatever the bytes, the document afterwards must satisfy every
// invariant of the buffer, the primitives must not have been handed a bad
// position, and the file's bytes may only have become fewer.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "document/buffer.h"
#include "files/documentfiles.h"
#include "host_document.h"

namespace {

// A replace accepts textStart + size + 2 <= capacity.
constexpr size_t LARGEST_FILE = DOC_CAPACITY_LARGE - 3;
static_assert(LARGEST_FILE == 30717);

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "retrieve fuzz: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t mode = data[0];
    const uint8_t* file = data + 1;
    size_t fileLength = size - 1;
    if (fileLength == 0) return 0;  // Retrieve refuses an empty file before reading
    if (fileLength > LARGEST_FILE) fileLength = LARGEST_FILE;

    if (!fuzzhost::startDocument(mode)) fail("the host document is broken before the insert");
    DocumentBuffer& doc = documentBuffer;
    if (mode != 0) {
        // Inserting is refused when the file would not fit with 2 bytes to spare.
        if (doc.textEnd + fileLength + 2 > doc.capacity) fileLength = doc.capacity - doc.textEnd - 2;
    }
    const uint16_t count = static_cast<uint16_t>(fileLength);
    const uint16_t at = doc.cursor;
    const uint16_t oldEnd = doc.textEnd;
    openRoom(at, oldEnd, count);
    doc.textEnd = static_cast<uint16_t>(oldEnd + count);
    std::memcpy(&doc.bytes[at], file, count);

    const uint16_t kept = takeInLoadedText(at, count);
    if (kept > count) fail("more bytes kept than were read");
    if (documentFaults != 0) fail("a primitive was handed a bad position");
    if (const char* broken = invariantFailure()) fail(broken);
    if (doc.textEnd > oldEnd + count) fail("the text grew past what was read");
    return 0;
}
