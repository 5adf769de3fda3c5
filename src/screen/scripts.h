// The message table: the display scripts of every menu, prompt, question,
// message and label, as constant bytes.
//
// How to add a script (every function follows these):
//
// - Name it by its role, with the kind as its last word:
//     _TITLE     the instruction line of a screen, shown with showScriptAtTop;
//                it clears the rest of row 0 and all of row 1.
//     _QUESTION  a yes/no question (row 1 or 2); ends with PH_YES_NO_MARK_END,
//                or with OP_MARK, OP_CLEAR_EOL, OP_END, so the answer goes at
//                the mark and the rest of the line is cleared.
//     _PROMPT    the prompt of a step on row 2; ends like a question.
//     _MESSAGE   a note on row 1 (or where the function says).
//     _ERROR     shown with showError: ends with OP_MARK right after its final
//                punctuation, and fits in 49 columns, so that the
//                continuation prompt (30 columns) follows it on the same row.
//     _NAME      a menu item's name, exactly as wide as its slot.
//     _LABEL     any other fixed text of a screen.
// - Write it with scriptBytes(...): scripts start in token mode, so phrases
//   are named (PH_...); literal text goes between OP_LITERAL and OP_TOKEN.
//   A text the design quotes stands there literally, spaces included. Words
//   the phrase table has are used from it; the style is its style: terse
//   upper case. Punctuation joins the word before with PH_COMMA, PH_PERIOD,
//   PH_COLON (they step back over that word's space, so the word must have
//   left one). Lower case is OP_LOWER ... OP_UPPER.
// - It ends with OP_END or with an _END phrase. Attributes it changes it
//   changes back (OP_BOLD, OP_INVERSE are toggles), unless changing them is
//   its role.
// - List it in MESSAGE_TABLE (scripts.cpp) with where it is shown, the rows
//   it may change and its roles: the compile-time checks there and the test
//   that walks the table through the interpreter then cover it. A folder
//   that keeps its scripts beside its function lists them the same way and
//   checks them with firstBrokenScript (below).
// - Scripts that share a tail are one byte string with several entry points
//   (DisplayScript::startingAt). A script the program changes while it runs
//   is not const; give the changed byte a named index and put its first bytes
//   back in resetMessageTable.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "screen/script.h"

namespace scriptparts {
// Pieces that several scripts are assembled from.
constexpr auto CLEAR_TWO_ROWS = scriptBytes(OP_CLEAR_EOL, OP_CLEAR_EOL);
constexpr auto HIGHLIGHT_WORDS = scriptBytes(PH_TO, OP_LITERAL, "HIGHLIGHT ", OP_TOKEN, PH_COMMA, PH_THEN_PRESS,
                                             PH_ENTER_KEY, PH_OR, PH_TYPE, PH_THE, PH_FIRST, OP_LITERAL,
                                             "LETTER ", OP_TOKEN, PH_PERIOD);
}  // namespace scriptparts

// ---- start-up and the way out ----

// Top left of the screen when DOS is older than 2.0; DOS continues below it.
inline constexpr auto DOS_VERSION_MESSAGE = scriptBytes(PH_THIS, PH_PROGRAM, OP_LITERAL, "REQUIRES DOS 2.0 OR ABOVE. ",
                                                        CH_LINE_END, CH_LINE_END, OP_END);
// When the document memory does not fit below the top of memory.
inline constexpr auto NOT_ENOUGH_MEMORY_MESSAGE =
    scriptBytes(PH_NOT, OP_LITERAL, "ENOUGH ", OP_TOKEN, PH_MEMORY, PH_TO, OP_LITERAL, "RUN ", OP_TOKEN, PH_THIS,
                PH_PROGRAM, PH_PERIOD, OP_LITERAL, CH_LINE_END, CH_LINE_END, OP_END);

