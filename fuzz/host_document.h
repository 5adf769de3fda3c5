// The document the Retrieve fuzz targets insert a file into: two paragraphs
// with a format code, underline, bold and printer codes (an escape and a
// line feed inside them), as a saved document holds them.
#pragma once
#include <cstdint>
#include <cstring>

#include "document/buffer.h"
#include "document/layout.h"
#include "settings/settings.h"

namespace fuzzhost {

constexpr uint8_t HOST_DOCUMENT[] = {
    INDENT_CODE, 'a', 'b', UNDERLINE_ON, 'c', 'd', UNDERLINE_OFF, ' ', BOLD_ON, 'e', BOLD_OFF, PARA_END,
    'f', PRINTER_CODE_START, ESC_BYTE, '4', 0x0A, PRINTER_CODE_END, 'g', ' ', 'h', PARA_END,
};
constexpr uint16_t HOST_LENGTH = sizeof HOST_DOCUMENT;

// A fresh program's document: empty for mode 0 (a replace), else the host
// document with the cursor at the place the mode picks. False when the host
// document breaks an invariant before anything is inserted.
inline bool startDocument(uint8_t mode) {
    resetSettings();
    resetLayoutRecords();
    resetBufferRecords(DOC_CAPACITY_LARGE);
    stopOnDocumentFault = false;
    documentFaults = 0;
    DocumentBuffer& doc = documentBuffer;
    if (mode == 0) return true;
    std::memcpy(&doc.bytes[doc.textStart], HOST_DOCUMENT, HOST_LENGTH);
    doc.textEnd = static_cast<uint16_t>(doc.textStart + HOST_LENGTH);
    rebreakAll();
    doc.cursor = static_cast<uint16_t>(doc.textStart + mode % (HOST_LENGTH + 1));
    return invariantsHold();
}

}  // namespace fuzzhost
