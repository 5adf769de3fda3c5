#include "files/documentfiles.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "document/buffer.h"
#include "document/cursor.h"
#include "document/layout.h"
#include "editing/stretch.h"
#include "files/catalog.h"
#include "files/fileservices.h"
#include "menu/menu.h"
#include "screen/keyboard.h"
#include "screen/output.h"
#include "screen/scripts.h"

bool textSaved = false;
bool insertMode = false;
uint16_t fileSize = 0;
uint16_t bytesKept = 0;

// ---- the scripts of Save and Retrieve ----
namespace {

namespace parts {
constexpr auto REPLACE_OLD = scriptBytes(PH_REPLACE, PH_THE, OP_LITERAL, "OLD ", OP_TOKEN, PH_FILE, PH_YES_NO_MARK_END);
constexpr auto SAME_NAME = scriptBytes(PH_A, PH_FILE, PH_WITH, PH_THE, OP_LITERAL, "SAME ", OP_TOKEN, PH_NAME,
                                       OP_LITERAL, "EXISTS ", OP_TOKEN, PH_PERIOD);
}  // namespace parts

constexpr auto SAVE_TITLE = scriptBytes(OP_INVERSE, PH_EMPTY, PH_SAVE, OP_INVERSE, PH_EMPTY, PH_PRESS, PH_ESC, PH_TO,
                                        PH_LEAVE, scriptparts::CLEAR_TWO_ROWS, OP_END);
constexpr auto RETRIEVE_TITLE = scriptBytes(OP_INVERSE, PH_EMPTY, PH_RETRIEVE, OP_INVERSE, PH_EMPTY, PH_PRESS, PH_ESC,
                                            PH_TO, PH_LEAVE, scriptparts::CLEAR_TWO_ROWS, OP_END);
constexpr auto NOTHING_TO_SAVE_ERROR = scriptBytes(PH_NO, PH_TEXT, PH_TO, PH_SAVE, PH_PERIOD_MARK_END);
constexpr auto SAVE_WHOLE_QUESTION = scriptBytes(PH_SAVE, PH_ALL, PH_OF, PH_THE, PH_TEXT, PH_YES_NO_MARK_END);
constexpr auto PART_START_PROMPT = scriptBytes(PH_PUT, PH_THE, PH_CURSOR, PH_ON, PH_THE, PH_FIRST, PH_CHARACTER,
                                               PH_TO, PH_SAVE, PH_COMMA_THEN_PRESS_ENTER_END);
constexpr auto PART_END_PROMPT = scriptBytes(PH_PUT, PH_THE, PH_CURSOR, PH_ON, PH_THE, PH_LAST, PH_CHARACTER, PH_TO,
                                             PH_SAVE, PH_COMMA_THEN_PRESS_ENTER_END);
// "SAVE UNDER THE NAME " + the name + " (Y/N)?": two halves around the name.
constexpr auto CURRENT_NAME_HEAD = scriptBytes(PH_SAVE, PH_UNDER, PH_THE, PH_NAME, OP_MARK, OP_CLEAR_EOL, OP_END);
constexpr auto CURRENT_NAME_TAIL = scriptBytes(PH_EMPTY, PH_YES_NO_MARK_END);
constexpr auto LOOK_AT_CATALOG_QUESTION =
    scriptBytes(OP_LITERAL, "LOOK ", OP_TOKEN, PH_AT, PH_THE, PH_CATALOG, PH_FIRST, PH_YES_NO_MARK_END);
constexpr auto FILE_NAME_PROMPT = scriptBytes(PH_TYPE, PH_THE, PH_NAME, PH_OF, PH_THE, PH_FILE, PH_COMMA,
                                              PH_THEN_PRESS, PH_ENTER_KEY, PH_COLON, OP_MARK, OP_CLEAR_EOL, OP_END);
constexpr auto REPLACE_LONG_QUESTION = scriptBytes(parts::SAME_NAME, parts::REPLACE_OLD);
constexpr DisplayScript REPLACE_SHORT_QUESTION = DisplayScript(REPLACE_LONG_QUESTION).startingAt(parts::SAME_NAME.size());
// The document's file is no longer under its name: "THE FILE " + the name +
// " IS NOT THE ONE YOU OPENED OR SAVED. SAVE ANYWAY (Y/N)?"
constexpr auto FILE_LOST_HEAD = scriptBytes(PH_THE, PH_FILE, OP_MARK, OP_CLEAR_EOL, OP_END);
constexpr auto FILE_LOST_TAIL =
    scriptBytes(OP_LITERAL, " IS NOT THE ONE YOU OPENED OR SAVED. SAVE ANYWAY ", OP_TOKEN, PH_YES_NO_MARK_END);
constexpr auto SAVED_MESSAGE = scriptBytes(PH_YOUR, PH_TEXT, PH_IS, PH_SAVED, PH_PERIOD, OP_CLEAR_EOL, OP_END);
constexpr auto TOO_LARGE_FOR_DISK_ERROR =
    scriptBytes(PH_TEXT, OP_LITERAL, "TOO LARGE ", OP_TOKEN, PH_FOR, PH_THE, PH_DISK, PH_PERIOD_MARK_END);
constexpr auto TOO_LARGE_TO_RETRIEVE_ERROR =
    scriptBytes(PH_FILE, OP_LITERAL, "TOO LARGE ", OP_TOKEN, PH_TO, PH_RETRIEVE, PH_PERIOD_MARK_END);
constexpr auto REPLACE_TEXT_QUESTION =
    scriptBytes(PH_REPLACE, PH_THE, PH_TEXT, PH_IN, PH_MEMORY, PH_YES_NO_MARK_END);
constexpr auto REPLACE_UNSAVED_QUESTION =
    scriptBytes(scriptparts::UNSAVED_SENTENCE, PH_REPLACE, OP_LITERAL, "IT ", OP_TOKEN, PH_YES_NO_MARK_END);

constexpr MessageTableEntry DOCUMENT_FILE_SCRIPTS[] = {
    {"SAVE_TITLE", SAVE_TITLE, 0, 0, 1, 0},
    {"RETRIEVE_TITLE", RETRIEVE_TITLE, 0, 0, 1, 0},
    {"NOTHING_TO_SAVE_ERROR", NOTHING_TO_SAVE_ERROR, 2, 0, 2, ROLE_SETS_MARK | ROLE_ERROR},
    {"SAVE_WHOLE_QUESTION", SAVE_WHOLE_QUESTION, 1, 0, 1, ROLE_SETS_MARK},
    {"PART_START_PROMPT", PART_START_PROMPT, 2, 0, 2, ROLE_SETS_MARK},
    {"PART_END_PROMPT", PART_END_PROMPT, 2, 0, 2, ROLE_SETS_MARK},
    {"CURRENT_NAME_HEAD", CURRENT_NAME_HEAD, 2, 0, 2, ROLE_SETS_MARK},
    {"CURRENT_NAME_TAIL", CURRENT_NAME_TAIL, 2, 32, 2, ROLE_SETS_MARK},
    {"LOOK_AT_CATALOG_QUESTION", LOOK_AT_CATALOG_QUESTION, 1, 0, 1, ROLE_SETS_MARK},
    {"FILE_NAME_PROMPT", FILE_NAME_PROMPT, 2, 0, 2, ROLE_SETS_MARK},
    {"REPLACE_LONG_QUESTION", REPLACE_LONG_QUESTION, 1, 0, 1, ROLE_SETS_MARK},
    {"REPLACE_SHORT_QUESTION", REPLACE_SHORT_QUESTION, 2, 0, 2, ROLE_SETS_MARK},
    {"FILE_LOST_HEAD", FILE_LOST_HEAD, 1, 0, 1, ROLE_SETS_MARK},
    {"FILE_LOST_TAIL", FILE_LOST_TAIL, 1, 21, 1, ROLE_SETS_MARK},
    {"SAVED_MESSAGE", SAVED_MESSAGE, 1, 0, 1, 0},
    {"TOO_LARGE_FOR_DISK_ERROR", TOO_LARGE_FOR_DISK_ERROR, 2, 0, 2, ROLE_SETS_MARK | ROLE_ERROR},
    {"TOO_LARGE_TO_RETRIEVE_ERROR", TOO_LARGE_TO_RETRIEVE_ERROR, 2, 0, 2, ROLE_SETS_MARK | ROLE_ERROR},
    {"REPLACE_TEXT_QUESTION", REPLACE_TEXT_QUESTION, 1, 0, 1, ROLE_SETS_MARK},
    {"REPLACE_UNSAVED_QUESTION", REPLACE_UNSAVED_QUESTION, 1, 0, 1, ROLE_SETS_MARK},
};
static_assert(firstBrokenScript(DOCUMENT_FILE_SCRIPTS) == -1, "a document-file script breaks the table's rules");

// A saved short document stays on the message line this long, to be read.
constexpr unsigned SAVED_PAUSE_MS = 600;
constexpr uint16_t SAVED_PAUSE_LIMIT = 8192;

DocumentBuffer& doc = documentBuffer;

bool documentEmpty() { return doc.textEnd <= doc.textStart; }

// After the text changed as a whole: new soft breaks, the cursor's place
// found and kept in the window, the window drawn.
void relayOutAndRedraw() {
    rebreakAll();
    locateCursor(doc.cursor);
    (void)keepCursorVisible(CURSOR_HOME_ROW);
    redrawWindow();
}

// Lets the user move the cursor and press Enter on a character; false on Esc.
bool pickPosition(DisplayScript prompt, uint16_t& pos) {
    showPrompt(prompt);
    for (;;) {
        const KeyCode key = waitKeyAtCursor();
        if (key == KEY_ESC) return false;
        if (key == KEY_ENTER) {
            pos = doc.cursor;
            return true;
        }
        const CursorKeyLookup move = cursorKeyIndex(key);
        if (move.found)
            moveCursor(move.index);
        else
            beep();
    }
}

// The name question of Save, when the document has a name: YES, NO or CANCEL.
YesNoAnswer askCurrentName() {
    // The head clears the rest of the row, so the name goes at its mark.
    showPrompt(CURRENT_NAME_HEAD);
    gotoMark();
    putString(currentDocumentName.text);
    showScriptHere(CURRENT_NAME_TAIL);
    return askYesNo();
}

// Asked when the document's own file has left its name: YES, NO or CANCEL.
YesNoAnswer askSaveOverLostFile() {
    tone();
    showMessage(FILE_LOST_HEAD);
    gotoMark();
    putString(currentDocumentName.text);
    showScriptHere(FILE_LOST_TAIL);
    return askYesNo();
}

enum class Step { CHOOSE_NAME, CHECK_NAME, END };

}  // namespace

