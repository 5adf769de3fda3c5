// The interface both backends implement. host.cpp forwards the host::
// services to the one that is active.
#pragma once
#include <string>

#include "platform/host.h"

namespace host {

class Backend {
public:
    virtual ~Backend() = default;

    virtual uint8_t biosVideoMode() = 0;
    virtual void refreshScreen() = 0;
    virtual void noteScreenOutput() = 0;

    virtual bool keyAvailable() = 0;
    virtual KeyStroke readKeyStroke() = 0;
    virtual uint8_t keyboardFlags() = 0;
    // Throws away what the user typed ahead; a paste waiting among the keys
    // stays, since it is text the user means to insert.
    virtual void flushKeyboardBuffer() = 0;
    virtual bool takePastedText(std::string& text) = 0;
    virtual void waitForInput() = 0;

    virtual uint32_t biosTicks() = 0;
    virtual DosDateTime dosDateTime() = 0;
    virtual void pauseMilliseconds(unsigned ms) = 0;
    virtual void soundBell() = 0;

    [[noreturn]] virtual void endProgram(int status) = 0;
};

// The video state every backend shares: the cells, border, cursor.
struct VideoState {
    Cell cells[SCREEN_CELLS];
    uint8_t mode = VIDEO_MODE_COLOUR;
    uint8_t border = 0;
    uint16_t cursorShape = 0x0607;
    int cursorRow = 0;
    int cursorColumn = 0;
};
VideoState& videoState();

void useBackend(Backend* backend);
Backend& backend();

// Machine facts from the environment (QLN_MEMORY_KB, QLN_DOS_VERSION).
void readMachineFacts();

}  // namespace host