// The Quit screen: the function's name in inverse, then what the answers do.
inline constexpr auto QUIT_TITLE =
    scriptBytes(OP_INVERSE, PH_EMPTY, PH_QUIT, PH_TO, OP_LITERAL, "DOS", OP_TOKEN, PH_EMPTY, OP_INVERSE, PH_EMPTY, PH_Y,
                PH_END, PH_SUFFIX_S, PH_THE, PH_PROGRAM, PH_COMMA, PH_N, OP_LITERAL, "GOES ", OP_TOKEN, PH_BACK,
                PH_TO, PH_YOUR, PH_TEXT, PH_COMMA, PH_ESC, PH_FOR, PH_THE, PH_MENU, scriptparts::CLEAR_TWO_ROWS,
                OP_END);
// The Quit question on row 1, with the unsaved-text sentence in front of it
// when the text has changed since it was last saved or retrieved.
namespace scriptparts {
constexpr auto UNSAVED_SENTENCE = scriptBytes(PH_YOUR, PH_TEXT, PH_IS, PH_NOT, PH_SAVED, PH_PERIOD);
}
inline constexpr auto QUIT_UNSAVED_QUESTION =
    scriptBytes(scriptparts::UNSAVED_SENTENCE, PH_DO_YOU_WANT, PH_TO, PH_QUIT, PH_YES_NO_MARK_END);
inline constexpr DisplayScript QUIT_QUESTION =
    DisplayScript(QUIT_UNSAVED_QUESTION).startingAt(scriptparts::UNSAVED_SENTENCE.size());

// ---- the common header of the full-screen functions ----
// 57 blank columns and the hint on row 0; the mark at the start of row 1;
// rows 1 and 2 cleared.
inline constexpr auto HEADER_SCRIPT =
    scriptBytes(OP_SPACES, 57, PH_PRESS, PH_ESC, PH_TO, PH_LEAVE, OP_CLEAR_EOL, PH_MARK_CLEAR_TWO_END);

// ---- prompts and errors ----

// After an error, at its mark: the leading blank separates it from the
// error's text; the Write-mode help shows it without that blank.
inline constexpr auto CONTINUE_PROMPT =
    scriptBytes(PH_EMPTY, PH_PRESS, PH_ENTER_KEY, PH_OR, PH_ESC, PH_TO, PH_CONTINUE, PH_MARK_CLEAR_END);
inline constexpr DisplayScript CONTINUE_PROMPT_NO_BLANK = DisplayScript(CONTINUE_PROMPT).startingAt(1);

// A critical disk error, a failed read or write (a full disk among them).
inline constexpr auto DISK_ERROR =
    scriptBytes(PH_DISK, PH_ERROR, PH_COLON, PH_DISK, PH_FULL, PH_COMMA, PH_NOT, PH_READY, PH_OR, OP_LITERAL,
                "DAMAGED.", OP_MARK, OP_CLEAR_EOL, OP_END);
// A find, delete or rename that DOS refused (no such file, access denied).
inline constexpr auto FILE_ERROR = scriptBytes(PH_FILE, PH_ERROR, PH_COLON, PH_NAME, PH_NOT, PH_FOUND, PH_OR, PH_NOT,
                                               OP_LITERAL, "ALLOWED.", OP_MARK, OP_CLEAR_EOL, OP_END);

// On row 1 when the program's file is not in the program directory.
inline constexpr auto PROGRAM_DISK_MESSAGE =
    scriptBytes(PH_PUT, PH_IN, PH_THE, PH_PROGRAM, PH_DISK, PH_COMMA, PH_THEN_PRESS, PH_ENTER_KEY, PH_TO,
                OP_LITERAL, "TRY ", OP_TOKEN, PH_AGAIN, PH_OR, PH_ESC, PH_TO, OP_LITERAL, "CANCEL ", OP_TOKEN,
                PH_MARK_CLEAR_END);

// ---- the disk-usage note over the rule below the catalog ----
// Before and after the used percentage: "── DISK IS 42% FULL".
inline constexpr auto DISK_USAGE_LABEL =
    scriptBytes(OP_LITERAL, CH_HORIZONTAL, CH_HORIZONTAL, " ", OP_TOKEN, PH_DISK, PH_IS, OP_END);
inline constexpr auto DISK_USAGE_PERCENT_LABEL = scriptBytes(OP_LITERAL, "% ", OP_TOKEN, PH_FULL, OP_END);
// When DOS gives no usable counts for the drive.
inline constexpr auto DISK_USAGE_UNKNOWN_LABEL = scriptBytes(OP_LITERAL, CH_HORIZONTAL, CH_HORIZONTAL, " ", OP_TOKEN,
                                                             PH_DISK, PH_SPACE, PH_NOT, PH_AVAILABLE, OP_END);

