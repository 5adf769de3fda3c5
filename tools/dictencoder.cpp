/*
 * Turns a sorted word list into the dictionary file: a header, a stream of nibble codes, and
 * anchors from which reading can start in mid-stream. Each word is planned as a drop count and the
 * letters that differ from the word before; frequent symbols get short codes, and NibbleWriter
 * packs them. Plan and code table depend on each other, so encodeDictionary works them out in
 * turn. The position noted for each symbol then feeds the letter index and the anchors, which is
 * why both come after the stream. Words must be upper-case and strictly ascending, the form
 * normaliseWordList produces.
 */
#include "dictencoder.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace {

bool isDictionaryLetter(unsigned char c) { return c >= 'A' && c <= 'Z'; }

// How a word is written after the one before it.
struct WordCoding {
    uint8_t drop = 0;
    size_t keep = 0;       // letters kept from the previous word
    bool implicit = false;  // nothing appended: the reader adds "S" or "ING"
};

using SymbolCosts = std::array<unsigned, 256>;  // nibbles per symbol

// The drop count alone decides the ending, so encoder and reader have to agree on ING_DROP.
const char* impliedSuffix(uint8_t drop) { return drop == ING_DROP ? "ING" : "S"; }

// The cheapest drop count for `word` after `previous` under the given costs.
// Ties go to the larger kept part, so the choice never depends on table order.
WordCoding chooseCoding(const std::string& previous, const std::string& word, const SymbolCosts& cost) {
    size_t common = 0;
    while (common < previous.size() && common < word.size() && previous[common] == word[common]) {
        ++common;
    }
    WordCoding best;
    unsigned bestCost = ~0u;
    // Goes from the whole common part down to 0, because dropping more and spelling letters again
    // can cost less when those symbols are cheaper. The decrement in the test lets the body see 0
    // although keep is unsigned.
    for (size_t keep = common + 1; keep-- > 0;) {
        const size_t drop = previous.size() - keep;
        // The drop grows as keep shrinks, and RESTART_DROP marks a word spelled in full, so no
        // later candidate can be used.
        if (drop >= RESTART_DROP) {
            break;
        }
        // In ascending order a word is no prefix of the one before, so something is left to add.
        // That frees an empty ending to stand for the implied suffix.
        const std::string added = word.substr(keep);
        // After MAKE, MAKING keeps 3 letters, drops 1 and adds ING: implicit if 1 is ING_DROP,
        // spelled out otherwise.
        WordCoding coding{static_cast<uint8_t>(drop), keep, added == impliedSuffix(static_cast<uint8_t>(drop))};
        unsigned total = cost[drop];
        if (!coding.implicit) {
            for (unsigned char c : added) {
                total += cost[c];
            }
        }
        if (total < bestCost) {
            bestCost = total;
            best = coding;
        }
    }
    return best;
}

// The symbols of the whole stream, word by word, under the given costs.
struct StreamPlan {
    std::vector<uint8_t> symbols;
    std::vector<size_t> wordStart;  // index into symbols of each word's drop symbol
    size_t implicitWords = 0;
};

StreamPlan planStream(const std::vector<std::string>& words, const SymbolCosts& cost) {
    StreamPlan plan;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        plan.wordStart.push_back(plan.symbols.size());
        // Every section starts spelled in full, so that decoding may begin there.
        if (i == 0 || words[i - 1][0] != word[0]) {
            plan.symbols.push_back(RESTART_DROP);
            plan.symbols.insert(plan.symbols.end(), word.begin(), word.end());
            continue;
        }
        const WordCoding coding = chooseCoding(words[i - 1], word, cost);
        plan.symbols.push_back(coding.drop);
        if (coding.implicit) {
            ++plan.implicitWords;
        } else {
            // No length is written; the next drop symbol or the end symbol shows where the letters
            // stop.
            plan.symbols.insert(plan.symbols.end(), word.begin() + static_cast<long>(coding.keep), word.end());
        }
    }
    plan.symbols.push_back(END_SYMBOL);
    return plan;
}

