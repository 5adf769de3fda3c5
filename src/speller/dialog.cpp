/*
 * Draws the speller's prompts and boxes as BoxText, reads its keys, and runs the choice list and
 * word editor on top of these. One state record is shared by nearly everything here: the message
 * last shown, a single pushed-back key, and a stack of saved screen cells with the current dialog
 * origin. A dialog's rectangle has to be pushed before editWord is called, because the editor
 * places itself by the current origin and then pushes a rectangle of its own. Keys go through
 * readSpellerKey or pollSpellerKey, so a key that ends the editor can become the first key of the
 * next reader.
 */
#include "speller/dialog.h"

#include <algorithm>
#include <array>

#include "platform/pckeys.h"
#include "screen/keyboard.h"
#include "screen/output.h"
#include "speller/speller_screen.h"
#include "startup/startup.h"

namespace {

// The cells of the rectangles lie end to end in savedCells, so firstCell is also the fill level to
// return to when this rectangle is popped.
struct SavedRect {
    uint8_t row, column, rows, columns;
    uint16_t firstCell;  // in savedCells
    DialogOrigin origin; // the origin before this rectangle was pushed
};

struct DialogState {
    // Compared by address, not by content; null bytes mean that no message is remembered.
    BoxMessage shownPrompt;  // the message the prompt rows show, if any
    bool keepTitle = false;  // a document check keeps row 0
    bool keyPushedBack = false;
    host::KeyStroke pushedBack{0, 0};
    DialogOrigin origin;
    SavedRect rects[SCREEN_RECT_DEPTH] = {};
    int rectCount = 0;
    uint16_t cellsUsed = 0;
    host::Cell savedCells[SCREEN_RECT_CELLS] = {};
};
DialogState state;

// Blanks the whole of a screen row in the speller's normal colour.
constexpr auto BLANK_SCREEN_ROW = scriptBytes(BOX_REPEAT_FIRST, static_cast<uint8_t>(host::SCREEN_COLUMNS), ' ', BOX_END);
static_assert(measureBoxText(BLANK_SCREEN_ROW).widest == host::SCREEN_COLUMNS);

void showText(BoxMessage text, int row, int column) {
    showBoxText(text.bytes, text.size, row, column, spellerColours.normal);
}

void blankRow(uint8_t row) { showText(BLANK_SCREEN_ROW, row, 0); }

// An unknown hint or HINT_NONE gives an empty message; showPrompt filters both out before it
// draws.
BoxMessage hintText(uint8_t hint) {
    switch (hint) {
        case HINT_TO_WRITE:
            return HINT_TO_WRITE_TEXT;
        case HINT_FOR_MENU:
            return HINT_FOR_MENU_TEXT;
        case HINT_TO_CANCEL:
            return HINT_TO_CANCEL_TEXT;
        default:
            return {};
    }
}

void clearRowsFrom(uint8_t firstRow) {
    for (uint8_t row = firstRow; row <= PROMPT_ROW; ++row) blankRow(row);
}

// Row-major and unchecked: callers must clip or check the place first, as paintLine and
// pushScreenRect do.
host::Cell* cellAt(int row, int column) { return host::videoMemory() + row * host::SCREEN_COLUMNS + column; }

// Sets the attribute of the inside of a box row, clipped to the screen.
void paintLine(DialogOrigin origin, uint8_t boxRow, uint8_t attribute) {
    // The sum is kept as an int, so a row past the screen is caught below instead of wrapping
    // round in a uint8_t.
    const int row = origin.row + boxRow;
    if (row < 0 || row >= host::SCREEN_ROWS) return;
    for (int i = 0; i < DIALOG_INSIDE_WIDTH; ++i) {
        const int column = origin.column + DIALOG_INSIDE_COLUMN + i;
        if (column >= host::SCREEN_COLUMNS) break;
        // The characters stay as they are, so a line can be highlighted and put back without
        // knowing its text.
        cellAt(row, column)->attribute = attribute;
    }
}

// Plain characters as a small BoxText: the attribute, the characters (those
// below 0x20 go literally, so every byte shows as itself), the end.
void writeText(int row, int column, std::string_view text, bool bright) {
    constexpr size_t MOST = 40;
    // Sized for the worst case, where each of the 40 characters needs a literal prefix: 2 + 80 + 1
    // = 83 bytes.
    std::array<uint8_t, 2 + 2 * MOST + 1> bytes{};
    size_t at = 0;
    bytes[at++] = BOX_ATTRIBUTE;
    bytes[at++] = bright ? 1 : 0;
    for (size_t i = 0; i < text.size() && i < MOST; ++i) {
        const auto c = static_cast<uint8_t>(text[i]);
        // Without the prefix, such a byte would be taken as an opcode or as the end of the text.
        if (c < 0x20 || c == BOX_END) bytes[at++] = BOX_LITERAL;
        bytes[at++] = c;
    }
    bytes[at++] = BOX_END;
    showBoxText(bytes.data(), at, row, column, spellerColours.normal);
}

bool isVerticalMove(host::KeyStroke k) {
    return isExtendedStroke(k, host::scan::UP) || isExtendedStroke(k, host::scan::DOWN);
}

}  // namespace