YesNoAnswer chooseFileName(bool forSave) {
    for (;;) {
        // A question answered on the prompt line (the short replace question)
        // must not stay there under this one.
        clearRegion(PROMPT_ROW, 0, PROMPT_ROW, LAST_COLUMN);
        showMessage(LOOK_AT_CATALOG_QUESTION);
        const YesNoAnswer look = askYesNo();
        if (look == YesNoAnswer::CANCEL) return look;
        clearRegion(MESSAGE_ROW, 0, MESSAGE_ROW, LAST_COLUMN);
        const bool viewing = look == YesNoAnswer::YES && forSave;
        if (look == YesNoAnswer::YES && !forSave) {
            const CatalogPick pick = pickFromCatalog(enteredName);
            closeCatalog();
            // An empty or unreadable directory: the question again.
            if (pick == CatalogPick::RETRY) continue;
            return pick == CatalogPick::PICKED ? YesNoAnswer::YES : YesNoAnswer::CANCEL;
        }
        // Save shows the catalog to look at while the name is typed.
        if (viewing) viewCatalog();
        showPrompt(FILE_NAME_PROMPT);
        gotoMark();
        enteredName.text[0] = '\0';
        const KeyCode end = enterFileName(enteredName);
        if (viewing) closeCatalog();
        return end == KEY_ESC ? YesNoAnswer::CANCEL : YesNoAnswer::YES;
    }
}

