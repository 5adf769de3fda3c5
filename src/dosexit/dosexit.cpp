/*
 * Asks whether to leave for DOS, runs a command processor while the program stays in memory, then
 * puts the editing screen back. A yes copies the parent's environment, builds the child's from it
 * and starts the shell with that. A failed start leaves its code in execError, which a small table
 * turns into a message. The cursor shape is saved before the shell and restored after it. The
 * messages are display scripts, checked at build time through one table.
 */
#include "dosexit/dosexit.h"

#include <iterator>

#include "document/layout.h"
#include "files/fileservices.h"
#include "menu/handlers.h"
#include "menu/menu.h"
#include "menu/prompts.h"
#include "menu/status.h"
#include "screen/output.h"
#include "screen/scripts.h"
#include "settings/settings.h"
#include "speller/dictionary.h"

// Holds a code from a failed start until its message has been shown, then goes back to
// NO_EXEC_ERROR. exitToDos tests it to decide whether an error is still to be shown.
uint16_t execError = NO_EXEC_ERROR;

namespace {

// ---- the scripts of the exit ----
constexpr auto DOS_EXIT_TITLE =
    scriptBytes(OP_INVERSE, OP_LITERAL, "EXIT TO USE DOS FUNCTIONS", OP_INVERSE, scriptparts::CLEAR_TWO_ROWS, OP_END);
constexpr auto DOS_EXIT_QUESTION =
    scriptBytes(OP_LITERAL, "DO YOU WANT TO EXIT TO DOS ", OP_TOKEN, PH_YES_NO_MARK_END);

// The note in the box, mixed case: OP_FLIP before each capital in lower-case mode.
constexpr auto NOTE_SUSPENDS = scriptBytes(OP_LITERAL, OP_LOWER, OP_FLIP, "this function \"suspends\" the ", OP_FLIP,
                                           "quillon and allows you to use", OP_UPPER, OP_END);
// "DOS." stands before OP_LOWER, so its capitals need no OP_FLIP; after the switch, each single
// capital takes one.
constexpr auto NOTE_MEMORY = scriptBytes(OP_LITERAL, "DOS.  ", OP_LOWER, OP_FLIP, "both the ", OP_FLIP,
                                         "quillon and your text will remain in memory.", OP_UPPER, OP_END);
// The quotation mark opened before "memory" is closed in NOTE_RESIDENT, so the two lines must be
// changed together.
constexpr auto NOTE_DO_NOT =
    scriptBytes(OP_LITERAL, OP_LOWER, OP_FLIP, "do not attempt to run any programs that stay \"memory", OP_UPPER, OP_END);
constexpr auto NOTE_RESIDENT = scriptBytes(OP_LITERAL, OP_LOWER,
                                           "resident\" while using this function; such programs may", OP_UPPER, OP_END);
constexpr auto NOTE_INTERFERE = scriptBytes(OP_LITERAL, OP_LOWER, "interfere with the operation of the ", OP_FLIP,
                                            "quillon if run during", OP_UPPER, OP_END);
constexpr auto NOTE_TEMPORARY =
    scriptBytes(OP_LITERAL, OP_LOWER, "this temporary exit to ", OP_UPPER, "DOS.", OP_END);

template <size_t N>
consteval auto plainError(const char (&text)[N]) {
    // The mark is set before the clear, so it stays at the end of the text: column 19 for "UNKNOWN
    // ERROR CODE." shown from column 0.
    return scriptBytes(OP_LITERAL, text, OP_MARK, OP_CLEAR_EOL, OP_END);
}
constexpr auto ENVIRONMENT_CHANGED_ERROR = plainError("DOS ENVIRONMENT HAS BEEN CHANGED.  CANNOT EXIT.");
constexpr auto INVALID_FUNCTION_ERROR = plainError("INVALID FUNCTION.");
constexpr auto NO_COMMAND_PROCESSOR_ERROR = plainError("CANNOT FIND DOS COMMAND PROCESSOR.");
constexpr auto ARENA_TRASHED_ERROR = plainError("MEMORY ARENA TRASHED.");
constexpr auto NOT_ENOUGH_MEMORY_ERROR = plainError("NOT ENOUGH MEMORY TO USE THIS FUNCTION.");
constexpr auto INVALID_BLOCK_ERROR = plainError("INVALID MEMORY BLOCK.");
constexpr auto BAD_ENVIRONMENT_ERROR = plainError("BAD ENVIRONMENT.");
constexpr auto BAD_FORMAT_ERROR = plainError("BAD .EXE FORMAT.");
constexpr auto UNKNOWN_ERROR = plainError("UNKNOWN ERROR CODE.");

// Name, script, row, column, last row and roles. The note rows and column here repeat NOTE_LINES
// and NOTE_COLUMN, which do the actual placing, so a moved line must be changed in both. The
// title's last row is 1 because it clears two rows.
constexpr MessageTableEntry DOS_EXIT_SCRIPTS[] = {
    {"DOS_EXIT_TITLE", DOS_EXIT_TITLE, 0, 0, 1, 0},
    {"DOS_EXIT_QUESTION", DOS_EXIT_QUESTION, 1, 0, 1, ROLE_SETS_MARK},
    {"NOTE_SUSPENDS", NOTE_SUSPENDS, 8, 8, 8, 0},
    {"NOTE_MEMORY", NOTE_MEMORY, 9, 8, 9, 0},
    {"NOTE_DO_NOT", NOTE_DO_NOT, 11, 8, 11, 0},
    {"NOTE_RESIDENT", NOTE_RESIDENT, 12, 8, 12, 0},
    {"NOTE_INTERFERE", NOTE_INTERFERE, 13, 8, 13, 0},
    {"NOTE_TEMPORARY", NOTE_TEMPORARY, 14, 8, 14, 0},
    {"ENVIRONMENT_CHANGED_ERROR", ENVIRONMENT_CHANGED_ERROR, 2, 0, 2, ROLE_SETS_MARK | ROLE_ERROR},
    {"INVALID_FUNCTION_ERROR", INVALID_FUNCTION_ERROR, 2, 0, 2, ROLE_SETS_MARK | ROLE_ERROR},
    {"NO_COMMAND_PROCESSOR_ERROR", NO_COMMAND_PROCESSOR_ERROR, 2, 0, 2, ROLE_SETS_MARK | ROLE_ERROR},
    {"ARENA_TRASHED_ERROR", ARENA_TRASHED_ERROR, 2, 0, 2, ROLE_SETS_MARK | ROLE_ERROR},
    {"NOT_ENOUGH_MEMORY_ERROR", NOT_ENOUGH_MEMORY_ERROR, 2, 0, 2, ROLE_SETS_MARK | ROLE_ERROR},
    {"INVALID_BLOCK_ERROR", INVALID_BLOCK_ERROR, 2, 0, 2, ROLE_SETS_MARK | ROLE_ERROR},
    {"BAD_ENVIRONMENT_ERROR", BAD_ENVIRONMENT_ERROR, 2, 0, 2, ROLE_SETS_MARK | ROLE_ERROR},
    {"BAD_FORMAT_ERROR", BAD_FORMAT_ERROR, 2, 0, 2, ROLE_SETS_MARK | ROLE_ERROR},
    {"UNKNOWN_ERROR", UNKNOWN_ERROR, 2, 0, 2, ROLE_SETS_MARK | ROLE_ERROR},
};
static_assert(firstBrokenScript(DOS_EXIT_SCRIPTS) == -1, "a script of the exit breaks the table's rules");

// The box of the question and its note.
constexpr uint8_t NOTE_BOX_TOP = 7, NOTE_BOX_LEFT = 5, NOTE_BOX_BOTTOM = 15, NOTE_BOX_RIGHT = 70;
// The longest line, NOTE_MEMORY with 59 characters, runs from column 8 to 66 and so stays inside
// the box's right edge at 70.
constexpr uint8_t NOTE_COLUMN = 8;
struct NoteLine {
    uint8_t row;
    DisplayScript script;
};
constexpr NoteLine NOTE_LINES[] = {
    {8, NOTE_SUSPENDS}, {9, NOTE_MEMORY},     {11, NOTE_DO_NOT},
    {12, NOTE_RESIDENT}, {13, NOTE_INTERFERE}, {14, NOTE_TEMPORARY},
};

struct ExecMessage {
    uint16_t code;
    DisplayScript script;
};
constexpr ExecMessage EXEC_MESSAGES[] = {
    {1, INVALID_FUNCTION_ERROR}, {2, NO_COMMAND_PROCESSOR_ERROR}, {7, ARENA_TRASHED_ERROR},
    {8, NOT_ENOUGH_MEMORY_ERROR}, {9, INVALID_BLOCK_ERROR},       {16, BAD_ENVIRONMENT_ERROR},
    {17, BAD_FORMAT_ERROR},
};
// Ties the literal codes above to the host's names: a renumbered constant stops the build instead
// of silently turning its message into UNKNOWN_ERROR.
static_assert(host::EXEC_NOT_FOUND == 2 && host::EXEC_NO_MEMORY == 8 && host::EXEC_BAD_ENVIRONMENT == 16 &&
              host::EXEC_BAD_FORMAT == 17);

// The parent's environment as the exit reads it, taken afresh each time.
uint8_t parentEnvironmentCopy[host::ENVIRONMENT_BLOCK_MAX];

// Only draws; the caller reads the answer and removes the box through rebuildScreen.
void askToLeave() {
    showScriptAtTop(DOS_EXIT_TITLE);
    showMessage(DOS_EXIT_QUESTION);
    drawBox(NOTE_BOX_TOP, NOTE_BOX_LEFT, NOTE_BOX_BOTTOM, NOTE_BOX_RIGHT, BOX_DOUBLE);
    for (const NoteLine& line : NOTE_LINES) showScriptAt(line.script, line.row, NOTE_COLUMN);
}

// Everything below the instruction line from the document and the records:
// the rows of questions cleared, the frame, the text and the status line.
void rebuildScreen() {
    attrNormal();
    clearRegion(MESSAGE_ROW, 0, PROMPT_ROW, LAST_COLUMN);
    drawTextFrame();
    redrawWindow();
    forceStatusRedraw();
}

// The shell runs with an underline cursor at the top left of a clear screen,
// in the documents folder, where the user's files are (the program's home,
// the start directory, holds only its own). A documents folder that cannot
// be reached leaves the shell where the last file function left off.
void runCommandProcessor() {
    settings.cursorShape = Choice::CURSOR_UNDERLINE;
    computeCursorShapes();
    showCursor();
    placeCursorAt(MESSAGE_ROW, 0);
    clearScreen();
    (void)goToDocumentDirectory();
    // Needs childEnvironment already built, since both the command processor's name and the
    // environment block come from it. exitToDos therefore gets here only on BUILT.
    const host::DosError result = host::runShell(childComspec(childEnvironment), childEnvironment.bytes,
                                                 childEnvironment.length);
    hideCursor();
    // After a normal return the caller redraws the screen and restores the cursor shape.
    if (result == host::DOS_OK) return;
    execError = result;
    // The shell's output may still be on the screen, so title and text are drawn before the error.
    // rebuildScreen clears the message rows and would wipe an error shown earlier.
    showScriptAtTop(DOS_EXIT_TITLE);
    rebuildScreen();
    (void)showError(execErrorMessage(execError));
    // Cleared here so that exitToDos does not show the same error a second time.
    execError = NO_EXEC_ERROR;
}

}  // namespace