// ---- the prompt rows ----

void setPromptRowsKeepTitle(bool keepTitle) { state.keepTitle = keepTitle; }

// Needed after anything else has overwritten or blanked the prompt rows; otherwise showPrompt
// would skip a message that is no longer on the screen.
void forgetShownPrompt() { state.shownPrompt = BoxMessage{}; }

void clearPromptRows() {
    clearRowsFrom(state.keepTitle ? MESSAGE_ROW_OF_PROMPTS : HINT_ROW);
    forgetShownPrompt();
}

void showPrompt(BoxMessage message, uint8_t hint, bool keepRows) {
    // The hint and keepRows play no part in this test. An empty message equals the forgotten
    // state, so the null check lets it through to clear the rows.
    if (message == state.shownPrompt && message.bytes != nullptr) return;
    if (keepRows) {
        blankRow(PROMPT_ROW);
    } else {
        clearRowsFrom(state.keepTitle ? MESSAGE_ROW_OF_PROMPTS : HINT_ROW);
    }
    // All hints are 19 columns wide, so with keepRows, where row 0 is not blanked, a new hint
    // still covers the old one completely.
    if (hint != HINT_NONE && hint < HINT_COUNT) showText(hintText(hint), HINT_ROW, HINT_COLUMN);
    showText(message, MESSAGE_ROW_OF_PROMPTS, 0);
    state.shownPrompt = message;
}

// ---- keys ----

host::KeyStroke readSpellerKey() {
    if (state.keyPushedBack) {
        state.keyPushedBack = false;
        return state.pushedBack;
    }
    // waitForInput may return without a key, so the test is repeated. The screen is refreshed
    // before each wait so that what was drawn is visible while the user thinks.
    while (!host::keyAvailable()) {
        if (statusIdleHook) statusIdleHook();
        host::checkPendingSignals();
        host::refreshScreen();
        host::waitForInput();
    }
    return host::readKeyStroke();
}

bool pollSpellerKey(host::KeyStroke& key) {
    if (state.keyPushedBack) {
        state.keyPushedBack = false;
        key = state.pushedBack;
        return true;
    }
    if (!host::keyAvailable()) return false;
    key = host::readKeyStroke();
    return true;
}

bool KeyLooksBetweenWords::poll(host::KeyStroke& key) {
    const uint32_t events = host::keyboardEvents();
    // The increment stands last, so a word is counted only if nothing else calls for a look. After
    // a look the next 31 calls return false and the 32nd looks again.
    if (asked_ && !state.keyPushedBack && events == eventsSeen_ && ++wordsSinceAsked_ < WORDS_BETWEEN_LOOKS) {
        return false;
    }
    asked_ = true;
    // The count was taken before the look, so an event that the look itself causes makes the next
    // call look again at once.
    eventsSeen_ = events;
    wordsSinceAsked_ = 0;
    return pollSpellerKey(key);
}

// There is one slot: a second push before the first key is read replaces it.
void pushBackSpellerKey(host::KeyStroke key) {
    state.pushedBack = key;
    state.keyPushedBack = true;
}

// ---- saved rectangles ----

