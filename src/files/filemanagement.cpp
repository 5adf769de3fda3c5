/*
 * Runs two dialogs that delete or rename a document file by name. Both work as a loop: the file is
 * chosen into enteredName, the user confirms or types a second name, the documents directory is
 * made current, and the disk call follows. A refusal shows its message and may start the loop
 * again from the choice of the file; cancelling leaves it. Failures travel through the shared
 * fileError, so it has to be read before another file service runs.
 */
#include "files/filemanagement.h"

#include <cstring>
#include <iterator>

#include "files/documentfiles.h"
#include "files/fileservices.h"
#include "menu/menu.h"
#include "menu/prompts.h"
#include "platform/host.h"
#include "screen/keyboard.h"
#include "screen/output.h"
#include "screen/script.h"
#include "screen/scripts.h"

namespace {

namespace parts {
// Both titles end with this part and take their OP_END from it, which is why they have none of
// their own.
constexpr auto LEAVE_HINT = scriptBytes(OP_INVERSE, PH_EMPTY, PH_PRESS, PH_ESC, PH_TO, PH_LEAVE,
                                        scriptparts::CLEAR_TWO_ROWS, OP_END);
}
constexpr auto ERASE_FILE_TITLE = scriptBytes(OP_INVERSE, PH_EMPTY, PH_DELETE, PH_FILE, parts::LEAVE_HINT);
constexpr auto RENAME_FILE_TITLE = scriptBytes(OP_INVERSE, PH_EMPTY, PH_RENAME, PH_FILE, parts::LEAVE_HINT);
// "ARE YOU SURE YOU WANT TO DELETE " + the name + " (Y/N)?": two halves
// around the name.
constexpr auto ERASE_SURE_HEAD = scriptBytes(PH_ARE_YOU_SURE_YOU_WANT_TO, PH_DELETE, OP_MARK, OP_CLEAR_EOL, OP_END);
constexpr auto ERASE_SURE_TAIL = scriptBytes(PH_EMPTY, PH_YES_NO_MARK_END);
constexpr auto FILE_ERASED_MESSAGE =
    scriptBytes(PH_THE, PH_FILE, PH_IS, PH_DELETED, PH_PERIOD, OP_CLEAR_EOL, OP_END);
constexpr auto NEW_NAME_PROMPT = scriptBytes(PH_TYPE, PH_THE, PH_NEW, PH_NAME, PH_OF, PH_THE, PH_FILE, PH_COMMA,
                                             PH_THEN_PRESS, PH_ENTER_KEY, PH_COLON, OP_MARK, OP_CLEAR_EOL, OP_END);
constexpr auto NAME_TAKEN_ERROR = scriptBytes(PH_A, PH_FILE, PH_WITH, PH_THIS, PH_NAME, PH_ALREADY, OP_LITERAL,
                                              "EXISTS ", OP_TOKEN, PH_PERIOD_MARK_END);
constexpr auto FILE_RENAMED_MESSAGE =
    scriptBytes(PH_THE, PH_FILE, PH_IS, PH_RENAME, PH_SUFFIX_D, PH_PERIOD, OP_CLEAR_EOL, OP_END);

constexpr MessageTableEntry FILE_MANAGEMENT_SCRIPTS[] = {
    {"ERASE_FILE_TITLE", ERASE_FILE_TITLE, 0, 0, 1, 0},
    {"RENAME_FILE_TITLE", RENAME_FILE_TITLE, 0, 0, 1, 0},
    {"ERASE_SURE_HEAD", ERASE_SURE_HEAD, 1, 0, 1, ROLE_SETS_MARK},
    {"ERASE_SURE_TAIL", ERASE_SURE_TAIL, 1, 44, 1, ROLE_SETS_MARK},
    {"FILE_ERASED_MESSAGE", FILE_ERASED_MESSAGE, 1, 0, 1, 0},
    {"NEW_NAME_PROMPT", NEW_NAME_PROMPT, 2, 0, 2, ROLE_SETS_MARK},
    {"NAME_TAKEN_ERROR", NAME_TAKEN_ERROR, 2, 0, 2, ROLE_SETS_MARK | ROLE_ERROR},
    {"FILE_RENAMED_MESSAGE", FILE_RENAMED_MESSAGE, 1, 0, 1, 0},
};
static_assert(firstBrokenScript(FILE_MANAGEMENT_SCRIPTS) == -1, "a file-management script breaks the table's rules");

// A refusal: its message, then true when the user wants another go (Enter).
bool tryAgainAfter(DisplayScript error) {
    (void)showError(error);
    // Any key but Esc counts as another go, not just Enter.
    return lastKey != KEY_ESC;
}

// Waits for no key: the callers go straight on to finishMenuFunction, so the pause is what gives
// time to read the message.
void showDone(DisplayScript message) {
    showMessage(message);
    host::pauseMilliseconds(FILE_DONE_PAUSE_MS);
}

// The head leaves the mark where the name belongs, and the tail is shown wherever the name ended,
// so the question closes up around names of different lengths. The row is cleared beforehand to
// remove what the file choice left there.
YesNoAnswer askSureToErase(const FileNameBuffer& name) {
    clearRegion(PROMPT_ROW, 0, PROMPT_ROW, LAST_COLUMN);
    showMessage(ERASE_SURE_HEAD);
    gotoMark();
    putString(name.text);
    showScriptHere(ERASE_SURE_TAIL);
    return askYesNo();
}

}  // namespace

