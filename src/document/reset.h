// Every record of the document folder back as a fresh program has it.
#pragma once
#include <cstdint>

#include "startup/startup.h"

void resetDocumentFolder(uint16_t capacity = DOC_CAPACITY_LARGE);
