// The headless screen and keyboard of a fresh program, for tests that type
// keys into one routine and read the screen back.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "menu/prompts.h"
#include "platform/backend.h"
#include "platform/headless.h"
#include "screen/keyboard.h"
#include "screen/output.h"
#include "support/keyscript.h"

namespace testsupport {

struct HeadlessScreen {
    void start() {
        host::useBackend(&backend);
        resetScreen();
        resetKeyboard();
        resetPrompts();
        setVideoMode();
        initScreen();
        computeCursorShapes();
    }
    void stop() { host::useBackend(nullptr); }
    void type(const std::string& script) {
        std::string error;
        pushScript(backend, parseKeyScript(script, &error));
        ASSERT_EQ(error, "");
    }
    std::string row(int r) const { return backend.snapshot().rowText(r); }

    host::HeadlessBackend backend;
};

}  // namespace testsupport