// A code without an entry, such as 5, gives UNKNOWN_ERROR. Callers rule out NO_EXEC_ERROR first,
// as it has no meaning here.
DisplayScript execErrorMessage(uint16_t code) {
    for (const ExecMessage& m : EXEC_MESSAGES)
        if (m.code == code) return m.script;
    return UNKNOWN_ERROR;
}

void exitToDos() {
    askToLeave();
    // Any answer other than YES ends the function before the environment, the cursor shape or the
    // files are touched.
    if (askYesNo() != YesNoAnswer::YES) {
        rebuildScreen();
        finishMenuFunction();
        return;
    }
    execError = NO_EXEC_ERROR;
    // Saved before the switch because runCommandProcessor overwrites the setting with the
    // underline cursor.
    const uint8_t cursorShape = settings.cursorShape;
    const size_t parentSize = host::parentEnvironment(parentEnvironmentCopy, sizeof parentEnvironmentCopy);
    // All three results go on to the common ending below, even when no shell was started.
    switch (buildChildEnvironment(parentEnvironmentCopy, parentSize, childEnvironment)) {
        case ChildEnvironmentResult::ENVIRONMENT_CHANGED: (void)showError(ENVIRONMENT_CHANGED_ERROR); break;
        // A command processor whose name does not fit cannot be started.
        case ChildEnvironmentResult::COMSPEC_TOO_LONG: execError = host::EXEC_NOT_FOUND; break;
        case ChildEnvironmentResult::BUILT: runCommandProcessor(); break;
    }
    // A dictionary disk may have been changed meanwhile.
    markFilesForReopen(ReopenKind::AFTER_DOS_SHELL);
    settings.cursorShape = cursorShape;
    computeCursorShapes();
    hideCursor();
    // Reached with a code only after COMSPEC_TOO_LONG: code 2 selects NO_COMMAND_PROCESSOR_ERROR.
    // A failed shell start has already been reported and cleared.
    if (execError != NO_EXEC_ERROR) {
        (void)showError(execErrorMessage(execError));
        execError = NO_EXEC_ERROR;
    }
    // Comes after the errors, since it clears the rows they are shown on.
    rebuildScreen();
    menuState.returnToWriteMode = true;
}

// Besides the error code, this empties the child environment: length 0 and every byte zeroed, so
// nothing of an earlier exit remains in the block.
void resetDosExit() {
    execError = NO_EXEC_ERROR;
    childEnvironment.length = 0;
    for (uint8_t& b : childEnvironment.bytes) b = 0;
}

MessageTableView dosExitScriptTable() { return MessageTableView{DOS_EXIT_SCRIPTS, std::size(DOS_EXIT_SCRIPTS)}; }