// ---- the menu ----

// The bar: instructions on row 0, row 1 cleared, and on row 2 blanks around
// the six slots (6, 6, 7, 9, 6, 6 columns from columns 3, 15, 27, 40, 55, 67)
// that the item names fill; the slots themselves are skipped.
inline constexpr auto MENU_BAR_TITLE =
    scriptBytes(PH_USE, PH_LEFT_OR_RIGHT, scriptparts::HIGHLIGHT_WORDS, PH_ESC, PH_TO, PH_WRITE,
                scriptparts::CLEAR_TWO_ROWS, OP_SPACES, 3, OP_SKIP, 6, OP_SPACES, 6, OP_SKIP, 6, OP_SPACES, 6,
                OP_SKIP, 7, OP_SPACES, 6, OP_SKIP, 9, OP_SPACES, 6, OP_SKIP, 6, OP_SPACES, 6, OP_SKIP, 6,
                OP_CLEAR_EOL, OP_END);
// Row 0 while a pull-down group is open; row 1 cleared.
inline constexpr auto GROUP_MENU_TITLE =
    scriptBytes(PH_USE, OP_LITERAL, CH_DOWN_ARROW, " OR ", CH_UP_ARROW, " ", OP_TOKEN, scriptparts::HIGHLIGHT_WORDS,
                PH_ESC, PH_FOR, PH_MENU, scriptparts::CLEAR_TWO_ROWS, OP_END);

// The five group titles on row 2: blanks up to the group's bar position, the
// group's name in inverse, the mark, the rest of the row cleared. One byte
// string, five entry points.
namespace scriptparts {
consteval auto groupTitle(uint8_t column, uint8_t name) {
    return scriptBytes(OP_SPACES, column, OP_INVERSE, PH_EMPTY, name, OP_INVERSE, OP_MARK, OP_CLEAR_EOL, OP_END);
}
constexpr auto FILE_GROUP_TITLE = groupTitle(3, PH_FILE);
constexpr auto EDIT_GROUP_TITLE = groupTitle(15, PH_EDIT);
constexpr auto SPELL_GROUP_TITLE = groupTitle(27, PH_SPELL);
constexpr auto OPTIONS_GROUP_TITLE = groupTitle(40, PH_OPTIONS);
constexpr auto DISK_GROUP_TITLE = groupTitle(55, PH_DISK);
}  // namespace scriptparts
inline constexpr auto GROUP_TITLES =
    scriptBytes(scriptparts::FILE_GROUP_TITLE, scriptparts::EDIT_GROUP_TITLE, scriptparts::SPELL_GROUP_TITLE,
                scriptparts::OPTIONS_GROUP_TITLE, scriptparts::DISK_GROUP_TITLE);
constexpr uint8_t GROUP_COUNT = 5;
namespace scriptparts {
constexpr uint16_t EDIT_GROUP_TITLE_AT = FILE_GROUP_TITLE.size();
constexpr uint16_t SPELL_GROUP_TITLE_AT = EDIT_GROUP_TITLE_AT + EDIT_GROUP_TITLE.size();
constexpr uint16_t OPTIONS_GROUP_TITLE_AT = SPELL_GROUP_TITLE_AT + SPELL_GROUP_TITLE.size();
constexpr uint16_t DISK_GROUP_TITLE_AT = OPTIONS_GROUP_TITLE_AT + OPTIONS_GROUP_TITLE.size();
}  // namespace scriptparts
inline constexpr DisplayScript GROUP_TITLE[GROUP_COUNT] = {
    DisplayScript(GROUP_TITLES).startingAt(0),
    DisplayScript(GROUP_TITLES).startingAt(scriptparts::EDIT_GROUP_TITLE_AT),
    DisplayScript(GROUP_TITLES).startingAt(scriptparts::SPELL_GROUP_TITLE_AT),
    DisplayScript(GROUP_TITLES).startingAt(scriptparts::OPTIONS_GROUP_TITLE_AT),
    DisplayScript(GROUP_TITLES).startingAt(scriptparts::DISK_GROUP_TITLE_AT),
};

