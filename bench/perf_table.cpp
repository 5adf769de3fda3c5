// The performance table in one run: every figure of it for the real program
// beside vim -u NONE and nano -I (and hunspell and aspell for the check), on
// the same terminal (a pseudo-terminal of 80 x 25, TERM=xterm-256color), the
// same document (the first 29,947 bytes of the GPL-3 text) and the same keys,
// pinned to one core. Bytes are counted until the terminal has been quiet;
// instructions are callgrind's, of the real programs in the same terminal
// (the least of three runs);
// times are medians with their quartiles. Prints the table; passes or fails
// nothing.
//
//   perf_table [--core N] [--runs N] [--keep FOLDER] [PATH-TO-QLN]
//
// --core: the core to run on (default: the idlest this process may use);
// --runs: start-ups timed for each program (default 15); --keep: the bytes
// each session sent, a file each, to look at (cat one in a terminal of
// 80 x 25 to see the screen it leaves).
#include <sched.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "benchkit.h"

namespace {

namespace fs = std::filesystem;
using bench::Environment;

// Under callgrind a program runs some fifty times slower: a key is sent
// once the screen has been quiet this long since its last byte and the
// program waits.
constexpr int CALLGRIND_QUIET_MS = 60;
constexpr int CALLGRIND_START_MS = 60000;
// A key that shows nothing is given up on after this long.
constexpr int CALLGRIND_ANSWER_MS = 15000;
// "the" as a whole word, upper and lower case kept, in the document.
constexpr int REPLACEMENTS = 272;
// Runs made at the same time where time does not count.
constexpr int WORKERS = 4;
constexpr int RUNS_COUNTED = 3;

std::string keepFolder;

void keepLog(const std::string& name, const std::string& bytes) {
    if (keepFolder.empty()) return;
    std::string file = name;
    std::replace(file.begin(), file.end(), ' ', '_');
    bench::writeFile(keepFolder + "/" + file + ".bytes", bytes);
}

// ---- the real programs under callgrind in the terminal ----

struct Counted {
    double instructions = -1;
    bool seen = false;  // the captured bytes hold what shows the work done
};

// Starts command under callgrind in the terminal, sends each key once the
// screen has settled from the last, and reads until the program has ended.
// seen: the captured bytes hold mark (none: nothing to look for). Tried a
// second time, with longer waits, if the mark is missing.
Counted underCallgrind(const std::string& name, const std::vector<std::string>& command,
                       const std::vector<std::string>& keys, const Environment& env, const std::string& folder,
                       const std::string& mark) {
    Counted c;
    for (int attempt = 1; attempt <= 2; ++attempt) {
        const int quiet = CALLGRIND_QUIET_MS * attempt;
        bench::Callgrind run;
        std::vector<std::string> line = run.prefix();
        line.insert(line.end(), command.begin(), command.end());
        bench::PtySession s;
        s.keep = true;
        if (!s.start(line, env, folder)) return c;
        s.settle(CALLGRIND_START_MS, quiet);
        for (const std::string& k : keys) {
            if (write(s.master, k.data(), k.size()) != static_cast<ssize_t>(k.size())) break;
            s.settle(CALLGRIND_ANSWER_MS, quiet);
        }
        const bool ended = s.awaitExit(CALLGRIND_START_MS);
        s.stop();
        keepLog(name, s.log);
        c.instructions = ended ? run.collected() : -1;
        c.seen = mark.empty() || s.log.find(mark) != std::string::npos;
        if (c.seen && c.instructions >= 0) return c;
    }
    return c;
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The keys that end each program from its text, unchanged or not (a lone
// Esc alone, as the program must see it).
std::vector<std::string> quitKeys(const std::string& editor) {
    if (editor == "quillon") return {"\x1b", "Q", "Y"};
    if (editor == "vim -u NONE") return {":q!\r"};
    return {"\x18", "N"};
}

// Runs the jobs, workers at a time.
void runTogether(const std::vector<std::function<void()>>& jobs, int workers) {
    std::atomic<size_t> next{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w) {
        threads.emplace_back([&] {
            for (size_t i; (i = next++) < jobs.size();) jobs[i]();
        });
    }
    for (std::thread& t : threads) t.join();
}

// ---- the table ----

std::string thousands(double value) {
    const std::string digits = std::to_string(static_cast<long long>(value + 0.5));
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

std::string millions(double instructions) {
    if (instructions < 0) return "(failed)";
    return format("%.2f M", instructions / 1e6);
}

std::string timing(const bench::Spread& t) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f (%.2f-%.2f)", t.median, t.low, t.high);
    return text;
}

struct Row {
    std::string work, quillon, vim, nano, goal, met;
};

std::string metWhen(bool condition) { return condition ? "yes" : "no"; }

cpu_set_t allCores;

// The idle time of each core so far (/proc/stat), by core number.
std::map<int, long long> idleTimes() {
    std::map<int, long long> idle;
    std::istringstream stat(bench::readFile("/proc/stat"));
    for (std::string line; std::getline(stat, line);) {
        int core = -1;
        long long user, nice, system, idleTicks;
        if (std::sscanf(line.c_str(), "cpu%d %lld %lld %lld %lld", &core, &user, &nice, &system, &idleTicks) == 5) {
            idle[core] = idleTicks;
        }
    }
    return idle;
}

// Pins this process (and so every program it starts) to core, or to the
// one it may use that was idlest over half a second (the machine may be
// shared); the core, or -1. allCores keeps what it might use.
int pinToOneCore(int core) {
    cpu_set_t& allowed = allCores;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return -1;
    if (core < 0) {
        const std::map<int, long long> before = idleTimes();
        usleep(500000);
        long long most = -1;
        for (const auto& [c, ticks] : idleTimes()) {
            if (c < CPU_SETSIZE && CPU_ISSET(c, &allowed) && before.count(c) && ticks - before.at(c) > most) {
                most = ticks - before.at(c);
                core = c;
            }
        }
    }
    if (core < 0) return -1;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(core, &one);
    return sched_setaffinity(0, sizeof one, &one) == 0 ? core : -1;
}

}  // namespace

int main(int argc, char** argv) {
    int core = -1, runs = 15;
    std::string qln = QLN_BENCH_QLN;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--core" && i + 1 < argc) {
            core = std::atoi(argv[++i]);
        } else if (a == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--keep" && i + 1 < argc) {
            keepFolder = fs::absolute(argv[++i]).string();
            fs::create_directories(keepFolder);
        } else if (!a.empty() && a[0] != '-') {
            qln = fs::absolute(a).string();
        } else {
            std::fprintf(stderr, "usage: %s [--core N] [--runs N] [--keep FOLDER] [PATH-TO-QLN]\n", argv[0]);
            return 2;
        }
    }
    const std::string plain = bench::plainDocument();
    if (plain.size() < bench::DOCUMENT_BYTES) {
        std::printf("perf_table: %s is missing or short; nothing measured\n", bench::GPL);
        return 0;
    }
    core = pinToOneCore(core);
    // Every program gets an empty home: no settings file of the user's is
    // read. Quillon lists every folder above its home and its working folder
    // to give them DOS names, again whenever one changed: the runs stand
    // beside the benchmark, as document_bench's do, not in /tmp, whose
    // listing other programs (and callgrind's files) change while a run
    // starts, which moved a run's count by up to a million instructions.
    std::string base = (fs::canonical("/proc/self/exe").parent_path() / "qln-perf-table-XXXXXX").string();
    if (!mkdtemp(base.data())) return 1;
    const std::string folder = base;
    const Environment env = {{"QLN_HOME", folder + "/home"}, {"HOME", folder}};
    bench::writeFile(folder + "/doc.txt", plain);
    bench::writeFile(folder + "/prose.txt", bench::proseDocument(bench::DOCUMENT_BYTES));
    const std::string oneLine = "GNU GENERAL PUBLIC LICENSE\n";
    bench::writeFile(folder + "/line.txt", oneLine);

