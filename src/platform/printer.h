// The PC's printer and serial ports on this host.
//
// Parallel printers LPT1 and LPT2 (BIOS interrupt 17h) write to a sink named
// by QLN_LPT1 / QLN_LPT2: "|command" pipes the bytes to a command run by
// /bin/sh (its output is thrown away, so it cannot disturb the screen);
// anything else is a file or device opened for appending; both get the
// bytes as they are. LPT1 without a setting is CUPS when lp is on the PATH:
// a text job (each byte as its code page glyph in UTF-8, the controls of the
// page as they are) that CUPS's text filter prints on whatever queue it
// drives, watched for a few seconds until CUPS has it done. The sink is
// opened when it is first used and stays open until printerRelease, which
// is where a command sees the end of its input (lp then queues the job).
//
// Serial ports COM1 and COM2 (interrupt 14h and the UART) are the devices
// named by QLN_COM1 / QLN_COM2 (default /dev/ttyS0, /dev/ttyS1), set up with
// termios from the BIOS parameter byte. DSR and CTS come from TIOCMGET; a
// device without modem lines (a pseudo-terminal) counts as having both
// raised. XOFF from the printer holds the output until it sends XON. The
// BIOS poll limits become time-outs.
#pragma once
#include <cstdint>

namespace host {

constexpr uint8_t PRINTER_COUNT = 2;  // LPT1, LPT2
constexpr uint8_t SERIAL_COUNT = 2;   // COM1, COM2

// BIOS printer status bits.
constexpr uint8_t PRINTER_NOT_BUSY = 0x80;
constexpr uint8_t PRINTER_SELECTED = 0x10;
constexpr uint8_t PRINTER_IO_ERROR = 0x08;
constexpr uint8_t PRINTER_TIMEOUT = 0x01;
// What the status call gives while the sink can be written, and what every
// call gives when it cannot (no sink, the command ended, a write failed).
constexpr uint8_t PRINTER_STATUS_READY = PRINTER_NOT_BUSY | PRINTER_SELECTED;
constexpr uint8_t PRINTER_STATUS_FAILED = PRINTER_IO_ERROR | PRINTER_TIMEOUT;

// Interrupt 17h function 0: sends one byte, gives the status after it.
uint8_t printerPrintChar(uint8_t printer, uint8_t byte);
// Interrupt 17h function 2. Opens the sink when it is not open yet.
uint8_t printerStatus(uint8_t printer);
// The sink takes text, not the printer's own bytes (the CUPS text job):
// printer codes mean nothing to it, and it prints every glyph.
bool printerTakesText(uint8_t printer);
// Each release of the sink hands a job to a spooler (a command sink): a job
// starts on a fresh sheet, and nobody feeds sheets by hand.
bool printerIsJob(uint8_t printer);
// Closes the sink (waiting for a command to finish). The next use opens it
// again; after a failure that is how a retry reaches a new command. False
// when the job did not get through: a command that ended with a failure
// status (or by a signal), or a file that would not close. While a command
// is waited for, stopWanted (when given) is asked every few milliseconds;
// once it says yes the command is stopped then and there, and the job
// counts as not through.
[[nodiscard]] bool printerRelease(uint8_t printer, bool (*stopWanted)() = nullptr);

// How long a byte may wait for the sink to take it (a command that does not
// read, a device that is off line) before the call gives up as the BIOS's
// time-out does; the sink stays open, so the printer can catch up.
constexpr unsigned PRINTER_WRITE_TIMEOUT_MS = 30000;
void setPrinterTimeout(unsigned ms);

// BIOS serial line status bits.
constexpr uint8_t SERIAL_TIMEOUT = 0x80;
constexpr uint8_t SERIAL_SHIFT_EMPTY = 0x40;
constexpr uint8_t SERIAL_HOLDING_EMPTY = 0x20;
constexpr uint8_t SERIAL_DATA_READY = 0x01;

// The BIOS serial parameter byte: baud in bits 7..5, parity in 4..3, two
// stop bits in bit 2, the word length in bits 1..0.
constexpr uint8_t SERIAL_BAUD_MASK = 0xE0;
constexpr uint8_t SERIAL_BAUD_300 = 0x40, SERIAL_BAUD_1200 = 0x80, SERIAL_BAUD_2400 = 0xA0,
                  SERIAL_BAUD_4800 = 0xC0, SERIAL_BAUD_9600 = 0xE0;
constexpr uint8_t SERIAL_PARITY_MASK = 0x18;
constexpr uint8_t SERIAL_PARITY_NONE = 0x00, SERIAL_PARITY_ODD = 0x08, SERIAL_PARITY_EVEN = 0x18;
constexpr uint8_t SERIAL_TWO_STOP_BITS = 0x04;
constexpr uint8_t SERIAL_WORD_MASK = 0x03;
constexpr uint8_t SERIAL_SEVEN_BITS = 0x02, SERIAL_EIGHT_BITS = 0x03;

// Interrupt 14h function 0: opens the port if need be, sets it up and gives
// the line status (SERIAL_TIMEOUT when there is no such port).
uint8_t serialInitialise(uint8_t port, uint8_t parameters);
// Interrupt 14h function 3: the line status.
uint8_t serialLineStatus(uint8_t port);

enum class SerialSend : uint8_t { SENT, NO_PORT, NO_HANDSHAKE, NOT_EMPTY, NO_XON, WRITE_FAILED };
// One byte as the UART sends it: DTR and RTS raised, then a wait for DSR and
// CTS, for room to send, and (after an XOFF) for XON; then the byte.
SerialSend serialSendByte(uint8_t port, uint8_t byte);
void serialRelease(uint8_t port);

// The waits of serialSendByte, in milliseconds: for the handshake lines and
// room to send, and for XON after XOFF.
constexpr unsigned SERIAL_HANDSHAKE_TIMEOUT_MS = 30000;
constexpr unsigned SERIAL_XON_TIMEOUT_MS = 300000;
void setSerialTimeouts(unsigned handshakeMs, unsigned xonMs);

// Every port closed and the time-outs back to their defaults.
void resetPrinterPorts();

}  // namespace host
