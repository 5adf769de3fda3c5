// All screen output: the video mode, the current attribute, the output
// position, writing characters, clearing and scrolling rectangles, framed
// boxes, the menu-area save and the hardware cursor.
//
// The screen is 80 x 25 cells of host::videoMemory(). Output goes through
// putChar at the output position; a character whose position lies outside
// the screen is dropped.
#pragma once
#include <cstddef>
#include <cstdint>

#include "settings/settings.h"

// The active screen type carries the same values as the monitor setting, so
// the setting can be taken over as it stands.
enum ScreenType : uint8_t {
    MONOCHROME = Choice::MONITOR_MONOCHROME,
    COLOUR_ADAPTER_MONO = Choice::MONITOR_COLOUR_ADAPTER_MONO,
    COLOUR = Choice::MONITOR_COLOUR,
};

// The fixed screen rows.
constexpr uint8_t HEADER_ROW = 0;
constexpr uint8_t MESSAGE_ROW = 1;
constexpr uint8_t PROMPT_ROW = 2;
constexpr uint8_t FRAME_TOP_ROW = 3;
constexpr uint8_t TEXT_TOP_ROW = 4;
constexpr uint8_t TEXT_BOTTOM_ROW = 22;
constexpr uint8_t FRAME_BOTTOM_ROW = 23;
constexpr uint8_t STATUS_ROW = FRAME_BOTTOM_ROW + 1;
constexpr uint8_t LAST_COLUMN = 79;
constexpr uint8_t TEXT_LEFT_COLUMN = 1;
constexpr uint8_t TEXT_RIGHT_COLUMN = 78;
static_assert(STATUS_ROW == 24);

constexpr uint16_t BYTES_PER_ROW = 160;
constexpr uint16_t MONO_VIDEO_SEGMENT = 0xB000;
constexpr uint16_t COLOUR_VIDEO_SEGMENT = 0xB800;

// Attribute state bits; inverse overrides the others in every table.
constexpr uint8_t ATTR_INVERSE = 1;
constexpr uint8_t ATTR_UNDERLINE = 2;
constexpr uint8_t ATTR_BOLD = 4;
constexpr size_t ATTRIBUTE_STATES = 8;

// Video attribute for each attribute state.
// Monochrome adapter: real underline (01h, 09h with bold).
inline constexpr uint8_t MONOCHROME_ATTRIBUTES[ATTRIBUTE_STATES] = {0x07, 0x70, 0x01, 0x70,
                                                                     0x0F, 0x70, 0x09, 0x70};
// Colour adapter in black and white: underline shows as bright.
inline constexpr uint8_t COLOUR_ADAPTER_MONO_ATTRIBUTES[ATTRIBUTE_STATES] = {0x07, 0x70, 0x0F, 0x70,
                                                                              0x0F, 0x70, 0x0F, 0x70};
// Colour: white on blue, underline cyan, bold bright white, inverse blue on white.
inline constexpr uint8_t COLOUR_ATTRIBUTES[ATTRIBUTE_STATES] = {0x17, 0x71, 0x13, 0x71,
                                                                 0x1F, 0x71, 0x1B, 0x71};

constexpr bool inverseWinsIn(const uint8_t (&table)[ATTRIBUTE_STATES]) {
    for (size_t s = 0; s < ATTRIBUTE_STATES; ++s)
        if ((s & ATTR_INVERSE) && table[s] != table[ATTR_INVERSE]) return false;
    return true;
}
static_assert(inverseWinsIn(MONOCHROME_ATTRIBUTES));
static_assert(inverseWinsIn(COLOUR_ADAPTER_MONO_ATTRIBUTES));
static_assert(inverseWinsIn(COLOUR_ATTRIBUTES));

constexpr uint8_t COLOUR_BORDER = 0x11;

// Cursor shapes: start scan line << 8 | end scan line.
constexpr uint16_t MONO_CURSOR_UNDERLINE = 0x0C0D;
constexpr uint16_t MONO_CURSOR_BLOCK = 0x000D;
constexpr uint16_t MONO_CURSOR_HIDDEN = 0x2000;
constexpr uint16_t COLOUR_CURSOR_UNDERLINE = 0x0607;
constexpr uint16_t COLOUR_CURSOR_BLOCK = 0x0007;
constexpr uint16_t COLOUR_CURSOR_HIDDEN = 0x2808;
// The monochrome hidden cursor is also parked below the last row.
constexpr uint8_t CURSOR_PARK_ROW = 25;

struct ScreenPosition {
    uint8_t row;
    uint8_t column;
};