    std::printf("perf_table: %s beside the peers installed, at %d x %d (TERM=xterm-256color) in a\n"
                "pseudo-terminal, pinned to core %d; the document: the first %zu bytes of %s\n\n",
                qln.c_str(), bench::SCREEN_COLUMNS, bench::SCREEN_ROWS, core, bench::DOCUMENT_BYTES, bench::GPL);
    std::fflush(stdout);

    // ---- times, and the bytes on the document: one core, nothing else running ----
    std::map<std::string, bench::Figures> onPlain, onProse;
    std::map<std::string, double> growing;
    std::string log;
    for (const bench::Editor& e : bench::editors(qln, "doc.txt", true, true)) {
        onPlain[e.name] = bench::measureWriting(e, env, folder, &log);
        keepLog(e.name + "-writing-plain", log);
        keepLog(e.name + "-typed-plain", log.substr(0, onPlain[e.name].loggedWhenTyped));
    }
    std::map<std::string, bench::Spread> startUp;
    std::map<std::string, size_t> startUpBytes;
    for (const bench::Editor& e : bench::editors(qln, "", false)) {
        std::vector<double> times;
        for (int i = 0; i < runs; ++i) {
            const bench::StartUp s = bench::startOnce(e, env, folder);
            times.push_back(s.ms);
            startUpBytes[e.name] = s.bytes;
        }
        startUp[e.name] = bench::spreadOf(times);
    }