void saveDocument() {
    showScriptAtTop(SAVE_TITLE);
    if (documentEmpty()) {
        (void)showError(NOTHING_TO_SAVE_ERROR);
        finishMenuFunction();
        return;
    }
    showMessage(SAVE_WHOLE_QUESTION);
    const YesNoAnswer whole = askYesNo();
    if (whole == YesNoAnswer::CANCEL) {
        finishMenuFunction();
        return;
    }
    if (whole == YesNoAnswer::NO) {
        uint16_t first = 0, last = 0;
        if (!pickPosition(PART_START_PROMPT, first) || !pickPosition(PART_END_PROMPT, last)) {
            finishMenuFunction();
            return;
        }
        // The two marks are the two ends, whichever was marked first. The
        // cursor may stand after the last character: that one is meant.
        if (last < first) std::swap(first, last);
        const uint16_t lastCharacter = static_cast<uint16_t>(doc.textEnd - 1);
        narrowDocument(std::min(first, lastCharacter), std::min(last, lastCharacter));
    }

    bool typedName = false;
    bool relayout = false;
    Step step = Step::CHECK_NAME;
    if (documentHasName) {
        const YesNoAnswer current = askCurrentName();
        if (current == YesNoAnswer::CANCEL) step = Step::END;
        if (current == YesNoAnswer::NO) step = Step::CHOOSE_NAME;
    } else {
        step = Step::CHOOSE_NAME;
    }
    while (step != Step::END) {
        if (step == Step::CHOOSE_NAME) {
            if (chooseFileName(true) == YesNoAnswer::CANCEL) break;
            // The typed name is the document's name from now on, saved or not.
            std::memcpy(currentDocumentName.text, enteredName.text, sizeof currentDocumentName.text);
            documentHasName = true;
            typedName = true;
            unbindDocumentFile();
        }
        // Every way back from here is to a new choice of name.
        step = Step::CHOOSE_NAME;
        if (!goToDocumentDirectory()) {
            relayout = true;
            (void)showError(DISK_ERROR);
            if (lastKey == KEY_ESC) break;
            continue;
        }
        // The file the document came from is written wherever its name has
        // gone; when that file left the name, the user decides.
        // Yes to that goes on to the host name the document came from.
        const DocumentFile own = documentFileState();
        if (own == DocumentFile::LOST) {
            const YesNoAnswer anyway = askSaveOverLostFile();
            if (anyway == YesNoAnswer::CANCEL) break;
            if (anyway == YesNoAnswer::NO) {
                redrawWindow();
                continue;
            }
        } else if (own == DocumentFile::IN_PLACE || findFirstFile(currentDocumentName.text)) {
            tone();
            if (typedName)
                showMessage(REPLACE_LONG_QUESTION);
            else
                showPrompt(REPLACE_SHORT_QUESTION);
            const YesNoAnswer replace = askYesNo();
            if (replace == YesNoAnswer::CANCEL) break;
            if (replace == YesNoAnswer::NO) {
                redrawWindow();
                continue;
            }
        } else if (fileError == FILE_ERR_CRITICAL) {
            relayout = true;
            (void)showError(DISK_ERROR);
            if (lastKey == KEY_ESC) break;
            continue;
        }
        // Soft breaks are written as spaces; the layout puts them back.
        for (uint16_t p = doc.textStart; p < doc.textEnd; ++p)
            if (docByte(p) == SOFT_BREAK) setDocByte(p, SPACE_BYTE);
        relayout = true;
        if (!(own != DocumentFile::NONE ? createDocumentFile() : createFile(currentDocumentName.text))) {
            (void)showError(DISK_ERROR);
            if (lastKey == KEY_ESC) break;
            continue;
        }
        const uint16_t length = static_cast<uint16_t>(doc.textEnd - doc.textStart);
        // The new version replaces the old file only when all of it reached
        // the disk (the close); a failed write or close drops it and leaves
        // the old file exactly as it was.
        if (!writeBlock(currentHandle, length, &doc.bytes[doc.textStart])) {
            abandonFile();
            (void)showError(TOO_LARGE_FOR_DISK_ERROR);
            break;
        }
        if (!closeDocumentFile()) {
            (void)showError(TOO_LARGE_FOR_DISK_ERROR);
            break;
        }
        showMessage(SAVED_MESSAGE);
        if (doc.textEnd < SAVED_PAUSE_LIMIT) host::pauseMilliseconds(SAVED_PAUSE_MS);
        // Only a save of the whole text makes it saved. After saving a part
        // the rest is on no disk (and the document's file may now hold the
        // part alone), so Quit must warn.
        if (doc.narrowed)
            forgetSavedText();
        else
            noteTextSaved();
        break;
    }
    restoreDocument();
    if (relayout) relayOutAndRedraw();
    finishMenuFunction();
}

