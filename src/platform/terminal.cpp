#include "platform/terminal.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <linux/kd.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>
#include <wchar.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/cp437.h"
#include "platform/pckeys.h"
#include "platform/signals.h"

namespace host {

namespace {

// ncurses has its own colour numbering; the CGA's goes blue-green-red.
constexpr short CGA_TO_CURSES[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

constexpr int SCHEME_NONE = 0;     // no colours: monochrome attributes only
constexpr int SCHEME_EIGHT = 1;    // eight colours, bright as bold
constexpr int SCHEME_SIXTEEN = 2;  // sixteen colours: bright is a colour, and bold

constexpr uint8_t LOCK_CAPS_BIT = 0x40;
constexpr uint8_t LOCK_NUM_BIT = 0x20;

// DECSCUSR cursor styles; the PC's cursor blinks.
constexpr int CURSOR_STYLE_BLOCK = 1;
constexpr int CURSOR_STYLE_UNDERLINE = 3;

constexpr size_t EMERGENCY_MAX = 512;

TerminalBackend* theTerminal = nullptr;
volatile sig_atomic_t cursesActive = 0;  // the terminal is ours (raw, screen library)
bool suspendedForShell = false;
struct termios savedTermios;
char emergencySequence[EMERGENCY_MAX];
size_t emergencyLength = 0;
const char* cursorStyleCap = nullptr;  // terminfo Ss: set cursor style
const char* cursorResetCap = nullptr;  // terminfo Se: back to the user's style
uint64_t startMs = 0;

// Bracketed paste: the terminal marks a paste's start and end, so that it
// is read as text and never as keys. Terminals that do not know the mode
// ignore both.
constexpr const char* BRACKETED_PASTE_ON = "\x1b[?2004h";
constexpr const char* BRACKETED_PASTE_OFF = "\x1b[?2004l";

// xterm and terminals like it (mlterm) send Alt+letter as a character with
// the eighth bit set unless told to send Esc first (xterm's mode 1036). Every
// terminal is asked, whatever it calls itself: one that does not know the
// mode ignores it. The user's own setting is saved with the mode and put
// back on the way out.
constexpr const char* META_ESCAPE_ON = "\x1b[?1036s\x1b[?1036h";
constexpr const char* META_ESCAPE_RESTORE = "\x1b[?1036r";

// How each code page 437 character goes out: a wide character when the
// locale can encode it, else the nearest line-drawing character or '?'.
wchar_t glyph[256];
bool glyphEncodable[256];
chtype glyphFallback[256];

uint64_t monotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

void writeAll(const char* text, size_t length) {
    while (length > 0) {
        const ssize_t n = write(STDOUT_FILENO, text, length);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            return;  // the terminal is gone; nothing more to do
        }
        text += n;
        length -= static_cast<size_t>(n);
    }
}

// One screen update reaches the terminal in one write. The screen library
// flushes its output at every cursor jump, so a page turn would otherwise go
// out as a write per row; while an update is drawn, standard output is a
// pipe that is emptied into the terminal when the update is complete.
struct UpdateGathering {
    int readEnd = -1;
    int writeEnd = -1;
    int terminal = -1;  // a copy of the terminal's own descriptor
    bool active = false;
};
UpdateGathering gathering;
constexpr int GATHER_PIPE_BYTES = 1 << 20;  // far more than any one update

void openGathering() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return;
    const int terminal = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    // An update must fit in the pipe whole: the writer is this thread.
    if (terminal < 0 || fcntl(ends[1], F_SETPIPE_SZ, GATHER_PIPE_BYTES) < GATHER_PIPE_BYTES ||
        fcntl(ends[0], F_SETFL, O_NONBLOCK) != 0) {
        close(ends[0]);
        close(ends[1]);
        if (terminal >= 0) close(terminal);
        return;
    }
    gathering = UpdateGathering{ends[0], ends[1], terminal, false};
}

void beginGathering() {
    if (gathering.writeEnd < 0 || gathering.active) return;
    if (dup2(gathering.writeEnd, STDOUT_FILENO) < 0) return;
    gathering.active = true;
}

// Standard output is the terminal again (safe in a signal handler).
void stopGathering() {
    if (!gathering.active) return;
    dup2(gathering.terminal, STDOUT_FILENO);
    gathering.active = false;
}

// What the update has gathered so far, taken out of the pipe.
size_t takeGathered(char* buffer, size_t size) {
    size_t length = 0;
    for (;;) {
        const size_t room = size - length;
        const ssize_t n = read(gathering.readEnd, buffer + length, room);
        if (n > 0) {
            length += static_cast<size_t>(n);
            // A pipe gives all it holds up to the size asked for: less than
            // that means it is empty, and asking again would only say so.
            if (static_cast<size_t>(n) < room || length == size) break;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;  // empty
    }
    return length;
}

char gatheredBytes[GATHER_PIPE_BYTES];

void endGathering() {
    if (!gathering.active) return;
    stopGathering();
    writeAll(gatheredBytes, takeGathered(gatheredBytes, sizeof gatheredBytes));
}

struct GatheredUpdate {
    GatheredUpdate() { beginGathering(); }
    ~GatheredUpdate() { endGathering(); }
    GatheredUpdate(const GatheredUpdate&) = delete;
    GatheredUpdate& operator=(const GatheredUpdate&) = delete;
};

void writeString(const char* text) {
    if (text) writeAll(text, std::strlen(text));
}

const char* stringCap(const char* name) {
    const char* s = tigetstr(name);
    return (s == nullptr || s == reinterpret_cast<const char*>(-1)) ? nullptr : s;
}

void appendEmergency(const char* text) {
    if (!text) return;
    const size_t n = std::strlen(text);
    if (emergencyLength + n >= EMERGENCY_MAX) return;
    std::memcpy(emergencySequence + emergencyLength, text, n);
    emergencyLength += n;
}

void resetCursorStyle() {
    if (cursorResetCap)
        writeString(cursorResetCap);
    else if (cursorStyleCap)
        writeString(tiparm(cursorStyleCap, 0));
}

// The terminal modes we change beyond what the screen library does.
// The cursor's colour. Some terminals (rxvt-unicode) draw the cursor in a
// colour of their own whatever the cell under it: by default their
// foreground, black, which cannot be seen on the program's black screen.
// After the first screen the terminal is asked for its cursor colour, then
// for its device attributes, which every terminal answers, and answers last;
// both answers come in among the keys and nothing waits for them. A light
// cursor is left alone; a dark one, or one the terminal does not name, is
// made light grey, and the terminal's own is put back on every way out (the
// colour it named, else its description's reset, else xterm's).
// The commands end with ST rather than BEL, which a terminal that does not
// know them might ring.
constexpr const char* CURSOR_COLOUR_QUERY = "\x1b]12;?\x1b\\\x1b[c";
constexpr const char* CURSOR_COLOUR_LIGHT = "\x1b]12;#c0c0c0\x1b\\";
constexpr const char* CURSOR_COLOUR_RESET = "\x1b]112\x1b\\";
std::string cursorColourRestore;  // empty while the colour is the terminal's own

void takeKeyboardModes() {
    writeString(META_ESCAPE_ON);
    writeString(BRACKETED_PASTE_ON);
    if (!cursorColourRestore.empty()) writeString(CURSOR_COLOUR_LIGHT);
}

void giveBackKeyboardModes() {
    resetCursorStyle();
    writeString(META_ESCAPE_RESTORE);
    writeString(BRACKETED_PASTE_OFF);
    if (!cursorColourRestore.empty()) writeString(cursorColourRestore.c_str());
}

// Back to the terminal the user had. Safe to call more than once.
void restoreNormal() {
    stopGathering();
    if (!cursesActive) return;
    cursesActive = 0;
    if (!isendwin()) endwin();
    std::fflush(stdout);
    giveBackKeyboardModes();
    tcsetattr(STDIN_FILENO, TCSANOW, &savedTermios);
}

// The same from inside a signal handler: only write and tcsetattr.
void restoreEmergency() {
    stopGathering();
    if (!cursesActive) return;
    cursesActive = 0;
    writeAll(emergencySequence, emergencyLength);
    tcsetattr(STDIN_FILENO, TCSANOW, &savedTermios);
}

void restoreAtExit() { restoreNormal(); }

void buildGlyphs(bool utf8) {
    struct Fallback {
        uint8_t character;
        chtype acs;
    };
    const Fallback table[] = {
        {0xB3, ACS_VLINE},    {0xBA, ACS_VLINE},    {0xC4, ACS_HLINE},    {0xCD, ACS_HLINE},
        {0xDA, ACS_ULCORNER}, {0xC9, ACS_ULCORNER}, {0xBF, ACS_URCORNER}, {0xBB, ACS_URCORNER},
        {0xC0, ACS_LLCORNER}, {0xC8, ACS_LLCORNER}, {0xD9, ACS_LRCORNER}, {0xBC, ACS_LRCORNER},
        {0xC3, ACS_LTEE},     {0xCC, ACS_LTEE},     {0xB4, ACS_RTEE},     {0xB9, ACS_RTEE},
        {0xC2, ACS_TTEE},     {0xCB, ACS_TTEE},     {0xC1, ACS_BTEE},     {0xCA, ACS_BTEE},
        {0xC5, ACS_PLUS},     {0xCE, ACS_PLUS},     {0xB0, ACS_CKBOARD},  {0xB1, ACS_CKBOARD},
        {0xB2, ACS_CKBOARD},  {0xDB, ACS_BLOCK},    {0x18, ACS_UARROW},   {0x19, ACS_DARROW},
        {0x1A, ACS_RARROW},   {0x1B, ACS_LARROW},   {0xF8, ACS_DEGREE},   {0xF1, ACS_PLMINUS},
    };
    for (int c = 0; c < 256; ++c) {
        glyph[c] = static_cast<wchar_t>(CP437_TO_UNICODE[c]);
        // UTF-8 encodes every character of the code page: only another
        // character set is asked, one character at a time.
        char buffer[MB_LEN_MAX];
        std::mbstate_t state{};
        glyphEncodable[c] = utf8 || std::wcrtomb(buffer, glyph[c], &state) != static_cast<size_t>(-1);
        glyphFallback[c] = (c >= 0x20 && c < 0x7F) ? static_cast<chtype>(c) : static_cast<chtype>('?');
    }
    for (const Fallback& f : table) glyphFallback[f.character] = f.acs;
}

void learnTerminfoKeys(TerminalKeyDecoder& decoder) {
    struct Named {
        const char* cap;
        KeyStroke key;
    };
    const Named named[] = {
        {"kcuu1", extendedKey(scan::UP)},        {"kcud1", extendedKey(scan::DOWN)},
        {"kcuf1", extendedKey(scan::RIGHT)},     {"kcub1", extendedKey(scan::LEFT)},
        {"khome", extendedKey(scan::HOME)},      {"kend", extendedKey(scan::END)},
        {"kich1", extendedKey(scan::INS)},       {"kdch1", extendedKey(scan::DEL)},
        {"kpp", extendedKey(scan::PGUP)},        {"knp", extendedKey(scan::PGDN)},
        {"kcbt", extendedKey(scan::TAB)},        {"kLFT5", extendedKey(scan::CTRL_LEFT)},
        {"kRIT5", extendedKey(scan::CTRL_RIGHT)}, {"kHOM5", extendedKey(scan::CTRL_HOME)},
        {"kEND5", extendedKey(scan::CTRL_END)},  {"kPRV5", extendedKey(scan::CTRL_PGUP)},
        {"kNXT5", extendedKey(scan::CTRL_PGDN)},
    };
    for (const Named& n : named)
        if (const char* s = stringCap(n.cap)) decoder.addSequence(s, n.key);
    for (int i = 0; i < 10; ++i) {
        char cap[8];
        std::snprintf(cap, sizeof cap, "kf%d", i + 1);
        if (const char* s = stringCap(cap)) decoder.addSequence(s, extendedKey(static_cast<uint8_t>(scan::F1 + i)));
    }
}

// Raw mode as DOS function 06h sees the keyboard: no signal keys, no flow
// control, no line editing, carriage return as typed, eight bits.
void makeRaw() {
    struct termios t;
    if (tcgetattr(STDIN_FILENO, &t) != 0) return;
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK);
    t.c_lflag &= ~static_cast<tcflag_t>(ISIG | ICANON | ECHO | IEXTEN);
    t.c_cflag |= CS8;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &t);
    def_prog_mode();  // so every return to the screen library restores this
}