    // ---- bytes alone, and instructions: several at a time, on any core ----
    // Neither depends on the time a program takes. Each run has a folder of
    // its own (vim's swap file, the program's home).
    sched_setaffinity(0, sizeof allCores, &allCores);
    const bool valgrind = bench::haveCommand("valgrind");
    // The check runs through without a stop: the document's words that the
    // dictionary lacks go into the home's additions, found by the program's
    // own lookups (document_bench --run probe). Every Quillon run under
    // callgrind starts with a copy of this home.
    const std::string checkFolder = folder + "/check";
    fs::create_directories(checkFolder + "/a");
    bench::writeFile(checkFolder + "/a/DOC.TXT", plain);
    const int probeStatus =
        std::system((std::string("'") + QLN_BENCH_DOCUMENT + "' --run probe '" + checkFolder + "' >/dev/null").c_str());
    (void)probeStatus;  // the additions file says what it found
    bench::writeFile(checkFolder + "/home/UPDATE.QLN", bench::readFile(checkFolder + "/additions"));

    std::vector<std::function<void()>> jobs;
    int jobNumber = 0;
    // A folder with the three documents and, if asked, the seeded home.
    auto jobFolder = [&](bool seededHome) {
        const std::string f = folder + "/job" + std::to_string(++jobNumber);
        fs::create_directories(f);
        for (const char* d : {"doc.txt", "prose.txt", "line.txt"}) fs::copy_file(folder + "/" + d, f + "/" + d);
        if (seededHome) fs::copy(checkFolder + "/home", f + "/home", fs::copy_options::recursive);
        return f;
    };
    auto jobEnv = [](const std::string& f) { return Environment{{"QLN_HOME", f + "/home"}, {"HOME", f}}; };
    // Each job fills its own entry, made here before any runs.
    for (const bench::Editor& e : bench::editors(qln, "doc.txt", true)) {
        const std::string f = jobFolder(false);
        growing[e.name];
        jobs.push_back([&, e, f] {
            std::string kept;
            growing[e.name] = bench::bytesWhileGrowing(e, jobEnv(f), f, &kept);
            keepLog(e.name + "-growing", kept);
        });
    }
    for (const bench::Editor& e : bench::editors(qln, "prose.txt", true)) {
        const std::string f = jobFolder(false);
        onProse[e.name];
        jobs.push_back([&, e, f] {
            std::string kept;
            onProse[e.name] = bench::measureWriting(e, jobEnv(f), f, &kept);
            keepLog(e.name + "-writing-prose", kept);
            keepLog(e.name + "-typed-prose", kept.substr(0, onProse[e.name].loggedWhenTyped));
        });
    }
    // Each run under callgrind is made RUNS_COUNTED times; the least
    // counts. The program's own figures vary from run to run (by up to a
    // million or two instructions under load) where the peers' stay the
    // same: while it waits for a key it wakes every 300 ms and reads the
    // folder again, so the longer a run waits, the more it counts; what is
    // more than the work only ever adds.
    std::map<std::string, std::vector<Counted>> counted;
    auto count = [&](const std::string& name, const std::vector<std::string>& command,
                     const std::vector<std::string>& keys, const std::string& mark) {
        counted[name].resize(RUNS_COUNTED);
        for (int run = 0; run < RUNS_COUNTED; ++run) {
            const std::string f = jobFolder(true);
            jobs.push_back([&, name, command, keys, mark, f, run] {
                counted[name][static_cast<size_t>(run)] = underCallgrind(name, command, keys, jobEnv(f), f, mark);
            });
        }
    };
    const std::vector<std::string> quillonQuit = quitKeys("quillon");
    if (valgrind) {
        for (const bench::Editor& e : bench::editors(qln, "", false)) {
            const std::vector<std::string> quit = quitKeys(e.name);
            count(e.name + "-retrieve-doc", e.command + std::vector<std::string>{"doc.txt"}, quit, "Preamble");
            count(e.name + "-retrieve-line", e.command + std::vector<std::string>{"line.txt"}, quit,
                  "GNU GENERAL PUBLIC LICENSE");
        }
        const std::vector<std::string> qlnDoc = {qln, "doc.txt"}, qlnLine = {qln, "line.txt"};
        const std::vector<std::string> checkKeys = {"\x1b", "S", "C"};
        const std::vector<std::string> afterCheck = std::vector<std::string>{"\r"} + quillonQuit;
        count("quillon-check-doc", qlnDoc, checkKeys + afterCheck, "FINISHED");
        count("quillon-check-line", qlnLine, checkKeys + afterCheck, "FINISHED");
        // Find "the", replace it by "THE", the case and whole words kept as
        // the defaults answer, everywhere without asking; the count shown.
        const std::vector<std::string> replaceKeys = {"\x1b", "E", "F", "the\r", "THE\r", "\r", "\r", "Y", "\r", "\r"};
        count("quillon-replace-doc", qlnDoc, replaceKeys + quillonQuit, "272 OCCURRENCE");
        count("quillon-replace-line", qlnLine, replaceKeys + quillonQuit, "NOT FOUND");
        if (access("/usr/bin/vim", X_OK) == 0) {
            const std::vector<std::string> vim = {"/usr/bin/vim", "-u", "NONE"};
            const std::vector<std::string> substitute =
                std::vector<std::string>{":%s/\\<the\\>/THE/g\r"} + quitKeys("vim -u NONE");
            count("vim-replace-doc", vim + std::vector<std::string>{"doc.txt"}, substitute, "272 substitutions");
            count("vim-replace-line", vim + std::vector<std::string>{"line.txt"}, substitute, "E486");
        }
    }