DialogOrigin dialogOrigin() { return state.origin; }

bool pushScreenRect(uint8_t row, uint8_t column, uint8_t rows, uint8_t columns) {
    // All checks come before the first change, so a refused push leaves the stack and the origin
    // untouched and must not be matched by a pop.
    if (state.rectCount >= SCREEN_RECT_DEPTH) return false;
    if (row + rows > host::SCREEN_ROWS || column + columns > host::SCREEN_COLUMNS) return false;
    const uint16_t cells = static_cast<uint16_t>(rows * columns);
    if (state.cellsUsed + cells > SCREEN_RECT_CELLS) return false;
    SavedRect& saved = state.rects[state.rectCount++];
    // Records the fill level and the origin before both change below. For example, a 16 x 28 box
    // pushed first gets firstCell 0 and uses 448 cells; a 3 x 26 box on top of it gets firstCell
    // 448 and brings cellsUsed to 526.
    saved = SavedRect{row, column, rows, columns, state.cellsUsed, state.origin};
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) state.savedCells[state.cellsUsed++] = *cellAt(row + r, column + c);
    state.origin = DialogOrigin{row, column};
    return true;
}

// Overlapping rectangles come back correctly only in reverse order of saving. An empty stack is
// left alone.
void popScreenRect() {
    if (state.rectCount == 0) return;
    const SavedRect& saved = state.rects[--state.rectCount];
    uint16_t at = saved.firstCell;
    for (int r = 0; r < saved.rows; ++r)
        for (int c = 0; c < saved.columns; ++c) *cellAt(saved.row + r, saved.column + c) = state.savedCells[at++];
    state.cellsUsed = saved.firstCell;
    state.origin = saved.origin;
}

// The saved cells are not written back, and later pops do nothing until something is pushed again.
void discardScreenRects() {
    state.rectCount = 0;
    state.cellsUsed = 0;
    state.origin = DialogOrigin{};
}

// ---- boxes ----

void showBoxWord(DialogOrigin origin, uint8_t boxRow, uint8_t boxColumn, std::string_view text, bool bright) {
    // Text is cut at the box's right border: from column 3 there is room for 23 characters. A
    // column beyond the border gives a negative room, which must become 0 before it turns into an
    // unsigned length.
    const int room = DIALOG_INSIDE_COLUMN + DIALOG_INSIDE_WIDTH - boxColumn;
    writeText(origin.row + boxRow, origin.column + boxColumn, text.substr(0, room < 0 ? 0 : room), bright);
}

void clearBoxLine(DialogOrigin origin, uint8_t boxRow) {
    static constexpr auto BLANKS = scriptBytes(BOX_REPEAT_FIRST, DIALOG_INSIDE_WIDTH, ' ', BOX_END);
    showText(BLANKS, origin.row + boxRow, origin.column + DIALOG_INSIDE_COLUMN);
}

uint8_t reverseAttribute(uint8_t normal) {
    const uint8_t swapped = static_cast<uint8_t>(((normal & 0x0F) << 4) | (normal >> 4));
    // Bit 7 would make the text blink, so a bright foreground loses its intensity as a background:
    // 0x07 gives 0x70, and 0x1F gives 0xF1, then 0x71.
    return static_cast<uint8_t>(swapped & 0x7F);
}

void highlightLine(DialogOrigin origin, uint8_t boxRow) {
    paintLine(origin, boxRow, reverseAttribute(spellerColours.normal));
}

void unhighlightLine(DialogOrigin origin, uint8_t boxRow) { paintLine(origin, boxRow, spellerColours.normal); }

// ---- the choice list ----

