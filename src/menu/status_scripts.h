// The display scripts of the status line, the two help screens and the
// function-key label display, in the message table's format (see
// screen/scripts.h); status_scripts.cpp lists and checks them.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "screen/script.h"
#include "screen/scripts.h"

// ---- the status line (row 24) ----
// The slots after the file-drive indicator, which skips them.
constexpr uint8_t CAPS_SLOT_COLUMN = 27;
constexpr uint8_t NUM_SLOT_COLUMN = 43;
constexpr uint8_t HELP_SLOT_COLUMN = 59;
constexpr uint8_t LOCK_SLOT_WIDTH = 13;
constexpr uint8_t HELP_SLOT_WIDTH = 20;

// Caps Lock on, in bold: "CAPS LOCK ON ", the slot's 13 columns.
inline constexpr auto CAPS_LOCK_ON_LABEL =
    scriptBytes(OP_BOLD, OP_LITERAL, "CAPS ", OP_TOKEN, PH_LOCK, PH_ON, OP_BOLD, OP_END);
// Num Lock on, in bold, with a blank to fill the slot.
inline constexpr auto NUM_LOCK_ON_LABEL =
    scriptBytes(OP_BOLD, OP_LITERAL, "NUM ", OP_TOKEN, PH_LOCK, PH_ON, OP_SPACES, 1, OP_BOLD, OP_END);
// A lock that is off.
inline constexpr auto LOCK_OFF_LABEL = scriptBytes(OP_SPACES, LOCK_SLOT_WIDTH, OP_END);
// The help hint: "PRESS ALT H FOR HELP", the slot's 20 columns.
inline constexpr auto HELP_HINT_LABEL = scriptBytes(PH_PRESS, PH_ALT, OP_LITERAL, "H FOR HELP", OP_END);
// The help hint switched off, and the slot blanked under a help screen.
inline constexpr auto HELP_HINT_OFF_LABEL = scriptBytes(OP_SPACES, HELP_SLOT_WIDTH, OP_END);

// ---- the help screens ----
// Where the Write-mode help's box stands; its text is laid out inside it in
// two columns: the cursor keys on the left, the Alt keys on the right.
constexpr uint8_t WRITE_HELP_TOP = 2, WRITE_HELP_LEFT = 5, WRITE_HELP_BOTTOM = 24, WRITE_HELP_RIGHT = 73;
constexpr uint8_t MENU_HELP_TOP = 6, MENU_HELP_LEFT = 16, MENU_HELP_BOTTOM = 16, MENU_HELP_RIGHT = 64;

namespace helpscript {
constexpr uint8_t KEY_COLUMN = 8;           // the cursor keys' names
constexpr uint8_t MOVE_COLUMN = 19;         // what each cursor key does
constexpr uint8_t ALT_COLUMN = 42;          // the Alt keys' letters
constexpr uint8_t MENU_TEXT_COLUMN = 19;    // the menu help's lines
constexpr uint8_t MENU_TEXT_INDENT = 22;    // their second lines

// Lower case with a capital first letter, then upper case again.
template <typename... Pieces>
consteval auto sentence(const Pieces&... pieces) {
    return scriptBytes(OP_LOWER, OP_FLIP, pieces..., OP_UPPER);
}

// How many columns a piece (token mode in, token mode out) fills.
template <size_t N>
constexpr int widthOf(const std::array<uint8_t, N>& piece) {
    std::array<uint8_t, N + 1> ended{};
    for (size_t i = 0; i < N; ++i) ended[i] = piece[i];
    ended[N] = OP_END;
    return measureScript(DisplayScript(ended)).column;
}

// The skip that takes the output from column `from` to column `to`; one
// column at least, so that texts never run together.
consteval uint8_t skipBetween(int from, int to) {
    if (to <= from) throw "a help text runs into the next column";
    return static_cast<uint8_t>(to - from);
}

// One row of the Write-mode help: a new line, the key at KEY_COLUMN, its
// move at MOVE_COLUMN, the Alt key's line at ALT_COLUMN.
template <size_t K, size_t M, size_t A>
consteval auto writeHelpRow(const std::array<uint8_t, K>& key, const std::array<uint8_t, M>& move,
                            const std::array<uint8_t, A>& alt) {
    const int afterKey = KEY_COLUMN + widthOf(key);
    if constexpr (M == 0) {
        // A heading may reach over the move column.
        return scriptBytes(PH_LINE_END, OP_SKIP, KEY_COLUMN, key, OP_SKIP, skipBetween(afterKey, ALT_COLUMN), alt);
    } else {
        const int afterMove = MOVE_COLUMN + widthOf(move);
        return scriptBytes(PH_LINE_END, OP_SKIP, KEY_COLUMN, key, OP_SKIP, skipBetween(afterKey, MOVE_COLUMN), move,
                           OP_SKIP, skipBetween(afterMove, ALT_COLUMN), alt);
    }
}
constexpr std::array<uint8_t, 0> NOTHING{};

// An Alt key's line: its letter, four blanks, what it does.
template <size_t N, typename... Pieces>
consteval auto altKey(const char (&letter)[N], const Pieces&... pieces) {
    return scriptBytes(OP_LITERAL, letter, OP_TOKEN, OP_SPACES, 4, pieces...);
}
}  // namespace helpscript

