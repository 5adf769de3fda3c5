/*
 * Draws text-mode output by storing character and attribute cells in host::videoMemory(). The
 * shared state is screenState: the output position, the attribute in force and what setVideoMode
 * works out from the adapter and the settings. Text goes through putChar, which stores a cell and
 * advances the position; a line end goes to newLine, which may scroll through newLineScrollHook
 * and then lets the keyboard queue take a waiting key. Rectangles are scrolled, cleared and saved
 * directly in the cells, without moving the output position, while boxes and line clearing go
 * through putChar and do move it. setVideoMode has to run before initScreen and
 * computeCursorShapes, which both read the screen type it stores.
 */
#include "screen/output.h"

#include "platform/host.h"
#include "screen/keyboard.h"
#include "startup/startup.h"

ScreenState screenState;
uint8_t textCursorRow = TEXT_TOP_ROW;
uint8_t textCursorColumn = 0;
NewLineScrollHook newLineScrollHook = nullptr;
MenuAreaSave menuAreaSave;
CharOutput charOutput = putChar;

namespace {

constexpr uint8_t CHAR_LINE_END = 0x0D;
constexpr uint8_t CHAR_BACKSPACE = 0x08;
constexpr uint8_t CHAR_SPACE = 0x20;
constexpr uint8_t PCJR_MODEL = 0xFD;
// The row before row 0, left by clearScreenResetRow.
constexpr uint8_t ROW_BEFORE_TOP = 0xFF;
// Every row past the last one is kept as this row, so the position can never
// count its way round to the top of the screen again.
constexpr uint8_t ROW_OFF_SCREEN = host::SCREEN_ROWS;

// Gives nullptr for a position off the screen, so callers must test the result. This is what lets
// the output row be ROW_BEFORE_TOP or ROW_OFF_SCREEN without a stray store.
host::Cell* cellAt(int row, int column) {
    if (row < 0 || row >= host::SCREEN_ROWS || column < 0 || column >= host::SCREEN_COLUMNS) return nullptr;
    return &host::videoMemory()[row * host::SCREEN_COLUMNS + column];
}

// 0xFF steps to 0, a row on the screen steps by one, and ROW_OFF_SCREEN stays where it is.
uint8_t rowAfter(uint8_t row) {
    if (row == ROW_BEFORE_TOP) return 0;
    return row < ROW_OFF_SCREEN ? static_cast<uint8_t>(row + 1) : ROW_OFF_SCREEN;
}

// Keeps videoOffset in step with row and column, so the three should be changed only together. The
// BIOS cursor is left alone; callers move it when they need to.
void setOutputPosition(uint8_t row, uint8_t column) {
    screenState.outputRow = row;
    screenState.outputColumn = column;
    screenState.videoOffset = static_cast<uint16_t>(row * BYTES_PER_ROW + column * 2);
}

// The BIOS write call writes at the BIOS cursor, so on the BIOS path the
// cursor follows the output position.
void moveBiosCursor() { host::setCursorPosition(screenState.outputRow, screenState.outputColumn); }

const uint8_t* attributeTableFor(ScreenType type) {
    switch (type) {
        case MONOCHROME: return MONOCHROME_ATTRIBUTES;
        case COLOUR: return COLOUR_ATTRIBUTES;
        case COLOUR_ADAPTER_MONO: break;
    }
    return COLOUR_ADAPTER_MONO_ATTRIBUTES;
}

// A damaged settings file may hold any byte; anything unknown is treated
// as a colour adapter shown in black and white.
ScreenType screenTypeFromSetting(uint8_t monitor) {
    if (monitor == MONOCHROME) return MONOCHROME;
    if (monitor == COLOUR) return COLOUR;
    return COLOUR_ADAPTER_MONO;
}

// Must follow every change of attributeState or attributeTable, since putChar uses the stored
// result and does not look at the table.
void recomputeAttribute() {
    screenState.currentAttribute = screenState.attributeTable[screenState.attributeState & (ATTRIBUTE_STATES - 1)];
}

uint8_t clampColumn(int column) {
    return static_cast<uint8_t>(column < 0 ? 0 : (column > LAST_COLUMN ? LAST_COLUMN : column));
}

void fillRow(int row, int left, int right, uint8_t attribute) {
    for (int c = left; c <= right; ++c)
        if (host::Cell* cell = cellAt(row, c)) *cell = host::Cell{CHAR_SPACE, attribute};
}

void copyRow(int from, int to, int left, int right) {
    for (int c = left; c <= right; ++c) {
        host::Cell* src = cellAt(from, c);
        host::Cell* dst = cellAt(to, c);
        if (src && dst) *dst = *src;
    }
}

// A zero or negative count writes nothing. clearToColumn relies on this: with the output at column
// 15 and a target of 10 the count is -5.
void putRepeated(uint8_t code, int count) {
    for (int i = 0; i < count; ++i) putChar(code);
}

}  // namespace