uint8_t chooseInBox(std::string_view hotLetters, uint8_t listRows, uint8_t listCount, uint8_t optionCount,
                    DialogOrigin origin, uint8_t initialChoice) {
    // The rows Up and Down step through, in order; Up from the first goes to
    // the last and Down from the last to the first. Empty list lines below
    // the entries are not among them.
    constexpr int MOST_ROWS = 32;
    uint8_t rows[MOST_ROWS];
    int count = 0;
    for (uint8_t i = 1; i <= std::min(listCount, listRows) && count < MOST_ROWS; ++i) rows[count++] = i;
    for (uint8_t o = 0; o < optionCount && count < MOST_ROWS; ++o) rows[count++] = optionChoice(listRows, o);

    // An initial choice that is not among the rows leaves the first row selected.
    int at = 0;
    for (int i = 0; i < count; ++i)
        if (rows[i] == initialChoice) at = i;
    const auto boxRowOf = [](uint8_t choice) { return static_cast<uint8_t>(choice + 2); };

    for (;;) {
        if (count > 0) highlightLine(origin, boxRowOf(rows[at]));
        const host::KeyStroke key = readSpellerKey();
        if (isEscStroke(key)) return CHOICE_ESC;
        // With nothing to choose, Esc is the one way out; this also keeps the row lookups and the
        // modulo below away from a count of 0.
        if (count == 0) {
            beep();
            continue;
        }
        if (isEnterStroke(key)) return rows[at];
        const bool back = isExtendedStroke(key, host::scan::UP) || isExtendedStroke(key, host::scan::LEFT);
        const bool forward = isExtendedStroke(key, host::scan::DOWN) || isExtendedStroke(key, host::scan::RIGHT);
        if (back || forward) {
            unhighlightLine(origin, boxRowOf(rows[at]));
            // Adding count - 1 steps back without going negative: with 6 rows, Up from 0 gives 5.
            at = back ? (at + count - 1) % count : (at + 1) % count;
            continue;
        }
        if (isLetterStroke(key)) {
            const char upper = static_cast<char>(toUpper(key.character));
            const size_t option = hotLetters.find(upper);
            // A hot letter chooses at once, without Enter. With "IAT" and 8 list rows, A is option
            // 1 and returns 11; letters past the options on offer are refused.
            if (option != std::string_view::npos && option < optionCount) {
                const uint8_t chosen = optionChoice(listRows, static_cast<uint8_t>(option));
                unhighlightLine(origin, boxRowOf(rows[at]));
                highlightLine(origin, boxRowOf(chosen));
                return chosen;
            }
        }
        beep();
    }
}

// ---- the word editor ----

