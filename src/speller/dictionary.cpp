#include "speller/dictionary.h"

#include <array>
#include <cstring>

#include "document/buffer.h"
#include "files/fileservices.h"
#include "platform/host.h"
#include "screen/output.h"
#include "screen/script.h"
#include "speller/speller_screen.h"
#include "speller/speller_scripts.h"
#include "startup/startup.h"

DictionaryHeader dictionaryHeader;
AnchorTable anchorTable;
constinit DictionaryCursor dictionaryCursor{};
SpellerFiles spellerFiles;

namespace {

constexpr const char* DICTIONARY_NAME = "DICT.QLN";
constexpr const char* ADDITIONS_NAME = "UPDATE.QLN";

// ---- SortedWordList ----

uint16_t loadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t loadU24(const uint8_t* p) { return static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16); }
uint32_t loadU32(const uint8_t* p) { return loadU24(p) | static_cast<uint32_t>(p[3]) << 24; }
void storeU16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// A read-only look at a SortedWordList laid out in `bytes`: index bytes and
// data length first, the index, the data from dataStart. Every entry is
// checked against the data length before it is read; a data area that does
// not fit counts as empty.
struct SortedWordListView {
    const uint8_t* bytes;
    size_t dataStart;
    uint16_t words;
    size_t length;  // of the data

    SortedWordListView(const uint8_t* listBytes, size_t size, size_t start)
        : bytes(listBytes),
          dataStart(start),
          words(static_cast<uint16_t>(loadU16(listBytes) / 2)),
          length(start + loadU16(listBytes + 2) <= size ? loadU16(listBytes + 2) : 0) {}

    uint16_t count() const { return words; }
    // The entry of 1-based position n: its length byte and what follows.
    // `extra` bytes after the word must also lie inside the data.
    const uint8_t* entry(unsigned n, size_t extra = 0) const {
        if (n == 0 || n > words) {
            return nullptr;
        }
        const size_t offset = loadU16(bytes + SORTED_LIST_HEADER + 2 * (n - 1));
        if (offset >= length) {
            return nullptr;
        }
        const uint8_t* e = bytes + dataStart + offset;
        if (offset + 1 + e[0] + extra > length) {
            return nullptr;
        }
        return e;
    }
};

struct SearchResult {
    bool found;
    unsigned lo;  // where the key is, or would be inserted (1-based)
};

SearchResult searchSortedWordList(const SortedWordListView& list, const uint8_t* key, size_t keyLength) {
    unsigned lo = 1;
    unsigned hi = list.count();
    while (lo <= hi) {
        const unsigned mid = (lo + hi) / 2;
        const uint8_t* e = list.entry(mid);
        // A damaged entry compares as empty, so the search still ends.
        const WordOrder order = e ? compareWords(key, keyLength, e + 1, e[0]) : WordOrder::GREATER;
        if (order == WordOrder::EQUAL) {
            return {true, lo};
        }
        if (order == WordOrder::LESS) {
            hi = mid - 1;
        } else {
            lo = mid + 1;
        }
    }
    return {false, lo};
}

// ---- the CommonWordList, built at compile time ----

constexpr std::string_view COMMON_WORDS =
    "ABOUT ABOVE ACROSS AFTER AGAIN AIR ALL ALMOST ALONG ALSO ALWAYS AN AND ANOTHER ANY ARE AROUND AS ASKED AT "
    "AWAY BACK BE BECAUSE BEEN BEFORE BEGAN BEING BELOW BEST BETTER BETWEEN BIG BOTH BOY BUT BY CALLED CAME CAN "
    "CHANGE COME COULD DAY DID DIFFERENT DO DOES DOWN DURING EACH END ENOUGH EVEN EVER EVERY EXAMPLE FAR FATHER "
    "FEW FIND FIRST FIVE FOR FORM FOUND FROM GET GIRL GIVE GO GOING GOOD GREAT HAD HAS HAVE HE HEAR HEARD HELP "
    "HER HERE HIGH HIM HIS HOME HOW HOWEVER IF IMPORTANT IN INTO IS IT ITS JUST KEEP KIND KNEW KNOW LARGE LAST "
    "LEARN LEFT LET LIKE LINE LITTLE LIVE LONG LOOK LOOKED MADE MAKE MAN MANY MAY ME MEN MIGHT MORE MOST MOTHER "
    "MUCH MUST MY NAME NEAR NEED NEVER NEW NEXT NIGHT NO NOT NOW NUMBER OF OFF OFTEN OLD ON ONCE ONE ONLY OR "
    "OTHER OTHERS OUR OUT OVER OWN PART PARTS PEOPLE PLACE PUT READ RIGHT SAID SAME SAW SAY SEE SEEN SET SEVERAL "
    "SHE SHOULD SHOW SIDE SINCE SMALL SO SOME SOMETHING SOON STILL SUCH SURE TAKE TELL THAN THAT THE THEIR THEM "
    "THEN THERE THESE THEY THING THINGS THINK THIS THOSE THOUGHT THREE THROUGH TIME TO TODAY TOGETHER TOLD TOO "
    "TOOK TOP TRY TURNED TWO UNDER UNTIL UP UPON US USE USED USING USUALLY VERY WANT WAS WAY WAYS WE WELL WENT "
    "WERE WHAT WHEN WHERE WHICH WHILE WHO WHOLE WHY WILL WITH WITHOUT WORD WORK WOULD WRITE YOU YOUNG YOUR";

constexpr size_t countWords(std::string_view text) {
    size_t n = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        n += (text[i] != ' ' && (i == 0 || text[i - 1] == ' ')) ? 1 : 0;
    }
    return n;
}
constexpr size_t countLetters(std::string_view text) {
    size_t n = 0;
    for (char c : text) {
        n += c != ' ' ? 1 : 0;
    }
    return n;
}
constexpr size_t COMMON_WORD_TOTAL = countWords(COMMON_WORDS);
constexpr size_t COMMON_LIST_BYTES = SORTED_LIST_HEADER + 2 * COMMON_WORD_TOTAL + COMMON_WORD_TOTAL +
                                     countLetters(COMMON_WORDS);
static_assert(COMMON_WORD_TOTAL == COMMON_WORD_COUNT);

constexpr std::array<uint8_t, COMMON_LIST_BYTES> makeCommonWordList() {
    std::array<uint8_t, COMMON_LIST_BYTES> list{};
    const size_t dataStart = SORTED_LIST_HEADER + 2 * COMMON_WORD_TOTAL;
    size_t data = 0;
    size_t word = 0;
    for (size_t i = 0; i < COMMON_WORDS.size();) {
        size_t end = i;
        while (end < COMMON_WORDS.size() && COMMON_WORDS[end] != ' ') {
            ++end;
        }
        list[SORTED_LIST_HEADER + 2 * word] = static_cast<uint8_t>(data);
        list[SORTED_LIST_HEADER + 2 * word + 1] = static_cast<uint8_t>(data >> 8);
        list[dataStart + data++] = static_cast<uint8_t>(end - i);
        for (size_t k = i; k < end; ++k) {
            list[dataStart + data++] = static_cast<uint8_t>(COMMON_WORDS[k]);
        }
        ++word;
        i = end + 1;
    }
    list[0] = static_cast<uint8_t>(2 * word);
    list[1] = static_cast<uint8_t>((2 * word) >> 8);
    list[2] = static_cast<uint8_t>(data);
    list[3] = static_cast<uint8_t>(data >> 8);
    return list;
}
constexpr std::array<uint8_t, COMMON_LIST_BYTES> COMMON_WORD_LIST = makeCommonWordList();

// The binary search needs the words in ascending order.
constexpr bool commonWordsAscend() {
    std::string_view previous;
    for (size_t i = 0; i < COMMON_WORDS.size();) {
        size_t end = i;
        while (end < COMMON_WORDS.size() && COMMON_WORDS[end] != ' ') {
            ++end;
        }
        const std::string_view word = COMMON_WORDS.substr(i, end - i);
        if (!previous.empty() && !(previous < word)) {
            return false;
        }
        previous = word;
        i = end + 1;
    }
    return true;
}
static_assert(commonWordsAscend());