// The most frequent symbols get the shortest codes: index i costs i / 15 + 1
// nibbles. Unused slots repeat END_SYMBOL, so a damaged stream that reaches
// one simply ends.
std::array<uint8_t, CODE_TABLE_SIZE> codeTableFor(const std::vector<uint8_t>& symbols, bool& fits) {
    std::array<size_t, 256> frequency{};
    for (uint8_t s : symbols) {
        ++frequency[s];
    }
    std::vector<uint8_t> used;
    for (unsigned s = 0; s < 256; ++s) {
        if (frequency[s] != 0) {
            used.push_back(static_cast<uint8_t>(s));
        }
    }
    // used is in symbol order and a stable sort leaves ties that way, so the same words give the
    // same table.
    std::stable_sort(used.begin(), used.end(),
                     [&](uint8_t a, uint8_t b) { return frequency[a] > frequency[b]; });
    std::array<uint8_t, CODE_TABLE_SIZE> table;
    table.fill(END_SYMBOL);
    fits = used.size() <= table.size();
    for (size_t i = 0; i < used.size() && i < table.size(); ++i) {
        table[i] = used[i];
    }
    return table;
}

SymbolCosts costsOf(const std::array<uint8_t, CODE_TABLE_SIZE>& table) {
    SymbolCosts cost;
    cost.fill(MAX_ESCAPES + 2);  // dearer than any coded symbol
    // Runs from the back so that a symbol in several slots keeps the cost of its lowest one, as
    // END_SYMBOL must when it also fills the unused slots. Index 14 costs 1 nibble, 15 costs 2 and
    // 30 costs 3.
    for (size_t i = table.size(); i-- > 0;) {
        cost[table[i]] = static_cast<unsigned>(i / NIBBLE_ESCAPE + 1);
    }
    return cost;
}

bool checkWords(const std::vector<std::string>& words, std::string& error) {
    if (words.empty()) {
        error = "the word list is empty";
        return false;
    }
    if (words.size() > MAX_DICTIONARY_WORDS) {
        error = "more than 65535 words: ordinals are 16-bit";
        return false;
    }
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i];
        bool ok = !w.empty() && w.size() <= MAX_WORD_LETTERS && isDictionaryLetter(static_cast<unsigned char>(w[0]));
        for (unsigned char c : w) {
            ok = ok && (isDictionaryLetter(c) || c == '\'');
        }
        if (!ok) {
            error = "not a dictionary word: \"" + w + "\"";
            return false;
        }
        // Strict order also rules out duplicates. chooseCoding relies on it, and so does the
        // letter index, where each initial must form one unbroken run.
        if (i > 0 && !(words[i - 1] < w)) {
            error = "words not strictly ascending at \"" + w + "\"";
            return false;
        }
    }
    return true;
}

// The 1 is the space after the word. The sum has to stay in step with the bytes encodeDictionary
// appends for each anchor.
size_t anchorEntryBytes(const std::string& word) { return 1 + word.size() + ANCHOR_PAYLOAD_SIZE; }

// Counts anchors on words 0, stride, 2 x stride and so on: 10 words at stride 3 give 4. stride
// must not be 0. The totals of the last call go into the statistics.
bool anchorsFit(const std::vector<std::string>& words, size_t stride, const EncoderOptions& options,
                size_t& count, size_t& bytes) {
    count = 0;
    bytes = 0;
    for (size_t i = 0; i < words.size(); i += stride) {
        ++count;
        bytes += anchorEntryBytes(words[i]);
    }
    return count <= options.maxAnchors && bytes <= options.maxAnchorBytes;
}

}  // namespace

