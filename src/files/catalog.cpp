/*
 * Reads the documents directory into one table in batches of up to 200 files, sorts each batch,
 * and then shows it in pages of 50 or prints it. fillCatalogTable sets entryCount and
 * listComplete. showCatalogPage turns them into the slots of a page, and nextPage moves pageFirst
 * on until the batch is used up and the caller fills the table again. Picking, viewing and
 * printing share the one table and the one state record, so their uses must not overlap. The first
 * fill of a use starts a new search and later fills continue it.
 */
#include "files/catalog.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "document/layout.h"
#include "menu/disk_usage.h"
#include "menu/handlers.h"
#include "menu/menu.h"
#include "menu/prompts.h"
#include "print/output.h"
#include "print/print_scripts.h"
#include "print/printjob.h"
#include "screen/output.h"
#include "screen/script.h"
#include "screen/scripts.h"

// Holds one batch only: the next fill overwrites it, so an index into it is good only until then.
CatalogTable catalogTable;
CatalogState catalog;

// ---- the catalog's scripts ----
namespace {

// Slot 50 of a full page: where Enter leads on to the next page.
constexpr auto MORE_FILES_LABEL =
    scriptBytes(OP_BOLD, PH_MORE, PH_FILES, OP_LITERAL, "...", OP_SPACES, 8, OP_BOLD, OP_END);
// drawSlot pads neither the marker nor a file's text, so both must be 22 columns wide for the
// highlight to cover the same area and for a redraw to replace it fully.
static_assert(measureScript(MORE_FILES_LABEL).column == SLOT_TEXT_WIDTH, "the marker fills a slot");

constexpr auto CATALOG_PICK_PROMPT =
    scriptBytes(PH_USE, PH_ARROW_KEYS, PH_TO, OP_LITERAL, "HIGHLIGHT ", OP_TOKEN, PH_THE, PH_FILE, PH_COMMA,
                PH_THEN_PRESS, PH_ENTER_KEY, PH_OR, PH_ESC, PH_TO, OP_LITERAL, "CANCEL ", OP_TOKEN, PH_MARK_CLEAR_END);
constexpr auto REST_OF_CATALOG_PROMPT =
    scriptBytes(OP_LITERAL, "REST ", OP_TOKEN, PH_OF, PH_THE, PH_CATALOG, PH_COLON, PH_PRESS, PH_ENTER_KEY, PH_TO,
                PH_SEE, OP_LITERAL, "IT ", OP_TOKEN, PH_COMMA, PH_ESC, PH_TO, PH_CONTINUE, PH_MARK_CLEAR_END);
constexpr auto NO_DOCUMENTS_ERROR =
    scriptBytes(PH_NO, OP_LITERAL, "DOCUMENTS ", OP_TOKEN, PH_FOUND, PH_PERIOD_MARK_END);

constexpr auto PRINT_CATALOG_TITLE =
    scriptBytes(OP_INVERSE, PH_EMPTY, PH_PRINT, OP_LITERAL, "CATALOG", OP_TOKEN, PH_EMPTY, OP_INVERSE, PH_EMPTY,
                PH_PRESS, PH_ESC, PH_TO, PH_LEAVE, scriptparts::CLEAR_TWO_ROWS, OP_END);

// MORE_FILES_LABEL is entered at row 20, column 58 because drawSlot puts slot 50 there: 4 + 50 / 3
// = 20 and 29 * (50 % 3) = 58. A change to the slot layout has to be carried over here.
constexpr MessageTableEntry CATALOG_SCRIPTS[] = {
    {"PRINT_CATALOG_TITLE", PRINT_CATALOG_TITLE, 0, 0, 1, 0},
    {"MORE_FILES_LABEL", MORE_FILES_LABEL, 20, 58, 20, 0},
    {"CATALOG_PICK_PROMPT", CATALOG_PICK_PROMPT, 2, 0, 2, ROLE_SETS_MARK},
    {"REST_OF_CATALOG_PROMPT", REST_OF_CATALOG_PROMPT, 2, 0, 2, ROLE_SETS_MARK},
    {"NO_DOCUMENTS_ERROR", NO_DOCUMENTS_ERROR, 2, 0, 2, ROLE_SETS_MARK | ROLE_ERROR},
};
static_assert(firstBrokenScript(CATALOG_SCRIPTS) == -1, "a catalog script breaks the table's rules");

// Dates DOS stores for files it knows no date of.
constexpr uint16_t NO_DATE = 0x0000;
constexpr uint16_t FIRST_DOS_DATE = 0x0021;  // 1 January 1980

// Keeps the last two digits and writes no terminator: 105, which formatSlotText passes for the
// year 2005, becomes "05".
void putTwoDigits(char* out, unsigned value) {
    out[0] = static_cast<char>('0' + value / 10 % 10);
    out[1] = static_cast<char>('0' + value % 10);
}

// Slot 50 never shows a file. On a page of 51 slots it is the marker even when the table has an
// entry at that place; that entry comes first on the next page.
bool isMoreSlot(uint8_t slot) { return catalog.pageSlots == PAGE_SLOTS && slot == MORE_SLOT; }

uint8_t slotRow(uint8_t slot) { return static_cast<uint8_t>(CATALOG_FIRST_ROW + slot / SLOTS_PER_ROW); }

void drawSlot(uint8_t slot, bool highlighted) {
    // Callers may name a slot the page does not have; nothing is drawn then.
    if (slot >= catalog.pageSlots) return;
    gotoRowCol(slotRow(slot), static_cast<uint8_t>(SLOT_WIDTH * (slot % SLOTS_PER_ROW)));
    if (highlighted) inverseOn();
    if (isMoreSlot(slot)) {
        showScriptHere(MORE_FILES_LABEL);
    } else {
        const uint16_t index = static_cast<uint16_t>(catalog.pageFirst + slot);
        if (index < CATALOG_MAX) {
            char text[SLOT_TEXT_WIDTH + 1];
            formatSlotText(catalogTable.entries[index], text);
            for (size_t i = 0; i < SLOT_TEXT_WIDTH; ++i) putChar(static_cast<uint8_t>(text[i]));
        }
    }
    if (highlighted) inverseOff();
}

// Passes the page shown: false when it was the table's last (the search
// goes on with the next batch).
bool nextPage() {
    // With 120 files the count goes 120, 70, 20 over three pages. Exactly 50 left also means the
    // table is used up, since a page shows 50 files.
    if (catalog.entryCount <= PAGE_FILES) {
        catalog.entryCount = 0;
        return false;
    }
    // The two change together, so pageFirst + entryCount stays the number of entries that were
    // filled in.
    catalog.entryCount = static_cast<uint16_t>(catalog.entryCount - PAGE_FILES);
    catalog.pageFirst = static_cast<uint16_t>(catalog.pageFirst + PAGE_FILES);
    return true;
}

enum class SlotChoice : uint8_t { FILE, MORE, ESC };

// The highlight on the current slot until Enter or Esc.
SlotChoice chooseSlot() {
    for (;;) {
        drawSlot(catalog.currentSlot, true);
        const KeyCode key = waitKey();
        if (key == KEY_ESC) return SlotChoice::ESC;
        if (key == KEY_ENTER) return isMoreSlot(catalog.currentSlot) ? SlotChoice::MORE : SlotChoice::FILE;
        const SlotMove move = moveSlot(key, catalog.currentSlot, catalog.pageSlots);
        if (move.moved) {
            // The old slot is drawn plain while currentSlot still names it; the loop then
            // highlights the new one.
            drawSlot(catalog.currentSlot, false);
            catalog.currentSlot = move.slot;
        } else if (move.beeps) {
            beep();
        }
    }
}

// Enter for the next page, Esc to stop; other keys beep.
bool askForNextPage() {
    showPrompt(REST_OF_CATALOG_PROMPT);
    // The marker exists only on a page of 51 slots, so this is called only after a full page. The
    // highlight is not taken off again, as the next page is drawn anew.
    catalog.currentSlot = MORE_SLOT;
    drawSlot(MORE_SLOT, true);
    for (;;) {
        const KeyCode key = waitKey();
        if (key == KEY_ENTER) return true;
        if (key == KEY_ESC) return false;
        beep();
    }
}

}  // namespace

