/*
 * Runs the speller over the text, either to check it or to count its words. Both check commands go
 * through checkDocumentCommand, which raises wholeDocumentRun for the length of one
 * runWordFunction call. That function readies the dictionary, saves the view, runs the speller and
 * restores the view; while the flag is up it then moves the cursor to where the check stopped. The
 * word count calls runSpeller itself, without the dictionary step, and shows its totals in a box.
 * A cancelled run leaves KEY_ESC in lastKey.
 */
#include "editing/wordfunctions.h"

#include <algorithm>
#include <cstdio>

#include "document/buffer.h"
#include "document/cursor.h"
#include "document/layout.h"
#include "document/writemode_links.h"
#include "editing/editing_scripts.h"
#include "files/fileservices.h"
#include "menu/menu.h"
#include "menu/prompts.h"
#include "screen/keyboard.h"
#include "screen/output.h"
#include "screen/script.h"
#include "screen/scripts.h"
#include "speller/check.h"
#include "speller/dictionary.h"
#include "startup/startup.h"

// While true, runWordFunction leaves the cursor where the check stopped, and a dictionary error
// keeps the title already on the top row.
bool wholeDocumentRun = false;

namespace {

// ---- texts ----
// The Spell group's title while a document check runs; the speller puts its
// Esc hint at the right of the same row.
constexpr auto SPELL_CHECK_TITLE =
    scriptBytes(OP_INVERSE, PH_EMPTY, PH_SPELL, PH_CHECK, OP_INVERSE, scriptparts::CLEAR_TWO_ROWS, OP_END);
constexpr auto WORD_COUNT_TITLE =
    scriptBytes(OP_INVERSE, PH_EMPTY, PH_WORD, OP_LITERAL, "COUNT ", OP_TOKEN, OP_INVERSE,
                scriptparts::CLEAR_TWO_ROWS, OP_END);
constexpr auto CANNOT_FIND_DICTIONARY_ERROR =
    scriptBytes(PH_CANNOT, PH_FIND, OP_LITERAL, "DICTIONARY. ", OP_TOKEN, PH_CHECK, PH_THE, PH_DISK, PH_AND,
                PH_PATH, PH_PERIOD_NO_SPACE, OP_MARK, OP_CLEAR_EOL, OP_END);

// The report in the word-count box, around the two numbers: three rows from
// the report's column (line ends go back to it).
constexpr uint8_t COUNT_BOX_TOP = 6, COUNT_BOX_LEFT = 15, COUNT_BOX_BOTTOM = 12, COUNT_BOX_RIGHT = 53;
// The report's two line ends put its text on rows 8, 9 and 10, inside the box's rows 6 to 12.
constexpr uint8_t COUNT_REPORT_ROW = 8, COUNT_REPORT_COLUMN = 18;
constexpr auto COUNT_WORDS_LABEL = scriptBytes(PH_YOUR, PH_TEXT, PH_CONTAINS, OP_END);
constexpr auto COUNT_CHARACTERS_LABEL = scriptBytes(PH_EMPTY, PH_WORD_OR_WORDS, PH_COMMA, OP_LITERAL, CH_LINE_END,
                                                    "COMPOSED ", OP_TOKEN, PH_OF, OP_END);
constexpr auto COUNT_END_LABEL =
    scriptBytes(PH_EMPTY, PH_CHARACTERS, OP_LITERAL, CH_LINE_END, "(INCLUDING SPACES).", OP_END);
// The last two labels start wherever the number before them ends, so they have no fixed place to
// enter in the table below and are checked here instead.
static_assert(scriptIsWellFormed(COUNT_WORDS_LABEL) && scriptIsWellFormed(COUNT_CHARACTERS_LABEL) &&
              scriptIsWellFormed(COUNT_END_LABEL));

constexpr uint8_t TITLE_ROWS = 1;
constexpr MessageTableEntry WORD_FUNCTION_SCRIPTS[] = {
    {"SPELL_CHECK_TITLE", SPELL_CHECK_TITLE, HEADER_ROW, 0, TITLE_ROWS, 0},
    {"WORD_COUNT_TITLE", WORD_COUNT_TITLE, HEADER_ROW, 0, TITLE_ROWS, 0},
    {"CANNOT_FIND_DICTIONARY_ERROR", CANNOT_FIND_DICTIONARY_ERROR, PROMPT_ROW, 0, PROMPT_ROW,
     ROLE_SETS_MARK | ROLE_ERROR},
    {"COUNT_WORDS_LABEL", COUNT_WORDS_LABEL, COUNT_REPORT_ROW, COUNT_REPORT_COLUMN, COUNT_REPORT_ROW, 0},
};
static_assert(firstBrokenScript(WORD_FUNCTION_SCRIPTS) == -1);

// ---- helpers ----

bool documentEmpty() { return documentBuffer.textEnd == documentBuffer.textStart; }

// Writes at the current output position without padding, so a label can follow directly. A 32-bit
// value has at most 10 digits (4294967295), which fits in the array with its terminator.
void putDecimal(unsigned value) {
    char digits[12];
    const int n = std::snprintf(digits, sizeof digits, "%u", value);
    for (int i = 0; i < n && i < static_cast<int>(sizeof digits); ++i) putChar(static_cast<uint8_t>(digits[i]));
}

// Switches to the dictionary directory and makes sure the speller can run;
// false (after the error) when the dictionary cannot be found.
bool dictionaryReady() {
    (void)goToDictionaryDirectory();
    if (dictionaryState == 0) {
        // The disk or the directory may have changed since the last use.
        markFilesForReopen(ReopenKind::BEFORE_WAITING_FOR_USER);
        return true;
    }
    // A failed start leaves a nonzero state, so the next call tries again.
    dictionaryState = initialiseSpeller();
    if (dictionaryState == 0) return true;
    // From Write mode its header gives way to a plain top line.
    if (!wholeDocumentRun) showScriptAtTop(HEADER_SCRIPT);
    (void)showError(CANNOT_FIND_DICTIONARY_ERROR);
    return false;
}

void checkDocumentCommand(bool fromStart) {
    showScriptAtTop(SPELL_CHECK_TITLE);
    if (documentEmpty()) {
        (void)showError(EMPTY_DOCUMENT_ERROR);
        finishMenuFunction();
        return;
    }
    if (fromStart) (void)documentStart();
    // Raised only around this call: left set, it would make a later direct call of runWordFunction
    // move the cursor too.
    wholeDocumentRun = true;
    (void)runWordFunction(CHECK_DOCUMENT);
    wholeDocumentRun = false;
    finishMenuFunction();
}

}  // namespace

