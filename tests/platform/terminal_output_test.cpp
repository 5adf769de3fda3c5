// What the terminal backend sends to real terminal types: each case runs the
// backend in a child on a pseudo-terminal with TERM set, draws a few cells
// and ends, and the bytes it wrote are read back here. The bright attribute
// must be drawn bold on every terminal type (with the bright colour where
// there are sixteen colours), in colour and in monochrome; Alt-sends-Escape
// and bracketed paste are asked for and put back whatever TERM says; a dark
// or unnamed cursor colour is made light and put back, and the terminal's
// answers are never read as keys.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <term.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/terminal.h"

namespace {

// Terminal types in common use; those the machine has no description of
// are left out (ncurses-base holds the first few, ncurses-term the rest).
constexpr const char* BASE_TERMS[] = {"xterm", "xterm-256color", "screen", "screen-256color", "linux", "vt100"};
constexpr const char* MORE_TERMS[] = {"tmux-256color",    "rxvt-unicode", "rxvt-unicode-256color", "st-256color",
                                      "mlterm",           "putty-256color", "konsole-256color",    "gnome-256color",
                                      "vte-256color",     "alacritty",    "kitty"};

constexpr uint8_t PLAIN = 0x07, BRIGHT = 0x0F, BRIGHT_ON_BLUE = 0x1F, ON_BLUE = 0x17;

bool described(const char* term) {
    int error = 0;
    if (setupterm(term, STDOUT_FILENO, &error) != 0) return false;  // not OK
    del_curterm(cur_term);
    return true;
}

// Forks a child on a pseudo-terminal of 80 x 25 with the terminal backend
// started under this TERM: returns 0 in the child, the child's id here (-1
// when it could not fork).
pid_t startBackendOnPty(const char* term, int& master) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    const pid_t child = forkpty(&master, nullptr, nullptr, &size);
    if (child != 0) return child;
    setenv("TERM", term, 1);
    unsetenv("NO_COLOR");
    std::string error;
    if (!host::startTerminal(error)) _exit(3);
    return 0;
}

// Everything the child writes until it ends, with reply called after each
// read to write what the terminal would answer; empty when the child did
// not end well.
std::string collect(pid_t child, int master, const std::function<void(const std::string&)>& reply) {
    std::string out;
    for (;;) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 5000) <= 0) break;
        char buffer[4096];
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) break;  // EIO once the child is gone
        out.append(buffer, static_cast<size_t>(n));
        if (reply) reply(out);
    }
    int status = 0;
    waitpid(child, &status, 0);
    close(master);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    return out;
}

// The backend with this TERM draws the cells "PQRS" (plain and bright, on
// black and on blue) in the video mode given, then ends.
std::string sentFor(const char* term, uint8_t mode) {
    int master = -1;
    const pid_t child = startBackendOnPty(term, master);
    if (child < 0) return {};
    if (child == 0) {
        host::setBiosVideoMode(mode);
        const host::Cell cells[] = {{'P', PLAIN}, {'Q', BRIGHT}, {'R', ON_BLUE}, {'S', BRIGHT_ON_BLUE}};
        for (int i = 0; i < 4; ++i) host::videoMemory()[i] = cells[i];
        host::setCursorPosition(2, 0);
        host::refreshScreen();
        host::endProgram(0);
    }
    return collect(child, master, nullptr);
}

// Whether each of the letters P..S was shown bold, by following the SGR
// sequences in the bytes (every other escape sequence is passed over).
struct Shown {
    bool seen[4] = {};
    bool bold[4] = {};
};

Shown boldness(const std::string& out) {
    Shown shown;
    bool bold = false;
    for (size_t i = 0; i < out.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(out[i]);
        if (c == 0x1B && i + 1 < out.size()) {
            const char kind = out[i + 1];
            if (kind == '[') {
                size_t j = i + 2;
                while (j < out.size() && static_cast<unsigned char>(out[j]) >= 0x20 &&
                       static_cast<unsigned char>(out[j]) <= 0x3F)
                    ++j;
                while (j < out.size() && static_cast<unsigned char>(out[j]) >= 0x20 &&
                       static_cast<unsigned char>(out[j]) <= 0x2F)
                    ++j;
                if (j < out.size() && out[j] == 'm') {
                    const std::string params = out.substr(i + 2, j - i - 2);
                    std::vector<int> values;
                    size_t at = 0;
                    for (;;) {
                        const size_t end = params.find_first_of(";:", at);
                        values.push_back(std::atoi(params.substr(at, end - at).c_str()));
                        if (end == std::string::npos) break;
                        at = end + 1;
                    }
                    for (size_t k = 0; k < values.size(); ++k) {
                        if (values[k] == 0) bold = false;
                        if (values[k] == 1) bold = true;
                        if (values[k] == 22) bold = false;
                        if ((values[k] == 38 || values[k] == 48) && k + 1 < values.size())
                            k += values[k + 1] == 5 ? 2 : values[k + 1] == 2 ? 4 : 0;
                    }
                }
                i = j;
            } else if (kind == ']') {
                // An operating-system command, ended by BEL or ST.
                size_t j = i + 2;
                while (j < out.size() && out[j] != '\a' && !(out[j] == 0x1B && j + 1 < out.size() && out[j + 1] == '\\'))
                    ++j;
                i = out[j] == '\a' ? j : j + 1;
            } else {
                i += (kind == '(' || kind == ')') ? 2 : 1;  // a character set, or ESC and one byte
            }
            continue;
        }
        if (c >= 'P' && c <= 'S' && !shown.seen[c - 'P']) {
            shown.seen[c - 'P'] = true;
            shown.bold[c - 'P'] = bold;
        }
    }
    return shown;
}

