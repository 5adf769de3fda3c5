#include "files/documentfiles.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "document/buffer.h"
#include "document/cursor.h"
#include "document/layout.h"
#include "editing/stretch.h"
#include "files/catalog.h"
#include "files/fileservices.h"
#include "history/history.h"
#include "files/rescuefiles.h"
#include "interchange/export.h"
#include "interchange/textfile.h"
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
// A text file read with characters Write mode cannot type: how many were
// replaced, before the text is shown ("... REPLACED: " + the count).
constexpr auto REPLACED_COUNT_MESSAGE = scriptBytes(PH_CHARACTERS, PH_OF, PH_THE, PH_FILE, OP_LITERAL, "REPLACED ",
                                                    OP_TOKEN, PH_COLON, OP_MARK, OP_CLEAR_EOL, OP_END);
// Saving a text file that cannot be what was read: the count + " CHARACTERS
// WILL BE SAVED AS THEIR REPLACEMENTS (Y/N)?", or the text codes.
constexpr auto REPLACEMENTS_HEAD = scriptBytes(OP_MARK, OP_CLEAR_EOL, OP_END);
constexpr auto REPLACEMENTS_TAIL = scriptBytes(PH_EMPTY, PH_CHARACTERS, PH_WILL, PH_BE, PH_SAVED, PH_AS,
                                               OP_LITERAL, "THEIR REPLACEMENTS ", OP_TOKEN, PH_YES_NO_MARK_END);
constexpr auto TEXT_CODES_QUESTION =
    scriptBytes(PH_A, PH_TEXT, PH_FILE, PH_CANNOT, OP_LITERAL, "KEEP ", OP_TOKEN, PH_THE, PH_TEXT, PH_CODE,
                PH_SUFFIX_S, PH_PERIOD, PH_SAVE, OP_LITERAL, "WITHOUT THEM ", OP_TOKEN, PH_YES_NO_MARK_END);
// A text file under another name that has text codes is a document now.
constexpr auto SAVED_AS_DOCUMENT_MESSAGE =
    scriptBytes(PH_YOUR, PH_TEXT, PH_IS, PH_SAVED, PH_AS, PH_A, OP_LITERAL, "QUILLON DOCUMENT ", OP_TOKEN,
                OP_LITERAL, "(IT HAS TEXT CODES).", OP_CLEAR_EOL, OP_END);
// An export: the document keeps its name and its file; printer-code stretches
// are left out and counted (", PRINTER CODES LEFT OUT: " + the count).
constexpr auto EXPORTED_MESSAGE = scriptBytes(PH_YOUR, PH_TEXT, PH_IS, OP_LITERAL, "EXPORTED ", OP_TOKEN,
                                              PH_PERIOD_NO_SPACE, OP_MARK, OP_CLEAR_EOL, OP_END);
constexpr auto PRINTER_CODES_LEFT_OUT_LABEL =
    scriptBytes(PH_PRINTER, PH_CODE, PH_SUFFIX_S, OP_LITERAL, "LEFT OUT ", OP_TOKEN, PH_COLON, OP_END);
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
    {"REPLACED_COUNT_MESSAGE", REPLACED_COUNT_MESSAGE, 2, 0, 2, ROLE_SETS_MARK},
    {"REPLACEMENTS_HEAD", REPLACEMENTS_HEAD, 1, 0, 1, ROLE_SETS_MARK},
    {"REPLACEMENTS_TAIL", REPLACEMENTS_TAIL, 1, 5, 1, ROLE_SETS_MARK},
    {"TEXT_CODES_QUESTION", TEXT_CODES_QUESTION, 1, 0, 1, ROLE_SETS_MARK},
    {"SAVED_AS_DOCUMENT_MESSAGE", SAVED_AS_DOCUMENT_MESSAGE, 1, 0, 1, 0},
    {"EXPORTED_MESSAGE", EXPORTED_MESSAGE, 1, 0, 1, ROLE_SETS_MARK},
    {"PRINTER_CODES_LEFT_OUT_LABEL", PRINTER_CODES_LEFT_OUT_LABEL, 1, 22, 1, 0},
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