SortedWordListView commonWordList() {
    return {COMMON_WORD_LIST.data(), COMMON_WORD_LIST.size(), SORTED_LIST_HEADER + 2 * COMMON_WORD_TOTAL};
}

SortedWordListView anchorList() { return {anchorTable.bytes, sizeof anchorTable.bytes, anchorTable.dataStart}; }

// An anchor's payload, read from its checked entry.
struct Anchor {
    const uint8_t* word;
    uint8_t length;
    uint32_t position;
    uint16_t ordinal;
};

bool anchorAt(unsigned n, Anchor& anchor) {
    const uint8_t* e = anchorList().entry(n, ANCHOR_PAYLOAD_SIZE);
    if (!e) {
        return false;
    }
    anchor = Anchor{e + 1, e[0], loadU24(e + 1 + e[0]), loadU16(e + 1 + e[0] + 3)};
    return true;
}

// ---- the in-memory copy of DICT.QLN ----

// The free memory above the document: from the paragraph after the document
// block to one paragraph below the top of memory. This program's own image,
// with DOS below it, is taken to end at PROGRAM_END_PARAGRAPH.
constexpr uint32_t PROGRAM_END_PARAGRAPH = 0x1000;
constexpr uint32_t PARAGRAPH = 16;
constexpr uint32_t CONVENTIONAL_MEMORY_KB = 640;
constexpr size_t DICTIONARY_MEMORY_CAPACITY = CONVENTIONAL_MEMORY_KB * 1024 - PROGRAM_END_PARAGRAPH * PARAGRAPH;
uint8_t dictionaryMemory[DICTIONARY_MEMORY_CAPACITY];

uint32_t freeDictionaryParagraphs() {
    const uint32_t top = static_cast<uint32_t>(host::memorySizeKB()) * 1024 / PARAGRAPH;
    const uint32_t start = PROGRAM_END_PARAGRAPH + documentBuffer.capacity / PARAGRAPH + 1;
    const uint32_t free = top > start + 1 ? top - 1 - start : 0;
    const uint32_t room = static_cast<uint32_t>(DICTIONARY_MEMORY_CAPACITY / PARAGRAPH);
    return free < room ? free : room;
}

// ---- the finer index, built a stretch at a time ----

// Between one anchor and the next (a segment), every FINE_STRIDE-th word
// with the stream position after it, exactly like an anchor. A segment is
// decoded and checked as far as lookups need it, from its anchor on:
// strictly ascending, and ending on the next anchor's word with that
// anchor's ordinal and position (the last one on the end of the stream).
// A lookup uses the entries only when every stretch the designed scan would
// read before it meets the key is checked, and, for a key it does not find,
// the rest of the key's two-letter group too: then starting from the nearest
// entry gives the same words, ordinals and answers as the scan from the
// anchor before the key. So a lookup costs what its own stretch costs, not
// a decode of the whole dictionary first.
constexpr unsigned FINE_STRIDE = 8;
constexpr unsigned FINE_CAPACITY = MAX_DICTIONARY_WORDS / FINE_STRIDE + MAX_ANCHORS + 1;
struct FineEntry {
    SpellerWord word;
    uint16_t ordinal;
    uint32_t position;
};
// constinit: left zero in the program image, so start-up does not write
// (and so fault in) the whole table before the first lookup.
constinit FineEntry fineEntries[FINE_CAPACITY]{};
// OPEN: checked as far as its last entry (none yet at first), where the
// checking goes on; GOOD: checked to its end; BAD: it failed a check.
enum class SegmentState : uint8_t { OPEN, GOOD, BAD };
struct Segment {
    uint16_t firstEntry;  // its entries are fineEntries[firstEntry ...]
    uint16_t entryCount;
    uint16_t entryRoom;
    SegmentState state;
};
Segment segments[MAX_ANCHORS + 1];  // by anchor number, from 1
unsigned segmentCount = 0;          // anchors; 0 when the finer index is not used
// The segments are laid out at the first lookup after start-up rather than at
// start-up, so the first screen does not wait for the anchors to be read.
bool finePending = false;

// ---- the file the tables were made from ----

// The finer index, like the suggestions' table of words, is made from the
// bytes of DICT.QLN and outlives a reopening of the file (after every
// dialog when it is read from disk, after the DOS shell): it holds while
// the file opened again is the one it was made from, as its device, inode,
// size and modification time tell. Another DICT.QLN copied in meanwhile
// (from the DOS shell, say) drops it, to be made again from the new bytes
// as lookups need it. A file that cannot say what it is counts as another.
host::HostFile dictionaryFile;
bool dictionaryFileKnown = false;
uint32_t dictionaryVersion = 0;  // changes whenever DICT.QLN may hold other bytes

// Takes note of the open DICT.QLN: true when it is the file noted before.
bool sameDictionaryFile() {
    host::HostFile now;
    const bool known = host::fileOfHandle(spellerFiles.dictionaryHandle, now);
    const host::HostFile& was = dictionaryFile;
    const bool same = known && dictionaryFileKnown && now.device == was.device && now.inode == was.inode &&
                      now.size == was.size && now.modified == was.modified;
    dictionaryFile = now;
    dictionaryFileKnown = known;
    if (!same) {
        ++dictionaryVersion;
    }
    return same;
}

// ---- the answers already given ----

// lookupWord's answers since the speller's files were last opened: a
// document repeats most of its words, and a word asked again costs a hash
// and a comparison. The answers hold while the files stay as they are, so
// they are forgotten whenever a file is (re)opened or may have changed: at
// initialisation, on every reopening, when the files are marked for
// reopening (anything that waits for the user, the DOS shell) and after a
// failed read. Reopening UPDATE.QLN (which a lookup that reaches the
// additions does after a mark) only ends the answers that depend on it:
// those of words not found and of words found there. An open-addressed
// table of 2,048 slots of 32 bytes (64 KB); when it is three quarters full,
// further answers are not kept. A key is held as three 8-byte pieces, zero
// past its end, so that it is hashed and compared a piece at a time.
constexpr unsigned ANSWER_SLOTS = 2048;
constexpr unsigned ANSWER_LIMIT = ANSWER_SLOTS / 4 * 3;
constexpr unsigned KEY_PIECES = 3;
static_assert(KEY_PIECES * 8 >= MAX_WORD_LETTERS && KEY_PIECES * 8 <= WORD_BUFFER_SIZE);
struct KeptAnswer {
    uint64_t pieces[KEY_PIECES];
    uint16_t ordinal;
    uint8_t length;     // 0: a free slot
    WordSource source;  // NONE: not found
    uint16_t additions; // the additions file's opening it was given under
};
constinit KeptAnswer keptAnswers[ANSWER_SLOTS]{};
unsigned keptAnswerCount = 0;
uint16_t additionsOpening = 0;  // counts the openings of UPDATE.QLN

bool dependsOnAdditions(WordSource source) { return source == WordSource::NONE || source == WordSource::ADDITIONS; }

// A kept answer that still holds.
bool answerHolds(const KeptAnswer& a) {
    return a.length != 0 && (!dependsOnAdditions(a.source) || a.additions == additionsOpening);
}

void forgetAnswers() {
    if (keptAnswerCount != 0) {
        std::memset(keptAnswers, 0, sizeof keptAnswers);
        keptAnswerCount = 0;
    }
}

