// Compile-time checks of the status line's, the help screens' and the label
// display's scripts: each ends, stays on its rows and fills its slot, and
// the help texts write only inside their boxes.
#include "menu/status_scripts.h"

#include "screen/scripts.h"

namespace {

constexpr uint8_t MARK = ROLE_SETS_MARK;

// clang-format off
constexpr MessageTableEntry STATUS_SCRIPTS[] = {
    {"CAPS_LOCK_ON_LABEL", CAPS_LOCK_ON_LABEL, 24, CAPS_SLOT_COLUMN, 24, 0},
    {"NUM_LOCK_ON_LABEL", NUM_LOCK_ON_LABEL, 24, NUM_SLOT_COLUMN, 24, 0},
    {"LOCK_OFF_LABEL", LOCK_OFF_LABEL, 24, CAPS_SLOT_COLUMN, 24, 0},
    {"HELP_HINT_LABEL", HELP_HINT_LABEL, 24, HELP_SLOT_COLUMN, 24, 0},
    {"HELP_HINT_OFF_LABEL", HELP_HINT_OFF_LABEL, 24, HELP_SLOT_COLUMN, 24, 0},
    {"MENU_HELP_TITLE", MENU_HELP_TITLE, 0, 0, 2, 0},
    {"WRITE_HELP_TEXT", WRITE_HELP_TEXT, 2, 0, WRITE_HELP_BOTTOM - 1, 0},
    {"MENU_HELP_TEXT", MENU_HELP_TEXT, 2, 0, MENU_HELP_BOTTOM - 1, 0},
    // The menu help's continuation prompt stands on row 2.
    {"CONTINUE_PROMPT_NO_BLANK", CONTINUE_PROMPT_NO_BLANK, 2, 0, 2, MARK},
    {"KEY_LABELS_FRAME_LABEL", KEY_LABELS_FRAME_LABEL, KEY_LABELS_FRAME_ROW, 0, KEY_LABELS_BOTTOM - 2, 0},
    {"KEY_LABELS_PROMPT", KEY_LABELS_PROMPT, 2, 0, 2, MARK},
    {"KEY_LABELS_LAST_PROMPT", KEY_LABELS_LAST_PROMPT, 2, 0, 2, MARK},
    {"PLAIN_KEY_GROUP_LABEL", PLAIN_KEY_GROUP_LABEL, KEY_LABELS_FIRST_ROW, KEY_GROUP_NAME_COLUMN, KEY_LABELS_FIRST_ROW, 0},
    {"ALT_KEY_GROUP_LABEL", ALT_KEY_GROUP_LABEL, KEY_LABELS_FIRST_ROW, KEY_GROUP_NAME_COLUMN, KEY_LABELS_FIRST_ROW, 0},
    {"SHIFT_KEY_GROUP_LABEL", SHIFT_KEY_GROUP_LABEL, KEY_LABELS_FIRST_ROW, KEY_GROUP_NAME_COLUMN, KEY_LABELS_FIRST_ROW, 0},
    {"CTRL_KEY_GROUP_LABEL", CTRL_KEY_GROUP_LABEL, KEY_LABELS_FIRST_ROW, KEY_GROUP_NAME_COLUMN, KEY_LABELS_FIRST_ROW, 0},
};
// clang-format on

// When this fails, its value is the index of the script that breaks its rules.
static_assert(firstBrokenScript(STATUS_SCRIPTS) == -1, "a status-line or help script breaks its layout rules");

// Each slot script fills its slot exactly, so a slot never keeps a piece of
// what was drawn there before.
constexpr int widthOf(DisplayScript script) { return measureScript(script).column; }
static_assert(widthOf(CAPS_LOCK_ON_LABEL) == LOCK_SLOT_WIDTH && widthOf(NUM_LOCK_ON_LABEL) == LOCK_SLOT_WIDTH &&
              widthOf(LOCK_OFF_LABEL) == LOCK_SLOT_WIDTH);
static_assert(widthOf(HELP_HINT_LABEL) == HELP_SLOT_WIDTH && widthOf(HELP_HINT_OFF_LABEL) == HELP_SLOT_WIDTH);
static_assert(CAPS_SLOT_COLUMN + LOCK_SLOT_WIDTH < NUM_SLOT_COLUMN && NUM_SLOT_COLUMN + LOCK_SLOT_WIDTH < HELP_SLOT_COLUMN &&
              HELP_SLOT_COLUMN + HELP_SLOT_WIDTH == 79);
// The lock scripts draw in bold and hand the attribute back.
static_assert(measureScript(CAPS_LOCK_ON_LABEL).attributeState == 0);

constexpr bool groupLabelsFillTheirColumns() {
    for (const DisplayScript& label : KEY_GROUP_LABEL)
        if (widthOf(label) != KEY_GROUP_NAME_WIDTH) return false;
    return KEY_GROUP_NAME_COLUMN + KEY_GROUP_NAME_WIDTH < 8;  // the key's "F" stands at column 8
}
static_assert(groupLabelsFillTheirColumns());

// Follows a script over the screen from its start with windowLeft 0 and
// notes whether it writes outside a rectangle, and what it writes where.
struct BoxSink {
    int top, left, bottom, right;
    int row, column;
    bool outside = false;
    uint8_t cells[25][80] = {};
    constexpr void putChar(uint8_t b) {
        if (b == CH_LINE_END) {
            ++row;
            column = 0;
            return;
        }
        if (b == CH_BACKSPACE) {
            if (column > 0) --column;
            return;
        }
        if (row < top || row > bottom || column < left || column > right)
            outside = true;
        else
            cells[row][column] = b;
        if (++column >= 80) {
            column = 0;
            ++row;
        }
    }
    constexpr void skipColumns(uint8_t n) {
        column += n;
        if (column >= 80) {
            column -= 80;
            ++row;
        }
    }
    constexpr void clearToEol() { outside = true; }
    constexpr void setMark() {}
    constexpr void toggleBold() {}
    constexpr void toggleInverse() {}
    constexpr void inverseOn() {}
    constexpr void attrNormal() {}
};

constexpr BoxSink drawn(DisplayScript script, int startRow, int startColumn, int top, int left, int bottom, int right) {
    BoxSink sink{top, left, bottom, right, startRow, startColumn};
    decodeScript(sink, script);
    return sink;
}

// The help texts write only inside their boxes' frames.
static_assert(!drawn(WRITE_HELP_TEXT, 2, 0, WRITE_HELP_TOP + 1, WRITE_HELP_LEFT + 1, WRITE_HELP_BOTTOM - 1,
                     WRITE_HELP_RIGHT - 1)
                   .outside);
static_assert(!drawn(MENU_HELP_TEXT, 2, 0, MENU_HELP_TOP + 1, MENU_HELP_LEFT + 1, MENU_HELP_BOTTOM - 1,
                     MENU_HELP_RIGHT - 1)
                   .outside);

// The menu help starts on the box's first inside row at column 19.
static_assert(drawn(MENU_HELP_TEXT, 2, 0, 0, 0, 24, 79).cells[MENU_HELP_TOP + 1][19] == '1');
// The Write-mode help ends with its version line on the box's last inside row.
constexpr bool versionLineLast() {
    const BoxSink sink = drawn(WRITE_HELP_TEXT, 2, 0, 0, 0, 24, 79);
    const uint8_t* row = sink.cells[WRITE_HELP_BOTTOM - 1];
    const char version[] = "Ver 1.1";
    for (int i = 0; version[i]; ++i)
        if (row[helpscript::KEY_COLUMN + i] != static_cast<uint8_t>(version[i])) return false;
    return sink.row == WRITE_HELP_BOTTOM - 1;
}
static_assert(versionLineLast());

// The label frame: "F" at column 8 and the number on each of rows 7..16,
// every line 4 columns wide, the title from column 22 and nothing in the
// label columns.
constexpr bool labelFrameLinesUp() {
    const BoxSink sink = drawn(KEY_LABELS_FRAME_LABEL, KEY_LABELS_FRAME_ROW, 0, KEY_LABELS_TOP + 1, 1,
                               KEY_LABELS_BOTTOM - 1, 78);
    if (sink.outside) return false;
    if (sink.cells[KEY_LABELS_FRAME_ROW][22] == 0 || sink.cells[KEY_LABELS_FRAME_ROW][21] != 0) return false;
    for (int k = 0; k < KEYS_PER_GROUP; ++k) {
        const uint8_t* row = sink.cells[KEY_LABELS_FIRST_ROW + k];
        const uint8_t tens = k == 9 ? '1' : ' ';
        const uint8_t units = k == 9 ? '0' : static_cast<uint8_t>('1' + k);
        const bool blankBefore = k < 9;
        if (row[8] != 'F' || row[9] != (blankBefore ? units : tens) || row[11] != '=') return false;
        if (blankBefore ? row[10] != ' ' : row[10] != units) return false;
        for (int c = 12; c < 80; ++c)
            if (row[c] != 0) return false;
    }
    return true;
}
static_assert(labelFrameLinesUp());

}  // namespace

MessageTableView statusScriptTable() { return MessageTableView{STATUS_SCRIPTS, std::size(STATUS_SCRIPTS)}; }
