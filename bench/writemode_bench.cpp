// Write mode on a 30,000-byte document of real prose (the GPL-3 text with the
// lines of each paragraph joined by spaces, cut to size), at 80 x 25:
//
//  - the bytes the terminal backend sends for the first screen, per
//    character typed in mid-paragraph (the rest of the paragraph reflowing as
//    it goes), and per PgDn, with the time from each keystroke to the last
//    byte of its screen update: the real program in a pseudo-terminal, and
//    vim beside it when it is installed;
//  - the instructions (callgrind) Write mode spends on a typed character, on
//    a Backspace that joins two lines, and on a PgDn, counted inside the
//    routine that handles each key, in the program's own process with the
//    headless backend; the typed character also with the undo log off, and
//    with the log's share counted (the key's step marking as well).
//
// Prints figures; nothing passes or fails.
//
//   writemode_bench [PATH-TO-QLN]
//   writemode_bench --ops typing|typing-nolog|join|pgdn COUNT     (one kind, for callgrind)
//
// The instruction counts come from runs like this one, which the bench makes
// itself when valgrind is installed:
//   valgrind --tool=callgrind --collect-atstart=no
//       --toggle-collect='*typeKeyAsIs*' writemode_bench --ops typing 200
// (join: '*backspaceKey*', pgdn: 'moveCursor*'); the total divided by COUNT
// is the cost of one key.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "document/buffer.h"
#include "document/cursor.h"
#include "document/layout.h"
#include "document/writemode.h"
#include "history/history.h"
#include "platform/headless.h"
#include "screen/output.h"
#include "settings/settings.h"
#include "startup/startup.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t DOCUMENT_BYTES = 30000;
constexpr int TYPED_CHARACTERS = 200;
// Few enough page turns that every editor stays inside the text (nano
// without soft wrap shows one row per paragraph and reaches the end first).
constexpr int PAGE_DOWNS = 8;
const char* const GPL = "/usr/share/common-licenses/GPL-3";

// ---- the document ----

// Paragraphs are separated by blank lines; the lines of one are joined by
// single spaces. Paragraphs end with a line feed, which the program reads as
// a paragraph end.
std::string proseDocument() {
    std::ifstream in(GPL);
    std::string line, paragraph, out;
    auto flush = [&] {
        if (!paragraph.empty()) out += paragraph + "\n";
        paragraph.clear();
    };
    while (std::getline(in, line)) {
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos) {
            flush();
            continue;
        }
        const size_t last = line.find_last_not_of(" \t\r");
        if (!paragraph.empty()) paragraph += ' ';
        paragraph += line.substr(first, last - first + 1);
    }
    flush();
    if (out.size() > DOCUMENT_BYTES) out.resize(DOCUMENT_BYTES);
    return out;
}

// The licence as it stands (a line feed ends every line), cut to size: the
// text the peers' published figures were measured on.
std::string plainDocument() {
    std::ifstream in(GPL);
    std::stringstream all;
    all << in.rdbuf();
    std::string out = all.str();
    if (out.size() > DOCUMENT_BYTES) out.resize(DOCUMENT_BYTES);
    return out;
}

// A position in the middle of a long paragraph: the middle of the third
// paragraph of at least 400 bytes, at the start of a word.
size_t midParagraph(const std::string& text) {
    size_t start = 0;
    int found = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        const size_t stop = end == std::string::npos ? text.size() : end;
        if (stop - start >= 400 && ++found == 3) {
            size_t mid = start + (stop - start) / 2;
            while (mid < stop && text[mid] != ' ') ++mid;
            return mid + 1;
        }
        start = stop + 1;
    }
    return text.size() / 2;
}

// ---- the real program in a pseudo-terminal ----

struct Session {
    pid_t child = -1;
    int master = -1;
    size_t bytes = 0;  // read since the last take()

    bool start(const std::vector<std::string>& command, const std::string& home, const std::string& folder) {
        winsize size{};
        size.ws_row = 25;
        size.ws_col = 80;
        child = forkpty(&master, nullptr, nullptr, &size);
        if (child < 0) return false;
        if (child == 0) {
            setenv("TERM", "xterm-256color", 1);
            setenv("QLN_HOME", home.c_str(), 1);
            if (chdir(folder.c_str()) != 0) _exit(126);
            std::vector<char*> argv;
            for (const auto& s : command) argv.push_back(const_cast<char*>(s.c_str()));
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        return true;
    }
    // Reads until the terminal has been quiet for quietMs; returns the time
    // of the last byte.
    Clock::time_point drain(int quietMs) {
        auto last = Clock::now();
        char buffer[8192];
        for (;;) {
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, quietMs) <= 0) return last;
            const ssize_t n = read(master, buffer, sizeof buffer);
            if (n <= 0) return last;
            bytes += static_cast<size_t>(n);
            last = Clock::now();
        }
    }
    size_t take() {
        const size_t n = bytes;
        bytes = 0;
        return n;
    }
    // Sends a key and waits for the screen to settle: the bytes it caused
    // and the time from sending to the last of them.
    double send(const std::string& key, int quietMs = 40) {
        const auto sent = Clock::now();
        if (write(master, key.data(), key.size()) != static_cast<ssize_t>(key.size())) return 0;
        const auto last = drain(quietMs);
        return last > sent ? std::chrono::duration<double, std::milli>(last - sent).count() : 0;
    }
    void stop() {
        if (child > 0) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
        if (master >= 0) close(master);
    }
};