    // The peers' checkers, each with a personal list of the words it lacks,
    // so that it too finds no misspelling: the whole document less a
    // one-line file (what they do before the first word, loading the
    // dictionary, is in both).
    struct Checker {
        std::string name, list, withPersonal;
        double instructions = -1, startUp = -1;
        int listed = -1, listedWithPersonal = -1;
    };
    std::vector<Checker> checkers;
    auto listedBy = [](const std::string& command) {
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return -1;
        int lines = 0;
        for (int c; (c = std::fgetc(pipe)) != EOF;) lines += c == '\n';
        pclose(pipe);
        return lines;
    };
    if (valgrind && bench::haveCommand("hunspell")) checkers.push_back({"hunspell", "hunspell -l", "hunspell -l -p '" + folder + "/hunspell.dic'"});
    if (valgrind && bench::haveCommand("aspell")) checkers.push_back({"aspell", "aspell list", "aspell list --personal='" + folder + "/aspell.pws'"});
    auto less = [](double a, double b) { return a >= 0 && b >= 0 ? a - b : -1; };
    for (Checker& c : checkers) {
        jobs.push_back([&] {
            const std::string words = folder + "/" + c.name + ".words";
            c.listed = listedBy(c.list + " < '" + folder + "/doc.txt' | sort -u | tee '" + words + "'");
            std::string personal = bench::readFile(words);
            if (c.name == "aspell") personal = "personal_ws-1.1 en " + std::to_string(c.listed) + "\n" + personal;
            bench::writeFile(folder + "/" + (c.name == "aspell" ? "aspell.pws" : "hunspell.dic"), personal);
            c.listedWithPersonal = listedBy(c.withPersonal + " < '" + folder + "/doc.txt'");
            const double doc = bench::callgrindCommand("", c.withPersonal + " < '" + folder + "/doc.txt'");
            const double line = bench::callgrindCommand("", c.withPersonal + " < '" + folder + "/line.txt'");
            c.instructions = less(doc, line);
            c.startUp = bench::callgrindCommand("", c.withPersonal + " < /dev/null");
        });
    }
    // The same work in the program's own process on the headless screen,
    // without a terminal, menus drawn or waits between keys: what the work
    // itself costs.
    std::string headless;
    if (valgrind) {
        jobs.push_back([&] {
            FILE* pipe = popen((std::string("'") + QLN_BENCH_DOCUMENT + "' 2>&1").c_str(), "r");
            if (!pipe) return;
            char line[512];
            while (std::fgets(line, sizeof line, pipe)) {
                if (line[0] == ' ') headless += line;
            }
            pclose(pipe);
        });
    }
    // The longest first: document_bench, then the Quillon runs under
    // callgrind, which take the most keys.
    std::reverse(jobs.begin(), jobs.end());
    runTogether(jobs, WORKERS);

