/*
 * Passes display refresh, keyboard, clock and speaker calls to the backend that useBackend last
 * installed, and holds the state that needs none: the VideoState, the keyboard event count and the
 * machine facts. The cursor and border setters only write that shared state. useBackend has to
 * come before any forwarded call, because backend() aborts without one.
 */
#include "platform/backend.h"

#include <csignal>
#include <cstdlib>
#include <cstring>

namespace host {

namespace {
VideoState video;
uint32_t keyboardEventCount = 0;
Backend* active = nullptr;
unsigned memoryKB = 640;
uint8_t dosMajor = 5;
uint8_t dosMinor = 0;

void blankCells() {
    for (Cell& c : video.cells) c = Cell{0x20, 0x07};
}
}  // namespace

VideoState& videoState() { return video; }

// The pointer is kept but never deleted here, so the caller's object must outlive its use. Only
// the cells are reset; mode, border and cursor carry over.
void useBackend(Backend* b) {
    active = b;
    blankCells();
}

Backend& backend() {
    if (!active) std::abort();  // a backend is chosen before anything runs
    return *active;
}

// Defaults are restored first, so a repeated call keeps nothing from an earlier environment.
void readMachineFacts() {
    memoryKB = 640;
    dosMajor = 5;
    dosMinor = 0;
    if (const char* m = std::getenv("QLN_MEMORY_KB")) {
        char* end = nullptr;
        unsigned long v = std::strtoul(m, &end, 10);
        // The whole string must be a number up to 1024: "512" gives 512, while "512K" and "2048"
        // leave 640.
        if (end != m && *end == '\0' && v <= 1024) memoryKB = static_cast<unsigned>(v);
    }
    if (const char* d = std::getenv("QLN_DOS_VERSION")) {
        char* end = nullptr;
        unsigned long major = std::strtoul(d, &end, 10);
        if (end != d && major < 256) {
            dosMajor = static_cast<uint8_t>(major);
            dosMinor = 0;
            // The minor part is a plain integer: "3.30" gives 3 and 30, "3.3" gives 3 and 3,
            // "6.150" gives 6 and 0.
            if (*end == '.') {
                unsigned long minor = std::strtoul(end + 1, nullptr, 10);
                dosMinor = static_cast<uint8_t>(minor < 100 ? minor : 0);
            }
        }
    }
}

Cell* videoMemory() { return video.cells; }
uint8_t biosVideoMode() { return backend().biosVideoMode(); }

// The backend is not told, and biosVideoMode() still returns the backend's answer, not this mode.
void setBiosVideoMode(uint8_t mode) {
    video.mode = mode;
    blankCells();
}

void setBorderColour(uint8_t colour) { video.border = colour; }
uint8_t borderColour() { return video.border; }
void setCursorShape(uint16_t shape) { video.cursorShape = shape; }
uint16_t cursorShape() { return video.cursorShape; }

void setCursorPosition(int row, int column) {
    video.cursorRow = row;
    video.cursorColumn = column;
}

void cursorPosition(int& row, int& column) {
    row = video.cursorRow;
    column = video.cursorColumn;
}

void refreshScreen() { backend().refreshScreen(); }
void noteScreenOutput() { backend().noteScreenOutput(); }

bool keyAvailable() { return backend().keyAvailable(); }
KeyStroke readKeyStroke() {
    // Counted before the call, so the count has moved even if the backend throws.
    ++keyboardEventCount;
    return backend().readKeyStroke();
}
uint8_t keyboardFlags() { return backend().keyboardFlags(); }
void flushKeyboardBuffer() {
    ++keyboardEventCount;
    backend().flushKeyboardBuffer();
}
bool takePastedText(std::string& text) { return backend().takePastedText(text); }
void waitForInput() {
    ++keyboardEventCount;
    backend().waitForInput();
}
uint32_t keyboardEvents() { return keyboardEventCount; }

uint32_t biosTicks() { return backend().biosTicks(); }
DosDateTime dosDateTime() { return backend().dosDateTime(); }
void pauseMilliseconds(unsigned ms) {
    ++keyboardEventCount;
    backend().pauseMilliseconds(ms);
}
void soundBell() { backend().soundBell(); }

unsigned memorySizeKB() { return memoryKB; }
uint8_t dosMajorVersion() { return dosMajor; }
uint8_t dosMinorVersion() { return dosMinor; }

// An exception from the backend passes through; abort is reached only on a plain return.
void endProgram(int status) {
    backend().endProgram(status);
    std::abort();  // a backend that returned here would be a bug
}

}  // namespace host