namespace {

constexpr uint8_t LINE_FEED = 0x0A;

// The bytes a document keeps from a foreign file as they are (above 0x20).
bool keptAsItIs(uint8_t b) {
    return (b >= SPACE_BYTE && b <= 0x7E) || (b >= 0x80 && b <= 0xA5) || b == 0xA8 || (b >= 0xAD && b <= 0xAF) ||
           b == SOFT_BREAK || isFormatCode(b);
}

}  // namespace

uint16_t cleanLoadedText(uint8_t* bytes, uint16_t count) {
    bool inCodes = false;
    uint16_t out = 0;
    // The file's own byte before, as it was: a line feed right after a
    // carriage return is the second half of a DOS line end.
    uint8_t previous = 0;
    for (uint16_t i = 0; i < count; ++i) {
        const uint8_t original = bytes[i];
        uint8_t b = original;
        if (b == PRINTER_CODE_START) {
            inCodes = true;
        } else if (b == PRINTER_CODE_END) {
            inCodes = false;
        } else if (b > SPACE_BYTE) {
            if (!keptAsItIs(b)) b = SPACE_BYTE;
        } else if (inCodes || b == PARA_END || b == SPACE_BYTE) {
            // Raw printer bytes stay between the printer-code marks.
        } else if (b == LINE_FEED) {
            // A lone line feed ends a paragraph, as in a Unix text file.
            if (previous == PARA_END) {
                previous = original;
                continue;
            }
            b = PARA_END;
        } else {
            b = SPACE_BYTE;
        }
        bytes[out++] = b;
        previous = original;
    }
    while (out > 0 && bytes[out - 1] == SPACE_BYTE) --out;
    return out;
}

