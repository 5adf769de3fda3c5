// Builds DICT.QLN from a word list: the header with the letter index and the
// code table, the nibble-coded word stream with prefix drops and the implicit
// "S"/"ING" suffix words, and the anchor section. Used by mkdict, and by the
// tests, benchmarks and fuzz seeds, which build small dictionaries the same way.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "speller/dictionary_format.h"

struct DictionaryStatistics {
    size_t words = 0;
    size_t sections = 0;
    size_t anchors = 0;
    size_t anchorBytes = 0;   // bytes the anchors take in the reader's table
    size_t anchorStride = 0;  // words from one anchor to the next
    size_t streamNibbles = 0;
    size_t implicitSuffixWords = 0;
    size_t fileBytes = 0;
};

struct EncoderOptions {
    size_t maxAnchors = MAX_ANCHORS;
    size_t maxAnchorBytes = ANCHOR_DATA_CAPACITY;
    size_t anchorStride = 0;  // 0: the smallest stride whose anchors fit
    std::string title = "QUILLON MAIN DICTIONARY";
};

// Turns the lines of raw word lists into dictionary words: upper case, only
// letters and apostrophes, beginning with a letter (a leading apostrophe is
// never part of a checked word), at most MAX_WORD_LETTERS, no possessive forms
// (a checked word loses a final 's or ' before it is looked up), sorted in
// byte order without duplicates.
std::vector<std::string> normaliseWordList(const std::vector<std::string>& lines);

// Words must already be normalised (strictly ascending, A-Z and apostrophe,
// first a letter, 1..MAX_WORD_LETTERS long), at most MAX_DICTIONARY_WORDS of
// them. On failure `error` says why and `file` is left empty.
[[nodiscard]] bool encodeDictionary(const std::vector<std::string>& words, std::vector<uint8_t>& file,
                                    DictionaryStatistics& statistics, std::string& error,
                                    const EncoderOptions& options = {});

// Appends nibbles to a byte vector, high nibble first; positions count
// nibbles from the start of the vector.
class NibbleWriter {
public:
    explicit NibbleWriter(std::vector<uint8_t>& bytes) : bytes_(bytes), nibbles_(2 * bytes.size()) {}
    void put(uint8_t nibble);
    // Puts the code of table index `index` (0..63): one 15 per 15, then the rest.
    void putIndex(unsigned index);
    uint32_t position() const { return static_cast<uint32_t>(nibbles_); }

private:
    std::vector<uint8_t>& bytes_;
    size_t nibbles_;
};

// Little-endian stores into a byte vector that is long enough.
void storeU16(std::vector<uint8_t>& bytes, size_t offset, uint16_t value);
void storeU32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value);
