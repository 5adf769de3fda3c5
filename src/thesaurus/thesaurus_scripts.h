// The thesaurus's texts in the speller's BoxText format: its messages on the
// prompt rows and the parts of the synonym box, with compile-time checks of
// their shapes.
#pragma once
#include <cstdint>

#include "platform/host.h"
#include "speller/checkscripts.h"
#include "thesaurus/synonym_layout.h"

namespace thesauruschars {
constexpr uint8_t RIGHT_ARROW = 0x1A, LEFT_ARROW = 0x1B;
}  // namespace thesauruschars

// ---- the prompt rows ----
inline constexpr auto SEARCHING_FOR_SYNONYMS_TEXT = scriptBytes("SEARCHING FOR SYNONYMS...", BOX_END);
inline constexpr auto SELECT_SYNONYM_TEXT = scriptBytes(
    "SELECT WORD WITH ", BOX_LITERAL, thesauruschars::LEFT_ARROW, ", ", BOX_LITERAL, boxchars::UP_ARROW, ", ",
    BOX_LITERAL, boxchars::DOWN_ARROW, ", ", BOX_LITERAL, thesauruschars::RIGHT_ARROW, ", THEN PRESS ",
    BOX_ENTER_SYMBOL, ".", BOX_LINE_BREAK, BOX_ATTRIBUTE, 1, "BOLD", BOX_ATTRIBUTE, 0,
    " WORDS HAVE MORE SYNONYMS. SELECT AND PRESS T.", BOX_END);
// Written from the 25th column of row 1, after the searching message, which
// stays (only row 2 is cleared for it).
constexpr uint8_t NOT_FOUND_COLUMN = 25;
inline constexpr auto SYNONYMS_NOT_FOUND_TEXT =
    scriptBytes(BOX_REPEAT_FIRST, NOT_FOUND_COLUMN, 0, "NOT FOUND", BOX_LINE_BREAK, "PRESS ", BOX_ENTER_SYMBOL,
                " TO CONTINUE.  ", BOX_END);
inline constexpr auto CANNOT_FIND_THESAURUS_TEXT =
    scriptBytes(BOX_LINE_BREAK, "CANNOT FIND THESAURUS. PRESS ", BOX_ENTER_SYMBOL, " TO CONTINUE.  ", BOX_END);
static_assert(measureBoxText(SEARCHING_FOR_SYNONYMS_TEXT).widest == NOT_FOUND_COLUMN);
static_assert(measureBoxText(SELECT_SYNONYM_TEXT).rows == 2 && measureBoxText(SELECT_SYNONYM_TEXT).widest < HINT_COLUMN);
static_assert(measureBoxText(SYNONYMS_NOT_FOUND_TEXT).rows == 2 && measureBoxText(SYNONYMS_NOT_FOUND_TEXT).ended);
static_assert(measureBoxText(CANNOT_FIND_THESAURUS_TEXT).rows == 2 &&
              measureBoxText(CANNOT_FIND_THESAURUS_TEXT).widest < HINT_COLUMN);

// ---- the synonym box ----
// Across the screen from column 1 to 78: a blank, a double frame, 74 inside
// columns, the frame and a blank. Its top edge is on row 7, the body rows
// follow and the bottom edge ends it. The text starts 3 columns inside and
// is at most 72 columns wide.
constexpr uint8_t SYNONYM_BOX_TOP_ROW = 7;
constexpr uint8_t SYNONYM_BOX_COLUMN = 1;
constexpr uint8_t SYNONYM_BOX_COLUMNS = 78;
constexpr uint8_t SYNONYM_BOX_INSIDE = 74;
constexpr uint8_t SYNONYM_TEXT_ROW = 8;
constexpr uint8_t SYNONYM_TEXT_COLUMN = 4;
// The box stays inside the text window (its bottom edge on row 22 at most),
// which the redraw after the thesaurus restores.
static_assert(SYNONYM_BOX_COLUMN + SYNONYM_BOX_COLUMNS <= host::SCREEN_COLUMNS);
static_assert(SYNONYM_TEXT_COLUMN + SYNONYM_LINE_WIDTH + 1 == SYNONYM_BOX_COLUMN + 2 + SYNONYM_BOX_INSIDE);
static_assert(SYNONYM_TEXT_ROW + SYNONYM_MAX_BODY_ROWS == 22);

namespace synonymbox {
using namespace boxchars;
constexpr uint8_t REPEAT = BOX_REPEAT_FIRST;
constexpr auto TOP_EDGE = scriptBytes(' ', DOUBLE_TOP_LEFT, REPEAT, SYNONYM_BOX_INSIDE, DOUBLE_HORIZONTAL,
                                      DOUBLE_TOP_RIGHT, ' ', BOX_END);
constexpr auto BODY_ROW =
    scriptBytes(' ', DOUBLE_VERTICAL, REPEAT, SYNONYM_BOX_INSIDE, ' ', DOUBLE_VERTICAL, ' ', BOX_END);
constexpr auto BOTTOM_EDGE = scriptBytes(' ', DOUBLE_BOTTOM_LEFT, REPEAT, SYNONYM_BOX_INSIDE, DOUBLE_HORIZONTAL,
                                         DOUBLE_BOTTOM_RIGHT, ' ', BOX_END);
static_assert(measureBoxText(TOP_EDGE).widest == SYNONYM_BOX_COLUMNS);
static_assert(measureBoxText(BODY_ROW).widest == SYNONYM_BOX_COLUMNS);
static_assert(measureBoxText(BOTTOM_EDGE).widest == SYNONYM_BOX_COLUMNS);
}  // namespace synonymbox