struct Figures {
    size_t firstScreen = 0;
    double bytesPerChar = 0, msPerChar = 0;
    double bytesPerPage = 0, msPerPage = 0;
};

// Characters typed at the end of a one-row paragraph in mid-screen, enough
// for it to grow to four rows: every new row moves the rows below it down.
constexpr int GROWING_CHARACTERS = 240;

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Editor {
    const char* name;
    std::vector<std::string> command;
    // Keys from the first screen to the middle of the paragraph, ready to type.
    std::vector<std::string> toTyping;
    // Keys from typing to paging (vim leaves insert mode).
    std::vector<std::string> toPaging;
    // Keys from the first screen to the end of a short paragraph in
    // mid-screen, ready to type.
    std::vector<std::string> toGrowing;
};

// The bytes a typed character costs while its paragraph grows row by row.
double bytesWhileGrowing(const Editor& editor, const std::string& home, const std::string& folder) {
    Session s;
    if (!s.start(editor.command, home, folder)) return 0;
    s.drain(500);
    for (const std::string& k : editor.toGrowing) s.send(k, 80);
    s.take();
    static const char WORDS[] = "lorem ipsum dolor sit amet consectetur adipiscing elit sed do ";
    for (int i = 0; i < GROWING_CHARACTERS; ++i) s.send(std::string(1, WORDS[i % (sizeof WORDS - 1)]));
    const double perChar = static_cast<double>(s.take()) / GROWING_CHARACTERS;
    s.stop();
    return perChar;
}

Figures measure(const Editor& editor, const std::string& home, const std::string& folder) {
    Figures f;
    Session s;
    if (!s.start(editor.command, home, folder)) return f;
    s.drain(500);
    f.firstScreen = s.take();
    for (const std::string& k : editor.toTyping) s.send(k, 80);
    s.take();
    static const char WORDS[] = "lorem ipsum dolor sit amet consectetur adipiscing elit sed do ";
    std::vector<double> times;
    for (int i = 0; i < TYPED_CHARACTERS; ++i) times.push_back(s.send(std::string(1, WORDS[i % (sizeof WORDS - 1)])));
    f.bytesPerChar = static_cast<double>(s.take()) / TYPED_CHARACTERS;
    f.msPerChar = median(times);
    for (const std::string& k : editor.toPaging) s.send(k, 80);
    s.send("\x1b[1;5H", 80);  // Ctrl-Home
    s.take();
    times.clear();
    for (int i = 0; i < PAGE_DOWNS; ++i) times.push_back(s.send("\x1b[6~", 60));
    f.bytesPerPage = static_cast<double>(s.take()) / PAGE_DOWNS;
    f.msPerPage = median(times);
    s.stop();
    return f;
}

// ---- the instruction counts: one kind of key in this process ----

host::KeyStroke key(uint8_t character, uint8_t scan) { return host::KeyStroke{character, scan}; }

// The document in memory, laid out and drawn, the cursor at pos, as
// start-up and a Retrieve would leave it.
void prepareProgram(host::HeadlessBackend& backend, const std::string& text, size_t pos) {
    host::useBackend(&backend);
    resetProgram();
    setVideoMode();
    initScreen();
    screenState.windowLeft = TEXT_LEFT_COLUMN;
    drawTextFrame();
    DocumentBuffer& doc = documentBuffer;
    size_t n = 0;
    for (char c : text) doc.bytes[1 + n++] = static_cast<uint8_t>(c == '\n' ? uint8_t{PARA_END} : static_cast<uint8_t>(c));
    doc.textEnd = static_cast<uint16_t>(1 + n);
    doc.cursor = static_cast<uint16_t>(1 + pos);
    rebreakAll();
    locateCursor(doc.cursor);
    (void)keepCursorVisible(CURSOR_HOME_ROW);
    redrawWindow();
}