    std::vector<std::string> unseen;
    std::string spreads;
    std::map<std::string, double> least;
    for (const auto& [name, runs] : counted) {
        std::vector<double> values;
        bool seen = true;
        for (const Counted& c : runs) {
            seen = seen && c.seen;
            if (c.instructions >= 0) values.push_back(c.instructions);
        }
        if (!seen) unseen.push_back(name);
        if (values.size() < runs.size()) {
            least[name] = -1;
            continue;
        }
        std::sort(values.begin(), values.end());
        least[name] = values.front();
        spreads += "  " + name + ": " + millions(values.front()) + " to " + millions(values.back()) + "\n";
    }
    auto instructions = [&](const std::string& name) { return least.count(name) ? least[name] : -1.0; };
    std::map<std::string, double> retrieve;
    for (const bench::Editor& e : bench::editors(qln, "", false)) {
        retrieve[e.name] = less(instructions(e.name + "-retrieve-doc"), instructions(e.name + "-retrieve-line"));
    }
    const double quillonDoc = instructions("quillon-retrieve-doc"), quillonLine = instructions("quillon-retrieve-line");
    const double check = less(instructions("quillon-check-doc"), quillonDoc);
    const double checkFixed = less(instructions("quillon-check-line"), quillonLine);
    const double replace = less(instructions("quillon-replace-doc"), quillonDoc);
    const double replaceFixed = less(instructions("quillon-replace-line"), quillonLine);
    const double vimReplace = less(instructions("vim-replace-doc"), instructions("vim -u NONE-retrieve-doc"));
    const double vimReplaceFixed = less(instructions("vim-replace-line"), instructions("vim -u NONE-retrieve-line"));
    const Checker* aspell = nullptr;
    std::string peersCheck;
    for (const Checker& c : checkers) {
        if (c.name == "aspell") aspell = &c;
        peersCheck += (peersCheck.empty() ? "" : ", ") + c.name + " " + millions(c.instructions);
    }