// ---- the table ----

CatalogEntry catalogEntryFor(const char* foundName, uint16_t date) {
    CatalogEntry entry;
    // The blanks keep short names in fixed columns and take part in the sorting: "README.TXT"
    // becomes "README" with two blanks, then "TXT".
    std::memset(entry.name, ' ', sizeof entry.name);
    std::memset(entry.extension, ' ', sizeof entry.extension);
    entry.date[0] = static_cast<uint8_t>(date & 0xFF);
    entry.date[1] = static_cast<uint8_t>(date >> 8);
    size_t i = 0;
    // A base name too long for its field is cut, but the scan still runs on to the dot so that the
    // extension is found.
    for (size_t n = 0; i < FILE_NAME_MAX && foundName[i] != '\0' && foundName[i] != '.'; ++i)
        if (n < sizeof entry.name) entry.name[n++] = foundName[i];
    if (i < FILE_NAME_MAX && foundName[i] == '.') {
        ++i;
        for (size_t n = 0; i < FILE_NAME_MAX && foundName[i] != '\0' && n < sizeof entry.extension; ++i)
            entry.extension[n++] = foundName[i];
    }
    return entry;
}

void sortCatalogEntries(CatalogEntry* entries, uint16_t count) {
    // As signed values, bytes from 0x80 up are negative and sort before letters and digits. The
    // date bytes count only when name and extension are equal, and with the low byte first they do
    // not give the order of time.
    const auto after = [](const CatalogEntry& a, const CatalogEntry& b) {
        const auto* x = reinterpret_cast<const int8_t*>(&a);
        const auto* y = reinterpret_cast<const int8_t*>(&b);
        for (size_t i = 0; i < sizeof(CatalogEntry); ++i)
            if (x[i] != y[i]) return x[i] > y[i];
        return false;
    };
    // Neighbours are exchanged until a pass changes nothing, so a table already in order takes one
    // pass. The comparison must stay strict: exchanging equal entries would keep the loop going
    // for ever.
    for (bool exchanged = true; exchanged;) {
        exchanged = false;
        for (uint16_t i = 1; i < count; ++i) {
            if (!after(entries[i - 1], entries[i])) continue;
            const CatalogEntry held = entries[i - 1];
            entries[i - 1] = entries[i];
            entries[i] = held;
            exchanged = true;
        }
    }
}

