// SETTINGS.QLN and KEYS.QLN: the records byte for byte. Either file may be
// short, long, damaged or hostile: what is read is used as far as it goes, and
// then every value is brought back into the range the program can work with.
#include <cstring>

#include "files/fileservices.h"
#include "menu/prompts.h"
#include "screen/scripts.h"
#include "settings/settings.h"

namespace {

struct NumberRange {
    uint8_t Settings::*field;
    uint8_t low, high;
};
constexpr NumberRange NUMBER_RANGES[] = {
    {&Settings::pageLength, 6, 125},      {&Settings::topMargin, 0, 20},
    {&Settings::bottomMargin, 0, 20},     {&Settings::leftMargin, 0, 40},
    {&Settings::printLineWidth, 40, 125}, {&Settings::lineSpacing, 1, 3},
    {&Settings::screenLineWidth, 40, 80},
};

// Choice fields hold a code from first to last.
struct ChoiceRange {
    uint8_t Settings::*field;
    uint8_t first, last;
};
constexpr ChoiceRange CHOICE_RANGES[] = {
    {&Settings::pauseBetweenPages, Choice::PAUSE_YES, Choice::PAUSE_NO},
    {&Settings::pageNumberPlace, Choice::PAGE_NUMBER_TOP, Choice::PAGE_NUMBER_NONE},
    {&Settings::pageNumberAlign, Choice::PAGE_ALIGN_LEFT, Choice::PAGE_ALIGN_ALTERNATE},
    {&Settings::pageNumberStyle, Choice::PAGE_STYLE_WORD, Choice::PAGE_STYLE_DASHES},
    {&Settings::headerAlign, Choice::HEADER_LEFT, Choice::HEADER_RIGHT},
    {&Settings::footerAlign, Choice::FOOTER_LEFT, Choice::FOOTER_RIGHT},
    {&Settings::monitorType, Choice::MONITOR_MONOCHROME, Choice::MONITOR_COLOUR},
    {&Settings::cursorShape, Choice::CURSOR_UNDERLINE, Choice::CURSOR_BLOCK},
    {&Settings::showCarriageReturns, Choice::SHOW_RETURNS_YES, Choice::SHOW_RETURNS_NO},
    {&Settings::adapterSpeed, Choice::ADAPTER_NORMAL, Choice::ADAPTER_FAST},
    {&Settings::printerPort, Choice::PORT_LPT1, Choice::PORT_COM2},
    {&Settings::serialParity, Choice::PARITY_ODD, Choice::PARITY_NONE},
    {&Settings::serialDataBits, Choice::DATA_BITS_7, Choice::DATA_BITS_8},
    {&Settings::serialStopBits, Choice::STOP_BITS_1, Choice::STOP_BITS_2},
    {&Settings::serialBaudRate, Choice::BAUD_300, Choice::BAUD_9600},
    {&Settings::printerHasFormFeed, Choice::FORM_FEED_YES, Choice::FORM_FEED_NO},
    {&Settings::printerCanBackspace, Choice::BACKSPACE_YES, Choice::BACKSPACE_NO},
    {&Settings::printerAutoLineFeed, Choice::AUTO_LINE_FEED_YES, Choice::AUTO_LINE_FEED_NO},
    {&Settings::printerHasAltChars, Choice::ALT_CHARS_YES, Choice::ALT_CHARS_NO},
};

void makeDirectorySafe(DirectorySetting& setting, const DirectorySetting& fallback, uint8_t base) {
    if (setting.drive < base || setting.drive > base + Choice::DRIVE_C) setting.drive = fallback.drive;
    setting.path[DIRECTORY_PATH_SIZE - 1] = '\0';
}

// Reads a file of up to size bytes over the start of record; false when it
// cannot be opened. A short file changes only the bytes it has.
bool readRecordFile(const char* name, void* record, uint16_t size) {
    if (!openFile(name)) return false;
    // A short read is the short file; what was read stays in the record.
    (void)readBlock(currentHandle, size, record);
    (void)closeFile();
    return true;
}

}  // namespace

void makeSettingsSafe(Settings& s) {
    for (const NumberRange& r : NUMBER_RANGES) {
        if (s.*r.field < r.low || s.*r.field > r.high) s.*r.field = DEFAULT_SETTINGS.*r.field;
    }
    for (const ChoiceRange& r : CHOICE_RANGES) {
        if (s.*r.field < r.first || s.*r.field > r.last) s.*r.field = DEFAULT_SETTINGS.*r.field;
    }
    makeDirectorySafe(s.documentDirectory, DEFAULT_SETTINGS.documentDirectory, Choice::DOCUMENT_DRIVE_BASE);
    // A damaged drive byte must not send the program to look for its files
    // on drive A: the home default finds them.
    makeDirectorySafe(s.programDirectory, HOME_DEFAULT_SETTINGS.programDirectory, Choice::PROGRAM_DRIVE_BASE);
    makeDirectorySafe(s.dictionaryDirectory, HOME_DEFAULT_SETTINGS.dictionaryDirectory,
                      Choice::DICTIONARY_DRIVE_BASE);
    for (char& c : s.tabRuler) {
        if (c != TAB_STOP && c != TAB_DECIMAL) c = TAB_NONE;
    }
}

void loadSettings() {
    // A settings file that cannot be read (a folder, a FIFO, a link loop in
    // its place) gives the defaults of a home, whose program and dictionary
    // directories are the start directory.
    if (!readRecordFile(SETTINGS_FILE_NAME, &settings, SETTINGS_SIZE)) settings = HOME_DEFAULT_SETTINGS;
    makeSettingsSafe(settings);
    loadKeyTexts();
}

void loadKeyTexts() {
    (void)readRecordFile(KEYS_FILE_NAME, &keyTexts, KEYS_FILE_SIZE);
    // Each text ends by its 66th byte at the latest.
    for (auto& text : keyTexts.text) text[KEY_TEXT_MAX] = 0;
}

bool writeSettingsFile() {
    if (!goToProgramDirectory()) return false;
    return writeWholeFile(SETTINGS_FILE_NAME, SETTINGS_SIZE, &settings);
}

bool writeKeyTextsFile() {
    if (!goToProgramDirectory()) return false;
    return writeWholeFile(KEYS_FILE_NAME, KEYS_FILE_SIZE, &keyTexts);
}

bool saveSettings() {
    if (writeSettingsFile()) return true;
    return showError(DISK_ERROR);
}

bool saveKeyTexts() {
    if (writeKeyTextsFile()) return true;
    return showError(DISK_ERROR);
}
