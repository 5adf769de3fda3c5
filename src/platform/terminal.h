// The terminal backend: the real program on a Linux terminal. The 80 x 25
// cells are shown through ncursesw in code page 437 glyphs and CGA colours
// (or monochrome attributes), keys are read straight from standard input and
// decoded into PC keystrokes, and the clock, bell and keyboard lights come
// from the system.
#pragma once
#include <cstdint>
#include <string>

#include "platform/backend.h"
#include "platform/terminal_keys.h"

namespace host {

// Opens the terminal on standard input and output and takes it over (raw
// mode, the screen library, the signal handlers). On failure (not a
// terminal, an unknown terminal type) returns null and says why in error,
// a line ready to print; the terminal is then untouched.
[[nodiscard]] Backend* createTerminalBackend(std::string& error);

// createTerminalBackend, then makes it the active backend.
[[nodiscard]] bool startTerminal(std::string& error);

// Around the shell exit: the terminal back in its normal mode for the
// shell, then raw again with the whole screen redrawn. Both do nothing
// when the terminal backend is not running (the headless tests).
void suspendTerminal();
void resumeTerminal();

// How one video attribute looks. In colour: CGA foreground 0..15 and
// background 0..7 (the blink bit is ignored). In monochrome (mode 7, or a
// terminal without colours): the adapter's rules, where foreground 1 is
// underline, bit 3 bright, 70h inverse and 00h invisible.
struct CellStyle {
    uint8_t foreground = 7;
    uint8_t background = 0;
    bool bright = false;
    bool underline = false;
    bool inverse = false;
    bool invisible = false;
};
CellStyle cellStyle(uint8_t attribute, bool monochrome);

// How a colour the terminal names (X's rgb:R/G/B or #RGB forms) would show
// on black.
enum class ColourShade : uint8_t { LIGHT, DARK, UNKNOWN };
ColourShade colourShade(const std::string& name);

// What the screen shows instead of the cells while the terminal is smaller
// than 80 x 25.
constexpr const char* TERMINAL_TOO_SMALL_NOTICE = "Quillon needs 80 x 25";

// How often bulk output may bring the terminal up to date.
constexpr unsigned SCREEN_REFRESH_MS = 15;
// How often the wait for input looks at the Linux console's lock keys while
// the status line shows them; elsewhere the wait sleeps until a key comes.
constexpr unsigned LOCK_KEYS_POLL_MS = 300;
// Bells closer together than this are dropped: the ear hears one. The
// speller's chime, two tones 130 ms apart (88 ms on a PCjr), stays two.
constexpr unsigned BELL_GAP_MS = 80;
// At most this many bells in any second, so a held key that is refused
// again and again does not ring on and on.
constexpr unsigned BELLS_PER_SECOND = 4;

// Decides which bells ring, by the time each is asked for.
class BellLimiter {
public:
    [[nodiscard]] bool allow(uint64_t nowMs);

private:
    uint64_t rang_[BELLS_PER_SECOND] = {};  // the latest bells, oldest at next_ once full
    unsigned count_ = 0;
    unsigned next_ = 0;
};

class TerminalBackend : public Backend {
public:
    // Only createTerminalBackend makes one: it does the checks first.
    TerminalBackend(bool utf8Input, bool vt220FunctionKeys);
    ~TerminalBackend() override = default;
    TerminalBackend(const TerminalBackend&) = delete;
    TerminalBackend& operator=(const TerminalBackend&) = delete;

    uint8_t biosVideoMode() override { return adapterMode_; }
    void refreshScreen() override;
    void noteScreenOutput() override;

    bool keyAvailable() override;
    KeyStroke readKeyStroke() override;
    uint8_t keyboardFlags() override;
    void flushKeyboardBuffer() override;
    bool takePastedText(std::string& text) override { return decoder_.takePastedText(text); }
    void waitForInput() override;

    uint32_t biosTicks() override;
    DosDateTime dosDateTime() override;
    void pauseMilliseconds(unsigned ms) override;
    void soundBell() override;

    [[noreturn]] void endProgram(int status) override;

    // The terminal changed under us (resize, back from a shell or from being
    // stopped): forget what it shows and draw everything again.
    void redrawAll();
    void setAdapterMode(uint8_t mode) { adapterMode_ = mode; }
    void setColourScheme(int scheme) { colourScheme_ = scheme; }
    TerminalKeyDecoder& decoder() { return decoder_; }

private:
    struct Shown {
        Cell cell;
        uint8_t mode;
        bool valid;
    };
    bool handleEvents();  // true when there was one
    void takeAnswers();
    bool readInput(int timeoutMs);
    bool cursorShownAsWanted(const VideoState& v) const;
    void showCursor();
    bool rowShown(int wantedRow, int shownRow, const VideoState& v) const;
    void scrollMovedRows(const VideoState& v, const bool changed[]);  // changed: the rows not shown as wanted
    // The whole screen after a clear in the fewest bytes, the screen
    // library's picture of it kept the same; false leaves it to the library.
    bool paintWholeScreen(const VideoState& v);
    bool terminalTooSmall() const;

    TerminalKeyDecoder decoder_;
    Shown shown_[SCREEN_CELLS];
    uint8_t adapterMode_ = VIDEO_MODE_COLOUR;
    int colourScheme_ = 0;
    bool noticeShown_ = false;
    bool wholeScreenPending_ = false;  // redrawAll asked for the whole screen
    int cursorStyle_ = -1;       // the DECSCUSR value last sent, -1 none
    int cursorVisible_ = -1;
    int shownCursorRow_ = -1;
    int shownCursorColumn_ = -1;
    uint64_t lastRefreshMs_ = 0;
    BellLimiter bells_;
    bool console_ = true;        // KDGKBLED still worth asking
    bool lockKeysShown_ = false; // asked for since the last wait for input
    enum class CursorQuery : uint8_t { NOT_ASKED, ASKED, SETTLED };
    CursorQuery cursorQuery_ = CursorQuery::NOT_ASKED;
    std::string cursorColourNamed_;  // the terminal's answer, if it gave one
    bool terminalLost_ = false;  // a read gave end of file or EIO
};

}  // namespace host