// The key (2 to 22 letters) as pieces, zero past its end.
struct KeyPieces {
    uint64_t pieces[KEY_PIECES];
    explicit KeyPieces(const SpellerWord& key) {
        std::memcpy(pieces, key.letters, sizeof pieces);
        for (unsigned i = 0; i < KEY_PIECES; ++i) {
            const unsigned from = 8 * i;
            const unsigned kept = key.length <= from ? 0 : key.length - from;
            if (kept < 8) {
                pieces[i] &= kept == 0 ? 0 : ~uint64_t{0} >> (64 - 8 * kept);
            }
        }
    }
    unsigned slot() const {
        uint64_t h = pieces[0] * 0x9E3779B97F4A7C15u;
        h = (h ^ pieces[1] ^ h >> 29) * 0xBF58476D1CE4E5B9u;
        h = (h ^ pieces[2] ^ h >> 32) * 0x94D049BB133111EBu;
        return static_cast<unsigned>(h >> 53) & (ANSWER_SLOTS - 1);
    }
};

// The slot that holds the key's answer, or the free slot where it goes.
[[gnu::always_inline]] inline KeptAnswer& answerSlot(const SpellerWord& key) {
    const KeyPieces k(key);
    for (unsigned i = k.slot();; i = (i + 1) & (ANSWER_SLOTS - 1)) {
        KeptAnswer& a = keptAnswers[i];
        if (a.length == 0 || (a.pieces[0] == k.pieces[0] && a.pieces[1] == k.pieces[1] &&
                              a.pieces[2] == k.pieces[2] && a.length == key.length)) {
            return a;
        }
    }
}

// Keeps the key's answer in its slot: a free one (while there is room) or
// the key's own, whose answer no longer held.
void keepAnswer(KeptAnswer& slot, const SpellerWord& key, const LookupResult& r) {
    if (slot.length == 0) {
        if (keptAnswerCount == ANSWER_LIMIT) {
            return;
        }
        ++keptAnswerCount;
    }
    const KeyPieces k(key);
    std::memcpy(slot.pieces, k.pieces, sizeof slot.pieces);
    slot.length = key.length;
    slot.source = r.found ? r.source : WordSource::NONE;
    slot.ordinal = r.ordinal;
    slot.additions = additionsOpening;
}

// ---- reading through the shared buffer ----

enum class ReadStatus : uint8_t { OK, END, FAILED };

// Refills the buffer with the next block and gives its length: 0 when the
// file has no more or the read failed. The stream reader counts both as a
// failure; the text readers take them as the end of the text.
uint16_t refillBuffer(uint16_t handle) {
    DictionaryCursor& c = dictionaryCursor;
    c.readPointer = 0;
    c.bufferFill = 0;
    if (handle == spellerFiles.dictionaryHandle && spellerFiles.loadedIntoMemory) {
        if (c.memoryOffset < spellerFiles.memoryLength) {
            const uint32_t left = spellerFiles.memoryLength - c.memoryOffset;
            c.bufferFill = static_cast<uint16_t>(left < READ_BUFFER_SIZE ? left : READ_BUFFER_SIZE);
            std::memcpy(c.buffer, dictionaryMemory + c.memoryOffset, c.bufferFill);
        }
        c.memoryOffset += READ_BUFFER_SIZE;
        return c.bufferFill;
    }
    if (handle == NO_SPELLER_FILE) {
        return 0;
    }
    // A short read is the last block of the file, not a failure.
    (void)readBlock(handle, READ_BUFFER_SIZE, c.buffer);
    const uint16_t got = bytesTransferred;
    c.bufferFill = got <= READ_BUFFER_SIZE ? got : READ_BUFFER_SIZE;
    return c.bufferFill;
}

// Positions a file (or the in-memory copy) at a byte offset; the buffer is
// empty afterwards.
bool seekSource(uint16_t handle, uint32_t offset) {
    DictionaryCursor& c = dictionaryCursor;
    c.readPointer = 0;
    c.bufferFill = 0;
    if (handle == spellerFiles.dictionaryHandle && spellerFiles.loadedIntoMemory) {
        c.memoryOffset = offset;
        return true;
    }
    if (handle == NO_SPELLER_FILE || offset > 0x7FFFFFFF) {
        return false;
    }
    uint32_t position = 0;
    return seekFile(handle, static_cast<int32_t>(offset), 0, position) && position == offset;
}

// One byte of the anchor section or the additions file, or END when the
// file gives no more. The end byte 0x1A is not consumed, so reading again
// gives it again; `raw` reads consume it.
ReadStatus readTextByte(uint16_t handle, uint8_t& byte, bool raw = false) {
    DictionaryCursor& c = dictionaryCursor;
    if (c.readPointer >= c.bufferFill && refillBuffer(handle) == 0) {
        return ReadStatus::END;
    }
    byte = c.buffer[c.readPointer];
    if (raw || byte != TEXT_END_BYTE) {
        ++c.readPointer;
    }
    return ReadStatus::OK;
}

// ---- the word stream ----

// Fetches the first byte at a position; a refill that fails or gives
// nothing is a failure (a valid stream always ends with END_SYMBOL before
// the file does).
bool fetchStreamByte() {
    DictionaryCursor& c = dictionaryCursor;
    if (c.readPointer >= c.bufferFill && refillBuffer(spellerFiles.dictionaryHandle) == 0) {
        return false;
    }
    c.currentByte = c.buffer[c.readPointer++];
    ++c.nextByteOffset;
    return true;
}

// The first byte is fetched at once, so that a position past the data fails
// here. The cursor is left before a byte (even positions) or inside one (odd):
// the stream reader below knows no third phase.
bool startStream(uint32_t position) {
    DictionaryCursor& c = dictionaryCursor;
    const uint32_t offset = position / 2;
    c.nextByteOffset = offset;
    c.nibblePhase = NIBBLE_FETCH;
    if (!seekSource(spellerFiles.dictionaryHandle, offset) || !fetchStreamByte()) {
        return false;
    }
    if (position % 2 == 0) {
        --c.readPointer;  // the byte is still in the buffer: read again
        --c.nextByteOffset;
    } else {
        c.nibblePhase = NIBBLE_LOW;
    }
    return true;
}

// What the next two nibbles of the stream begin with, for the decoder: the
// first symbol and how many nibbles its code takes (1 or 2; 0 when both
// nibbles are escapes and the code goes on), and, when both nibbles are
// whole codes of letters, the second letter too. Made from the CodeTable
// when the header is read; 1 KB.
struct PairCode {
    uint8_t first;
    uint8_t nibbles;
    uint8_t second;
    bool twoLetters;
};
PairCode pairCodes[256];

constexpr bool isLetterSymbol(unsigned s) { return s >= FIRST_LETTER_SYMBOL && s < END_SYMBOL; }

void makePairCodes() {
    const uint8_t* table = dictionaryHeader.codeTable;
    for (unsigned v = 0; v < 256; ++v) {
        const unsigned high = v >> 4;
        const unsigned low = v & 0x0F;
        PairCode& p = pairCodes[v];
        if (high != NIBBLE_ESCAPE) {
            const bool both = low != NIBBLE_ESCAPE && isLetterSymbol(table[high]) && isLetterSymbol(table[low]);
            p = PairCode{table[high], 1, both ? table[low] : uint8_t{0}, both};
        } else if (low != NIBBLE_ESCAPE) {
            p = PairCode{table[NIBBLE_ESCAPE + low], 2, 0, false};
        } else {
            p = PairCode{0, 0, 0, false};
        }
    }
}

bool wordWasCut = false;  // a damaged stream made a word longer than MAX_WORD_LETTERS