void setUpColours(TerminalBackend& backend) {
    const char* noColor = std::getenv("NO_COLOR");
    if (!has_colors() || (noColor && *noColor)) {
        backend.setColourScheme(SCHEME_NONE);
        backend.setAdapterMode(VIDEO_MODE_MONO);
        return;
    }
    start_color();
    // Colour pair 0 is white on black, like the adapter's blank screen.
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    // The highest pair first: the screen library grows its table of pairs
    // to the highest number asked for, copying it each time it grows.
    if (COLORS >= 16 && COLOR_PAIRS > 128) {
        backend.setColourScheme(SCHEME_SIXTEEN);
        for (short bg = 7; bg >= 0; --bg)
            for (short fg = 15; fg >= 0; --fg)
                init_pair(static_cast<short>(1 + bg * 16 + fg), static_cast<short>(CGA_TO_CURSES[fg & 7] + (fg & 8)),
                          CGA_TO_CURSES[bg]);
    } else {
        backend.setColourScheme(SCHEME_EIGHT);
        for (short bg = 7; bg >= 0; --bg)
            for (short fg = 0; fg < 8; ++fg)
                if (bg * 8 + (7 - fg) != 0)
                    init_pair(static_cast<short>(bg * 8 + (7 - fg)), CGA_TO_CURSES[fg], CGA_TO_CURSES[bg]);
    }
    backend.setAdapterMode(VIDEO_MODE_COLOUR);
}

void readWindowSize() {
    struct winsize ws {};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
        resizeterm(ws.ws_row, ws.ws_col);
}

// Rows that moved up or down the screen (a page turn, a scrolled window):
// the terminal scrolls them inside a region instead of receiving them again.
// shift > 0: the rows top+shift..bottom go up to top; shift < 0: down.
struct ScrollPlan {
    int top = 0;
    int bottom = 0;
    int shift = 0;
};

// Below this many cells saved, the region and cursor sequences cost more.
constexpr int SCROLL_MIN_GAIN = 64;
// The cell a scroll brings in: a space, white on black (colour pair 0).
constexpr uint8_t BLANK_CHARACTER = 0x20;
constexpr uint8_t BLANK_ATTRIBUTE = 0x07;

// What scrolling rows takes, looked up once: the terminal's description does
// not change while the program runs, and a look-up costs more than the test.
struct ScrollCaps {
    const char* region = nullptr;   // csr
    const char* address = nullptr;  // cup
    const char* upMany = nullptr;   // indn
    const char* upOne = nullptr;    // ind
    const char* downMany = nullptr; // rin
    const char* downOne = nullptr;  // ri
    bool backColourErase = false;   // bce
};
ScrollCaps scrollCaps;

}  // namespace

ColourShade colourShade(const std::string& name) {
    // X's forms: rgb:R/G/B, or #RGB with the channels side by side; one to
    // four hex digits a channel.
    std::string channels[3];
    if (name.rfind("rgb:", 0) == 0) {
        int c = 0;
        for (size_t i = 4; i < name.size(); ++i) {
            if (name[i] != '/') {
                channels[c].push_back(name[i]);
            } else if (++c > 2) {
                return ColourShade::UNKNOWN;
            }
        }
    } else if (name.size() > 1 && name[0] == '#' && (name.size() - 1) % 3 == 0) {
        const size_t each = (name.size() - 1) / 3;
        for (int c = 0; c < 3; ++c) channels[c] = name.substr(1 + c * each, each);
    }
    constexpr double WEIGHT[3] = {0.299, 0.587, 0.114};  // how bright each channel looks
    double light = 0;
    for (int c = 0; c < 3; ++c) {
        if (channels[c].empty() || channels[c].size() > 4) return ColourShade::UNKNOWN;
        unsigned value = 0;
        for (const char ch : channels[c]) {
            if (!std::isxdigit(static_cast<unsigned char>(ch))) return ColourShade::UNKNOWN;
            value = value * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(ch)) ? ch - '0' : (ch | 0x20) - 'a' + 10);
        }
        light += WEIGHT[c] * value / ((1u << (4 * channels[c].size())) - 1);
    }
    return light >= 0.5 ? ColourShade::LIGHT : ColourShade::DARK;
}

CellStyle cellStyle(uint8_t attribute, bool monochrome) {
    CellStyle s;
    const uint8_t fg = attribute & 0x07, bg = (attribute >> 4) & 0x07;
    if (!monochrome) {
        s.foreground = attribute & 0x0F;
        s.background = bg;
        s.bright = attribute & 0x08;
        return s;
    }
    s.foreground = 7;
    s.background = 0;
    if (fg == 0 && bg == 0) {
        s.invisible = true;
        return s;
    }
    s.bright = attribute & 0x08;
    if (fg == 0 && bg == 7) {
        s.inverse = true;
        return s;
    }
    s.underline = fg == 1;
    return s;
}

TerminalBackend::TerminalBackend(bool utf8Input, bool vt220FunctionKeys)
    : decoder_(KeyDecoderOptions{utf8Input, vt220FunctionKeys}) {
    for (Shown& s : shown_) s = Shown{Cell{0, 0}, 0, false};
}

bool TerminalBackend::terminalTooSmall() const { return LINES < SCREEN_ROWS || COLS < SCREEN_COLUMNS; }

void TerminalBackend::redrawAll() {
    for (Shown& s : shown_) s.valid = false;
    wholeScreenPending_ = true;
    noticeShown_ = false;
    cursorStyle_ = -1;
    cursorVisible_ = -1;
    erase();
    clearok(curscr, TRUE);
}

bool TerminalBackend::handleEvents() {
    // The ending signals are left to the wait for input: only there is the
    // program between steps, with its text whole enough to rescue.
    bool handled = false;
    if (takeStopRequest()) {
        handled = true;
        // Someone asked us to stop (kill -TSTP): give the terminal back first.
        suspendTerminal();
        raise(SIGSTOP);
        resumeTerminal();
    }
    if (takeContinueNotice() && cursesActive) {
        // Stopped and continued behind our back: the shell may have reset
        // the terminal in between.
        handled = true;
        reset_prog_mode();
        redrawAll();
    }
    if (takeResizeRequest() && cursesActive) {
        handled = true;
        readWindowSize();
        redrawAll();
    }
    return handled;
}