// One pass is the normal case; only a refusal answered with another go sets again. Both breaks
// still reach finishMenuFunction.
void eraseFileCommand() {
    showScriptAtTop(ERASE_FILE_TITLE);
    for (bool again = true; again;) {
        again = false;
        if (chooseFileName(false) == YesNoAnswer::CANCEL) break;
        if (askSureToErase(enteredName) != YesNoAnswer::YES) break;
        if (!goToDocumentDirectory()) {
            again = tryAgainAfter(DISK_ERROR);
        } else if (deleteFile(enteredName.text)) {
            // The text came from this file: it is now on no disk, and Quit
            // must say so.
            if (documentHasName && std::strcmp(enteredName.text, currentDocumentName.text) == 0) forgetSavedText();
            showDone(FILE_ERASED_MESSAGE);
        } else {
            again = tryAgainAfter(fileErrorMessage(fileError));
        }
    }
    finishMenuFunction();
}

// The old name stays in enteredName while the new one is typed into secondName, since the rename
// needs both at once. Another go asks for both names again.
void renameFileCommand() {
    showScriptAtTop(RENAME_FILE_TITLE);
    for (bool again = true; again;) {
        again = false;
        if (chooseFileName(false) == YesNoAnswer::CANCEL) break;
        clearRegion(MESSAGE_ROW, 0, MESSAGE_ROW, LAST_COLUMN);
        showPrompt(NEW_NAME_PROMPT);
        gotoMark();
        secondName.text[0] = '\0';
        if (enterFileName(secondName) == KEY_ESC) break;
        if (!goToDocumentDirectory()) {
            again = tryAgainAfter(DISK_ERROR);
        } else if (findFirstFile(secondName.text)) {
            // An existing name is refused here: DOS would give no reason a
            // user could act on.
            again = tryAgainAfter(NAME_TAKEN_ERROR);
        } else if (fileError == FILE_ERR_CRITICAL) {
            // The search failed because of the disk, so it says nothing about whether the name is
            // free. Any other code means no such file was found, and the rename may go on.
            again = tryAgainAfter(DISK_ERROR);
        } else if (renameFile(enteredName.text, secondName.text)) {
            showDone(FILE_RENAMED_MESSAGE);
        } else {
            again = tryAgainAfter(fileErrorMessage(fileError));
        }
    }
    finishMenuFunction();
}

MessageTableView fileManagementScriptTable() { return MessageTableView{FILE_MANAGEMENT_SCRIPTS, std::size(FILE_MANAGEMENT_SCRIPTS)}; }
