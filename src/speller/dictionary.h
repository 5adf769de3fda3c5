// The speller's word files: the compressed main dictionary DICT.QLN and the
// user's additions UPDATE.QLN. Initialisation, the anchor table, the decoder
// of the word stream, sequential access by letter, word lookup and the
// ordinal of a word, and the rules for reopening the files.
//
// All readers share one cursor (DictionaryCursor) and one 512-byte buffer:
// every positioning discards the scan before it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "speller/dictionary_format.h"

constexpr int WORD_BUFFER_SIZE = MAX_WORD_LETTERS + 4;  // room for a suffix past the end
constexpr uint16_t READ_BUFFER_SIZE = 512;
constexpr uint16_t LOAD_BLOCK_SIZE = 32768;
constexpr uint16_t NO_SPELLER_FILE = 0;  // the handle of a file that is not open
constexpr int COMMON_WORD_COUNT = 247;

// ---- words ----

// A word as the speller keeps it: its length and its characters (upper case).
struct SpellerWord {
    uint8_t length = 0;
    uint8_t letters[WORD_BUFFER_SIZE] = {};
};
// The word of `text`, cut to the buffer (for tests and callers with strings).
SpellerWord spellerWord(std::string_view text);
std::string_view wordText(const SpellerWord& word);

enum class WordOrder : int8_t { LESS = -1, EQUAL = 0, GREATER = 1 };
// Bytes compared as unsigned values over the shorter length; if they agree,
// the shorter word is less.
WordOrder compareWords(const uint8_t* a, size_t aLength, const uint8_t* b, size_t bLength);
WordOrder compareWords(const SpellerWord& a, const SpellerWord& b);

// ---- the records ----

struct DictionaryHeader {
    uint8_t letters[LETTER_SECTION_COUNT];        // LetterIndex letters
    uint32_t anchorOffset;                        // byte offset of the anchor section
    uint8_t codeTable[CODE_TABLE_SIZE];           // CodeTable
    uint32_t sectionStarts[LETTER_SECTION_COUNT]; // LetterIndex starts, nibble positions
};
extern DictionaryHeader dictionaryHeader;

// The AnchorTable as a SortedWordList: u16 index bytes, u16 data length, the
// index of u16 data offsets in word order, then the data: per anchor a length
// byte, the word, a u24 nibble position and a u16 ordinal. While it is built
// the index has its full capacity and the data follows it; afterwards the data
// is moved down behind the used index.
constexpr size_t SORTED_LIST_HEADER = 4;
constexpr size_t ANCHOR_TABLE_BYTES = SORTED_LIST_HEADER + ANCHOR_INDEX_CAPACITY + ANCHOR_DATA_CAPACITY;
struct AnchorTable {
    uint8_t bytes[ANCHOR_TABLE_BYTES];
    uint16_t dataStart;  // where the data area begins in bytes
};
extern AnchorTable anchorTable;
uint16_t anchorCount();

enum class ScanState : uint8_t { MAIN = 0, SWITCH_TO_ADDITIONS = 1, ADDITIONS = 2, FINISHED = 3 };

constexpr uint8_t NIBBLE_HIGH = 0, NIBBLE_LOW = 1, NIBBLE_FETCH = 2;

struct DictionaryCursor {
    SpellerWord word;        // the current word
    uint16_t ordinal;        // its number in the dictionary, from 1
    uint8_t nibblePhase;     // NIBBLE_LOW or NIBBLE_FETCH (a started stream is never left at NIBBLE_HIGH)
    uint8_t currentByte;
    uint8_t pendingDrop;     // the symbol that ended the previous word
    bool dropPending;
    uint32_t dropPosition;   // nibble position where the pending symbol began
    bool lookupMode;
    uint8_t keyLetters[2];   // the key's first two (positionAtAnchor) or the section letter
    ScanState scanState;
    uint32_t nextByteOffset; // file offset of the next stream byte to fetch
    uint32_t memoryOffset;   // next 512-byte block of the in-memory copy
    uint8_t buffer[READ_BUFFER_SIZE];  // shared by the stream, anchor and additions readers
    uint16_t bufferFill;
    uint16_t readPointer;
};
extern DictionaryCursor dictionaryCursor;