int runOps(const std::string& kind, int count) {
    const std::string text = proseDocument();
    host::HeadlessBackend backend;
    if (kind == "typing" || kind == "typing-nolog") {
        prepareProgram(backend, text, midParagraph(text));
        if (kind == "typing-nolog") setHistoryRecording(false);
        static const char WORDS[] = "lorem ipsum dolor sit amet consectetur adipiscing elit sed do ";
        for (int i = 0; i < count; ++i) backend.pushKey(key(static_cast<uint8_t>(WORDS[i % (sizeof WORDS - 1)]), 0));
    } else if (kind == "join") {
        // Home to the start of a row inside a paragraph, then Backspace
        // joins it to the row above (the row's soft break goes).
        prepareProgram(backend, text, midParagraph(text));
        for (int i = 0; i < count; ++i) {
            backend.pushKey(key(0, 0x47));     // Home
            backend.pushKey(key(0x08, 0x0E));  // Backspace
        }
    } else if (kind == "pgdn") {
        prepareProgram(backend, text, 0);
        for (int i = 0; i < count; ++i) backend.pushKey(key(0, 0x51));
    } else {
        std::fprintf(stderr, "unknown kind %s\n", kind.c_str());
        return 2;
    }
    try {
        runWriteMode();
    } catch (const host::KeysExhausted&) {
    }
    host::useBackend(nullptr);
    return 0;
}

// Runs this program under callgrind for one kind of key; the instructions
// counted inside the key's routine, per key, or -1.
double instructionsPerKey(const char* self, const char* kind, const char* routine, int count) {
    char outFile[] = "/tmp/qln-callgrind-XXXXXX";
    const int fd = mkstemp(outFile);
    if (fd < 0) return -1;
    close(fd);
    // Several routines, comma-separated, are counted together; none: the
    // whole run.
    std::string toggles = *routine ? "" : " --collect-atstart=yes";
    for (std::string rest = routine; !rest.empty();) {
        const size_t comma = rest.find(',');
        toggles += " --toggle-collect='" + rest.substr(0, comma) + "'";
        rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
    }
    const std::string command = std::string("valgrind --tool=callgrind --collect-atstart=no") + toggles +
                                " --callgrind-out-file=" + outFile + " '" + self + "' --ops " + kind + " " +
                                std::to_string(count) + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    char line[512];
    double collected = -1;
    while (std::fgets(line, sizeof line, pipe)) {
        const char* at = std::strstr(line, "Collected :");
        if (at) collected = std::strtod(at + std::strlen("Collected :"), nullptr);
    }
    pclose(pipe);
    std::remove(outFile);
    return collected < 0 ? -1 : collected / count;
}