CatalogFill fillCatalogTable(bool continueSearch) {
    catalog.entryCount = 0;
    catalog.listComplete = false;
    bool found = false;
    if (continueSearch) {
        // Goes on with the search the previous fill left off, without choosing the directory
        // again, so no other file search may come between two batches.
        found = findNextFile();
    } else {
        if (!goToDocumentDirectory()) return CatalogFill::FAILED;
        found = findFirstFile(CATALOG_PATTERN);
    }
    while (found) {
        catalogTable.entries[catalog.entryCount] = catalogEntryFor(findArea.fileName, findArea.date());
        ++catalog.entryCount;
        // A full table stops before the search sees the directory's end, so
        // the next batch starts with the next file.
        if (catalog.entryCount == CATALOG_MAX) break;
        found = findNextFile();
    }
    // Either the first search or a later one found nothing more. Only the no-more-files code means
    // the directory's end; with another code the batch is given up, even if entries were already
    // read.
    if (!found) {
        if (fileError != DOS_ERR_NO_MORE_FILES) return CatalogFill::FAILED;
        catalog.listComplete = true;
        if (catalog.entryCount == 0) return CatalogFill::EMPTY;
    }
    sortCatalogEntries(catalogTable.entries, catalog.entryCount);
    return CatalogFill::FILLED;
}

