// Writes the seed inputs of the thesaurus fuzz target into a folder: small
// thesauri built by the supplied encoder over the fuzz target's dictionary,
// with large and small blocks, spelled words and groups of every kind.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "thesaurus_fuzz_words.h"
#include "thesencoder.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: thesaurus_seeds FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    const std::vector<ThesaurusHeadword> headwords = {
        {"HAPPY", {{PART_ADJECTIVE, {"GLAD", "JOLLY", "CHEERFUL", "IN LUCK", "BRIGHT"}}}},
        {"GLAD", {{PART_ADJECTIVE, {"HAPPY", "CHEERFUL"}}}},
        {"RUN", {{PART_NOUN, {"RACE", "SPRINT"}}, {PART_VERB, {"SPRINT", "RACE"}}, {PART_NONE, {"RUN AROUND"}}}},
        {"SPRINT", {{PART_VERB, {"RUN", "RACE"}}}},
    };
    int seed = 0;
    for (size_t blockRecords : {size_t{0}, size_t{1}, size_t{3}}) {
        std::vector<uint8_t> file;
        ThesaurusStatistics statistics;
        std::string error;
        if (!encodeThesaurus(THESAURUS_FUZZ_WORDS, headwords, file, statistics, error,
                             ThesaurusEncoderOptions{blockRecords})) {
            std::fprintf(stderr, "thesaurus_seeds: %s\n", error.c_str());
            return 1;
        }
        std::ofstream out(folder + "/seed-" + std::to_string(seed++), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        if (!out.flush()) return 1;
    }
    return 0;
}