// The text laid out: the cursor's place found and kept in the window, the
// window drawn.
void showLaidOutText() {
    locateCursor(doc.cursor);
    (void)keepCursorVisible(CURSOR_HOME_ROW);
    redrawWindow();
}

// After the text changed as a whole: new soft breaks, and the text shown.
void relayOutAndRedraw() {
    rebreakAll();
    showLaidOutText();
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

// A long name (typed, up to 64 characters) may not fit a question's row: its
// end is what tells it apart. An 8.3 name always fits.
void putNameWithin(const char* text, size_t room) {
    const std::string name = text;
    putString((name.size() > room ? "..." + name.substr(name.size() - (room - 3)) : name).c_str());
}

// The name question of Save, when the document has a name: YES, NO or CANCEL.
YesNoAnswer askCurrentName() {
    // The head clears the rest of the row, so the name goes at its mark.
    showPrompt(CURRENT_NAME_HEAD);
    gotoMark();
    putNameWithin(currentDocumentName.text, 48);
    showScriptHere(CURRENT_NAME_TAIL);
    return askYesNo();
}

// Asked when the document's own file has left its name: YES, NO or CANCEL.
YesNoAnswer askSaveOverLostFile() {
    tone();
    showMessage(FILE_LOST_HEAD);
    gotoMark();
    putNameWithin(currentDocumentName.text, 15);
    showScriptHere(FILE_LOST_TAIL);
    return askYesNo();
}

void putNumberText(uint32_t value) {
    char digits[12];
    std::snprintf(digits, sizeof digits, "%u", static_cast<unsigned>(value));
    putString(digits);
}

// "N CHARACTERS WILL BE SAVED AS THEIR REPLACEMENTS (Y/N)?"
YesNoAnswer askTextCodes() {
    tone();
    clearRegion(PROMPT_ROW, 0, PROMPT_ROW, LAST_COLUMN);
    showMessage(TEXT_CODES_QUESTION);
    return askYesNo();
}

YesNoAnswer askSaveReplacements(uint32_t count) {
    tone();
    clearRegion(PROMPT_ROW, 0, PROMPT_ROW, LAST_COLUMN);
    showMessage(REPLACEMENTS_HEAD);
    gotoMark();
    putNumberText(count);
    showScriptHere(REPLACEMENTS_TAIL);
    return askYesNo();
}

bool sameName(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(*a) != lower(*b)) return false;
        if (*a == '\0') return true;
    }
}

