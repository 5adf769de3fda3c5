#include "calculator/calculator.h"

#include <cstring>
#include <string_view>

#include "calculator/calc_scripts.h"
#include "menu/status.h"
#include "platform/host.h"
#include "screen/keyboard.h"
#include "screen/output.h"
#include "screen/script.h"

CalculatorState calculatorState;

namespace {

// How long a pressed key stays inverted on the keypad (a busy loop of
// 32,768 iterations on the original machines).
constexpr unsigned FLASH_PAUSE_MS = 120;

static_assert(CALC_RESULT_MAX < KEY_QUEUE_SIZE, "the result must fit the type-ahead ring");

CalculatorState& state() { return calculatorState; }

uint8_t boxColumnAt(uint8_t column) { return uint8_t(state().boxColumn + column); }

// ---- the display ----

void showField(const char (&field)[DISPLAY_WIDTH]) {
    gotoRowCol(CALC_DISPLAY_ROW, boxColumnAt(CALC_FIELD_COLUMN));
    for (char c : field) putChar(uint8_t(c));
}

void showEntry() { showField(state().entryText); }

void showModeCharacter() {
    gotoRowCol(CALC_DISPLAY_ROW, boxColumnAt(CALC_MODE_COLUMN));
    putChar(uint8_t(CALC_MODE_CHARACTERS[state().displayMode]));
}

void clearEntry() {
    std::memset(state().entryText, ' ', sizeof state().entryText);
    state().entryStart = DISPLAY_WIDTH;
    state().entering = false;
}

// No entry, no accumulator, no pending operator, no error; the display
// mode and the box stay.
void resetNumbers() {
    CalculatorState& s = state();
    clearEntry();
    s.accumulator = CALC_ZERO;
    s.hasAccumulator = false;
    s.operand = CALC_ZERO;
    s.pendingOperator = CALC_NO_OPERATOR;
    s.accDecimals = 0;
    s.operandDecimals = 0;
    s.errorFlag = false;
}

void showEmptyDisplay() {
    char blanks[DISPLAY_WIDTH];
    std::memset(blanks, ' ', sizeof blanks);
    showField(blanks);
}

// ---- the entry ----

std::string_view entryView() {
    const CalculatorState& s = state();
    return std::string_view(s.entryText + s.entryStart, size_t(DISPLAY_WIDTH - s.entryStart));
}

uint16_t entryDecimals() {
    std::string_view text = entryView();
    size_t point = text.find('.');
    return point == std::string_view::npos ? 0 : uint16_t(text.size() - point - 1);
}

uint8_t entryDigits() {
    uint8_t digits = 0;
    for (char c : entryView())
        if (c >= '0' && c <= '9') ++digits;
    return digits;
}

// The typed number; it has at most 7 digits, so it always converts.
CalcNumber entryNumber() { return parseDecimal(entryView()).value; }

void appendToEntry(char c) {
    CalculatorState& s = state();
    s.entering = true;
    bool refused = (c == '.' && entryView().find('.') != std::string_view::npos) ||
                   (c >= '0' && c <= '9' && entryDigits() >= CALC_ENTRY_DIGITS_MAX) || s.entryStart == 0;
    if (refused) {
        beep();
        return;
    }
    // The text moves one place left and the character goes at the end.
    std::memmove(s.entryText + s.entryStart - 1, s.entryText + s.entryStart, size_t(DISPLAY_WIDTH - s.entryStart));
    --s.entryStart;
    s.entryText[DISPLAY_WIDTH - 1] = c;
    showEntry();
}

void startEntry(char c) {
    clearEntry();
    appendToEntry(c);
}

// ---- the operations ----

void applyPending() {
    CalculatorState& s = state();
    s.errorFlag = false;
    CalcResult r{s.accumulator, CALC_OK};
    switch (s.pendingOperator) {
    case '+':
    case '-':
        r = s.pendingOperator == '+' ? addNumbers(s.accumulator, s.operand) : subtractNumbers(s.accumulator, s.operand);
        if (s.operandDecimals > s.accDecimals) s.accDecimals = s.operandDecimals;
        break;
    case '*':
        r = isZero(s.accumulator) || isZero(s.operand) ? CalcResult{CALC_ZERO, CALC_OK}
                                                        : multiplyNumbers(s.accumulator, s.operand);
        s.accDecimals = ALL_DECIMALS;
        break;
    case '/':
        r = isZero(s.accumulator) ? CalcResult{CALC_ZERO, CALC_OK} : divideNumbers(s.accumulator, s.operand);
        s.accDecimals = ALL_DECIMALS;
        break;
    default:  // '=' or nothing pending: the new number replaces the result
        r = CalcResult{s.operand, CALC_OK};
        s.accDecimals = s.operandDecimals;
        break;
    }
    s.accumulator = r.value;
    if (r.code != CALC_OK) s.errorFlag = true;
}

// The entry becomes the operand of the pending operation, or the first number.
void takeEntry() {
    CalculatorState& s = state();
    if (s.hasAccumulator) {
        s.operand = entryNumber();
        s.operandDecimals = entryDecimals();
        applyPending();
    } else {
        s.accumulator = entryNumber();
        s.accDecimals = entryDecimals();
        s.hasAccumulator = true;
    }
    s.entering = false;
}

// The accumulator as the display shows it; false when it cannot be shown.
bool formatAccumulator(DisplayText& text) {
    const CalculatorState& s = state();
    text = formatForDisplay(s.accumulator, s.displayMode, s.accDecimals);
    return !s.errorFlag && text.fixedNotation;
}

void showAccumulator() {
    DisplayText text;
    if (formatAccumulator(text)) {
        showField(text.chars);
        return;
    }
    // The next key starts afresh.
    resetNumbers();
    beep();
    char error[DISPLAY_WIDTH];
    std::memcpy(error, CALC_ERROR_TEXT, DISPLAY_WIDTH);
    showField(error);
}

void nextDisplayMode() {
    CalculatorState& s = state();
    s.displayMode = DisplayMode((s.displayMode + 1) % DISPLAY_MODE_COUNT);
}

bool isOperator(char c) { return c == '+' || c == '-' || c == '*' || c == '/' || c == '='; }

void actOnKey(char c) {
    CalculatorState& s = state();
    if (c == 'C') {
        resetNumbers();
        showEmptyDisplay();
        return;
    }
    if (s.entering) {
        if (c == 'D') {
            nextDisplayMode();
            s.accumulator = entryNumber();
            s.accDecimals = entryDecimals();
            s.hasAccumulator = true;
            s.entering = false;
            showAccumulator();
        } else if (isOperator(c)) {
            takeEntry();
            s.pendingOperator = c;
            showAccumulator();
        } else {
            appendToEntry(c);
        }
        return;
    }
    if (c == 'D') {
        nextDisplayMode();
        if (s.hasAccumulator) showAccumulator();
    } else if (c == '-' && !s.hasAccumulator) {
        startEntry(c);  // a minus before the first number is its sign
    } else if (isOperator(c)) {
        if (!s.hasAccumulator) {
            beep();
            return;
        }
        s.pendingOperator = c;
        showAccumulator();
    } else {
        startEntry(c);
    }
}

// ---- the keypad ----

const CalcKey* findKey(KeyCode key) {
    for (const CalcKey& k : CALC_KEYS)
        if (uint8_t(k.character) == key) return &k;
    return nullptr;
}

void drawKeypad() {
    // Line ends in the script come back to the keypad's column.
    const uint8_t savedLeft = screenState.windowLeft;
    screenState.windowLeft = boxColumnAt(CALC_KEYPAD_COLUMN);
    gotoRowCol(CALC_KEYPAD_ROW, boxColumnAt(CALC_KEYPAD_COLUMN));
    showScriptHere(DisplayScript(CALCULATOR_KEYPAD_LABEL));
    screenState.windowLeft = savedLeft;
}

void flashKey(const CalcKey& key) {
    inverseOn();
    for (uint8_t r = 0; r < CALC_KEY_CELL; ++r) {
        gotoRowCol(uint8_t(key.row + r), boxColumnAt(key.column));
        for (uint8_t c = 0; c < CALC_KEY_CELL; ++c) putChar(r == 1 && c == 1 ? uint8_t(key.character) : ' ');
    }
    host::refreshScreen();
    host::pauseMilliseconds(FLASH_PAUSE_MS);
    attrNormal();
}

// The result goes to the start of the type-ahead ring, to be read next.
void queueResult(const DisplayText& text) {
    char result[CALC_RESULT_MAX];
    size_t length = 0;
    if (state().displayMode == DISPLAY_DOLLARS) result[length++] = '$';
    for (int i = text.start; i < DISPLAY_WIDTH; ++i) result[length++] = text.chars[i];
    std::memcpy(keyQueue.bytes, result, length);
    keyQueue.readIndex = 0;
    keyQueue.writeIndex = uint8_t(length);
    // The rest of a function-key text that opened the calculator went with
    // the queue, its end bracket too: nothing is being played any more.
    macroPlaying = false;
}

void endWithEnter() {
    CalculatorState& s = state();
    if (!s.entering && !s.hasAccumulator) return;
    if (s.entering) takeEntry();
    DisplayText text;
    if (!formatAccumulator(text)) {
        beep();
        return;
    }
    queueResult(text);
}

void runCalculatorLoop() {
    for (;;) {
        showModeCharacter();
        drawKeypad();
        gotoRowCol(CALC_DISPLAY_ROW, boxColumnAt(CALC_CURSOR_COLUMN));
        KeyCode key = toUpper(waitKey());
        if (key == KEY_ESC) return;
        if (key == KEY_ENTER) {
            endWithEnter();
            return;
        }
        const CalcKey* pressed = findKey(key);
        if (pressed == nullptr) {
            beep();
            continue;
        }
        flashKey(*pressed);
        actOnKey(pressed->character);
    }
}
}  // namespace

void runCalculator(uint8_t cursorScreenColumn) {
    CalculatorState& s = calculatorState;
    // The status line's help hint does not apply while the calculator is open.
    helpHintOffAndRedraw();
    s.boxColumn = cursorScreenColumn >= CALC_CURSOR_RIGHT_HALF ? CALC_BOX_COLUMN_LEFT : CALC_BOX_COLUMN_RIGHT;
    attrNormal();
    drawBox(CALC_BOX_TOP, s.boxColumn, CALC_BOX_BOTTOM, boxColumnAt(CALC_BOX_RIGHT), BOX_DOUBLE);
    resetNumbers();
    showEmptyDisplay();
    runCalculatorLoop();
    helpHintOnAndRedraw();
}

void resetCalculator() {
    calculatorState = CalculatorState{};
    calculatorState.displayMode = DISPLAY_GENERAL;
    calculatorState.boxColumn = CALC_BOX_COLUMN_RIGHT;
    resetNumbers();
}