// Row 0 of the menu help: 57 blanks and the hint, rows 1 and 2 cleared.
inline constexpr auto MENU_HELP_TITLE =
    scriptBytes(OP_SPACES, 57, PH_PRESS, PH_ESC, PH_FOR, PH_MENU, OP_CLEAR_EOL, OP_CLEAR_EOL, OP_CLEAR_EOL, OP_END);

// The Write-mode help, shown from row 2, column 0 (the box's top edge), so
// that each row starts with a line end.
inline constexpr auto WRITE_HELP_TEXT = [] {
    using namespace helpscript;
    return scriptBytes(
        writeHelpRow(scriptBytes(PH_CURSOR, PH_KEYS), NOTHING, scriptBytes(PH_ALT, PH_KEYS)),
        PH_LINE_END,
        writeHelpRow(scriptBytes(OP_LITERAL, CH_LEFT_ARROW, OP_TOKEN), sentence(OP_LITERAL, "previous ", OP_TOKEN, PH_CHARACTER),
                     altKey("B", PH_BOLDFACE, PH_ON_OFF, OP_UPPER)),
        writeHelpRow(scriptBytes(OP_LITERAL, CH_RIGHT_ARROW, OP_TOKEN), sentence(PH_NEXT, PH_CHARACTER),
                     altKey("U", PH_UNDERLINE, PH_ON_OFF, OP_UPPER)),
        writeHelpRow(scriptBytes(PH_CTRL, OP_LITERAL, CH_LEFT_ARROW, OP_TOKEN),
                     sentence(OP_LITERAL, "previous ", OP_TOKEN, PH_WORD),
                     altKey("F", PH_PRINTER, OP_LITERAL, "CODES ", OP_TOKEN, PH_ON_OFF, OP_UPPER)),
        writeHelpRow(scriptBytes(PH_CTRL, OP_LITERAL, CH_RIGHT_ARROW, OP_TOKEN), sentence(PH_NEXT, PH_WORD),
                     altKey("E", PH_ESC, OP_LOWER, PH_IN, PH_PRINTER, OP_LITERAL, "codes", OP_TOKEN, OP_UPPER)),
        writeHelpRow(scriptBytes(OP_LITERAL, CH_UP_ARROW, OP_TOKEN), sentence(OP_LITERAL, "up ", OP_TOKEN, PH_ONE, PH_LINE),
                     altKey("I", PH_INDENT)),
        writeHelpRow(scriptBytes(OP_LITERAL, CH_DOWN_ARROW, OP_TOKEN), sentence(PH_DOWN, PH_ONE, PH_LINE),
                     altKey("M", PH_MARGIN)),
        writeHelpRow(scriptBytes(PH_PGUP), sentence(OP_LITERAL, "Scroll ", "15 ", OP_TOKEN, PH_LINES, OP_LITERAL, "up ", OP_TOKEN),
                     altKey("Q", PH_QUOTE)),
        writeHelpRow(scriptBytes(PH_PGDN), sentence(OP_LITERAL, "Scroll ", "15 ", OP_TOKEN, PH_LINES, PH_DOWN),
                     altKey("C", PH_CENTER)),
        writeHelpRow(scriptBytes(PH_HOME), sentence(PH_START, PH_OF, PH_LINE), altKey("P", PH_NEW, PH_PAGE)),
        writeHelpRow(scriptBytes(PH_END), sentence(PH_END, PH_OF, PH_LINE),
                     altKey("S", PH_SPELL, PH_CHECK, PH_WORD)),
        writeHelpRow(scriptBytes(PH_CTRL, PH_HOME), sentence(PH_START, PH_OF, PH_TEXT),
                     altKey("T", OP_LITERAL, "THESAURUS ", OP_TOKEN, PH_OPEN_PAREN, OP_LOWER, OP_LITERAL, "synonyms",
                            OP_TOKEN, PH_CLOSE_PAREN, OP_UPPER)),
        writeHelpRow(scriptBytes(PH_CTRL, PH_END), sentence(PH_END, PH_OF, PH_TEXT), altKey("W", PH_WORD, PH_SEARCH)),
        writeHelpRow(scriptBytes(PH_ALT, OP_LITERAL, "Z", OP_TOKEN), sentence(PH_UNDO, PH_LAST, PH_CHANGE),
                     altKey("A", PH_MEMORY, PH_USED)),
        writeHelpRow(scriptBytes(PH_TAB), sentence(PH_NEXT, PH_TAB, PH_STOP),
                     altKey("L", PH_TAB, OP_LITERAL, "RULER ", OP_TOKEN, PH_ON_OFF, OP_UPPER)),
        writeHelpRow(scriptBytes(PH_INS), sentence(OP_LITERAL, "accent ", OP_TOKEN, PH_LAST, PH_CHARACTER),
                     altKey("H", OP_LITERAL, "HELP", OP_TOKEN)),
        writeHelpRow(scriptBytes(PH_ESC), sentence(PH_THE, PH_MENU), altKey("R", OP_LITERAL, "REDRAW ", OP_TOKEN, PH_SCREEN)),
        writeHelpRow(scriptBytes(PH_ALT, OP_LITERAL, "Y", OP_TOKEN), sentence(OP_LITERAL, "redo ", OP_TOKEN, PH_LAST, PH_UNDO),
                     altKey("D", PH_FUNCTION, PH_KEYS)),
        writeHelpRow(NOTHING, NOTHING, scriptBytes(OP_LITERAL, "#    CALCULATOR", OP_TOKEN)),
        writeHelpRow(sentence(OP_LITERAL, "Ver 1.1", OP_TOKEN), NOTHING, NOTHING), OP_END);
}();