// The item names. The bar's fill their slots with a blank either side; a
// group's have a leading blank and fill the box's 21 inside columns.
inline constexpr auto FILE_MENU_NAME = scriptBytes(PH_EMPTY, PH_FILE, OP_END);
inline constexpr auto EDIT_MENU_NAME = scriptBytes(PH_EMPTY, PH_EDIT, OP_END);
inline constexpr auto SPELL_MENU_NAME = scriptBytes(PH_EMPTY, PH_SPELL, OP_END);
inline constexpr auto OPTIONS_MENU_NAME = scriptBytes(PH_EMPTY, PH_OPTIONS, OP_END);
inline constexpr auto DISK_MENU_NAME = scriptBytes(PH_EMPTY, PH_DISK, OP_END);
inline constexpr auto QUIT_MENU_NAME = scriptBytes(PH_EMPTY, PH_QUIT, OP_END);

inline constexpr auto SAVE_ITEM_NAME = scriptBytes(PH_EMPTY, PH_SAVE, OP_SPACES, 15, OP_END);
inline constexpr auto RETRIEVE_ITEM_NAME = scriptBytes(PH_EMPTY, PH_RETRIEVE, OP_SPACES, 11, OP_END);
inline constexpr auto CLEAR_ITEM_NAME = scriptBytes(PH_EMPTY, PH_CLEAR, OP_SPACES, 14, OP_END);
inline constexpr auto PRINT_ITEM_NAME = scriptBytes(PH_EMPTY, PH_PRINT, OP_SPACES, 14, OP_END);
inline constexpr auto ERASE_ITEM_NAME = scriptBytes(PH_EMPTY, PH_ERASE, OP_SPACES, 14, OP_END);
inline constexpr auto UNERASE_ITEM_NAME =
    scriptBytes(PH_EMPTY, OP_LITERAL, "UN", OP_TOKEN, PH_ERASE, OP_SPACES, 12, OP_END);
inline constexpr auto MOVE_ITEM_NAME = scriptBytes(PH_EMPTY, PH_MOVE, OP_SPACES, 15, OP_END);
inline constexpr auto UNMOVE_ITEM_NAME = scriptBytes(PH_EMPTY, OP_LITERAL, "UN", OP_TOKEN, PH_MOVE, OP_SPACES, 13, OP_END);
inline constexpr auto COPY_ITEM_NAME = scriptBytes(PH_EMPTY, PH_COPY, OP_SPACES, 15, OP_END);
inline constexpr auto FIND_ITEM_NAME =
    scriptBytes(PH_EMPTY, PH_FIND, PH_JOIN, OP_LITERAL, "/", OP_TOKEN, PH_REPLACE, OP_SPACES, 7, OP_END);
inline constexpr auto CHECK_FROM_START_ITEM_NAME =
    scriptBytes(PH_EMPTY, PH_CHECK, PH_FROM, OP_LITERAL, "BEGINNING", OP_END);
inline constexpr auto CHECK_FROM_CURSOR_ITEM_NAME =
    scriptBytes(PH_EMPTY, PH_SPELL, PH_FROM, PH_CURSOR, OP_SPACES, 2, OP_END);
inline constexpr auto WORD_COUNT_ITEM_NAME =
    scriptBytes(PH_EMPTY, PH_DISPLAY, PH_WORD, PH_COUNT, OP_SPACES, 1, OP_END);
inline constexpr auto SETTINGS_ITEM_NAME =
    scriptBytes(PH_EMPTY, PH_CHANGE, PH_SETTING, PH_SUFFIX_S, OP_SPACES, 4, OP_END);
inline constexpr auto TAB_STOPS_ITEM_NAME =
    scriptBytes(PH_EMPTY, PH_SET, PH_TAB, OP_LITERAL, "STOPS", OP_SPACES, 7, OP_END);
inline constexpr auto KEY_TEXTS_ITEM_NAME =
    scriptBytes(PH_EMPTY, PH_DEFINE, PH_F1, OP_LITERAL, "-F10 ", OP_TOKEN, PH_KEYS, OP_SPACES, 1, OP_END);
