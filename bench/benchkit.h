// What the benchmarks that drive real editors share: a pseudo-terminal
// session of 80 x 25, callgrind runs, the GPL-3 documents, the editors
// compared and the keys that bring each of them to the same place, and the
// Write-mode measurements made with them. Prints nothing itself.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

constexpr int SCREEN_ROWS = 25;
constexpr int SCREEN_COLUMNS = 80;
constexpr const char* GPL = "/usr/share/common-licenses/GPL-3";
// The first 29,947 bytes of the licence end with a whole line.
constexpr size_t DOCUMENT_BYTES = 29947;

using Environment = std::vector<std::pair<std::string, std::string>>;

// ---- the pseudo-terminal ----

// One program on a terminal of 80 x 25 (TERM=xterm-256color), the bytes it
// sends counted and, if asked, kept.
struct PtySession {
    pid_t child = -1;
    int master = -1;
    size_t bytes = 0;         // read since the last take()
    bool keep = false;        // keep every byte read in log
    std::string log;

    // Starts command in folder (when given) with env added to this
    // process's environment.
    bool start(const std::vector<std::string>& command, const Environment& env, const std::string& folder = "");
    // Reads until the terminal has been quiet for quietMs; the time of the
    // last byte (the time of the call when none came).
    Clock::time_point drain(int quietMs);
    // Waits up to firstMs for the first byte, then reads until quiet.
    // False when nothing came.
    bool awaitOutput(int firstMs, int quietMs);
    // awaitOutput, then on until the program sleeps (waits for a key, as
    // far as the system tells) with the terminal quiet: under callgrind a
    // program that polls while it waits counts for every wait, so the next
    // key goes as soon as it waits.
    bool settle(int firstMs, int quietMs);
    // The bytes read since the last take().
    size_t take();
    // Sends a key and waits for the screen to settle: the time from sending
    // to the last byte it caused, in ms.
    double send(const std::string& key, int quietMs = 40);
    // Reads until the program ends, at most timeoutMs; whether it ended.
    bool awaitExit(int timeoutMs);
    // Ends the program if it still runs and closes the terminal.
    void stop();
};

// ---- figures ----

struct Spread {
    double median = 0, low = 0, high = 0;  // median and the quartiles
};
Spread spreadOf(std::vector<double> values);

// ---- callgrind ----

bool haveCommand(const char* name);

// A callgrind run: the options that start a program under it, and the
// instructions it collected, read from its log once the program has ended.
class Callgrind {
public:
    explicit Callgrind(const std::string& options = "");
    ~Callgrind();
    Callgrind(const Callgrind&) = delete;
    Callgrind& operator=(const Callgrind&) = delete;
    // The words to put before the program's own.
    std::vector<std::string> prefix() const;
    // The instructions collected, or -1.
    double collected() const;

private:
    std::string options_, log_, out_;
};

// Runs a shell command line under callgrind (options before it, for
// example toggles); its instructions, or -1.
double callgrindCommand(const std::string& options, const std::string& commandLine);

// ---- the documents ----

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
// The licence as it stands (a line feed ends every line), cut to size.
std::string plainDocument(size_t bytes = DOCUMENT_BYTES);
// The licence with the lines of each paragraph joined by single spaces and
// a line feed (the program's paragraph end) after each paragraph, cut to size.
std::string proseDocument(size_t bytes);

// ---- the editors and Write mode ----

struct Editor {
    std::string name;
    std::vector<std::string> command;  // the file's name last, when one is given
    // Keys that end the program from where the measurements leave it.
    std::string quit;
    // Keys from the first screen to where the typing is measured, ready to
    // type: the middle of the licence's tenth line as it stands, or of a
    // long paragraph two pages down where its paragraphs are joined.
    std::vector<std::string> toTyping;
    // Keys from typing to paging (vim leaves insert mode).
    std::vector<std::string> toPaging;
    // Keys from the first screen to the end of the eleventh line (a short
    // paragraph in mid-screen of the licence as it stands), ready to type.
    std::vector<std::string> toGrowing;
};

// The program and those of vim and nano that are installed, on file (none:
// no file), all started without any settings file. nano without soft wrap
// (one row a line) and with it (-S, wrapping long lines as Write mode
// does) when wraps is set. plain: the file is the licence as it stands.
std::vector<Editor> editors(const std::string& qln, const std::string& file, bool wraps, bool plain = false);

struct Figures {
    size_t firstScreen = 0;
    double bytesPerChar = 0;
    Spread msPerChar;
    double bytesPerPage = 0;
    Spread msPerPage;
    size_t loggedWhenTyped = 0;  // the log's length when the typing was done
};

constexpr int TYPED_CHARACTERS = 200;
// Few enough page turns that every editor stays inside the text (nano
// without soft wrap shows one row per paragraph and reaches the end first).
constexpr int PAGE_DOWNS = 8;
// Enough characters typed at the end of the eleventh line for it to grow
// from one row to four: every new row moves the rows below it down.
constexpr int GROWING_CHARACTERS = 240;

// The first screen, TYPED_CHARACTERS typed in mid-paragraph and PAGE_DOWNS
// from the top: bytes, and the time from each key to its last byte.
// Each ends the editor by its keys; log, when given, gets every byte read.
Figures measureWriting(const Editor& editor, const Environment& env, const std::string& folder,
                       std::string* log = nullptr);
// The bytes a character typed at the end of the eleventh line costs while
// it grows from one row to four.
double bytesWhileGrowing(const Editor& editor, const Environment& env, const std::string& folder,
                         std::string* log = nullptr);

struct StartUp {
    double ms = 0;  // from the start to the last byte of the first screen
    size_t bytes = 0;
};
// Starts the editor, reads its first screen, quits.
StartUp startOnce(const Editor& editor, const Environment& env, const std::string& folder);

}  // namespace bench