// The first nibble of a pair takes the high half of a new byte, the second the low half: 3 then 10
// give 0x3A. After an odd number the last low half stays 0.
void NibbleWriter::put(uint8_t nibble) {
    if (nibbles_ % 2 == 0) {
        bytes_.push_back(static_cast<uint8_t>(nibble << 4));
    } else {
        bytes_.back() = static_cast<uint8_t>(bytes_.back() | (nibble & 0x0F));
    }
    ++nibbles_;
}

// Each escape nibble adds 15 and the first smaller one ends the number: 37 is written 15, 15, 7,
// and 15 itself as 15, 0.
void NibbleWriter::putIndex(unsigned index) {
    for (; index >= NIBBLE_ESCAPE; index -= NIBBLE_ESCAPE) {
        put(NIBBLE_ESCAPE);
    }
    put(static_cast<uint8_t>(index));
}

void storeU16(std::vector<uint8_t>& bytes, size_t offset, uint16_t value) {
    bytes.at(offset) = static_cast<uint8_t>(value);
    bytes.at(offset + 1) = static_cast<uint8_t>(value >> 8);
}

void storeU32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
    storeU16(bytes, offset, static_cast<uint16_t>(value));
    storeU16(bytes, offset + 2, static_cast<uint16_t>(value >> 16));
}

std::vector<std::string> normaliseWordList(const std::vector<std::string>& lines) {
    std::vector<std::string> words;
    for (std::string line : lines) {
        // Trims the end alone; a line with a leading space fails the letter check and is left out.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
            line.pop_back();
        }
        if (line.empty() || line.size() > MAX_WORD_LETTERS) {
            continue;
        }
        bool ok = true;
        for (char& c : line) {
            if (c >= 'a' && c <= 'z') {
                c = static_cast<char>(c - 'a' + 'A');
            }
            ok = ok && (isDictionaryLetter(static_cast<unsigned char>(c)) || c == '\'');
        }
        const size_t n = line.size();
        // Leaves out DOG'S and DOGS' but keeps CAN'T.
        const bool possessive = line[n - 1] == '\'' || (n >= 2 && line[n - 2] == '\'' && line[n - 1] == 'S');
        if (ok && !possessive && isDictionaryLetter(static_cast<unsigned char>(line[0]))) {
            words.push_back(line);
        }
    }
    std::sort(words.begin(), words.end());
    // unique removes neighbours only, so it needs the sort; Cat and CAT are the same word by now.
    words.erase(std::unique(words.begin(), words.end()), words.end());
    return words;
}