bool TerminalBackend::rowShown(int wantedRow, int shownRow, const VideoState& v) const {
    // Every row is compared at every update: a shown cell is taken as one
    // number (character, attribute, mode, valid) and compared with the
    // wanted cell made the same, a few cells at a time.
    static_assert(sizeof(Shown) == 4 && offsetof(Shown, cell) == 0 && offsetof(Shown, mode) == 2 &&
                  offsetof(Shown, valid) == 3 && sizeof(Cell) == 2 && std::endian::native == std::endian::little);
    const Shown* shown = shown_ + shownRow * SCREEN_COLUMNS;
    const Cell* wanted = v.cells + wantedRow * SCREEN_COLUMNS;
    const uint32_t asShown = uint32_t{v.mode} << 16 | uint32_t{1} << 24;
    constexpr int STEP = 8;
    static_assert(SCREEN_COLUMNS % STEP == 0);
    for (int c = 0; c < SCREEN_COLUMNS; c += STEP) {
        uint32_t differ = 0;
        for (int k = c; k < c + STEP; ++k) {
            uint32_t have = 0;
            uint16_t want = 0;
            std::memcpy(&have, &shown[k], sizeof have);
            std::memcpy(&want, &wanted[k], sizeof want);
            differ |= have ^ (want | asShown);
        }
        if (differ != 0) return false;
    }
    return true;
}

static uint64_t rowHash(const Cell* cells, uint8_t mode) {
    uint64_t h = 1469598103934665603ull ^ mode;
    for (int c = 0; c < SCREEN_COLUMNS; ++c) {
        h = (h ^ cells[c].character) * 1099511628211ull;
        h = (h ^ cells[c].attribute) * 1099511628211ull;
    }
    return h;
}

// Cells of a row that differ from the blank a scroll brings in.
static int rowWeight(const VideoState& v, int row) {
    int n = 0;
    for (int c = 0; c < SCREEN_COLUMNS; ++c) {
        const Cell cell = v.cells[row * SCREEN_COLUMNS + c];
        if (cell.character != BLANK_CHARACTER || cell.attribute != BLANK_ATTRIBUTE) ++n;
    }
    return n;
}

void TerminalBackend::scrollMovedRows(const VideoState& v, const bool changed[]) {
    const char* region = scrollCaps.region;
    const char* address = scrollCaps.address;
    if (!region || !address || !scrollCaps.backColourErase) return;  // scrolled-in rows must be blank as we know it
    // A move gains only where a changed row is already shown on another row.
    // Most updates (a typed character, the status line) change rows that are
    // nowhere on the screen: those need no search.
    bool movedRowSeen = false;
    for (int r = 0; r < SCREEN_ROWS && !movedRowSeen; ++r) {
        if (!changed[r]) continue;
        for (int s = 0; s < SCREEN_ROWS && !movedRowSeen; ++s) movedRowSeen = s != r && rowShown(r, s, v);
    }
    if (!movedRowSeen) return;
    // A hash of every row as wanted and as shown: candidate moves are found
    // by comparing those, and only a matching pair is compared cell by cell.
    uint64_t wantedHash[SCREEN_ROWS], shownHash[SCREEN_ROWS];
    bool shownKnown[SCREEN_ROWS];
    for (int r = 0; r < SCREEN_ROWS; ++r) {
        wantedHash[r] = rowHash(v.cells + r * SCREEN_COLUMNS, v.mode);
        shownKnown[r] = true;
        Cell cells[SCREEN_COLUMNS];
        for (int c = 0; c < SCREEN_COLUMNS; ++c) {
            const Shown& sh = shown_[r * SCREEN_COLUMNS + c];
            if (!sh.valid || sh.mode != v.mode) shownKnown[r] = false;
            cells[c] = sh.cell;
        }
        shownHash[r] = shownKnown[r] ? rowHash(cells, v.mode) : 0;
    }
    auto same = [&](int wantedRow, int shownRow) {
        return shownKnown[shownRow] && wantedHash[wantedRow] == shownHash[shownRow] && rowShown(wantedRow, shownRow, v);
    };
    int weight[SCREEN_ROWS];
    for (int r = 0; r < SCREEN_ROWS; ++r) weight[r] = rowWeight(v, r);
    ScrollPlan best;
    int bestGain = SCROLL_MIN_GAIN;
    for (int shift = 1 - SCREEN_ROWS; shift < SCREEN_ROWS; ++shift) {
        if (shift == 0) continue;
        int r = 0;
        while (r < SCREEN_ROWS) {
            if (r + shift < 0 || r + shift >= SCREEN_ROWS || !same(r, r + shift)) {
                ++r;
                continue;
            }
            const int first = r;
            int gain = 0;
            while (r < SCREEN_ROWS && r + shift >= 0 && r + shift < SCREEN_ROWS && same(r, r + shift)) {
                if (changed[r]) gain += weight[r];
                ++r;
            }
            const int last = r - 1;
            // The rows the scroll leaves blank are drawn again.
            const int blankFrom = shift > 0 ? last + 1 : first + shift;
            const int blankTo = shift > 0 ? last + shift : first - 1;
            for (int b = blankFrom; b <= blankTo; ++b)
                if (!changed[b]) gain -= weight[b];
            // The screen library scrolls big blocks moved a short way by
            // itself; only the moves it leaves alone are worth doing here,
            // or the two would scroll the same rows twice.
            const int size = last - first + 1, distance = shift > 0 ? shift : -shift;
            const bool libraryScrolls = size >= 3 && size + 2 >= distance;
            if (!libraryScrolls && gain > bestGain) {
                bestGain = gain;
                best = ScrollPlan{shift > 0 ? first : first + shift, shift > 0 ? last + shift : last, shift};
            }
        }
    }
    if (best.shift == 0) return;
    const int count = best.shift > 0 ? best.shift : -best.shift;
    const char* many = best.shift > 0 ? scrollCaps.upMany : scrollCaps.downMany;
    const char* one = best.shift > 0 ? scrollCaps.upOne : scrollCaps.downOne;
    if (!many && !one) return;
    std::string out = tiparm(region, best.top, best.bottom);
    out += tiparm(address, best.shift > 0 ? best.bottom : best.top, 0);
    if (many) {
        out += tiparm(many, count);
    } else {
        for (int i = 0; i < count; ++i) out += one;
    }
    out += tiparm(region, 0, LINES - 1);
    // Setting the region moves the cursor; put it back where the screen
    // library believes it is, and make its copy of the screen scroll too.
    int y = 0, x = 0;
    getyx(curscr, y, x);
    out += tiparm(address, y, x);
    writeAll(out.data(), out.size());
    wsetscrreg(curscr, best.top, best.bottom);
    scrollok(curscr, TRUE);
    wscrl(curscr, best.shift);
    scrollok(curscr, FALSE);
    wsetscrreg(curscr, 0, LINES - 1);
}

constexpr uint8_t CP437_HORIZONTAL_LINE = 0xC4;

// What a cell looks like to the screen library. Building it takes longer
// than drawing it, and a screen holds few different cells, so the images
// are kept in a small cache by cell and mode.
struct CellImage {
    uint32_t key = 0;  // character, attribute, mode, scheme; 0 is empty
    cchar_t image{};
};
constexpr size_t CELL_IMAGE_SLOTS = 4096;
CellImage cellImages[CELL_IMAGE_SLOTS];

cchar_t buildCellImage(Cell cell, uint8_t mode, int scheme) {
    const bool mono = mode == VIDEO_MODE_MONO || scheme == SCHEME_NONE;
    const CellStyle style = cellStyle(cell.attribute, mono);
    attr_t attrs = A_NORMAL;
    short pair = 0;
    if (mono) {
        if (style.inverse) attrs |= A_REVERSE;
        if (style.underline) attrs |= A_UNDERLINE;
        if (style.bright) attrs |= A_BOLD;
    } else if (scheme == SCHEME_SIXTEEN) {
        // White on black is pair 0 itself: the screen library resets to pair
        // 0 after every update, so any other pair for the commonest cells
        // would cost a colour change before and a reset after each update.
        if (style.background != 0 || style.foreground != 7)
            pair = static_cast<short>(1 + style.background * 16 + style.foreground);
        // The bright colours of many terminals are hardly brighter than the
        // plain ones (#FFFFFF against #E5E5E5): a bold word would not stand
        // out from its neighbours unless it is bold as well.
        if (style.bright) attrs |= A_BOLD;
    } else {
        pair = static_cast<short>(style.background * 8 + (7 - (style.foreground & 7)));
        if (style.bright) attrs |= A_BOLD;
    }
    const uint8_t c = style.invisible ? 0x20 : cell.character;
    wchar_t text[2] = {glyph[c], 0};
    chtype narrow = 0;
    if (c == CP437_HORIZONTAL_LINE) {
        // The same glyph as U+2500, by the terminal's own line-drawing set
        // where the screen library finds one that works: a frame's long runs
        // are then sent as one repeated byte instead of three bytes a cell.
        narrow = ACS_HLINE;
    } else if (!glyphEncodable[c]) {
        narrow = glyphFallback[c];
    }
    if (narrow != 0) {
        text[0] = static_cast<wchar_t>(narrow & A_CHARTEXT);
        attrs |= narrow & A_ALTCHARSET;
    }
    cchar_t image{};
    setcchar(&image, text, attrs, pair, nullptr);
    return image;
}

