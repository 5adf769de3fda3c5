// Printed pages: the printing state that lasts from one print command to the
// next, and the page layout that turns the document into a stream of
// characters, carriage returns, line feeds and form feeds for emitChar
// (print/output.h). It places the margins, the header and footer lines with
// their page numbers, line numbers, paragraph indents, centred paragraphs,
// forced page breaks, underline and bold by overstriking, and the raw
// printer codes embedded in the text.
#pragma once
#include <cstddef>
#include <cstdint>

#include "files/fileservices.h"

constexpr uint8_t INDENT_STEP = 8;
constexpr size_t LINE_IMAGE_COLUMNS = 128;
constexpr size_t HEADER_MAX = 30;
constexpr uint8_t MIN_BODY_LINES = 6;    // text lines the margins must leave
constexpr uint8_t REVIEW_MIN_LINES = 7;  // text lines (in line spacings) a reviewed page keeps
constexpr size_t PAGE_ADJUSTMENT_COUNT = 256;
constexpr uint8_t HEADER_END = 0xFF;     // ends a header or footer text

// printAttributeState: the values are chosen so that (b | 0x80) AND the
// state gives the line image's attribute for both bold states.
constexpr uint8_t PRINT_PLAIN = 0x00;
constexpr uint8_t PRINT_UNDERLINE = 0x01;
constexpr uint8_t PRINT_BOLD = 0xFF;
constexpr uint8_t PRINT_BOLD_UNDERLINE = 0x7F;

// Line image attributes: 0 plain, 1 underline, otherwise a character value
// (bit 7 set: bold; clear: bold and underline).
constexpr uint8_t IMAGE_PLAIN = 0;
constexpr uint8_t IMAGE_UNDERLINE = 1;
constexpr uint8_t IMAGE_BOLD_BIT = 0x80;

constexpr uint8_t CARRIAGE_RETURN = 0x0D;
constexpr uint8_t LINE_FEED = 0x0A;

enum PrintDestination : char {
    TO_PRINTER = 'P',
    TO_SCREEN = 'S',
    TO_DISK = 'D',
    // The page-break review runs the layout without output to find where
    // the pages end.
    TO_NOWHERE = 'R',
};

struct LineImage {
    uint8_t attribute[LINE_IMAGE_COLUMNS];
    uint8_t character[LINE_IMAGE_COLUMNS];
};

struct PrintJob {
    uint16_t pageNumber = 1;   // printed on the current page
    uint16_t pageIndex = 1;    // 1 for the copy's first page; selects its adjustment
    uint8_t linesOnPage = 0;   // lines used on the current page, top margin included
    uint8_t lineColumn = 0;    // text columns used on the line, from the base left margin
    uint8_t lineNumber = 0;
    bool lineNumberShown = false;
    uint8_t headerText[HEADER_MAX + 1] = {HEADER_END};
    uint8_t headerLength = 0;
    uint8_t footerText[HEADER_MAX + 1] = {HEADER_END};
    uint8_t footerLength = 0;
    // The print dialog's options.
    bool numberLines = false;
    bool ejectAtEnd = true;
    bool suppressFormatting = false;  // disk output only
    bool continuePrevious = false;
    PrintDestination destination = TO_PRINTER;
    uint8_t copies = 1;
    // Taken at the start of a copy, and those of the current paragraph.
    uint8_t baseLeftMargin = 0;
    uint8_t baseSpacing = 1;
    uint8_t currentLeftMargin = 0;
    uint8_t currentSpacing = 1;
    uint8_t printAttributeState = PRINT_PLAIN;
    bool inPrinterCodeStretch = false;
    uint8_t previousByte = 0;
    LineImage lineImage{};
    bool lineHasAttributes = false;
    // Written by the page-break review: a negative entry shortens the page
    // with that index (modulo 256) by that many lines.
    int8_t pageAdjustments[PAGE_ADJUSTMENT_COUNT] = {};
    // The page position before the first copy of a command.
    uint16_t savedPageNumber = 1;
    uint8_t savedLinesOnPage = 0;
    uint8_t savedLineNumber = 0;
    uint16_t carriageReturns = 0;  // in the current copy; drives the screen's pauses
    FileNameBuffer outputFileName{};

    // ---- the walk's own bookkeeping ----
    bool lineBegun = false;       // a line was begun and not ended yet
    bool freshPage = false;       // the page was begun by a natural break and holds no text yet
    bool outputFailed = false;    // a text character could not be sent: the copy ends
    // The review: the page end it is looking for, and what it found.
    uint16_t stopAtPageEnd = 0;   // 0: not looking
    bool pageEndFound = false;
    uint16_t pageEndPosition = 0; // where the next page's text starts
    bool pageEndForced = false;
    uint8_t pageEndSpacing = 1;   // the line spacing of the page's last line
    bool walking = false;         // inside the walk of printCopy
};
extern PrintJob printJob;

// ---- the page layout ----
// Lowers the larger margin (the bottom one on a tie) until the page keeps
// at least MIN_BODY_LINES text lines.
void prepareMargins();
// Prints the document (or the narrowed part) once; returns early on Esc at
// a line end or when a text character cannot be sent.
void printCopy();
void startPage();
void finishPage();
void newPage();
// A line left unfinished at the end of a copy is ended, so that the next
// print goes on at the start of a line.
void endOpenLine();

// The layout for paper (the settings' print line width) or for the screen.
// Both re-wrap the whole text; the first marks it unsaved.
void switchToPrintWidth();
void switchToScreenWidth();

// True when the last key read was Esc: the copy stops.
bool escPressed();

// The page-break review (print/review.cpp); fills pageAdjustments. True
// when the user stopped it with Esc.
[[nodiscard]] bool reviewPageBreaks();

// Puts the printing records back as a fresh program has them and closes
// the printer ports.
void resetPrint();
