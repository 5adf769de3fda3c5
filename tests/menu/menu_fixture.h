// A fresh program on the headless backend, with keys given in the key-script
// notation: the base of the menu and prompt tests.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "document/reset.h"
#include "menu/menu.h"
#include "menu/prompts.h"
#include "platform/dosfiles.h"
#include "platform/headless.h"
#include "screen/keyboard.h"
#include "screen/output.h"
#include "screen/script.h"
#include "settings/settings.h"
#include "startup/startup.h"
#include "support/keyscript.h"

class MenuFixture : public ::testing::Test {
protected:
    void SetUp() override {
        host::useBackend(&backend);
        resetSettings();
        resetStartup();
        resetScreen();
        resetKeyboard();
        resetScriptState();
        resetDocumentFolder();
        resetMenu();
        resetPrompts();
        host::resetDosFiles();
        moveOrigin = 0;
        lastWasMoveOrCopy = false;
        settings.monitorType = Choice::MONITOR_MONOCHROME;
        setVideoMode();
        initScreen();
    }
    void TearDown() override { host::useBackend(nullptr); }

    void keys(const std::string& script) {
        std::string error;
        const auto items = testsupport::parseKeyScript(script, &error);
        ASSERT_EQ(error, "") << script;
        testsupport::pushScript(backend, items);
    }
    static const host::Cell& cell(int row, int column) {
        return host::videoMemory()[row * host::SCREEN_COLUMNS + column];
    }
    std::string row(int r) const { return backend.snapshot().rowText(r); }
    // Row r from column c, trailing blanks left off.
    std::string text(int r, int c = 0) const {
        std::string s = row(r).substr(static_cast<size_t>(c));
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }
    static void fillScreen(uint8_t character) {
        for (int i = 0; i < host::SCREEN_CELLS; ++i) host::videoMemory()[i] = host::Cell{character, 0x07};
    }

    host::HeadlessBackend backend;
};

// Monochrome attributes.
constexpr uint8_t NORMAL = 0x07;
constexpr uint8_t INVERSE = 0x70;
