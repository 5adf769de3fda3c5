// Speller benchmark: how fast the dictionary answers, against hunspell and
// aspell on the same text in the same run. Prints figures; passes or fails
// nothing.
//
//   speller_bench                      the whole report
//   speller_bench --check memory|disk N   initialise, then check the text N
//                                      times (what callgrind measures)
//
// The text is /usr/share/common-licenses/GPL-3, split into words as the
// speller splits a document (runs of letters and apostrophes that begin with
// a letter), upper-cased, possessive endings removed.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "document/buffer.h"
#include "files/fileservices.h"
#include "platform/dosfiles.h"
#include "platform/headless.h"
#include "speller/dictionary.h"
#include "startup/startup.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Main and checkOnly both read this path, so the child runs started for callgrind check the same
// words that the report divides by.
constexpr const char* TEXT_PATH = "/usr/share/common-licenses/GPL-3";
// Sets the length of the long peer text, the passes over the keys and the count handed to the
// child runs. It has to be at least 2, because the figures without start-up rest on the REPEATS -
// 1 extra copies of the text.
constexpr int REPEATS = 20;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Reads the bytes unchanged. A file that cannot be opened gives an empty string, which main takes
// to mean that the text is missing.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Returns the keys in text order with duplicates kept, so common words weigh as much in the timing
// as they do in the prose. The size of the result is the word count used for every rate, the
// peers' included.
std::vector<SpellerWord> keysOf(const std::string& text) {
    std::vector<SpellerWord> keys;
    size_t i = 0;
    while (i < text.size()) {
        if (!isLetter(text[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        // The run starts on a letter, so a leading apostrophe is passed over: 'tis yields TIS.
        // Inner and trailing apostrophes stay in the run for the possessive step below.
        while (end < text.size() && (isLetter(text[end]) || text[end] == '\'')) {
            ++end;
        }
        std::string word = text.substr(i, end - i);
        i = end;
        for (char& c : word) {
            // Lower and upper case ASCII letters lie 32 apart, so a (97) becomes A (65); capitals
            // and apostrophes pass through.
            c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
        }
        const size_t n = word.size();
        // The test is for a capital S, so it depends on the upper-casing above. LICENSE'S has 9
        // characters and is cut to the 7 of LICENSE.
        if (n >= 2 && word[n - 2] == '\'' && word[n - 1] == 'S') {
            word.resize(n - 2);
        } else if (n >= 2 && word[n - 1] == '\'' && word[n - 2] == 'S') {
            word.resize(n - 1);
        }
        // The length is tested after the ending is removed, so a word that fits without its
        // possessive is kept. Longer ones are dropped and do not enter the word count.
        if (word.size() <= MAX_WORD_LETTERS) {
            keys.push_back(spellerWord(word));
        }
    }
    return keys;
}

fs::path folder;
// Has static lifetime because setUp hands its address to the host layer, which goes on using it
// after setUp returns.
host::HeadlessBackend backend;

void setUp() {
    host::useBackend(&backend);
    std::random_device random;
    // The random suffix keeps runs at the same time apart. That matters within one report too,
    // since each callgrind child calls setUp while the parent's folder is still in use.
    folder = fs::temp_directory_path() / ("qln-speller-bench-" + std::to_string(random()));
    fs::create_directories(folder);
    // The speller works on a copy in the scratch folder, which is mapped as the drive below, so
    // the supplied dictionary stays out of its reach.
    fs::copy_file(QLN_BENCH_DICT, folder / "DICT.QLN");
    host::resetDosFiles();
    resetFiles();
    host::mapDrive(2, folder.string());
    if (!host::selectDrive(2)) {
        std::fprintf(stderr, "speller_bench: cannot use %s\n", folder.c_str());
        std::exit(1);
    }
    resetBufferRecords();
}

// Closes and resets first, so each call does the full work of a first start; the timing loop in
// main relies on this to measure the same thing 20 times.
bool initialise(bool inMemory) {
    closeSpellerFiles();
    resetDictionary();
    keepDictionaryOnDisk = !inMemory;
    // Success also requires that the dictionary ended up where it was asked for. Otherwise figures
    // for one mode could be printed under the other's label.
    return initialiseSpeller() == 0 && spellerFiles.loadedIntoMemory == inMemory;
}

// Kept out of line so callgrind can count exactly this.
extern "C" __attribute__((noinline)) size_t checkWordsForBench(const std::vector<SpellerWord>& keys, int times) {
    size_t wrong = 0;
    for (int t = 0; t < times; ++t) {
        for (const SpellerWord& key : keys) {
            wrong += lookupWord(key).found ? 0 : 1;
        }
    }
    return wrong;
}

// The misses go out through wrong, which is overwritten on each call and not added to.
double wordsPerSecond(const std::vector<SpellerWord>& keys, int times, size_t& wrong) {
    const Clock::time_point start = Clock::now();
    wrong = checkWordsForBench(keys, times);
    return static_cast<double>(keys.size()) * times / secondsSince(start);
}

bool haveProgram(const char* name) {
    const std::string probe = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(probe.c_str()) == 0;
}

// Wall time of a shell command, best of three.
double timeCommand(const std::string& command) {
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        const Clock::time_point start = Clock::now();
        // One failing run abandons the measurement, since the time of a command that failed says
        // nothing. Callers test for a negative result.
        if (std::system(command.c_str()) != 0) {
            return -1;
        }
        const double t = secondsSince(start);
        best = t < best ? t : best;
    }
    return best;
}

// Instructions callgrind counts for a command (all of it, or one function).
double callgrindInstructions(const std::string& command, const std::string& toggle) {
    const fs::path out = folder / "callgrind.out";
    // The command may already hold an input redirection; the output redirection is added after it.
    // With an empty toggle the whole process is counted, otherwise just the time spent inside the
    // named function.
    const std::string run = "valgrind --tool=callgrind --callgrind-out-file=" + out.string() +
                            (toggle.empty() ? "" : " --toggle-collect=" + toggle) + " " + command + " >/dev/null 2>&1";
    if (std::system(run.c_str()) != 0) {
        return -1;
    }
    std::ifstream in(out);
    for (std::string line; std::getline(in, line);) {
        // The total stands after the colon on either of these lines, and the first one found is
        // used. strtod skips the blanks before the number.
        if (line.rfind("summary:", 0) == 0 || line.rfind("totals:", 0) == 0) {
            return std::strtod(line.c_str() + line.find(':') + 1, nullptr);
        }
    }
    return -1;
}

void reportPeer(const char* name, const std::string& command, const fs::path& once, const fs::path& twenty,
                size_t words, bool valgrind) {
    if (!haveProgram(name)) {
        std::printf("  %-26s not installed, skipped\n", name);
        return;
    }
    const double t1 = timeCommand(command + " < " + once.string() + " > /dev/null");
    const double t20 = timeCommand(command + " < " + twenty.string() + " > /dev/null");
    if (t1 < 0 || t20 < 0) {
        std::printf("  %-26s failed to run (%s)\n", name, command.c_str());
        return;
    }
    // Subtracting the two times cancels the start-up. If starting takes 0.05 s and one text 0.01
    // s, t1 is 0.06 and t20 is 0.25; the difference of 0.19 s is 19 texts' worth of checking.
    const double marginal = static_cast<double>(words) * (REPEATS - 1) / (t20 - t1);
    std::printf("  %-26s %10.0f words/s once, %10.0f 20 times, %10.0f without its start-up\n", name,
                static_cast<double>(words) / t1, static_cast<double>(words) * REPEATS / t20, marginal);
    if (valgrind) {
        const double i1 = callgrindInstructions(command + " < " + once.string(), "");
        const double i20 = callgrindInstructions(command + " < " + twenty.string(), "");
        if (i1 > 0 && i20 > 0) {
            std::printf("  %-26s %10.0f instructions a word without its start-up\n", name,
                        (i20 - i1) / (static_cast<double>(words) * (REPEATS - 1)));
        }
    }
}

// The child side of the callgrind measurement. The word memory selects the loaded dictionary and
// any other word the one on disk. Setting up and splitting the text happen outside
// checkWordsForBench, so they are not counted.
int checkOnly(const char* where, int times) {
    setUp();
    const std::vector<SpellerWord> keys = keysOf(readFile(TEXT_PATH));
    if (!initialise(std::strcmp(where, "memory") == 0)) {
        return 1;
    }
    std::printf("%zu\n", checkWordsForBench(keys, times));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--check") == 0) {
        return checkOnly(argv[2], std::atoi(argv[3]));
    }
    const std::string text = readFile(TEXT_PATH);
    if (text.empty()) {
        std::fprintf(stderr, "speller_bench: %s is missing\n", TEXT_PATH);
        return 1;
    }
    setUp();
    const std::vector<SpellerWord> keys = keysOf(text);
    const bool valgrind = haveProgram("valgrind");

    std::printf("== DICT.QLN\n");
    {
        const fs::path out = folder / "rebuilt.qln";
        const std::string command =
            std::string(QLN_BENCH_MKDICT) + " --scowl " + QLN_BENCH_SCOWL + " --out " + out.string() + " > /dev/null";
        const double t = timeCommand(command);
        // Compares the file left by the last of the three timed builds, byte for byte.
        const bool same = readFile(out) == readFile(QLN_BENCH_DICT);
        std::printf("  build from the SCOWL lists   %.3f s (mkdict as built), %ju bytes, %s the build's copy\n", t,
                    static_cast<uintmax_t>(fs::file_size(QLN_BENCH_DICT)), same ? "identical to" : "DIFFERENT from");
    }

    std::printf("== initialiseSpeller\n");
    for (bool inMemory : {true, false}) {
        const int runs = 20;
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < runs; ++i) {
            if (!initialise(inMemory)) {
                std::fprintf(stderr, "speller_bench: the dictionary did not initialise\n");
                return 1;
            }
        }
        // The mean over all runs, in milliseconds. It includes the closing and resetting that
        // initialise does before each start.
        std::printf("  %-28s %.3f ms (header, %u anchors, %s, the finer index)\n",
                    inMemory ? "dictionary in memory" : "dictionary on disk", secondsSince(start) / runs * 1000,
                    anchorCount(), inMemory ? "loading the file" : "reading the stream");
    }

    std::printf("== words checked per second: GPL-3, %zu words (and %d times over)\n", keys.size(), REPEATS);
    for (bool inMemory : {true, false}) {
        if (!initialise(inMemory)) {
            return 1;
        }
        size_t wrong = 0;
        const double once = wordsPerSecond(keys, 1, wrong);
        // Replaces the miss count of the single pass with that of all REPEATS passes, hence the
        // division when printing: 7 missing words are counted 140 times and shown as 7.
        const double many = wordsPerSecond(keys, REPEATS, wrong);
        std::printf("  %-26s %10.0f words/s once, %10.0f 20 times (%zu of the words not found)\n",
                    inMemory ? "quillon, in memory" : "quillon, on disk", once, many, wrong / REPEATS);
    }
    const fs::path once = folder / "gpl3.txt";
    const fs::path twenty = folder / "gpl3x20.txt";
    {
        // The inner block closes both streams, and so flushes them, before the peers read the
        // files.
        std::ofstream a(once, std::ios::binary);
        a << text;
        std::ofstream b(twenty, std::ios::binary);
        for (int i = 0; i < REPEATS; ++i) {
            b << text;
        }
    }
    reportPeer("hunspell", "hunspell -l -d en_US", once, twenty, keys.size(), valgrind);
    reportPeer("aspell", "aspell -d en_US list", once, twenty, keys.size(), valgrind);

    std::printf("== instructions a word (callgrind, lookupWord over the text %d times)\n", REPEATS);
    if (!valgrind) {
        std::printf(
            "  valgrind is not installed: apt-get install valgrind, then run\n"
            "  valgrind --tool=callgrind --toggle-collect=checkWordsForBench %s --check memory %d\n",
            argv[0], REPEATS);
    } else {
        for (const char* where : {"memory", "disk"}) {
            // Runs this same program again in its checking mode, with the pass count that the
            // result is divided by below.
            const std::string self = std::string(argv[0]) + " --check " + where + " " + std::to_string(REPEATS);
            const double ir = callgrindInstructions(self, "checkWordsForBench");
            std::printf("  quillon, %-17s %10.0f instructions a word\n",
                        where == std::string("memory") ? "in memory" : "on disk",
                        ir / (static_cast<double>(keys.size()) * REPEATS));
        }
    }
    closeSpellerFiles();
    // With an error code, remove_all reports a failed clean-up without throwing, so the finished
    // report still exits with 0.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return 0;
}
