/*
 * Draws BoxText straight into the cells of video memory and keeps the two colours the speller
 * draws with. showBoxText reads the bytes in one pass, tracking row, column and attribute, and
 * hands the characters to putCell, which drops those outside the screen. The colours are shared
 * state: setSpellerColours replaces them and resetSpellerScreen returns them to their defaults.
 */
#include "speller/speller_screen.h"

#include "menu/prompts.h"
#include "platform/host.h"
#include "platform/pckeys.h"
#include "speller/dialog.h"
#include "speller/speller_scripts.h"

SpellerColours spellerColours;

void setSpellerColours(uint8_t attribute) {
    spellerColours.normal = attribute;
    spellerColours.bright = static_cast<uint8_t>(attribute | 0x08);
}

namespace {

void putCell(int row, int column, uint8_t character, uint8_t attribute) {
    if (row < 0 || row >= host::SCREEN_ROWS || column < 0 || column >= host::SCREEN_COLUMNS) {
        return;
    }
    host::videoMemory()[row * host::SCREEN_COLUMNS + column] = host::Cell{character, attribute};
}

}  // namespace

void showBoxText(const uint8_t* text, size_t size, int row, int column, uint8_t attribute) {
    const uint8_t bright = static_cast<uint8_t>(attribute | 0x08);
    uint8_t current = attribute;
    int r = row;
    int c = column;
    for (size_t i = 0; i < size && text[i] != BOX_END; ++i) {
        const uint8_t b = text[i];
        if (b == BOX_LINE_BREAK) {
            ++r;
            c = column;
        } else if (b == BOX_LITERAL) {
            if (++i < size) {
                putCell(r, c++, text[i], current);
            }
        } else if (b == BOX_ATTRIBUTE) {
            if (++i < size) {
                current = text[i] == 0 ? attribute : bright;
            }
        } else if (b <= BOX_REPEAT_LAST) {
            // The branches above have taken 0x00 to 0x02, so this is a repeat code. It needs two
            // more bytes; a text cut short ends here instead of being read past its size.
            if (i + 2 >= size) {
                break;
            }
            const uint8_t count = text[++i];
            const uint8_t character = text[++i];
            for (uint8_t n = 0; n < count; ++n, ++c) {
                if (character != 0) {
                    putCell(r, c, character, current);
                }
            }
        } else {
            putCell(r, c++, b, current);
        }
    }
}

bool reportCannotFindDictionary() {
    // Cleared as for any of the speller's messages: a document check keeps
    // its title on row 0.
    clearPromptRows();
    // The text carries no BOX_END, so the size passed here is what ends it.
    showBoxText(CANNOT_FIND_DICTIONARY_TEXT, sizeof CANNOT_FIND_DICTIONARY_TEXT, 1, 0, spellerColours.normal);
    host::soundBell();
    return waitEnterOrEsc() == KEY_ESC;
}

void resetSpellerScreen() { spellerColours = SpellerColours{}; }
