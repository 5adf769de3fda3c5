// The texts of the spelling check: the messages on the prompt rows, the Esc
// hints and the spelling dialog box, all in the speller's own BoxText format
// (speller/speller_screen.h), with compile-time checks of their shapes.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "screen/script.h"
#include "speller/speller_screen.h"

// A BoxText string by reference. Two messages are the same message when they
// start at the same byte, which is what the prompt rows' memory compares.
struct BoxMessage {
    const uint8_t* bytes = nullptr;
    uint16_t size = 0;

    constexpr BoxMessage() = default;
    template <size_t N>
    constexpr BoxMessage(const std::array<uint8_t, N>& text) : bytes(text.data()), size(N) {
        static_assert(N <= 0xFFFF);
    }
    constexpr bool operator==(const BoxMessage& other) const { return bytes == other.bytes; }
};

// ---- characters of the IBM PC set the texts use ----
namespace boxchars {
constexpr uint8_t ENTER_1 = 0x11, ENTER_2 = 0xC4, ENTER_3 = 0xD9;  // the Enter-key symbol
constexpr uint8_t UP_ARROW = 0x18, DOWN_ARROW = 0x19;
constexpr uint8_t DOUBLE_VERTICAL = 0xBA, DOUBLE_HORIZONTAL = 0xCD;
constexpr uint8_t DOUBLE_TOP_LEFT = 0xC9, DOUBLE_TOP_RIGHT = 0xBB;
constexpr uint8_t DOUBLE_BOTTOM_LEFT = 0xC8, DOUBLE_BOTTOM_RIGHT = 0xBC;
constexpr uint8_t DOUBLE_T_LEFT = 0xCC, DOUBLE_T_RIGHT = 0xB9;            // ╠ ╣
constexpr uint8_t SINGLE_T_LEFT = 0xC7, SINGLE_T_RIGHT = 0xB6;            // ╟ ╢
constexpr uint8_t SINGLE_HORIZONTAL = 0xC4, SINGLE_VERTICAL = 0xB3;
constexpr uint8_t SINGLE_TOP_RIGHT = 0xBF, SINGLE_BOTTOM_LEFT = 0xC0, SINGLE_BOTTOM_RIGHT = 0xD9;
}  // namespace boxchars

// The Enter-key symbol as BoxText (0x11 is below 0x20, so it goes literally).
inline constexpr auto BOX_ENTER_SYMBOL =
    scriptBytes(BOX_LITERAL, boxchars::ENTER_1, boxchars::ENTER_2, boxchars::ENTER_3);

// ---- the shape of a BoxText, for the checks ----
struct BoxShape {
    bool ended = false;   // an END byte, and no opcode cut short before it
    int rows = 0;         // rows written to (line breaks + 1)
    int narrowest = 999;  // columns of the shortest and the longest row
    int widest = 0;
};
constexpr BoxShape measureBoxText(const uint8_t* text, size_t size) {
    BoxShape shape;
    int column = 0;
    shape.rows = 1;
    auto endRow = [&] {
        if (column < shape.narrowest) shape.narrowest = column;
        if (column > shape.widest) shape.widest = column;
    };
    for (size_t i = 0; i < size; ++i) {
        const uint8_t b = text[i];
        if (b == BOX_END) {
            endRow();
            shape.ended = true;
            return shape;
        }
        if (b == BOX_LINE_BREAK) {
            endRow();
            column = 0;
            ++shape.rows;
        } else if (b == BOX_LITERAL) {
            if (++i >= size) return shape;
            ++column;
        } else if (b == BOX_ATTRIBUTE) {
            if (++i >= size) return shape;
        } else if (b <= BOX_REPEAT_LAST) {
            if (i + 2 >= size) return shape;
            column += text[i + 1];
            i += 2;
        } else {
            ++column;
        }
    }
    return shape;
}
template <size_t N>
constexpr BoxShape measureBoxText(const std::array<uint8_t, N>& text) {
    return measureBoxText(text.data(), N);
}