inline constexpr auto RENAME_FILE_ITEM_NAME = scriptBytes(PH_EMPTY, PH_RENAME, PH_FILE, OP_SPACES, 8, OP_END);
inline constexpr auto DELETE_FILE_ITEM_NAME = scriptBytes(PH_EMPTY, PH_DELETE, PH_FILE, OP_SPACES, 8, OP_END);
inline constexpr auto PRINT_CATALOG_ITEM_NAME = scriptBytes(PH_EMPTY, PH_PRINT, PH_CATALOG, OP_SPACES, 6, OP_END);
inline constexpr auto DOS_EXIT_ITEM_NAME =
    scriptBytes(PH_EMPTY, OP_LITERAL, "USE DOS FUNCTIONS", OP_SPACES, 3, OP_END);

// ---- the format-code labels of the text window ----
// One per format code 0xF2..0xFC, in code order; each fills exactly seven
// columns. Marks read as opening and closing tags so a stretch's two ends are
// told apart at a glance.
inline constexpr auto QUOTE_CODE_LABEL = scriptBytes(OP_LITERAL, "[QUOTE]", OP_END);
inline constexpr auto PAGE_CODE_LABEL = scriptBytes(OP_LITERAL, "[NEWPG]", OP_END);
inline constexpr auto CENTER_CODE_LABEL = scriptBytes(OP_LITERAL, "[CENTR]", OP_END);
inline constexpr auto INDENT_CODE_LABEL = scriptBytes(OP_LITERAL, "[INDNT]", OP_END);
inline constexpr auto MARGIN_CODE_LABEL = scriptBytes(OP_LITERAL, "[MARGN]", OP_END);
inline constexpr auto UNDERLINE_ON_LABEL = scriptBytes(OP_LITERAL, "<UNDER>", OP_END);
inline constexpr auto BOLD_ON_LABEL = scriptBytes(OP_LITERAL, "< BOLD>", OP_END);
inline constexpr auto UNDERLINE_OFF_LABEL = scriptBytes(OP_LITERAL, "</UNDR>", OP_END);
inline constexpr auto BOLD_OFF_LABEL = scriptBytes(OP_LITERAL, "</BOLD>", OP_END);
inline constexpr auto PRINTER_CODE_START_LABEL = scriptBytes(OP_LITERAL, "<PRINT>", OP_END);
inline constexpr auto PRINTER_CODE_END_LABEL = scriptBytes(OP_LITERAL, "</PRNT>", OP_END);
constexpr size_t FORMAT_LABEL_COUNT = 11;
constexpr uint8_t FORMAT_LABEL_WIDTH = 7;
inline constexpr DisplayScript FORMAT_CODE_LABELS[FORMAT_LABEL_COUNT] = {
    QUOTE_CODE_LABEL,  PAGE_CODE_LABEL,     CENTER_CODE_LABEL,   INDENT_CODE_LABEL,
    MARGIN_CODE_LABEL, UNDERLINE_ON_LABEL,  BOLD_ON_LABEL,       UNDERLINE_OFF_LABEL,
    BOLD_OFF_LABEL,    PRINTER_CODE_START_LABEL, PRINTER_CODE_END_LABEL,
};
constexpr bool labelsFillSevenColumns() {
    for (const DisplayScript& label : FORMAT_CODE_LABELS) {
        const ScriptShape shape = measureScript(label);
        if (!scriptIsWellFormed(label) || shape.row != 0 || shape.column != FORMAT_LABEL_WIDTH ||
            shape.attributeState != 0)
            return false;
    }
    return true;
}
static_assert(labelsFillSevenColumns(), "each format-code label fills exactly seven columns");

// ---- scripts that name the documents drive ----
// The letter in both is written by setDocumentsDriveLetter.