const cchar_t& cellImage(Cell cell, uint8_t mode, int scheme) {
    const uint32_t key = 1u << 31 | static_cast<uint32_t>(scheme & 0x7F) << 24 | static_cast<uint32_t>(mode) << 16 |
                         static_cast<uint32_t>(cell.attribute) << 8 | cell.character;
    CellImage& slot = cellImages[(key * 2654435761u) >> 20 & (CELL_IMAGE_SLOTS - 1)];
    if (slot.key != key) slot = CellImage{key, buildCellImage(cell, mode, scheme)};
    return slot.image;
}

namespace {

// ---- The whole screen in one go ----
//
// When the whole screen is drawn again (the first screen, a resize, a stop
// and continue), the screen library draws each row after an absolute cursor
// jump (it does not trust where the cursor is once a row's last column is
// written), resets every colour around each switch into the line-drawing
// set, and sends a frame's horizontal runs a byte a cell. Here the same
// cells are drawn from a cleared screen with the fewest bytes: carriage
// return and line feed between rows, or the wrap after a row's last column,
// short forward moves or spaces over the gaps, attributes changed once per
// run and in one SGR, the line-drawing set used wherever that is shorter
// over the whole screen (kept on across a row's end), and a run of one byte
// repeated (rep) where the terminal has it. The library is not asked to
// draw it: its picture of the terminal is made the wanted screen, and it is
// told the cursor's place and the attributes by calls whose bytes are
// dropped, so its later updates start from what the terminal shows.

// The DEC line-drawing characters and the glyphs they show. Only these go
// through the terminal's line-drawing set in place of their Unicode form.
struct LineDrawing {
    char code;
    wchar_t unicode;
};
constexpr LineDrawing LINE_DRAWING[] = {
    {'q', 0x2500}, {'x', 0x2502}, {'l', 0x250C}, {'k', 0x2510}, {'m', 0x2514}, {'j', 0x2518},
    {'t', 0x251C}, {'u', 0x2524}, {'w', 0x252C}, {'v', 0x2534}, {'n', 0x253C},
};

// How a cell looks apart from its glyph; -1 colours are the terminal's own.
struct Rendition {
    bool bold = false;
    bool underline = false;
    bool reverse = false;
    bool lineDrawing = false;
    short foreground = -1;
    short background = -1;
    bool operator==(const Rendition&) const = default;
};

// One cell as it may be sent: its text outside the line-drawing set (empty
// when it has none) and its byte inside it (0 when it has none).
struct PaintCell {
    Rendition rendition;
    std::string text;
    char lineDrawing = 0;
    bool blank = false;  // what the cleared screen already shows
    bool left = false;   // drawn by the library after the paint
};

// Whether the terminal's line-drawing set shows what the screen library
// would show: in a UTF-8 locale the library draws lines in Unicode on
// terminals whose set breaks there (the Linux console, screen with a
// termcap of its own, or when told so); any such sign, and only Unicode
// is used here.
bool lineDrawingTrusted() {
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) return true;
    if (std::getenv("NCURSES_NO_UTF8_ACS")) return false;
    if (tigetnum("U8") > 0) return false;
    const char* term = std::getenv("TERM");
    if (term && std::strstr(term, "linux")) return false;
    const char* termcap = std::getenv("TERMCAP");
    return !(termcap && std::strstr(termcap, "screen"));
}

// The length of the control sequence ESC [ digits and semicolons, then
// final, at i (SGR: 'm', a cursor jump: 'H'), or 0.
size_t csiLength(const std::string& s, size_t i, char final) {
    if (i + 2 >= s.size() || s[i] != '\x1b' || s[i + 1] != '[') return 0;
    size_t j = i + 2;
    while (j < s.size() && (std::isdigit(static_cast<unsigned char>(s[j])) || s[j] == ';')) ++j;
    return j < s.size() && s[j] == final ? j + 1 - i : 0;
}

std::string* paintSink = nullptr;
int paintByte(int c) {
    paintSink->push_back(static_cast<char>(c));
    return c;
}

class ScreenPaint {
public:
    // False when this terminal or this screen is left to the screen library.
    bool prepare(const VideoState& v, int scheme);
    // The bytes that clear the screen and draw every cell, ending with the
    // cursor at (row, column) and the attributes as the library leaves them.
    std::string paint(int row, int column);
    // The cells the paint leaves to the library, drawn at its next update.
    const std::vector<int>& leftCells() const { return left_; }

private:
    std::string expand(const char* sequence);
    void emit(const char* sequence);
    void setRendition(const Rendition& r);
    void moveTo(int row, int column, bool overBlanks);
    std::string moveText(int row, int column, bool overBlanks);
    void emitPlain(const std::string& text);
    struct Run {
        int row, column, length;
        bool inSet;  // through the line-drawing set
    };
    bool describe(const cchar_t& image, PaintCell& cell);
    // The size of a run's bytes, appended to out when given.
    size_t runGlyphs(const Run& run, bool inSet, std::string* out = nullptr);
    void chooseSets(std::vector<Run>& runs);

    // The screen's different cells, each described once, and which of them
    // each cell of the screen is.
    std::vector<PaintCell> distinct_;
    uint16_t cellOf_[SCREEN_CELLS] = {};
    const PaintCell& cellAt(int row, int column) const { return distinct_[cellOf_[row * SCREEN_COLUMNS + column]]; }
    // Whether two cells are sent alike.
    bool sameCell(int a, int b) const;
    // A run of one byte repeated: the shorter bytes, or none; found once.
    const std::string& repeated(char glyph, int count);
    std::unordered_map<uint32_t, std::string> repeats_;
    Rendition normal_;
    const char *clear_ = nullptr, *cr_ = nullptr, *cud1_ = nullptr, *cuf_ = nullptr, *cuf1_ = nullptr;
    const char *hpa_ = nullptr, *cup_ = nullptr, *rep_ = nullptr, *sgr0_ = nullptr, *bold_ = nullptr;
    const char *smul_ = nullptr, *rev_ = nullptr, *setaf_ = nullptr, *setab_ = nullptr;
    const char *smacs_ = nullptr, *rmacs_ = nullptr;
    bool autoMargin_ = false, newlineGlitch_ = false, sgr0EndsLineDrawing_ = false;
    std::vector<int> left_;
    std::vector<Run> runs_;
    int scheme_ = 0;
    bool unicode_ = false, setTrusted_ = false, lineDrawing_ = false, clearShowsBlank_ = false;
    char setByte_[128] = {};
    // The moves, expanded once each: the terminal stays the same while the
    // program runs.
    std::string crText_, downText_;
    size_t cupShortest_ = 0;
    std::string forwardText_[SCREEN_COLUMNS + 1];  // by distance
    std::string columnText_[SCREEN_COLUMNS + 1];   // to a column (hpa)
    std::string addressText_[SCREEN_CELLS];        // to a cell (cup)
    size_t shortestForward_ = 0;                   // no forward move is shorter

    std::string out_;
    size_t sgrEnd_ = std::string::npos;  // out_'s size when it ends with an SGR
    Rendition now_;
    int row_ = 0, column_ = 0;
    bool columnKnown_ = true;
    bool wrapPending_ = false;  // the last column written, the terminal waits to wrap
};