    // ---- the table ----
    const char* Q = "quillon";
    const char* V = "vim -u NONE";
    const char* N = "nano -I";
    const char* NS = "nano -I -S";
    auto has = [](const auto& map, const char* name) { return map.count(name) > 0; };
    auto peerCell = [&](const auto& map, const char* name, const std::function<std::string(double)>& show,
                        auto get) { return has(map, name) ? show(get(map.at(name))) : std::string(); };
    auto oneDecimal = [](double v) { return format("%.1f", v); };
    auto withWrap = [&](const std::string& plainNano, const std::string& wrapped) {
        return plainNano + (wrapped.empty() ? "" : " (-S " + wrapped + ")");
    };
    std::vector<Row> rows;
    {
        Row r{"bytes sent per character typed at the end of a short paragraph in mid-screen that grows from one row to four while typing",
              oneDecimal(growing[Q]), peerCell(growing, V, oneDecimal, [](double v) { return v; }),
              withWrap(peerCell(growing, N, oneDecimal, [](double v) { return v; }),
                       peerCell(growing, NS, oneDecimal, [](double v) { return v; })),
              "at most 14", metWhen(growing[Q] <= 14)};
        rows.push_back(r);
    }
    auto firstScreen = [](const bench::Figures& f) { return static_cast<double>(f.firstScreen); };
    rows.push_back({"bytes of the first screen", thousands(onPlain[Q].firstScreen),
                    peerCell(onPlain, V, thousands, firstScreen), peerCell(onPlain, N, thousands, firstScreen),
                    "at most vim's",
                    has(onPlain, V) ? metWhen(onPlain[Q].firstScreen <= onPlain[V].firstScreen) : ""});
    {
        double faster = 1e9;
        for (const char* p : {V, N}) {
            if (has(onPlain, p)) faster = std::min(faster, onPlain[p].msPerChar.median);
        }
        auto t = [](const bench::Figures& f) { return f.msPerChar; };
        rows.push_back({"keystroke to the last byte on the terminal, ms (median, quartiles)", timing(onPlain[Q].msPerChar),
                        has(onPlain, V) ? timing(t(onPlain[V])) : "", has(onPlain, N) ? timing(t(onPlain[N])) : "",
                        "at most the faster peer's", metWhen(onPlain[Q].msPerChar.median <= faster)});
    }
    rows.push_back({"start-up to the first screen without a file, ms (median, quartiles)", timing(startUp[Q]),
                    has(startUp, V) ? timing(startUp[V]) : "", has(startUp, N) ? timing(startUp[N]) : "",
                    "at most nano's", has(startUp, N) ? metWhen(startUp[Q].median <= startUp[N].median) : ""});
    rows.push_back({"retrieve and show the 30 KB document, instructions over a one-line file", millions(retrieve[Q]),
                    has(retrieve, V) ? millions(retrieve[V]) : "", has(retrieve, N) ? millions(retrieve[N]) : "",
                    "at most vim's",
                    has(retrieve, V) && retrieve[Q] >= 0 && retrieve[V] >= 0 ? metWhen(retrieve[Q] <= retrieve[V]) : ""});
    rows.push_back({"check the whole 30 KB document with no misspelling, instructions",
                    millions(check) + " (" + millions(checkFixed) + " of it fixed, before the first word)", "",
                    peersCheck, "at most aspell's",
                    aspell && check >= 0 && aspell->instructions >= 0 ? metWhen(check <= aspell->instructions) : ""});
    rows.push_back({"Replace everywhere \"the\" by \"THE\" (272 times), instructions",
                    millions(replace) + " (" + millions(replaceFixed) + " fixed, " +
                        format("%.0f k", (replace - replaceFixed) / REPLACEMENTS / 1e3) + " per replacement)",
                    vimReplace < 0 ? "" : millions(vimReplace) + " (" + millions(vimReplaceFixed) + " fixed)", "",
                    "at most vim's", vimReplace >= 0 && replace >= 0 ? metWhen(replace <= vimReplace) : ""});
    auto typed = [](const bench::Figures& f) { return f.bytesPerChar; };
    auto paged = [](const bench::Figures& f) { return f.bytesPerPage; };
    auto both = [&](const char* name, auto get) {
        if (!has(onProse, name) || !has(onPlain, name)) return std::string();
        return format("%.1f", get(onProse.at(name))) + " / " + format("%.1f", get(onPlain.at(name)));
    };
    // Below each peer on the same work: nano on the joined paragraphs with
    // soft wrap, as without it shows one row of each and less of the text.
    auto belowPeers = [&](auto get) {
        bool below = true;
        for (const auto& [proseName, plainName] : {std::pair{V, V}, std::pair{NS, N}}) {
            if (has(onProse, proseName)) below = below && get(onProse[proseName]) > get(onProse[Q]);
            if (has(onPlain, plainName)) below = below && get(onPlain[plainName]) > get(onPlain[Q]);
        }
        return metWhen(below);
    };
    rows.push_back({"(kept) bytes per character typed in mid-paragraph, paragraphs joined / the licence as it stands",
                    both(Q, typed), both(V, typed), withWrap(both(N, typed), both(NS, typed)),
                    "below both peers", belowPeers(typed)});
    rows.push_back({"(kept) bytes per PgDn, paragraphs joined / the licence as it stands", both(Q, paged), both(V, paged),
                    withWrap(both(N, paged), both(NS, paged)), "below both peers", belowPeers(paged)});

