/*
 * Scans the JSON text for its word and count keys in turn, without a full parse, and reduces each
 * count to a power of two for ranking.
 */
#include "wordfrequencies.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

bool readFrequencies(const std::string& path, std::map<std::string, uint64_t>& counts) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    static const std::string WORD_KEY = "\"word\"", COUNT_KEY = "\"count\"";
    for (size_t at = text.find(WORD_KEY); at != std::string::npos; at = text.find(WORD_KEY, at)) {
        // A failed find gives npos, and a search from npos fails too, so a missing colon or quote
        // carries through to the one test below.
        const size_t open = text.find('"', text.find(':', at + WORD_KEY.size()));
        const size_t close = open == std::string::npos ? open : text.find('"', open + 1);
        const size_t count = close == std::string::npos ? close : text.find(COUNT_KEY, close);
        if (count == std::string::npos) break;
        std::string word = text.substr(open + 1, close - open - 1);
        for (char& c : word) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        const size_t digits = text.find_first_of("0123456789", text.find(':', count + COUNT_KEY.size()));
        if (digits == std::string::npos) break;
        counts[word] += std::strtoull(text.c_str() + digits, nullptr, 10);
        // Moves past this entry; otherwise the next search would find the same key forever.
        at = digits;
    }
    // Entries read before a broken one stay in the map and still count as success.
    return !counts.empty();
}

int usageClass(uint64_t count) {
    int magnitude = 0;
    // Halves down to 1, rounding down: 1000 takes 9 steps, while 0 and 1 take none.
    while (count > 1) {
        count >>= 1;
        ++magnitude;
    }
    return magnitude;
}

int usageClass(const std::map<std::string, uint64_t>& counts, const std::string& word) {
    const auto c = counts.find(word);
    return c == counts.end() ? 0 : usageClass(c->second);
}
