// The base of the tests that drive routines of the program directly: a fresh
// program (every folder reset) on the headless backend, with the screen set
// up as start-up sets it, keys given in key-script notation, and the screen
// read back as text.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "platform/headless.h"
#include "screen/output.h"
#include "settings/settings.h"
#include "startup/startup.h"
#include "support/keyscript.h"

namespace testsupport {

template <class Backend = host::HeadlessBackend>
class HeadlessProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::useBackend(&backend);
        resetProgram();
        startScreenAs(Choice::MONITOR_MONOCHROME);
    }
    void TearDown() override { host::useBackend(nullptr); }

    // The video mode and attributes of a screen type, as start-up sets them.
    void startScreenAs(uint8_t monitor) {
        settings.monitorType = monitor;
        setVideoMode();
        initScreen();
        computeCursorShapes();
    }
    void keys(const std::string& script) {
        std::string error;
        const auto items = parseKeyScript(script, &error);
        ASSERT_EQ(error, "") << script;
        pushScript(backend, items);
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

    Backend backend;
};

}  // namespace testsupport
