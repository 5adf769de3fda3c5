// Suggestion and word-search benchmark on the supplied dictionary: the time
// of the suggestions for common misspellings (with hunspell's suggestions
// for the same words beside them when it is installed), of the three word
// searches, and of ADD TO DICTIONARY against additions files of growing
// length. Prints figures; passes or fails nothing.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "document/buffer.h"
#include "files/fileservices.h"
#include "platform/dosfiles.h"
#include "platform/headless.h"
#include "speller/additions.h"
#include "speller/dictionary.h"
#include "speller/suggest.h"
#include "speller/wordsearch.h"
#include "startup/startup.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Already in capitals, because they go to spellerWord with no case conversion here. hunspell is
// given the same spellings.
const char* const MISSPELLINGS[] = {
    "ACCOMODATE", "RECIEVE",  "SEPERATE",  "DEFINATELY", "OCCURENCE", "TOMMOROW",  "WIERD",     "GOVERMENT",
    "ARGUEMENT",  "BELEIVE",  "EMBARASS",  "NECESSERY",  "ACHEIVE",   "EXISTANCE", "FOURTY",    "GAURD",
    "HARRASS",    "LIASON",   "MILLENIUM", "OCCASSION",  "REFERANCE", "SUCESS",    "TRULEY",    "UNTILL",
    "WICH",       "THEIF",    "ALOT",      "BEGINING",   "BUISNESS",  "CEMETARY",  "ENVIROMENT", "GRAMMER",
    "KNOWLEGE",   "LENGHT",   "NOTICABLE", "PARLIMENT",  "RELEVENT",  "TENDANCY",  "VACCUUM",   "YATCH",
};

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Static because main registers its address with the host layer, which needs it for the rest of
// the run.
host::HeadlessBackend backend;
fs::path folder;

// Drops the open files and the dictionary state first, so each group of figures starts from a
// freshly initialised speller in the chosen mode.
bool startSpeller(bool inMemory) {
    closeSpellerFiles();
    resetDictionary();
    keepDictionaryOnDisk = !inMemory;
    return initialiseSpeller() == 0;
}

// Best of three runs of `work`, in milliseconds.
template <typename Work>
double bestOf(Work work) {
    // Starts above any real time, so the first run always replaces it. The work runs three times
    // with all its side effects, so a callable that counts something must reset its count or allow
    // for the repeats.
    double best = 1e30;
    for (int i = 0; i < 3; ++i) {
        const Clock::time_point start = Clock::now();
        work();
        const double t = millisecondsSince(start);
        best = t < best ? t : best;
    }
    return best;
}

void suggestionsFigures(bool inMemory) {
    if (!startSpeller(inMemory)) {
        std::printf("  the dictionary did not start\n");
        return;
    }
    size_t listed = 0;
    const double ms = bestOf([&] {
        // Reset inside the timed work; otherwise the printed total would be the sum of three runs.
        listed = 0;
        for (const char* word : MISSPELLINGS) {
            (void)generateSuggestions(spellerWord(word));
            // suggestionList is shared state, so its count is taken before the next word's
            // suggestions are generated.
            listed += suggestionList.count;
        }
    });
    const size_t n = std::size(MISSPELLINGS);
    std::printf("  suggestions, %-9s %8.2f ms for %zu words, %6.2f ms a word, %zu listed\n",
                inMemory ? "in memory" : "on disk", ms, n, ms / static_cast<double>(n), listed);
    struct Search {
        const char* what;
        const char* key;
        int kind;  // 0 wildcard (all pages), 1 phonetic, 2 anagram
    };
    const Search searches[] = {{"wildcard S*", "S*", 0},         {"wildcard C?T", "C?T", 0},
                               {"phonetic FONE", "FONE", 1},     {"phonetic FIZICKS", "FIZICKS", 1},
                               {"anagram TEA", "TEA", 2},        {"anagram STRANGE", "STRANGE", 2}};
    for (const Search& s : searches) {
        int pages = 0;
        // Built outside the timed part, so the figure covers the search alone.
        const SpellerWord key = spellerWord(s.key);
        const double t = bestOf([&] {
            // The first call fetches page 1, and each further page is fetched while the previous
            // one reported more matches. Answers of true, true, false therefore give 3 pages.
            // Phonetic and anagram searches make a single call and their page count is not
            // printed.
            pages = 1;
            if (s.kind == 0) {
                for (bool more = wildcardSearch(key, false).moreMatches; more; ++pages)
                    more = wildcardSearch(key, true).moreMatches;
            } else if (s.kind == 1) {
                (void)phoneticSearch(key);
            } else {
                (void)anagramSearch(key);
            }
        });
        // The temporary string behind c_str() lives until the end of the whole printf statement,
        // so the pointer is still valid when it is printed.
        std::printf("  %-20s %8.2f ms%s\n", s.what, t,
                    s.kind == 0 ? (", " + std::to_string(pages) + " pages").c_str() : "");
    }
}

