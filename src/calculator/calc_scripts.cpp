// Compile-time checks of the calculator's scripts: the keypad script draws
// every key of the key table in the middle of its cell, and both scripts are
// well formed and fit where they are shown.
#include "calculator/calc_scripts.h"

#include "calculator/calculator.h"

namespace {

constexpr int KEYPAD_ROWS = CALC_BOX_BOTTOM - CALC_KEYPAD_ROW;      // rows 9..20
constexpr int KEYPAD_COLUMNS = CALC_BOX_RIGHT - CALC_KEYPAD_COLUMN;  // columns 1..19

// Records what a script writes where, relative to its start, with line ends
// returning to column 0 (the keypad runs with windowLeft at its column).
struct GridSink {
    uint8_t cells[KEYPAD_ROWS][KEYPAD_COLUMNS] = {};
    int row = 0, column = 0;
    bool outside = false;
    bool attributeChanged = false;
    constexpr void putChar(uint8_t b) {
        if (b == CH_LINE_END) {
            ++row;
            column = 0;
            return;
        }
        if (row >= KEYPAD_ROWS || column >= KEYPAD_COLUMNS)
            outside = true;
        else
            cells[row][column] = b;
        ++column;
    }
    constexpr void skipColumns(uint8_t n) { column += n; }
    constexpr void setMark() {}
    constexpr void toggleBold() { attributeChanged = true; }
    constexpr void toggleInverse() { attributeChanged = true; }
    constexpr void inverseOn() { attributeChanged = true; }
    constexpr void attrNormal() {}
    constexpr void clearToEol() { outside = true; }
};

constexpr GridSink drawnKeypad() {
    GridSink sink;
    decodeScript(sink, CALCULATOR_KEYPAD_LABEL);
    return sink;
}

constexpr bool keypadShowsEveryKey() {
    constexpr GridSink grid = drawnKeypad();
    if (grid.outside || grid.attributeChanged) return false;
    for (const CalcKey& k : CALC_KEYS) {
        int row = k.row - CALC_KEYPAD_ROW, column = k.column - CALC_KEYPAD_COLUMN;
        if (grid.cells[row + 1][column + 1] != uint8_t(k.character)) return false;
        if (grid.cells[row][column] != CH_TOP_LEFT || grid.cells[row + 2][column + 2] != CH_BOTTOM_RIGHT)
            return false;
    }
    // The display line between the frame's sides is left alone.
    constexpr int displayRow = CALC_DISPLAY_ROW - CALC_KEYPAD_ROW;
    for (int c = CALC_MODE_COLUMN; c <= CALC_CURSOR_COLUMN; ++c)
        if (grid.cells[displayRow][c - CALC_KEYPAD_COLUMN] != 0) return false;
    return grid.cells[displayRow][0] == CH_VERTICAL && grid.cells[displayRow][KEYPAD_COLUMNS - 1] == CH_VERTICAL;
}

static_assert(scriptIsWellFormed(CALCULATOR_KEYPAD_LABEL));
static_assert(keypadShowsEveryKey());
static_assert(scriptIsWellFormed(CALCULATOR_PROMPT));
// The prompt stays on its row: it clears the rest of it and ends there.
static_assert(measureScript(CALCULATOR_PROMPT).row == 1 && measureScript(CALCULATOR_PROMPT).widestColumn == 80);

}  // namespace

namespace {
constexpr MessageTableEntry CALCULATOR_SCRIPTS[] = {
    {"CALCULATOR_PROMPT", CALCULATOR_PROMPT, 2, 0, 2, ROLE_SETS_MARK},
};
static_assert(firstBrokenScript(CALCULATOR_SCRIPTS) == -1, "a calculator script breaks the table's rules");
}  // namespace

MessageTableView calculatorScriptTable() {
    return MessageTableView{CALCULATOR_SCRIPTS, std::size(CALCULATOR_SCRIPTS)};
}
