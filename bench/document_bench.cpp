// Whole-document work: what retrieving a 30 KB document and showing it, a
// spelling check of all of it, and a Replace everywhere cost, in
// instructions (callgrind), beside vim and the peers' spelling checkers on the
// same text. Prints figures; passes or fails nothing.
//
//   document_bench                         the whole report
//   document_bench --run retrieve|check|replace FOLDER
//                                          one run of the program (headless)
//                                          on FOLDER/a/DOC.TXT, FOLDER/home
//
// Each figure is the instructions of a whole run less those of a run that
// does less: retrieving the document less retrieving a one-line one, the
// check or the replacement less retrieving the document alone. So start-up
// and the way out are left out, and everything the work itself costs, from
// its first step on, is in. The document is the first 29,947 bytes of
// /usr/share/common-licenses/GPL-3; its words that the dictionary does not
// hold go into the home's UPDATE.QLN, so the check runs through without a
// stop, as on a document with no misspelling.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "benchkit.h"
#include "platform/headless.h"
#include "platform/pckeys.h"
#include "speller/dictionary.h"
#include "startup/startup.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* TEXT_PATH = "/usr/share/common-licenses/GPL-3";
using bench::DOCUMENT_BYTES;

std::string readFile(const fs::path& path) { return bench::readFile(path.string()); }

void writeFile(const fs::path& path, const std::string& bytes) { bench::writeFile(path.string(), bytes); }

using bench::haveCommand;

// ---- one run of the program ----