EditedWord editWord(std::string_view initial, std::string_view allowedExtra, BoxMessage prompt, uint8_t chosenLine) {
    // Read before the push below, which makes the editor's own box the origin.
    const DialogOrigin origin = dialogOrigin();
    const int top = origin.row + chosenLine + 2;
    const int left = origin.column + EDITOR_BOX_COLUMN;
    // Remembers whether the push succeeded: popping after a refused one would take the caller's
    // rectangle off the stack.
    const bool saved = top >= 0 && top + EDITOR_ROWS <= host::SCREEN_ROWS &&
                       pushScreenRect(static_cast<uint8_t>(top), static_cast<uint8_t>(left), EDITOR_ROWS,
                                      EDITOR_COLUMNS);
    showBoxText(EDITOR_BOX_TEXT.data(), EDITOR_BOX_TEXT.size(), top, left, spellerColours.normal);
    showPrompt(prompt, HINT_TO_CANCEL, true);

    EditedWord word;
    for (char c : initial) {
        if (word.length == EDIT_WORD_MAX) break;
        word.letters[word.length++] = static_cast<uint8_t>(c);
    }
    uint8_t cursor = word.length;
    const int fieldRow = top + 1;
    const int fieldColumn = left + EDITOR_FIELD_COLUMN;

    for (;;) {
        static constexpr auto FIELD_BLANKS = scriptBytes(BOX_REPEAT_FIRST, EDIT_WORD_MAX, ' ', BOX_END);
        showText(FIELD_BLANKS, fieldRow, fieldColumn);
        writeText(fieldRow, fieldColumn, word.text(), false);
        showCursor();
        // With all 22 letters typed the cursor stands on the blank column before the right border.
        placeCursorAt(static_cast<uint8_t>(fieldRow), static_cast<uint8_t>(fieldColumn + cursor));
        const host::KeyStroke key = readSpellerKey();
        hideCursor();

        if (isEnterStroke(key)) {
            if (word.length == 0) {
                beep();
                continue;
            }
            word.accepted = true;
            break;
        }
        if (isEscStroke(key)) break;
        // Up and Down leave the editor unaccepted, and the key goes back so that the caller's list
        // can move with it.
        if (isVerticalMove(key)) {
            pushBackSpellerKey(key);
            break;
        }
        bool refused = false;
        // Both character and scan code must match; the same character from another key falls
        // through to the typing branch.
        if (key.character == KEY_BACKSPACE && key.scan == host::scan::BACKSPACE) {
            refused = cursor == 0;
            if (!refused) {
                std::copy(word.letters + cursor, word.letters + word.length, word.letters + cursor - 1);
                --cursor;
                --word.length;
            }
        } else if (isExtendedStroke(key, host::scan::DEL)) {
            refused = cursor == word.length;
            if (!refused) {
                std::copy(word.letters + cursor + 1, word.letters + word.length, word.letters + cursor);
                --word.length;
            }
        } else if (isExtendedStroke(key, host::scan::LEFT)) {
            refused = cursor == 0;
            if (!refused) --cursor;
        } else if (isExtendedStroke(key, host::scan::RIGHT)) {
            refused = cursor == word.length;
            if (!refused) ++cursor;
        } else if (isExtendedStroke(key, host::scan::HOME)) {
            cursor = 0;
        } else if (isExtendedStroke(key, host::scan::END)) {
            cursor = word.length;
        } else if (key.character != 0 && key.character != 0xE0) {
            const char c = static_cast<char>(key.character);
            // The cursor, not the word's length, decides: after Home an apostrophe is refused even
            // in a long word.
            const bool allowed = isLetterStroke(key) ||
                                 (cursor > 0 && (c == '\'' || allowedExtra.find(c) != std::string_view::npos));
            refused = !allowed || word.length == EDIT_WORD_MAX;
            if (!refused) {
                // The tail moves right over itself, so it is copied from its end. Typing A at
                // position 1 of "CT" moves T to 2 and puts A at 1. The length check above
                // guarantees the extra place.
                std::copy_backward(word.letters + cursor, word.letters + word.length, word.letters + word.length + 1);
                word.letters[cursor++] = key.character;
                ++word.length;
            }
        } else {
            refused = true;
        }
        if (refused) beep();
    }
    // Restores the cells and the dialog's origin, but the prompt rows keep the editor's message
    // and hint.
    if (saved) popScreenRect();
    return word;
}

// ---- time and sound ----

void delayTenths(uint8_t n) {
    const auto tenths = [] { return static_cast<uint8_t>(host::dosDateTime().hundredths / 10); };
    // A clock that stands still (or is read too coarsely) must not hang the
    // program: the BIOS ticks bound the wait a little above n tenths.
    constexpr unsigned POLL_MS = 10;
    const uint32_t startTicks = host::biosTicks();
    // The BIOS ticks about 18.2 times a second, so a tenth takes under 2 ticks: for n = 5 the
    // limit is 12 ticks, about 0.66 s.
    const uint32_t tickLimit = 2u * n + 2u;
    uint8_t last = tenths();
    while (n > 0 && host::biosTicks() - startTicks <= tickLimit) {
        host::pauseMilliseconds(POLL_MS);
        const uint8_t now = tenths();
        // Changes of the digit are counted, not elapsed time: the first may come almost at once,
        // so the wait can be up to a tenth short of n tenths.
        if (now != last) {
            last = now;
            --n;
        }
    }
}

void chimeCorrect() {
    // Two short tones; the pause between them is shorter on a PCjr, whose
    // busy loops run slower.
    constexpr unsigned TONE_MS = 60;
    constexpr unsigned PAUSE_MS = 70;
    constexpr unsigned PCJR_PAUSE_MS = 28;
    constexpr uint8_t PCJR_MODEL = 0xFD;
    tone();
    host::pauseMilliseconds(TONE_MS);
    host::pauseMilliseconds(systemInfo.machineModel == PCJR_MODEL ? PCJR_PAUSE_MS : PAUSE_MS);
    tone();
    host::pauseMilliseconds(TONE_MS);
}

// Also drops a pushed-back key and the saved rectangles; the screen itself is not touched.
void resetSpellerDialog() { state = DialogState{}; }
