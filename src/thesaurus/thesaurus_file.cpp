/*
 * Finds the synonyms of a dictionary ordinal in the thesaurus file and gives each one its letters.
 * lookUpSynonyms runs the steps in a fixed order, and each leaves its result in the shared
 * thesaurusLookup for the next; the first status other than FOUND ends the lookup. The index
 * buffer serves twice: findThesaurusEntry needs the block index in it, then resolveSynonyms starts
 * writing letters over it, so the index is read again for every lookup. Reads behind the index go
 * through one buffered reader whose failure lasts until the next startReading, which lets callers
 * test it after several bytes.
 */
#include "thesaurus/thesaurus_file.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "files/fileservices.h"
#include "speller/dictionary.h"

ThesaurusLookup thesaurusLookup;

namespace {

ThesaurusLookup& t = thesaurusLookup;
ThesaurusReader& reader = thesaurusLookup.reader;

// A list that repeats the word's own entry is read no further than this.
constexpr int MAX_ENTRIES_READ = 2 * THES_MAX_SYNONYMS;

uint16_t handle() { return spellerFiles.thesaurusHandle; }

uint16_t loadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// Each byte is widened before its shift; p[3] << 24 on a plain int could reach the sign bit.
uint32_t loadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// ---- the reader ----

void startReading(uint64_t offset) {
    // With fill and position equal, the next peekByte must read from the new place instead of
    // serving bytes left from the old one.
    reader.fill = 0;
    reader.position = 0;
    reader.failed = false;
    uint32_t position = 0;
    // The seek takes a signed 32-bit offset, so a larger one is refused before the cast; the
    // 64-bit parameter keeps the callers' sums from wrapping.
    if (offset > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) ||
        !seekFile(handle(), static_cast<int32_t>(offset), 0, position) || position != offset) {
        reader.failed = true;
    }
}

uint8_t peekByte() {
    if (reader.failed) return 0;
    if (reader.position >= reader.fill) {
        // A short read is the end of the file; a read that finds nothing is a failure.
        if (!readBlock(handle(), THES_READ_SIZE, reader.buffer) && bytesTransferred == 0) {
            reader.failed = true;
            return 0;
        }
        // The minimum keeps position inside the buffer whatever count was reported.
        reader.fill = std::min<uint16_t>(bytesTransferred, THES_READ_SIZE);
        reader.position = 0;
    }
    return reader.buffer[reader.position];
}

uint8_t nextByte() {
    const uint8_t b = peekByte();
    if (!reader.failed) ++reader.position;
    return b;
}

// Two statements fix the order of the reads, which a single expression would leave open. The bytes
// 0x34, 0x12 give 0x1234.
uint16_t nextU16() {
    const uint8_t low = nextByte();
    const uint8_t high = nextByte();
    return static_cast<uint16_t>(low | high << 8);
}

// The rest of a spelled-word record whose first character is `first`: its
// letters (the first 24 kept, the true length counted) and the list offset
// behind them, if any.
struct SpelledWord {
    // Letters beyond the word's length are left unset, and after a failed read the word is
    // incomplete, so callers test reader.failed or the length before using it.
    uint8_t letters[THES_MAX_WORD_LETTERS];
    uint32_t length;
};
void readSpelledRecord(uint8_t first, SpelledWord& word) {
    word.letters[0] = first & THES_SPELLED_CHARACTER;
    word.length = 1;
    // Starting b at 0 makes the loop read at least one more byte, so a record has two characters
    // or more.
    for (uint8_t b = 0; !(b & THES_SPELLED_LAST);) {
        b = nextByte();
        if (reader.failed) return;
        if (word.length < THES_MAX_WORD_LETTERS) word.letters[word.length] = b & THES_SPELLED_CHARACTER;
        ++word.length;
    }
    // Only peeked at, because without the mark this byte is the header of the next record and must
    // stay unread.
    if (peekByte() == THES_SPELLED_LIST_MARK && !reader.failed) {
        (void)nextByte();
        (void)nextU16();
    }
}

