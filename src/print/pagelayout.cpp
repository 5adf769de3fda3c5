// The page layout: one copy of the document walked byte by byte, lines
// begun and ended with their margins, pages started and finished with their
// header, footer and page numbers.
#include <cstdio>
#include <cstring>

#include "document/buffer.h"
#include "document/layout.h"
#include "files/documentfiles.h"
#include "platform/printer.h"
#include "print/output.h"
#include "print/print_scripts.h"
#include "print/printjob.h"
#include "screen/keyboard.h"
#include "screen/output.h"
#include "settings/settings.h"

PrintJob printJob;

namespace {

PrintJob& job = printJob;
DocumentBuffer& doc = documentBuffer;

// Line numbers stand in the last 6 columns of the left margin.
constexpr uint8_t LINE_NUMBER_MARGIN = 6;
// Below this the bottom margin has no room for the footer line.
constexpr uint8_t FOOTER_MIN_MARGIN = 6;
// Up to this the top margin has no room for the header line.
constexpr uint8_t HEADER_MAX_MARGIN = 4;
constexpr uint8_t PAGE_EJECT = 0x0C;  // form feed
constexpr uint8_t HEAD_BACK = 0x08;   // backspace
// The carriage a head-return by spaces wraps around.
constexpr uint8_t CARRIAGE_COLUMNS = 80;

bool toPrinter() { return job.destination == TO_PRINTER; }

void sendSpaces(int count) {
    for (int i = 0; i < count; ++i) (void)emitChar(' ');
}

void sendText(const char* text) {
    for (; *text; ++text) (void)emitChar(static_cast<uint8_t>(*text));
}

// A line end on the page: it uses one of the page's lines.
void lineEnds(int count) {
    for (int i = 0; i < count; ++i) {
        emitLineEnd();
        ++job.linesOnPage;
    }
}

void clearLineImage() {
    std::memset(job.lineImage.attribute, IMAGE_PLAIN, LINE_IMAGE_COLUMNS);
    std::memset(job.lineImage.character, ' ', LINE_IMAGE_COLUMNS);
    job.lineHasAttributes = false;
}

int printWidth() { return settings.printLineWidth; }

int textAreaBottom() { return settings.pageLength - settings.bottomMargin - job.currentSpacing; }

// ---- header and footer lines ----

enum Align : uint8_t { LEFT, CENTRE, RIGHT };

Align alignOf(uint8_t choice, uint8_t leftChoice) {
    const unsigned index = static_cast<unsigned>(choice - leftChoice);
    return index <= RIGHT ? static_cast<Align>(index) : LEFT;
}

Align pageNumberAlign() {
    if (settings.pageNumberAlign == Choice::PAGE_ALIGN_ALTERNATE) return job.pageNumber % 2 ? RIGHT : LEFT;
    return alignOf(settings.pageNumberAlign, Choice::PAGE_ALIGN_LEFT);
}

void sendPageNumber() {
    char field[16];
    const unsigned n = job.pageNumber;
    if (settings.pageNumberStyle == Choice::PAGE_STYLE_WORD)
        std::snprintf(field, sizeof field, "Page %u", n);
    else if (settings.pageNumberStyle == Choice::PAGE_STYLE_NUMBER)
        std::snprintf(field, sizeof field, "%u     ", n);
    else
        std::snprintf(field, sizeof field, "- %u - ", n);
    sendText(field);
}

// The header or footer text T, with the page number N when it belongs on
// this line; W is the print line width. Negative counts send nothing.
void sendTitleLine(const uint8_t* text, uint8_t length, Align textAlign, bool numberHere) {
    const int w = printWidth();
    const int len = length > HEADER_MAX ? static_cast<int>(HEADER_MAX) : length;
    auto sendT = [&] {
        for (int i = 0; i < len; ++i) (void)emitChar(text[i]);
    };
    if (!numberHere) {
        if (textAlign == CENTRE) sendSpaces((w - len) / 2);
        if (textAlign == RIGHT) sendSpaces(w - len);
        sendT();
        return;
    }
    const Align p = pageNumberAlign();
    if (len == 0) {
        if (p == CENTRE) sendSpaces((w - 4) / 2);
        if (p == RIGHT) sendSpaces(w - 9);
        sendPageNumber();
        return;
    }
    switch (textAlign) {
        case LEFT:
            sendT();
            if (p == RIGHT) {
                sendSpaces(w - len - 9);
                sendPageNumber();
            }
            return;
        case RIGHT:
            if (p == LEFT) {
                sendPageNumber();
                sendSpaces(w - len - 8);
            } else {
                sendSpaces(w - len);
            }
            sendT();
            return;
        case CENTRE:
            if (p == LEFT) {
                sendPageNumber();
                sendSpaces((w - len - 12) / 2);
                sendT();
            } else {
                sendSpaces((w - len) / 2);
                sendT();
                if (p == RIGHT) {
                    sendSpaces((w - len - 16) / 2);
                    sendPageNumber();
                }
            }
            return;
    }
}

void sendHeaderLine() {
    sendTitleLine(job.headerText, job.headerLength, alignOf(settings.headerAlign, Choice::HEADER_LEFT),
                  settings.pageNumberPlace == Choice::PAGE_NUMBER_TOP);
}

void sendFooterLine() {
    sendTitleLine(job.footerText, job.footerLength, alignOf(settings.footerAlign, Choice::FOOTER_LEFT),
                  settings.pageNumberPlace == Choice::PAGE_NUMBER_BOTTOM);
}

// ---- lines ----

void beginLine() {
    job.lineBegun = true;
    const int indent = job.currentLeftMargin - job.baseLeftMargin;
    job.lineColumn = static_cast<uint8_t>(indent);
    if (job.suppressFormatting || (job.numberLines && job.lineNumberShown)) {
        sendSpaces(indent);
        return;
    }
    if (job.numberLines && job.baseLeftMargin >= LINE_NUMBER_MARGIN) {
        sendSpaces(job.baseLeftMargin - LINE_NUMBER_MARGIN);
        ++job.lineNumber;
        char number[8];
        std::snprintf(number, sizeof number, "%3u", static_cast<unsigned>(job.lineNumber));
        sendText(number);
        job.lineNumberShown = true;
        sendSpaces(indent + 3);
        return;
    }
    sendSpaces(job.currentLeftMargin);
}

// Back to the start of the line after count columns of it: a carriage
// return where it does not feed the paper, else backspaces, or spaces that
// run the head round an 80-column carriage.
void headBack(int count) {
    if (settings.printerAutoLineFeed != Choice::AUTO_LINE_FEED_YES) {
        (void)emitChar(CARRIAGE_RETURN);
        return;
    }
    const int used = count + job.baseLeftMargin;
    if (settings.printerCanBackspace == Choice::BACKSPACE_YES) {
        for (int i = 0; i < used; ++i) (void)emitChar(HEAD_BACK);
    } else {
        sendSpaces(CARRIAGE_COLUMNS - used);
    }
}

bool boldAndUnderline(uint8_t attribute) {
    return attribute != IMAGE_PLAIN && attribute != IMAGE_UNDERLINE && !(attribute & IMAGE_BOLD_BIT);
}

// The line again over itself: underscores under underlined columns, bold
// characters a second time; bold and underlined ones take a third pass.
void overstrike() {
    const int columns = printWidth() < static_cast<int>(LINE_IMAGE_COLUMNS) ? printWidth() : LINE_IMAGE_COLUMNS;
    headBack(job.lineColumn);
    sendSpaces(job.baseLeftMargin);
    bool underlinePass = false;
    for (int c = 0; c < columns; ++c) {
        const uint8_t a = job.lineImage.attribute[c];
        if (a == IMAGE_PLAIN)
            (void)emitChar(' ');
        else if (a == IMAGE_UNDERLINE)
            (void)emitChar('_');
        else
            (void)emitChar(job.lineImage.character[c]);
        if (boldAndUnderline(a)) underlinePass = true;
    }
    if (!underlinePass) return;
    headBack(printWidth());
    sendSpaces(job.baseLeftMargin);
    for (int c = 0; c < columns; ++c) (void)emitChar(boldAndUnderline(job.lineImage.attribute[c]) ? '_' : ' ');
}

void endLine() {
    if (toPrinter() && job.lineHasAttributes) overstrike();
    lineEnds(job.currentSpacing);
    job.lineNumberShown = false;
    job.lineColumn = 0;
    clearLineImage();
    job.lineBegun = false;
}

void recordInImage(uint8_t b) {
    if (job.lineColumn >= LINE_IMAGE_COLUMNS) return;
    uint8_t attribute = IMAGE_PLAIN;
    const uint8_t state = job.printAttributeState;
    if (state != PRINT_PLAIN) {
        job.lineHasAttributes = true;
        if (state == PRINT_UNDERLINE) {
            attribute = IMAGE_UNDERLINE;
        } else {
            attribute = static_cast<uint8_t>((b | IMAGE_BOLD_BIT) & state);
            // Bold and underlined Ç or ü would read as plain or underline.
            if (attribute <= IMAGE_UNDERLINE) attribute = PRINT_BOLD_UNDERLINE;
        }
    }
    job.lineImage.attribute[job.lineColumn] = attribute;
    job.lineImage.character[job.lineColumn] = b;
}

// ---- the walk ----

bool walkStopped() { return escPressed() || job.outputFailed || job.pageEndFound; }

// The review looks for the end of one page: where the next one starts.
void notePageEnd(uint16_t nextStart, bool forced) {
    if (!job.walking || job.stopAtPageEnd == 0 || job.pageIndex != job.stopAtPageEnd) return;
    job.pageEndFound = true;
    job.pageEndPosition = nextStart;
    job.pageEndForced = forced;
    job.pageEndSpacing = job.currentSpacing;
}

// A line starting at pos opens with a new-page code (among its paragraph codes).
bool beginsWithPageCode(uint16_t pos) {
    for (uint16_t p = pos; p < doc.textEnd; ++p) {
        const uint8_t b = doc.bytes[p];
        if (b == PAGE_CODE) return true;
        if (!isFormatCode(b) || b == PRINTER_CODE_START) return false;
    }
    return false;
}

// The end of the line at p (a line end, or a character where an overlong
// line is cut). False when the walk ends with it.
bool endLineAt(uint16_t p) {
    endLine();
    job.freshPage = false;
    if (p + 1 >= doc.textEnd) return false;
    const int adjustment = job.pageAdjustments[job.pageIndex % PAGE_ADJUSTMENT_COUNT];
    if (job.linesOnPage <= adjustment + textAreaBottom()) {
        beginLine();
        return true;
    }
    if (adjustment != 0) beginLine();
    notePageEnd(static_cast<uint16_t>(p + 1), beginsWithPageCode(static_cast<uint16_t>(p + 1)));
    if (job.pageEndFound) return false;
    newPage();
    job.freshPage = true;
    return true;
}

void formatCode(uint16_t p, uint8_t b) {
    uint8_t& state = job.printAttributeState;
    switch (b) {
        case QUOTE_CODE:
            job.currentSpacing = 1;
            [[fallthrough]];
        case MARGIN_CODE:
        case INDENT_CODE:
            job.currentLeftMargin = static_cast<uint8_t>(job.currentLeftMargin + INDENT_STEP);
            job.lineColumn = static_cast<uint8_t>(job.lineColumn + INDENT_STEP);
            sendSpaces(INDENT_STEP);
            break;
        case CENTER_CODE: {
            const int spare = printWidth() - measureCentredParagraph(p);
            if (spare >= 0) {
                job.lineColumn = static_cast<uint8_t>(job.lineColumn + spare / 2);
                sendSpaces(spare / 2);
            }
            break;
        }
        case PAGE_CODE:
            // A page that a natural break has just begun is the new page
            // already: a second page end would leave it blank.
            if (job.freshPage) {
                job.freshPage = false;
                break;
            }
            notePageEnd(p, true);
            if (!job.pageEndFound) newPage();
            break;
        case UNDERLINE_ON: state = state == PRINT_PLAIN ? PRINT_UNDERLINE : PRINT_BOLD_UNDERLINE; break;
        case BOLD_ON: state = state == PRINT_PLAIN ? PRINT_BOLD : PRINT_BOLD_UNDERLINE; break;
        case UNDERLINE_OFF: state = state == PRINT_BOLD_UNDERLINE ? PRINT_BOLD : PRINT_PLAIN; break;
        case BOLD_OFF: state = state == PRINT_BOLD_UNDERLINE ? PRINT_UNDERLINE : PRINT_PLAIN; break;
        case PRINTER_CODE_START: job.inPrinterCodeStretch = true; break;
        case PRINTER_CODE_END: job.inPrinterCodeStretch = false; break;
        default: break;
    }
}

// "[" with one to three digits and "]" at p, worth at most 255: the byte it
// stands for and the position of its "]".
bool bracketCode(uint16_t p, uint8_t& value, uint16_t& last) {
    if (doc.bytes[p] != '[') return false;
    unsigned number = 0;
    int digits = 0;
    uint16_t q = static_cast<uint16_t>(p + 1);
    while (q < doc.textEnd && digits < 3 && doc.bytes[q] >= '0' && doc.bytes[q] <= '9') {
        number = number * 10 + (doc.bytes[q] - '0');
        ++digits;
        ++q;
    }
    if (digits == 0 || number > 0xFF || q >= doc.textEnd || doc.bytes[q] != ']') return false;
    value = static_cast<uint8_t>(number);
    last = q;
    return true;
}

// A character of the text at p; gives the last position it used.
uint16_t printCharacter(uint16_t p) {
    uint8_t b = doc.bytes[p];
    job.previousByte = b;
    job.freshPage = false;
    if (job.inPrinterCodeStretch) {
        // Raw codes take no columns and have no place in the line image.
        uint8_t value = 0;
        uint16_t last = p;
        if (bracketCode(p, value, last)) {
            b = value;
            p = last;
        }
        if (emitChar(b)) handleOutputError();
        return p;
    }
    recordInImage(b);
    if (emitChar(b)) {
        handleOutputError();
        return p;
    }
    job.lineColumn = static_cast<uint8_t>(job.lineColumn + 1);
    if (job.lineColumn + 2 < printWidth() || p + 1 >= doc.textEnd) return p;
    const uint8_t next = doc.bytes[p + 1];
    if (isLineEnd(next) || isFormatCode(next)) return p;
    // Too long a line is cut here; a space that follows is printed.
    (void)endLineAt(p);
    return p;
}

void walkText() {
    job.walking = true;
    for (uint16_t p = doc.textStart; p < doc.textEnd && !walkStopped(); ++p) {
        const uint8_t b = doc.bytes[p];
        if (isLineEnd(b)) {
            if (b == PARA_END) {
                job.currentSpacing = job.baseSpacing;
                job.currentLeftMargin = job.baseLeftMargin;
            }
            job.previousByte = b;
            if (!endLineAt(p)) break;
        } else if (isFormatCode(b)) {
            formatCode(p, b);
        } else if (b == ' ' && job.previousByte == SOFT_BREAK) {
            // A wrapped line never starts with spaces.
        } else {
            p = printCharacter(p);
        }
    }
    job.walking = false;
}

}  // namespace