namespace {

// A paragraph code of a foreign file may stand anywhere, and text inserted
// at a paragraph start pushes the code that stood there inside the line.
// The layout drops such codes only where it walks; a loaded text is put
// right at once, so that the whole document is sound.
void dropMisplacedParagraphCodes() {
    uint16_t p = doc.textStart;
    while (p < doc.textEnd) {
        const uint8_t b = doc.bytes[p];
        if (isParagraphCode(b) && !paragraphCodeFits(p, b))
            deleteAt(p);
        else
            ++p;
    }
}

}  // namespace

uint16_t takeInLoadedText(uint16_t at, uint16_t count) {
    const uint16_t kept = cleanLoadedText(&doc.bytes[at], count);
    const uint16_t dropped = static_cast<uint16_t>(count - kept);
    closeRoom(static_cast<uint16_t>(at + count), doc.textEnd, dropped);
    doc.textEnd = static_cast<uint16_t>(doc.textEnd - dropped);
    (void)repairMarks(RepairHow::DELETE);
    dropMisplacedParagraphCodes();
    rebreakAll();
    return kept;
}

namespace {

// Where a file that is to replace the text is read before the text goes.
uint8_t replacementText[DOC_CAPACITY_LARGE];

}  // namespace

void retrieveDocument() {
    for (;;) {
        showScriptAtTop(RETRIEVE_TITLE);
        insertMode = false;
        if (!documentEmpty()) {
            showMessage(REPLACE_TEXT_QUESTION);
            YesNoAnswer replace = askYesNo();
            if (replace == YesNoAnswer::YES && !documentIsSaved()) {
                showMessage(REPLACE_UNSAVED_QUESTION);
                replace = askYesNo();
            }
            if (replace == YesNoAnswer::CANCEL) {
                finishMenuFunction();
                return;
            }
            insertMode = replace == YesNoAnswer::NO;
        }
        for (;;) {
            if (chooseFileName(false) == YesNoAnswer::CANCEL) {
                finishMenuFunction();
                return;
            }
            if (!goToDocumentDirectory() || !findFirstFile(enteredName.text)) {
                (void)showError(fileErrorMessage(fileError));
            } else {
                const uint32_t size = findArea.size();
                const uint32_t base = insertMode ? doc.textEnd : doc.textStart;
                if (size >= 65536u || base + size + 2 > doc.capacity) {
                    (void)showError(TOO_LARGE_TO_RETRIEVE_ERROR);
                } else if (size == 0) {
                    (void)showError(DISK_ERROR);
                } else {
                    fileSize = static_cast<uint16_t>(size);
                    break;
                }
            }
            if (lastKey == KEY_ESC) {
                finishMenuFunction();
                return;
            }
        }
        // A file that replaces the text is read aside first: the text in
        // memory goes only once the file is in, so a file that cannot be
        // read leaves the user's text as it was. One inserted is read
        // straight into room at the cursor.
        bool loaded = false;
        if (insertMode) {
            const uint16_t at = doc.cursor;
            const uint16_t oldEnd = doc.textEnd;
            openRoom(at, oldEnd, fileSize);
            doc.textEnd = static_cast<uint16_t>(oldEnd + fileSize);
            loaded = openFile(enteredName.text) && readBlock(currentHandle, fileSize, &doc.bytes[at]);
            if (!loaded) {
                closeRoom(static_cast<uint16_t>(at + fileSize), doc.textEnd, fileSize);
                doc.textEnd = oldEnd;
            }
        } else {
            loaded = fileSize <= sizeof replacementText && openFile(enteredName.text) &&
                     readBlock(currentHandle, fileSize, replacementText);
            // The document is this file from now on, whatever its name comes to mean.
            if (loaded) bindDocumentFile();
        }
        (void)closeFile();
        if (!loaded) {
            relayOutAndRedraw();
            (void)showError(DISK_ERROR);
            if (lastKey == KEY_ESC) {
                finishMenuFunction();
                return;
            }
            continue;
        }
        // The text changes now: what Erase or Move kept for putting back no
        // longer fits it.
        forgetUneraseAndUnmove();
        if (!insertMode) {
            resetDocument();
            layout.scrollTop = 0;
            // The size checks left room for it after the text's start.
            std::memcpy(&doc.bytes[doc.cursor], replacementText, fileSize);
            doc.textEnd = static_cast<uint16_t>(doc.textEnd + fileSize);
        }
        const uint16_t at = doc.cursor;
        bytesKept = takeInLoadedText(at, fileSize);
        textSaved = false;
        if (!insertMode) {
            noteTextSaved();
            std::memcpy(currentDocumentName.text, enteredName.text, sizeof currentDocumentName.text);
            documentHasName = true;
        }
        // The cursor stayed on the first inserted byte: the repairs that
        // deleted bytes before it moved it with the text.
        relayOutAndRedraw();
        finishMenuFunction();
        return;
    }
}

