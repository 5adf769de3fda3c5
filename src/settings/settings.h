// The user's options and the function-key texts. Both records are also their
// files (SETTINGS.QLN, KEYS.QLN): the bytes in memory are the bytes on disk, so
// the layout below is exact and has no padding.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr const char* SETTINGS_FILE_NAME = "SETTINGS.QLN";
constexpr size_t SETTINGS_SIZE = 269;

// Directory paths hold up to 53 characters and a zero byte.
constexpr size_t DIRECTORY_PATH_SIZE = 54;
constexpr size_t TAB_RULER_SIZE = 78;

// Choice codes: the menu item numbers of each option's choices.
namespace Choice {
constexpr uint8_t PAUSE_YES = 0x1A, PAUSE_NO = 0x1B;
constexpr uint8_t PAGE_NUMBER_TOP = 0x1C, PAGE_NUMBER_BOTTOM = 0x1D, PAGE_NUMBER_NONE = 0x1E;
constexpr uint8_t PAGE_ALIGN_LEFT = 0x1F, PAGE_ALIGN_CENTRE = 0x20, PAGE_ALIGN_RIGHT = 0x21,
                  PAGE_ALIGN_ALTERNATE = 0x22;
constexpr uint8_t PAGE_STYLE_WORD = 0x23, PAGE_STYLE_NUMBER = 0x24, PAGE_STYLE_DASHES = 0x25;
constexpr uint8_t HEADER_LEFT = 0x26, HEADER_CENTRE = 0x27, HEADER_RIGHT = 0x28;
constexpr uint8_t FOOTER_LEFT = 0x29, FOOTER_CENTRE = 0x2A, FOOTER_RIGHT = 0x2B;
// Drive choices are base + n, n = 0 for A, 1 for B, 2 for C.
constexpr uint8_t DOCUMENT_DRIVE_BASE = 0x2C;
constexpr uint8_t PROGRAM_DRIVE_BASE = 0x2F;
constexpr uint8_t DICTIONARY_DRIVE_BASE = 0x32;
constexpr uint8_t DRIVE_A = 0, DRIVE_B = 1, DRIVE_C = 2;
constexpr uint8_t MONITOR_MONOCHROME = 0x35, MONITOR_COLOUR_ADAPTER_MONO = 0x36, MONITOR_COLOUR = 0x37;
constexpr uint8_t CURSOR_UNDERLINE = 0x38, CURSOR_BLOCK = 0x39;
constexpr uint8_t SHOW_RETURNS_YES = 0x3A, SHOW_RETURNS_NO = 0x3B;
constexpr uint8_t ADAPTER_NORMAL = 0x3C, ADAPTER_FAST = 0x3D;
constexpr uint8_t PORT_LPT1 = 0x3E, PORT_LPT2 = 0x3F, PORT_COM1 = 0x40, PORT_COM2 = 0x41;
constexpr uint8_t PARITY_ODD = 0x42, PARITY_EVEN = 0x43, PARITY_NONE = 0x44;
constexpr uint8_t DATA_BITS_7 = 0x45, DATA_BITS_8 = 0x46;
constexpr uint8_t STOP_BITS_1 = 0x47, STOP_BITS_2 = 0x48;
constexpr uint8_t BAUD_300 = 0x49, BAUD_1200 = 0x4A, BAUD_2400 = 0x4B, BAUD_4800 = 0x4C, BAUD_9600 = 0x4D;
constexpr uint8_t FORM_FEED_YES = 0x4E, FORM_FEED_NO = 0x4F;
constexpr uint8_t BACKSPACE_YES = 0x50, BACKSPACE_NO = 0x51;
constexpr uint8_t AUTO_LINE_FEED_YES = 0x52, AUTO_LINE_FEED_NO = 0x53;
constexpr uint8_t ALT_CHARS_YES = 0x54, ALT_CHARS_NO = 0x55;
}  // namespace Choice