bool escPressed() { return lastKey == KEY_ESC; }

void prepareMargins() {
    Settings& s = settings;
    while (s.topMargin + MIN_BODY_LINES + s.bottomMargin > s.pageLength && (s.topMargin || s.bottomMargin)) {
        if (s.topMargin > s.bottomMargin)
            --s.topMargin;
        else
            --s.bottomMargin;
    }
}

void startPage() {
    if (!job.suppressFormatting) {
        const uint8_t top = settings.topMargin;
        if (top <= HEADER_MAX_MARGIN) {
            lineEnds(top);
        } else {
            lineEnds(top - HEADER_MAX_MARGIN);
            if (job.pageNumber != 1) {
                sendSpaces(job.baseLeftMargin);
                sendHeaderLine();
            }
            lineEnds(HEADER_MAX_MARGIN);
        }
    }
    job.lineNumber = 0;
    job.lineNumberShown = false;
    beginLine();
}

void finishPage() {
    if (escPressed()) job.numberLines = false;
    if (!job.suppressFormatting) {
        while (job.linesOnPage <= textAreaBottom()) {
            if (!toPrinter() && escPressed()) return;
            if (job.lineColumn == 0) beginLine();
            endLine();
        }
        if (settings.bottomMargin >= FOOTER_MIN_MARGIN) {
            lineEnds(settings.pageLength - settings.bottomMargin - job.linesOnPage + 3);
            sendSpaces(job.baseLeftMargin);
            if (!escPressed()) sendFooterLine();
        }
        if (settings.printerHasFormFeed == Choice::FORM_FEED_YES && toPrinter()) {
            if (job.linesOnPage < settings.pageLength) (void)emitChar(PAGE_EJECT);
        } else {
            lineEnds(settings.pageLength - job.linesOnPage);
        }
    }
    job.linesOnPage = 0;
    ++job.pageNumber;
    ++job.pageIndex;
}

