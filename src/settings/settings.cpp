// The settings and function-key records, their copy and their reset.
#include "settings/settings.h"

#include <cstring>

// Keeps the live records in memory, starting at the defaults with blank key texts, and a second
// copy of both that is taken and put back by whole-record assignment.
Settings settings = DEFAULT_SETTINGS;
KeyTexts keyTexts{};
SettingsCopy settingsCopy{DEFAULT_SETTINGS, KeyTexts{}};
bool settingsChanged = false;

void takeSettingsCopy() {
    settingsCopy.settings = settings;
    settingsCopy.keyTexts = keyTexts;
}

void restoreSettingsCopy() {
    settings = settingsCopy.settings;
    keyTexts = settingsCopy.keyTexts;
}

const uint8_t* keyTextFor(uint8_t keyCode) {
    if (keyCode < FIRST_KEY_TEXT_CODE) return nullptr;
    size_t entry = keyCode - FIRST_KEY_TEXT_CODE;
    // Code 0xD8 gives entry 0 and 0xFF gives entry 39.
    if (entry >= KEY_TEXT_COUNT) return nullptr;
    return keyTexts.text[entry];
}

void resetSettings() {
    settings = DEFAULT_SETTINGS;
    std::memset(&keyTexts, 0, sizeof keyTexts);
    settingsCopy = SettingsCopy{DEFAULT_SETTINGS, KeyTexts{}};
    settingsChanged = false;
}