// Appends a length byte and the letters to the text buffer; NO_TEXT when
// there is no room.
uint16_t storeText(const uint8_t* letters, uint8_t length, bool lowerCase) {
    // The length byte counts too: with 2,040 bytes used, 7 letters just fit and 8 do not. A
    // refusal leaves textUsed alone, so a shorter text may still be stored later.
    if (t.textUsed + 1u + length > THES_INDEX_BUFFER_SIZE) return NO_TEXT;
    const uint16_t at = t.textUsed;
    t.indexBuffer[at] = length;
    for (uint8_t i = 0; i < length; ++i) {
        uint8_t c = letters[i];
        if (lowerCase && c >= 'A' && c <= 'Z') c = static_cast<uint8_t>(c - 'A' + 'a');
        t.indexBuffer[at + 1 + i] = c;
    }
    t.textUsed = static_cast<uint16_t>(at + 1 + length);
    return at;
}

}  // namespace

bool openThesaurusIfNeeded() {
    SpellerFiles& f = spellerFiles;
    if (f.thesaurusHandle != NO_SPELLER_FILE && !(f.reopenFlags & REOPEN_THES)) return true;
    closeThesaurusFile();
    // Cleared before the open: if that fails, the handle is already NO_SPELLER_FILE, and the next
    // call tries again anyway.
    f.reopenFlags &= static_cast<uint8_t>(~REOPEN_THES);
    if (!openFile(THESAURUS_NAME)) return false;
    // Kept open between lookups, outside the file services' one current file.
    f.thesaurusHandle = currentHandle;
    currentHandle = NO_HANDLE;
    return true;
}

bool readThesaurusIndex() {
    uint32_t position = 0;
    if (!seekFile(handle(), 0, 0, position) || !readBlock(handle(), THES_INDEX_BUFFER_SIZE, t.indexBuffer)) {
        return false;
    }
    t.recordAreaOffset = loadU32(t.indexBuffer + THES_RECORD_AREA_FIELD);
    t.listAreaOffset = loadU32(t.indexBuffer + THES_LIST_AREA_FIELD);
    // These bounds keep the subtraction below from wrapping and every index entry inside the
    // buffer.
    if (t.recordAreaOffset < THES_INDEX_OFFSET || t.recordAreaOffset > THES_MIN_FILE_SIZE) return false;
    // An offset of 2,048 gives (2,048 - 8) / 6 = 340 blocks; an offset of 8 gives none, which
    // findThesaurusEntry answers with NOT_FOUND.
    t.blockCount = static_cast<uint16_t>((t.recordAreaOffset - THES_INDEX_OFFSET) / THES_INDEX_ENTRY_SIZE);
    return true;
}

ThesaurusEntryRef findThesaurusEntry(uint16_t ordinal) {
    ThesaurusEntryRef result;
    if (t.blockCount == 0) return result;
    auto entry = [](uint16_t i) { return t.indexBuffer + THES_INDEX_OFFSET + i * THES_INDEX_ENTRY_SIZE; };
    uint16_t block = 0;
    while (block + 1 < t.blockCount && loadU16(entry(block) + THES_INDEX_BASE_FIELD) < ordinal) ++block;
    // The scan stops at the first base not below the ordinal, or at the last block, so the word
    // may stand in an earlier block. With bases 1, 100, 200, 300 and ordinal 150 it stops at block
    // 2, and reading starts at block 0.
    block = block >= 2 ? static_cast<uint16_t>(block - 2) : 0;

    uint32_t id = loadU16(entry(block) + THES_INDEX_ID_FIELD);
    uint32_t current = loadU16(entry(block) + THES_INDEX_BASE_FIELD);
    startReading(uint64_t{t.recordAreaOffset} + loadU16(entry(block) + THES_INDEX_OFFSET_FIELD));
    int passing = 0;
    // The identifier advances in the loop header so that the continue below still counts a record
    // without a list.
    for (;; ++id) {
        const uint8_t header = nextByte();
        if (reader.failed) {
            result.status = ThesaurusStatus::CANNOT_FIND;
            return result;
        }
        if (header == THES_AREA_END) return result;
        if (header & THES_DICTIONARY_RECORD) {
            current += header & THES_DELTA_MASK;
            if (!(header & THES_OWN_LIST)) continue;  // never a match, even on the word's ordinal
            const uint16_t listOffset = nextU16();
            if (reader.failed) {
                result.status = ThesaurusStatus::CANNOT_FIND;
                return result;
            }
            if (current == ordinal) {
                result = ThesaurusEntryRef{ThesaurusStatus::FOUND, static_cast<uint16_t>(id), listOffset};
                return result;
            }
            // Only records with a list count here. For ordinal 150, listed records at 153 and 160
            // end the search at the second.
            if (current > ordinal && ++passing == 2) return result;
        } else {
            SpelledWord skipped;
            // A spelled word has no ordinal, but it must be read through to reach the next header,
            // and it uses up an identifier.
            readSpelledRecord(header, skipped);
        }
    }
}