// The status line's file-drive indicator (row 24, columns 0..26): blanks up
// to column 27 and between the Caps, Num and help slots, which it skips.
namespace scriptparts {
constexpr auto FILE_DRIVE_HEAD = scriptBytes(PH_EMPTY, OP_LITERAL, "FILES ", OP_TOKEN, PH_ON, PH_DRIVE, OP_LITERAL);
constexpr auto FILE_DRIVE_TAIL =
    scriptBytes(":", OP_SPACES, 9, OP_SKIP, 13, OP_SPACES, 3, OP_SKIP, 13, OP_SPACES, 3, OP_SKIP, 20, OP_END);
// The catalog printout's printer prompt when the documents are on A or B.
constexpr auto CATALOG_DRIVE_HEAD = scriptBytes(PH_READY, PH_THE, PH_PRINTER, PH_FOR, PH_THE, OP_LITERAL, "CATALOG",
                                                OP_TOKEN, PH_EMPTY, PH_OF, PH_DRIVE, OP_LITERAL);
constexpr auto CATALOG_DRIVE_TAIL = scriptBytes(" ", OP_TOKEN, PH_COMMA_THEN_PRESS_ENTER_END);
}  // namespace scriptparts
constexpr uint16_t FILE_DRIVE_LETTER_AT = scriptparts::FILE_DRIVE_HEAD.size();
constexpr uint16_t CATALOG_DRIVE_LETTER_AT = scriptparts::CATALOG_DRIVE_HEAD.size();
// Changed at run time: not const.
extern std::array<uint8_t, scriptparts::FILE_DRIVE_HEAD.size() + 1 + scriptparts::FILE_DRIVE_TAIL.size()>
    FILE_DRIVE_INDICATOR_LABEL;
extern std::array<uint8_t, scriptparts::CATALOG_DRIVE_HEAD.size() + 1 + scriptparts::CATALOG_DRIVE_TAIL.size()>
    CATALOG_PRINTER_PROMPT;

// Writes 'A', 'B' or 'C' into both scripts above.
void setDocumentsDriveLetter(char letter);
// Puts the scripts that change at run time back as a fresh program has them.
void resetMessageTable();

// ---- the whole table, for the checks ----
// Roles a script has beyond being shown.
constexpr uint8_t ROLE_SETS_MARK = 1;           // a question, prompt or error: it sets the mark
constexpr uint8_t ROLE_CHANGES_ATTRIBUTE = 2;   // leaves the attribute state changed on purpose
constexpr uint8_t ROLE_ERROR = 4;               // shown by showError: the continuation prompt follows it

struct MessageTableEntry {
    const char* name;
    DisplayScript script;
    uint8_t row, column;  // where the program shows it
    uint8_t lastRow;      // the last row it may change
    uint8_t roles;
};
struct MessageTableView {
    const MessageTableEntry* entries;
    size_t count;
};
MessageTableView messageTable();

// What every script must do where the program shows it: end, write only on
// its rows (the position may leave the screen only by the wrap that ends
// row 24), hand the attribute state back unless its role is to change it,
// set the mark exactly when its role says so, and as an error leave room for
// the continuation prompt on its own row.
constexpr bool messageTableEntryHolds(const MessageTableEntry& e) {
    const ScriptShape shape = measureScript(e.script, e.column);
    if (!shape.ended || shape.faulty || shape.leftOfColumn0) return false;
    if (e.row + shape.lastRowWritten > e.lastRow) return false;
    const int endRow = e.row + shape.row;
    if (endRow > 25 || (endRow == 25 && shape.column != 0)) return false;
    if (shape.attributeState != 0 && !(e.roles & ROLE_CHANGES_ATTRIBUTE)) return false;
    if (shape.markSet != ((e.roles & ROLE_SETS_MARK) != 0)) return false;
    const int continueWidth = measureScript(CONTINUE_PROMPT).markColumn;
    if ((e.roles & ROLE_ERROR) && (shape.markRow != 0 || shape.markColumn + continueWidth >= 80)) return false;
    return true;
}
// The index of the first entry that breaks the rules, or -1: a list of
// scripts kept beside the function that shows them is checked with
// static_assert(firstBrokenScript(LIST) == -1).
template <size_t N>
constexpr int firstBrokenScript(const MessageTableEntry (&table)[N]) {
    for (size_t i = 0; i < N; ++i)
        if (!messageTableEntryHolds(table[i])) return static_cast<int>(i);
    return -1;
}