std::string defaultQln(const char* self) {
#ifdef QLN_BENCH_QLN
    (void)self;
    return QLN_BENCH_QLN;
#else
    std::string s = self;
    return s.substr(0, s.find_last_of('/') + 1) + "../src/qln";
#endif
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::strcmp(argv[1], "--ops") == 0) return runOps(argv[2], std::max(1, std::atoi(argv[3])));
    const std::string qln = argc >= 2 ? argv[1] : defaultQln(argv[0]);

    const std::string text = proseDocument();
    const std::string plain = plainDocument();
    if (text.size() < DOCUMENT_BYTES || plain.size() < DOCUMENT_BYTES) {
        std::fprintf(stderr, "%s gives only %zu bytes\n", GPL, text.size());
        return 1;
    }
    char folderTemplate[] = "/tmp/qln-wmbench-XXXXXX";
    if (!mkdtemp(folderTemplate)) return 1;
    const std::string folder = folderTemplate;
    const std::string home = folder + "/home";
    std::ofstream(folder + "/gpl.txt", std::ios::binary) << text;
    std::ofstream(folder + "/plain.txt", std::ios::binary) << plain;

    // Into a long paragraph two pages down, by the same keys for every editor.
    std::vector<std::string> toMiddle;
    for (int i = 0; i < 2; ++i) toMiddle.push_back("\x1b[6~");
    for (int i = 0; i < 4; ++i) toMiddle.push_back("\x1b[B");
    for (int i = 0; i < 6; ++i) toMiddle.push_back("\x1b[1;5C");
    // To the end of the eleventh line, a short paragraph of its own in the
    // licence as it stands.
    std::vector<std::string> toShortParagraph(10, "\x1b[B");
    toShortParagraph.push_back("\x1b[F");
    auto editorsFor = [&](const std::string& file) {
        std::vector<Editor> editors;
        Editor q{"quillon", {qln, file}, {"\x1b[1;5H"}, {}, {"\x1b[1;5H"}};
        q.toTyping.insert(q.toTyping.end(), toMiddle.begin(), toMiddle.end());
        q.toGrowing.insert(q.toGrowing.end(), toShortParagraph.begin(), toShortParagraph.end());
        editors.push_back(q);
        if (access("/usr/bin/vim", X_OK) == 0) {
            Editor v{"vim -u NONE", {"/usr/bin/vim", "-u", "NONE", "-N", file}, {}, {"\x1b"}, {}};
            v.toTyping.insert(v.toTyping.end(), toMiddle.begin(), toMiddle.end());
            v.toTyping.push_back("i");
            v.toGrowing.assign(toShortParagraph.begin(), toShortParagraph.end() - 1);
            v.toGrowing.push_back("A");  // append at the end of the line
            editors.push_back(v);
        }
        if (access("/usr/bin/nano", X_OK) == 0) {
            // -S wraps long lines at the screen's edge as Write mode does;
            // plain nano shows one row of each paragraph.
            for (const bool wrap : {true, false}) {
                Editor n{wrap ? "nano -I -S" : "nano -I", {"/usr/bin/nano", "-I", file}, {}, {}, toShortParagraph};
                if (wrap) n.command.insert(n.command.begin() + 2, "-S");
                n.toTyping.insert(n.toTyping.end(), toMiddle.begin(), toMiddle.end());
                editors.push_back(n);
            }
        }
        return editors;
    };

    const struct {
        const char* title;
        const char* file;
    } documents[] = {
        {"the lines of each paragraph joined by spaces", "gpl.txt"},
        {"as it stands, a line feed after every line", "plain.txt"},
    };
    for (const auto& d : documents) {
        std::printf("Write mode on %zu bytes of GPL-3 (%s) at 80 x 25 in a pseudo-terminal\n", DOCUMENT_BYTES, d.title);
        std::printf("  %-12s %12s %16s %12s %16s %12s\n", "", "first screen", "bytes/typed char", "ms/char",
                    "bytes/PgDn", "ms/PgDn");
        for (const Editor& e : editorsFor(d.file)) {
            const Figures f = measure(e, home, folder);
            std::printf("  %-12s %12zu %16.1f %12.2f %16.1f %12.2f\n", e.name, f.firstScreen, f.bytesPerChar,
                        f.msPerChar, f.bytesPerPage, f.msPerPage);
        }
        std::printf("\n");
    }
    std::printf("  (ms: median time from the keystroke to the last byte of its screen update; %d typed\n"
                "  characters in mid-paragraph, %d PgDn from the top of the text)\n", TYPED_CHARACTERS, PAGE_DOWNS);

    std::printf("\nbytes per character typed at the end of a one-row paragraph in mid-screen (the licence as it\n"
                "stands, its eleventh line), %d characters, so that it grows to four rows:\n",
                GROWING_CHARACTERS);
    for (const Editor& e : editorsFor("plain.txt")) {
        std::printf("  %-12s %8.1f\n", e.name, bytesWhileGrowing(e, home, folder));
    }

    std::printf("\ninstructions (callgrind) inside the routine that handles each key:\n");
    if (std::system("valgrind --version > /dev/null 2>&1") != 0) {
        std::printf("  valgrind is not installed; run for example\n"
                    "  valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*typeKeyAsIs*' %s --ops typing 200\n",
                    argv[0]);
    } else {
        struct Kind {
            const char* label;
            const char* kind;
            const char* routine;
            int count;
        } kinds[] = {
            {"typed character in mid-paragraph", "typing", "*typeKeyAsIs*", TYPED_CHARACTERS},
            {"  the same, undo log off", "typing-nolog", "*typeKeyAsIs*", TYPED_CHARACTERS},
            {"Backspace joining two rows", "join", "*backspaceKey*", 100},
            {"PgDn", "pgdn", "moveCursor*", PAGE_DOWNS},
        };
        for (const Kind& k : kinds) {
            const double per = instructionsPerKey(argv[0], k.kind, k.routine, k.count);
            std::printf("  %-34s %10.0f   (valgrind --tool=callgrind --collect-atstart=no --toggle-collect='%s' %s --ops %s %d)\n",
                        k.label, per, k.routine, argv[0], k.kind, k.count);
        }
        // Everything the log adds to a typed character, wherever it runs (the
        // step marking before the key as well as the recording in it): the
        // whole runs with the log on and off, the same keys.
        const double on = instructionsPerKey(argv[0], "typing", "", TYPED_CHARACTERS);
        const double off = instructionsPerKey(argv[0], "typing-nolog", "", TYPED_CHARACTERS);
        std::printf("  %-34s %10.0f   (whole runs of --ops typing and typing-nolog %d, the difference a key)\n",
                    "undo log's share of a character", on >= 0 && off >= 0 ? on - off : -1, TYPED_CHARACTERS);
    }
    const std::string cleanup = "rm -rf " + folder;
    return std::system(cleanup.c_str()) == 0 ? 0 : 1;
}