// The words of the text the speller would look up, upper-cased.
std::set<std::string> wordsOf(const std::string& text) {
    std::set<std::string> words;
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    size_t i = 0;
    while (i < text.size()) {
        if (!letter(text[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && (letter(text[end]) || text[end] == '\'')) ++end;
        std::string w = text.substr(i, end - i);
        for (char& c : w) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
        while (!w.empty() && w.back() == '\'') w.pop_back();
        if (w.size() >= 2 && w.compare(w.size() - 2, 2, "'S") == 0) w.resize(w.size() - 2);
        if (!w.empty() && w.size() <= MAX_WORD_LETTERS) words.insert(w);
        i = end;
    }
    return words;
}


void pushText(host::HeadlessBackend& backend, const char* text) {
    for (const char* p = text; *p; ++p) {
        if (*p == '|') {
            backend.pushCheckpoint();  // the program waits here first, as a user who reads the prompt
        } else if (*p == '\n') {
            backend.pushKey(host::KeyStroke{0x0D, host::scan::ENTER});
        } else if (*p == '\x1b') {
            backend.pushKey(host::KeyStroke{0x1B, host::scan::ESC});
        } else {
            backend.pushKey(host::characterKey(static_cast<uint8_t>(*p)));
        }
    }
}

int runProgram(const std::string& kind, const fs::path& folder) {
    setenv("QLN_HOME", (folder / "home").c_str(), 1);
    setenv("QLN_DRIVE_A", (folder / "a").c_str(), 1);
    host::HeadlessBackend backend;
    if (kind == "check") {
        pushText(backend, "\x1b" "SC");  // the whole document, from its start
    } else if (kind == "replace") {
        // "the" by "THE", the default answers, then everywhere.
        pushText(backend, "\x1b" "EF|the\n|THE\n|\n|\n|Y|\n");
    } else if (kind != "retrieve" && kind != "probe") {
        std::fprintf(stderr, "unknown kind %s\n", kind.c_str());
        return 2;
    }
    resetProgram();
    std::string error;
    if (!prepareHost("", error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    if (kind != "probe" && fs::exists(folder / "additions")) {
        fs::copy_file(folder / "additions", folder / "home" / "UPDATE.QLN", fs::copy_options::overwrite_existing);
    }
    host::useBackend(&backend);
    host::readMachineFacts();
    try {
        startUp(" DOC.TXT");
        if (kind == "probe") {
            // The words the dictionary lacks, as the additions file that
            // lets the check run through.
            std::string additions;
            if (initialiseSpeller() == 0) {
                for (const std::string& w : wordsOf(readFile(folder / "a" / "DOC.TXT"))) {
                    if (!lookupWord(spellerWord(w)).found) additions += w + "\r\n";
                }
            }
            writeFile(folder / "additions", additions + '\x1a');
            host::useBackend(nullptr);
            return 0;
        }
        runMainLoop();
    } catch (const host::KeysExhausted&) {
    } catch (const host::ProgramEnded&) {
    }
    if (std::getenv("QLN_BENCH_SHOW")) {
        for (int r = 0; r < host::SCREEN_ROWS; ++r) std::printf("|%s\n", backend.snapshot().rowText(r).c_str());
    }
    host::useBackend(nullptr);
    return 0;
}

// ---- the report ----

// The folder for one run: the document on drive A, and the additions that
// make the check stop nowhere for the home that the program makes and seeds
// as on a first run.
fs::path prepareFolder(const fs::path& base, const std::string& name, const std::string& document,
                       const std::string& additions) {
    const fs::path folder = base / name;
    fs::create_directories(folder / "a");
    writeFile(folder / "a" / "DOC.TXT", document);
    if (!additions.empty()) writeFile(folder / "additions", additions);
    return folder;
}

double callgrindTotal(const std::string& command) { return bench::callgrindCommand("", command); }

void printRow(const char* what, double big, double small) {
    if (big < 0 || small < 0) {
        std::printf("  %-44s (callgrind failed)\n", what);
        return;
    }
    std::printf("  %-44s %12.0f instructions\n", what, big - small);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--run") == 0) {
        return runProgram(argv[2], argv[3]);
    }
    std::string text = readFile(TEXT_PATH);
    if (text.empty()) {
        std::printf("document_bench: %s is missing; nothing measured\n", TEXT_PATH);
        return 0;
    }
    text.resize(std::min(text.size(), DOCUMENT_BYTES));
    const std::string oneLine = "GNU GENERAL PUBLIC LICENSE\n";
    if (!haveCommand("valgrind")) {
        std::printf("document_bench: valgrind is not installed; nothing measured\n");
        return 0;
    }
    // The program lists every folder above its home and its working folder
    // to give them DOS names: the runs stand beside the benchmark, not in
    // /tmp, whose listing other programs change between two runs, and work
    // there.
    const std::string self = fs::canonical("/proc/self/exe").string();
    std::string base = (fs::path(self).parent_path() / "qln-document-bench-XXXXXX").string();
    if (!mkdtemp(base.data()) || chdir(base.c_str()) != 0) return 1;
    const fs::path folder = base;

    // The words the dictionary lacks, found by a run of the program's own lookups.
    const fs::path probe = prepareFolder(folder, "probe", text, "");
    // Its status says nothing the additions file does not.
    const int probeStatus = std::system((self + " --run probe " + probe.string()).c_str());
    (void)probeStatus;
    const std::string additions = readFile(probe / "additions");
    int missing = 0;
    for (char c : additions) missing += c == '\n';
    std::printf("== document: the first %zu bytes of %s (%d words the dictionary lacks, in UPDATE.QLN)\n", text.size(),
                TEXT_PATH, missing);

    std::printf("== Quillon (whole runs under callgrind, less a run that does all but the work)\n");
    struct Kind {
        const char* kind;
        const char* what;
    } kinds[] = {{"retrieve", "retrieve and show"},
                 {"check", "spelling check of the whole document"},
                 {"replace", "Replace everywhere \"the\" by \"THE\""}};
    // Retrieve is measured over a one-line document; the check and the
    // replacement over a run that only retrieves the same document, so that
    // whatever they do before their first word counts.
    const fs::path retrieveDoc = prepareFolder(folder, "retrieve-doc", text, additions);
    const fs::path retrieveLine = prepareFolder(folder, "retrieve-line", oneLine, additions);
    const double retrieved = callgrindTotal(self + " --run retrieve " + retrieveDoc.string());
    printRow(kinds[0].what, retrieved,
             callgrindTotal(self + " --run retrieve " + retrieveLine.string()));
    for (const Kind& k : kinds) {
        if (std::strcmp(k.kind, "retrieve") == 0) continue;
        const fs::path big = prepareFolder(folder, std::string(k.kind) + "-doc", text, additions);
        printRow(k.what, callgrindTotal(self + " --run " + k.kind + " " + big.string()), retrieved);
    }

    std::printf("== peers on the same text\n");
    writeFile(folder / "doc.txt", text);
    writeFile(folder / "line.txt", oneLine);
    if (haveCommand("vim")) {
        // vim in Ex mode: read, substitute every whole-word "the", quit
        // without writing. The substitution is counted as Quillon's Replace
        // is: against a run that reads the same document and quits, so that
        // reading and writing the file are no part of it.
        auto vim = [&](const char* file, const char* command) {
            fs::copy_file(folder / file, folder / "vim.txt", fs::copy_options::overwrite_existing);
            return callgrindTotal(std::string("vim -u NONE -i NONE -es ") + command + " " +
                                  (folder / "vim.txt").string());
        };
        printRow("vim: read the file", vim("doc.txt", "-c 'q!'"), vim("line.txt", "-c 'q!'"));
        printRow("vim: :%s/\\<the\\>/THE/g", vim("doc.txt", "-c '%s/\\<the\\>/THE/g' -c 'q!'"),
                 vim("doc.txt", "-c 'q!'"));
    } else {
        std::printf("  vim                                          not installed, skipped\n");
    }
    for (const char* checker : {"aspell list", "hunspell -l"}) {
        const std::string name(checker, std::strchr(checker, ' '));
        if (!haveCommand(name.c_str())) {
            std::printf("  %-44s not installed, skipped\n", name.c_str());
            continue;
        }
        const std::string row = name + ": check the whole document";
        printRow(row.c_str(),
                 callgrindTotal(std::string(checker) + " < " + (folder / "doc.txt").string()),
                 callgrindTotal(std::string(checker) + " < " + (folder / "line.txt").string()));
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return 0;
}