bool ScreenPaint::prepare(const VideoState& v, int scheme) {
    const char* off = std::getenv("QLN_CURSES_PAINT");
    if (off && *off && std::strcmp(off, "0") != 0) return false;
    clear_ = stringCap("clear");
    cr_ = stringCap("cr");
    cud1_ = stringCap("cud1");
    cup_ = stringCap("cup");
    sgr0_ = stringCap("sgr0");
    // Moving with attributes on must be safe, as the screen library assumes.
    if (!clear_ || !cr_ || !cud1_ || !cup_ || !sgr0_ || tigetflag("msgr") <= 0) return false;
    cuf_ = stringCap("cuf");
    cuf1_ = stringCap("cuf1");
    hpa_ = stringCap("hpa");
    rep_ = stringCap("rep");
    bold_ = stringCap("bold");
    smul_ = stringCap("smul");
    rev_ = stringCap("rev");
    setaf_ = stringCap("setaf");
    setab_ = stringCap("setab");
    smacs_ = stringCap("smacs");
    rmacs_ = stringCap("rmacs");
    autoMargin_ = tigetflag("am") > 0;
    newlineGlitch_ = tigetflag("xenl") > 0;
    sgr0EndsLineDrawing_ = rmacs_ && std::strstr(sgr0_, rmacs_) != nullptr;
    setTrusted_ = lineDrawingTrusted();
    lineDrawing_ = smacs_ && rmacs_ && setTrusted_;
    scheme_ = scheme;
    unicode_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    // Which byte shows each line-drawing character, from the description
    // (the library's own acs_map says nothing of it once the screen is set
    // up); 0 where the set lacks it.
    std::fill(std::begin(setByte_), std::end(setByte_), 0);
    if (const char* pairs = stringCap("acsc"))
        for (size_t k = 0; pairs[k] && pairs[k + 1]; k += 2)
            if (static_cast<unsigned char>(pairs[k]) < 128) setByte_[static_cast<unsigned char>(pairs[k])] = pairs[k + 1];
    crText_ = expand(cr_);
    downText_ = expand(cud1_);
    cupShortest_ = expand(tiparm(cup_, 0, 0)).size();
    // A move's bytes never get fewer with a longer move (the distance is
    // written in digits, or as one byte), as for the cursor address.
    shortestForward_ = SIZE_MAX;
    if (cuf1_) shortestForward_ = std::min(shortestForward_, expand(cuf1_).size());
    if (cuf_) shortestForward_ = std::min(shortestForward_, expand(tiparm(cuf_, 1)).size());
    if (hpa_) shortestForward_ = std::min(shortestForward_, expand(tiparm(hpa_, 0)).size());

    PaintCell blank;
    clearShowsBlank_ = true;  // not yet known: the blank cell itself decides it
    if (!describe(cellImage(Cell{BLANK_CHARACTER, BLANK_ATTRIBUTE}, v.mode, scheme), blank)) return false;
    normal_ = blank.rendition;
    // Cleared cells take the background in force (back-colour erase) or the
    // terminal's own.
    clearShowsBlank_ = tigetflag("bce") > 0 || normal_.background == -1;
    if (!clearShowsBlank_ && (LINES > SCREEN_ROWS || COLS > SCREEN_COLUMNS)) return false;
    // A screen holds few different cells: each is looked at once.
    struct Known {
        uint32_t key = 0;  // mode, attribute, character; 0 is empty
        uint16_t index = 0;
    };
    static Known known[256];
    for (Known& k : known) k.key = 0;
    distinct_.clear();
    left_.clear();
    for (int i = 0; i < SCREEN_CELLS; ++i) {
        const Cell c = v.cells[i];
        if (i > 0 && c.character == v.cells[i - 1].character && c.attribute == v.cells[i - 1].attribute) {
            cellOf_[i] = cellOf_[i - 1];
            if (distinct_[cellOf_[i]].left) left_.push_back(i);
            continue;
        }
        const uint32_t key = 1u << 31 | static_cast<uint32_t>(v.mode) << 16 | static_cast<uint32_t>(c.attribute) << 8 | c.character;
        Known& k = known[(c.attribute * 31u + c.character) & 0xFF];
        if (k.key != key) {
            PaintCell cell;
            if (!describe(cellImage(c, v.mode, scheme), cell)) return false;
            k.key = key;
            k.index = static_cast<uint16_t>(distinct_.size());
            distinct_.push_back(std::move(cell));
        }
        cellOf_[i] = k.index;
        if (distinct_[k.index].left) left_.push_back(i);
    }
    // The last cell of the screen would scroll a terminal that wraps there:
    // the library draws it, as it knows how.
    const PaintCell& last = distinct_[cellOf_[SCREEN_CELLS - 1]];
    if (autoMargin_ && LINES == SCREEN_ROWS && COLS == SCREEN_COLUMNS && !last.blank && !last.left) {
        PaintCell drawnLater = last;
        drawnLater.left = true;
        cellOf_[SCREEN_CELLS - 1] = static_cast<uint16_t>(distinct_.size());
        distinct_.push_back(std::move(drawnLater));
        left_.push_back(SCREEN_CELLS - 1);
    }
    return true;
}

bool ScreenPaint::sameCell(int a, int b) const {
    if (cellOf_[a] == cellOf_[b]) return true;
    const PaintCell &x = distinct_[cellOf_[a]], &y = distinct_[cellOf_[b]];
    return x.rendition == y.rendition && x.text == y.text && x.lineDrawing == y.lineDrawing && x.blank == y.blank &&
           x.left == y.left;
}

const std::string& ScreenPaint::repeated(char glyph, int count) {
    const uint32_t key = static_cast<uint32_t>(static_cast<unsigned char>(glyph)) << 16 | static_cast<uint32_t>(count);
    const auto [at, added] = repeats_.try_emplace(key);
    if (added) {
        at->second = expand(tiparm(rep_, static_cast<unsigned char>(glyph), count));
        if (at->second.size() >= static_cast<size_t>(count)) at->second.clear();
    }
    return at->second;
}

// How one cell may be sent; false when the paint cannot send it as the
// library would.
bool ScreenPaint::describe(const cchar_t& image, PaintCell& cell) {
    wchar_t text[CCHARW_MAX + 1];
    attr_t attrs = 0;
    short pair = 0;
    getcchar(&image, text, &attrs, &pair, nullptr);
    if (text[0] == 0 || text[1] != 0) return false;
    Rendition r;
    r.bold = attrs & A_BOLD;
    r.underline = attrs & A_UNDERLINE;
    r.reverse = attrs & A_REVERSE;
    if ((attrs & A_ATTRIBUTES & ~(A_BOLD | A_UNDERLINE | A_REVERSE | A_ALTCHARSET | A_COLOR)) != 0 ||
        (r.bold && !bold_) || (r.underline && !smul_) || (r.reverse && !rev_))
        return false;
    short f = -1, b = -1;
    if (scheme_ != SCHEME_NONE && pair_content(pair, &f, &b) == OK) {
        if (!setaf_ || !setab_) return false;
        r.foreground = f;
        r.background = b;
    }
    cell = PaintCell{r, std::string(), 0, false, false};
    const auto mapsToItself = [&](char code) { return setByte_[static_cast<unsigned char>(code)] == code; };
    wchar_t shown = text[0];
    if (attrs & A_ALTCHARSET) {
        // Outside a UTF-8 locale the library sends the set's byte; in one,
        // the set's byte or the Unicode line where the set breaks. Where the
        // set lacks the character the library has stand-ins of its own: it
        // draws those cells itself.
        const char code = text[0] < 128 ? static_cast<char>(text[0]) : 0;
        if (!unicode_) {
            if (!smacs_ || !rmacs_) return false;
            cell.lineDrawing = setByte_[static_cast<unsigned char>(code)];
            cell.left = cell.lineDrawing == 0;
            return true;
        }
        const LineDrawing* line = nullptr;
        for (const LineDrawing& l : LINE_DRAWING)
            if (l.code == code) line = &l;
        // Where the library trusts the set it sends the set's own byte: a set
        // that shows the line by another byte (a PC console's code page)
        // shows what the Unicode line may not, so the library draws it.
        if (!line || (setTrusted_ && !mapsToItself(code))) {
            cell.left = true;
            return true;
        }
        shown = line->unicode;
    } else if (shown >= 0x80 && wcwidth(shown) != 1) {
        return false;
    }
    if (lineDrawing_)
        for (const LineDrawing& l : LINE_DRAWING)
            if (l.unicode == shown && mapsToItself(l.code)) cell.lineDrawing = l.code;
    if (shown < 0x80) {
        cell.text.assign(1, static_cast<char>(shown));
    } else {
        char bytes[MB_LEN_MAX];
        std::mbstate_t state{};
        const size_t n = std::wcrtomb(bytes, shown, &state);
        if (n == static_cast<size_t>(-1)) return false;
        cell.text.assign(bytes, n);
    }
    cell.blank = clearShowsBlank_ && shown == L' ' && r == normal_;
    return true;
}

std::string ScreenPaint::expand(const char* sequence) {
    std::string s;
    if (!sequence) return s;
    if (!std::strstr(sequence, "$<")) return s.assign(sequence);
    paintSink = &s;
    tputs(sequence, 1, paintByte);
    paintSink = nullptr;
    return s;
}

// Adjacent SGR sequences are sent as one.
void ScreenPaint::emit(const char* sequence) {
    const std::string text = expand(sequence);
    size_t i = 0;
    while (i < text.size()) {
        const size_t n = csiLength(text, i, 'm');
        if (n == 0) {
            out_ += text[i++];
            continue;
        }
        if (sgrEnd_ == out_.size()) {
            // "ESC[m" is "ESC[0m"; joined, the reset must stay a parameter.
            if (out_[out_.size() - 2] == '[') {
                out_.back() = '0';
                out_ += ';';
            } else {
                out_.back() = ';';
            }
            out_.append(n > 3 ? text.substr(i + 2, n - 3) : std::string("0"));
            out_ += 'm';
        } else {
            out_.append(text, i, n);
        }
        sgrEnd_ = out_.size();
        i += n;
    }
}

void ScreenPaint::emitPlain(const std::string& text) { out_ += text; }

void ScreenPaint::setRendition(const Rendition& r) {
    Rendition& n = now_;
    if (r == n) return;
    if ((n.bold && !r.bold) || (n.underline && !r.underline) || (n.reverse && !r.reverse) ||
        (r.foreground == -1 && n.foreground != -1) || (r.background == -1 && n.background != -1)) {
        if (n.lineDrawing && !sgr0EndsLineDrawing_) emit(rmacs_);
        emit(sgr0_);
        n = Rendition{};
    }
    if (r.bold && !n.bold) emit(bold_);
    if (r.underline && !n.underline) emit(smul_);
    if (r.reverse && !n.reverse) emit(rev_);
    if (r.foreground != n.foreground) emit(tiparm(setaf_, r.foreground));
    if (r.background != n.background) emit(tiparm(setab_, r.background));
    if (r.lineDrawing != n.lineDrawing) emit(r.lineDrawing ? smacs_ : rmacs_);
    n = r;
}

