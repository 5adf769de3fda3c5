#include "print/output.h"

#include <iterator>
#include <optional>

#include "files/fileservices.h"
#include "menu/prompts.h"
#include "platform/host.h"
#include "platform/printer.h"
#include "print/print_scripts.h"
#include "print/printjob.h"
#include "screen/keyboard.h"
#include "screen/output.h"
#include "settings/settings.h"
#include "startup/startup.h"

namespace {

PrintJob& job = printJob;

bool serialPrinter() {
    return settings.printerPort == Choice::PORT_COM1 || settings.printerPort == Choice::PORT_COM2;
}
// Zero-based within its kind of port: LPT2 and COM2 both give 1, so serialPrinter must choose
// which host calls receive the number.
uint8_t portNumber() {
    return (settings.printerPort == Choice::PORT_LPT2 || settings.printerPort == Choice::PORT_COM2) ? 1 : 0;
}

// The serial parameter byte, one row per setting, indexed by choice.
constexpr uint8_t BAUD_BITS[] = {host::SERIAL_BAUD_300, host::SERIAL_BAUD_1200, host::SERIAL_BAUD_2400,
                                 host::SERIAL_BAUD_4800, host::SERIAL_BAUD_9600};
constexpr uint8_t PARITY_BITS[] = {host::SERIAL_PARITY_ODD, host::SERIAL_PARITY_EVEN, host::SERIAL_PARITY_NONE};
constexpr uint8_t STOP_BITS[] = {0, host::SERIAL_TWO_STOP_BITS};
constexpr uint8_t DATA_BITS[] = {host::SERIAL_SEVEN_BITS, host::SERIAL_EIGHT_BITS};
// bitsOf indexes these tables by distance from the first choice, so the choices must be
// consecutive and in table order. The asserts check only the counts, not the order.
static_assert(std::size(BAUD_BITS) == Choice::BAUD_9600 - Choice::BAUD_300 + 1);
static_assert(std::size(PARITY_BITS) == Choice::PARITY_NONE - Choice::PARITY_ODD + 1);
static_assert(std::size(STOP_BITS) == Choice::STOP_BITS_2 - Choice::STOP_BITS_1 + 1);
static_assert(std::size(DATA_BITS) == Choice::DATA_BITS_8 - Choice::DATA_BITS_7 + 1);

// The entry of a choice; a choice out of range takes the first entry.
template <size_t N>
uint8_t bitsOf(const uint8_t (&row)[N], uint8_t choice, uint8_t firstChoice) {
    // A choice below firstChoice wraps to a huge unsigned value, so the one comparison with N
    // catches both ends of the range.
    const unsigned index = static_cast<unsigned>(choice - firstChoice);
    return index < N ? row[index] : row[0];
}

bool sendToPrinter(uint8_t b) {
    // Raw printer codes go as they are to a printer, and not at all to a
    // sink that takes text: there they would print as glyphs.
    if (job.inPrinterCodeStretch && !serialPrinter() && host::printerTakesText(portNumber())) return false;
    // In the text an accented letter the printer does not have becomes a
    // space.
    if (settings.printerHasAltChars == Choice::ALT_CHARS_NO && isAcceptedHighCharacter(b) &&
        !job.inPrinterCodeStretch)
        b = ' ';
    if (serialPrinter()) return host::serialSendByte(portNumber(), b) != host::SerialSend::SENT;
    const uint8_t status = host::printerPrintChar(portNumber(), b);
    if (ignorePrinterStatus) return false;
    return (status & PRINTER_STATUS_TEST_MASK) != PRINTER_STATUS_SELECTED;
}

bool printerIsReady() {
    if (serialPrinter()) {
        // Runs even when the status is ignored, because it also programs the port; each retry from
        // printerErrorLoop therefore applies the serial settings again.
        const uint8_t first = host::serialInitialise(portNumber(), serialParameters());
        if (ignorePrinterStatus) return true;
        // A received byte waiting in the port has no bearing on sending, so its bit is masked out
        // of both comparisons.
        if ((first & ~host::SERIAL_DATA_READY) == SERIAL_READY_STATUS) return true;
        return (host::serialLineStatus(portNumber()) & ~host::SERIAL_DATA_READY) == SERIAL_READY_STATUS;
    }
    const uint8_t status = host::printerStatus(portNumber());
    return ignorePrinterStatus || status == PRINTER_READY_STATUS;
}

bool toPrinter() { return job.destination == TO_PRINTER; }

// The output position (and the preview's clipping) while a prompt is shown
// on row 2 in the middle of the output.
struct OutputPosition {
    uint8_t row, column, windowLeft;
    bool clip;
    NewLineScrollHook hook;
};
OutputPosition keepOutputPosition() {
    // The copy must be taken before clipping and hook are reset below, or backToOutputPosition
    // would restore the reset values.
    const OutputPosition here{screenState.outputRow, screenState.outputColumn, screenState.windowLeft,
                              screenState.clipLastColumn, newLineScrollHook};
    screenState.clipLastColumn = false;
    newLineScrollHook = nullptr;
    return here;
}
void backToOutputPosition(const OutputPosition& here) {
    screenState.windowLeft = here.windowLeft;
    screenState.clipLastColumn = here.clip;
    newLineScrollHook = here.hook;
    gotoRowCol(here.row, here.column);
}

void clearPromptLine() { clearRegion(PROMPT_ROW, 0, PROMPT_ROW, LAST_COLUMN); }

// Space goes on, Esc stops the copy at its next check; other keys beep.
void pauseForKey() {
    showPrompt(PAUSE_PROMPT);
    for (;;) {
        gotoMark();
        const KeyCode k = waitKey();
        if (k == ' ') {
            showPrompt(PRINTING_MESSAGE);
            return;
        }
        if (k == KEY_ESC) {
            clearPromptLine();
            return;
        }
        beep();
    }
}

void pollAtLineEnd() {
    const OutputPosition here = keepOutputPosition();
    if (escPressed()) {
        clearPromptLine();
    } else if (job.destination == TO_SCREEN && job.carriageReturns < SCREEN_PAUSE_LINES) {
        // The first screenful goes out at once.
    } else if (job.destination == TO_SCREEN && job.carriageReturns == SCREEN_PAUSE_LINES) {
        pauseForKey();
    } else {
        // The PC's screen was slow enough by itself only when it was not
        // written directly; a terminal is always fast, so every line waits
        // here, or nobody could read, pause or stop the preview.
        if (job.destination == TO_SCREEN) delayTicks(SCREEN_LINE_DELAY);
        if (const std::optional<KeyCode> key = pollKey()) {
            lastKey = *key;
            if (*key == ' ' && job.destination != TO_DISK) pauseForKey();
        }
    }
    backToOutputPosition(here);
}

}  // namespace

