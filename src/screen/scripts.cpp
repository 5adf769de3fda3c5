// The scripts that change at run time, and the list of every script of the
// message table with the checks each must pass before the program builds.
#include "screen/scripts.h"

namespace {

// Each run-time script exists twice: a constant first version with drive A, and a writable array
// that starts as its copy. setDocumentsDriveLetter patches one byte in each array, and
// resetMessageTable copies the first versions back. The message table refers to the constant
// versions, because its checks run at compile time and cannot read the writable arrays. A layout
// that breaks a check stops the build, so nothing is checked again at run time.
constexpr auto FILE_DRIVE_INDICATOR_AT_START =
    scriptBytes(scriptparts::FILE_DRIVE_HEAD, "A", scriptparts::FILE_DRIVE_TAIL);
constexpr auto CATALOG_PRINTER_PROMPT_AT_START =
    scriptBytes(scriptparts::CATALOG_DRIVE_HEAD, "A", scriptparts::CATALOG_DRIVE_TAIL);
// The letter's index is the length of the head: 12 here, 18 for the catalog prompt. Anything added
// before the letter must go into the head, or the index no longer finds it.
static_assert(FILE_DRIVE_INDICATOR_AT_START[FILE_DRIVE_LETTER_AT] == 'A');
static_assert(CATALOG_PRINTER_PROMPT_AT_START[CATALOG_DRIVE_LETTER_AT] == 'A');

}  // namespace

// The type comes from the extern declaration, so a first version of another length does not
// compile.
decltype(FILE_DRIVE_INDICATOR_LABEL) FILE_DRIVE_INDICATOR_LABEL = FILE_DRIVE_INDICATOR_AT_START;
decltype(CATALOG_PRINTER_PROMPT) CATALOG_PRINTER_PROMPT = CATALOG_PRINTER_PROMPT_AT_START;

// Nothing is redrawn here: a new letter shows the next time a script runs. A refused letter, lower
// case included, leaves both scripts as they were.
void setDocumentsDriveLetter(char letter) {
    // Only a drive the program knows; anything else would show as garbage.
    if (letter < 'A' || letter > 'C') return;
    // The head ends with OP_LITERAL, so this byte shows as a character; in token mode it would
    // select a phrase.
    FILE_DRIVE_INDICATOR_LABEL[FILE_DRIVE_LETTER_AT] = static_cast<uint8_t>(letter);
    // The array stays at its address, so showPromptOnce still takes the prompt for the same script
    // after the letter changes.
    CATALOG_PRINTER_PROMPT[CATALOG_DRIVE_LETTER_AT] = static_cast<uint8_t>(letter);
}

// The copy is made in place, so a DisplayScript that refers to either array stays valid.
void resetMessageTable() {
    FILE_DRIVE_INDICATOR_LABEL = FILE_DRIVE_INDICATOR_AT_START;
    CATALOG_PRINTER_PROMPT = CATALOG_PRINTER_PROMPT_AT_START;
}