ThesaurusStatus readSynonymList(uint16_t listOffset, uint16_t ownId) {
    t.count = 0;
    startReading(uint64_t{t.listAreaOffset} + uint64_t{THES_LIST_ENTRY_SIZE} * listOffset);
    bool groupFirst = true;
    for (int read = 0; read < MAX_ENTRIES_READ; ++read) {
        const uint16_t e = nextU16();
        if (reader.failed) return ThesaurusStatus::CANNOT_FIND;
        // The word's own entry is not kept, yet its flag is still examined below, since it may end
        // a group or the list.
        if (entryId(e) != ownId) {
            if (t.count == THES_MAX_SYNONYMS) break;  // longer lists are cut
            t.entries[t.count++] = e;
        }
        const uint8_t flag = entryFlag(e);
        // On a group's first entry the flag is a part of speech, so 2 means a verb there and not
        // the end. Flags 1, 0, 1, 2, 2 are a noun group of three entries and a verb group of two.
        if (!groupFirst && flag == LIST_ENDS) break;
        groupFirst = !groupFirst && (flag == GROUP_ENDS || flag == GROUP_FLAG_SPARE);
    }
    if (t.count == 0) return ThesaurusStatus::NOT_FOUND;
    for (uint8_t i = 0; i < t.count; ++i) t.sorted[i] = SortedSynonym{entryId(t.entries[i]), 0, NO_TEXT, false};
    // Ascending order lets resolveSynonyms meet all identifiers in one pass, puts equal ones side
    // by side, and serves the binary search in attachSynonymTexts.
    std::sort(t.sorted, t.sorted + t.count, [](const SortedSynonym& a, const SortedSynonym& b) { return a.id < b.id; });
    return ThesaurusStatus::FOUND;
}

ThesaurusStatus resolveSynonyms() {
    t.textUsed = 0;
    startReading(t.recordAreaOffset);
    uint32_t id = 0;
    // Ordinals are sums of deltas from the start of the area, so unwanted records must be added in
    // too. Headers 0x83 and 0xC2 give ordinals 4 and 6, the second followed by a list offset.
    uint32_t ordinal = THES_FIRST_PREVIOUS_ORDINAL;
    for (uint8_t next = 0; next < t.count; ++id) {
        const uint8_t header = nextByte();
        if (reader.failed || header == THES_AREA_END || t.sorted[next].id < id) return ThesaurusStatus::CANNOT_FIND;
        const bool wanted = t.sorted[next].id == id;
        SortedSynonym served{static_cast<uint16_t>(id), 0, NO_TEXT, false};
        if (header & THES_DICTIONARY_RECORD) {
            ordinal += header & THES_DELTA_MASK;
            if (header & THES_OWN_LIST) (void)nextU16();
            // An ordinal out of the dictionary's range is found by no word.
            served.ordinal = ordinal <= MAX_DICTIONARY_WORDS ? static_cast<uint16_t>(ordinal) : 0;
            served.hasOwnList = (header & THES_OWN_LIST) != 0;
            // Ordinal 0 marks a spelled word in the table, so a wanted dictionary word must not
            // pass with it.
            if (wanted && served.ordinal == 0) return ThesaurusStatus::CANNOT_FIND;
        } else {
            SpelledWord word;
            readSpelledRecord(header, word);
            if (wanted) {
                // Only 24 letters were kept, so storing a longer word would read past them; an
                // unwanted long word is merely passed over.
                if (word.length > THES_MAX_WORD_LETTERS) return ThesaurusStatus::CANNOT_FIND;
                // NO_TEXT is no error here: attachSynonymTexts cuts the list at that entry.
                served.textPosition = storeText(word.letters, static_cast<uint8_t>(word.length), false);
            }
        }
        if (reader.failed) return ThesaurusStatus::CANNOT_FIND;
        // Equal identifiers are all served by the one record.
        while (wanted && next < t.count && t.sorted[next].id == id) t.sorted[next++] = served;
    }
    return ThesaurusStatus::FOUND;
}