// ---- the prompt rows ----
constexpr uint8_t HINT_ROW = 0;
constexpr uint8_t HINT_COLUMN = 57;
constexpr uint8_t MESSAGE_ROW_OF_PROMPTS = 1;
constexpr uint8_t PROGRESS_TENS_COLUMN = 20;  // the two digits of the percentage
constexpr uint8_t PROGRESS_UNITS_COLUMN = 21;

// The Esc hints: 1 in runs started from Write mode, 2 in runs started from
// the menu, 3 inside the word editor.
constexpr uint8_t HINT_NONE = 0;
constexpr uint8_t HINT_TO_WRITE = 1;
constexpr uint8_t HINT_FOR_MENU = 2;
constexpr uint8_t HINT_TO_CANCEL = 3;
constexpr uint8_t HINT_COUNT = 4;
constexpr int HINT_WIDTH = 19;
inline constexpr auto HINT_TO_WRITE_TEXT = scriptBytes("PRESS ESC TO WRITE ", BOX_END);
inline constexpr auto HINT_FOR_MENU_TEXT = scriptBytes("PRESS ESC FOR MENU ", BOX_END);
inline constexpr auto HINT_TO_CANCEL_TEXT = scriptBytes("PRESS ESC TO CANCEL", BOX_END);
static_assert(measureBoxText(HINT_TO_WRITE_TEXT).widest == HINT_WIDTH);
static_assert(measureBoxText(HINT_FOR_MENU_TEXT).widest == HINT_WIDTH);
static_assert(measureBoxText(HINT_TO_CANCEL_TEXT).widest == HINT_WIDTH);
static_assert(HINT_COLUMN + HINT_WIDTH <= 80);

// The messages are shown from row 1, column 0; one that begins with a line
// break stands on row 2.
inline constexpr auto WORD_TOO_LONG_TEXT = scriptBytes(BOX_LINE_BREAK, "WORD TOO LONG TO CHECK. PRESS ",
                                                       BOX_ENTER_SYMBOL, " TO CONTINUE.  ", BOX_END);
inline constexpr auto CHECK_FINISHED_TEXT = scriptBytes("CHECKING DOCUMENT - FINISHED.", BOX_LINE_BREAK, "PRESS ",
                                                        BOX_ENTER_SYMBOL, " TO CONTINUE.  ", BOX_END);
inline constexpr auto CHECK_CANCELLED_TEXT = scriptBytes(BOX_LINE_BREAK, "DOCUMENT CHECK CANCELLED.", BOX_END);
inline constexpr auto PROGRESS_TEXT = scriptBytes("CHECKING DOCUMENT -   % COMPLETE.", BOX_END);
inline constexpr auto CHOOSE_TEXT =
    scriptBytes(BOX_LINE_BREAK, "HIGHLIGHT CHOICE WITH ", BOX_LITERAL, boxchars::DOWN_ARROW, " OR ", BOX_LITERAL,
                boxchars::UP_ARROW, ", THEN PRESS ", BOX_ENTER_SYMBOL, ".", BOX_END);
inline constexpr auto EDIT_WORD_TEXT = scriptBytes(BOX_LINE_BREAK, "EDIT OR TYPE IN REPLACEMENT WORD, THEN PRESS ",
                                                   BOX_ENTER_SYMBOL, ".", BOX_END);
inline constexpr auto TEXT_TOO_LONG_TEXT =
    scriptBytes(BOX_LINE_BREAK, "TEXT TOO LONG. PRESS ", BOX_ENTER_SYMBOL, " TO CONTINUE.  ", BOX_END);
static_assert(PROGRESS_TEXT[PROGRESS_TENS_COLUMN] == ' ' && PROGRESS_TEXT[PROGRESS_UNITS_COLUMN] == ' ' &&
              PROGRESS_TEXT[PROGRESS_UNITS_COLUMN + 1] == '%');