namespace {

bool rescueWritten = false;

// Writes the text to a new file NAME.SAV (NAME1.SAV ... when taken) in the
// current directory; false when this directory cannot take it.
bool writeRescueHere(const char* stem, uint16_t length) {
    for (int number = 0; number < 100; ++number) {
        // A numbered name keeps within eight characters before the dot.
        char name[FILE_NAME_SIZE + 4];
        const int digits = number == 0 ? 0 : number < 10 ? 1 : 2;
        if (number == 0)
            std::snprintf(name, sizeof name, "%.8s.SAV", stem);
        else
            std::snprintf(name, sizeof name, "%.*s%d.SAV", 8 - digits, stem, number);
        if (!createNewFile(name)) {
            if (fileError == host::DOS_FILE_EXISTS) continue;
            return false;
        }
        const bool written = writeBlock(currentHandle, length, &doc.bytes[doc.textStart]);
        if (!written) abandonFile();
        if (written && closeFile()) return true;
        // Half a rescue file would pass for the whole text: it goes.
        (void)deleteFile(name);
        return false;
    }
    return false;
}

}  // namespace

void writeRescueFile() {
    if (rescueWritten) return;
    if (doc.gapOpen) closeGap();
    if (doc.narrowed) restoreDocument();
    if (documentIsSaved()) return;
    rescueWritten = true;
    if (documentEmpty()) return;
    // The rescue copy is in the document file format: soft breaks as spaces.
    for (uint16_t p = doc.textStart; p < doc.textEnd; ++p)
        if (docByte(p) == SOFT_BREAK) setDocByte(p, SPACE_BYTE);
    char stem[FILE_NAME_BASE_MAX + 1] = "RESCUE";
    if (documentHasName) {
        size_t n = 0;
        while (n < FILE_NAME_BASE_MAX && currentDocumentName.text[n] && currentDocumentName.text[n] != '.') {
            stem[n] = currentDocumentName.text[n];
            ++n;
        }
        stem[n] = '\0';
    }
    const uint16_t length = static_cast<uint16_t>(doc.textEnd - doc.textStart);
    // The documents directory, else the program's home (the start directory).
    if (goToDocumentDirectory() && writeRescueHere(stem, length)) return;
    returnToSavedDirectory();
    (void)writeRescueHere(stem, length);
}