bool encodeDictionary(const std::vector<std::string>& words, std::vector<uint8_t>& file,
                      DictionaryStatistics& statistics, std::string& error, const EncoderOptions& options) {
    // Emptied first and filled at the very end, so a failure returns an empty file.
    file.clear();
    statistics = DictionaryStatistics{};
    if (!checkWords(words, error)) {
        return false;
    }

    // Choose the codings and the code table together: plan with uniform costs,
    // take the table from the symbol frequencies, and plan again under it.
    SymbolCosts cost;
    cost.fill(1);
    StreamPlan plan;
    std::array<uint8_t, CODE_TABLE_SIZE> table{};
    bool tableFits = false;
    // Each round plans under the costs of the last table and builds a new one from that plan's own
    // symbols. The plan and table kept come from the same round, so every symbol in the stream has
    // a code.
    for (int round = 0; round < 3; ++round) {
        plan = planStream(words, cost);
        table = codeTableFor(plan.symbols, tableFits);
        if (!tableFits) {
            error = "more than 64 different symbols";
            return false;
        }
        cost = costsOf(table);
    }
    std::array<int, 256> indexOf;
    indexOf.fill(-1);
    // The lowest slot wins here too, matching the cost the plan was made with.
    for (size_t i = table.size(); i-- > 0;) {
        indexOf[table[i]] = static_cast<int>(i);
    }

    std::vector<uint8_t> bytes(DICT_HEADER_SIZE, 0);
    NibbleWriter writer(bytes);
    std::vector<uint32_t> symbolPosition(plan.symbols.size());
    for (size_t i = 0; i < plan.symbols.size(); ++i) {
        symbolPosition[i] = writer.position();
        writer.putIndex(static_cast<unsigned>(indexOf[plan.symbols[i]]));
    }
    if (writer.position() > MAX_NIBBLE_POSITION) {
        error = "the word stream is too long for 24-bit anchor positions";
        return false;
    }

    // Letter index: one section per initial letter, in stream order.
    size_t sections = 0;
    for (size_t i = 0; i < words.size(); ++i) {
        // The same test as in planStream, so a section start points at a RESTART_DROP.
        if (i == 0 || words[i - 1][0] != words[i][0]) {
            if (sections == LETTER_SECTION_COUNT) {
                error = "more than 32 letter sections";
                return false;
            }
            bytes[DICT_LETTERS_OFFSET + sections] = static_cast<uint8_t>(words[i][0]);
            storeU32(bytes, DICT_SECTION_STARTS_OFFSET + 4 * sections, symbolPosition[plan.wordStart[i]]);
            ++sections;
        }
    }
    for (size_t s = sections; s < LETTER_SECTION_COUNT; ++s) {
        bytes[DICT_LETTERS_OFFSET + s] = NO_LETTER;
    }
    std::copy(table.begin(), table.end(), bytes.begin() + DICT_CODE_TABLE_OFFSET);
    // At most 63 characters, which with the end byte make 64.
    const size_t titleLength = std::min<size_t>(options.title.size(), 0x3F);
    std::copy_n(options.title.begin(), titleLength, bytes.begin());
    bytes[titleLength] = TEXT_END_BYTE;

    // Anchors: every stride-th word from the first, as sparse as needed to fit.
    size_t stride = options.anchorStride;
    size_t anchorCount = 0;
    size_t anchorBytes = 0;
    if (stride == 0) {
        // Starts with an anchor on each word and widens the step until both limits hold, so a
        // small dictionary gets the densest table.
        stride = 1;
        while (!anchorsFit(words, stride, options, anchorCount, anchorBytes)) {
            ++stride;
        }
    } else if (!anchorsFit(words, stride, options, anchorCount, anchorBytes)) {
        error = "the anchors do not fit their table at this stride";
        return false;
    }
    storeU32(bytes, DICT_ANCHOR_OFFSET_FIELD, static_cast<uint32_t>(bytes.size()));
    for (size_t i = 0; i < words.size(); i += stride) {
        // The anchor's position is that of the next word's drop count (or of
        // the end symbol after the last word).
        const size_t next = i + 1 < words.size() ? plan.wordStart[i + 1] : plan.symbols.size() - 1;
        const uint32_t position = symbolPosition[next];
        // Ordinals count from 1; checkWords has limited the list to 65,535 words, so the cast
        // loses nothing.
        const uint16_t ordinal = static_cast<uint16_t>(i + 1);
        bytes.insert(bytes.end(), words[i].begin(), words[i].end());
        const uint8_t record[] = {' ',
                                  static_cast<uint8_t>(position),
                                  static_cast<uint8_t>(position >> 8),
                                  static_cast<uint8_t>(position >> 16),
                                  static_cast<uint8_t>(ordinal),
                                  static_cast<uint8_t>(ordinal >> 8),
                                  '\r',
                                  '\n'};
        bytes.insert(bytes.end(), std::begin(record), std::end(record));
    }
    bytes.push_back(TEXT_END_BYTE);

    statistics.words = words.size();
    statistics.sections = sections;
    statistics.anchors = anchorCount;
    statistics.anchorBytes = anchorBytes;
    statistics.anchorStride = stride;
    // Positions count from the start of the file, so the header's two nibbles per byte are taken
    // off.
    statistics.streamNibbles = writer.position() - 2 * DICT_HEADER_SIZE;
    statistics.implicitSuffixWords = plan.implicitWords;
    statistics.fileBytes = bytes.size();
    file = std::move(bytes);
    return true;
}