static_assert(measureBoxText(WORD_TOO_LONG_TEXT).rows == 2 && measureBoxText(WORD_TOO_LONG_TEXT).widest <= 80);
static_assert(measureBoxText(CHECK_FINISHED_TEXT).rows == 2 && measureBoxText(CHECK_CANCELLED_TEXT).rows == 2);
static_assert(measureBoxText(CHOOSE_TEXT).rows == 2 && measureBoxText(EDIT_WORD_TEXT).rows == 2);
static_assert(measureBoxText(EDIT_WORD_TEXT).widest <= HINT_COLUMN);
static_assert(measureBoxText(TEXT_TOO_LONG_TEXT).ended && measureBoxText(PROGRESS_TEXT).widest < HINT_COLUMN);

// ---- the spelling dialog box ----
// 28 x 16: every row is a blank, a frame character, 24 inside columns, a
// frame character and a blank.
constexpr uint8_t DIALOG_ROWS = 16;
constexpr uint8_t DIALOG_COLUMNS = 28;
constexpr uint8_t DIALOG_INSIDE_COLUMN = 2;  // the inside is box columns 2..25
constexpr uint8_t DIALOG_INSIDE_WIDTH = 24;
constexpr uint8_t DIALOG_TEXT_COLUMN = 3;    // the word and the list lines
constexpr uint8_t DIALOG_WORD_ROW = 1;
constexpr uint8_t DIALOG_FIRST_LIST_ROW = 3;
constexpr uint8_t DIALOG_LIST_ROWS = 8;
constexpr uint8_t DIALOG_OPTION_COUNT = 3;
constexpr uint8_t DIALOG_TOP_ROW = 4;              // on the screen
constexpr uint8_t DIALOG_RIGHT_SIDE_COLUMN = 51;   // when the word is in the left half
constexpr uint8_t DIALOG_LEFT_SIDE_COLUMN = 1;
static_assert(DIALOG_RIGHT_SIDE_COLUMN + DIALOG_COLUMNS <= 80);
static_assert(DIALOG_TOP_ROW + DIALOG_ROWS <= 23);

namespace dialogparts {
using namespace boxchars;
constexpr uint8_t REPEAT = BOX_REPEAT_FIRST;
constexpr auto BLANK_ROW =
    scriptBytes(' ', DOUBLE_VERTICAL, REPEAT, DIALOG_INSIDE_WIDTH, ' ', DOUBLE_VERTICAL, ' ', BOX_LINE_BREAK);
template <size_t N>
consteval auto optionRow(const char (&text)[N]) {
    static_assert(N - 1 <= DIALOG_INSIDE_WIDTH);
    return scriptBytes(' ', DOUBLE_VERTICAL, text, REPEAT, static_cast<uint8_t>(DIALOG_INSIDE_WIDTH - (N - 1)), ' ',
                       DOUBLE_VERTICAL, ' ', BOX_LINE_BREAK);
}
template <size_t N>
consteval auto titleRow(const char (&title)[N], uint8_t before, uint8_t after) {
    return scriptBytes(' ', DOUBLE_TOP_LEFT, REPEAT, before, DOUBLE_HORIZONTAL, title, REPEAT, after,
                       DOUBLE_HORIZONTAL, DOUBLE_TOP_RIGHT, ' ', BOX_LINE_BREAK);
}
constexpr auto DOUBLE_SEPARATOR = scriptBytes(' ', DOUBLE_T_LEFT, REPEAT, DIALOG_INSIDE_WIDTH, DOUBLE_HORIZONTAL,
                                              DOUBLE_T_RIGHT, ' ', BOX_LINE_BREAK);
constexpr auto SINGLE_SEPARATOR = scriptBytes(' ', SINGLE_T_LEFT, REPEAT, DIALOG_INSIDE_WIDTH, SINGLE_HORIZONTAL,
                                              SINGLE_T_RIGHT, ' ', BOX_LINE_BREAK);
constexpr auto BOTTOM_ROW = scriptBytes(' ', DOUBLE_BOTTOM_LEFT, REPEAT, DIALOG_INSIDE_WIDTH, DOUBLE_HORIZONTAL,
                                        DOUBLE_BOTTOM_RIGHT, ' ', BOX_END);
}  // namespace dialogparts