// The whole of out into currentHandle, in the blocks a DOS write takes.
bool writeAll(const std::string& out) {
    constexpr size_t BLOCK = 0x8000;
    for (size_t at = 0; at < out.size(); at += BLOCK) {
        const size_t n = std::min(BLOCK, out.size() - at);
        if (!writeBlock(currentHandle, static_cast<uint16_t>(n), out.data() + at)) return false;
    }
    return true;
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
    // A name ending as an export's does not rename the document.
    bool exporting = false;
    interchange::ExportFormat exportFormat = interchange::ExportFormat::TEXT;
    FileNameBuffer previousName = currentDocumentName;
    const bool hadName = documentHasName;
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
            typedName = true;
            // An export never happens under the document's own name, and a
            // text file's name ending in .txt is its own form, not an export.
            exporting = !(hadName && sameName(enteredName.text, previousName.text)) &&
                        interchange::exportFormatForName(enteredName.text, exportFormat) &&
                        !(exportFormat == interchange::ExportFormat::TEXT &&
                          documentForm.form == interchange::FileForm::TEXT);
            if (!exporting) {
                // The typed name is the document's name from now on, saved or not.
                std::memcpy(currentDocumentName.text, enteredName.text, sizeof currentDocumentName.text);
                documentHasName = true;
                unbindDocumentFile();
            }
        }
        const char* target = exporting ? enteredName.text : currentDocumentName.text;
        // Every way back from here is to a new choice of name.
        step = Step::CHOOSE_NAME;
        if (!goToDocumentDirectory()) {
            relayout = true;
            (void)showError(DISK_ERROR);
            if (lastKey == KEY_ESC) break;
            continue;
        }
        // What an earlier save cut short left here is kept before this one.
        keepLeftSaves();
        // The file the document came from is written wherever its name has
        // gone; when that file left the name, the user decides.
        // Yes to that goes on to the host name the document came from.
        const DocumentFile own = exporting ? DocumentFile::NONE : documentFileState();
        if (own == DocumentFile::LOST) {
            const YesNoAnswer anyway = askSaveOverLostFile();
            if (anyway == YesNoAnswer::CANCEL) break;
            if (anyway == YesNoAnswer::NO) {
                redrawWindow();
                continue;
            }
        } else if (own == DocumentFile::IN_PLACE || findFirstFile(target)) {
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
        const uint16_t length = static_cast<uint16_t>(doc.textEnd - doc.textStart);
        const std::string_view stretch(reinterpret_cast<const char*>(&doc.bytes[doc.textStart]), length);
        // What goes to the file: the text itself (a Quillon document), a
        // text file of the document's form, or an export.
        std::string out;
        bool asText = false;
        uint32_t printerStretches = 0;
        interchange::TextFileForm savedForm = documentForm;
        DisplayScript savedMessage = SAVED_MESSAGE;
        if (exporting) {
            if (exportFormat == interchange::ExportFormat::TEXT && interchange::holdsTextCodes(stretch) &&
                askTextCodes() != YesNoAnswer::YES)
                break;
            interchange::ExportResult result = interchange::exportDocument(stretch, exportFormat);
            out = std::move(result.output);
            printerStretches = result.printerStretches;
            asText = true;
        } else if (documentForm.form == interchange::FileForm::TEXT) {
            const bool ownName = !typedName || (hadName && sameName(currentDocumentName.text, previousName.text));
            if (!ownName && interchange::holdsTextCodes(stretch)) {
                savedForm = interchange::TextFileForm{};
                savedMessage = SAVED_AS_DOCUMENT_MESSAGE;
            } else {
                interchange::TextWriting writing = interchange::writeTextFile(stretch, documentForm, &textOrigin);
                if (writing.replacements > 0 && askSaveReplacements(writing.replacements) != YesNoAnswer::YES) break;
                if (writing.codesDropped && askTextCodes() != YesNoAnswer::YES) break;
                out = std::move(writing.file);
                asText = true;
            }
        }
        const bool created = exporting ? createFile(target)
                             : own != DocumentFile::NONE ? createDocumentFile()
                                                         : createFile(currentDocumentName.text);
        if (!created) {
            (void)showError(DISK_ERROR);
            if (lastKey == KEY_ESC) break;
            continue;
        }
        // The new version replaces the old file only when all of it reached
        // the disk (the close); a failed write or close drops it and leaves
        // the old file exactly as it was.
        const bool written = asText ? writeAll(out) : writeBlock(currentHandle, length, &doc.bytes[doc.textStart]);
        if (!written) {
            abandonFile();
            (void)showError(TOO_LARGE_FOR_DISK_ERROR);
            break;
        }
        if (!(exporting ? closeFile() : closeDocumentFile())) {
            (void)showError(TOO_LARGE_FOR_DISK_ERROR);
            break;
        }
        if (exporting) {
            // The document keeps its name, its file and whether it is saved.
            showMessage(EXPORTED_MESSAGE);
            if (printerStretches > 0) {
                gotoMark();
                putChar(' ');
                showScriptHere(PRINTER_CODES_LEFT_OUT_LABEL);
                putNumberText(printerStretches);
                putChar('.');
            }
            if (doc.textEnd < SAVED_PAUSE_LIMIT) host::pauseMilliseconds(SAVED_PAUSE_MS);
            break;
        }
        showMessage(savedMessage);
        if (doc.textEnd < SAVED_PAUSE_LIMIT) host::pauseMilliseconds(SAVED_PAUSE_MS);
        // The file holds this form now; a text file is what the next save is
        // written against.
        documentForm = savedForm;
        if (savedForm.form == interchange::FileForm::TEXT)
            textOrigin = interchange::TextOrigin{out, interchange::readTextFile(out, savedForm)};
        else
            textOrigin = interchange::TextOrigin{};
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
    tellKeptSaves();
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
    uint16_t i = 0;
    while (i < count) {
        // Plain text and paragraph ends stay as they are, a stretch at a time.
        if (const size_t run = printableAsciiRun(bytes + i, count - i, PARA_END)) {
            if (out != i) std::memmove(bytes + out, bytes + i, run);
            out = static_cast<uint16_t>(out + run);
            i = static_cast<uint16_t>(i + run);
            previous = bytes[out - 1];
            continue;
        }
        const uint8_t original = bytes[i++];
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
        p = static_cast<uint16_t>(p + printableAsciiRun(&doc.bytes[p], doc.textEnd - p, PARA_END));
        if (p >= doc.textEnd) break;
        const uint8_t b = doc.bytes[p];
        if (isParagraphCode(b) && !paragraphCodeFits(p, b))
            deleteAt(p);
        else
            ++p;
    }
}

}  // namespace