// The shortest way from where the cursor is; overBlanks: the cells passed
// on the way are blank and may be written as spaces.
void ScreenPaint::moveTo(int row, int column, bool overBlanks) {
    // Most moves pass a few blank cells of the row: spaces, shorter than
    // any move.
    if (overBlanks && row == row_ && columnKnown_ && column >= column_ &&
        static_cast<size_t>(column - column_) <= shortestForward_ &&
        static_cast<size_t>(column - column_) < cupShortest_ && now_ == normal_) {
        out_.append(static_cast<size_t>(column - column_), ' ');
        return;
    }
    out_ += moveText(row, column, overBlanks);
}

std::string ScreenPaint::moveText(int row, int column, bool overBlanks) {
    const bool spaces = overBlanks && now_ == normal_;
    // n cells forward to column: a move, or spaces over blank cells.
    const auto forward = [&](int n, int to) {
        if (spaces && static_cast<size_t>(n) <= shortestForward_) return std::string(static_cast<size_t>(n), ' ');
        std::string& move = forwardText_[n];
        if (move.empty() && n > 0) move = n == 1 && cuf1_ ? expand(cuf1_) : cuf_ ? expand(tiparm(cuf_, n)) : "";
        std::string& absolute = columnText_[to];
        if (absolute.empty() && hpa_) absolute = expand(tiparm(hpa_, to));
        std::string best = move;
        if (best.empty() || (!absolute.empty() && absolute.size() < best.size())) best = absolute;
        if (spaces && (best.empty() || static_cast<size_t>(n) <= best.size())) return std::string(static_cast<size_t>(n), ' ');
        return best;
    };
    std::string candidate;
    bool possible = true;
    if (row == row_ && columnKnown_ && column >= column_) {
        if (column > column_) candidate = forward(column - column_, column);
        possible = column == column_ || !candidate.empty();
    } else if (row >= row_) {
        if (!(columnKnown_ && column_ == 0)) candidate = crText_;
        for (int r = row_; r < row; ++r) candidate += downText_;
        if (column > 0) {
            const std::string f = forward(column, column);
            possible = !f.empty();
            candidate += f;
        }
    } else {
        possible = false;
    }
    // No cursor address is shorter than the one of the top left corner.
    if (possible && candidate.size() < cupShortest_) return candidate;
    std::string& address = addressText_[row * SCREEN_COLUMNS + column];
    if (address.empty()) address = expand(tiparm(cup_, row, column));
    return possible && candidate.size() < address.size() ? candidate : address;
}

// The bytes of a run's glyphs, inside the line-drawing set or outside it;
// a run of one byte is repeated (rep) where that is shorter. A run that
// reaches the right margin ends with its last cell sent on its own, so the
// repeat never decides where the cursor wraps.
size_t ScreenPaint::runGlyphs(const Run& run, bool inSet, std::string* out) {
    const PaintCell& cell = cellAt(run.row, run.column);
    const std::string_view glyph = inSet ? std::string_view(&cell.lineDrawing, 1) : std::string_view(cell.text);
    const int last = run.column + run.length == COLS ? 1 : 0;
    const int count = run.length - last;
    if (count <= 1) {
        if (out)
            for (int i = 0; i < run.length; ++i) out->append(glyph);
        return glyph.size() * static_cast<size_t>(run.length);
    }
    const std::string* repeat = rep_ && glyph.size() == 1 ? &repeated(glyph[0], count) : nullptr;
    if (repeat && repeat->empty()) repeat = nullptr;
    const int each = repeat ? run.length - count : run.length;
    if (out) {
        if (repeat) *out += *repeat;
        for (int i = 0; i < each; ++i) *out += glyph;
    }
    return (repeat ? repeat->size() : 0) + glyph.size() * static_cast<size_t>(each);
}

// Which runs go through the line-drawing set: the choice with the fewest
// bytes of glyphs and set switches over the whole screen.
void ScreenPaint::chooseSets(std::vector<Run>& runs) {
    const size_t toggleIn = std::strlen(smacs_ ? smacs_ : ""), toggleOut = std::strlen(rmacs_ ? rmacs_ : "");
    constexpr size_t NEVER = SIZE_MAX / 4;
    std::vector<std::array<size_t, 2>> cost(runs.size());
    std::vector<std::array<uint8_t, 2>> from(runs.size());
    std::array<size_t, 2> previous = {0, NEVER};  // after the reset: outside the set
    for (size_t i = 0; i < runs.size(); ++i) {
        const PaintCell& cell = cellAt(runs[i].row, runs[i].column);
        for (int s = 0; s < 2; ++s) {
            const bool possible = s == 1 ? cell.lineDrawing != 0 : !cell.text.empty();
            cost[i][s] = NEVER;
            if (!possible) continue;
            const size_t glyphs = runGlyphs(runs[i], s == 1);
            const size_t stay = previous[s], change = previous[1 - s] + (s == 1 ? toggleIn : toggleOut);
            cost[i][s] = std::min(stay, change) + glyphs;
            from[i][s] = static_cast<uint8_t>(stay <= change ? s : 1 - s);
        }
        previous = cost[i];
    }
    if (runs.empty()) return;
    int s = previous[0] <= previous[1] + toggleOut ? 0 : 1;
    for (size_t i = runs.size(); i-- > 0;) {
        runs[i].inSet = s == 1;
        s = from[i][s];
    }
}

std::string ScreenPaint::paint(int row, int column) {
    out_.clear();
    sgrEnd_ = std::string::npos;
    if (!sgr0EndsLineDrawing_ && rmacs_) emit(rmacs_);
    emit(sgr0_);
    now_ = Rendition{};
    setRendition(normal_);
    emitPlain(expand(clear_));
    row_ = column_ = 0;
    columnKnown_ = true;
    wrapPending_ = false;
    std::vector<Run>& runs = runs_;
    runs.clear();
    for (int r = 0; r < SCREEN_ROWS; ++r) {
        int c = 0;
        while (c < SCREEN_COLUMNS) {
            const PaintCell& cell = cellAt(r, c);
            if (cell.blank || cell.left) {
                ++c;
                continue;
            }
            int length = 1;
            while (c + length < SCREEN_COLUMNS) {
                const PaintCell& next = cellAt(r, c + length);
                if (next.blank || next.left || !sameCell(r * SCREEN_COLUMNS + c, r * SCREEN_COLUMNS + c + length)) break;
                ++length;
            }
            runs.push_back(Run{r, c, length, false});
            c += length;
        }
    }
    chooseSets(runs);
    for (const Run& run : runs) {
        Rendition r = cellAt(run.row, run.column).rendition;
        r.lineDrawing = run.inSet;
        // A glyph sent while the cursor waits to wrap lands at the start of
        // the next row; only a glyph, with no attribute change before it.
        const bool wraps = wrapPending_ && run.row == row_ + 1 && run.column == 0 && now_ == r;
        if (!wraps) {
            // Plain cells take their attributes first, so the gap before
            // them may be crossed with spaces.
            if (r == normal_) setRendition(r);
            moveTo(run.row, run.column, true);
            setRendition(r);
        }
        runGlyphs(run, run.inSet, &out_);
        row_ = run.row;
        wrapPending_ = false;
        columnKnown_ = true;
        column_ = run.column + run.length;
        if (column_ == COLS) {
            if (autoMargin_ && !newlineGlitch_) {
                ++row_;
                column_ = 0;
            } else {
                // At the margin; with auto margins the next glyph wraps.
                columnKnown_ = false;
                wrapPending_ = autoMargin_;
            }
        }
    }
    setRendition(normal_);
    moveTo(row, column, false);
    return out_;
}


// The terminal's cursor as the video state asks for it.
struct WantedCursor {
    bool visible;
    int row, column;
    int style;
};

WantedCursor wantedCursor(const VideoState& v) {
    const bool visible = (v.cursorShape & CURSOR_HIDDEN_BIT) == 0 && v.cursorRow >= 0 && v.cursorRow < SCREEN_ROWS &&
                         v.cursorColumn >= 0 && v.cursorColumn < SCREEN_COLUMNS;
    // Underline shapes have a short span at the bottom (0607h, 0C0Dh);
    // block shapes start at the top (0007h, 000Dh).
    const int start = (v.cursorShape >> 8) & 0x1F, end = v.cursorShape & 0x1F;
    const int style = end - start <= 2 ? CURSOR_STYLE_UNDERLINE : CURSOR_STYLE_BLOCK;
    return WantedCursor{visible, v.cursorRow, v.cursorColumn, style};
}

}  // namespace

bool TerminalBackend::cursorShownAsWanted(const VideoState& v) const {
    const WantedCursor w = wantedCursor(v);
    if (!w.visible) return cursorVisible_ == 0;
    return cursorVisible_ == 1 && shownCursorRow_ == w.row && shownCursorColumn_ == w.column &&
           (!cursorStyleCap || cursorStyle_ == w.style);
}

void TerminalBackend::showCursor() {
    const VideoState& v = videoState();
    const WantedCursor wanted = wantedCursor(v);
    const bool visible = wanted.visible;
    if (visible) move(v.cursorRow, v.cursorColumn);
    if (!visible && cursorVisible_ != 0) {
        curs_set(0);
        cursorVisible_ = 0;
    }
    wnoutrefresh(stdscr);
    doupdate();
    if (!visible) return;
    if (cursorVisible_ != 1) {
        curs_set(1);
        cursorVisible_ = 1;
    }
    shownCursorRow_ = wanted.row;
    shownCursorColumn_ = wanted.column;
    const int style = wanted.style;
    if (cursorStyleCap && style != cursorStyle_) {
        writeString(tiparm(cursorStyleCap, style));
        cursorStyle_ = style;
    }
}