void newPage() {
    finishPage();
    if (escPressed()) return;
    if (settings.pauseBetweenPages == Choice::PAUSE_YES && toPrinter() && !printerTakesJobs()) {
        const uint8_t row = screenState.outputRow, column = screenState.outputColumn;
        beep();
        (void)checkPrinterReady(NEXT_SHEET_PROMPT);
        gotoRowCol(row, column);
        if (escPressed()) return;
    }
    startPage();
}

void printCopy() {
    clearLineImage();
    job.inPrinterCodeStretch = false;
    job.printAttributeState = PRINT_PLAIN;
    job.lineNumberShown = false;
    job.baseSpacing = job.currentSpacing = settings.lineSpacing;
    job.baseLeftMargin = job.currentLeftMargin = settings.leftMargin;
    job.previousByte = 0;
    job.lineColumn = 0;
    job.lineBegun = false;
    job.freshPage = false;
    job.outputFailed = false;
    job.pageEndFound = false;
    if (job.linesOnPage >= 2) {
        // Paper left inside a page by the last print.
        if (textAreaBottom() < job.linesOnPage)
            newPage();
        else
            beginLine();
    } else {
        startPage();
    }
    job.pageIndex = 1;
    if (!escPressed()) walkText();
    // A copy that ends inside a paragraph (a quote, an indent) leaves the
    // rest of the page, and its own last line end, to the base values.
    job.currentSpacing = job.baseSpacing;
    job.currentLeftMargin = job.baseLeftMargin;
}

void endOpenLine() {
    if (job.lineBegun) endLine();
}

void switchToPrintWidth() {
    layout.printLayout = true;
    layout.printLineWidth = settings.printLineWidth;
    layout.indentStep = INDENT_STEP;
    rebreakAll();
    textSaved = false;
    trackedPositions.eraseLength = 0;  // printing ends what Unerase could put back
}

void switchToScreenWidth() {
    layout.printLayout = false;
    rebreakAll();
}

void resetPrint() {
    printJob = PrintJob{};
    host::resetPrinterPorts();
}
