// Where printed output goes: the printer of the settings (LPT1 or LPT2
// through the BIOS, COM1 or COM2 through the UART), the screen (a preview in
// the text frame) or the disk file of the print command, as
// printJob.destination says. The page layout (print/printjob.h) and the
// catalog printout send every byte through emitChar and emitLineEnd.
#pragma once
#include <cstdint>

#include "screen/script.h"

// Pauses of the screen preview.
constexpr uint16_t SCREEN_PAUSE_LINES = 18;
constexpr uint16_t SCREEN_LINE_DELAY = 2;  // clock ticks
constexpr uint8_t XOFF = 0x13;
constexpr uint8_t XON = 0x11;
// The printer's status must be exactly this before printing, and the bits
// below must read "selected" alone after each character.
constexpr uint8_t PRINTER_READY_STATUS = 0x90;
constexpr uint8_t PRINTER_STATUS_TEST_MASK = 0x39;
constexpr uint8_t PRINTER_STATUS_SELECTED = 0x10;
// The serial port's line status, data-ready bit cleared: both transmit
// registers empty.
constexpr uint8_t SERIAL_READY_STATUS = 0x60;

// Sends one byte to the destination. True when the device failed.
[[nodiscard]] bool emitChar(uint8_t b);
// Polls the keyboard (Space pauses, Esc stops), then a carriage return and,
// for the printer and the disk, a line feed unless the printer feeds lines
// by itself.
void emitLineEnd();

// Shows the prompt, waits for Enter and tests (or sets up) the printer port,
// round the printer-error message until the printer is ready; true when the
// user stopped with Esc. The screen and the disk are always ready.
// showPrinting: the printing-in-progress message once ready.
[[nodiscard]] bool checkPrinterReady(DisplayScript prompt, bool showPrinting = true);
// The printer-error message, then the prompt again, until the printer is
// ready (false) or the user gives up with Esc (true).
[[nodiscard]] bool printerErrorLoop(DisplayScript prompt);

// A text character could not be sent: the copy ends. A disk file is
// dropped (an old file of that name stays as it was) with the disk-full
// message; for the printer, the printer-error message until it is ready
// again or the user gives up.
void handleOutputError();

// The BIOS serial initialisation byte of the settings.
uint8_t serialParameters();
// Closes the connection to the printer of the settings, so that a command
// (lp) gets the whole job. When the job did not get through after all (the
// command failed with it) the printer-error message says so, unless the
// printer status is ignored; true then.
bool finishPrinterOutput();
// The output goes to a spooler as jobs (lp): each print run is one job on
// sheets of its own, which nobody feeds by hand.
bool printerTakesJobs();

// The preview inside the text frame: output from row 4, column 1, clipped
// at the frame, scrolling the window up at its bottom. And back to normal.
void startScreenPreview();
void endScreenPreview();