// Tab ruler bytes.
constexpr char TAB_NONE = ' ';
constexpr char TAB_STOP = 'T';
constexpr char TAB_DECIMAL = 'D';

// A drive choice byte and a path (used with drive C only).
struct DirectorySetting {
    uint8_t drive;
    char path[DIRECTORY_PATH_SIZE];
};
static_assert(sizeof(DirectorySetting) == 55);

struct Settings {
    uint8_t pageLength;           // 6..125 lines
    uint8_t topMargin;            // 0..20 lines
    uint8_t bottomMargin;         // 0..20 lines
    uint8_t leftMargin;           // 0..40 columns
    uint8_t printLineWidth;       // 40..125 columns
    uint8_t lineSpacing;          // 1..3
    uint8_t pauseBetweenPages;
    uint8_t pageNumberPlace;
    uint8_t pageNumberAlign;
    uint8_t pageNumberStyle;
    uint8_t headerAlign;
    uint8_t footerAlign;
    DirectorySetting documentDirectory;    // offset 12
    DirectorySetting programDirectory;     // offset 67
    DirectorySetting dictionaryDirectory;  // offset 122
    uint8_t monitorType;                   // offset 177
    uint8_t cursorShape;
    uint8_t showCarriageReturns;
    uint8_t screenLineWidth;  // 40..80 columns
    uint8_t adapterSpeed;
    uint8_t printerPort;
    uint8_t serialParity;
    uint8_t serialDataBits;
    uint8_t serialStopBits;
    uint8_t serialBaudRate;
    uint8_t printerHasFormFeed;
    uint8_t printerCanBackspace;
    uint8_t printerAutoLineFeed;
    uint8_t printerHasAltChars;
    char tabRuler[TAB_RULER_SIZE];  // offset 191
};
static_assert(sizeof(Settings) == SETTINGS_SIZE, "Settings is the file layout");
static_assert(offsetof(Settings, documentDirectory) == 12);
static_assert(offsetof(Settings, programDirectory) == 67);
static_assert(offsetof(Settings, dictionaryDirectory) == 122);
static_assert(offsetof(Settings, monitorType) == 177);
static_assert(offsetof(Settings, printerHasAltChars) == 190);
static_assert(offsetof(Settings, tabRuler) == 191);

// The record a fresh program starts with.
constexpr Settings makeDefaultSettings() {
    Settings s{};
    s.pageLength = 66;
    s.topMargin = 6;
    s.bottomMargin = 9;
    s.leftMargin = 8;
    s.printLineWidth = 65;
    s.lineSpacing = 1;
    s.pauseBetweenPages = Choice::PAUSE_NO;
    s.pageNumberPlace = Choice::PAGE_NUMBER_BOTTOM;
    s.pageNumberAlign = Choice::PAGE_ALIGN_CENTRE;
    s.pageNumberStyle = Choice::PAGE_STYLE_DASHES;
    s.headerAlign = Choice::HEADER_LEFT;
    s.footerAlign = Choice::FOOTER_LEFT;
    s.documentDirectory.drive = Choice::DOCUMENT_DRIVE_BASE + Choice::DRIVE_A;
    s.programDirectory.drive = Choice::PROGRAM_DRIVE_BASE + Choice::DRIVE_A;
    s.dictionaryDirectory.drive = Choice::DICTIONARY_DRIVE_BASE + Choice::DRIVE_A;
    s.monitorType = Choice::MONITOR_MONOCHROME;
    s.cursorShape = Choice::CURSOR_BLOCK;
    s.showCarriageReturns = Choice::SHOW_RETURNS_YES;
    s.screenLineWidth = 80;
    s.adapterSpeed = Choice::ADAPTER_NORMAL;
    s.printerPort = Choice::PORT_LPT1;
    s.serialParity = Choice::PARITY_NONE;
    s.serialDataBits = Choice::DATA_BITS_7;
    s.serialStopBits = Choice::STOP_BITS_2;
    s.serialBaudRate = Choice::BAUD_1200;
    s.printerHasFormFeed = Choice::FORM_FEED_NO;
    s.printerCanBackspace = Choice::BACKSPACE_YES;
    s.printerAutoLineFeed = Choice::AUTO_LINE_FEED_NO;
    s.printerHasAltChars = Choice::ALT_CHARS_NO;
    for (size_t i = 0; i < TAB_RULER_SIZE; ++i) s.tabRuler[i] = (i % 10 == 4) ? TAB_STOP : TAB_NONE;
    return s;
}
inline constexpr Settings DEFAULT_SETTINGS = makeDefaultSettings();
// The defaults where the program starts in its home folder, as on this
// host: the built-in ones with the program and dictionary directories on
// drive C with an empty path, the start directory. A new home's
// SETTINGS.QLN holds them, and they stand in for one that cannot be read.
constexpr Settings makeHomeDefaultSettings() {
    Settings s = DEFAULT_SETTINGS;
    s.programDirectory.drive = Choice::PROGRAM_DRIVE_BASE + Choice::DRIVE_C;
    s.programDirectory.path[0] = '\0';
    s.dictionaryDirectory.drive = Choice::DICTIONARY_DRIVE_BASE + Choice::DRIVE_C;
    s.dictionaryDirectory.path[0] = '\0';
    return s;
}
inline constexpr Settings HOME_DEFAULT_SETTINGS = makeHomeDefaultSettings();