void hunspellFigures() {
    if (std::system("command -v hunspell >/dev/null 2>&1") != 0) {
        std::printf("  hunspell not installed, skipped\n");
        return;
    }
    const fs::path words = folder / "misspellings.txt";
    {
        // One word a line. The block closes the stream, so the list is complete on disk before
        // hunspell opens it.
        std::ofstream out(words);
        for (const char* w : MISSPELLINGS) out << w << "\n";
    }
    const std::string command = "hunspell -d en_US -a < " + words.string() + " > /dev/null 2>&1";
    // Each run launches a new hunspell process, which is why its start-up is part of the figure,
    // unlike the speller's own figures above, where the dictionary is started before the clock.
    const double ms = bestOf([&] {
        if (std::system(command.c_str()) != 0) std::printf("  hunspell failed\n");
    });
    const size_t n = std::size(MISSPELLINGS);
    std::printf("  hunspell -a (its start-up included) %8.2f ms for %zu words, %6.2f ms a word\n", ms, n,
                ms / static_cast<double>(n));
}

void additionsFigures() {
    // Each size is ten or a hundred times the one before, which shows how the cost of one addition
    // grows with the length of the file.
    for (int words : {10, 1000, 10000}) {
        std::string text;
        for (int i = 0; i < words; ++i) {
            char w[32];
            // Only even numbers are written, in ascending order: 10 words run from WORD000000 to
            // WORD000018. The odd ones are left free for the additions below. Six digits hold the
            // largest, 19998, so the words all have the same length.
            std::snprintf(w, sizeof w, "WORD%06d\r\n", i * 2);
            text += w;
        }
        // Ctrl-Z, the end-of-file mark of DOS text files.
        text += '\x1A';
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before the speller starts. Opening it this way also replaces the file left by the
        // previous size.
        std::ofstream(folder / "UPDATE.QLN", std::ios::binary) << text;
        if (!startSpeller(true)) return;
        int added = 0;
        const double ms = bestOf([&] {
            char w[32];
            // The three runs add WORD000001, WORD000003 and WORD000005. None is in the generated
            // file and none repeats, so no run meets a word that is already there.
            std::snprintf(w, sizeof w, "WORD%06d", 2 * (added++) + 1);
            (void)addToDictionary(w);
        });
        std::printf("  ADD TO DICTIONARY, %5d words in UPDATE.QLN: %8.2f ms\n", words, ms);
    }
}

}  // namespace

int main() {
    host::useBackend(&backend);
    std::random_device random;
    folder = fs::temp_directory_path() / ("qln-suggest-bench-" + std::to_string(random()));
    fs::create_directories(folder);
    fs::copy_file(QLN_BENCH_DICT, folder / "DICT.QLN");
    host::resetDosFiles();
    resetFiles();
    // The folder is mapped before the drive of the same number is selected, with the dictionary
    // copy already in it.
    host::mapDrive(2, folder.string());
    if (!host::selectDrive(2)) {
        std::fprintf(stderr, "suggest_bench: cannot use %s\n", folder.c_str());
        return 1;
    }
    resetBufferRecords();

    std::printf("== suggestions and word searches (best of 3)\n");
    suggestionsFigures(true);
    suggestionsFigures(false);
    hunspellFigures();
    std::printf("== ADD TO DICTIONARY (best of 3)\n");
    additionsFigures();

    // Closes the speller's files before their folder is deleted.
    closeSpellerFiles();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return 0;
}