// The decoder of the word stream. It takes the cursor's state into its own
// members (the compiler keeps them in registers through the hottest loop of
// every lookup) and puts it back when the caller is done: the nibbles taken
// from the buffer and not yet read, in a window (the next one in its top four
// bits), the buffer's next byte and its fill, the file offset of the buffer's
// first byte, the word's length, its ordinal and the pending drop count. The
// window only ever holds bytes of the buffer as it is, so the cursor can
// always say where the reading stands. The letters are built in the
// cursor's word.
class StreamDecoder {
public:
    StreamDecoder() {
        const DictionaryCursor& c = dictionaryCursor;
        // A cursor that never started (or failed to) reads from an empty buffer.
        fill = c.bufferFill <= READ_BUFFER_SIZE ? c.bufferFill : 0;
        next = c.readPointer <= fill ? c.readPointer : fill;
        base = c.nextByteOffset - next;
        if (c.nibblePhase == NIBBLE_LOW) {
            window = static_cast<uint64_t>(c.currentByte & 0x0F) << 60;
            held = 1;
        }
        length = c.word.length;
        ordinal = c.ordinal;
        pendingDrop = c.pendingDrop;
        dropPending = c.dropPending;
        dropPosition = c.dropPosition;
    }

    void intoCursor() const {
        DictionaryCursor& c = dictionaryCursor;
        const unsigned unread = next - held / 2;  // a byte half read counts as read
        c.readPointer = static_cast<uint16_t>(unread);
        c.nextByteOffset = base + unread;
        if (held % 2 != 0) {
            c.nibblePhase = NIBBLE_LOW;
            c.currentByte = static_cast<uint8_t>(window >> 60);
        } else {
            c.nibblePhase = NIBBLE_FETCH;
        }
        c.word.length = static_cast<uint8_t>(length);
        c.ordinal = ordinal;
        c.pendingDrop = pendingDrop;
        c.dropPending = dropPending;
        c.dropPosition = dropPosition;
    }

    // Decodes words one after another and hands each to visit(ascends)
    // until it returns false: then OK; END at the end of the stream, FAILED
    // when the file gives no more. END_SYMBOL ends the word being built like
    // a drop count does, and the end is reported at the word after; so the
    // last word of the stream is read like any other. With CHECK_ORDER,
    // ascends tells whether the word comes strictly after the one before it,
    // compared letter by letter as they are overwritten.
    template <bool CHECK_ORDER, class Visit>
    [[gnu::always_inline]] ReadStatus words(Visit&& visit) {
        unsigned drop = pendingDrop;
        if (!dropPending) {
            dropPosition = position();
            const int s = symbol();
            if (s < 0) {
                return ReadStatus::FAILED;
            }
            drop = static_cast<unsigned>(s);
        }
        dropPending = false;
        static_assert(RESTART_DROP > WORD_BUFFER_SIZE && END_SYMBOL > WORD_BUFFER_SIZE);
        for (bool first = true;; first = false) {
            const unsigned before = length;
            // RESTART_DROP, a drop longer than the word and END_SYMBOL keep nothing.
            if (drop <= before) {
                length = before - drop;
            } else if (drop != END_SYMBOL) {
                length = 0;
            } else {
                if (!first) dropPosition = dropAt();
                return ReadStatus::END;
            }
            const unsigned kept = length;
            int order = 0;  // the new word against the one before, over the letters so far
            unsigned ending = 0;
            for (;;) {
                topUp();
                if (held >= 2) {
                    const PairCode code = pairCodes[window >> 56];
                    if (code.twoLetters && length + 2 <= MAX_WORD_LETTERS) {
                        window <<= 8;
                        held -= 2;
                        place<CHECK_ORDER>(code.first, before, order);
                        place<CHECK_ORDER>(code.second, before, order);
                        continue;
                    }
                    if (code.nibbles != 0) {
                        window <<= 4 * code.nibbles;
                        held -= code.nibbles;
                        lastNibbles = code.nibbles;
                        ending = code.first;
                        if (!isLetterSymbol(ending)) break;
                        append<CHECK_ORDER>(static_cast<uint8_t>(ending), before, order);
                        continue;
                    }
                }
                const int code = longSymbol();
                if (code < 0) {
                    return ReadStatus::FAILED;
                }
                ending = static_cast<unsigned>(code);
                if (!isLetterSymbol(ending)) break;
                append<CHECK_ORDER>(static_cast<uint8_t>(ending), before, order);
            }
            if (length == kept) {  // nothing added: a suffix word
                if (drop == ING_DROP) {
                    append<CHECK_ORDER>('I', before, order);
                    append<CHECK_ORDER>('N', before, order);
                    append<CHECK_ORDER>('G', before, order);
                } else {
                    append<CHECK_ORDER>('S', before, order);
                }
            }
            ++ordinal;
            if (!visit(order > 0)) {
                pendingDrop = static_cast<uint8_t>(ending);
                dropPending = true;
                dropPosition = dropAt();
                return ReadStatus::OK;
            }
            drop = ending;
        }
    }

    unsigned wordLength() const { return length; }
    uint16_t wordOrdinal() const { return ordinal; }
    // Where the drop count after the word just handed to the visitor begins.
    uint32_t dropAt() const { return position() - lastNibbles; }

private:
    uint64_t window = 0;
    unsigned held = 0;  // nibbles in the window
    unsigned next;
    unsigned fill;
    uint32_t base;
    unsigned lastNibbles = 0;  // the last symbol's code
    unsigned length;
    uint16_t ordinal;
    uint8_t pendingDrop;
    bool dropPending;
    uint32_t dropPosition;

    uint32_t position() const { return 2 * (base + next) - held; }

    template <bool CHECK_ORDER>
    void append(uint8_t letter, unsigned before, int& order) {
        if (length == MAX_WORD_LETTERS) {
            wordWasCut = true;
            return;
        }
        place<CHECK_ORDER>(letter, before, order);
    }
    // A letter where the word has room for it.
    template <bool CHECK_ORDER>
    void place(uint8_t letter, unsigned before, int& order) {
        uint8_t* const letters = dictionaryCursor.word.letters;
        if constexpr (CHECK_ORDER) {
            if (order == 0) {
                order = length >= before ? 1 : (letter == letters[length] ? 0 : (letter > letters[length] ? 1 : -1));
            }
        }
        letters[length++] = letter;
    }

    // One nibble, a byte taken at a time, refilling the buffer at its end;
    // -1 when the file gives no more.
    int nibble() {
        if (held == 0) {
            if (next == fill) {
                base += fill;
                fill = refillBuffer(spellerFiles.dictionaryHandle);
                next = 0;
                if (fill == 0) {
                    return -1;
                }
            }
            window = static_cast<uint64_t>(dictionaryCursor.buffer[next++]) << 56;
            held = 2;
        }
        const auto n = static_cast<int>(window >> 60);
        window <<= 4;
        --held;
        return n;
    }

    // The window takes eight bytes at once (or seven, behind a nibble left)
    // when it is about to run dry and the buffer has them.
    void topUp() {
        if (held < 2 && next + 8 <= fill) {
            uint64_t bytes;
            std::memcpy(&bytes, dictionaryCursor.buffer + next, sizeof bytes);
            bytes = __builtin_bswap64(bytes);
            window |= held == 0 ? bytes : (bytes >> 4) & ~uint64_t{0x0F};
            next += 8 - held;
            held = 16 - held;
        }
    }

    // The next symbol, or -1 when the file gives no more. Its code is read
    // two nibbles at a time while the window holds them, nibble by nibble
    // after two escapes and near the buffer's end.
    int symbol() {
        topUp();
        if (held >= 2) {
            const PairCode code = pairCodes[window >> 56];
            if (code.nibbles != 0) {
                window <<= 4 * code.nibbles;
                held -= code.nibbles;
                lastNibbles = code.nibbles;
                return code.first;
            }
        }
        return longSymbol();
    }

    // A symbol read nibble by nibble. A code that runs past the table (an
    // index of 64 or more) only occurs in a damaged file; the stream is taken
    // to end there.
    int longSymbol() {
        unsigned index = 0;
        lastNibbles = 0;
        for (;;) {
            const int n = nibble();
            if (n < 0) {
                return -1;
            }
            ++lastNibbles;
            index += static_cast<unsigned>(n);
            if (n != NIBBLE_ESCAPE || index >= CODE_TABLE_SIZE) {
                break;
            }
        }
        return index < CODE_TABLE_SIZE ? dictionaryHeader.codeTable[index] : END_SYMBOL;
    }
};

