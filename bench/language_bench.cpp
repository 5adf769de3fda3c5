// The language data beside its peers, so that the next change to the word
// lists or the suggestions shows its effect. Prints figures; passes or
// fails nothing. Three measures:
//   - false alarms: words flagged per 1,000 words of real English prose
//     (the fortune-mod quotations and stories, Debian package fortunes),
//     Quillon beside hunspell en_US on the same words, with the flagged
//     words of each listed, commonest first;
//   - suggestions: on real misspellings with their corrections (the list of
//     the codespell package, two samples of 300, chosen by SCOWL's lists
//     alone so that every dictionary meets the same words: one the
//     suggestions were tuned on, one held out), how often the intended word is first and
//     how often among the first 8, Quillon beside hunspell and aspell, and
//     Quillon's time a word;
//   - thesaurus coverage: of SCOWL's words of sizes 10, 20, 35 and 50 that
//     the source thesaurus has, how many get a list, and the lists' mean
//     and largest length.
// bench/setup.sh installs the peers and the texts; whatever is missing is
// skipped with a note.
//
//   language_bench [DICT.QLN THES.QLN]   (default: the pair of this build)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "document/buffer.h"
#include "files/fileservices.h"
#include "platform/dosfiles.h"
#include "platform/headless.h"
#include "speller/check.h"
#include "speller/dictionary.h"
#include "speller/suggest.h"
#include "thesaurus/thesaurus.h"
#include "thesaurus/thesaurus_file.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char* const FORTUNES = "/usr/share/games/fortunes";
// Quotations and stories; the files of verse, jokes in dialect and ASCII art
// are left out.
const char* const PROSE_FILES[] = {"literature", "wisdom",  "people", "humorists", "love",     "fortunes", "miscellaneous",
                                   "politics",   "education", "sports", "pets",    "food",     "medicine", "kids"};
const char* const CODESPELL = "/usr/lib/python3/dist-packages/codespell_lib/data/dictionary.txt";
const char* const MYTHES = "/usr/share/mythes/th_en_US_v2.dat";
const char* const SCOWL = "/usr/share/dict/scowl";
constexpr size_t SAMPLE = 300;

host::HeadlessBackend backend;
fs::path folder;

std::string upper(std::string s) {
    for (char& c : s) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    return s;
}

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool installed(const char* program) {
    return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs `command` with `input` on its standard input; its output.
std::string pipeThrough(const std::string& command, const std::string& input) {
    const fs::path in = folder / "pipe-in.txt", out = folder / "pipe-out.txt";
    std::ofstream(in, std::ios::binary) << input;
    const std::string line = command + " < " + in.string() + " > " + out.string() + " 2>/dev/null";
    if (std::system(line.c_str()) != 0) return {};
    return readText(out.string());
}

bool known(const std::string& word) { return lookupWord(spellerWord(upper(word))).found; }

// ---- false alarms ----

// The words of a text as the checker takes them: letters and apostrophes,
// a letter first, closing apostrophes and a possessive 's left off.
std::vector<std::string> proseWords(const std::string& text) {
    std::vector<std::string> words;
    std::string w;
    auto flush = [&] {
        while (!w.empty() && w.back() == '\'') w.pop_back();
        if (w.size() > 2 && (w.compare(w.size() - 2, 2, "'s") == 0 || w.compare(w.size() - 2, 2, "'S") == 0))
            w.resize(w.size() - 2);
        if (!w.empty()) words.push_back(w);
        w.clear();
    };
    for (char c : text) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (letter || (c == '\'' && !w.empty())) {
            w.push_back(c);
        } else {
            flush();
        }
    }
    flush();
    return words;
}

