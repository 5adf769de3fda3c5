// Writes the seed inputs of the dictionary fuzz target into a folder: small
// dictionaries built by the supplied encoder, in memory and on disk, with and
// without additions (the input format is described in dictionary_fuzz.cpp).
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "dictencoder.h"

namespace {

// False means either a dictionary too big for the header or a failed open or write; a stream that
// did not open ignores the writes, so the final check catches it.
bool writeSeed(const std::string& path, uint8_t mode, const std::vector<uint8_t>& dictionary,
               const std::string& additions) {
    // The size field has two bytes: 65536 would be stored as 0, and the target would read the
    // whole dictionary as additions.
    if (dictionary.size() > 0xFFFF) {
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // Low byte first, as the target reassembles it: size 0x0123 is stored as 23 01.
    const uint8_t head[] = {mode, static_cast<uint8_t>(dictionary.size()),
                            static_cast<uint8_t>(dictionary.size() >> 8)};
    out.write(reinterpret_cast<const char*>(head), sizeof head);
    out.write(reinterpret_cast<const char*>(dictionary.data()), static_cast<std::streamsize>(dictionary.size()));
    out << additions;
    // Flushing first lets errors on still-buffered bytes count in the result.
    return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: dictionary_seeds FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    const std::vector<std::vector<std::string>> lists = {
        {"ABLE", "ACHE", "ACHED", "ACHES", "ACHING", "BOOK", "BOOKED", "BOOKING", "BOOKS", "DON'T", "ZEBRA"},
        {"A", "AZURE", "B", "BAD", "BADGE", "I", "MIDDLE", "MIDDLES", "O'CLOCK", "ZYGOTE", "ZYGOTES"},
    };
    int seed = 0;
    for (const std::vector<std::string>& list : lists) {
        for (size_t stride : {size_t{1}, size_t{3}}) {
            std::vector<uint8_t> file;
            DictionaryStatistics stats;
            std::string error;
            EncoderOptions options;
            options.anchorStride = stride;
            if (!encodeDictionary(list, file, stats, error, options)) {
                std::fprintf(stderr, "dictionary_seeds: %s\n", error.c_str());
                return 1;
            }
            // With bit 1 clear the target creates no UPDATE.QLN, but still takes lookup keys from
            // the additions bytes.
            for (uint8_t mode = 0; mode < 4; ++mode) {
                // The number runs on across all loops: 2 lists x 2 strides x 4 modes give seed-0
                // to seed-15. The folder must already exist.
                const std::string path = folder + "/seed-" + std::to_string(seed++);
                if (!writeSeed(path, mode, file, "QUILLON\r\nabacus\r\nZZ\r\n\x1A")) {
                    std::fprintf(stderr, "dictionary_seeds: cannot write %s\n", path.c_str());
                    return 1;
                }
            }
        }
    }
    return 0;
}