// The menu help, shown from row 2, column 0: five line ends take it to the
// box's first inside row.
inline constexpr auto MENU_HELP_TEXT = [] {
    using namespace helpscript;
    return scriptBytes(
        PH_LINE_END, PH_LINE_END, PH_LINE_END, PH_LINE_END, PH_LINE_END, OP_SKIP, MENU_TEXT_COLUMN,
        sentence(OP_LITERAL, "1. ", "Highlight ", OP_TOKEN, PH_THE, OP_LITERAL, "item ", OP_TOKEN, PH_WITH,
                 PH_LEFT_OR_RIGHT, PH_COMMA),
        PH_LINE_END, OP_SKIP, MENU_TEXT_INDENT, OP_LOWER, PH_THEN_PRESS, PH_ENTER_KEY, PH_PERIOD, OP_UPPER,
        PH_LINE_END, PH_LINE_END, OP_SKIP, MENU_TEXT_COLUMN,
        sentence(OP_LITERAL, "2. ", OP_TOKEN, PH_TYPE, PH_THE, OP_LITERAL, "item", "'s first letter ",
                 OP_TOKEN, PH_PERIOD),
        PH_LINE_END, PH_LINE_END, PH_LINE_END, OP_SKIP, MENU_TEXT_COLUMN,
        sentence(PH_PRESS, OP_FLIP, PH_ALT, OP_FLIP, OP_LITERAL, "H ", OP_TOKEN, PH_AT, PH_THE, PH_MENU, OP_LITERAL, "bar ", OP_TOKEN,
                 PH_FOR, PH_THIS, OP_LITERAL, "help ", OP_TOKEN, PH_PERIOD_NO_SPACE),
        OP_END);
}();

