// The texts of the word search and of adding a word to the dictionary: the
// word-search dialog box, its prompts and list lines, and the disk-error
// message of ADD TO DICTIONARY, in the speller's BoxText format, with
// compile-time checks of their shapes.
#pragma once
#include <array>
#include <cstdint>

#include "speller/checkscripts.h"

// ---- the word-search dialog box ----
// The same 28 x 16 box as the spelling dialog, with its own title and options.
inline constexpr auto WORD_SEARCH_DIALOG_TEXT = scriptBytes(
    dialogparts::titleRow(" WORD SEARCH ", 5, 6), dialogparts::BLANK_ROW, dialogparts::DOUBLE_SEPARATOR,
    dialogparts::BLANK_ROW, dialogparts::BLANK_ROW, dialogparts::BLANK_ROW, dialogparts::BLANK_ROW,
    dialogparts::BLANK_ROW, dialogparts::BLANK_ROW, dialogparts::BLANK_ROW, dialogparts::BLANK_ROW,
    dialogparts::SINGLE_SEPARATOR, dialogparts::optionRow(" WILDCARD SEARCH"),
    dialogparts::optionRow(" PHONETIC SEARCH"), dialogparts::optionRow(" ANAGRAM SEARCH"), dialogparts::BOTTOM_ROW);
static_assert(measureBoxText(WORD_SEARCH_DIALOG_TEXT).ended);
static_assert(measureBoxText(WORD_SEARCH_DIALOG_TEXT).rows == DIALOG_ROWS);
static_assert(measureBoxText(WORD_SEARCH_DIALOG_TEXT).narrowest == DIALOG_COLUMNS &&
              measureBoxText(WORD_SEARCH_DIALOG_TEXT).widest == DIALOG_COLUMNS);

// The hot letters of the three searches, in the order of their options.
inline constexpr char WORD_SEARCH_HOT_LETTERS[] = "WPA";
static_assert(sizeof WORD_SEARCH_HOT_LETTERS - 1 == DIALOG_OPTION_COUNT);

// ---- the list lines ----
inline constexpr auto NO_WORDS_FOUND_TEXT = scriptBytes("no words found", BOX_END);
// On the last list line while the wildcard search has more matches: six
// blanks from the list column put it in the middle of the box.
inline constexpr auto MORE_MATCHES_TEXT = scriptBytes(BOX_REPEAT_FIRST, 6, ' ', "---MORE---", BOX_END);
static_assert(DIALOG_TEXT_COLUMN + measureBoxText(MORE_MATCHES_TEXT).widest <=
              DIALOG_INSIDE_COLUMN + DIALOG_INSIDE_WIDTH);
static_assert(DIALOG_TEXT_COLUMN + measureBoxText(NO_WORDS_FOUND_TEXT).widest <=
              DIALOG_INSIDE_COLUMN + DIALOG_INSIDE_WIDTH);

// ---- the prompts of the search word's editor (row 2) ----
inline constexpr auto WILDCARD_EDIT_TEXT =
    scriptBytes(BOX_LINE_BREAK, "EDIT OR TYPE IN SEARCH WORD, THEN PRESS ", BOX_ENTER_SYMBOL,
                ". USE ? OR = FOR UNKNOWN LETTERS.", BOX_END);
inline constexpr auto SEARCH_EDIT_TEXT =
    scriptBytes(BOX_LINE_BREAK, "EDIT OR TYPE IN SEARCH WORD, THEN PRESS ", BOX_ENTER_SYMBOL, ".", BOX_END);
static_assert(measureBoxText(WILDCARD_EDIT_TEXT).rows == 2 && measureBoxText(WILDCARD_EDIT_TEXT).widest <= 80);
static_assert(measureBoxText(SEARCH_EDIT_TEXT).rows == 2 && measureBoxText(SEARCH_EDIT_TEXT).widest <= 80);
// What the wildcard pattern may hold besides letters and apostrophes.
inline constexpr char WILDCARD_EXTRA_CHARACTERS[] = "*?=";

// ---- adding a word to UPDATE.QLN ----
// For a missing dictionary disk and for a failed rewrite alike (row 2).
inline constexpr auto ADD_DISK_ERROR_TEXT = scriptBytes(
    BOX_LINE_BREAK, "DISK ERROR. CANNOT ADD TO DICTIONARY. PRESS ", BOX_ENTER_SYMBOL, " TO CONTINUE.  ", BOX_END);
static_assert(measureBoxText(ADD_DISK_ERROR_TEXT).rows == 2 && measureBoxText(ADD_DISK_ERROR_TEXT).widest <= 80);