TEST(TerminalOutput, BrightIsBoldAndAltAndPasteModesComeAndGoOnEveryTerminalType) {
    std::vector<const char*> terms;
    for (const char* t : BASE_TERMS) {
        ASSERT_TRUE(described(t)) << "no terminal description for " << t;
        terms.push_back(t);
    }
    for (const char* t : MORE_TERMS)
        if (described(t)) terms.push_back(t);
    for (const char* term : terms) {
        for (const uint8_t mode : {host::VIDEO_MODE_COLOUR, host::VIDEO_MODE_MONO}) {
            SCOPED_TRACE(testing::Message() << "TERM=" << term << (mode == host::VIDEO_MODE_MONO ? " monochrome" : ""));
            const std::string out = sentFor(term, mode);
            ASSERT_FALSE(out.empty()) << "the backend did not run";
            const Shown shown = boldness(out);
            for (int i = 0; i < 4; ++i) ASSERT_TRUE(shown.seen[i]) << "cell " << char('P' + i) << " never sent";
            EXPECT_FALSE(shown.bold[0]) << "plain white on black";
            EXPECT_TRUE(shown.bold[1]) << "bright white on black";
            if (mode == host::VIDEO_MODE_COLOUR) {
                EXPECT_FALSE(shown.bold[2]) << "white on blue";
                EXPECT_TRUE(shown.bold[3]) << "bright white on blue";
            }
            // Asked for, then put back, in that order, whatever TERM is.
            for (const auto& [on, off] : {std::pair<const char*, const char*>{"\x1b[?1036s\x1b[?1036h", "\x1b[?1036r"},
                                          {"\x1b[?2004h", "\x1b[?2004l"}}) {
                const size_t asked = out.find(on);
                EXPECT_NE(asked, std::string::npos) << "asked for " << on + 1;
                EXPECT_NE(out.rfind(off), std::string::npos) << "put back " << off + 1;
                if (asked != std::string::npos) {
                    EXPECT_GT(out.rfind(off), asked) << off + 1 << " after " << on + 1;
                }
            }
        }
    }
}

// The backend with this TERM reads keys until 'q'; once it has asked, it
// is given these answers between two x's. Empty when it did not end well
// (an answer read as keys ends it badly).
std::string sentWithAnswers(const char* term, const std::string& answers) {
    int master = -1;
    const pid_t child = startBackendOnPty(term, master);
    if (child < 0) return {};
    if (child == 0) {
        host::setCursorPosition(2, 0);
        for (;;) {
            const host::KeyStroke k = host::readKeyStroke();
            if (k.character == 'q') host::endProgram(0);
            if (k.character != 'x') _exit(4);
        }
    }
    bool answered = false;
    const std::string out = collect(child, master, [&](const std::string& sent) {
        if (answered || sent.find("\x1b]12;?\x1b\\\x1b[c") == std::string::npos) return;
        const std::string typed = "x" + answers + "xq";
        answered = write(master, typed.data(), typed.size()) == static_cast<ssize_t>(typed.size());
    });
    return answered ? out : std::string();
}

TEST(TerminalOutput, CursorMadeLightWhereTheTerminalsOwnIsDarkOrUnknownAndPutBack) {
    constexpr const char* LIGHT = "\x1b]12;#c0c0c0\x1b\\";
    struct Case {
        const char* term;
        const char* answers;
        const char* restore;  // null: the colour is left alone
    };
    const Case cases[] = {
        // xterm names its black cursor: made light, then named back.
        {"xterm-256color", "\x1b]12;rgb:0000/0000/0000\x07\x1b[?64;1;2c", "\x1b]12;rgb:0000/0000/0000\x1b\\"},
        // st's is light already.
        {"st-256color", "\x1b]12;rgb:cccc/cccc/cccc\x07\x1b[?6c", nullptr},
        // rxvt-unicode does not say: made light, and reset as xterm resets it.
        {"rxvt-unicode-256color", "\x1b[?1;2c", "\x1b]112\x1b\\"},
        // A terminal whose description has its own reset (Cr) gets that.
        {"tmux-256color", "\x1b[?1;2c", "\x1b]112\x07"},
    };
    for (const Case& c : cases) {
        if (!described(c.term)) continue;
        SCOPED_TRACE(c.term);
        const std::string out = sentWithAnswers(c.term, c.answers);
        ASSERT_FALSE(out.empty()) << "the backend did not run, or read an answer as keys";
        const size_t light = out.find(LIGHT);
        if (!c.restore) {
            EXPECT_EQ(light, std::string::npos);
            continue;
        }
        ASSERT_NE(light, std::string::npos);
        EXPECT_GT(out.rfind(c.restore), light);
    }
}

}  // namespace