struct ScreenState {
    ScreenType screenType = MONOCHROME;
    uint16_t videoSegment = MONO_VIDEO_SEGMENT;
    const uint8_t* attributeTable = MONOCHROME_ATTRIBUTES;  // always one of the three tables
    uint8_t attributeState = 0;                             // ATTR_* bits
    uint8_t currentAttribute = 0x07;                        // attributeTable[attributeState]
    // The output position. Row 0xFF is the row before row 0 (after
    // clearScreenResetRow); rows past 24 are off the screen.
    uint8_t outputRow = 0;
    uint8_t outputColumn = 0;
    uint16_t videoOffset = 0;  // invariant: outputRow * 160 + outputColumn * 2
    uint8_t windowLeft = 0;    // where a line end and the wrap after column 79 go
    ScreenPosition mark{0, 0};
    uint16_t shownCursorShape = MONO_CURSOR_UNDERLINE;
    uint16_t hiddenCursorShape = MONO_CURSOR_HIDDEN;
    // Set by the print-to-screen output: characters at column 79 or further
    // are dropped, line ends still start a new line.
    bool clipLastColumn = false;
};
extern ScreenState screenState;

// The document cursor's place on the screen, kept by the text layout: a
// screen row (4..22) and a column relative to windowLeft (0 is screen
// column 1 while Write mode runs).
extern uint8_t textCursorRow;
extern uint8_t textCursorColumn;

// ---- video mode and cursor ----
// Takes the monitor setting as the active type and selects video mode 7
// (monochrome) or 3.
void setVideoMode();
// Attribute state 0, the blue border in colour, a clear screen.
void initScreen();
void computeCursorShapes();
void showCursor();
void hideCursor();
void placeCursor();
void placeCursorAt(uint8_t row, uint8_t column);

// ---- position ----
void gotoRowCol(uint8_t row, uint8_t column);
void gotoRowColInWindow(uint8_t row, uint8_t column);
void gotoMark();
void gotoTextCursor();

// ---- characters ----
void putChar(uint8_t code);
void newLine();
void putSpace();
void putBackspace();
// True when characters are stored straight into video memory rather than
// through the BIOS write call.
bool useDirectVideo();

// Set by the print-to-screen output while it runs: newLine calls it when
// the output reaches the frame's bottom row, to scroll the text window up
// one line, and then continues on the last text row.
using NewLineScrollHook = void (*)();
extern NewLineScrollHook newLineScrollHook;

// ---- attribute state (each recomputes currentAttribute) ----
void setAttributeState(uint8_t state);
void attrNormal();
void inverseOn();
void inverseOff();
void underlineOn();
void underlineOff();
void boldOn();
void boldOff();
void toggleInverse();
void toggleBold();

// ---- rectangles ----
enum ScrollDirection : uint8_t { SCROLL_UP, SCROLL_DOWN };
// lines 0 clears the rectangle, 1 scrolls it one line; new lines are spaces
// with the given attribute. Coordinates are clipped to the screen.
void scrollWindow(ScrollDirection direction, uint8_t lines, uint8_t top, uint8_t left, uint8_t bottom,
                  uint8_t right, uint8_t attribute);
void clearRegion(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right);
void clearScreen();
// Clears the screen and leaves the output row before row 0, so that the
// next newLine starts at row 0.
void clearScreenResetRow();
void clearTextArea();
void clearBelowOutput();
// Spaces to column 79; the position then wraps to the next row.
void clearToEol();
// Spaces up to column n - 1.
void clearToColumn(uint8_t n);

// ---- boxes ----
constexpr uint8_t BOX_SINGLE = 0;
constexpr uint8_t BOX_DOUBLE = 1;  // clears the box widened by a column first
struct BoxPieces {
    uint8_t topLeft, horizontal, topRight, vertical, bottomLeft, bottomRight;
};
inline constexpr BoxPieces BOX_PIECES[2] = {
    {0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9},
    {0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC},
};
void drawBox(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, uint8_t style);
void drawTextFrame();

// ---- the screen under a pull-down group ----
constexpr uint8_t MENU_AREA_TOP_ROW = 3;
constexpr uint8_t MENU_AREA_ROWS = 12;
constexpr size_t MENU_AREA_SAVE_SIZE = 1920;
static_assert(MENU_AREA_SAVE_SIZE == MENU_AREA_ROWS * BYTES_PER_ROW);
// Cells as video memory holds them: character byte, then attribute byte.
// Other folders borrow it as scratch space while no group is open.
struct MenuAreaSave {
    uint8_t bytes[MENU_AREA_SAVE_SIZE];
};
extern MenuAreaSave menuAreaSave;
void saveMenuArea();
void restoreMenuArea();

// ---- output sinks ----
// Line formatters that serve both the screen and the printer write through
// charOutput; it is putChar unless a caller points it elsewhere.
using CharOutput = void (*)(uint8_t);
extern CharOutput charOutput;
void discardChar(uint8_t code);

// Puts the screen records back as a fresh program has them.
void resetScreen();
