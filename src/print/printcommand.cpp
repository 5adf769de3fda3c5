// The Print menu function: the dialog that gathers one print command's
// options, the loop over copies, and putting everything back at its end.
#include <algorithm>
#include <cstring>
#include <optional>
#include <span>

#include "document/buffer.h"
#include "document/layout.h"
#include "editing/stretch.h"
#include "files/fileservices.h"
#include "menu/handlers.h"
#include "menu/menu.h"
#include "menu/prompts.h"
#include "print/layout_options.h"
#include "print/output.h"
#include "print/print_scripts.h"
#include "print/printjob.h"
#include "screen/keyboard.h"
#include "screen/output.h"
#include "screen/scripts.h"
#include "settings/settings.h"

namespace {

PrintJob& job = printJob;
DocumentBuffer& doc = documentBuffer;

constexpr uint8_t MAX_COPIES = 99;
constexpr uint8_t MAX_FIRST_PAGE = 255;
constexpr const char* DEFAULT_PRINT_EXTENSION = ".PRN";

// Y or N with a default; nothing on Esc.
std::optional<bool> askYesOrNo(DisplayScript question, uint8_t defaultLetter) {
    const std::optional<uint8_t> answer = askLetter(question, 'Y', 'N', defaultLetter);
    if (!answer) return std::nullopt;
    return *answer == 'Y';
}

// A number low..high at the prompt's mark: Enter alone keeps `value`, a
// number out of range beeps and is asked again. False on Esc.
bool askNumber(DisplayScript prompt, unsigned low, unsigned high, unsigned& value) {
    for (;;) {
        showPrompt(prompt);
        gotoMark();
        const NumberInput n = inputNumber();
        if (n.status == KEY_ESC) return false;
        if (n.status == 0 && n.value >= low && n.value <= high) {
            value = n.value;
            return true;
        }
        if (n.status == KEY_ENTER && lineInput.resultLength == 0) return true;
        beep();
    }
}

// A header or footer: the old text is offered and Enter alone keeps it.
// False on Esc, with the old text kept.
bool askTitleText(DisplayScript prompt, uint8_t (&text)[HEADER_MAX + 1], uint8_t& length) {
    uint8_t before[HEADER_MAX + 1];
    std::memcpy(before, text, sizeof before);
    showPrompt(prompt);
    gotoMark();
    if (editField(std::span<uint8_t>(text), HEADER_MAX) == KEY_ESC) {
        std::memcpy(text, before, sizeof before);
        return false;
    }
    length = static_cast<uint8_t>(std::min<size_t>(lineInput.resultLength, HEADER_MAX));
    return true;
}

// Step 6: page numbers, line numbers, header and footer of a new printing.
bool askNewPrinting() {
    job.pageNumber = 1;
    if (settings.pageNumberPlace != Choice::PAGE_NUMBER_NONE) {
        unsigned first = 1;
        if (!askNumber(FIRST_PAGE_PROMPT, 1, MAX_FIRST_PAGE, first)) return false;
        job.pageNumber = static_cast<uint16_t>(first);
    } else {
        showNote(NO_PAGE_NUMBERS_MESSAGE);
        if (lastKey == KEY_ESC) return false;
    }
    job.numberLines = false;
    if (settings.leftMargin >= 6) {
        const std::optional<bool> number = askYesOrNo(NUMBER_LINES_QUESTION, 'N');
        if (!number) return false;
        job.numberLines = *number;
    } else {
        showNote(MARGIN_TOO_SMALL_MESSAGE);
        if (lastKey == KEY_ESC) return false;
    }
    if (!askTitleText(HEADER_PROMPT, job.headerText, job.headerLength)) return false;
    if (!askTitleText(FOOTER_PROMPT, job.footerText, job.footerLength)) return false;
    job.linesOnPage = 0;
    job.lineNumber = 0;
    return true;
}

// The user moves the cursor and presses Enter on a character; false on Esc.
bool pickPosition(DisplayScript prompt, uint16_t& pos) {
    showPrompt(prompt);
    if (choosePosition(prompt, nullptr)) return false;
    pos = doc.cursor;
    return true;
}

// Step 7: the part to print, marked at both ends in either order.
bool narrowToMarkedPart() {
    uint16_t first = 0, last = 0;
    if (!pickPosition(PRINT_PART_START_PROMPT, first) || !pickPosition(PRINT_PART_END_PROMPT, last)) return false;
    if (last < first) std::swap(first, last);
    const uint16_t lastCharacter = static_cast<uint16_t>(doc.textEnd - 1);
    narrowDocument(std::min(first, lastCharacter), std::min(last, lastCharacter));
    return true;
}

void addDefaultExtension(FileNameBuffer& name) {
    if (std::strchr(name.text, '.')) return;
    const size_t length = std::strlen(name.text);
    if (length + std::strlen(DEFAULT_PRINT_EXTENSION) < sizeof name.text)
        std::strcat(name.text, DEFAULT_PRINT_EXTENSION);
}

enum class FileStep : uint8_t { CREATED, ASK_AGAIN, CANCELLED };

// The name of the print file, asked until it may be written: created (the
// handle open), back to the suppress question after a disk error, or Esc.
FileStep createPrintFile() {
    for (;;) {
        showPrompt(PRINT_FILE_PROMPT);
        gotoMark();
        enteredName.text[0] = '\0';
        if (enterFileName(enteredName) == KEY_ESC) return FileStep::CANCELLED;
        addDefaultExtension(enteredName);
        if (!goToDocumentDirectory()) {
            (void)showError(DISK_ERROR);
            return lastKey == KEY_ESC ? FileStep::CANCELLED : FileStep::ASK_AGAIN;
        }
        if (findFirstFile(enteredName.text)) {
            tone();
            showMessage(PRINT_FILE_REPLACE_QUESTION);
            const YesNoAnswer replace = askYesNo();
            clearRegion(MESSAGE_ROW, 0, MESSAGE_ROW, LAST_COLUMN);
            if (replace == YesNoAnswer::CANCEL) return FileStep::CANCELLED;
            if (replace == YesNoAnswer::NO) continue;
        } else if (fileError == FILE_ERR_CRITICAL) {
            (void)showError(DISK_ERROR);
            return lastKey == KEY_ESC ? FileStep::CANCELLED : FileStep::ASK_AGAIN;
        }
        if (!createFile(enteredName.text)) {
            (void)showError(DISK_ERROR);
            return lastKey == KEY_ESC ? FileStep::CANCELLED : FileStep::ASK_AGAIN;
        }
        job.outputFileName = enteredName;
        return FileStep::CREATED;
    }
}

// Steps 9 to 11: where the output goes. False on Esc.
bool askDestination() {
    job.suppressFormatting = false;
    const std::optional<uint8_t> where = askLetter(PRINT_DESTINATION_PROMPT, TO_SCREEN, TO_DISK, TO_PRINTER);
    if (!where) return false;
    job.destination = static_cast<PrintDestination>(*where);
    if (job.destination == TO_DISK) {
        for (;;) {
            const std::optional<bool> suppress = askYesOrNo(SUPPRESS_QUESTION, 'N');
            if (!suppress) return false;
            job.suppressFormatting = *suppress;
            const FileStep step = createPrintFile();
            if (step == FileStep::CANCELLED) return false;
            if (step == FileStep::CREATED) break;
        }
    }
    job.copies = 1;
    if (job.destination == TO_PRINTER) {
        unsigned copies = 1;
        if (!askNumber(COPIES_PROMPT, 1, MAX_COPIES, copies)) return false;
        job.copies = static_cast<uint8_t>(copies);
    }
    return true;
}

// The end of a disk copy: kept when it is whole, dropped after Esc (an old
// file of the name stays as it was).
void closePrintFile() {
    if (job.outputFailed || currentHandle == NO_HANDLE) return;
    if (escPressed()) {
        abandonFile();
        return;
    }
    if (!closeFile()) (void)showError(PRINT_FILE_TOO_LARGE_ERROR);
}

// Step 13: every copy. True when Esc stopped one (or the printer prompt).
bool printCopiesToTheEnd() {
    job.savedPageNumber = job.pageNumber;
    job.savedLinesOnPage = job.linesOnPage;
    job.savedLineNumber = job.lineNumber;
    switchToPrintWidth();
    bool askReady = true;
    for (;;) {
        if (askReady) {
            clearRegion(PROMPT_ROW, 0, PROMPT_ROW, LAST_COLUMN);
            if (checkPrinterReady(PRINTER_READY_PROMPT)) return true;
        }
        prepareMargins();
        job.carriageReturns = 0;
        lastKey = KEY_NONE;
        if (job.destination == TO_SCREEN) startScreenPreview();
        printCopy();
        endOpenLine();
        if (job.linesOnPage != 0 && (job.linesOnPage >= settings.pageLength - settings.bottomMargin ||
                                     job.ejectAtEnd || escPressed()))
            finishPage();
        if (job.destination == TO_SCREEN) endScreenPreview();
        if (job.destination == TO_DISK) closePrintFile();
        if (job.destination != TO_PRINTER) {
            // The preview and the file leave the paper where it was.
            job.pageNumber = job.savedPageNumber;
            job.linesOnPage = job.savedLinesOnPage;
            job.lineNumber = job.savedLineNumber;
        }
        if (escPressed()) return true;
        if (--job.copies == 0) return false;
        if (job.ejectAtEnd) job.pageNumber = job.savedPageNumber;
        job.savedLinesOnPage = job.linesOnPage;
        job.savedLineNumber = job.lineNumber;
        askReady = settings.pauseBetweenPages == Choice::PAUSE_YES && job.linesOnPage == 0 && !printerTakesJobs();
        if (askReady) beep();
    }
}

// One run: all the copies of one print command. A spooler gets them as one
// job, handed over as the run ends, before any further question; the job
// starts on a sheet of its own, so a page left open by the last run keeps
// its number and line count but not its place on the paper. True when Esc
// stopped the run, or ended the printer error of a job that failed.
bool printCopies() {
    if (printerTakesJobs()) job.linesOnPage = 0;
    const bool stopped = printCopiesToTheEnd();
    if (job.destination != TO_PRINTER) return stopped;
    const bool failed = finishPrinterOutput();
    return stopped || (failed && escPressed());
}

// Steps 3 to 8; false when the user ended the command with Esc.
bool runDialog() {
    const std::optional<bool> change = askYesOrNo(CHANGE_LAYOUT_QUESTION, 'N');
    if (!change) return false;
    if (*change && !editPageLayout()) return false;
    prepareMargins();

    const std::optional<bool> continuing = askYesOrNo(CONTINUE_PRINTING_QUESTION, 'N');
    if (!continuing) return false;
    job.continuePrevious = *continuing;
    const std::optional<bool> eject = askYesOrNo(EJECT_QUESTION, 'Y');
    if (!eject) return false;
    job.ejectAtEnd = *eject;
    if (!job.continuePrevious && !askNewPrinting()) return false;

    const std::optional<bool> whole = askYesOrNo(PRINT_WHOLE_QUESTION, 'Y');
    if (!whole) return false;
    if (!*whole && !narrowToMarkedPart()) return false;

    std::fill(std::begin(job.pageAdjustments), std::end(job.pageAdjustments), int8_t{0});
    job.pageIndex = 1;
    const std::optional<bool> review = askYesOrNo(REVIEW_QUESTION, 'N');
    if (!review) return false;
    if (*review && reviewPageBreaks()) return false;

    for (;;) {
        if (!askDestination()) return false;
        if (printCopies()) return false;
        const std::optional<bool> again = askYesOrNo(PRINT_AGAIN_QUESTION, 'N');
        if (!again || !*again) return true;
        if (job.ejectAtEnd) job.pageNumber = job.savedPageNumber;
    }
}

}  // namespace

void printCommand() {
    takeSettingsCopy();
    const uint16_t cursor = doc.cursor;
    const uint16_t scrollTop = layout.scrollTop;
    showScriptAtTop(PRINT_TITLE);
    if (doc.textEnd <= doc.textStart) {
        (void)showError(NOTHING_TO_PRINT_ERROR);
    } else {
        (void)runDialog();
    }
    if (currentHandle != NO_HANDLE && job.destination == TO_DISK) abandonFile();
    endScreenPreview();
    finishPrinterOutput();
    restoreDocument();
    switchToScreenWidth();
    job.destination = TO_PRINTER;
    doc.cursor = cursor;
    layout.scrollTop = scrollTop;
    locateCursor(doc.cursor);
    screenState.windowLeft = TEXT_LEFT_COLUMN;
    attrNormal();
    drawTextFrame();
    redrawWindow();
    restoreSettingsCopy();
    finishMenuFunction();
}