uint16_t takeInLoadedText(uint16_t at, uint16_t count, bool clean) {
    const uint16_t kept = clean ? cleanLoadedText(&doc.bytes[at], count) : count;
    // The file came into the room made for it: the undo log takes its bytes.
    recordFilled(at, count);
    const uint16_t dropped = static_cast<uint16_t>(count - kept);
    closeRoom(static_cast<uint16_t>(at + count), doc.textEnd, dropped);
    doc.textEnd = static_cast<uint16_t>(doc.textEnd - dropped);
    // A file put into text keeps that text's stretches whole: only the marks
    // left unmatched at its seams go. A file that is the whole text is
    // repaired by the walk alone.
    const bool intoText = at > doc.textStart || at + kept < doc.textEnd;
    if (intoText)
        (void)repairAtSeams(RepairHow::DELETE, EditSeams{at, static_cast<uint16_t>(at + kept), {}, 0});
    else
        (void)repairMarks(RepairHow::DELETE);
    dropMisplacedParagraphCodes();
    rebreakAll();
    return kept;
}

namespace {

// Where a file is read before it goes into the text.
uint8_t loadedFile[65535];

// "CHARACTERS OF THE FILE REPLACED: N." and the continuation prompt.
void showReplacedCount(uint32_t count) {
    clearRegion(MESSAGE_ROW, 0, MESSAGE_ROW, LAST_COLUMN);
    showPrompt(REPLACED_COUNT_MESSAGE);
    gotoMark();
    putNumberText(count);
    putChar('.');
    showScriptHere(CONTINUE_PROMPT);
    (void)waitEnterOrEscAtMark();
}

}  // namespace

