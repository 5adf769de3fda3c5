// A fresh program with Write mode ready to run through the headless backend:
// the screen, settings, keyboard, status line and document as start-up leaves
// them, and helpers to load a text, run keys and read the screen back.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "calculator/calculator.h"
#include "document/buffer.h"
#include "document/cursor.h"
#include "document/layout.h"
#include "document/reset.h"
#include "document/writemode.h"
#include "files/documentfiles.h"
#include "menu/prompts.h"
#include "menu/status.h"
#include "platform/backend.h"
#include "platform/headless.h"
#include "screen/keyboard.h"
#include "screen/output.h"
#include "screen/script.h"
#include "settings/settings.h"
#include "startup/startup.h"
#include "support/document_program.h"
#include "support/keyscript.h"

namespace writemodetest {

using testsupport::bytes;

class WriteModeFixture : public testsupport::DocumentProgramTest {
protected:
    // A fresh program again, for the next case of a table.
    void restart() {
        backend = host::HeadlessBackend();
        SetUp();
    }

    // Runs Write mode on the keys; true when it returned (Esc), false when it
    // was still waiting for a key after the last one.
    bool run(const std::string& keys) {
        std::string error;
        testsupport::pushScript(backend, testsupport::parseKeyScript(keys, &error));
        EXPECT_EQ(error, "");
        try {
            runWriteMode();
            return true;
        } catch (const host::KeysExhausted&) {
            return false;
        }
    }

    // Row r of the screen taken at the i-th checkpoint, trailing blanks dropped.
    std::string snapshotRow(size_t i, int r) const {
        if (i >= backend.snapshots().size()) return "(no checkpoint " + std::to_string(i) + ")";
        std::string out = backend.snapshots()[i].rowText(r);
        out.erase(out.find_last_not_of(' ') + 1);
        return out;
    }
    // The same for a text row: document columns 0..77.
    std::string snapshotTextRow(size_t i, int r) const {
        if (i >= backend.snapshots().size()) return "(no checkpoint " + std::to_string(i) + ")";
        std::string out = backend.snapshots()[i].rowText(r).substr(1, 78);
        out.erase(out.find_last_not_of(' ') + 1);
        return out;
    }

};

}  // namespace writemodetest
