#include "platform/headless.h"

#include "platform/terminal_keys.h"

namespace host {

namespace {
// After this many idle waits with nothing queued the program is plainly
// waiting for the user, and the scenario has no more keys to give.
constexpr unsigned IDLE_WAITS_BEFORE_END = 64;
}  // namespace

HeadlessBackend::HeadlessBackend() = default;

void HeadlessBackend::pushKeys(const std::vector<KeyStroke>& keys) {
    for (const KeyStroke& k : keys) pushKey(k);
}

void HeadlessBackend::pushPaste(const std::string& bytes) { keys_.push_back(Item{PASTE_KEYSTROKE, false, pastedText(bytes)}); }

KeyStroke HeadlessBackend::readKeyStroke() {
    // Reading past a checkpoint means the program read a key without
    // waiting for it; the checkpoint still counts, taken here.
    while (!keys_.empty() && keys_.front().checkpoint) {
        takeSnapshot();
        keys_.pop_front();
    }
    if (keys_.empty()) throw KeysExhausted{};
    const KeyStroke k = keys_.front().key;
    takenPaste_ = std::move(keys_.front().paste);
    pasteTaken_ = isPasteKeyStroke(k);
    keys_.pop_front();
    idleWaits_ = 0;
    return k;
}

void HeadlessBackend::waitForInput() {
    // One idle pass is about one tick of the virtual clock.
    ++ticks_;
    if (!keys_.empty() && keys_.front().checkpoint) {
        takeSnapshot();
        keys_.pop_front();
        idleWaits_ = 0;
        return;
    }
    if (keys_.empty() && ++idleWaits_ >= IDLE_WAITS_BEFORE_END) {
        idleWaits_ = 0;
        throw KeysExhausted{};
    }
}

void HeadlessBackend::flushKeyboardBuffer() {
    if (!flushDiscards_) return;
    std::deque<Item> kept;
    while (!keys_.empty() && !keys_.front().checkpoint) {
        if (isPasteKeyStroke(keys_.front().key)) kept.push_back(std::move(keys_.front()));
        keys_.pop_front();
    }
    keys_.insert(keys_.begin(), std::make_move_iterator(kept.begin()), std::make_move_iterator(kept.end()));
}

bool HeadlessBackend::takePastedText(std::string& text) {
    if (!pasteTaken_) return false;
    text = std::move(takenPaste_);
    takenPaste_.clear();
    pasteTaken_ = false;
    return true;
}

ScreenSnapshot HeadlessBackend::snapshot() const {
    ScreenSnapshot s{};
    const VideoState& v = videoState();
    for (int i = 0; i < SCREEN_CELLS; ++i) s.cells[i] = v.cells[i];
    s.cursorRow = v.cursorRow;
    s.cursorColumn = v.cursorColumn;
    s.cursorShown = (v.cursorShape & CURSOR_HIDDEN_BIT) == 0 && v.cursorRow < SCREEN_ROWS;
    return s;
}

void HeadlessBackend::takeSnapshot() { snapshots_.push_back(snapshot()); }

void HeadlessBackend::pauseMilliseconds(unsigned ms) { ticks_ += (ms * 182u + 9999u) / 10000u; }

void HeadlessBackend::endProgram(int status) {
    endStatus_ = status;
    throw ProgramEnded{status};
}

std::string ScreenSnapshot::rowText(int row) const {
    std::string s;
    if (row < 0 || row >= SCREEN_ROWS) return s;
    for (int c = 0; c < SCREEN_COLUMNS; ++c) s.push_back(static_cast<char>(cells[row * SCREEN_COLUMNS + c].character));
    return s;
}

std::string ScreenSnapshot::text() const {
    std::string s;
    for (int r = 0; r < SCREEN_ROWS; ++r) {
        s += rowText(r);
        s.push_back('\n');
    }
    return s;
}

}  // namespace host