// One word through the cursor, for the callers that read a word at a time.
ReadStatus decodeNextWord() {
    StreamDecoder d;
    const ReadStatus s = d.words<false>([](bool) { return false; });
    d.intoCursor();
    return s;
}

// ---- failures ----

[[noreturn]] void cannotFindDictionary() {
    forgetAnswers();
    const bool esc = reportCannotFindDictionary();
    throw SpellerAbandoned{esc};
}

void requireRead(bool ok) {
    if (!ok) {
        cannotFindDictionary();
    }
}

// ---- positioning ----

void copyWord(SpellerWord& to, const uint8_t* letters, size_t length) {
    to.length = static_cast<uint8_t>(length <= MAX_WORD_LETTERS ? length : MAX_WORD_LETTERS);
    std::memcpy(to.letters, letters, to.length);
}

void beginLookup(const SpellerWord& key) {
    DictionaryCursor& c = dictionaryCursor;
    c.keyLetters[0] = key.length > 0 ? key.letters[0] : 0;
    c.keyLetters[1] = key.length > 1 ? key.letters[1] : 0;
    c.lookupMode = true;
    c.scanState = ScanState::MAIN;
    c.dropPending = false;
}

// The position (1-based) of the anchor to start from for `key`.
unsigned startAnchorFor(const SpellerWord& key) {
    const SearchResult r = searchSortedWordList(anchorList(), key.letters, key.length);
    return r.lo <= 2 ? 1 : r.lo - 1;
}

// Positions the cursor at an anchor-like start: the word, its ordinal and the
// stream position of the next word's drop count.
bool startAt(const uint8_t* word, size_t length, uint16_t ordinal, uint32_t position) {
    DictionaryCursor& c = dictionaryCursor;
    copyWord(c.word, word, length);
    c.ordinal = ordinal;
    c.dropPending = false;
    return startStream(position);
}

// Has the lookup scan passed the key's two-letter group? A one-letter word has
// no second letter, which counts as less than any.
bool passedKeyGroup(const SpellerWord& w) {
    const DictionaryCursor& c = dictionaryCursor;
    if (w.length == 0) {
        return false;
    }
    if (w.letters[0] != c.keyLetters[0]) {
        return w.letters[0] > c.keyLetters[0];
    }
    return w.length >= 2 && w.letters[1] > c.keyLetters[1];
}

bool sameWord(const SpellerWord& a, const SpellerWord& b) {
    return a.length == b.length && std::memcmp(a.letters, b.letters, a.length) == 0;
}

// ---- initialisation ----

// The speller keeps its files open between operations, outside the file
// services' one current file: the handle is taken over, and currentHandle is
// left free, so that no other function's closeFile can close it.
bool openForReading(const char* name, uint16_t& handle) {
    handle = NO_SPELLER_FILE;
    if (!openFile(name)) {
        return false;
    }
    handle = currentHandle;
    currentHandle = NO_HANDLE;
    return true;
}

void closeSpellerFile(uint16_t& handle) {
    if (handle != NO_SPELLER_FILE) {
        (void)closeHandle(handle);
        handle = NO_SPELLER_FILE;
    }
}

bool readHeader() {
    uint8_t header[DICT_HEADER_SIZE] = {};
    size_t offset = 0;
    for (uint16_t size : HEADER_READ_SIZES) {
        if (!readBlock(spellerFiles.dictionaryHandle, size, header + offset) && bytesTransferred == 0) {
            return false;
        }
        // A short read leaves the rest of the piece as it was: zero.
        offset += size;
    }
    DictionaryHeader& h = dictionaryHeader;
    std::memcpy(h.letters, header + DICT_LETTERS_OFFSET, sizeof h.letters);
    h.anchorOffset = loadU32(header + DICT_ANCHOR_OFFSET_FIELD);
    std::memcpy(h.codeTable, header + DICT_CODE_TABLE_OFFSET, sizeof h.codeTable);
    for (int i = 0; i < LETTER_SECTION_COUNT; ++i) {
        h.sectionStarts[i] = loadU32(header + DICT_SECTION_STARTS_OFFSET + 4 * i);
    }
    makePairCodes();
    return true;
}

// Inserts an anchor read from the file; an anchor already present or one
// that no longer fits the table is left out (lookups then start earlier,
// which only costs time).
void insertAnchor(const uint8_t* word, uint8_t length, const uint8_t* payload) {
    uint8_t* t = anchorTable.bytes;
    const uint16_t indexBytes = loadU16(t);
    const uint16_t dataLength = loadU16(t + 2);
    const SearchResult r = searchSortedWordList(anchorList(), word, length);
    const size_t entrySize = 1 + length + ANCHOR_PAYLOAD_SIZE;
    if (r.found || indexBytes >= ANCHOR_INDEX_CAPACITY || dataLength + entrySize > ANCHOR_DATA_CAPACITY) {
        return;
    }
    uint8_t* index = t + SORTED_LIST_HEADER;
    const size_t slot = 2 * (r.lo - 1);
    std::memmove(index + slot + 2, index + slot, indexBytes - slot);
    storeU16(index + slot, dataLength);
    uint8_t* data = t + anchorTable.dataStart + dataLength;
    data[0] = length;
    std::memcpy(data + 1, word, length);
    std::memcpy(data + 1 + length, payload, ANCHOR_PAYLOAD_SIZE);
    storeU16(t, static_cast<uint16_t>(indexBytes + 2));
    storeU16(t + 2, static_cast<uint16_t>(dataLength + entrySize));
}

enum class AnchorReading : uint8_t { DONE, DAMAGED, READ_FAILED };

// Reads anchor records until the byte 0x1A.
AnchorReading readAnchorSection() {
    const uint16_t handle = spellerFiles.dictionaryHandle;
    if (!seekSource(handle, dictionaryHeader.anchorOffset)) {
        return AnchorReading::READ_FAILED;
    }
    std::memset(&anchorTable, 0, sizeof anchorTable);
    anchorTable.dataStart = SORTED_LIST_HEADER + ANCHOR_INDEX_CAPACITY;
    for (;;) {
        uint8_t b = 0;
        ReadStatus s;
        // The file ending before the 0x1A is a read failure.
        while ((s = readTextByte(handle, b)) == ReadStatus::OK && b < SEPARATOR_LIMIT && b != TEXT_END_BYTE) {
        }
        if (s != ReadStatus::OK) {
            return AnchorReading::READ_FAILED;
        }
        if (b == TEXT_END_BYTE) {
            break;
        }
        uint8_t word[MAX_WORD_LETTERS];
        uint8_t length = 0;
        while (s == ReadStatus::OK && b >= SEPARATOR_LIMIT) {
            if (length == MAX_WORD_LETTERS) {
                return AnchorReading::DAMAGED;  // no dictionary word is this long
            }
            word[length++] = (b >= 'a' && b <= 'z') ? static_cast<uint8_t>(b - 'a' + 'A') : b;
            s = readTextByte(handle, b);
        }
        if (s != ReadStatus::OK) {
            return AnchorReading::READ_FAILED;
        }
        if (b == TEXT_END_BYTE) {
            break;  // a word without its payload: the section ends with it
        }
        uint8_t payload[ANCHOR_PAYLOAD_SIZE];
        for (uint8_t& p : payload) {
            if (readTextByte(handle, p, true) != ReadStatus::OK) {
                return AnchorReading::READ_FAILED;
            }
        }
        insertAnchor(word, length, payload);
    }
    // Move the data down behind the used index.
    uint8_t* t = anchorTable.bytes;
    const uint16_t indexBytes = loadU16(t);
    std::memmove(t + SORTED_LIST_HEADER + indexBytes, t + anchorTable.dataStart, loadU16(t + 2));
    anchorTable.dataStart = static_cast<uint16_t>(SORTED_LIST_HEADER + indexBytes);
    return anchorCount() > 0 ? AnchorReading::DONE : AnchorReading::DAMAGED;
}