namespace {

// The check works both ways: a script that sets the mark without this role fails too.
constexpr uint8_t MARK = ROLE_SETS_MARK;
// The error role also limits the mark to the first row and column 49, since 49 + 30 = 79 still
// fits before the wrap at 80.
constexpr uint8_t ERR = ROLE_SETS_MARK | ROLE_ERROR;

// clang-format off
constexpr MessageTableEntry MESSAGE_TABLE[] = {
    {"DOS_VERSION_MESSAGE", DOS_VERSION_MESSAGE, 0, 0, 0, 0},
    {"QUOTE_CODE_LABEL", QUOTE_CODE_LABEL, 4, 1, 4, 0},
    {"PAGE_CODE_LABEL", PAGE_CODE_LABEL, 4, 1, 4, 0},
    {"CENTER_CODE_LABEL", CENTER_CODE_LABEL, 4, 1, 4, 0},
    {"INDENT_CODE_LABEL", INDENT_CODE_LABEL, 4, 1, 4, 0},
    {"MARGIN_CODE_LABEL", MARGIN_CODE_LABEL, 4, 1, 4, 0},
    {"UNDERLINE_ON_LABEL", UNDERLINE_ON_LABEL, 4, 1, 4, 0},
    {"BOLD_ON_LABEL", BOLD_ON_LABEL, 4, 1, 4, 0},
    {"UNDERLINE_OFF_LABEL", UNDERLINE_OFF_LABEL, 4, 1, 4, 0},
    {"BOLD_OFF_LABEL", BOLD_OFF_LABEL, 4, 1, 4, 0},
    {"PRINTER_CODE_START_LABEL", PRINTER_CODE_START_LABEL, 4, 1, 4, 0},
    {"PRINTER_CODE_END_LABEL", PRINTER_CODE_END_LABEL, 4, 1, 4, 0},
    {"NOT_ENOUGH_MEMORY_MESSAGE", NOT_ENOUGH_MEMORY_MESSAGE, 0, 0, 0, 0},
    {"QUIT_TITLE", QUIT_TITLE, 0, 0, 1, 0},
    {"QUIT_UNSAVED_QUESTION", QUIT_UNSAVED_QUESTION, 1, 0, 1, MARK},
    {"QUIT_QUESTION", QUIT_QUESTION, 1, 0, 1, MARK},
    {"HEADER_SCRIPT", HEADER_SCRIPT, 0, 0, 2, MARK},
    {"CONTINUE_PROMPT", CONTINUE_PROMPT, 2, 49, 2, MARK},
    {"CONTINUE_PROMPT_NO_BLANK", CONTINUE_PROMPT_NO_BLANK, 1, 0, 1, MARK},
    {"DISK_ERROR", DISK_ERROR, 2, 0, 2, ERR},
    {"FILE_ERROR", FILE_ERROR, 2, 0, 2, ERR},
    {"PROGRAM_DISK_MESSAGE", PROGRAM_DISK_MESSAGE, 1, 0, 1, MARK},
    {"DISK_USAGE_LABEL", DISK_USAGE_LABEL, 23, 0, 23, 0},
    {"DISK_USAGE_PERCENT_LABEL", DISK_USAGE_PERCENT_LABEL, 23, 14, 23, 0},
    {"DISK_USAGE_UNKNOWN_LABEL", DISK_USAGE_UNKNOWN_LABEL, 23, 0, 23, 0},
    {"MENU_BAR_TITLE", MENU_BAR_TITLE, 0, 0, 2, 0},
    {"GROUP_MENU_TITLE", GROUP_MENU_TITLE, 0, 0, 1, 0},
    {"GROUP_TITLE[0]", GROUP_TITLE[0], 2, 0, 2, MARK},
    {"GROUP_TITLE[1]", GROUP_TITLE[1], 2, 0, 2, MARK},
    {"GROUP_TITLE[2]", GROUP_TITLE[2], 2, 0, 2, MARK},
    {"GROUP_TITLE[3]", GROUP_TITLE[3], 2, 0, 2, MARK},
    {"GROUP_TITLE[4]", GROUP_TITLE[4], 2, 0, 2, MARK},
    {"FILE_MENU_NAME", FILE_MENU_NAME, 2, 3, 2, 0},
    {"EDIT_MENU_NAME", EDIT_MENU_NAME, 2, 15, 2, 0},
    {"SPELL_MENU_NAME", SPELL_MENU_NAME, 2, 27, 2, 0},
    {"OPTIONS_MENU_NAME", OPTIONS_MENU_NAME, 2, 40, 2, 0},
    {"DISK_MENU_NAME", DISK_MENU_NAME, 2, 55, 2, 0},
    {"QUIT_MENU_NAME", QUIT_MENU_NAME, 2, 67, 2, 0},
    {"SAVE_ITEM_NAME", SAVE_ITEM_NAME, 4, 3, 4, 0},
    {"RETRIEVE_ITEM_NAME", RETRIEVE_ITEM_NAME, 5, 3, 5, 0},
    {"CLEAR_ITEM_NAME", CLEAR_ITEM_NAME, 6, 3, 6, 0},
    {"PRINT_ITEM_NAME", PRINT_ITEM_NAME, 7, 3, 7, 0},
    {"ERASE_ITEM_NAME", ERASE_ITEM_NAME, 4, 15, 4, 0},
    {"UNERASE_ITEM_NAME", UNERASE_ITEM_NAME, 5, 15, 5, 0},
    {"MOVE_ITEM_NAME", MOVE_ITEM_NAME, 6, 15, 6, 0},
    {"UNMOVE_ITEM_NAME", UNMOVE_ITEM_NAME, 7, 15, 7, 0},
    {"COPY_ITEM_NAME", COPY_ITEM_NAME, 8, 15, 8, 0},
    {"FIND_ITEM_NAME", FIND_ITEM_NAME, 9, 15, 9, 0},
    {"CHECK_FROM_START_ITEM_NAME", CHECK_FROM_START_ITEM_NAME, 4, 27, 4, 0},
    {"CHECK_FROM_CURSOR_ITEM_NAME", CHECK_FROM_CURSOR_ITEM_NAME, 5, 27, 5, 0},
    {"WORD_COUNT_ITEM_NAME", WORD_COUNT_ITEM_NAME, 6, 27, 6, 0},
    {"SETTINGS_ITEM_NAME", SETTINGS_ITEM_NAME, 4, 40, 4, 0},
    {"TAB_STOPS_ITEM_NAME", TAB_STOPS_ITEM_NAME, 5, 40, 5, 0},
    {"KEY_TEXTS_ITEM_NAME", KEY_TEXTS_ITEM_NAME, 6, 40, 6, 0},
    {"RENAME_FILE_ITEM_NAME", RENAME_FILE_ITEM_NAME, 4, 55, 4, 0},
    {"DELETE_FILE_ITEM_NAME", DELETE_FILE_ITEM_NAME, 5, 55, 5, 0},
    {"PRINT_CATALOG_ITEM_NAME", PRINT_CATALOG_ITEM_NAME, 6, 55, 6, 0},
    {"DOS_EXIT_ITEM_NAME", DOS_EXIT_ITEM_NAME, 7, 55, 7, 0},
    // The two that change at run time, as a fresh program has them.
    {"FILE_DRIVE_INDICATOR_LABEL", FILE_DRIVE_INDICATOR_AT_START, 24, 0, 24, 0},
    {"CATALOG_PRINTER_PROMPT", CATALOG_PRINTER_PROMPT_AT_START, 2, 0, 2, MARK},
};
// clang-format on

// When this fails, its value is the index of the script that breaks its rules.
static_assert(firstBrokenScript(MESSAGE_TABLE) == -1, "a script of the message table breaks its layout rules");
static_assert(measureScript(CONTINUE_PROMPT).markColumn == 30);

// The layouts the design fixes.
static_assert(measureScript(HEADER_SCRIPT).markRow == 1 && measureScript(HEADER_SCRIPT).markColumn == 0 &&
              measureScript(HEADER_SCRIPT).row == 3);
// Each OP_CLEAR_EOL moves the measured position down one row. Instruction text that reaches column
// 80 wraps and adds another row, so a line that is too long fails here.
static_assert(measureScript(MENU_BAR_TITLE).row == 3 && measureScript(GROUP_MENU_TITLE).row == 2 &&
              measureScript(QUIT_TITLE).row == 2);
// This also catches a wrong entry offset into GROUP_TITLES, which would start the script inside
// another title.
constexpr bool groupTitlesMarkAfterTheirNames() {
    // For FILE, 3 blanks, the leading blank and the five columns of the name with its space give
    // 9.
    constexpr int NAME_END[GROUP_COUNT] = {9, 21, 34, 49, 61};
    for (uint8_t g = 0; g < GROUP_COUNT; ++g) {
        const ScriptShape shape = measureScript(GROUP_TITLE[g]);
        // The mark is tested because the final clear has already moved the end position to column
        // 0 of the next row.
        if (shape.markRow != 0 || shape.markColumn != NAME_END[g]) return false;
    }
    return true;
}
static_assert(groupTitlesMarkAfterTheirNames());
// The status line's slots start at columns 27, 43 and 59 and end at 78.
static_assert(measureScript(FILE_DRIVE_INDICATOR_AT_START).row == 0 &&
              measureScript(FILE_DRIVE_INDICATOR_AT_START).column == 79);

}  // namespace

// The view borrows the static table, so it stays valid for the whole run. Its drive scripts show A
// whatever letter is set.
MessageTableView messageTable() { return MessageTableView{MESSAGE_TABLE, std::size(MESSAGE_TABLE)}; }