ThesaurusStatus attachSynonymTexts() {
    for (uint8_t i = 0; i < t.count; ++i) {
        SortedSynonym& s = t.sorted[i];
        if (s.ordinal == 0) continue;
        // A repeated identifier shares the text already stored, which saves room and a dictionary
        // search.
        if (i > 0 && t.sorted[i - 1].id == s.id) {
            s.textPosition = t.sorted[i - 1].textPosition;
            continue;
        }
        if (!wordForOrdinal(s.ordinal)) return ThesaurusStatus::CANNOT_FIND;
        // This refers to the shared cursor, so the letters are copied before the next
        // wordForOrdinal call.
        const SpellerWord& word = dictionaryCursor.word;
        s.textPosition = storeText(word.letters, std::min<uint8_t>(word.length, MAX_WORD_LETTERS), true);
    }
    for (uint8_t i = 0; i < t.count; ++i) {
        const uint16_t id = entryId(t.entries[i]);
        const SortedSynonym* s = std::lower_bound(t.sorted, t.sorted + t.count, id,
                                                  [](const SortedSynonym& a, uint16_t b) { return a.id < b; });
        if (s == t.sorted + t.count || s->id != id) return ThesaurusStatus::CANNOT_FIND;
        if (s->textPosition == NO_TEXT) {
            t.count = i;  // the texts found no more room
            break;
        }
        t.listed[i] = ListedSynonym{t.entries[i], s->textPosition, s->hasOwnList};
    }
    return t.count == 0 ? ThesaurusStatus::NOT_FOUND : ThesaurusStatus::FOUND;
}

ThesaurusStatus lookUpSynonyms(uint16_t ordinal) {
    t.count = 0;
    t.ordinal = ordinal;
    if (!openThesaurusIfNeeded() || !readThesaurusIndex()) return ThesaurusStatus::CANNOT_FIND;
    const ThesaurusEntryRef found = findThesaurusEntry(ordinal);
    if (found.status != ThesaurusStatus::FOUND) return found.status;
    t.ownId = found.id;
    ThesaurusStatus status = readSynonymList(found.listOffset, found.id);
    if (status == ThesaurusStatus::FOUND) status = resolveSynonyms();
    if (status == ThesaurusStatus::FOUND) status = attachSynonymTexts();
    // A failed step may leave a partly filled table; a count of 0 makes synonymText give empty
    // texts for it.
    if (status != ThesaurusStatus::FOUND) t.count = 0;
    return status;
}

// The view points into the index buffer, so it holds only until the next lookup overwrites that
// buffer.
std::string_view synonymText(uint8_t i) {
    if (i >= t.count) return {};
    const uint16_t at = t.listed[i].textPosition;
    if (at >= THES_INDEX_BUFFER_SIZE) return {};
    // The room left counted in full: cast to a byte it would cut a text
    // stored past the first 256 bytes' worth of room to a wrong length.
    const size_t length = std::min<size_t>(t.indexBuffer[at], size_t{THES_INDEX_BUFFER_SIZE} - at - 1);
    return {reinterpret_cast<const char*>(t.indexBuffer + at + 1), length};
}

void closeThesaurusFile() {
    if (spellerFiles.thesaurusHandle != NO_SPELLER_FILE) {
        (void)closeHandle(spellerFiles.thesaurusHandle);
        // Marking the file closed keeps a second call from closing the same handle again.
        spellerFiles.thesaurusHandle = NO_SPELLER_FILE;
    }
}

void resetThesaurusLookup() { std::memset(&thesaurusLookup, 0, sizeof thesaurusLookup); }
