// The page-break review: each page end shown in the text before printing,
// with the choice of moving it up (or back down). The page ends are found by
// running the page layout itself without output, so the review shows
// exactly the breaks the printing will make.
#include <cstdio>

#include "document/buffer.h"
#include "document/layout.h"
#include "menu/prompts.h"
#include "print/print_scripts.h"
#include "print/printjob.h"
#include "screen/keyboard.h"
#include "screen/output.h"
#include "settings/settings.h"

namespace {

PrintJob& job = printJob;
DocumentBuffer& doc = documentBuffer;

// A break shown this far down at most, so the text after it is in view.
constexpr int16_t BREAK_ROW = 13;

struct PageEnd {
    bool found;
    uint16_t nextStart;  // the first byte of the next page
    bool forced;         // a new-page code: it cannot be moved
    uint8_t spacing;     // the line spacing of the page's last line
};

// Where page `index` of the copy ends, with the adjustments as they stand.
PageEnd findPageEnd(uint16_t index) {
    const PrintJob saved = job;
    const KeyCode savedKey = lastKey;
    job.destination = TO_NOWHERE;
    job.suppressFormatting = false;
    job.stopAtPageEnd = index;
    lastKey = KEY_NONE;
    printCopy();
    const PageEnd end{job.pageEndFound, job.pageEndPosition, job.pageEndForced, job.pageEndSpacing};
    job = saved;
    lastKey = savedKey;
    return end;
}

void putNumber(unsigned n) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%u", n);
    putString(digits);
}

// The text in screen layout with the page end on a row of its own, above
// the row that holds the next page's first byte.
void showPageEnd(const PageEnd& end, uint16_t index) {
    switchToScreenWidth();
    doc.cursor = end.nextStart;
    layout.scrollTop = 0;
    locateCursor(doc.cursor);
    const int line = layout.cursorRow - TEXT_TOP_ROW;
    const int top = line - (BREAK_ROW - TEXT_TOP_ROW);
    layout.scrollTop = static_cast<uint16_t>(top > 0 ? top : 0);
    locateCursor(doc.cursor);
    redrawWindow();
    const uint8_t row = static_cast<uint8_t>(layout.cursorRow);
    scrollWindow(SCROLL_DOWN, 1, row, TEXT_LEFT_COLUMN, TEXT_BOTTOM_ROW, TEXT_RIGHT_COLUMN,
                 screenState.attributeTable[0]);
    showScriptAt(PAGE_END_LABEL, row, TEXT_LEFT_COLUMN);
    putNumber(job.pageNumber + index - 1u);
    showScriptHere(PAGE_START_LABEL);
    putNumber(job.pageNumber + index);
    putChar(' ');
    while (screenState.outputColumn <= TEXT_RIGHT_COLUMN && screenState.outputRow == row) putChar(CH_HORIZONTAL);
    switchToPrintWidth();
    showPrompt(end.forced ? DisplayScript(FORCED_BREAK_PROMPT) : DisplayScript(BREAK_PROMPT));
}

// The adjustment an Up or Down key asks for, or false when the page would
// keep too few lines or grow past its natural length.
bool movedAdjustment(KeyCode key, const PageEnd& end, int8_t& adjustment) {
    const int entry = adjustment;
    if (key == KEY_UP) {
        const int a = entry - end.spacing;
        const int lowest = REVIEW_MIN_LINES * job.baseSpacing + settings.topMargin + settings.bottomMargin -
                           settings.pageLength;
        if (a < lowest) return false;
        adjustment = static_cast<int8_t>(a);
        return true;
    }
    const int a = entry + end.spacing;
    if (a >= job.baseSpacing) return false;
    adjustment = static_cast<int8_t>(a);
    return true;
}

}  // namespace

bool reviewPageBreaks() {
    switchToPrintWidth();
    job.baseSpacing = settings.lineSpacing;
    bool shownAny = false;
    uint16_t index = 1;
    for (;;) {
        PageEnd end = findPageEnd(index);
        if (!end.found) {
            showNote(shownAny ? DisplayScript(REVIEW_END_MESSAGE) : REVIEW_END_SHORT_MESSAGE);
            return lastKey == KEY_ESC;
        }
        shownAny = true;
        showPageEnd(end, index);
        for (;;) {
            gotoMark();
            const KeyCode key = waitKey();
            clearRegion(MESSAGE_ROW, 0, MESSAGE_ROW, LAST_COLUMN);
            if (key == KEY_ESC) return true;
            if (key == KEY_ENTER) {
                ++index;
                break;
            }
            if (end.forced || (key != KEY_UP && key != KEY_DOWN)) {
                beep();
                continue;
            }
            int8_t& adjustment = job.pageAdjustments[index % PAGE_ADJUSTMENT_COUNT];
            if (!movedAdjustment(key, end, adjustment)) {
                beep();
                showMessage(CANNOT_MOVE_MESSAGE);
                continue;
            }
            end = findPageEnd(index);
            if (!end.found) break;  // the text now ends on this page
            showPageEnd(end, index);
        }
    }
}