// ---- the page ----

void formatSlotText(const CatalogEntry& entry, char (&out)[SLOT_TEXT_WIDTH + 1]) {
    std::memset(out, ' ', SLOT_TEXT_WIDTH);
    out[SLOT_TEXT_WIDTH] = '\0';
    std::memcpy(out, entry.name, sizeof entry.name);
    std::memcpy(out + 9, entry.extension, sizeof entry.extension);
    // The text has the name at 0, the extension at 9 and the date at 14. A file without a usable
    // date returns here with blanks already in place.
    const uint16_t date = entry.packedDate();
    if (date == NO_DATE || date == FIRST_DOS_DATE) return;
    char* d = out + 14;
    // 0x0E6F, for example, has month 3, day 15 and year 7, and gives "03/15/87".
    putTwoDigits(d, date >> 5 & 0x0F);
    d[2] = '/';
    putTwoDigits(d + 3, date & 0x1F);
    d[5] = '/';
    putTwoDigits(d + 6, 80u + (date >> 9));
}

void catalogEntryName(const CatalogEntry& entry, FileNameBuffer& out) {
    size_t at = 0;
    for (char c : entry.name)
        if (c != ' ') out.text[at++] = c;
    // The extension's length is needed first, because the dot is written only when something
    // follows it. With the terminator the name takes at most 13 bytes.
    size_t extension = 0;
    for (char c : entry.extension)
        if (c != ' ') ++extension;
    if (extension != 0) {
        out.text[at++] = '.';
        for (char c : entry.extension)
            if (c != ' ') out.text[at++] = c;
    }
    out.text[at] = '\0';
}

void showCatalogPage() {
    // 51 files left, or a batch that stopped at 200, give a full page with the marker. Exactly 50
    // left in a complete list give 50 slots and no marker.
    catalog.pageSlots = catalog.entryCount >= PAGE_SLOTS || !catalog.listComplete
                            ? PAGE_SLOTS
                            : static_cast<uint8_t>(catalog.entryCount);
    attrNormal();
    clearRegion(CATALOG_FIRST_ROW, 0, FRAME_BOTTOM_ROW, LAST_COLUMN);
    gotoRowCol(CATALOG_RULE_ROW, 0);
    for (int i = 0; i <= LAST_COLUMN; ++i) putChar(CH_HORIZONTAL);
    for (uint8_t slot = 0; slot < catalog.pageSlots; ++slot) drawSlot(slot, false);
    // The disk note goes right below the last slot row: row 21 under a full page, row 4 when there
    // are no slots.
    catalog.lastRowUsed = catalog.pageSlots == 0 ? CATALOG_RULE_ROW : slotRow(static_cast<uint8_t>(catalog.pageSlots - 1));
    showDiskUsage(static_cast<uint8_t>(catalog.lastRowUsed + 1));
}