void listFlagged(const char* who, const std::map<std::string, int>& flagged, size_t words) {
    int total = 0;
    std::vector<std::pair<int, std::string>> byCount;
    for (const auto& [w, n] : flagged) {
        total += n;
        byCount.emplace_back(-n, w);
    }
    std::sort(byCount.begin(), byCount.end());
    std::printf("  %-9s %6.1f flagged per 1,000 words (%d of %zu, %zu different)\n", who,
                1000.0 * total / static_cast<double>(words), total, words, flagged.size());
    std::printf("    ");
    size_t column = 4;
    for (size_t i = 0; i < byCount.size(); ++i) {
        const std::string item = byCount[i].second + " " + std::to_string(-byCount[i].first) + (i + 1 < byCount.size() ? ", " : "");
        if (column + item.size() > 118) {
            std::printf("\n    ");
            column = 4;
        }
        std::printf("%s", item.c_str());
        column += item.size();
    }
    std::printf("\n");
}

void falseAlarms() {
    std::string text;
    size_t files = 0;
    for (const char* name : PROSE_FILES) {
        const std::string t = readText(std::string(FORTUNES) + "/" + name);
        files += t.empty() ? 0 : 1;
        text += t;
    }
    std::printf("== false alarms on real prose: %zu fortune files, %zu KB\n", files, text.size() / 1024);
    if (files == 0) {
        std::printf("  no texts (Debian packages fortunes and fortunes-min), skipped\n");
        return;
    }
    const std::vector<std::string> words = proseWords(text);
    std::map<std::string, int> ours;
    for (const std::string& w : words) {
        if (!known(w)) ++ours[upper(w)];
    }
    listFlagged("Quillon", ours, words.size());
    if (!installed("hunspell")) {
        std::printf("  hunspell not installed, skipped\n");
        return;
    }
    std::set<std::string> distinct(words.begin(), words.end());
    std::string input;
    for (const std::string& w : distinct) input += w + "\n";
    std::set<std::string> rejected;
    std::istringstream out(pipeThrough("hunspell -d en_US -l", input));
    for (std::string line; std::getline(out, line);) rejected.insert(line);
    std::map<std::string, int> theirs;
    for (const std::string& w : words) {
        if (rejected.count(w) > 0) ++theirs[w];
    }
    listFlagged("hunspell", theirs, words.size());
}

// ---- suggestions ----

struct Misspelling {
    std::string wrong, right;
};

// The words of SCOWL's lists of these categories, sizes 10 to `largest`.
std::set<std::string> scowlWords(std::initializer_list<const char*> categories, int largest) {
    std::set<std::string> words;
    for (const char* size : {"10", "20", "35", "40", "50", "55", "60"}) {
        if (std::atoi(size) > largest) break;
        for (const char* category : categories) {
            for (const char* region : {"english", "american"}) {
                std::istringstream in(readText(std::string(SCOWL) + "/" + region + "-" + category + "." + size));
                for (std::string w; std::getline(in, w);) words.insert(upper(w));
            }
        }
    }
    return words;
}

// codespell's pairs of one correction, both plain words of 4 letters or
// more, whose correction is an ordinary word of SCOWL up to size 50 and
// whose misspelling no SCOWL list up to size 60 holds: so the sample is the
// same whatever the dictionary under test. Every k-th, from the first or
// (held out) from halfway to the second.
std::vector<Misspelling> misspellings(bool heldOut) {
    static const std::set<std::string> rights = scowlWords({"words"}, 50);
    static const std::set<std::string> words =
        scowlWords({"words", "contractions", "upper", "proper-names", "abbreviations"}, 60);
    std::vector<Misspelling> all;
    std::istringstream in(readText(CODESPELL));
    for (std::string line; std::getline(in, line);) {
        const size_t arrow = line.find("->");
        if (arrow == std::string::npos || line.find(',') != std::string::npos) continue;
        const std::string wrong = line.substr(0, arrow), right = line.substr(arrow + 2);
        auto plain = [](const std::string& w) {
            return w.size() >= 4 && std::all_of(w.begin(), w.end(), [](char c) { return c >= 'a' && c <= 'z'; });
        };
        if (!plain(wrong) || !plain(right) || words.count(upper(wrong)) > 0 || rights.count(upper(right)) == 0) continue;
        all.push_back(Misspelling{wrong, right});
    }
    std::vector<Misspelling> sample;
    const size_t step = std::max<size_t>(1, all.size() / SAMPLE);
    for (size_t i = heldOut ? step / 2 : 0; i < all.size() && sample.size() < SAMPLE; i += step) sample.push_back(all[i]);
    return sample;
}

