// The calculator's display scripts, in the message table's format.
#pragma once
#include <array>
#include <cstdint>

#include "screen/script.h"
#include "screen/scripts.h"

namespace calcscript {
constexpr uint8_t TOP_LEFT = CH_TOP_LEFT, TOP_RIGHT = CH_TOP_RIGHT, BOTTOM_LEFT = CH_BOTTOM_LEFT,
                  BOTTOM_RIGHT = CH_BOTTOM_RIGHT, HORIZONTAL = CH_HORIZONTAL, VERTICAL = CH_VERTICAL;
// Inside width of the frame around the display line.
constexpr uint8_t DISPLAY_FRAME_INSIDE = 17;
// The gap column between the digit keys and the operator keys.
constexpr uint8_t KEY_GAP = 1;

constexpr auto KEY_TOPS = scriptBytes(TOP_LEFT, HORIZONTAL, TOP_RIGHT, TOP_LEFT, HORIZONTAL, TOP_RIGHT, TOP_LEFT,
                                      HORIZONTAL, TOP_RIGHT, TOP_LEFT, HORIZONTAL, TOP_RIGHT, OP_SKIP, KEY_GAP,
                                      TOP_LEFT, HORIZONTAL, TOP_RIGHT, TOP_LEFT, HORIZONTAL, TOP_RIGHT, CH_LINE_END);
constexpr auto KEY_BOTTOMS =
    scriptBytes(BOTTOM_LEFT, HORIZONTAL, BOTTOM_RIGHT, BOTTOM_LEFT, HORIZONTAL, BOTTOM_RIGHT, BOTTOM_LEFT,
                HORIZONTAL, BOTTOM_RIGHT, BOTTOM_LEFT, HORIZONTAL, BOTTOM_RIGHT, OP_SKIP, KEY_GAP, BOTTOM_LEFT,
                HORIZONTAL, BOTTOM_RIGHT, BOTTOM_LEFT, HORIZONTAL, BOTTOM_RIGHT);

// One row of six keys: the cell tops, the key characters between sides, the
// cell bottoms.
consteval auto keyRow(char a, char b, char c, char d, char e, char f) {
    return scriptBytes(KEY_TOPS, VERTICAL, a, VERTICAL, VERTICAL, b, VERTICAL, VERTICAL, c, VERTICAL, VERTICAL, d,
                       VERTICAL, OP_SKIP, KEY_GAP, VERTICAL, e, VERTICAL, VERTICAL, f, VERTICAL, CH_LINE_END,
                       KEY_BOTTOMS);
}
}  // namespace calcscript

// The frame around the display line and the 18 keys, drawn with windowLeft
// at the box's second column so that each line end comes back to it. The
// display line itself is skipped, so redrawing the keypad leaves the number
// shown.
inline constexpr auto CALCULATOR_KEYPAD_LABEL = scriptBytes(
    OP_LITERAL, calcscript::TOP_LEFT, OP_REPEAT, calcscript::HORIZONTAL, calcscript::DISPLAY_FRAME_INSIDE,
    calcscript::TOP_RIGHT, CH_LINE_END, calcscript::VERTICAL, OP_SKIP, calcscript::DISPLAY_FRAME_INSIDE,
    calcscript::VERTICAL, CH_LINE_END, calcscript::BOTTOM_LEFT, OP_REPEAT, calcscript::HORIZONTAL,
    calcscript::DISPLAY_FRAME_INSIDE, calcscript::BOTTOM_RIGHT, CH_LINE_END,
    calcscript::keyRow('=', '7', '8', '9', '*', '/'), CH_LINE_END, calcscript::keyRow('.', '4', '5', '6', '+', '-'),
    CH_LINE_END, calcscript::keyRow('0', '1', '2', '3', 'C', 'D'), OP_END);

// Write mode shows this on the prompt row before it opens the calculator
// (the header above it already says that Esc leaves).
inline constexpr auto CALCULATOR_PROMPT =
    scriptBytes(PH_PRESS, OP_LITERAL, "= ", OP_TOKEN, PH_TO, PH_END, PH_A, OP_LITERAL, "CALCULATION ", OP_TOKEN,
                PH_COMMA, PH_ENTER_KEY, PH_TO, PH_PUT, PH_THE, OP_LITERAL, "RESULT ", OP_TOKEN, PH_IN, PH_YOUR,
                PH_TEXT, PH_PERIOD, PH_MARK_CLEAR_END);

// The calculator's prompt, for the checks of the message table (the keypad,
// drawn inside its box, is checked where it is defined).
MessageTableView calculatorScriptTable();