namespace {

// The bytes without their attribute changes (the line-drawing set's end,
// endSet, among them) and cursor jumps: the paint begins by setting every
// attribute and clearing the screen, which puts the cursor home, so those
// would show nothing.
std::string withoutAttributesAndJumps(const std::string& bytes, const char* endSet) {
    std::string kept;
    const size_t endSetLength = endSet ? std::strlen(endSet) : 0;
    size_t i = 0;
    while (i < bytes.size()) {
        size_t n = csiLength(bytes, i, 'm') + csiLength(bytes, i, 'H');
        if (n == 0 && endSetLength > 0 && bytes.compare(i, endSetLength, endSet) == 0) n = endSetLength;
        if (n > 0) {
            i += n;
        } else {
            kept += bytes[i++];
        }
    }
    return kept;
}

}  // namespace

bool TerminalBackend::paintWholeScreen(const VideoState& v) {
    if (!gathering.active || isendwin()) return false;
    static ScreenPaint paint;
    if (!paint.prepare(v, colourScheme_)) return false;
    // The library is told what the terminal will show without working out
    // how to draw it: its picture of the terminal becomes the wanted screen
    // (nothing left to compare), and it learns where the paint leaves the
    // cursor and the attributes from moves whose bytes are dropped. The
    // cursor stays where the library last left it while it sends what it
    // still holds from setting the terminal up; that goes out first, as it
    // is.
    int fromY = 0, fromX = 0, wantedY = 0, wantedX = 0;
    getyx(newscr, fromY, fromX);
    getyx(stdscr, wantedY, wantedX);
    wmove(stdscr, fromY, fromX);
    wnoutrefresh(stdscr);
    clearok(curscr, FALSE);
    clearok(newscr, FALSE);
    overwrite(newscr, curscr);
    wtouchln(newscr, 0, LINES, 0);
    wtouchln(curscr, 0, LINES, 0);
    doupdate();
    const std::string before =
        withoutAttributesAndJumps(std::string(gatheredBytes, takeGathered(gatheredBytes, sizeof gatheredBytes)),
                                  stringCap("rmacs"));
    const WantedCursor wanted = wantedCursor(v);
    if (wanted.visible) {
        wantedY = wanted.row;
        wantedX = wanted.column;
    }
    wmove(stdscr, wantedY, wantedX);
    wnoutrefresh(stdscr);  // no row of it changed since: only the cursor
    int y = 0, x = 0;
    getyx(newscr, y, x);
    for (const int i : paint.leftCells()) {
        // The library believes the cell shows something else, and so draws
        // it at the next update.
        wchar_t text[CCHARW_MAX + 1];
        attr_t attrs = 0;
        short pair = 0;
        getcchar(&cellImage(v.cells[i], v.mode, colourScheme_), text, &attrs, &pair, nullptr);
        const wchar_t otherText[2] = {text[0] == L'x' ? L'y' : L'x', 0};
        cchar_t other{};
        setcchar(&other, otherText, A_NORMAL, 0, nullptr);
        mvwadd_wchnstr(curscr, i / SCREEN_COLUMNS, i % SCREEN_COLUMNS, &other, 1);
        wtouchln(newscr, i / SCREEN_COLUMNS, 1, 1);
    }
    wtouchln(curscr, 0, LINES, 0);
    wmove(curscr, y, x);
    vid_attr(A_NORMAL, 0, nullptr);
    mvcur(-1, -1, y, x);
    (void)takeGathered(gatheredBytes, sizeof gatheredBytes);
    const std::string painted = paint.paint(y, x);
    writeAll(before.data(), before.size());
    writeAll(painted.data(), painted.size());
    return true;
}

void TerminalBackend::refreshScreen() {
    handleEvents();
    if (!cursesActive) return;
    lastRefreshMs_ = monotonicMs();
    if (terminalTooSmall()) {
        if (noticeShown_) return;
        const GatheredUpdate gathered;
        redrawAll();
        char notice[128];
        std::snprintf(notice, sizeof notice, "%s; this terminal is %d x %d.", TERMINAL_TOO_SMALL_NOTICE, COLS, LINES);
        mvaddnstr(0, 0, notice, COLS);
        curs_set(0);
        cursorVisible_ = 0;
        refresh();
        noticeShown_ = true;
        return;
    }
    if (noticeShown_) redrawAll();
    const VideoState& v = videoState();
    // Most calls come while the program waits for a key with nothing new on
    // the screen: those send nothing at all, or only place the cursor.
    bool rowChanged[SCREEN_ROWS];
    int firstChangedRow = SCREEN_ROWS;
    for (int row = SCREEN_ROWS - 1; row >= 0; --row)
        if ((rowChanged[row] = !rowShown(row, row, v))) firstChangedRow = row;
    if (firstChangedRow == SCREEN_ROWS && cursorShownAsWanted(v)) return;
    const GatheredUpdate gathered;
    if (firstChangedRow < SCREEN_ROWS) scrollMovedRows(v, rowChanged);
    // Each run of changed cells in a row goes to the screen library at once.
    cchar_t run[SCREEN_COLUMNS];
    // Neighbouring cells are often alike (a blank stretch, a frame line):
    // the image of the last one is taken again.
    const cchar_t* image = nullptr;
    Cell imaged{0, 0};
    for (int row = firstChangedRow; row < SCREEN_ROWS; ++row) {
        if (!rowChanged[row]) continue;
        int runStart = -1, runLength = 0;
        for (int column = 0; column <= SCREEN_COLUMNS; ++column) {
            bool changed = false;
            if (column < SCREEN_COLUMNS) {
                Shown& s = shown_[row * SCREEN_COLUMNS + column];
                const Cell c = v.cells[row * SCREEN_COLUMNS + column];
                changed = !s.valid || s.mode != v.mode || s.cell.character != c.character ||
                          s.cell.attribute != c.attribute;
                if (changed) {
                    if (runLength == 0) runStart = column;
                    if (!image || c.character != imaged.character || c.attribute != imaged.attribute) {
                        image = &cellImage(c, v.mode, colourScheme_);
                        imaged = c;
                    }
                    run[runLength++] = *image;
                    s = Shown{c, v.mode, true};
                }
            }
            if (!changed && runLength > 0) {
                mvadd_wchnstr(row, runStart, run, runLength);
                runLength = 0;
            }
        }
    }
    if (wholeScreenPending_) {
        wholeScreenPending_ = false;
        paintWholeScreen(v);
    }
    showCursor();
}

void TerminalBackend::noteScreenOutput() {
    if (monotonicMs() - lastRefreshMs_ >= SCREEN_REFRESH_MS) refreshScreen();
}

// The signals the wait for input must wake for: the ending ones, a resize,
// job control.
sigset_t wakingSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int sig : {SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGWINCH, SIGTSTP, SIGCONT}) sigaddset(&set, sig);
    return set;
}

// True when bytes came. A negative time-out waits until input or a signal
// comes, however long that is.
bool TerminalBackend::readInput(int timeoutMs) {
    if (terminalLost_) return false;
    pollfd p{STDIN_FILENO, POLLIN, 0};
    int ready = 0;
    if (timeoutMs == 0) {
        ready = poll(&p, 1, 0);
    } else {
        // A signal that came after the wait loop last looked at the flags
        // would leave the program asleep until the next key: the signals are
        // held back while the flags are looked at once more, and let in only
        // inside the wait itself.
        const sigset_t waking = wakingSignals();
        sigset_t previous;
        sigprocmask(SIG_BLOCK, &waking, &previous);
        if (!signalWaiting()) {
            const timespec limit{timeoutMs / 1000, static_cast<long>(timeoutMs % 1000) * 1000000L};
            ready = ppoll(&p, 1, timeoutMs < 0 ? nullptr : &limit, &previous);
        }
        sigprocmask(SIG_SETMASK, &previous, nullptr);
    }
    if (ready <= 0) return false;  // nothing, or a signal came
    if ((p.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) == 0) return false;
    uint8_t buffer[4096];
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n > 0) {
        decoder_.feed(buffer, static_cast<size_t>(n), monotonicMs());
        takeAnswers();
        return true;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return false;
    // End of file or EIO: the terminal is gone. Never read it again; the
    // next wait for input rescues the text and ends.
    terminalLost_ = true;
    noteTerminalLost();
    return false;
}

bool TerminalBackend::keyAvailable() {
    handleEvents();
    if (!decoder_.hasKey()) {
        readInput(0);
        decoder_.tick(monotonicMs());
    }
    return decoder_.hasKey();
}

void TerminalBackend::takeAnswers() {
    TerminalAnswer answer;
    while (decoder_.takeAnswer(answer)) {
        if (cursorQuery_ != CursorQuery::ASKED) continue;
        if (answer.kind == TerminalAnswer::Kind::CURSOR_COLOUR) {
            cursorColourNamed_ = answer.text;
            continue;
        }
        // The device attributes come after any answer about the cursor.
        cursorQuery_ = CursorQuery::SETTLED;
        const ColourShade shade = colourShade(cursorColourNamed_);
        if (shade == ColourShade::LIGHT) continue;
        const char* reset = stringCap("Cr");
        cursorColourRestore = shade == ColourShade::DARK ? "\x1b]12;" + cursorColourNamed_ + "\x1b\\"
                                                         : std::string(reset ? reset : CURSOR_COLOUR_RESET);
        writeString(CURSOR_COLOUR_LIGHT);
        appendEmergency(cursorColourRestore.c_str());
    }
}