// ---- video mode and cursor ----

void setVideoMode() {
    // A monochrome adapter shows only its own attributes: the colour ones
    // would come out as underline for inverse and plain for underline, and
    // the black-and-white ones lose the underline. So the adapter wins over
    // the monitor chosen, as at start-up.
    const ScreenType type = host::biosVideoMode() == host::VIDEO_MODE_MONO
                                ? MONOCHROME
                                : screenTypeFromSetting(settings.monitorType);
    host::setBiosVideoMode(type == MONOCHROME ? host::VIDEO_MODE_MONO : host::VIDEO_MODE_COLOUR);
    screenState.videoSegment = type == MONOCHROME ? MONO_VIDEO_SEGMENT : COLOUR_VIDEO_SEGMENT;
    screenState.attributeTable = attributeTableFor(type);
    screenState.screenType = type;
    // The table may have changed while the attribute state did not, so the attribute in use has to
    // be looked up again.
    recomputeAttribute();
}

void initScreen() {
    // Comes before clearScreen, which fills with the current attribute.
    attrNormal();
    if (screenState.screenType == COLOUR) host::setBorderColour(COLOUR_BORDER);
    clearScreen();
}

void computeCursorShapes() {
    bool block = settings.cursorShape == Choice::CURSOR_BLOCK;
    if (screenState.screenType == MONOCHROME) {
        screenState.shownCursorShape = block ? MONO_CURSOR_BLOCK : MONO_CURSOR_UNDERLINE;
        screenState.hiddenCursorShape = MONO_CURSOR_HIDDEN;
    } else {
        screenState.shownCursorShape = block ? COLOUR_CURSOR_BLOCK : COLOUR_CURSOR_UNDERLINE;
        screenState.hiddenCursorShape = COLOUR_CURSOR_HIDDEN;
    }
}

void showCursor() { host::setCursorShape(screenState.shownCursorShape); }

void hideCursor() {
    host::setCursorShape(screenState.hiddenCursorShape);
    // On a monochrome screen gotoRowCol and putChar never move the BIOS cursor, so it stays parked
    // here until placeCursor or placeCursorAt moves it.
    if (screenState.screenType == MONOCHROME) host::setCursorPosition(CURSOR_PARK_ROW, 0);
}

void placeCursor() { moveBiosCursor(); }

void placeCursorAt(uint8_t row, uint8_t column) { host::setCursorPosition(row, column); }

// ---- position ----

void gotoRowCol(uint8_t row, uint8_t column) {
    setOutputPosition(row, column);
    if (screenState.screenType != MONOCHROME) moveBiosCursor();
}

void gotoRowColInWindow(uint8_t row, uint8_t column) {
    int c = column + screenState.windowLeft;
    // Capped so that the sum cannot wrap back onto the screen: column 250 in a window starting at
    // 10 would make 260, which as a byte is column 4. Column 255 stores nothing.
    gotoRowCol(row, static_cast<uint8_t>(c > 0xFF ? 0xFF : c));
}

void gotoMark() { gotoRowCol(screenState.mark.row, screenState.mark.column); }

void gotoTextCursor() { gotoRowColInWindow(textCursorRow, textCursorColumn); }

// ---- characters ----

bool useDirectVideo() {
    // Decides only whether the BIOS cursor follows each character; putChar stores the cell itself
    // either way.
    return screenState.screenType == MONOCHROME || settings.adapterSpeed == Choice::ADAPTER_FAST ||
           systemInfo.machineModel == PCJR_MODEL;
}

