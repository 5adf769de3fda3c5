#include "speller/additions.h"

#include <algorithm>

#include "files/fileservices.h"
#include "menu/prompts.h"
#include "screen/keyboard.h"
#include "speller/check.h"
#include "speller/dialog.h"
#include "speller/dictionary.h"
#include "speller/speller_screen.h"
#include "speller/suggest_scripts.h"

namespace {

constexpr const char* DICTIONARY_FILE_NAME = "DICT.QLN";
constexpr uint8_t CR = 0x0D, LF = 0x0A;

// The new additions file as it is written: a block of bytes sent whenever
// it is full and once at the end.
struct AdditionsOutput {
    uint16_t handle = NO_HANDLE;
    uint8_t bytes[ADDITIONS_OUTPUT_SIZE] = {};
    uint16_t fill = 0;
    uint32_t written = 0;  // bytes on disk so far
    bool failed = false;   // a write failed or fell short (a full disk)

    void flush() {
        if (fill > 0 && !failed) {
            failed = !writeBlock(handle, fill, bytes);
            if (!failed) written += fill;
        }
        fill = 0;
    }
    void put(uint8_t b) {
        bytes[fill++] = b;
        if (fill == ADDITIONS_OUTPUT_SIZE) flush();
    }
    void putWord(const SpellerWord& word) {
        for (uint8_t i = 0; i < word.length && i < MAX_WORD_LETTERS; ++i) put(word.letters[i]);
        put(CR);
        put(LF);
    }
};

uint8_t promptHint() { return spellerRun.mode == CHECK_DOCUMENT ? HINT_FOR_MENU : HINT_TO_WRITE; }

// The message of a missing disk or a failed rewrite, answered with Enter or
// Esc; true for Esc.
bool tellDiskError() {
    beep();
    showPrompt(ADD_DISK_ERROR_TEXT, promptHint());
    const bool suppressed = suppressCursor;
    suppressCursor = true;
    const KeyCode answer = waitEnterOrEsc();
    suppressCursor = suppressed;
    return answer == KEY_ESC;
}

// The rewrite failed: a file being written is given up (UPDATE.QLN stays
// as it was), the user is told, and the speller run ends.
[[noreturn]] void failToAdd() {
    abandonFile();
    markFilesForReopen(ReopenKind::BEFORE_WAITING_FOR_USER);
    throw SpellerAbandoned{tellDiskError()};
}

// The words of UPDATE.QLN with the new one in its place, into the file
// being written; a word already there is not written twice.
void writeMerged(AdditionsOutput& out, const SpellerWord& added) {
    if (spellerFiles.additionsHandle == NO_SPELLER_FILE) {
        out.putWord(added);
    } else {
        if (!rewindAdditions()) {
            abandonFile();
            throw SpellerAbandoned{reportCannotFindDictionary()};
        }
        bool placed = false;
        const SpellerWord& word = dictionaryCursor.word;
        while (readAdditionsWord() && !out.failed) {
            const WordOrder order = compareWords(word, added);
            if (!placed) {
                if (order == WordOrder::GREATER) out.putWord(added);
                placed = order != WordOrder::LESS;
            } else if (order == WordOrder::EQUAL) {
                continue;  // a file put out of order by hand may hold it further on
            }
            out.putWord(word);
        }
        if (!placed) out.putWord(added);
    }
    out.put(TEXT_END_BYTE);
    out.flush();
}

// UPDATE.QLN replaced by the `length` bytes of UPDATE.$$$, the scratch file
// open as currentHandle, read back through its own handle (its name is never
// opened again). The file services put a created file in place of the old
// one only when it is closed complete, so UPDATE.QLN is never missing: a
// failure on the way leaves it as it was. The scratch file goes either way.
bool replaceAdditions(uint32_t length) {
    const uint16_t scratch = currentHandle;
    uint32_t position = 0;
    bool ok = seekFile(scratch, 0, 0, position);
    currentHandle = NO_HANDLE;
    ok = ok && createFile(ADDITIONS_FILE_NAME);
    uint8_t block[ADDITIONS_OUTPUT_SIZE];
    for (uint32_t done = 0; ok && done < length;) {
        const auto count = static_cast<uint16_t>(std::min<uint32_t>(length - done, sizeof block));
        ok = readBlock(scratch, count, block) && writeBlock(currentHandle, count, block);
        done += count;
    }
    if (ok)
        ok = closeFile();
    else
        abandonFile();
    currentHandle = scratch;
    abandonFile();
    return ok;
}

}  // namespace

AdditionOutcome addToDictionary(std::string_view documentWord) {
    // No DICT.QLN here means the dictionary disk has been taken out.
    if (!findFirstFile(DICTIONARY_FILE_NAME)) return {AdditionResult::DISK_MISSING, tellDiskError()};
    const SpellerWord added = makeLookupKey(documentWord).key;
    if (added.length == 0) return {};
    reopenAdditionsIfNeeded();
    // An additions file that is there but cannot be read would be lost by
    // a rewrite without its words.
    if (spellerFiles.additionsHandle == NO_SPELLER_FILE && findFirstFile(ADDITIONS_FILE_NAME)) failToAdd();

    if (!createScratchFile(NEW_ADDITIONS_FILE_NAME)) failToAdd();
    AdditionsOutput out;
    out.handle = currentHandle;
    writeMerged(out, added);
    if (out.failed) failToAdd();
    if (!replaceAdditions(out.written)) failToAdd();

    // Read again from the new file.
    spellerFiles.reopenFlags |= REOPEN_UPDATE;
    reopenAdditionsIfNeeded();
    return {};
}
