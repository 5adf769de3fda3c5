#include "files/rescuefiles.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "menu/prompts.h"
#include "platform/dosfiles.h"
#include "platform/host.h"
#include "screen/scripts.h"

namespace {

// The names of the rescue files made from left temporaries, not yet told.
std::vector<std::string> keptNames;

// Writes the text to a new file NAME.SAV (NAME1.SAV ... when taken) in the
// current directory; false when this directory cannot take it.
bool writeRescueHere(const char* stem, const uint8_t* text, uint16_t length) {
    for (int number = 0; number < RESCUE_NAME_COUNT; ++number) {
        char name[RESCUE_NAME_SIZE];
        rescueFileName(stem, number, name);
        if (!createNewFile(name)) {
            if (fileError == host::DOS_FILE_EXISTS) continue;
            return false;
        }
        host::HostFile file;
        const bool known = host::fileOfHandle(currentHandle, file);
        const bool written = writeBlock(currentHandle, length, text);
        if (!written) abandonFile();
        if (written && closeFile()) {
            const std::string line = "Quillon: unsaved text written to " +
                                     (known ? file.directory + "/" + file.name : std::string(name));
            host::setRescueReport(line.c_str());
            return true;
        }
        // Half a rescue file would pass for the whole text: it goes.
        (void)deleteFile(name);
        return false;
    }
    return false;
}

// The stem of a DOS name: the part before the dot.
std::string stemOf(const std::string& dosName) { return dosName.substr(0, dosName.find('.')); }

}  // namespace

void writeRescueText(const char* stem, const uint8_t* text, uint16_t length) {
    if (goToDocumentDirectory() && writeRescueHere(stem, text, length)) return;
    returnToSavedDirectory();
    if (writeRescueHere(stem, text, length)) return;
    if (host::selectTemporaryFolder() && writeRescueHere(stem, text, length)) return;
    host::setRescueReport(
        "Quillon: unsaved text could not be written anywhere (the documents folder, the home folder and the "
        "temporary folder all refused it): it is lost");
}

void rescueFileName(const char* stem, int number, char (&name)[RESCUE_NAME_SIZE]) {
    if (number == 0) {
        std::snprintf(name, sizeof name, "%.8s.SAV", stem);
        return;
    }
    const int digits = number < 10 ? 1 : 2;
    std::snprintf(name, sizeof name, "%.*s%d.SAV", 8 - digits, stem, number);
}

void keepLeftSaves() {
    for (const host::LeftTemporary& left : host::leftTemporaries()) {
        const std::string stem = stemOf(left.targetDosName);
        for (int number = 0; number < RESCUE_NAME_COUNT; ++number) {
            char name[RESCUE_NAME_SIZE];
            rescueFileName(stem.c_str(), number, name);
            const host::DosError error = host::keepLeftTemporary(left, name);
            if (error == host::DOS_FILE_EXISTS) continue;
            if (error == host::DOS_OK) keptNames.push_back(name);
            break;
        }
    }
}

void keepLeftSavesAtStart() {
    if (goToDocumentDirectory()) keepLeftSaves();
    returnToSavedDirectory();
    tellKeptSaves();
}

void tellKeptSaves() {
    constexpr char TEXT[] = "TEXT OF A SAVE CUT SHORT IS KEPT IN ";
    for (const std::string& name : keptNames) {
        // The message with the name in it, ending as every error does: the
        // mark for the continuation prompt right after the period.
        uint8_t script[sizeof TEXT + RESCUE_NAME_SIZE + 5];
        size_t n = 0;
        script[n++] = OP_LITERAL;
        for (const char* p = TEXT; *p != '\0'; ++p) script[n++] = static_cast<uint8_t>(*p);
        for (char c : name) script[n++] = static_cast<uint8_t>(c);
        script[n++] = '.';
        script[n++] = OP_MARK;
        script[n++] = OP_CLEAR_EOL;
        script[n++] = OP_END;
        (void)showError(DisplayScript(script, static_cast<uint16_t>(n)));
    }
    keptNames.clear();
}

void resetRescueFiles() { keptNames.clear(); }