constexpr uint8_t REOPEN_DICT = 1, REOPEN_UPDATE = 2, REOPEN_THES = 4, RELOAD_MEMORY = 8;

struct SpellerFiles {
    uint16_t dictionaryHandle;  // DICT.QLN
    uint16_t additionsHandle;   // UPDATE.QLN, NO_SPELLER_FILE when absent
    uint16_t thesaurusHandle;   // THES.QLN, NO_SPELLER_FILE until first opened
    uint8_t reopenFlags;
    bool loadedIntoMemory;
    uint32_t memoryLength;      // bytes of DICT.QLN held in dictionaryMemory
    bool initialisationFailed;
};
extern SpellerFiles spellerFiles;

// ---- the one non-local exit ----

// Thrown when the dictionary cannot be read during a speller or thesaurus
// operation, after the user has been told and has answered; the operation's
// top level catches it, redraws the document and ends. escPressed tells how
// the user answered: Esc ends the operation as cancelled, Enter as done.
struct SpellerAbandoned {
    bool escPressed;
};

// ---- initialisation and reopening ----

// 0: the speller is usable; 1: it is not (the caller retries before each use,
// in the dictionary directory).
[[nodiscard]] uint8_t initialiseSpeller();

enum class ReopenKind : uint8_t { AFTER_DOS_SHELL, BEFORE_WAITING_FOR_USER };
void markFilesForReopen(ReopenKind kind);
// Before each word check and search: acts on REOPEN_DICT and RELOAD_MEMORY.
// Throws SpellerAbandoned when the dictionary cannot be opened or loaded.
void reopenDictionaryIfNeeded();
// Before the additions are read: acts on REOPEN_UPDATE.
void reopenAdditionsIfNeeded();
// Changes whenever the DICT.QLN opened may not be the file opened before (by
// its device, inode, size and modification time): what is made from its
// words holds while this stays the same.
uint32_t dictionaryFileVersion();

// ---- reading ----
// These may throw SpellerAbandoned when the dictionary cannot be read.

// Sequential decoding of the section of `letter` (bit 7 ignored); lookup mode
// off. A letter without a section leads straight to the additions.
void positionAtLetter(uint8_t letter);
// Sequential decoding from the last anchor before `key`; lookup mode on; the
// current word is that anchor's word and the ordinal its ordinal.
void positionAtAnchor(const SpellerWord& key);
// The next main-dictionary word (ordinal + 1); false at the end of the stream.
[[nodiscard]] bool nextStreamWord();
// The next candidate: main-dictionary words while ScanState is MAIN (in
// lookup mode until the key's two-letter group is passed), then the words of
// UPDATE.QLN; false at the end.
[[nodiscard]] bool nextWord();
// The next word of UPDATE.QLN into the current word; false at its end.
[[nodiscard]] bool readAdditionsWord();
// Reading of UPDATE.QLN starts again at its first word; false when there is
// no additions file or it cannot be positioned.
[[nodiscard]] bool rewindAdditions();

enum class WordSource : uint8_t { NONE, ONE_LETTER, COMMON_WORD, MAIN_DICTIONARY, ADDITIONS };
struct LookupResult {
    bool found;
    WordSource source;
    uint16_t ordinal;  // meaningful when source is MAIN_DICTIONARY
};
// Is the upper-case key (at most 22 characters) spelled correctly? On return
// the cursor holds the matching word when the dictionary was read (not for a
// one-letter or common word, nor for a key asked before while the files
// stayed the same, whose answer was kept).
LookupResult lookupWord(const SpellerWord& key);
// The same answer by the plain scan from the anchor before the key to the end
// of its two-letter group and then the whole additions file. lookupWord gives
// exactly this answer faster when the dictionary checked out at start-up.
LookupResult lookupWordByScan(const SpellerWord& key);
// The dictionary word with ordinal n into the current word.
[[nodiscard]] bool wordForOrdinal(uint16_t n);

// Checks every stretch of the stream between anchors (what lookups do a
// stretch at a time): true when all of it is sorted and agrees with its
// anchors, so that every lookup may use the finer index.
bool fineIndexReady();

// Closes DICT.QLN and UPDATE.QLN (the thesaurus closes its own file).
void closeSpellerFiles();

// Puts the speller's file records back as a fresh program has them (closes
// nothing: the file layer's own reset does that).
void resetDictionary();