enum class MemoryLoad : uint8_t { LOADED, STAYS_ON_DISK, READ_FAILED };

MemoryLoad loadIntoMemory() {
    spellerFiles.loadedIntoMemory = false;
    spellerFiles.memoryLength = 0;
    const uint16_t handle = spellerFiles.dictionaryHandle;
    uint32_t length = 0;
    if (!seekFile(handle, 0, 2, length)) {
        return MemoryLoad::READ_FAILED;
    }
    const uint32_t room = freeDictionaryParagraphs() * PARAGRAPH;
    if (length / PARAGRAPH > freeDictionaryParagraphs() || length > room) {
        return MemoryLoad::STAYS_ON_DISK;
    }
    showPrompt(LOADING_DICTIONARY_SCRIPT);
    uint32_t position = 0;
    if (!seekFile(handle, 0, 0, position)) {
        return MemoryLoad::READ_FAILED;
    }
    // Blocks of 32,768 bytes until a read gives fewer (none, for a file whose
    // length is a multiple of the block).
    uint32_t loaded = 0;
    for (;;) {
        const uint32_t space = room - loaded;
        const uint16_t want = static_cast<uint16_t>(space < LOAD_BLOCK_SIZE ? space : LOAD_BLOCK_SIZE);
        (void)readBlock(handle, want, dictionaryMemory + loaded);
        const uint16_t got = bytesTransferred <= want ? bytesTransferred : want;
        loaded += got;
        if (got < LOAD_BLOCK_SIZE) {
            break;
        }
    }
    // Fewer bytes than the file has means the reading failed on the way.
    if (loaded != length) {
        return MemoryLoad::READ_FAILED;
    }
    spellerFiles.loadedIntoMemory = true;
    spellerFiles.memoryLength = loaded;
    return MemoryLoad::LOADED;
}

// Lays the segments out from the anchors' ordinals, which must ascend
// strictly: otherwise the finer index stays unused and lookups scan as
// designed.
void layOutSegments() {
    segmentCount = 0;
    const uint16_t anchors = anchorCount();
    unsigned entry = 0;
    Anchor a;
    if (anchors == 0 || !anchorAt(1, a) || a.ordinal == 0) {
        return;
    }
    for (unsigned k = 1; k <= anchors; ++k) {
        Anchor next;
        uint32_t words = MAX_DICTIONARY_WORDS - a.ordinal + 1;  // the last one runs to the end
        if (k < anchors) {
            if (!anchorAt(k + 1, next) || next.ordinal <= a.ordinal) {
                return;
            }
            words = next.ordinal - a.ordinal;
        }
        const unsigned room = (words + FINE_STRIDE - 1) / FINE_STRIDE;
        if (entry + room > FINE_CAPACITY) {
            return;
        }
        segments[k] = Segment{static_cast<uint16_t>(entry), 0, static_cast<uint16_t>(room), SegmentState::OPEN};
        entry += room;
        a = next;
    }
    segmentCount = anchors;
}

void ensureSegmentsLaidOut() {
    if (!finePending) return;
    finePending = false;
    layOutSegments();
}

// Decodes and checks segment k on from its last entry: to its end, or,
// given a key, only until an entry is not below the key. The entries are
// kept as they are checked.
void extendSegment(unsigned k, const SpellerWord* key) {
    Segment& seg = segments[k];
    if (seg.state != SegmentState::OPEN) {
        return;
    }
    FineEntry* entries = fineEntries + seg.firstEntry;
    Anchor a;
    Anchor next{};
    const bool last = k == segmentCount;
    if (!anchorAt(k, a) || (!last && !anchorAt(k + 1, next))) {
        seg.state = SegmentState::BAD;
        return;
    }
    unsigned count = seg.entryCount;
    if (count == 0) {
        entries[0].ordinal = a.ordinal;
        entries[0].position = a.position;
        copyWord(entries[0].word, a.word, a.length);
        count = seg.entryCount = 1;
    }
    if (key && compareWords(entries[count - 1].word, *key) != WordOrder::LESS) {
        return;
    }
    seg.state = SegmentState::BAD;  // until it checks out
    const FineEntry& from = entries[count - 1];
    if (!startAt(from.word.letters, from.word.length, from.ordinal, from.position)) {
        return;
    }
    dictionaryCursor.lookupMode = false;
    wordWasCut = false;
    StreamDecoder d;
    const SpellerWord& word = dictionaryCursor.word;
    SegmentState state = SegmentState::BAD;
    // Words to the next anchor's, or to the last ordinal and past it.
    unsigned untilNext = (last ? MAX_DICTIONARY_WORDS + 1 : next.ordinal) - from.ordinal;
    unsigned untilEntry = FINE_STRIDE;  // the last entry is on the stride
    // A word cut short marks the stretch bad when the decoding stops.
    const ReadStatus s = d.words<true>([&](bool ascends) {
        if (!ascends) {
            return false;
        }
        if (--untilNext == 0) {
            if (!last && d.dropAt() == next.position &&
                compareWords(next.word, next.length, word.letters, d.wordLength()) == WordOrder::EQUAL) {
                state = SegmentState::GOOD;
            }
            return false;  // the next anchor's word, or past the last ordinal
        }
        if (--untilEntry == 0) {
            untilEntry = FINE_STRIDE;
            if (count == seg.entryRoom) {
                return false;
            }
            FineEntry& e = entries[count++];
            e.word = word;
            e.word.length = static_cast<uint8_t>(d.wordLength());
            e.ordinal = d.wordOrdinal();
            e.position = d.dropAt();
            if (key && compareWords(e.word, *key) != WordOrder::LESS) {
                state = SegmentState::OPEN;
                return false;
            }
        }
        return true;
    });
    if (s == ReadStatus::END && last) {
        state = SegmentState::GOOD;
    }
    if (wordWasCut) {
        state = SegmentState::BAD;
    }
    d.intoCursor();
    seg.entryCount = static_cast<uint16_t>(count);
    seg.state = state;
}

// Is segment k checked to its end and good?
bool segmentGood(unsigned k) {
    extendSegment(k, nullptr);
    return segments[k].state == SegmentState::GOOD;
}

// Is segment k good as far as the key (or to its end)?
bool segmentGoodTo(unsigned k, const SpellerWord& key) {
    extendSegment(k, &key);
    return segments[k].state != SegmentState::BAD;
}

// Would the designed lookup scan stop at `word` (past the key's two-letter group)?
bool passesGroupOf(const uint8_t* word, size_t length, const SpellerWord& key) {
    if (length == 0) {
        return false;
    }
    const uint8_t k0 = key.length > 0 ? key.letters[0] : 0;
    const uint8_t k1 = key.length > 1 ? key.letters[1] : 0;
    if (word[0] != k0) {
        return word[0] > k0;
    }
    return length >= 2 && word[1] > k1;
}

// The last entry of a good segment whose word is not above the key.
const FineEntry* fineEntryFor(unsigned k, const SpellerWord& key) {
    const FineEntry* entries = fineEntries + segments[k].firstEntry;
    int lo = 0;
    int hi = static_cast<int>(segments[k].entryCount) - 1;
    const FineEntry* best = nullptr;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        if (compareWords(entries[mid].word, key) != WordOrder::GREATER) {
            best = &entries[mid];
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return best;
}

LookupResult matchInAdditions(const SpellerWord& key) {
    dictionaryCursor.scanState = ScanState::SWITCH_TO_ADDITIONS;
    while (nextWord()) {
        if (sameWord(dictionaryCursor.word, key)) {
            return {true, WordSource::ADDITIONS, dictionaryCursor.ordinal};
        }
    }
    return {false, WordSource::NONE, 0};
}

}  // namespace

