#include "benchkit.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace bench {

// ---- the pseudo-terminal ----

bool PtySession::start(const std::vector<std::string>& command, const Environment& env, const std::string& folder) {
    winsize size{};
    size.ws_row = SCREEN_ROWS;
    size.ws_col = SCREEN_COLUMNS;
    child = forkpty(&master, nullptr, nullptr, &size);
    if (child < 0) {
        std::perror("forkpty");
        return false;
    }
    if (child == 0) {
        setenv("TERM", "xterm-256color", 1);
        for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
        if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(126);
        std::vector<char*> argv;
        for (const auto& s : command) argv.push_back(const_cast<char*>(s.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return true;
}

Clock::time_point PtySession::drain(int quietMs) {
    auto last = Clock::now();
    char buffer[8192];
    for (;;) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, quietMs) <= 0) return last;
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) return last;
        bytes += static_cast<size_t>(n);
        if (keep) log.append(buffer, static_cast<size_t>(n));
        last = Clock::now();
    }
}

bool PtySession::awaitOutput(int firstMs, int quietMs) {
    const size_t before = bytes;
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, firstMs) <= 0) return false;
    drain(quietMs);
    return bytes > before;
}

bool PtySession::settle(int firstMs, int quietMs) {
    const bool answered = awaitOutput(firstMs, quietMs);
    for (int i = 0; i < 2000; ++i) {
        const std::string stat = readFile("/proc/" + std::to_string(child) + "/stat");
        const size_t close = stat.rfind(')');
        const bool sleeping = close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'S';
        const size_t before = bytes;
        drain(quietMs);
        if (sleeping && bytes == before) break;
    }
    return answered;
}

size_t PtySession::take() {
    const size_t n = bytes;
    bytes = 0;
    return n;
}

double PtySession::send(const std::string& key, int quietMs) {
    const auto sent = Clock::now();
    if (write(master, key.data(), key.size()) != static_cast<ssize_t>(key.size())) return 0;
    const auto last = drain(quietMs);
    return last > sent ? std::chrono::duration<double, std::milli>(last - sent).count() : 0;
}

bool PtySession::awaitExit(int timeoutMs) {
    // Once the terminal has closed, reads end at once: the time is the
    // clock's, not the reads'.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < deadline) {
        drain(100);
        if (waitpid(child, nullptr, WNOHANG) == child) {
            child = -1;
            return true;
        }
        usleep(20000);
    }
    return false;
}

void PtySession::stop() {
    if (child > 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        child = -1;
    }
    if (master >= 0) close(master);
    master = -1;
}

// ---- figures ----

Spread spreadOf(std::vector<double> values) {
    Spread s;
    if (values.empty()) return s;
    std::sort(values.begin(), values.end());
    s.median = values[values.size() / 2];
    s.low = values[values.size() / 4];
    s.high = values[(values.size() * 3) / 4];
    return s;
}

// ---- callgrind ----

