#include "startup/startup.h"

#include "platform/host.h"
#include "settings/settings.h"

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

void startUp(const std::string&) {
    systemInfo.dosMajorVersion = host::dosMajorVersion();


}

void runMainLoop() {
    for (;;) {
        while (!host::keyAvailable()) host::waitForInput();
        (void)host::readKeyStroke();
    }
}

void quitProgram() { host::endProgram(0); }

int runQuillon(int, char**) { return 0; }