// ---- words ----

SpellerWord spellerWord(std::string_view text) {
    SpellerWord w;
    w.length = static_cast<uint8_t>(text.size() < WORD_BUFFER_SIZE ? text.size() : WORD_BUFFER_SIZE);
    std::memcpy(w.letters, text.data(), w.length);
    return w;
}

std::string_view wordText(const SpellerWord& word) {
    return {reinterpret_cast<const char*>(word.letters), word.length <= WORD_BUFFER_SIZE ? word.length : 0u};
}

WordOrder compareWords(const uint8_t* a, size_t aLength, const uint8_t* b, size_t bLength) {
    // Words are a few letters long: a plain loop beats a call to memcmp.
    const size_t n = aLength < bLength ? aLength : bLength;
    for (size_t i = 0; i < n; ++i) {
        if (a[i] != b[i]) {
            return a[i] < b[i] ? WordOrder::LESS : WordOrder::GREATER;
        }
    }
    if (aLength == bLength) {
        return WordOrder::EQUAL;
    }
    return aLength < bLength ? WordOrder::LESS : WordOrder::GREATER;
}

WordOrder compareWords(const SpellerWord& a, const SpellerWord& b) {
    return compareWords(a.letters, a.length, b.letters, b.length);
}

uint16_t anchorCount() { return anchorList().count(); }

bool fineIndexReady() {
    ensureSegmentsLaidOut();
    for (unsigned k = 1; k <= segmentCount; ++k) {
        if (!segmentGood(k)) {
            return false;
        }
    }
    return segmentCount > 0;
}

// ---- initialisation and reopening ----

uint8_t initialiseSpeller() {
    setSpellerColours(screenState.currentAttribute);
    SpellerFiles& f = spellerFiles;
    closeSpellerFile(f.dictionaryHandle);
    closeSpellerFile(f.additionsHandle);
    f.loadedIntoMemory = false;
    f.initialisationFailed = true;
    segmentCount = 0;
    finePending = false;
    forgetAnswers();
    if (!openForReading(DICTIONARY_NAME, f.dictionaryHandle)) {
        return 1;
    }
    (void)sameDictionaryFile();  // the header, the anchors and the index are read afresh anyway
    (void)openForReading(ADDITIONS_NAME, f.additionsHandle);
    if (!readHeader()) {
        return 1;
    }
    const AnchorReading anchors = readAnchorSection();
    if (anchors == AnchorReading::DAMAGED) {
        return 1;
    }
    bool failed = anchors == AnchorReading::READ_FAILED;
    if (!failed && !keepDictionaryOnDisk) {
        failed = loadIntoMemory() == MemoryLoad::READ_FAILED;
    }
    if (failed) {
        (void)reportCannotFindDictionary();
        return 1;
    }
    finePending = true;
    dictionaryCursor.scanState = ScanState::FINISHED;
    f.initialisationFailed = false;
    f.reopenFlags = 0;
    return 0;
}

void markFilesForReopen(ReopenKind kind) {
    SpellerFiles& f = spellerFiles;
    forgetAnswers();
    if (kind == ReopenKind::AFTER_DOS_SHELL) {
        f.reopenFlags |= REOPEN_DICT | REOPEN_UPDATE | REOPEN_THES;
        if (f.loadedIntoMemory) {
            f.reopenFlags |= RELOAD_MEMORY;
        }
    } else {
        f.reopenFlags |= REOPEN_UPDATE | REOPEN_THES;
        if (!f.loadedIntoMemory) {
            f.reopenFlags |= REOPEN_DICT;
        }
    }
}

void reopenDictionaryIfNeeded() {
    SpellerFiles& f = spellerFiles;
    if (f.reopenFlags & (REOPEN_DICT | RELOAD_MEMORY)) {
        forgetAnswers();
    }
    if (f.reopenFlags & REOPEN_DICT) {
        closeSpellerFile(f.dictionaryHandle);
        requireRead(openForReading(DICTIONARY_NAME, f.dictionaryHandle));
        f.reopenFlags &= static_cast<uint8_t>(~REOPEN_DICT);
        if (!sameDictionaryFile()) {
            segmentCount = 0;
            finePending = true;
        }
    }
    if (f.reopenFlags & RELOAD_MEMORY) {
        requireRead(loadIntoMemory() != MemoryLoad::READ_FAILED);
        f.reopenFlags &= static_cast<uint8_t>(~RELOAD_MEMORY);
    }
}

void reopenAdditionsIfNeeded() {
    SpellerFiles& f = spellerFiles;
    if (f.reopenFlags & REOPEN_UPDATE) {
        ++additionsOpening;
        closeSpellerFile(f.additionsHandle);
        (void)openForReading(ADDITIONS_NAME, f.additionsHandle);
        f.reopenFlags &= static_cast<uint8_t>(~REOPEN_UPDATE);
    }
}

// ---- reading ----

void positionAtLetter(uint8_t letter) {
    DictionaryCursor& c = dictionaryCursor;
    const uint8_t l = letter & 0x7F;
    c.lookupMode = false;
    c.keyLetters[0] = l;
    for (int i = 0; i < LETTER_SECTION_COUNT; ++i) {
        if (dictionaryHeader.letters[i] == l) {
            c.word.length = 0;
            c.word.letters[0] = l;
            c.dropPending = false;
            c.scanState = ScanState::MAIN;
            requireRead(startStream(dictionaryHeader.sectionStarts[i]));
            return;
        }
    }
    c.scanState = ScanState::SWITCH_TO_ADDITIONS;
}

void positionAtAnchor(const SpellerWord& key) {
    beginLookup(key);
    Anchor a;
    if (!anchorAt(startAnchorFor(key), a)) {
        dictionaryCursor.scanState = ScanState::SWITCH_TO_ADDITIONS;
        return;
    }
    requireRead(startAt(a.word, a.length, a.ordinal, a.position));
}

bool nextStreamWord() {
    const ReadStatus s = decodeNextWord();
    requireRead(s != ReadStatus::FAILED);
    return s == ReadStatus::OK;
}

bool nextWord() {
    DictionaryCursor& c = dictionaryCursor;
    for (;;) {
        switch (c.scanState) {
            case ScanState::MAIN:
                if (nextStreamWord() && !(c.lookupMode && passedKeyGroup(c.word))) {
                    return true;
                }
                c.scanState = ScanState::SWITCH_TO_ADDITIONS;
                break;
            case ScanState::SWITCH_TO_ADDITIONS:
                c.scanState = ScanState::ADDITIONS;
                reopenAdditionsIfNeeded();
                if (spellerFiles.additionsHandle == NO_SPELLER_FILE) {
                    c.scanState = ScanState::FINISHED;
                    return false;
                }
                requireRead(rewindAdditions());
                break;
            case ScanState::ADDITIONS:
                if (readAdditionsWord()) {
                    return true;
                }
                c.scanState = ScanState::FINISHED;
                return false;
            case ScanState::FINISHED:
            default:
                return false;
        }
    }
}

bool rewindAdditions() { return seekSource(spellerFiles.additionsHandle, 0); }

bool readAdditionsWord() {
    const uint16_t handle = spellerFiles.additionsHandle;
    if (handle == NO_SPELLER_FILE) {
        return false;
    }
    SpellerWord& w = dictionaryCursor.word;
    for (;;) {
        uint8_t b = 0;
        ReadStatus s;
        while ((s = readTextByte(handle, b)) == ReadStatus::OK && b < SEPARATOR_LIMIT && b != TEXT_END_BYTE) {
        }
        if (s == ReadStatus::END || b == TEXT_END_BYTE) {
            return false;  // a file that just stops ends like one with 0x1A
        }
        unsigned length = 0;
        while (s == ReadStatus::OK && b >= SEPARATOR_LIMIT) {
            if (length < MAX_WORD_LETTERS) {
                w.letters[length] = (b >= 'a' && b <= 'z') ? static_cast<uint8_t>(b - 'a' + 'A') : b;
            }
            ++length;
            s = readTextByte(handle, b);
        }
        // A word too long for any key is no word: it is skipped, never cut short.
        if (length <= MAX_WORD_LETTERS) {
            w.length = static_cast<uint8_t>(length);
            return true;
        }
    }
}

