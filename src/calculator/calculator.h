// The four-function calculator opened from Write mode: a box with a
// 15-character display and an 18-key keypad over the text. Enter closes it
// and leaves the result in the type-ahead queue, for Write mode to type;
// Esc closes it without a result.
#pragma once
#include <cstddef>
#include <cstdint>

#include "calculator/arithmetic.h"

// ---- the box (rows absolute, columns relative to boxColumn) ----
constexpr uint8_t CALC_BOX_TOP = 8;
constexpr uint8_t CALC_BOX_BOTTOM = 21;
constexpr uint8_t CALC_BOX_RIGHT = 20;
// The box goes to the left half when the text cursor is in the right half.
constexpr uint8_t CALC_CURSOR_RIGHT_HALF = 40;
constexpr uint8_t CALC_BOX_COLUMN_LEFT = 9;
constexpr uint8_t CALC_BOX_COLUMN_RIGHT = 44;
static_assert(CALC_BOX_COLUMN_RIGHT + CALC_BOX_RIGHT <= 79);

constexpr uint8_t CALC_KEYPAD_ROW = 9;
constexpr uint8_t CALC_KEYPAD_COLUMN = 1;
constexpr uint8_t CALC_DISPLAY_ROW = 10;
constexpr uint8_t CALC_MODE_COLUMN = 2;
constexpr uint8_t CALC_FIELD_COLUMN = 3;
constexpr uint8_t CALC_CURSOR_COLUMN = CALC_FIELD_COLUMN + DISPLAY_WIDTH;
static_assert(CALC_CURSOR_COLUMN == 18);

// ---- the keys ----
// The top-left corner of each key's 3 x 3 cell; its character is in the middle.
struct CalcKey {
    char character;
    uint8_t row;
    uint8_t column;
};
constexpr size_t CALC_KEY_COUNT = 18;
inline constexpr CalcKey CALC_KEYS[CALC_KEY_COUNT] = {
    {'=', 12, 1},  {'7', 12, 4},  {'8', 12, 7},  {'9', 12, 10}, {'*', 12, 14}, {'/', 12, 17},
    {'.', 15, 1},  {'4', 15, 4},  {'5', 15, 7},  {'6', 15, 10}, {'+', 15, 14}, {'-', 15, 17},
    {'0', 18, 1},  {'1', 18, 4},  {'2', 18, 7},  {'3', 18, 10}, {'C', 18, 14}, {'D', 18, 17},
};
constexpr uint8_t CALC_KEY_CELL = 3;

constexpr bool calcKeysFitTheBox() {
    for (const CalcKey& k : CALC_KEYS)
        if (k.row <= CALC_DISPLAY_ROW + 1 || k.row + CALC_KEY_CELL > CALC_BOX_BOTTOM || k.column < 1 ||
            k.column + CALC_KEY_CELL > CALC_BOX_RIGHT)
            return false;
    for (size_t i = 0; i < CALC_KEY_COUNT; ++i)
        for (size_t j = i + 1; j < CALC_KEY_COUNT; ++j)
            if (CALC_KEYS[i].character == CALC_KEYS[j].character) return false;
    return true;
}
static_assert(calcKeysFitTheBox());

// ---- entry limits ----
constexpr uint8_t CALC_ENTRY_DIGITS_MAX = 7;
// The result text: "$" and the 15 display characters.
constexpr size_t CALC_RESULT_MAX = DISPLAY_WIDTH + 1;

constexpr char CALC_NO_OPERATOR = 0;
constexpr char CALC_MODE_CHARACTERS[DISPLAY_MODE_COUNT] = {' ', '$', 'I'};
// The display after an error: 10 blanks and ERROR.
inline constexpr char CALC_ERROR_TEXT[DISPLAY_WIDTH + 1] = "          ERROR";

struct CalculatorState {
    // The number being typed, right-aligned: entryText[entryStart..14].
    char entryText[DISPLAY_WIDTH];
    uint8_t entryStart;
    bool entering;
    CalcNumber accumulator;
    bool hasAccumulator;
    CalcNumber operand;
    char pendingOperator;  // '+', '-', '*', '/', '=' or CALC_NO_OPERATOR
    // Decimals to show: digits after a typed number's point, ALL_DECIMALS
    // after a product or quotient.
    uint16_t accDecimals;
    uint16_t operandDecimals;
    bool errorFlag;
    // Kept from one use of the calculator to the next.
    DisplayMode displayMode;
    uint8_t boxColumn;
};
extern CalculatorState calculatorState;

// Write mode's Alt-3: runs the calculator over the text, the box placed by
// the document cursor's screen column. With Enter and a result that can be
// shown, the result text is left in the type-ahead queue.
void runCalculator(uint8_t cursorScreenColumn);

// The calculator as a fresh program has it (general display mode).
void resetCalculator();