void putChar(uint8_t code) {
    ScreenState& s = screenState;
    // While clipping is on, the last column is never written and the position stops there, so a
    // long line cannot wrap. A line end still gets through.
    if (s.clipLastColumn && code != CHAR_LINE_END && s.outputColumn >= LAST_COLUMN) return;
    if (code == CHAR_LINE_END) {
        newLine();
        return;
    }
    bool direct = useDirectVideo();
    if (code == CHAR_BACKSPACE) {
        // Nothing is erased; at column 0 the position stays put, as the
        // console's own backspace does.
        if (s.outputColumn > 0) setOutputPosition(s.outputRow, static_cast<uint8_t>(s.outputColumn - 1));
        if (!direct) moveBiosCursor();
        return;
    }
    // Both paths store into the same cells; a position off the screen
    // stores nothing.
    if (host::Cell* cell = cellAt(s.outputRow, s.outputColumn))
        *cell = host::Cell{code, s.currentAttribute};
    // Wrapping past the right edge goes to the window's left column on the next row, but unlike
    // newLine it neither calls the scroll hook nor reads the keyboard.
    if (s.outputColumn + 1 >= host::SCREEN_COLUMNS)
        setOutputPosition(rowAfter(s.outputRow), s.windowLeft);
    else
        setOutputPosition(s.outputRow, static_cast<uint8_t>(s.outputColumn + 1));
    if (!direct) moveBiosCursor();
}

void newLine() {
    ScreenState& s = screenState;
    uint8_t row = rowAfter(s.outputRow);
    setOutputPosition(row, 0);
    // The position is already on the new row when the hook runs. Afterwards output continues on
    // the last text row, which the hook is expected to have freed. With no hook set, the row
    // simply runs on until rowAfter holds it at ROW_OFF_SCREEN.
    if (row >= FRAME_BOTTOM_ROW && newLineScrollHook) {
        newLineScrollHook();
        row = TEXT_BOTTOM_ROW;
    }
    gotoRowColInWindow(row, 0);
    host::noteScreenOutput();
    // Takes at most one waiting keystroke per line, so keys typed during long output reach the
    // type-ahead queue.
    pumpKeyboard();
}

void putSpace() { putChar(CHAR_SPACE); }

void putBackspace() { putChar(CHAR_BACKSPACE); }

// Has putChar's signature, so charOutput can point here to swallow text without drawing or moving
// the position.
void discardChar(uint8_t) {}

// ---- attribute state ----

void setAttributeState(uint8_t state) {
    screenState.attributeState = state & (ATTR_INVERSE | ATTR_UNDERLINE | ATTR_BOLD);
    recomputeAttribute();
}

void attrNormal() { setAttributeState(0); }
void inverseOn() { setAttributeState(screenState.attributeState | ATTR_INVERSE); }
void inverseOff() { setAttributeState(screenState.attributeState & ~ATTR_INVERSE); }
void underlineOn() { setAttributeState(screenState.attributeState | ATTR_UNDERLINE); }
void underlineOff() { setAttributeState(screenState.attributeState & ~ATTR_UNDERLINE); }
void boldOn() { setAttributeState(screenState.attributeState | ATTR_BOLD); }
void boldOff() { setAttributeState(screenState.attributeState & ~ATTR_BOLD); }
void toggleInverse() { setAttributeState(screenState.attributeState ^ ATTR_INVERSE); }
void toggleBold() { setAttributeState(screenState.attributeState ^ ATTR_BOLD); }

// ---- rectangles ----

void scrollWindow(ScrollDirection direction, uint8_t lines, uint8_t top, uint8_t left, uint8_t bottom,
                  uint8_t right, uint8_t attribute) {
    int t = top, l = left;
    int b = bottom < STATUS_ROW ? bottom : STATUS_ROW;
    int r = right < LAST_COLUMN ? right : LAST_COLUMN;
    if (t > b || l > r) return;
    int height = b - t + 1;
    // Zero lines, or as many as the window is high, blanks the whole window; clearRegion uses the
    // zero.
    int n = (lines == 0 || lines >= height) ? height : lines;
    if (direction == SCROLL_UP) {
        // Copies from the top down so that no row is overwritten before it is read. With rows
        // 2..10 and n = 3, rows 5..10 move to 2..7 and rows 8..10 are blanked.
        for (int row = t; row + n <= b; ++row) copyRow(row + n, row, l, r);
        for (int row = b - n + 1; row <= b; ++row) fillRow(row, l, r, attribute);
    } else {
        // Scrolling down has to copy from the bottom up for the same reason.
        for (int row = b; row - n >= t; --row) copyRow(row - n, row, l, r);
        for (int row = t; row < t + n; ++row) fillRow(row, l, r, attribute);
    }
}

void clearRegion(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) {
    scrollWindow(SCROLL_UP, 0, top, left, bottom, right, screenState.currentAttribute);
}

void clearScreen() { clearRegion(0, 0, STATUS_ROW, LAST_COLUMN); }