void TerminalBackend::waitForInput() {
    checkPendingSignals();
    refreshScreen();
    if (cursorQuery_ == CursorQuery::NOT_ASKED && cursesActive && !terminalTooSmall()) {
        // After the first screen, so that it comes no later.
        writeString(CURSOR_COLOUR_QUERY);
        cursorQuery_ = CursorQuery::ASKED;
    }
    if (decoder_.hasKey()) return;
    // Nothing changes without a key unless the Esc delay of a half-read
    // sequence runs out, or the console's lock keys, on show, are pressed.
    int timeout = decoder_.msUntilTimeout(monotonicMs());
    if (lockKeysShown_ && (timeout < 0 || timeout > static_cast<int>(LOCK_KEYS_POLL_MS)))
        timeout = static_cast<int>(LOCK_KEYS_POLL_MS);
    lockKeysShown_ = false;
    readInput(timeout);
    decoder_.tick(monotonicMs());
}

void TerminalBackend::flushKeyboardBuffer() {
    while (readInput(0)) {
    }
    decoder_.tick(monotonicMs());
    decoder_.dropTypedKeys();
}

KeyStroke TerminalBackend::readKeyStroke() {
    for (;;) {
        KeyStroke k;
        if (keyAvailable() && decoder_.takeKey(k)) return k;
        waitForInput();
    }
}

uint8_t TerminalBackend::keyboardFlags() {
    if (!console_) return 0;
    char flags = 0;
    if (ioctl(STDIN_FILENO, KDGKBLED, &flags) != 0) {
        console_ = false;  // not a Linux console: the lock states are unknown
        return 0;
    }
    // Shown on the status line: the next wait looks again before long.
    lockKeysShown_ = true;
    uint8_t result = 0;
    if (flags & K_CAPSLOCK) result |= LOCK_CAPS_BIT;
    if (flags & K_NUMLOCK) result |= LOCK_NUM_BIT;
    return result;
}

uint32_t TerminalBackend::biosTicks() {
    // 18.2 ticks a second.
    return static_cast<uint32_t>((monotonicMs() - startMs) * 182u / 10000u);
}

DosDateTime TerminalBackend::dosDateTime() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    struct tm local {};
    localtime_r(&ts.tv_sec, &local);
    DosDateTime d{};
    d.year = static_cast<uint16_t>(local.tm_year + 1900);
    d.month = static_cast<uint8_t>(local.tm_mon + 1);
    d.day = static_cast<uint8_t>(local.tm_mday);
    d.weekday = static_cast<uint8_t>(local.tm_wday);
    d.hour = static_cast<uint8_t>(local.tm_hour);
    d.minute = static_cast<uint8_t>(local.tm_min);
    d.second = static_cast<uint8_t>(local.tm_sec > 59 ? 59 : local.tm_sec);
    d.hundredths = static_cast<uint8_t>(ts.tv_nsec / 10000000);
    return d;
}

void TerminalBackend::pauseMilliseconds(unsigned ms) {
    refreshScreen();  // the pause is there so the user sees what was drawn
    timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
    handleEvents();
}

bool BellLimiter::allow(uint64_t nowMs) {
    constexpr uint64_t WINDOW_MS = 1000;
    if (count_ > 0 && nowMs - rang_[(next_ + BELLS_PER_SECOND - 1) % BELLS_PER_SECOND] < BELL_GAP_MS) return false;
    if (count_ == BELLS_PER_SECOND && nowMs - rang_[next_] < WINDOW_MS) return false;
    rang_[next_] = nowMs;
    next_ = (next_ + 1) % BELLS_PER_SECOND;
    if (count_ < BELLS_PER_SECOND) ++count_;
    return true;
}

void TerminalBackend::soundBell() {
    if (bells_.allow(monotonicMs()) && cursesActive) beep();
}

void TerminalBackend::endProgram(int status) {
    // The screen goes with the screen library's alternate screen; when the
    // program ends with a refusal, its message is written again below the
    // user's own screen so that it stays to be read.
    std::string lastWords;
    if (status != 0 && cursesActive) {
        const VideoState& v = videoState();
        for (int row = 0; row < SCREEN_ROWS; ++row) {
            std::string bytes;
            for (int column = 0; column < SCREEN_COLUMNS; ++column)
                bytes += static_cast<char>(v.cells[row * SCREEN_COLUMNS + column].character);
            const std::string line = cp437ToUtf8(bytes);
            const size_t end = line.find_last_not_of(' ');
            if (end != std::string::npos) lastWords += line.substr(0, end + 1) + "\n";
        }
    }
    restoreNormal();
    writeAll(lastWords.data(), lastWords.size());
    std::fflush(nullptr);
    std::exit(status);
}

Backend* createTerminalBackend(std::string& error) {
    if (theTerminal) return theTerminal;
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        error = "qln: standard input and output must be a terminal";
        return nullptr;
    }
    const char* term = std::getenv("TERM");
    if (!term || !*term) {
        error = "qln: the terminal type is not known (TERM is not set)";
        return nullptr;
    }
    if (tcgetattr(STDIN_FILENO, &savedTermios) != 0) {
        error = "qln: cannot read the terminal settings";
        return nullptr;
    }
    // Only the character type: numbers and messages stay as the program
    // writes them.
    std::setlocale(LC_CTYPE, "");
    const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;

    // Ours before the screen library starts, so it installs none of its own.
    installSignalHandlers();
    SCREEN* screen = newterm(nullptr, stdout, stdin);
    if (!screen) {
        error = std::string("qln: cannot use the terminal type \"") + term + "\"";
        return nullptr;
    }
    set_term(screen);
    // A terminal that cannot place the cursor (TERM=dumb, an editor's shell
    // buffer) would show nothing at all while the program ran blind. The
    // screen library has its start (the alternate screen) waiting to go out
    // by then: letting it go goes nowhere, so the user's screen stays as it was.
    if (stringCap("cup") == nullptr) {
        const int terminal = dup(STDOUT_FILENO);
        const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (terminal >= 0 && nowhere >= 0) dup2(nowhere, STDOUT_FILENO);
        delscreen(screen);
        if (terminal >= 0 && nowhere >= 0) dup2(terminal, STDOUT_FILENO);
        if (nowhere >= 0) close(nowhere);
        if (terminal >= 0) close(terminal);
        error = std::string("qln: the terminal type \"") + term + "\" cannot place the cursor";
        return nullptr;
    }
    cursesActive = 1;
    openGathering();
    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    typeahead(-1);  // draw even while keys wait: they are read by us, not here
    leaveok(stdscr, FALSE);
    scrollok(stdscr, FALSE);
    makeRaw();

    // Where Shift+F3 is CSI 25~ (the VT220 numbering of the Linux console
    // and rxvt), CSI 23~ and 24~ are Shift+F1 and Shift+F2 rather than F11
    // and F12: the terminal's description says which, whatever its name.
    const char* shiftF3 = stringCap("kf13");
    const bool vt220 = shiftF3 && std::strcmp(shiftF3, "\x1b[25~") == 0;
    takeKeyboardModes();
    theTerminal = new TerminalBackend(utf8, vt220);
    setUpColours(*theTerminal);
    buildGlyphs(utf8);
    learnTerminfoKeys(theTerminal->decoder());

    cursorStyleCap = stringCap("Ss");
    cursorResetCap = stringCap("Se");
    scrollCaps = ScrollCaps{stringCap("csr"), stringCap("cup"), stringCap("indn"), stringCap("ind"),
                            stringCap("rin"),  stringCap("ri"),  tigetflag("bce") > 0};
    emergencyLength = 0;
    appendEmergency(stringCap("rmkx"));
    appendEmergency(stringCap("sgr0"));
    appendEmergency(stringCap("cnorm"));
    if (cursorResetCap)
        appendEmergency(cursorResetCap);
    else if (cursorStyleCap)
        appendEmergency(tiparm(cursorStyleCap, 0));
    appendEmergency(META_ESCAPE_RESTORE);
    appendEmergency(BRACKETED_PASTE_OFF);
    appendEmergency(stringCap("rmcup"));

    setTerminalRestorer(restoreNormal, restoreEmergency);
    std::atexit(restoreAtExit);
    startMs = monotonicMs();
    theTerminal->redrawAll();
    return theTerminal;
}

bool startTerminal(std::string& error) {
    Backend* b = createTerminalBackend(error);
    if (!b) return false;
    useBackend(b);
    return true;
}

void suspendTerminal() {
    if (!theTerminal || !cursesActive || suspendedForShell) return;
    setSignalsSuspended(true);
    endwin();
    std::fflush(stdout);
    giveBackKeyboardModes();
    suspendedForShell = true;
}

void resumeTerminal() {
    if (!theTerminal || !suspendedForShell) return;
    suspendedForShell = false;
    setSignalsSuspended(false);
    reset_prog_mode();
    takeKeyboardModes();
    readWindowSize();  // the shell may have been resized
    theTerminal->decoder().clear();
    theTerminal->redrawAll();
    theTerminal->refreshScreen();
}

}  // namespace host