    std::printf("| work | Quillon | vim -u NONE | nano | goal | met? |\n|---|---|---|---|---|---|\n");
    for (const Row& r : rows) {
        std::printf("| %s | %s | %s | %s | %s | %s |\n", r.work.c_str(), r.quillon.c_str(), r.vim.c_str(),
                    r.nano.c_str(), r.goal.c_str(), r.met.c_str());
    }

    std::printf("\nHow each figure is had:\n"
                "- typed bytes: every byte the terminal gets from the key until it has been quiet for 40 ms\n"
                "  (and 300 ms after the last): the growing row, %d characters at the end of the licence's\n"
                "  eleventh line; mid-paragraph, %d on the licence as it stands before \"is\" in its tenth line\n"
                "  (Down and Right, the same place in every editor), on the joined paragraphs after two PgDn,\n"
                "  four Down and six Ctrl-Right (where each editor's page, Down and words take it). nano\n"
                "  without soft wrap shows one row of a line and scrolls it sideways; -S wraps it as the others\n"
                "  do and is the peer on the joined paragraphs. The first screen: until quiet for 500 ms.\n"
                "- keystroke: from writing each of %d characters typed mid-paragraph on the licence as it\n"
                "  stands to the last byte of its update. Start-up: from the fork to the last byte of the first\n"
                "  screen, %d runs each, no file named (first-screen bytes then: quillon %zu, vim %zu, nano %zu).\n"
                "- instructions: callgrind over the whole real program in the terminal, less a run that does all\n"
                "  but the work: retrieve, the document less a one-line file, each started on the file and quit;\n"
                "  the check and Replace, started on the document, less started on it and quit (their fixed part:\n"
                "  the same on the one-line file); vim types :%%s/\\<the\\>/THE/g. hunspell -l and aspell list read\n"
                "  the document less a one-line file, each with a personal list of the words it lacks.\n",
                bench::GROWING_CHARACTERS, bench::TYPED_CHARACTERS, bench::TYPED_CHARACTERS, runs,
                startUpBytes[Q], startUpBytes[V], startUpBytes[N]);
    for (const Checker& c : checkers) {
        std::printf("  %s: lists %d words of the document without its personal list, %d with it; a run on an\n"
                    "  empty input (start-up, the dictionary loaded): %s\n",
                    c.name.c_str(), c.listed, c.listedWithPersonal, millions(c.startUp).c_str());
    }
    if (!valgrind) std::printf("  valgrind is not installed: no instructions counted\n");
    std::printf("- each run under callgrind %d times, the least taken (the program wakes every 300 ms while\n"
                "  it waits and reads the folder again: a run that waited longer counts more); the whole\n"
                "  runs went from\n%s", RUNS_COUNTED,
                spreads.c_str());
    std::string notSeen;
    for (const std::string& u : unseen) notSeen += " " + u;
    std::printf("- the work seen done in each run's bytes (272 OCCURRENCE(S), 272 substitutions, FINISHED,\n"
                "  the text shown): %s\n", unseen.empty() ? "in every run" : ("NOT in" + notSeen).c_str());
    if (!headless.empty()) {
        std::printf("\nThe same work without a terminal (document_bench: the program's own process, the headless\n"
                    "screen, the keys queued; vim in Ex mode, its substitution less reading the same file):\n%s",
                    headless.c_str());
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return 0;
}