void clearScreenResetRow() {
    clearScreen();
    // The next newLine therefore lands on row 0. Until then characters store nothing, as the
    // position is off the screen.
    setOutputPosition(ROW_BEFORE_TOP, screenState.outputColumn);
}

void clearTextArea() { clearRegion(TEXT_TOP_ROW, TEXT_LEFT_COLUMN, TEXT_BOTTOM_ROW, TEXT_RIGHT_COLUMN); }

void clearBelowOutput() {
    // Stops short of the last column, so putChar does not wrap and outputRow still names the same
    // row below.
    clearToColumn(LAST_COLUMN);
    int next = screenState.outputRow == ROW_BEFORE_TOP ? 0 : screenState.outputRow + 1;
    if (next <= TEXT_BOTTOM_ROW)
        clearRegion(static_cast<uint8_t>(next), TEXT_LEFT_COLUMN, TEXT_BOTTOM_ROW, TEXT_RIGHT_COLUMN);
}

void clearToColumn(uint8_t n) {
    // Blanks are never underlined, whatever the text around them is.
    uint8_t saved = screenState.attributeState;
    underlineOff();
    // Fills up to but not including column n and leaves the output position there.
    putRepeated(CHAR_SPACE, n - screenState.outputColumn);
    setAttributeState(saved);
}

// Fills the last column too, so unless clipping is on, the position ends on the next row at the
// window's left column.
void clearToEol() { clearToColumn(host::SCREEN_COLUMNS); }

// ---- boxes ----

void drawBox(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, uint8_t style) {
    const BoxPieces& p = BOX_PIECES[style == BOX_DOUBLE ? 1 : 0];
    // A double box also blanks one column on each side; the clamp keeps a box at column 0 from
    // asking for column -1.
    if (style == BOX_DOUBLE) clearRegion(top, clampColumn(left - 1), bottom, clampColumn(right + 1));
    // The columns strictly between the corners: left 10 and right 20 give 9.
    int inner = right - left - 1;
    gotoRowCol(top, left);
    putChar(p.topLeft);
    putRepeated(p.horizontal, inner);
    putChar(p.topRight);
    for (int row = top + 1; row < bottom; ++row) {
        gotoRowCol(static_cast<uint8_t>(row), left);
        putChar(p.vertical);
        // Each side is positioned separately, because a right edge in the last column makes
        // putChar wrap to the next row.
        gotoRowCol(static_cast<uint8_t>(row), right);
        putChar(p.vertical);
    }
    gotoRowCol(bottom, left);
    putChar(p.bottomLeft);
    putRepeated(p.horizontal, inner);
    putChar(p.bottomRight);
}

// The right edge lies in the last column, so it appears only while clipLastColumn is off.
void drawTextFrame() { drawBox(FRAME_TOP_ROW, 0, FRAME_BOTTOM_ROW, LAST_COLUMN, BOX_SINGLE); }

// ---- menu area ----

void saveMenuArea() {
    // There is one save area, so a second save replaces the first. Each cell takes two bytes,
    // character then attribute, and restoreMenuArea reads them in the same order.
    const host::Cell* cells = host::videoMemory() + MENU_AREA_TOP_ROW * host::SCREEN_COLUMNS;
    for (size_t i = 0; i < MENU_AREA_SAVE_SIZE / 2; ++i) {
        menuAreaSave.bytes[2 * i] = cells[i].character;
        menuAreaSave.bytes[2 * i + 1] = cells[i].attribute;
    }
}

void restoreMenuArea() {
    host::Cell* cells = host::videoMemory() + MENU_AREA_TOP_ROW * host::SCREEN_COLUMNS;
    for (size_t i = 0; i < MENU_AREA_SAVE_SIZE / 2; ++i)
        cells[i] = host::Cell{menuAreaSave.bytes[2 * i], menuAreaSave.bytes[2 * i + 1]};
}
// Saving and restoring index video memory without cellAt's bounds check, so the menu rows must lie
// within the screen.
static_assert((MENU_AREA_TOP_ROW + MENU_AREA_ROWS) * host::SCREEN_COLUMNS <= host::SCREEN_CELLS);

// Resets only the records; the video mode, the cells and the cursor on the screen stay as they
// are.
void resetScreen() {
    screenState = ScreenState{};
    textCursorRow = TEXT_TOP_ROW;
    textCursorColumn = 0;
    newLineScrollHook = nullptr;
    menuAreaSave = MenuAreaSave{};
    charOutput = putChar;
}
