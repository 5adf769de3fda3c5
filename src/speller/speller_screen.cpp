#include "speller/speller_screen.h"

#include "menu/prompts.h"
#include "platform/host.h"
#include "platform/pckeys.h"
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

void clearRow(int row, uint8_t attribute) {
    for (int column = 0; column < host::SCREEN_COLUMNS; ++column) {
        putCell(row, column, ' ', attribute);
    }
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
    for (int row = 0; row <= 2; ++row) {
        clearRow(row, spellerColours.normal);
    }
    showBoxText(CANNOT_FIND_DICTIONARY_TEXT, sizeof CANNOT_FIND_DICTIONARY_TEXT, 1, 0, spellerColours.normal);
    host::soundBell();
    return waitEnterOrEsc() == KEY_ESC;
}

void resetSpellerScreen() { spellerColours = SpellerColours{}; }
