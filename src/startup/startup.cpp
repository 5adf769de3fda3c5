#include "startup/startup.h"

SystemInfo systemInfo;
bool keepDictionaryOnDisk = false;
bool ignorePrinterStatus = false;
uint8_t dictionaryState = 0;
bool inWriteMode = false;

void resetStartup() {
    systemInfo = SystemInfo{};
    keepDictionaryOnDisk = false;
    ignorePrinterStatus = false;
    dictionaryState = 0;
    inWriteMode = false;
}

int runQuillon(int, char**) { return 0; }
