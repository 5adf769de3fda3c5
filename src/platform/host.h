// The services the rest of Quillon expects from the PC: video memory and the
// BIOS video calls, BIOS keystrokes, clock ticks, the speaker and the machine
// facts. Everything here goes to the active backend (terminal or headless);
// nothing above this folder can tell which one runs.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace host {

constexpr int SCREEN_ROWS = 25;
constexpr int SCREEN_COLUMNS = 80;
constexpr int SCREEN_CELLS = SCREEN_ROWS * SCREEN_COLUMNS;

// One character cell of video memory: code page 437 character and attribute.
struct Cell {
    uint8_t character;
    uint8_t attribute;
};

// A keystroke as BIOS interrupt 16h gives it. DOS function 06h delivers an
// extended key as character 0 followed by the scan code.
struct KeyStroke {
    uint8_t character;
    uint8_t scan;
};

struct DosDateTime {
    uint16_t year;
    uint8_t month, day, weekday;
    uint8_t hour, minute, second, hundredths;
};

// A paste (the terminal's bracketed paste) is text, not keys: it arrives as
// this one keystroke, in its place among the keys, and its text is taken
// with takePastedText right after the keystroke is read.
constexpr KeyStroke PASTE_KEYSTROKE{0, 0xFF};  // no BIOS scan code is FFh
constexpr bool isPasteKeyStroke(KeyStroke k) {
    return k.character == PASTE_KEYSTROKE.character && k.scan == PASTE_KEYSTROKE.scan;
}

constexpr uint8_t VIDEO_MODE_MONO = 7;
constexpr uint8_t VIDEO_MODE_COLOUR = 3;
constexpr uint16_t CURSOR_HIDDEN_BIT = 0x2000;

// ---- video ----
Cell* videoMemory();                        // SCREEN_CELLS cells, row by row
uint8_t biosVideoMode();                    // what the adapter reports (7 or 3)
void setBiosVideoMode(uint8_t mode);        // clears video memory to 07h blanks
void setBorderColour(uint8_t colour);
uint8_t borderColour();
void setCursorShape(uint16_t shape);        // start scan line << 8 | end line
uint16_t cursorShape();
void setCursorPosition(int row, int column);  // a row of 25 or more hides it
void cursorPosition(int& row, int& column);
void refreshScreen();                       // bring the display up to date now
void noteScreenOutput();                    // bulk output: refresh now and then

// ---- keyboard ----
bool keyAvailable();                        // interrupt 16h function 01h
KeyStroke readKeyStroke();                  // interrupt 16h function 00h (waits)
uint8_t keyboardFlags();                    // 0040h:0017h: bit 6 Caps, bit 5 Num
void flushKeyboardBuffer();                 // discard keystrokes typed ahead (pastes stay)
// The text of the paste whose keystroke was read last: what Write mode types
// (code page bytes, CR at each line end, TAB for each tab), nothing in it a
// command. False when the last keystroke read was no paste; reading the next
// keystroke drops a text not taken.
bool takePastedText(std::string& text);
void waitForInput();                        // the screen brought up to date, idle a little while no key waits
// Counts what may have changed whether a key waits (a wait, a pause, a key
// read or the keys typed ahead dropped): while it stays the same, a key
// found missing stays missing until one is typed.
uint32_t keyboardEvents();

// ---- clock and speaker ----
uint32_t biosTicks();                       // about 18.2 a second
DosDateTime dosDateTime();
void pauseMilliseconds(unsigned ms);        // the fixed busy-loop pauses
void soundBell();

// ---- machine ----
unsigned memorySizeKB();                    // interrupt 12h
uint8_t dosMajorVersion();
uint8_t dosMinorVersion();

// Ends the program: the terminal backend restores the terminal and exits;
// the headless backend throws ProgramEnded to the scenario runner.
[[noreturn]] void endProgram(int status);

// The wait loops call this; it returns true once when the program has been
// told to end (hang-up, SIGTERM, lost terminal) so the caller can rescue
// the text. The handler itself only sets a flag.
using RescueHandler = void (*)();
void setRescueHandler(RescueHandler handler);
// The handler says what it did in one line ("unsaved text written to ..."),
// written to standard error after the terminal is restored, so that a loss is
// never silent. rescueReportText gives it back (tests).
void setRescueReport(const char* line);
const char* rescueReportText();
void checkPendingSignals();

}  // namespace host
