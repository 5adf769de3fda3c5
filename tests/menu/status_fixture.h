// The base of the status-line, help and label-display tests: a fresh program
// with the status line installed, on a headless backend that can press the
// lock keys while the program waits and keeps row 24 as it was at each wait.
#pragma once
#include <string>
#include <vector>

#include "menu/status.h"
#include "menu_fixture.h"

// At each idle wait: row 24 and whether the cursor showed are noted, then
// the next keyboard flags of lockSteps take effect; when they have all been
// used, Enter is typed.
class LockKeyBackend : public host::HeadlessBackend {
public:
    void waitForInput() override {
        const host::ScreenSnapshot now = snapshot();
        statusRows.push_back(now.rowText(STATUS_ROW));
        cursorAt.push_back({now.cursorShown, now.cursorRow, now.cursorColumn});
        if (step < lockSteps.size()) {
            setKeyboardFlags(lockSteps[step++]);
        } else if (!enterTyped) {
            pushKey(host::KeyStroke{KEY_ENTER, 0x1C});
            enterTyped = true;
        }
        HeadlessBackend::waitForInput();
    }
    struct Cursor {
        bool shown;
        int row, column;
        bool operator==(const Cursor&) const = default;
    };
    std::vector<uint8_t> lockSteps;
    std::vector<std::string> statusRows;
    std::vector<Cursor> cursorAt;
    size_t step = 0;
    bool enterTyped = false;
};

class StatusFixture : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        installStatusLine();
    }
    // Keys typed one at a time, each when the program waits for it: none is
    // read ahead while a screen is drawn, and none is lost to a beep's flush.
    void keysWhenWaiting(const std::string& script) {
        std::string error;
        const auto items = testsupport::parseKeyScript(script, &error);
        ASSERT_EQ(error, "") << script;
        for (const testsupport::ScriptItem& item : items) {
            backend.pushCheckpoint();
            if (!item.checkpoint) backend.pushKey(item.key);
        }
    }
    // Row 24 from column c, n columns.
    std::string status(int c, int n) const { return row(STATUS_ROW).substr(static_cast<size_t>(c), static_cast<size_t>(n)); }
};

// Monochrome bold.
constexpr uint8_t BOLD = 0x0F;