bool emitChar(uint8_t b) {
    switch (job.destination) {
        case TO_NOWHERE: return false;
        case TO_SCREEN:
            // A line end always shows, so the preview keeps its lines.
            if (!job.inPrinterCodeStretch || b == CARRIAGE_RETURN) putChar(b);
            return false;
        case TO_DISK:
            // After handleOutputError has abandoned the file, further bytes fail here without
            // being written.
            if (job.outputFailed || currentHandle == NO_HANDLE) return true;
            return !writeBlock(currentHandle, 1, &b);
        case TO_PRINTER: return sendToPrinter(b);
    }
    return true;
}

void emitLineEnd() {
    if (job.destination == TO_NOWHERE) {
        ++job.carriageReturns;
        return;
    }
    pollAtLineEnd();
    // After Esc the preview drops the line end uncounted, while a printer or file still gets it,
    // so the current line is completed.
    if (escPressed() && job.destination == TO_SCREEN) return;
    (void)emitChar(CARRIAGE_RETURN);
    ++job.carriageReturns;
    // A printer that adds its own line feed would otherwise advance twice per line. The setting
    // governs disk output too.
    if (job.destination != TO_SCREEN && settings.printerAutoLineFeed != Choice::AUTO_LINE_FEED_YES)
        (void)emitChar(LINE_FEED);
}

// True means the user gave up with Esc, at the error or at the prompt; false is returned only once
// printerIsReady succeeds.
bool printerErrorLoop(DisplayScript prompt) {
    for (;;) {
        (void)showError(PRINTER_ERROR);
        if (lastKey == KEY_ESC) return true;
        showPrompt(prompt);
        if (waitEnterOrEscAtMark() == KEY_ESC) return true;
        if (printerIsReady()) return false;
    }
}