namespace {

// The bytes the document's file holds, as Save wrote them or Retrieve took
// them in whole: the reference documentIsSaved compares the text with.
struct SavedCopy {
    uint8_t bytes[DOC_CAPACITY_LARGE];
    uint16_t length;
    bool held;
};
SavedCopy savedCopy{};

// Save writes a soft break as a space.
uint8_t asWritten(uint8_t b) { return b == SOFT_BREAK ? SPACE_BYTE : b; }

}  // namespace

bool documentIsSaved() {
    if (textSaved) return true;
    if (!savedCopy.held || doc.gapOpen) return false;
    // The whole text, also while a function has narrowed it.
    const uint16_t end = doc.narrowed ? doc.savedEnd : doc.textEnd;
    if (end < 1 || end - 1 != savedCopy.length) return false;
    for (uint16_t i = 0; i < savedCopy.length; ++i)
        if (asWritten(doc.bytes[1 + i]) != savedCopy.bytes[i]) return false;
    return true;
}

void noteTextSaved() {
    textSaved = true;
    savedCopy.held = false;
    if (doc.gapOpen || doc.narrowed || doc.textEnd < doc.textStart) return;
    savedCopy.length = static_cast<uint16_t>(doc.textEnd - doc.textStart);
    for (uint16_t i = 0; i < savedCopy.length; ++i) savedCopy.bytes[i] = asWritten(doc.bytes[doc.textStart + i]);
    savedCopy.held = true;
}

void forgetSavedText() {
    textSaved = false;
    savedCopy.held = false;
}

void resetDocumentFiles() {
    forgetSavedText();
    insertMode = false;
    fileSize = 0;
    bytesKept = 0;
    rescueWritten = false;
}

MessageTableView documentFileScriptTable() {
    return MessageTableView{DOCUMENT_FILE_SCRIPTS, std::size(DOCUMENT_FILE_SCRIPTS)};
}