SlotMove moveSlot(KeyCode key, uint8_t slot, uint8_t slots) {
    // The target is used only when the move is possible, so a value such as slot - 1 at slot 0
    // does no harm. Slots must be at least 1 and slot below it.
    const auto to = [slot](bool possible, int target) {
        return possible ? SlotMove{true, true, false, static_cast<uint8_t>(target)} : SlotMove{true, false, true, slot};
    };
    const int column = slot % SLOTS_PER_ROW;
    const int last = slots - 1;
    switch (key) {
        case KEY_LEFT: return to(column != 0, slot - 1);
        case KEY_RIGHT: return to(column != SLOTS_PER_ROW - 1 && slot < last, slot + 1);
        case KEY_UP: return to(slot >= SLOTS_PER_ROW, slot - SLOTS_PER_ROW);
        case KEY_DOWN: return to(slot + SLOTS_PER_ROW < slots, slot + SLOTS_PER_ROW);
        case KEY_HOME: return to(column != 0, slot - column);
        case KEY_END: {
            // The last row may be short: with 50 slots, End on slot 48 goes to 49.
            const int rowEnd = std::min(slot - column + SLOTS_PER_ROW - 1, last);
            return to(rowEnd != slot, rowEnd);
        }
        case KEY_PGUP: return to(slot >= SLOTS_PER_ROW, column);
        case KEY_PGDN: {
            // Steps down whole rows to stay in the column: with 50 slots, PgDn goes from 1 to 49
            // but from 2 only to 47, as 50 is off the page.
            int bottom = slot;
            while (bottom + SLOTS_PER_ROW < slots) bottom += SLOTS_PER_ROW;
            return to(bottom != slot, bottom);
        }
        case KEY_CTRL_HOME: return to(slot != 0, 0);
        case KEY_CTRL_END: return to(slot != last, last);
        case KEY_CTRL_LEFT:
        case KEY_CTRL_RIGHT: return SlotMove{true, false, false, slot};
        default: return SlotMove{false, false, true, slot};
    }
}

// ---- the two uses ----

CatalogPick pickFromCatalog(FileNameBuffer& buffer) {
    catalog.mode = CatalogMode::PICKING;
    showPrompt(CATALOG_PICK_PROMPT);
    for (bool continueSearch = false;; continueSearch = true) {
        const CatalogFill fill = fillCatalogTable(continueSearch);
        if (fill != CatalogFill::FILLED) {
            (void)showError(fill == CatalogFill::EMPTY ? DisplayScript(NO_DOCUMENTS_ERROR) : DisplayScript(DISK_ERROR));
            // Esc at the message cancels the choice; any other key lets the caller ask its
            // question again.
            return lastKey == KEY_ESC ? CatalogPick::CANCELLED : CatalogPick::RETRY;
        }
        catalog.pageFirst = 0;
        for (bool more = true; more;) {
            showCatalogPage();
            catalog.currentSlot = 0;
            switch (chooseSlot()) {
                case SlotChoice::ESC: return CatalogPick::CANCELLED;
                case SlotChoice::FILE:
                    // Slot 50 gives MORE, so the slot here is at most 49 and the index at most
                    // 199.
                    catalogEntryName(catalogTable.entries[catalog.pageFirst + catalog.currentSlot], buffer);
                    return CatalogPick::PICKED;
                case SlotChoice::MORE: more = nextPage(); break;
            }
        }
    }
}

void viewCatalog() {
    catalog.mode = CatalogMode::VIEWING;
    for (bool continueSearch = false;; continueSearch = true) {
        const CatalogFill fill = fillCatalogTable(continueSearch);
        // Also reached when a directory ended exactly with a full batch; the last page then simply
        // stays on the screen.
        if (fill == CatalogFill::EMPTY) return;
        if (fill == CatalogFill::FAILED) {
            (void)showError(DISK_ERROR);
            return;
        }
        catalog.pageFirst = 0;
        for (bool more = true; more;) {
            showCatalogPage();
            // A page without the marker is the last, and no key is awaited: Save goes straight on
            // to its name prompt below the title.
            if (catalog.pageSlots < PAGE_SLOTS) return;
            if (!askForNextPage()) return;
            more = nextPage();
        }
    }
}

// Both uses leave their page on the screen, so the caller runs this once it is done with it,
// however the choice ended.
void closeCatalog() {
    drawTextFrame();
    redrawWindow();
}

// ---- the printout ----

