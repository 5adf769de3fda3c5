// The headless backend: an in-memory screen, a scripted keyboard, a virtual
// clock (waiting takes no real time) and a recording speaker. The screen
// scenarios and unit tests drive the whole program through it.
#pragma once
#include <deque>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace host {

// Thrown by endProgram so the scenario runner gets control back.
struct ProgramEnded {
    int status;
};

// Thrown when the program waits for a key and the script has none left:
// the scenario is over and its screen is what the program shows.
struct KeysExhausted {};

// What the screen looked like at a checkpoint of the key script.
struct ScreenSnapshot {
    Cell cells[SCREEN_CELLS];
    int cursorRow;
    int cursorColumn;
    bool cursorShown;
    std::string text() const;        // 25 lines of code page 437, each ended by '\n'
    std::string rowText(int row) const;
};

class HeadlessBackend : public Backend {
public:
    HeadlessBackend();

    // ---- what a test sets up ----
    void pushKeys(const std::vector<KeyStroke>& keys);
    void pushKey(KeyStroke key) { keys_.push_back(Item{key, false, {}}); }
    // A paste of these bytes, as the terminal would send it between the
    // bracketed paste marks (UTF-8, line ends, tabs, escapes and all).
    void pushPaste(const std::string& bytes);
    // The screen is taken when the program next waits for a key with every
    // key before the checkpoint read.
    void pushCheckpoint() { keys_.push_back(Item{KeyStroke{0, 0}, true, {}}); }
    const std::vector<ScreenSnapshot>& snapshots() const { return snapshots_; }
    void setVideoMode(uint8_t mode) { adapterMode_ = mode; }
    void setKeyboardFlags(uint8_t flags) { flags_ = flags; }
    void setDateTime(const DosDateTime& when) { dateTime_ = when; }
    size_t keysLeft() const { return keys_.size(); }

    // ---- what a test reads back ----
    unsigned bells() const { return bells_; }
    uint32_t ticks() const { return ticks_; }
    int endStatus() const { return endStatus_; }
    // The screen as it is now.
    ScreenSnapshot snapshot() const;

    // ---- Backend ----
    uint8_t biosVideoMode() override { return adapterMode_; }
    void refreshScreen() override {}
    void noteScreenOutput() override {}
    bool keyAvailable() override { return !keys_.empty() && !keys_.front().checkpoint; }
    KeyStroke readKeyStroke() override;
    uint8_t keyboardFlags() override { return flags_; }
    // A key script types each key when the program is ready for it, so by
    // default there is nothing typed ahead to throw away. With
    // setFlushDiscards(true) a flush takes the keys up to the next
    // checkpoint, as a user's typed-ahead keys would be lost; pastes stay.
    void flushKeyboardBuffer() override;
    bool takePastedText(std::string& text) override;
    void setFlushDiscards(bool discards) { flushDiscards_ = discards; }
    void waitForInput() override;
    // Every look at the clock moves it on a tick, so busy-waits end.
    uint32_t biosTicks() override { return ticks_++; }
    DosDateTime dosDateTime() override { return dateTime_; }
    void pauseMilliseconds(unsigned ms) override;
    void soundBell() override { ++bells_; }
    [[noreturn]] void endProgram(int status) override;

private:
    struct Item {
        KeyStroke key;
        bool checkpoint;
        std::string paste;  // the text of a PASTE_KEYSTROKE
    };
    void takeSnapshot();
    std::deque<Item> keys_;
    std::vector<ScreenSnapshot> snapshots_;
    uint8_t adapterMode_ = VIDEO_MODE_COLOUR;
    uint8_t flags_ = 0;
    DosDateTime dateTime_{2026, 12, 22, 2, 9, 30, 0, 0};
    unsigned bells_ = 0;
    uint32_t ticks_ = 0;
    unsigned idleWaits_ = 0;
    int endStatus_ = -1;
    bool flushDiscards_ = false;
    std::string takenPaste_;
    bool pasteTaken_ = false;
};

}  // namespace host
