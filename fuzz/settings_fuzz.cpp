// Fuzz target for SETTINGS.QLN as the start-up reads it: whatever the file
// holds (short, long, any bytes), the record that comes out must be one the
// program can work with, and it must stay so when the program uses it: the
// three directory settings walked to (paths of any text, on drive C, the
// start directory), the documents drive letter, and a document laid out
// with its line width and tab ruler.
//
// Input: the file, up to twice the record's size.
#include <cstring>

#include "document/buffer.h"
#include "document/layout.h"
#include "record_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 2 * SETTINGS_SIZE) size = 2 * SETTINGS_SIZE;
    fuzzhost::startWithFile("settings.qln", "keys.qln", data, size);
    loadSettings();
    const Settings loaded = settings;
    makeSettingsSafe(settings);
    if (std::memcmp(&loaded, &settings, sizeof settings) != 0) fuzzhost::fail("settings", "the record read is not a safe one");
    for (const DirectorySetting* d : {&settings.documentDirectory, &settings.programDirectory,
                                      &settings.dictionaryDirectory}) {
        if (std::memchr(d->path, 0, DIRECTORY_PATH_SIZE) == nullptr) fuzzhost::fail("settings", "a path has no end");
    }
    if (settings.screenLineWidth < 40 || settings.screenLineWidth > 80) fuzzhost::fail("settings", "line width");

    // The paths as the program goes to them: nowhere outside the drives.
    (void)goToDocumentDirectory();
    (void)goToProgramDirectory();
    (void)goToDictionaryDirectory();
    const std::string here = host::currentHostDirectory();
    if (!here.empty() && here.compare(0, fuzzhost::startFolder().size(), fuzzhost::startFolder()) != 0)
        fuzzhost::fail("settings", "a directory setting led outside the drives");
    const char letter = documentsDriveLetter();
    if (letter < 'A' || letter > 'C') fuzzhost::fail("settings", "documents drive letter");
    returnToSavedDirectory();

    // A document laid out with these settings keeps every invariant.
    resetLayoutRecords();
    resetBufferRecords(DOC_CAPACITY_LARGE);
    stopOnDocumentFault = false;
    documentFaults = 0;
    static const char TEXT[] = "A line of words and more, long enough to wrap at forty columns or more.\r  Next.\r";
    DocumentBuffer& doc = documentBuffer;
    std::memcpy(&doc.bytes[doc.textStart], TEXT, sizeof TEXT - 1);
    doc.textEnd = static_cast<uint16_t>(doc.textStart + sizeof TEXT - 1);
    rebreakAll();
    if (documentFaults != 0) fuzzhost::fail("settings", "a primitive was handed a bad position");
    if (const char* broken = invariantFailure()) fuzzhost::fail("settings", broken);
    return 0;
}
