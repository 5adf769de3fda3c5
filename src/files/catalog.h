// The catalog: the files of the documents directory with their dates,
// sorted, three to a row and 50 to a page, above a note of how full the disk
// is. It is the file picker of Retrieve, Delete and Rename, a listing to look
// at before a name is typed in Save, and it can be printed.
//
// The table holds at most 200 files. A directory with more is shown (and
// printed) in batches of 200, each sorted by itself: the directory search
// goes on from where the last batch stopped.
#pragma once
#include <cstddef>
#include <cstdint>

#include "files/fileservices.h"
#include "screen/keyboard.h"

// One file: the name part and the extension padded with spaces, and the DOS
// packed date (bits 9..15 year - 1980, 5..8 month, 0..4 day), low byte
// first. Entries sort by their 13 bytes.
struct CatalogEntry {
    char name[FILE_NAME_BASE_MAX];
    char extension[FILE_NAME_EXT_MAX];
    uint8_t date[2];

    uint16_t packedDate() const { return static_cast<uint16_t>(date[0] | date[1] << 8); }
};
static_assert(sizeof(CatalogEntry) == 13);

constexpr uint16_t CATALOG_MAX = 200;
constexpr uint16_t PAGE_FILES = 50;
constexpr uint8_t PAGE_SLOTS = 51;
constexpr uint8_t MORE_SLOT = 50;  // the slot that leads to the next page
constexpr uint8_t SLOTS_PER_ROW = 3;
constexpr uint8_t SLOT_WIDTH = 29;
// Name, a blank, extension, two blanks, MM/DD/YY.
constexpr uint8_t SLOT_TEXT_WIDTH = 22;
constexpr uint8_t CATALOG_RULE_ROW = 3;
constexpr uint8_t CATALOG_FIRST_ROW = 4;
inline constexpr char CATALOG_PATTERN[] = "*.*";
static_assert(SLOT_WIDTH * (SLOTS_PER_ROW - 1) + SLOT_TEXT_WIDTH == 80, "the third column ends at the screen's edge");
static_assert(CATALOG_FIRST_ROW + (PAGE_SLOTS - 1) / SLOTS_PER_ROW + 1 <= 23, "a full page and its disk note fit");

struct CatalogTable {
    CatalogEntry entries[CATALOG_MAX];
};
static_assert(sizeof(CatalogTable) == 2600);
extern CatalogTable catalogTable;

enum class CatalogMode : uint8_t { PICKING, VIEWING };

struct CatalogState {
    // Entries in the table not yet passed: counted down by 50 as the pages go by.
    uint16_t entryCount = 0;
    // The search reached the end of the directory for this table; false
    // when the table filled up and more files may follow.
    bool listComplete = false;
    uint16_t pageFirst = 0;   // index of the page's first entry
    uint8_t pageSlots = 0;    // slots on the page, at most 51
    uint8_t currentSlot = 0;  // 0..50
    uint8_t lastRowUsed = 0;  // screen row of the last slot drawn
    CatalogMode mode = CatalogMode::PICKING;
};
extern CatalogState catalog;

// ---- the table ----
// The entry of a name as the directory search gives it ("NAME.EXT").
CatalogEntry catalogEntryFor(const char* foundName, uint16_t date);
// Ascending by the 13 bytes, each compared as a signed value; equal entries
// keep their order.
void sortCatalogEntries(CatalogEntry* entries, uint16_t count);

enum class CatalogFill : uint8_t { FILLED, EMPTY, FAILED };
// Fills the table from the documents directory: from the directory's start,
// or (continueSearch) with the files after the last batch. EMPTY when no
// file was found, FAILED on a disk error.
CatalogFill fillCatalogTable(bool continueSearch);

// ---- the page ----
// "NAME     EXT  MM/DD/YY", zero-ended; a date of 0 or 1 January 1980 shows
// as blanks, a year from 2000 on by its last two digits.
void formatSlotText(const CatalogEntry& entry, char (&out)[SLOT_TEXT_WIDTH + 1]);
// The name a user means by an entry: "NAME.EXT", or "NAME" when the
// extension is blank.
void catalogEntryName(const CatalogEntry& entry, FileNameBuffer& out);
// Shows the page of the table that starts at catalog.pageFirst.
void showCatalogPage();

// A movement key on a page of `slots` slots: `known` when the key is one of
// the movement keys; `moved` with the new slot, or not (a beep, except for
// Ctrl-Left and Ctrl-Right, which do nothing).
struct SlotMove {
    bool known;
    bool moved;
    bool beeps;
    uint8_t slot;
};
SlotMove moveSlot(KeyCode key, uint8_t slot, uint8_t slots);

// ---- the two uses ----
enum class CatalogPick : uint8_t { PICKED, CANCELLED, RETRY };
// Lets the user choose a file; PICKED writes its name to buffer. An empty
// or unreadable directory shows its message and gives RETRY, or CANCELLED
// when the user pressed Esc at the message.
CatalogPick pickFromCatalog(FileNameBuffer& buffer);
// Shows the catalog page by page until the last page or Esc, which stay on
// the screen. An empty directory shows nothing.
void viewCatalog();
// The text window drawn again where the catalog covered it.
void closeCatalog();

// ---- the printout ----
// Where the printout goes: the printer's character output (true when the
// device failed) and line ends, and a test for Esc typed at a line's start.
struct CatalogPrinter {
    bool (*emitChar)(uint8_t c);
    void (*emitLineEnd)();
    bool (*escPressed)();
};
constexpr uint8_t PRINT_MARGIN_LINES = 6;
constexpr uint8_t PRINT_LAST_LINE = 60;
constexpr uint8_t PRINT_PAGE_LINES = 66;
constexpr uint8_t PRINT_INDENT = 4;
constexpr uint8_t FORM_FEED = 0x0C;
enum class CatalogPrintEnd : uint8_t { DONE, STOPPED, DEVICE_FAILED };
// printCatalogCommand (menu item 24, in menu/handlers.h) prints the whole
// directory this way on the printer of the settings, batch by batch.
// Prints the table as one or more pages (a new page every 54 lines of
// files) and ejects the last, also when Esc stopped it. A failing device
// ends it at once.
[[nodiscard]] CatalogPrintEnd printCatalogTable(const CatalogPrinter& printer, bool formFeed);

// A fresh program's catalog records.
void resetCatalog();

// The catalog's scripts, for the checks of the message table.
struct MessageTableView;
MessageTableView catalogScriptTable();
