/*
 * Holds the bytes of the speller's loading message and its missing-dictionary message, the first
 * also listed in a table, with compile-time checks of their form.
 */
#include "speller/speller_scripts.h"

#include "screen/scripts.h"
#include "speller/speller_screen.h"

namespace {
constexpr auto LOADING_DICTIONARY_BYTES = scriptBytes(OP_LITERAL, "LOADING DICTIONARY...", OP_CLEAR_EOL, OP_END);
static_assert(scriptIsWellFormed(LOADING_DICTIONARY_BYTES));
constexpr MessageTableEntry SPELLER_SCRIPTS[] = {
    {"LOADING_DICTIONARY", LOADING_DICTIONARY_BYTES, 2, 0, 2, 0},
};
static_assert(firstBrokenScript(SPELLER_SCRIPTS) == -1, "a speller script breaks the table's rules");
}  // namespace

MessageTableView spellerScriptTable() { return MessageTableView{SPELLER_SCRIPTS, std::size(SPELLER_SCRIPTS)}; }

const DisplayScript LOADING_DICTIONARY_SCRIPT{LOADING_DICTIONARY_BYTES};

// 0x11 falls in the range of the repeat codes, so BOX_LITERAL must stand before it; 0xC4 and 0xD9
// are plain characters. No BOX_END closes the text, so a reader needs its size.
constexpr uint8_t CANNOT_FIND_DICTIONARY_TEXT[50] = {
    BOX_LINE_BREAK, 'C', 'A', 'N', 'N', 'O', 'T', ' ', 'F', 'I', 'N', 'D', ' ', 'D', 'I', 'C', 'T',
    'I', 'O', 'N', 'A', 'R', 'Y', '.', ' ', 'P', 'R', 'E', 'S', 'S', ' ', BOX_LITERAL, 0x11, 0xC4,
    0xD9, ' ', 'T', 'O', ' ', 'C', 'O', 'N', 'T', 'I', 'N', 'U', 'E', '.', ' ', ' '};
// An initialiser one byte short would leave a zero at the end.
static_assert(CANNOT_FIND_DICTIONARY_TEXT[sizeof CANNOT_FIND_DICTIONARY_TEXT - 1] == ' ');