// True means the user ended with Esc. The printer is first queried after Enter, giving the user
// time to prepare it; other destinations just have the message and prompt rows cleared.
bool checkPrinterReady(DisplayScript prompt, bool showPrinting) {
    if (!toPrinter()) {
        clearRegion(MESSAGE_ROW, 0, PROMPT_ROW, LAST_COLUMN);
        return false;
    }
    showPrompt(prompt);
    if (waitEnterOrEscAtMark() == KEY_ESC) return true;
    if (!printerIsReady() && printerErrorLoop(prompt)) return true;
    if (showPrinting) showPrompt(PRINTING_MESSAGE);
    return false;
}

void handleOutputError() {
    job.outputFailed = true;
    if (job.destination == TO_DISK) {
        abandonFile();
        (void)showError(PRINT_FILE_TOO_LARGE_ERROR);
    } else if (job.destination == TO_PRINTER) {
        const OutputPosition here = keepOutputPosition();
        (void)printerErrorLoop(PRINTER_READY_PROMPT);
        backToOutputPosition(here);
    }
}

// Each setting fills its own bits of the byte. With 9600 baud, no parity, one stop bit and 8 data
// bits it is SERIAL_BAUD_9600, SERIAL_PARITY_NONE, 0 and SERIAL_EIGHT_BITS combined.
uint8_t serialParameters() {
    return static_cast<uint8_t>(bitsOf(BAUD_BITS, settings.serialBaudRate, Choice::BAUD_300) |
                                bitsOf(PARITY_BITS, settings.serialParity, Choice::PARITY_ODD) |
                                bitsOf(STOP_BITS, settings.serialStopBits, Choice::STOP_BITS_1) |
                                bitsOf(DATA_BITS, settings.serialDataBits, Choice::DATA_BITS_7));
}

namespace {

bool stoppedByEsc = false;

// Esc while a printer command is waited for stops it, as Esc stops the
// printing; other keys are passed over, as at a line end.
bool escWhileReleasing() {
    const std::optional<KeyCode> key = pollKey();
    if (!key) return false;
    lastKey = *key;
    stoppedByEsc = *key == KEY_ESC;
    return stoppedByEsc;
}

}  // namespace

bool finishPrinterOutput() {
    if (serialPrinter()) {
        host::serialRelease(portNumber());
        return false;
    }
    // A printer command has the whole job only now, and may fail with it
    // (lp that cannot queue it): that is a printer error too. One that
    // never ends is waited for up to the printer's time-out, with the
    // screen as it is and Esc heard.
    host::refreshScreen();
    stoppedByEsc = false;
    if (host::printerRelease(portNumber(), escWhileReleasing) || ignorePrinterStatus) return false;
    if (!stoppedByEsc) (void)showError(PRINTER_ERROR);
    return true;
}

bool printerTakesJobs() { return toPrinter() && !serialPrinter() && host::printerIsJob(portNumber()); }

// ---- the screen preview ----

namespace {

// Called through newLineScrollHook; it moves only the text area, so the frame around it stays.
void scrollPreviewUp() {
    scrollWindow(SCROLL_UP, 1, TEXT_TOP_ROW, TEXT_LEFT_COLUMN, TEXT_BOTTOM_ROW, TEXT_RIGHT_COLUMN,
                 screenState.attributeTable[0]);
}

}  // namespace

void startScreenPreview() {
    attrNormal();
    drawTextFrame();
    clearTextArea();
    // Set before the cursor is placed, so that column 0 in the window means TEXT_LEFT_COLUMN.
    screenState.windowLeft = TEXT_LEFT_COLUMN;
    screenState.clipLastColumn = true;
    newLineScrollHook = scrollPreviewUp;
    gotoRowColInWindow(TEXT_TOP_ROW, 0);
}

// Clipping and hook are shared screen state and would otherwise affect output after the preview.
// windowLeft keeps the value the preview gave it.
void endScreenPreview() {
    screenState.clipLastColumn = false;
    newLineScrollHook = nullptr;
}