struct Score {
    int first = 0, top8 = 0, none = 0;
    std::vector<std::string> missed;
    void add(const Misspelling& m, const std::vector<std::string>& list) {
        const std::string right = upper(m.right);
        size_t at = list.size();
        for (size_t i = 0; i < list.size() && i < 8; ++i) {
            if (upper(list[i]) == right) {
                at = i;
                break;
            }
        }
        first += at == 0;
        top8 += at < list.size();
        none += list.empty();
        if (at == list.size()) missed.push_back(m.wrong + ">" + m.right);
    }
    void print(const char* who, size_t n) const {
        std::printf("  %-9s first %3d (%5.1f %%), in the first 8 %3d (%5.1f %%), no suggestion %3d\n", who, first,
                    100.0 * first / static_cast<double>(n), top8, 100.0 * top8 / static_cast<double>(n), none);
    }
};

// The suggestions of an ispell pipe (hunspell -a, aspell -a) for each word.
std::vector<std::vector<std::string>> pipeSuggestions(const std::string& command, const std::vector<Misspelling>& set) {
    std::string input = "!\n";  // terse mode: nothing for correct words
    for (const Misspelling& m : set) input += "^" + m.wrong + "\n";
    std::istringstream out(pipeThrough(command, input));
    std::vector<std::vector<std::string>> lists;
    std::string line;
    std::getline(out, line);  // the banner
    std::vector<std::string> current;
    bool any = false;
    while (std::getline(out, line)) {
        if (line.empty()) {
            lists.push_back(current);
            current.clear();
            any = false;
            continue;
        }
        if (any) continue;
        any = true;
        if (line[0] != '&') continue;
        const size_t colon = line.find(": ");
        std::istringstream words(colon == std::string::npos ? std::string() : line.substr(colon + 2));
        for (std::string w; std::getline(words, w, ',');) {
            while (!w.empty() && w.front() == ' ') w.erase(w.begin());
            current.push_back(w);
        }
    }
    return lists;
}