// ---- the function-key label display ----
constexpr uint8_t KEY_LABELS_TOP = 4, KEY_LABELS_BOTTOM = 18;
constexpr uint8_t KEY_LABELS_FRAME_ROW = 5;
constexpr uint8_t KEY_LABELS_FIRST_ROW = 7;   // F1's line; F10's is row 16
constexpr uint8_t KEY_GROUP_NAME_COLUMN = 2;  // "Shift", "Ctrl", ... before the key's name
constexpr uint8_t KEY_LABEL_COLUMN = 13;      // where each key's text starts
constexpr uint8_t KEY_GROUP_COUNT = 4;
constexpr uint8_t KEYS_PER_GROUP = 10;
constexpr uint8_t KEY_GROUP_NAME_WIDTH = 5;

namespace labelscript {
// One line of the frame: "F" at column 8, the number, " =" (or "=" after
// 10), a line end.
consteval auto keyLine(char digit) {
    return scriptBytes(PH_LABEL_F, OP_LITERAL, digit, OP_TOKEN, PH_EQUALS_LINE_END);
}
}  // namespace labelscript

// From row 5, column 0: the title from column 22, an empty row, then the
// ten keys' lines on rows 7..16.
inline constexpr auto KEY_LABELS_FRAME_LABEL = [] {
    using namespace labelscript;
    return scriptBytes(OP_SKIP, 22, PH_YOUR, PH_FUNCTION, PH_KEY, PH_TEXT, PH_SUFFIX_S, PH_LINE_END, PH_LINE_END,
                       keyLine('1'), keyLine('2'), keyLine('3'), keyLine('4'), keyLine('5'), keyLine('6'),
                       keyLine('7'), keyLine('8'), keyLine('9'), PH_LABEL_F, OP_LITERAL, "10=", OP_END);
}();

// Row 2 while the first three groups are shown, and for the last group.
inline constexpr auto KEY_LABELS_PROMPT =
    scriptBytes(PH_PRESS, PH_F1, PH_DASH, PH_JOIN, PH_F1, OP_LITERAL, "0 ", OP_TOKEN, PH_TO, PH_USE, PH_A, PH_KEY,
                PH_COMMA, PH_ENTER_KEY, PH_FOR, PH_MORE, PH_KEYS, PH_MARK_CLEAR_END);
inline constexpr auto KEY_LABELS_LAST_PROMPT =
    scriptBytes(PH_PRESS, PH_F1, PH_DASH, PH_JOIN, PH_F1, OP_LITERAL, "0 ", OP_TOKEN, PH_TO, PH_USE, PH_A, PH_KEY,
                PH_COMMA, PH_ENTER_KEY, PH_TO, PH_LEAVE, PH_MARK_CLEAR_END);

// The name of each group before its keys' names, five columns each so that
// the next group's name covers the last one's.
inline constexpr auto PLAIN_KEY_GROUP_LABEL = scriptBytes(OP_SPACES, KEY_GROUP_NAME_WIDTH, OP_END);
inline constexpr auto ALT_KEY_GROUP_LABEL = scriptBytes(OP_LOWER, OP_FLIP, PH_ALT, OP_SPACES, 1, OP_END);
inline constexpr auto SHIFT_KEY_GROUP_LABEL = scriptBytes(OP_LOWER, OP_FLIP, OP_LITERAL, "Shift", OP_END);
inline constexpr auto CTRL_KEY_GROUP_LABEL = scriptBytes(OP_LOWER, OP_FLIP, PH_CTRL, OP_END);
inline constexpr DisplayScript KEY_GROUP_LABEL[KEY_GROUP_COUNT] = {
    PLAIN_KEY_GROUP_LABEL, ALT_KEY_GROUP_LABEL, SHIFT_KEY_GROUP_LABEL, CTRL_KEY_GROUP_LABEL};

// The status line's and help screens' scripts, for the checks of the message table.
MessageTableView statusScriptTable();
