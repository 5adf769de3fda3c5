// Where Write mode shows its scripts, and the layout facts it relies on.
#include "document/writemode_scripts.h"

#include <iterator>

namespace {

constexpr uint8_t MARK = ROLE_SETS_MARK;
constexpr uint8_t ERR = ROLE_SETS_MARK | ROLE_ERROR;

// clang-format off
constexpr MessageTableEntry WRITE_MODE_SCRIPTS[] = {
    {"WRITE_MODE_TITLE", WRITE_MODE_TITLE, 0, 0, 2, 0},
    {"UNDERLINE_OPEN_TITLE", UNDERLINE_OPEN_TITLE, 0, 0, 2, 0},
    {"BOLD_OPEN_TITLE", BOLD_OPEN_TITLE, 0, 0, 2, 0},
    {"PRINTER_CODES_OPEN_TITLE", PRINTER_CODES_OPEN_TITLE, 0, 0, 2, 0},
    {"MARK_REFUSED_MESSAGE", MARK_REFUSED_MESSAGE, 0, 0, 0, 0},
    {"PARAGRAPH_CODE_REFUSED_MESSAGE", PARAGRAPH_CODE_REFUSED_MESSAGE, 0, 0, 0, 0},
    {"UNDERLINE_UNCLOSED_MESSAGE", UNDERLINE_UNCLOSED_MESSAGE, 0, 0, 1, 0},
    {"BOLD_UNCLOSED_MESSAGE", BOLD_UNCLOSED_MESSAGE, 0, 0, 1, 0},
    {"PRINTER_CODES_UNCLOSED_MESSAGE", PRINTER_CODES_UNCLOSED_MESSAGE, 0, 0, 1, 0},
    {"ROOM_NOTE_LABEL", ROOM_NOTE_LABEL, 2, 0, 2, 0},
    {"ROOM_NOTE_TAIL_LABEL", ROOM_NOTE_TAIL_LABEL, 2, 21, 2, 0},
    {"MEMORY_USAGE_LABEL", MEMORY_USAGE_LABEL, 2, 0, 2, 0},
    {"MEMORY_PERCENT_PROMPT", MEMORY_PERCENT_PROMPT, 2, 13, 2, MARK},
    {"MEMORY_FULL_ERROR", MEMORY_FULL_ERROR, 2, 0, 2, ERR},
};
// clang-format on

// Each text fits on its first row: the only way it leaves that row is by
// the clears at its end.
constexpr bool fitsOneRow(DisplayScript script, int column = 0) {
    const ScriptShape shape = measureScript(script, column);
    return shape.ended && !shape.faulty && !shape.leftOfColumn0 && shape.attributeState == 0;
}
constexpr bool allWellFormed() {
    for (const MessageTableEntry& e : WRITE_MODE_SCRIPTS) {
        if (!fitsOneRow(e.script, e.column)) return false;
        const ScriptShape shape = measureScript(e.script, e.column);
        if (shape.markSet != ((e.roles & ROLE_SETS_MARK) != 0)) return false;
        if (e.row + shape.row > e.lastRow + 1) return false;
    }
    return true;
}
static_assert(allWellFormed());

// The header and its variants clear rows 0 to 2 and end at the start of row 3.
static_assert(measureScript(WRITE_MODE_TITLE).row == 3 && measureScript(UNDERLINE_OPEN_TITLE).row == 3 &&
              measureScript(BOLD_OPEN_TITLE).row == 3 && measureScript(PRINTER_CODES_OPEN_TITLE).row == 3);
// The texts themselves stay on row 0 (a clear to the end of the row counts
// as reaching column 80, so compare the text without its clears).
constexpr int textWidth(DisplayScript script) {
    // The column where the first clear starts is where the text ended.
    struct Sink {
        int column = 0;
        bool cleared = false;
        constexpr void putChar(uint8_t b) {
            if (cleared) return;
            if (b == CH_BACKSPACE) --column;
            else ++column;
        }
        constexpr void setMark() {}
        constexpr void toggleBold() {}
        constexpr void toggleInverse() {}
        constexpr void inverseOn() {}
        constexpr void attrNormal() {}
        constexpr void skipColumns(uint8_t n) { column += n; }
        constexpr void clearToEol() { cleared = true; }
    } sink;
    decodeScript(sink, script);
    return sink.column;
}
static_assert(textWidth(WRITE_MODE_TITLE) < 80 && textWidth(UNDERLINE_OPEN_TITLE) < 80 &&
              textWidth(BOLD_OPEN_TITLE) < 80 && textWidth(PRINTER_CODES_OPEN_TITLE) < 80);
static_assert(textWidth(MARK_REFUSED_MESSAGE) < 80 && textWidth(PARAGRAPH_CODE_REFUSED_MESSAGE) < 80);
static_assert(textWidth(PRINTER_CODES_UNCLOSED_MESSAGE) < 80);
// The room note with the widest number (5 digits) stays on row 2.
static_assert(textWidth(ROOM_NOTE_LABEL) + 5 + textWidth(ROOM_NOTE_TAIL_LABEL) < 80);
// The memory-full error leaves room for the 30-column continuation prompt.
static_assert(measureScript(MEMORY_FULL_ERROR).markColumn + 30 < 80);
static_assert(measureScript(MEMORY_USAGE_LABEL).column == 10);

}  // namespace

MessageTableView writeModeScriptTable() { return MessageTableView{WRITE_MODE_SCRIPTS, std::size(WRITE_MODE_SCRIPTS)}; }