bool haveCommand(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

namespace {

std::string temporaryFile(const char* stem) {
    std::string name = std::string("/tmp/") + stem + "-XXXXXX";
    const int fd = mkstemp(name.data());
    if (fd < 0) return "";
    close(fd);
    return name;
}

}  // namespace

Callgrind::Callgrind(const std::string& options)
    : options_(options), log_(temporaryFile("qln-cg-log")), out_(temporaryFile("qln-cg-out")) {}

Callgrind::~Callgrind() {
    std::remove(log_.c_str());
    std::remove(out_.c_str());
}

std::vector<std::string> Callgrind::prefix() const {
    std::vector<std::string> words = {"valgrind", "--tool=callgrind", "--log-file=" + log_,
                                      "--callgrind-out-file=" + out_};
    std::istringstream extra(options_);
    for (std::string w; extra >> w;) words.push_back(w);
    return words;
}

double Callgrind::collected() const {
    std::ifstream in(log_);
    double collected = -1;
    for (std::string line; std::getline(in, line);) {
        const size_t at = line.find("Collected :");
        if (at != std::string::npos) collected = std::strtod(line.c_str() + at + std::strlen("Collected :"), nullptr);
    }
    return collected;
}

double callgrindCommand(const std::string& options, const std::string& commandLine) {
    Callgrind run(options);
    std::string line;
    for (const std::string& w : run.prefix()) line += "'" + w + "' ";
    // Its status says nothing the collected count does not.
    const int status = std::system((line + commandLine + " >/dev/null 2>&1").c_str());
    (void)status;
    return run.collected();
}

// ---- the documents ----

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string plainDocument(size_t bytes) {
    std::string text = readFile(GPL);
    if (text.size() > bytes) text.resize(bytes);
    return text;
}

std::string proseDocument(size_t bytes) {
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
    if (out.size() > bytes) out.resize(bytes);
    return out;
}

// ---- the editors and Write mode ----

std::vector<Editor> editors(const std::string& qln, const std::string& file, bool wraps, bool plain) {
    std::vector<std::string> toMiddle;
    if (plain) {
        // The same place for every editor: before "is" in the tenth line,
        // in mid-screen (every line of the licence is one row), by Down and
        // Right, which no editor reads otherwise (their words differ).
        for (int i = 0; i < 9; ++i) toMiddle.push_back("\x1b[B");
        for (int i = 0; i < 33; ++i) toMiddle.push_back("\x1b[C");
    } else {
        // Into a long paragraph two pages down, by the same keys for every
        // editor (where each lands depends on its page and on whether a
        // Down is a row or a paragraph).
        for (int i = 0; i < 2; ++i) toMiddle.push_back("\x1b[6~");
        for (int i = 0; i < 4; ++i) toMiddle.push_back("\x1b[B");
        for (int i = 0; i < 6; ++i) toMiddle.push_back("\x1b[1;5C");
    }
    // To the end of the eleventh line.
    std::vector<std::string> toShortParagraph(10, "\x1b[B");
    toShortParagraph.push_back("\x1b[F");
    auto withFile = [&](std::vector<std::string> command) {
        if (!file.empty()) command.push_back(file);
        return command;
    };

    std::vector<Editor> list;
    Editor q{"quillon", withFile({qln}), "\x1bQY", {"\x1b[1;5H"}, {}, {"\x1b[1;5H"}};
    q.toTyping.insert(q.toTyping.end(), toMiddle.begin(), toMiddle.end());
    q.toGrowing.insert(q.toGrowing.end(), toShortParagraph.begin(), toShortParagraph.end());
    list.push_back(q);
    if (access("/usr/bin/vim", X_OK) == 0) {
        // Without -N: "-u NONE" alone, as vim's figures are quoted.
        Editor v{"vim -u NONE", withFile({"/usr/bin/vim", "-u", "NONE"}), "\x1b:q!\r", {}, {"\x1b"}, {}};
        v.toTyping.insert(v.toTyping.end(), toMiddle.begin(), toMiddle.end());
        // vim starts on the first letter of the first line and keeps that
        // column going down: Home first takes it to the first column, where
        // the others start.
        if (plain) v.toTyping.insert(v.toTyping.begin() + 9, "\x1b[H");
        v.toTyping.push_back("i");
        v.toGrowing.assign(toShortParagraph.begin(), toShortParagraph.end() - 1);
        v.toGrowing.push_back("A");  // append at the end of the line
        list.push_back(v);
    }
    if (access("/usr/bin/nano", X_OK) == 0) {
        std::vector<bool> wrapping = {false};
        if (wraps) wrapping.push_back(true);
        for (const bool wrap : wrapping) {
            // -I reads no nanorc; -S wraps long lines at the screen's edge.
            Editor n{wrap ? "nano -I -S" : "nano -I", withFile({"/usr/bin/nano", "-I"}), "\x18N", {}, {},
                     toShortParagraph};
            if (wrap) n.command.insert(n.command.begin() + 2, "-S");
            n.toTyping.insert(n.toTyping.end(), toMiddle.begin(), toMiddle.end());
            list.push_back(n);
        }
    }
    return list;
}

namespace {

const char TYPED_WORDS[] = "lorem ipsum dolor sit amet consectetur adipiscing elit sed do ";
// Before the bytes of a stretch of keys are taken, whatever a late update
// still sends is read, so that every byte counts for the keys that caused it.
constexpr int SETTLE_MS = 300;

}  // namespace

// Ends the editor by its own keys, as a user would: one killed leaves
// files behind (vim its swap file, which stops the next vim started on the
// same file at a question). Killed only if it does not end.
void quit(PtySession& s, const Editor& editor, std::string* log) {
    if (log) *log = s.log;  // the screen as the measurement left it
    for (char c : editor.quit) {
        if (write(s.master, &c, 1) != 1) break;
        s.drain(100);  // a lone Esc must be seen as Esc, not as Alt
    }
    s.awaitExit(3000);
    s.stop();
}

Figures measureWriting(const Editor& editor, const Environment& env, const std::string& folder, std::string* log) {
    Figures f;
    PtySession s;
    s.keep = log != nullptr;
    if (!s.start(editor.command, env, folder)) return f;
    s.drain(500);
    f.firstScreen = s.take();
    for (const std::string& k : editor.toTyping) s.send(k, 80);
    s.drain(SETTLE_MS);
    s.take();
    std::vector<double> times;
    for (int i = 0; i < TYPED_CHARACTERS; ++i) times.push_back(s.send(std::string(1, TYPED_WORDS[i % (sizeof TYPED_WORDS - 1)])));
    f.msPerChar = spreadOf(times);
    s.drain(SETTLE_MS);
    f.bytesPerChar = static_cast<double>(s.take()) / TYPED_CHARACTERS;
    f.loggedWhenTyped = s.log.size();
    for (const std::string& k : editor.toPaging) s.send(k, 80);
    s.send("\x1b[1;5H", 80);  // Ctrl-Home
    s.drain(SETTLE_MS);
    s.take();
    times.clear();
    for (int i = 0; i < PAGE_DOWNS; ++i) times.push_back(s.send("\x1b[6~", 60));
    s.drain(SETTLE_MS);
    f.bytesPerPage = static_cast<double>(s.take()) / PAGE_DOWNS;
    f.msPerPage = spreadOf(times);
    quit(s, editor, log);
    return f;
}

double bytesWhileGrowing(const Editor& editor, const Environment& env, const std::string& folder, std::string* log) {
    PtySession s;
    s.keep = log != nullptr;
    if (!s.start(editor.command, env, folder)) return 0;
    s.drain(500);
    for (const std::string& k : editor.toGrowing) s.send(k, 80);
    s.drain(SETTLE_MS);
    s.take();
    for (int i = 0; i < GROWING_CHARACTERS; ++i) s.send(std::string(1, TYPED_WORDS[i % (sizeof TYPED_WORDS - 1)]));
    s.drain(SETTLE_MS);
    const double perChar = static_cast<double>(s.take()) / GROWING_CHARACTERS;
    quit(s, editor, log);
    return perChar;
}

StartUp startOnce(const Editor& editor, const Environment& env, const std::string& folder) {
    StartUp run;
    PtySession s;
    const auto start = Clock::now();
    if (!s.start(editor.command, env, folder)) return run;
    const auto last = s.drain(300);
    run.ms = std::chrono::duration<double, std::milli>(last - start).count();
    run.bytes = s.take();
    quit(s, editor, nullptr);
    return run;
}

}  // namespace bench
