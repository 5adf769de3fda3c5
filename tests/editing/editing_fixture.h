// A fresh program on the headless backend with a document loaded, laid out
// and shown, and helpers to run an editing function on a key script and
// read the document and the screen back.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "document/buffer.h"
#include "document/cursor.h"
#include "document/layout.h"
#include "document/reset.h"
#include "document/writemode.h"
#include "editing/find.h"
#include "editing/move.h"
#include "editing/reset.h"
#include "editing/stretch.h"
#include "files/documentfiles.h"
#include "files/fileservices.h"
#include "menu/handlers.h"
#include "menu/menu.h"
#include "menu/prompts.h"
#include "menu/status.h"
#include "platform/headless.h"
#include "screen/keyboard.h"
#include "screen/output.h"
#include "screen/script.h"
#include "settings/settings.h"
#include "startup/startup.h"
#include "support/document_program.h"
#include "support/keyscript.h"

namespace editingtest {

using testsupport::bytes;

inline std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

constexpr uint8_t INVERSE_ATTRIBUTE = 0x70;  // monochrome

// "line01\r" .. "lineNN\r": seven bytes a line, so line k starts at 1 + 7 (k - 1).
inline std::string numberedLines(int count) {
    std::string t;
    char buf[16];
    for (int i = 1; i <= count; ++i) {
        std::snprintf(buf, sizeof buf, "line%02d\r", i);
        t += buf;
    }
    return t;
}
inline uint16_t lineStart(int k) { return static_cast<uint16_t>(1 + 7 * (k - 1)); }

class EditingFixture : public testsupport::DocumentProgramTest {
protected:

    // Runs a function on the keys; true when it returned, false when it was
    // still waiting for a key after the last one.
    bool run(void (*function)(), const std::string& keys) {
        std::string error;
        testsupport::pushScript(backend, testsupport::parseKeyScript(keys, &error));
        EXPECT_EQ(error, "") << keys;
        try {
            function();
            return true;
        } catch (const host::KeysExhausted&) {
            return false;
        }
    }

    // Which document columns of a text row are shown in inverse, as a
    // string of '#' (inverse) and '.' (not), trailing dots dropped.
    static std::string inverseColumns(int r) {
        std::string out;
        for (int c = 1; c <= 78; ++c) out.push_back(cell(r, c).attribute == INVERSE_ATTRIBUTE ? '#' : '.');
        out.erase(out.find_last_not_of('.') + 1);
        return out;
    }
    // A screen row as it was at the i-th checkpoint of the key script.
    std::string snapshotRow(size_t i, int r) const {
        if (i >= backend.snapshots().size()) return "<no snapshot>";
        std::string s = backend.snapshots()[i].rowText(r);
        s.erase(s.find_last_not_of(' ') + 1);
        return s;
    }

    // Which document columns of a text row were inverse at the i-th checkpoint.
    std::string inverseColumnsAt(size_t i, int r = TEXT_TOP_ROW) const {
        if (i >= backend.snapshots().size()) return "<no snapshot>";
        const host::ScreenSnapshot& s = backend.snapshots()[i];
        std::string out;
        for (int c = 1; c <= 78; ++c)
            out.push_back(s.cells[r * host::SCREEN_COLUMNS + c].attribute == INVERSE_ATTRIBUTE ? '#' : '.');
        out.erase(out.find_last_not_of('.') + 1);
        return out;
    }
    // Document columns 0..77 of a text row at the i-th checkpoint, trailing blanks dropped.
    std::string snapshotText(size_t i, int r) const {
        if (i >= backend.snapshots().size()) return "<no snapshot>";
        std::string s = backend.snapshots()[i].rowText(r).substr(1, 78);
        s.erase(s.find_last_not_of(' ') + 1);
        return s;
    }

};

}  // namespace editingtest
