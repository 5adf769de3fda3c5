/*
 * Builds a compact binary thesaurus from a dictionary and a set of headwords with grouped
 * synonyms. The input is checked first, gathering the words involved; these become one sequence of
 * records, whose positions serve as identifiers in the synonym lists. The lists must be laid out
 * before the record area, because a record stores the offset of its list. Last come the block
 * index, which lets decoding start part-way through the records, and the header with the area
 * offsets. Any failure leaves the output empty and a reason in the error string.
 */
#include "thesencoder.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

#include "dictencoder.h"

namespace {

constexpr size_t MIN_BLOCK_RECORDS = 16;
// Marks a record whose list has no offset yet, or that has no list at all, so a real offset must
// never take this value.
constexpr uint16_t NO_LIST = 0xFFFF;
constexpr int NO_HEADWORD = -1;

// One entry of the record area; its identifier is its position in the records vector. A record is
// either spelled out or a dictionary word given as a distance from the previous dictionary record.
// Advance records are of the second kind but carry no headword and exist only to bridge a gap.
struct Record {
    bool spelled = false;
    uint8_t delta = 0;          // dictionary-word records
    uint16_t ordinal = 0;       // dictionary-word records
    std::string letters;        // spelled records, lower case
    int headword = NO_HEADWORD; // whose list this record carries
    uint16_t listOffset = NO_LIST;
};

// Accepts a synonym that is missing from the dictionary only if it can be stored letter by letter;
// otherwise fills why with a phrase that the caller appends to its message. The length is counted
// in bytes.
bool isSpellable(const std::string& word, std::string& why) {
    if (word.size() < THES_MIN_SPELLED_LETTERS || word.size() > THES_MAX_WORD_LETTERS) {
        why = "has " + std::to_string(word.size()) + " characters";
        return false;
    }
    if (!(word[0] >= 'A' && word[0] <= 'Z')) {
        why = "does not begin with a letter";
        return false;
    }
    for (char c : word) {
        const auto b = static_cast<unsigned char>(c);
        // Lower-case input is refused because the letters are stored in lower case, where "a" and
        // "A" would become the same. Digits, spaces and punctuation pass after the first
        // character.
        if (b < 0x20 || b > 0x7E || (b >= 'a' && b <= 'z')) {
            why = "has a character that is not upper-case printable ASCII";
            return false;
        }
    }
    return true;
}

std::string lowerCase(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// Low byte first: 0x1234 is appended as 0x34, 0x12.
void appendU16(std::vector<uint8_t>& bytes, uint16_t value) {
    bytes.push_back(static_cast<uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
}

}  // namespace

// Returns true with the finished file, or false with error set and file empty; after a failure the
// statistics may be partly filled. The dictionary is expected in ascending byte order, since
// spelled words are merged into it by comparing text.
bool encodeThesaurus(const std::vector<std::string>& dictionaryWords, const std::vector<ThesaurusHeadword>& headwords,
                     std::vector<uint8_t>& file, ThesaurusStatistics& statistics, std::string& error,
                     const ThesaurusEncoderOptions& options) {
    file.clear();
    statistics = ThesaurusStatistics{};
    auto fail = [&](const std::string& why) {
        error = why;
        file.clear();
        return false;
    };
    if (dictionaryWords.size() > MAX_DICTIONARY_WORDS) return fail("more dictionary words than 16-bit ordinals");
    std::unordered_map<std::string, uint16_t> ordinalOf;
    // Ordinals start at 1, so a word is found again at dictionaryWords[ordinal - 1]. For a
    // repeated word emplace keeps the first ordinal.
    for (size_t i = 0; i < dictionaryWords.size(); ++i) ordinalOf.emplace(dictionaryWords[i], static_cast<uint16_t>(i + 1));

    // ---- the words involved, checked ----
    std::set<uint16_t> dictionaryUsed;
    std::set<std::string> spelledUsed;  // upper case, in byte order (the dictionary's order)
    std::map<uint16_t, int> listOwner;  // ordinal -> headword
    for (size_t h = 0; h < headwords.size(); ++h) {
        const ThesaurusHeadword& head = headwords[h];
        const auto found = ordinalOf.find(head.word);
        if (found == ordinalOf.end()) return fail("headword " + head.word + " is not a dictionary word");
        // A second entry for the same ordinal makes emplace fail, which is how a repeated headword
        // is noticed.
        if (!listOwner.emplace(found->second, static_cast<int>(h)).second) return fail("headword " + head.word + " twice");
        dictionaryUsed.insert(found->second);
        if (head.groups.empty()) return fail("headword " + head.word + " has no synonyms");
        size_t count = 0;
        for (size_t g = 0; g < head.groups.size(); ++g) {
            const ThesaurusGroup& group = head.groups[g];
            if (group.partOfSpeech > PART_ADJECTIVE) return fail("headword " + head.word + ": no such part of speech");
            const bool last = g + 1 == head.groups.size();
            // The first entry of a group carries the part of speech and the last one the end mark,
            // so a single word could not hold both. The last group may have one word because the
            // list's closing entry ends it.
            if (group.words.empty() || (!last && group.words.size() < 2)) {
                return fail("headword " + head.word + ": a group before the last has fewer than two words");
            }
            for (const std::string& word : group.words) {
                if (word == head.word) return fail("headword " + head.word + " is in its own list");
                ++count;
                const auto synonym = ordinalOf.find(word);
                if (synonym != ordinalOf.end()) {
                    dictionaryUsed.insert(synonym->second);
                    continue;
                }
                std::string why;
                if (!isSpellable(word, why)) return fail("synonym \"" + word + "\" of " + head.word + " " + why);
                spelledUsed.insert(word);
            }
        }
        if (count > THES_MAX_SYNONYMS) return fail("headword " + head.word + " has more than 128 synonyms");
    }
    // Sharers wait until every headword has claimed its own list. A sharer that is itself a
    // headword, or is named twice, is therefore refused whatever the input order.
    for (size_t h = 0; h < headwords.size(); ++h) {
        for (const std::string& sharer : headwords[h].sharers) {
            const auto found = ordinalOf.find(sharer);
            if (found == ordinalOf.end()) return fail("sharer " + sharer + " is not a dictionary word");
            dictionaryUsed.insert(found->second);
            if (!listOwner.emplace(found->second, static_cast<int>(h)).second) {
                return fail("sharer " + sharer + " has a list already");
            }
        }
    }

    // ---- the records in dictionary order; long gaps bridged ----
    std::vector<Record> records;
    std::map<uint16_t, uint16_t> idOfOrdinal;
    std::map<std::string, uint16_t> idOfSpelled;
    auto spelledIt = spelledUsed.begin();
    uint16_t previous = THES_FIRST_PREVIOUS_ORDINAL;
    auto addSpelled = [&] {
        Record r;
        r.spelled = true;
        r.letters = lowerCase(*spelledIt);
        idOfSpelled.emplace(*spelledIt, static_cast<uint16_t>(records.size()));
        records.push_back(r);
        ++statistics.spelledRecords;
        ++spelledIt;
    };
    // Merges two sorted sets: spelled words that sort before the next dictionary word are emitted
    // first. The two never tie, as a word is spelled only when the dictionary lacks it.
    for (uint16_t ordinal : dictionaryUsed) {
        const std::string& text = dictionaryWords[ordinal - 1];
        while (spelledIt != spelledUsed.end() && *spelledIt < text) addSpelled();
        const auto owner = listOwner.find(ordinal);
        const int headword = owner == listOwner.end() ? NO_HEADWORD : owner->second;
        // Records with a list, sharers included, have their own limit on the delta, so the choice
        // must be made before the gap is bridged.
        const unsigned maxDelta = headword == NO_HEADWORD ? THES_MAX_DELTA : THES_MAX_LIST_RECORD_DELTA;
        // For a word without a list and a limit of D, a gap of 2D + 1 becomes two advances of D
        // and a final delta of 1.
        while (unsigned{ordinal} - previous > maxDelta) {
            // An advance record stops short of the word, so no two records share an ordinal.
            const auto step = static_cast<uint8_t>(std::min<unsigned>(THES_MAX_DELTA, ordinal - previous - 1u));
            Record advance;
            advance.delta = step;
            advance.ordinal = static_cast<uint16_t>(previous + step);
            records.push_back(advance);
            ++statistics.advanceRecords;
            previous = advance.ordinal;
        }
        Record r;
        r.delta = static_cast<uint8_t>(ordinal - previous);
        r.ordinal = ordinal;
        r.headword = headword;
        // Only real words are entered here, so no synonym can refer to an advance record.
        idOfOrdinal.emplace(ordinal, static_cast<uint16_t>(records.size()));
        records.push_back(r);
        previous = ordinal;
    }
    while (spelledIt != spelledUsed.end()) addSpelled();
    // Identifiers were narrowed to 16 bits above; this check comes before any of them is written
    // into a list.
    if (records.size() > THES_MAX_RECORDS) {
        return fail(std::to_string(records.size()) + " records; identifiers have 14 bits (16,384 records)");
    }
    statistics.records = records.size();
    // Advance records are counted here as well.
    statistics.dictionaryRecords = records.size() - statistics.spelledRecords;

    // ---- the lists, each ending with the word's own entry ----
    auto idOf = [&](const std::string& word) {
        const auto o = ordinalOf.find(word);
        return o != ordinalOf.end() ? idOfOrdinal.at(o->second) : idOfSpelled.at(word);
    };
    std::vector<uint8_t> lists;
    std::vector<uint16_t> offsetOf(headwords.size(), NO_LIST);
    for (Record& r : records) {
        // A sharer's record holds the same headword index as the owner's, so comparing the text
        // tells them apart and each list is written once.
        if (r.headword == NO_HEADWORD || headwords[static_cast<size_t>(r.headword)].word != dictionaryWords[r.ordinal - 1]) {
            continue;  // no list, or a sharer's (below)
        }
        // Offsets count entries, not bytes, which extends the reach of 16 bits.
        const uint32_t offset = static_cast<uint32_t>(lists.size() / THES_LIST_ENTRY_SIZE);
        if (offset > THES_MAX_LIST_OFFSET) return fail("the synonym lists do not fit the 16-bit list offsets");
        r.listOffset = static_cast<uint16_t>(offset);
        offsetOf[static_cast<size_t>(r.headword)] = r.listOffset;
        const ThesaurusHeadword& head = headwords[static_cast<size_t>(r.headword)];
        for (size_t g = 0; g < head.groups.size(); ++g) {
            const ThesaurusGroup& group = head.groups[g];
            const bool lastGroup = g + 1 == head.groups.size();
            for (size_t w = 0; w < group.words.size(); ++w) {
                // With groups A B C and D, the flags are part of speech, goes on, ends, then part
                // of speech for D, followed by the closing entry.
                uint8_t flag = GROUP_GOES_ON;
                if (w == 0) {
                    flag = group.partOfSpeech;
                } else if (w + 1 == group.words.size() && !lastGroup) {
                    flag = GROUP_ENDS;
                }
                appendU16(lists, thesaurusEntry(idOf(group.words[w]), flag));
                ++statistics.listEntries;
            }
        }
        // Last, where dropping it leaves every flag of the others in place.
        appendU16(lists, thesaurusEntry(idOfOrdinal.at(r.ordinal), LIST_ENDS));
        ++statistics.listEntries;
        ++statistics.lists;
    }
    // A second pass is needed because a sharer may come before its headword in the dictionary,
    // when the list's offset is not yet known.
    for (Record& r : records) {
        if (r.spelled || r.headword == NO_HEADWORD || r.listOffset != NO_LIST) continue;
        r.listOffset = offsetOf[static_cast<size_t>(r.headword)];
        ++statistics.sharedLists;
    }

    // ---- the record area and its blocks ----
    size_t blockRecords = options.blockRecords;
    if (blockRecords == 0) {
        // Rounds up so that the index never exceeds its block limit: with 340 blocks, 16,384
        // records give 49 per block and 335 blocks. Small files stay at 16.
        blockRecords = std::max(MIN_BLOCK_RECORDS, (records.size() + THES_MAX_BLOCKS - 1) / THES_MAX_BLOCKS);
    }
    std::vector<uint8_t> index;
    std::vector<uint8_t> area;
    previous = THES_FIRST_PREVIOUS_ORDINAL;
    for (size_t i = 0; i < records.size(); ++i) {
        const Record& r = records[i];
        // Each index entry holds the block's first identifier, the ordinal its first delta counts
        // from, and its byte offset in the record area.
        if (i % blockRecords == 0) {
            if (area.size() > THES_MAX_BLOCK_OFFSET) return fail("the record area is too long for 16-bit block offsets");
            appendU16(index, static_cast<uint16_t>(i));
            appendU16(index, previous);
            appendU16(index, static_cast<uint16_t>(area.size()));
            ++statistics.blocks;
        }
        if (r.spelled) {
            for (size_t c = 0; c < r.letters.size(); ++c) {
                const auto b = static_cast<uint8_t>(r.letters[c]);
                // Spelled words have no length field; a flag on the last letter ends them.
                area.push_back(c + 1 == r.letters.size() ? static_cast<uint8_t>(b | THES_SPELLED_LAST) : b);
            }
            // Leaves previous alone, so deltas count across spelled records.
            continue;
        }
        const bool hasList = r.listOffset != NO_LIST;
        area.push_back(static_cast<uint8_t>(THES_DICTIONARY_RECORD | (hasList ? THES_OWN_LIST : 0) | r.delta));
        if (hasList) appendU16(area, r.listOffset);
        previous = r.ordinal;
    }
    area.push_back(THES_AREA_END);
    // Can only trigger when the caller chose the block size.
    if (statistics.blocks > THES_MAX_BLOCKS) return fail("more than 340 blocks: the index does not fit");

    const auto recordAreaOffset = static_cast<uint32_t>(THES_INDEX_OFFSET + index.size());
    const auto listAreaOffset = static_cast<uint32_t>(recordAreaOffset + area.size());
    file.assign(THES_INDEX_OFFSET, 0);
    storeU32(file, THES_RECORD_AREA_FIELD, recordAreaOffset);
    storeU32(file, THES_LIST_AREA_FIELD, listAreaOffset);
    file.insert(file.end(), index.begin(), index.end());
    file.insert(file.end(), area.begin(), area.end());
    file.insert(file.end(), lists.begin(), lists.end());
    // Padding goes after the lists, so the stored offsets stay valid.
    if (file.size() < THES_MIN_FILE_SIZE) file.resize(THES_MIN_FILE_SIZE, 0);
    statistics.recordAreaBytes = area.size();
    statistics.fileBytes = file.size();
    error.clear();
    return true;
}