LookupResult lookupWordByScan(const SpellerWord& key) {
    if (key.length == 1) {
        return {true, WordSource::ONE_LETTER, 0};
    }
    if (key.length == 0 || key.length > MAX_WORD_LETTERS) {
        return {false, WordSource::NONE, 0};
    }
    if (searchSortedWordList(commonWordList(), key.letters, key.length).found) {
        return {true, WordSource::COMMON_WORD, 0};
    }
    positionAtAnchor(key);
    DictionaryCursor& c = dictionaryCursor;
    if (c.scanState == ScanState::MAIN && sameWord(c.word, key)) {
        return {true, WordSource::MAIN_DICTIONARY, c.ordinal};
    }
    while (nextWord()) {
        if (sameWord(c.word, key)) {
            const bool main = c.scanState == ScanState::MAIN;
            return {true, main ? WordSource::MAIN_DICTIONARY : WordSource::ADDITIONS, c.ordinal};
        }
    }
    return {false, WordSource::NONE, 0};
}

namespace {

// lookupWord's answer when it is not kept.
LookupResult lookupWordNow(const SpellerWord& key) {
    if (searchSortedWordList(commonWordList(), key.letters, key.length).found) {
        return {true, WordSource::COMMON_WORD, 0};
    }
    ensureSegmentsLaidOut();
    if (segmentCount == 0) {
        return lookupWordByScan(key);
    }
    // The segment that holds the key: from the scan's own starting anchor
    // on, past every anchor that is not above the key; the ones passed
    // must be good to their ends, the key's own as far as the key.
    unsigned k = startAnchorFor(key);
    Anchor next;
    for (;;) {
        if (k == segmentCount || !anchorAt(k + 1, next) ||
            compareWords(next.word, next.length, key.letters, key.length) == WordOrder::GREATER) {
            break;
        }
        if (!segmentGood(k)) {
            return lookupWordByScan(key);
        }
        ++k;
    }
    if (!segmentGoodTo(k, key)) {
        return lookupWordByScan(key);
    }
    // The stream is sorted there: start at the nearest entry not above the
    // key and stop as soon as the stream passes the key.
    beginLookup(key);
    DictionaryCursor& c = dictionaryCursor;
    if (const FineEntry* entry = fineEntryFor(k, key)) {
        requireRead(startAt(entry->word.letters, entry->word.length, entry->ordinal, entry->position));
        StreamDecoder d;
        WordOrder order = compareWords(c.word, key);
        ReadStatus s = ReadStatus::OK;
        if (order == WordOrder::LESS) {
            s = d.words<false>([&](bool) {
                order = compareWords(c.word.letters, d.wordLength(), key.letters, key.length);
                return order == WordOrder::LESS;
            });
        }
        d.intoCursor();
        requireRead(s != ReadStatus::FAILED);
        if (order == WordOrder::EQUAL) {
            return {true, WordSource::MAIN_DICTIONARY, c.ordinal};
        }
    }
    // Not in the stream, as long as the stretch the scan would still read
    // before it leaves the key's group is sorted too: the rest of the key's
    // own segment and those after it.
    if (!segmentGood(k)) {
        return lookupWordByScan(key);
    }
    for (++k; k <= segmentCount; ++k) {
        if (!anchorAt(k, next)) {
            return lookupWordByScan(key);
        }
        if (passesGroupOf(next.word, next.length, key)) {
            break;
        }
        if (!segmentGood(k)) {
            return lookupWordByScan(key);
        }
    }
    beginLookup(key);
    return matchInAdditions(key);
}

}  // namespace

LookupResult lookupWord(const SpellerWord& key) {
    if (key.length < 2 || key.length > MAX_WORD_LETTERS) {
        return lookupWordByScan(key);  // answered without the dictionary
    }
    const KeptAnswer& kept = answerSlot(key);
    if (answerHolds(kept)) {
        return {kept.source != WordSource::NONE, kept.source, kept.ordinal};
    }
    const LookupResult r = lookupWordNow(key);
    // The lookup may have forgotten every answer (a failed read).
    keepAnswer(answerSlot(key), key, r);
    return r;
}

namespace {

// The anchor the designed ordinal search starts from for n: the one before
// the anchor a binary search over the ordinals ends on.
unsigned startAnchorForOrdinal(uint16_t n) {
    unsigned lo = 1;
    unsigned hi = anchorCount();
    Anchor a;
    while (lo <= hi) {
        const unsigned mid = (lo + hi) / 2;
        if (!anchorAt(mid, a) || a.ordinal == n) {
            break;
        }
        if (n < a.ordinal) {
            hi = mid - 1;
        } else {
            lo = mid + 1;
        }
    }
    return lo <= 2 ? 1 : lo - 1;
}

// The entry to start from for ordinal n when every segment from the designed
// start to n's own is good; null otherwise.
const FineEntry* fineEntryForOrdinal(uint16_t n) {
    ensureSegmentsLaidOut();
    if (segmentCount == 0) {
        return nullptr;
    }
    unsigned k = startAnchorForOrdinal(n);
    Anchor next;
    for (;;) {
        if (k > segmentCount || !segmentGood(k)) {
            return nullptr;
        }
        if (k == segmentCount || !anchorAt(k + 1, next) || next.ordinal > n) {
            break;
        }
        ++k;
    }
    const Segment& seg = segments[k];
    const FineEntry* first = fineEntries + seg.firstEntry;
    if (n < first->ordinal) {
        return nullptr;
    }
    const unsigned i = (n - first->ordinal) / FINE_STRIDE;
    return first + (i < seg.entryCount ? i : seg.entryCount - 1u);
}

}  // namespace

bool wordForOrdinal(uint16_t n) {
    DictionaryCursor& c = dictionaryCursor;
    c.lookupMode = false;
    c.scanState = ScanState::MAIN;
    if (const FineEntry* entry = fineEntryForOrdinal(n)) {
        requireRead(startAt(entry->word.letters, entry->word.length, entry->ordinal, entry->position));
    } else {
        Anchor a;
        if (!anchorAt(startAnchorForOrdinal(n), a)) {
            return false;
        }
        requireRead(startAt(a.word, a.length, a.ordinal, a.position));
    }
    c.lookupMode = false;
    c.scanState = ScanState::MAIN;
    while (c.ordinal < n) {
        if (!nextStreamWord()) {
            return false;
        }
    }
    return c.ordinal == n;
}

void closeSpellerFiles() {
    forgetAnswers();
    closeSpellerFile(spellerFiles.dictionaryHandle);
    closeSpellerFile(spellerFiles.additionsHandle);
}

void resetDictionary() {
    std::memset(&dictionaryHeader, 0, sizeof dictionaryHeader);
    makePairCodes();
    std::memset(&anchorTable, 0, sizeof anchorTable);
    anchorTable.dataStart = SORTED_LIST_HEADER + ANCHOR_INDEX_CAPACITY;
    dictionaryCursor = DictionaryCursor{};
    dictionaryCursor.scanState = ScanState::FINISHED;
    dictionaryCursor.nibblePhase = NIBBLE_FETCH;
    spellerFiles = SpellerFiles{};
    spellerFiles.initialisationFailed = true;
    segmentCount = 0;
    finePending = false;
    dictionaryFile = host::HostFile{};
    dictionaryFileKnown = false;
    wordWasCut = false;
    forgetAnswers();
}

uint32_t dictionaryFileVersion() { return dictionaryVersion; }