void suggestionSet(const char* name, const std::vector<Misspelling>& set) {
    std::printf("== suggestions, %s: %zu real misspellings (codespell's list)\n", name, set.size());
    if (set.empty()) {
        std::printf("  no list (Debian package codespell), skipped\n");
        return;
    }
    std::vector<std::string> missed;
    // The designed scan alone (what the dialog showed before the near
    // words), then the whole list.
    for (const bool whole : {false, true}) {
        auto suggest = [&](const Misspelling& m) {
            const SpellerWord key = spellerWord(upper(m.wrong));
            (void)(whole ? generateSuggestions(key) : scanSuggestions(key));
        };
        Score ours;
        for (const Misspelling& m : set) {
            suggest(m);
            std::vector<std::string> list;
            for (uint8_t i = 0; i < suggestionList.count; ++i) list.emplace_back(suggestionWord(i));
            ours.add(m, list);
        }
        double best = 1e30;
        for (int run = 0; run < 3; ++run) {
            const Clock::time_point start = Clock::now();
            for (const Misspelling& m : set) suggest(m);
            best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        ours.print(whole ? "Quillon" : "the scan", set.size());
        std::printf("            %.3f ms a word for the %s (best of 3)\n", best / static_cast<double>(set.size()),
                    whole ? "whole list" : "scan alone");
        if (whole) missed = ours.missed;
    }
    struct Peer {
        const char* who;
        const char* program;
        const char* command;
    };
    for (const Peer& p : {Peer{"hunspell", "hunspell", "hunspell -d en_US -a"},
                          Peer{"aspell", "aspell", "aspell --lang=en_US -a"}}) {
        if (!installed(p.program)) {
            std::printf("  %-9s not installed, skipped\n", p.who);
            continue;
        }
        const auto lists = pipeSuggestions(p.command, set);
        if (lists.size() != set.size()) {
            std::printf("  %-9s answered %zu of %zu words, skipped\n", p.who, lists.size(), set.size());
            continue;
        }
        Score theirs;
        for (size_t i = 0; i < set.size(); ++i) theirs.add(set[i], lists[i]);
        theirs.print(p.who, set.size());
    }
    std::printf("  Quillon misses:");
    for (const std::string& m : missed) std::printf(" %s", m.c_str());
    std::printf("\n");
}

void firstSuggestionTime() {
    // The first list after the dictionary is read builds the table of
    // every word; the lists after it use the table.
    closeSpellerFiles();
    resetDictionary();
    if (initialiseSpeller() != 0) return;
    const Clock::time_point start = Clock::now();
    (void)generateSuggestions(spellerWord("ALOGIRTHM"));
    std::printf("  the first list after start-up: %.2f ms (the table of every word built)\n",
                std::chrono::duration<double, std::milli>(Clock::now() - start).count());
}

// ---- thesaurus coverage ----

void thesaurusCoverage() {
    std::printf("== thesaurus coverage: SCOWL words the source thesaurus has, with a list in THES.QLN\n");
    const std::string source = readText(MYTHES);
    if (source.empty()) {
        std::printf("  no source thesaurus (Debian package mythes-en-us), skipped\n");
        return;
    }
    std::set<std::string> headwords;
    std::istringstream in(source);
    for (std::string line; std::getline(in, line);) {
        const size_t bar = line.find('|');
        if (bar == std::string::npos || line[0] == '(' || line[0] == '-') continue;
        headwords.insert(upper(line.substr(0, bar)));
    }
    size_t lists = 0, entries = 0, longest = 0;
    std::set<std::string> seen;
    for (const char* size : {"10", "20", "35", "50"}) {
        size_t has = 0, covered = 0;
        std::vector<std::string> missing;
        for (const char* region : {"english", "american"}) {
            std::istringstream words(readText(std::string(SCOWL) + "/" + region + "-words." + size));
            for (std::string w; std::getline(words, w);) {
                const std::string key = upper(w);
                if (headwords.count(key) == 0 || !seen.insert(key).second) continue;
                ++has;
                uint16_t ordinal = 0;
                if (findInMainDictionary(spellerWord(key), ordinal) &&
                    lookUpSynonyms(ordinal) == ThesaurusStatus::FOUND) {
                    ++covered;
                    ++lists;
                    entries += thesaurusLookup.count;
                    longest = std::max<size_t>(longest, thesaurusLookup.count);
                } else if (missing.size() < 12) {
                    missing.push_back(w);
                }
            }
        }
        std::printf("  size %-3s %5zu of %5zu (%5.1f %%) have a list;", size, covered, has,
                    has == 0 ? 0.0 : 100.0 * covered / static_cast<double>(has));
        std::printf(" without:");
        for (const std::string& w : missing) std::printf(" %s", w.c_str());
        std::printf("\n");
    }
    std::printf("  their lists: %.1f synonyms on average, the longest %zu\n",
                lists == 0 ? 0.0 : static_cast<double>(entries) / static_cast<double>(lists), longest);
}

}  // namespace

int main(int argc, char** argv) {
    // Another pair (an older build's, say) may be named: DICT.QLN THES.QLN.
    const std::string dict = argc > 2 ? argv[1] : QLN_BENCH_DICT;
    const std::string thes = argc > 2 ? argv[2] : QLN_BENCH_THES;
    host::useBackend(&backend);
    std::random_device random;
    folder = fs::temp_directory_path() / ("qln-language-bench-" + std::to_string(random()));
    fs::create_directories(folder);
    fs::copy_file(dict, folder / "DICT.QLN");
    fs::copy_file(thes, folder / "THES.QLN");
    host::resetDosFiles();
    resetFiles();
    host::mapDrive(2, folder.string());
    if (!host::selectDrive(2)) {
        std::fprintf(stderr, "language_bench: cannot use %s\n", folder.c_str());
        return 1;
    }
    resetBufferRecords();
    if (initialiseSpeller() != 0) {
        std::fprintf(stderr, "language_bench: the dictionary did not start\n");
        return 1;
    }
    falseAlarms();
    firstSuggestionTime();
    suggestionSet("the tuning sample", misspellings(false));
    suggestionSet("the held-out sample", misspellings(true));
    thesaurusCoverage();

    closeSpellerFiles();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return 0;
}