CatalogPrintEnd printCatalogTable(const CatalogPrinter& printer, bool formFeed) {
    const auto lineEnds = [&printer](int n) {
        // Line ends report no failure; a device that fails there is noticed only at the next
        // character.
        for (int i = 0; i < n; ++i) printer.emitLineEnd();
    };
    const auto put = [&printer](const char* text, size_t length) {
        for (size_t i = 0; i < length; ++i)
            if (printer.emitChar(static_cast<uint8_t>(text[i]))) return false;
        return true;
    };
    static constexpr char INDENT[PRINT_INDENT + 1] = "    ";
    lineEnds(PRINT_MARGIN_LINES);
    int line = PRINT_MARGIN_LINES;
    CatalogPrintEnd end = CatalogPrintEnd::DONE;
    for (uint16_t next = 0; next < catalog.entryCount && next < CATALOG_MAX;) {
        // Tested once for each row of files, so a stopped printout ends with a whole line and its
        // page is still ejected below.
        if (printer.escPressed()) {
            end = CatalogPrintEnd::STOPPED;
            break;
        }
        for (int k = 0; k < SLOTS_PER_ROW && next < catalog.entryCount && next < CATALOG_MAX; ++k, ++next) {
            char text[SLOT_TEXT_WIDTH + 1];
            formatSlotText(catalogTable.entries[next], text);
            if (!put(INDENT, PRINT_INDENT) || !put(text, SLOT_TEXT_WIDTH)) return CatalogPrintEnd::DEVICE_FAILED;
        }
        printer.emitLineEnd();
        ++line;
        // A full page gets its bottom margin and the next its top margin;
        // not when the list ends here, which would eject a blank page.
        if (line == PRINT_LAST_LINE && next < catalog.entryCount) {
            lineEnds(2 * PRINT_MARGIN_LINES);
            line = PRINT_MARGIN_LINES;
        }
    }
    if (formFeed) {
        if (printer.emitChar(FORM_FEED)) return CatalogPrintEnd::DEVICE_FAILED;
    } else {
        // Fills the sheet up to 66 lines: 7 files make 3 rows, line is then 9 and 57 line ends
        // follow. The next batch therefore starts at the top of a sheet.
        lineEnds(PRINT_PAGE_LINES - line);
    }
    return end;
}

void printCatalogCommand() {
    printJob.destination = TO_PRINTER;
    showScriptAtTop(PRINT_CATALOG_TITLE);
    // On a disk drive the user may have to put the documents disk in first.
    const DisplayScript prompt = documentsDriveLetter() == 'C' ? DisplayScript(PRINTER_READY_PROMPT)
                                                               : DisplayScript(CATALOG_PRINTER_PROMPT);
    // True ends the command before any file is read or printed.
    if (checkPrinterReady(prompt, false)) {
        finishMenuFunction();
        return;
    }
    const CatalogPrinter printer{emitChar, emitLineEnd, escPressed};
    const bool formFeed = settings.printerHasFormFeed == Choice::FORM_FEED_YES;
    for (bool continueSearch = false;; continueSearch = true) {
        const CatalogFill fill = fillCatalogTable(continueSearch);
        if (fill == CatalogFill::FAILED) {
            (void)showError(DISK_ERROR);
            break;
        }
        if (fill == CatalogFill::EMPTY) {
            // After a full batch this only means the directory ended there.
            if (!continueSearch) (void)showError(NO_DOCUMENTS_ERROR);
            break;
        }
        const CatalogPrintEnd end = printCatalogTable(printer, formFeed);
        if (end == CatalogPrintEnd::DEVICE_FAILED) {
            handleOutputError();
            break;
        }
        // A batch that filled the table leaves listComplete false, and the loop goes on with the
        // files after it.
        if (end == CatalogPrintEnd::STOPPED || catalog.listComplete) break;
    }
    // Every way out of the loop comes through here, errors and Esc included, so the printer output
    // is finished before the menu function.
    finishPrinterOutput();
    finishMenuFunction();
}

void resetCatalog() {
    catalog = CatalogState{};
    std::memset(&catalogTable, 0, sizeof catalogTable);
}

MessageTableView catalogScriptTable() { return MessageTableView{CATALOG_SCRIPTS, std::size(CATALOG_SCRIPTS)}; }