inline constexpr auto SPELLING_DIALOG_TEXT = scriptBytes(
    dialogparts::titleRow(" SPELLING CHECK ", 4, 4), dialogparts::BLANK_ROW, dialogparts::DOUBLE_SEPARATOR,
    dialogparts::BLANK_ROW, dialogparts::BLANK_ROW, dialogparts::BLANK_ROW, dialogparts::BLANK_ROW,
    dialogparts::BLANK_ROW, dialogparts::BLANK_ROW, dialogparts::BLANK_ROW, dialogparts::BLANK_ROW,
    dialogparts::SINGLE_SEPARATOR, dialogparts::optionRow(" IGNORE - WORD OKAY"),
    dialogparts::optionRow(" ADD TO DICTIONARY"), dialogparts::optionRow(" TYPE IN WORD"), dialogparts::BOTTOM_ROW);
static_assert(measureBoxText(SPELLING_DIALOG_TEXT).ended);
static_assert(measureBoxText(SPELLING_DIALOG_TEXT).rows == DIALOG_ROWS);
static_assert(measureBoxText(SPELLING_DIALOG_TEXT).narrowest == DIALOG_COLUMNS &&
              measureBoxText(SPELLING_DIALOG_TEXT).widest == DIALOG_COLUMNS);
// The hot letters of the three options, in their order.
inline constexpr char SPELLING_HOT_LETTERS[] = "IAT";
static_assert(sizeof SPELLING_HOT_LETTERS - 1 == DIALOG_OPTION_COUNT);

// On the first list line.
inline constexpr auto SEARCHING_TEXT = scriptBytes("searching...", BOX_END);
inline constexpr auto NO_SUGGESTIONS_TEXT = scriptBytes("no suggestions found", BOX_END);
static_assert(DIALOG_TEXT_COLUMN + measureBoxText(NO_SUGGESTIONS_TEXT).widest <= DIALOG_INSIDE_COLUMN +
                                                                                    DIALOG_INSIDE_WIDTH);

// ---- the word editor's box ----
// 26 x 3, single lines, its top row on the chosen line of a dialog from box
// column 2; the top row keeps the line's text and joins the dialog's right
// border. The field is the middle row from the editor's column 2.
constexpr uint8_t EDITOR_ROWS = 3;
constexpr uint8_t EDITOR_COLUMNS = 26;
constexpr uint8_t EDITOR_BOX_COLUMN = 2;   // in the dialog
constexpr uint8_t EDITOR_FIELD_COLUMN = 2; // in the editor box
constexpr uint8_t EDIT_WORD_MAX = 22;
static_assert(EDITOR_BOX_COLUMN + EDITOR_COLUMNS == DIALOG_COLUMNS);
static_assert(EDITOR_FIELD_COLUMN + EDIT_WORD_MAX + 2 == EDITOR_COLUMNS);
inline constexpr auto EDITOR_BOX_TEXT = scriptBytes(
    BOX_REPEAT_FIRST, static_cast<uint8_t>(DIALOG_INSIDE_WIDTH), 0, boxchars::SINGLE_T_LEFT,
    boxchars::SINGLE_TOP_RIGHT, BOX_LINE_BREAK, boxchars::SINGLE_VERTICAL, BOX_REPEAT_FIRST,
    static_cast<uint8_t>(EDITOR_COLUMNS - 2), ' ', boxchars::SINGLE_VERTICAL, BOX_LINE_BREAK,
    boxchars::SINGLE_BOTTOM_LEFT, BOX_REPEAT_FIRST, static_cast<uint8_t>(EDITOR_COLUMNS - 2),
    boxchars::SINGLE_HORIZONTAL, boxchars::SINGLE_BOTTOM_RIGHT, BOX_END);
static_assert(measureBoxText(EDITOR_BOX_TEXT).rows == EDITOR_ROWS);
static_assert(measureBoxText(EDITOR_BOX_TEXT).narrowest == EDITOR_COLUMNS &&
              measureBoxText(EDITOR_BOX_TEXT).widest == EDITOR_COLUMNS);
