// mkdict: builds DICT.QLN.
//
//   mkdict --scowl DIR --out DICT.QLN [--list WORDS.TXT]
//       the supplied dictionary from the SCOWL lists in DIR (American
//       spelling, sizes 10 to 50): each list is taken whole, in order of size,
//       as long as the words still fit 16-bit ordinals
//   mkdict --words FILE --out DICT.QLN [--list WORDS.TXT] [--anchor-stride N]
//       a dictionary of the words in FILE (one a line)
//
// --list writes the words as they were encoded, one a line, in ordinal order.
// The output depends only on the input lists, so builds are reproducible.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "dictencoder.h"

namespace {

constexpr const char* SCOWL_SIZES[] = {"10", "20", "35", "40", "50"};
constexpr const char* SCOWL_CATEGORIES[] = {"words", "contractions", "upper", "proper-names", "abbreviations"};
constexpr const char* SCOWL_REGIONS[] = {"english", "american"};

bool readLines(const std::string& path, std::vector<std::string>& lines) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return true;
}

bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

bool writeList(const std::string& path, const std::vector<std::string>& words) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const std::string& w : words) {
        out << w << '\n';
    }
    return static_cast<bool>(out.flush());
}

// Takes the SCOWL lists whole, smallest sizes first, skipping any list that
// would take the dictionary past 65,535 words.
bool scowlWords(const std::string& dir, std::vector<std::string>& words) {
    std::set<std::string> chosen;
    int listsRead = 0;
    for (const char* size : SCOWL_SIZES) {
        for (const char* category : SCOWL_CATEGORIES) {
            for (const char* region : SCOWL_REGIONS) {
                const std::string name = std::string(region) + "-" + category + "." + size;
                std::vector<std::string> lines;
                if (!readLines(dir + "/" + name, lines)) {
                    continue;
                }
                ++listsRead;
                std::set<std::string> merged = chosen;
                for (const std::string& w : normaliseWordList(lines)) {
                    merged.insert(w);
                }
                if (merged.size() > MAX_DICTIONARY_WORDS) {
                    std::printf("mkdict: %-32s skipped (%zu words would not fit)\n", name.c_str(), merged.size());
                    continue;
                }
                std::printf("mkdict: %-32s %6zu words in all\n", name.c_str(), merged.size());
                chosen.swap(merged);
            }
        }
    }
    if (listsRead == 0) {
        std::fprintf(stderr, "mkdict: no SCOWL word lists in %s (install the Debian package scowl)\n", dir.c_str());
        return false;
    }
    words.assign(chosen.begin(), chosen.end());
    return true;
}

int usage() {
    std::fprintf(stderr,
                 "usage: mkdict --scowl DIR --out FILE [--list FILE]\n"
                 "       mkdict --words FILE --out FILE [--list FILE] [--anchor-stride N]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string scowlDir, wordsFile, outFile, listFile;
    EncoderOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) {
            return usage();
        }
        const std::string value = argv[++i];
        if (arg == "--scowl") {
            scowlDir = value;
        } else if (arg == "--words") {
            wordsFile = value;
        } else if (arg == "--out") {
            outFile = value;
        } else if (arg == "--list") {
            listFile = value;
        } else if (arg == "--anchor-stride") {
            options.anchorStride = std::strtoul(value.c_str(), nullptr, 10);
        } else {
            return usage();
        }
    }
    if (outFile.empty() || scowlDir.empty() == wordsFile.empty()) {
        return usage();
    }

    const auto start = std::chrono::steady_clock::now();
    std::vector<std::string> words;
    if (!scowlDir.empty()) {
        if (!scowlWords(scowlDir, words)) {
            return 1;
        }
    } else {
        std::vector<std::string> lines;
        if (!readLines(wordsFile, lines)) {
            std::fprintf(stderr, "mkdict: cannot read %s\n", wordsFile.c_str());
            return 1;
        }
        words = normaliseWordList(lines);
    }

    std::vector<uint8_t> file;
    DictionaryStatistics stats;
    std::string error;
    if (!encodeDictionary(words, file, stats, error, options)) {
        std::fprintf(stderr, "mkdict: %s\n", error.c_str());
        return 1;
    }
    if (!writeBytes(outFile, file) || (!listFile.empty() && !writeList(listFile, words))) {
        std::fprintf(stderr, "mkdict: cannot write %s\n", outFile.c_str());
        return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "mkdict: %s: %zu words in %zu sections, %zu bytes (%.2f bytes a word), %zu implicit suffix words,\n"
        "mkdict:   %zu anchors every %zu words (%zu of %d anchor bytes), built in %.3f s\n",
        outFile.c_str(), stats.words, stats.sections, stats.fileBytes,
        static_cast<double>(stats.fileBytes) / static_cast<double>(stats.words), stats.implicitSuffixWords,
        stats.anchors, stats.anchorStride, stats.anchorBytes, ANCHOR_DATA_CAPACITY, seconds);
    return 0;
}