// Returns true when the run was cancelled and also when the dictionary is missing; both set
// lastKey to KEY_ESC. The mode is cast unchecked, so it must be a valid SpellerMode value.
bool runWordFunction(uint8_t mode) {
    flushKeys();
    noteTextChanged();
    hideCursor();
    if (!dictionaryReady()) {
        lastKey = KEY_ESC;
        return true;
    }
    // Must come before the speller runs: restoreView and the measuring of the stopping place below
    // both depend on the saved view.
    saveView();
    rememberWordStart();

    const SpellerOutcome outcome = runSpeller(static_cast<SpellerMode>(mode), documentBuffer.cursor);
    const bool cancelled = outcome.result == SpellerResult::CANCELLED;
    if (cancelled) lastKey = KEY_ESC;

    flushKeys();
    restoreView();
    // The stop is capped at the text's end: with lastWordEnd 500 and textEnd 480 the cursor goes
    // to 480.
    if (wholeDocumentRun) {
        // The cursor stays where the check stopped.
        const uint16_t stop = std::min(outcome.lastWordEnd, documentBuffer.textEnd);
        // Measured from the saved cursor and its place, so this has to follow restoreView, while
        // the two still match the view.
        const ScreenPlace place = placeFrom(savedView.cursor, savedView.place, stop);
        documentBuffer.cursor = stop;
        setCursorPlace(place);
        (void)keepCursorVisible(CURSOR_HOME_ROW);
        redrawWindow();
    }
    return cancelled;
}

void checkFromStartCommand() { checkDocumentCommand(true); }

void checkFromCursorCommand() { checkDocumentCommand(false); }

void wordCountCommand() {
    showScriptAtTop(WORD_COUNT_TITLE);
    if (documentEmpty()) {
        (void)showError(EMPTY_DOCUMENT_ERROR);
        finishMenuFunction();
        return;
    }
    noteTextChanged();
    // Counts from the start of the text wherever the cursor stands, and leaves the cursor position
    // alone.
    const SpellerOutcome outcome = runSpeller(COUNT_WORDS, documentBuffer.textStart);
    if (outcome.result == SpellerResult::CANCELLED) {
        lastKey = KEY_ESC;
        finishMenuFunction();
        return;
    }

    drawBox(COUNT_BOX_TOP, COUNT_BOX_LEFT, COUNT_BOX_BOTTOM, COUNT_BOX_RIGHT, BOX_DOUBLE);
    // The line ends inside the labels return to windowLeft, so it is set to the report's column
    // while the report is written and put back before the prompt is shown.
    const uint8_t windowLeft = screenState.windowLeft;
    gotoRowCol(COUNT_REPORT_ROW, COUNT_REPORT_COLUMN);
    screenState.windowLeft = COUNT_REPORT_COLUMN;
    showScriptHere(COUNT_WORDS_LABEL);
    putDecimal(outcome.wordCount);
    showScriptHere(COUNT_CHARACTERS_LABEL);
    // Every byte counts: characters, spaces, line ends and format codes.
    putDecimal(documentBuffer.textEnd - 1u);
    showScriptHere(COUNT_END_LABEL);
    screenState.windowLeft = windowLeft;

    showPrompt(CONTINUE_PROMPT_NO_BLANK);
    (void)waitEnterOrEscAtMark();
    // Draws the text again over the box once the key has been pressed.
    redrawWindow();
    finishMenuFunction();
}

void resetWordFunctions() { wholeDocumentRun = false; }

MessageTableView wordFunctionScriptTable() {
    return MessageTableView{WORD_FUNCTION_SCRIPTS, std::size(WORD_FUNCTION_SCRIPTS)};
}