void retrieveDocument() {
    for (;;) {
        showScriptAtTop(RETRIEVE_TITLE);
        clearErrorRow();  // started again after a disk error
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
        bool loaded = false;
        interchange::TextFileForm form;
        interchange::TextReading reading;
        for (;;) {
            if (chooseFileName(false) == YesNoAnswer::CANCEL) {
                finishMenuFunction();
                return;
            }
            if (!goToDocumentDirectory() || !findFirstFile(enteredName.text)) {
                (void)showError(fileErrorMessage(fileError));
            } else {
                const uint32_t size = findArea.size();
                if (size >= 65536u) {
                    (void)showError(TOO_LARGE_TO_RETRIEVE_ERROR);
                } else if (size == 0) {
                    (void)showError(DISK_ERROR);
                } else {
                    // The file is read aside first: the text in memory changes
                    // only once the file is in and known to fit, so a file that
                    // cannot be read leaves the user's text as it was.
                    fileSize = static_cast<uint16_t>(size);
                    loaded = openFile(enteredName.text) && readBlock(currentHandle, fileSize, loadedFile);
                    if (!loaded) break;
                    const std::string_view bytes(reinterpret_cast<const char*>(loadedFile), fileSize);
                    form = interchange::detectFileForm(bytes);
                    uint32_t incoming = fileSize;
                    if (form.form == interchange::FileForm::TEXT) {
                        reading = interchange::readTextFile(bytes, form);
                        incoming = static_cast<uint32_t>(reading.text.size());
                    }
                    const uint32_t base = insertMode ? doc.textEnd : doc.textStart;
                    if (base + incoming + 2 <= doc.capacity) {
                        // The document is this file from now on, whatever its name comes to mean.
                        if (!insertMode) bindDocumentFile();
                        (void)closeFile();
                        break;
                    }
                    (void)closeFile();
                    (void)showError(TOO_LARGE_TO_RETRIEVE_ERROR);
                }
            }
            if (lastKey == KEY_ESC) {
                finishMenuFunction();
                return;
            }
        }
        if (!loaded) {
            (void)closeFile();
            relayOutAndRedraw();
            (void)showError(DISK_ERROR);
            if (lastKey == KEY_ESC) {
                finishMenuFunction();
                return;
            }
            continue;
        }
        const bool text = form.form == interchange::FileForm::TEXT;
        // The characters that did not come through as themselves are told
        // before the text is shown.
        if (text && reading.replaced > 0) showReplacedCount(reading.replaced);
        // The text changes now: what Erase or Move kept for putting back no
        // longer fits it.
        forgetUneraseAndUnmove();
        const uint8_t* incoming = text ? reinterpret_cast<const uint8_t*>(reading.text.data()) : loadedFile;
        const uint16_t count = text ? static_cast<uint16_t>(reading.text.size()) : fileSize;
        // A text that replaces the old one is where its history begins: the
        // undo log need not take it in.
        const bool recorded = historyRecording();
        if (!insertMode) {
            resetDocument();
            layout.scrollTop = 0;
            setHistoryRecording(false);
        }
        // The checks above left room for it at the cursor.
        const uint16_t at = doc.cursor;
        openRoom(at, doc.textEnd, count);
        if (count > 0) std::memcpy(&doc.bytes[at], incoming, count);
        doc.textEnd = static_cast<uint16_t>(doc.textEnd + count);
        bytesKept = takeInLoadedText(at, count, !text);
        textSaved = false;
        // Recording again, from a new history.
        if (!insertMode) setHistoryRecording(recorded);
        if (!insertMode) {
            // A text file stays a text file; a document keeps the document format.
            documentForm = form;
            textOrigin = interchange::TextOrigin{};
            if (text) textOrigin = interchange::TextOrigin{std::string(reinterpret_cast<const char*>(loadedFile), fileSize), std::move(reading)};
            noteTextSaved();
            std::memcpy(currentDocumentName.text, enteredName.text, sizeof currentDocumentName.text);
            documentHasName = true;
        }
        // The cursor stayed on the first inserted byte: the repairs that
        // deleted bytes before it moved it with the text. Taking the text in
        // laid it out.
        showLaidOutText();
        finishMenuFunction();
        return;
    }
}

namespace {

bool rescueWritten = false;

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
    writeRescueText(stem, &doc.bytes[doc.textStart], static_cast<uint16_t>(doc.textEnd - doc.textStart));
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
    copyAsWritten(savedCopy.bytes, &doc.bytes[doc.textStart], savedCopy.length);
    savedCopy.held = true;
}

void forgetSavedText() {
    textSaved = false;
    savedCopy.held = false;
}

interchange::TextFileForm documentForm;
interchange::TextOrigin textOrigin;

void forgetTextForm() {
    documentForm = interchange::TextFileForm{};
    textOrigin = interchange::TextOrigin{};
}

void resetDocumentFiles() {
    resetRescueFiles();
    forgetSavedText();
    forgetTextForm();
    insertMode = false;
    fileSize = 0;
    bytesKept = 0;
    rescueWritten = false;
}

MessageTableView documentFileScriptTable() {
    return MessageTableView{DOCUMENT_FILE_SCRIPTS, std::size(DOCUMENT_FILE_SCRIPTS)};
}