extern Settings settings;

// Function-key texts: entry k belongs to key code 0xD8 + k (F1..F10, then
// Alt, Shift and Ctrl with F1..F10). Each holds up to 65 bytes and a zero.
constexpr const char* KEYS_FILE_NAME = "KEYS.QLN";
constexpr size_t KEY_TEXT_COUNT = 40;
constexpr size_t KEY_TEXT_SIZE = 66;
constexpr size_t KEY_TEXT_MAX = 65;
constexpr size_t KEYS_FILE_SIZE = 2640;
constexpr uint8_t FIRST_KEY_TEXT_CODE = 0xD8;

struct KeyTexts {
    uint8_t text[KEY_TEXT_COUNT][KEY_TEXT_SIZE];
};
static_assert(sizeof(KeyTexts) == KEYS_FILE_SIZE, "KeyTexts is the file layout");
static_assert(FIRST_KEY_TEXT_CODE + KEY_TEXT_COUNT - 1 == 0xFF);

extern KeyTexts keyTexts;

// A copy of both records, taken when an editor or a print command starts.
struct SettingsCopy {
    Settings settings;
    KeyTexts keyTexts;
};
extern SettingsCopy settingsCopy;
extern bool settingsChanged;

// Start-up: read SETTINGS.QLN and then (loadSettings calls it) KEYS.QLN
// from the current directory. A missing or unreadable SETTINGS.QLN gives
// HOME_DEFAULT_SETTINGS, a missing KEYS.QLN no key texts; a short file
// changes only the bytes it has; nothing is reported.
void loadSettings();
void loadKeyTexts();
// Brings every field back into its range: a number or choice outside it
// takes its default (a directory's drive the home default), a path gets its zero byte, a tab ruler byte other than
// "T" or "D" becomes a space.
void makeSettingsSafe(Settings& s);
// The writing part of the saves, without messages: the program directory,
// then the file replaced safely. False (fileError set) leaves the old file.
[[nodiscard]] bool writeSettingsFile();
[[nodiscard]] bool writeKeyTextsFile();
// Write the records to the program directory. True when saved; false after a
// create or write failure, once the disk-error message has been shown (the
// old file is then untouched and the record in memory stays as it is).
[[nodiscard]] bool saveSettings();
[[nodiscard]] bool saveKeyTexts();

void takeSettingsCopy();
void restoreSettingsCopy();

// The entry for a key code 0xD8..0xFF; nullptr for any other code.
const uint8_t* keyTextFor(uint8_t keyCode);

// Puts the records back as a fresh program has them.
void resetSettings();
