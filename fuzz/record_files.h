// What the SETTINGS.QLN and KEYS.QLN fuzz targets share: a program whose
// drives A: and C: are one temporary folder (its start directory), the
// headless screen and keyboard, and the input written there as the file
// before the start-up's reading of the records.
#pragma once
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "files/fileservices.h"
#include "platform/backend.h"
#include "platform/dosfiles.h"
#include "platform/headless.h"
#include "screen/keyboard.h"
#include "screen/output.h"
#include "settings/settings.h"

namespace fuzzhost {

[[noreturn]] inline void fail(const char* target, const char* what) {
    std::fprintf(stderr, "%s fuzz: %s\n", target, what);
    std::abort();
}

// The start directory, made once per run.
inline const std::string& startFolder() {
    static const std::string folder = [] {
        char pattern[] = "/tmp/qln-fuzz-records-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (made == nullptr) fail("records", "no temporary folder");
        return std::string(made);
    }();
    return folder;
}

inline host::HeadlessBackend& backend() {
    static host::HeadlessBackend headless;
    return headless;
}

// A fresh program in the start directory with `name` (a host name) holding
// the bytes, and the other record file gone.
inline void startWithFile(const char* name, const char* other, const uint8_t* data, size_t size) {
    host::useBackend(&backend());
    host::resetDosFiles();
    resetFiles();
    resetSettings();
    resetKeyboard();
    const std::string folder = startFolder();
    (void)unlink((folder + "/" + other).c_str());
    FILE* file = std::fopen((folder + "/" + name).c_str(), "wb");
    if (file == nullptr) fail("records", "the file cannot be written");
    if (size > 0 && std::fwrite(data, 1, size, file) != size) fail("records", "the file is short");
    std::fclose(file);
    host::mapDrive(0, folder);
    host::mapDrive(2, folder);
    (void)host::selectDrive(2);
}

}  // namespace fuzzhost
