#include "document/reset.h"

#include "document/buffer.h"
#include "document/layout.h"

void resetDocumentFolder(uint16_t capacity) {
    resetBufferRecords(capacity);
    resetLayoutRecords();
}
