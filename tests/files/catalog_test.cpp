// The catalog: entries and their order, the slot text, the slot moves, the
// table filled from a real folder in batches of 200, the pages as the user
// sees them when picking and viewing, and the printout's page layout.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "files/catalog.h"
#include "files/documentfiles_fixture.h"
#include "files/fileservices.h"
#include "menu/handlers.h"
#include "menu/menu.h"
#include "platform/printer.h"
#include "print/printjob.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

// Checks the catalog from its smallest parts up to the whole command. The first cases call the
// entry, slot text and slot move functions directly with fixed values. The next ones put dated
// files in a temporary documents folder, queue keys with type() and then call the picker or
// viewer, which uses up those keys while <snap> records the screen for the checks afterwards. The
// printout cases fill the shared table by hand and catch the output in recording functions, and
// the last ones run the full command with a file as its printer. The table, the settings and the
// recorder's variables are globals, so a case sets what it depends on before it calls.
std::string slotText(const CatalogEntry& e) {
    // One byte more than the slot is wide, for the null that ends the string; the return below
    // reads up to it.
    char text[SLOT_TEXT_WIDTH + 1];
    formatSlotText(e, text);
    return text;
}

std::string nameOf(const CatalogEntry& e) {
    FileNameBuffer name;
    catalogEntryName(e, name);
    return name.text;
}

uint16_t dosDate(int year, unsigned month, unsigned day) {
    // The year since 1980 goes in bits 9 and up, the month in bits 5 to 8, the day in bits 0 to 4.
    // So 1980-01-02 gives 0 | 32 | 2 = 0x0022, and 1980-01-01 gives the 0x0021 used below as "no
    // date". Years before 1980 don't fit.
    return static_cast<uint16_t>((year - 1980) << 9 | month << 5 | day);
}

TEST(CatalogEntries, SortByPaddedNameThenExtension) {
    const char* found[] = {"ABC.TXT", "Z", "ABC", "A.B", "AB", "ABC.T", "MYLONG~1.TXT"};
    std::vector<CatalogEntry> entries;
    // The date is 0 throughout, so the order can come only from the names.
    for (const char* name : found) entries.push_back(catalogEntryFor(name, 0));
    sortCatalogEntries(entries.data(), static_cast<uint16_t>(entries.size()));
    std::vector<std::string> names;
    for (const CatalogEntry& e : entries) names.push_back(nameOf(e));
    // Blanks pad the name, so A.B (name "A") comes first and AB before ABC.
    const std::vector<std::string> expected = {"A.B", "AB", "ABC", "ABC.T", "ABC.TXT", "MYLONG~1.TXT", "Z"};
    EXPECT_EQ(names, expected);
}

TEST(CatalogEntries, SlotTextShowsNameExtensionAndDate) {
    struct Case {
        const char* found;
        uint16_t date;
        const char* text;
    };
    const Case cases[] = {
        {"LETTER.DOC", dosDate(1990, 5, 14), "LETTER   DOC  05/14/90"},
        {"AB", dosDate(1980, 1, 2), "AB            01/02/80"},
        {"NOTES.1", dosDate(1999, 12, 31), "NOTES    1    12/31/99"},
        // From 2000 on the year shows by its last two digits.
        {"NEW.TXT", dosDate(2026, 12, 22), "NEW      TXT  12/22/26"},
        // No date, and the first day DOS knows, which stands for none.
        {"OLD.TXT", 0, "OLD      TXT          "},
        {"OLD.TXT", 0x0021, "OLD      TXT          "},
    };
    for (const Case& c : cases) {
        const CatalogEntry e = catalogEntryFor(c.found, c.date);
        EXPECT_EQ(slotText(e), c.text) << c.found;
        // The name must come back from its padded form as it went in: blanks dropped, and a dot
        // only where there is an extension, so "AB" doesn't become "AB.".
        EXPECT_EQ(nameOf(e), c.found);
    }
}

TEST(CatalogMoves, EachKeyMovesWithinThePageOrRefuses) {
    // Seven slots: rows 0 1 2 / 3 4 5 / 6.
    struct Case {
        KeyCode key;
        uint8_t from;
        int to;  // -1: refused with a beep
    };
    // Targets follow from three slots a row. Page Down keeps to its column: from 1 it stops at 4
    // because slot 7 is empty, and from 4 nothing is left below. End goes to the last filled slot
    // of the row, so it is refused at 6, which is alone in its row.
    const Case cases[] = {
        {KEY_LEFT, 1, 0},      {KEY_LEFT, 3, -1},     {KEY_RIGHT, 4, 5},     {KEY_RIGHT, 5, -1},
        {KEY_RIGHT, 6, -1},    {KEY_UP, 4, 1},        {KEY_UP, 2, -1},       {KEY_DOWN, 3, 6},
        {KEY_DOWN, 4, -1},     {KEY_HOME, 5, 3},      {KEY_HOME, 3, -1},     {KEY_END, 3, 5},
        {KEY_END, 6, -1},      {KEY_PGUP, 6, 0},      {KEY_PGUP, 1, -1},     {KEY_PGDN, 0, 6},
        {KEY_PGDN, 1, 4},      {KEY_PGDN, 4, -1},     {KEY_CTRL_HOME, 5, 0}, {KEY_CTRL_HOME, 0, -1},
        {KEY_CTRL_END, 0, 6},  {KEY_CTRL_END, 6, -1},
    };
    for (const Case& c : cases) {
        const SlotMove m = moveSlot(c.key, c.from, 7);
        // The casts make the trace show numbers; a uint8_t sent to a stream prints as a character.
        SCOPED_TRACE(testing::Message() << "key " << int(c.key) << " from " << int(c.from));
        EXPECT_TRUE(m.known);
        // For the keys in this table, moving and beeping are exact opposites. Ctrl-Left and
        // Ctrl-Right further down are the exception that does neither.
        EXPECT_EQ(m.moved, c.to >= 0);
        EXPECT_EQ(m.beeps, c.to < 0);
        if (c.to >= 0) {
            EXPECT_EQ(m.slot, c.to);
        } else {
            // A refused move must still return a usable slot, the one it started from.
            EXPECT_EQ(m.slot, c.from);
        }
    }
    // Down from the first row fails when the slot below is empty.
    EXPECT_FALSE(moveSlot(KEY_DOWN, 1, 4).moved);
    // With four slots, 0 to 3, slot 3 is below slot 0, while slot 1 would need a slot 4.
    EXPECT_TRUE(moveSlot(KEY_DOWN, 0, 4).moved);
    // Ctrl-Left and Ctrl-Right do nothing, quietly; other keys beep.
    for (KeyCode k : {KEY_CTRL_LEFT, KEY_CTRL_RIGHT}) {
        const SlotMove m = moveSlot(k, 4, 7);
        EXPECT_TRUE(m.known && !m.moved && !m.beeps);
    }
    // A key that isn't a move comes back with known false, which sets it apart from a move key
    // refused at an edge, though both beep.
    const SlotMove other = moveSlot('x', 4, 7);
    EXPECT_FALSE(other.known || other.moved);
    EXPECT_TRUE(other.beeps);
}

// ---- with a real documents folder ----

class Catalog : public testsupport::DocumentFiles {
protected:
    // A file dated at noon UTC, so that its local date is the same day in
    // every time zone from -11 to +11 hours.
    void makeFile(const std::string& hostName, int year, unsigned month, unsigned day,
                  const std::string& bytes = "x") {
        // The file is written before its time is set, since writing would set the time to now.
        writeHostFile(docs / hostName, bytes);
        const sys_days date = std::chrono::year{year} / month / day;
        const sys_seconds noon = date + hours{12};
        // The file clock may count from another epoch and in other units than the system clock, so
        // the time is converted first and then cast to the file system's duration.
        fs::last_write_time(docs / hostName, time_point_cast<fs::file_time_type::duration>(file_clock::from_sys(noon)));
    }
    void makeFiles(int count) {
        for (int i = 0; i < count; ++i) {
            char name[16];
            // The zeros in front make name order the same as number order, so file i is entry i
            // after sorting (up to 999). Calling makeFiles again with a larger count rewrites the
            // earlier files and adds the rest.
            std::snprintf(name, sizeof name, "f%03d.txt", i);
            makeFile(name, 1990, 1, 1);
        }
    }
    // Row r without its trailing blanks.
    std::string shown(const host::ScreenSnapshot& s, int r) const {
        std::string t = s.rowText(r);
        while (!t.empty() && t.back() == ' ') t.pop_back();
        return t;
    }
    static bool shownAs(const host::ScreenSnapshot& s, int r, int c, uint8_t state) {
        // The cells lie row after row in one array. The state is looked up in the attribute table
        // as it is at the time of the check, not as it was when the snapshot was taken.
        return s.cells[r * host::SCREEN_COLUMNS + c].attribute == screenState.attributeTable[state];
    }
    static bool inverse(const host::ScreenSnapshot& s, int r, int c) { return shownAs(s, r, c, ATTR_INVERSE); }
};

// The folder and the hidden file stay in place for all the cases; with 0 files they must still
// give EMPTY.
TEST_F(Catalog, TheTableHoldsNormalFilesInBatchesOf200) {
    fs::create_directories(docs / "folder");
    writeHostFile(docs / ".hidden", "h");
    struct Batch {
        uint16_t entries;
        bool complete;
    };
    struct Case {
        int files;
        std::vector<Batch> batches;  // then the directory is used up
    };
    const Case cases[] = {
        {0, {}},
        {3, {{3, true}}},
        // The table fills before the end is seen: the next batch is empty.
        {200, {{200, false}}},
        {201, {{200, false}, {1, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files);
        // Clears away the files of the case before and keeps the folder and the hidden file, which
        // must go on being ignored.
        for (const auto& e : fs::directory_iterator(docs))
            if (e.is_regular_file() && e.path().filename() != ".hidden") fs::remove(e.path());
        makeFiles(c.files);
        // False starts the directory from its beginning, true goes on where the last batch
        // stopped, so only the first call of a case passes false.
        bool continuing = false;
        for (const Batch& b : c.batches) {
            ASSERT_EQ(fillCatalogTable(continuing), CatalogFill::FILLED);
            EXPECT_EQ(catalog.entryCount, b.entries);
            EXPECT_EQ(catalog.listComplete, b.complete);
            continuing = true;
        }
        // Asks once more only where the end hasn't been reported. With no files this is the first
        // call, still with continuing false; with 200 it is the second one, which finds nothing
        // left.
        if (c.batches.empty() || !c.batches.back().complete) {
            EXPECT_EQ(fillCatalogTable(continuing), CatalogFill::EMPTY);
        }
    }
    // The second batch holds the 201st file by itself.
    EXPECT_EQ(nameOf(catalogTable.entries[0]), "F200.TXT");
}

TEST_F(Catalog, ADriveWithoutADiskFails) {
    // Only drive A is given the documents folder. A drive with no disk must give FAILED, which is
    // kept apart from the EMPTY of a folder without files.
    settings.documentDirectory.drive = Choice::DOCUMENT_DRIVE_BASE + Choice::DRIVE_B;
    EXPECT_EQ(fillCatalogTable(false), CatalogFill::FAILED);
}

TEST_F(Catalog, APageShowsThreeFilesARowAboveTheDiskNote) {
    makeFile("report.txt", 1991, 3, 7);
    makeFile("ab", 1985, 11, 30);
    makeFile("abc", 1980, 1, 1);  // the first day DOS knows: no date
    makeFile("A very long name.text", 1999, 12, 31);
    makeFile("memo.doc", 2026, 2, 1);
    // The keys are queued before the call because the picker doesn't return until one of them ends
    // it. The snapshot falls after the move and before Esc.
    type("<Right><snap><Esc>");
    EXPECT_EQ(pickFromCatalog(enteredName), CatalogPick::CANCELLED);
    ASSERT_EQ(backend.snapshots().size(), 1u);
    const host::ScreenSnapshot& s = backend.snapshots()[0];
    // The escapes are the arrow characters of the PC character set, and \xC4 below is its
    // horizontal line.
    EXPECT_EQ(shown(s, PROMPT_ROW).substr(0, 17), "USE \x1B, \x18, \x19, \x1A TO");
    EXPECT_EQ(shown(s, 3), std::string(80, '\xC4'));
    // Slots start at columns 0, 29 and 58: 22 columns of text and 7 blanks between them, which
    // ends the third at column 80. The long host name appears under its short alias, with the
    // extension cut to three letters.
    EXPECT_EQ(shown(s, 4), "AB            11/30/85       ABC                          AVE~F2B7 TEX  12/31/99");
    EXPECT_EQ(shown(s, 5), "MEMO     DOC  02/01/26       REPORT   TXT  03/07/91");
    EXPECT_EQ(shown(s, 6).substr(0, 11), "\xC4\xC4 DISK IS ");
    // shown() drops trailing blanks, so a length of 80 means the note's line reaches the right
    // edge.
    EXPECT_EQ(shown(s, 6).size(), 80u);
    for (int r = 7; r <= 23; ++r) EXPECT_EQ(shown(s, r), "") << r;
    // The highlight moved from the first slot to the second, over its 22 columns.
    EXPECT_FALSE(inverse(s, 4, 0));
    // The second slot covers columns 29 to 50, so both its ends are checked here and the first
    // column after it below.
    EXPECT_TRUE(inverse(s, 4, 29) && inverse(s, 4, 50));
    EXPECT_FALSE(inverse(s, 4, 51));
}

TEST_F(Catalog, EnterPicksTheHighlightedFile) {
    // The files are made out of order; sorted, they are A.TXT, B and C.TXT in the first row and
    // D.TXT alone in the second.
    for (const char* name : {"c.txt", "a.txt", "b", "d.txt"}) makeFile(name, 1990, 6, 1);
    struct Case {
        const char* keys;
        const char* picked;
    };
    const Case cases[] = {
        {"<Enter>", "A.TXT"},
        {"<Right><Enter>", "B"},
        {"<Down><Enter>", "D.TXT"},
        {"<C-End><Enter>", "D.TXT"},
        {"<End><Left><Enter>", "B"},
    };
    // Each call starts again with the highlight on the first slot, so the keys of a case are
    // counted from A.TXT.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        type(c.keys);
        EXPECT_EQ(pickFromCatalog(enteredName), CatalogPick::PICKED);
        EXPECT_STREQ(enteredName.text, c.picked);
        EXPECT_EQ(backend.keysLeft(), 0u);
    }
    // The bell count runs on over the whole test: none in the five picks above, then exactly one
    // for the refused Up.
    EXPECT_EQ(backend.bells(), 0u);
    // A refused move beeps and stays.
    type("<Up><Enter>");
    EXPECT_EQ(pickFromCatalog(enteredName), CatalogPick::PICKED);
    EXPECT_STREQ(enteredName.text, "A.TXT");
    EXPECT_EQ(backend.bells(), 1u);
}

TEST_F(Catalog, FiftyOneFilesMakeTwoPages) {
    makeFiles(51);
    // Ctrl-End goes to the more slot, where Enter turns the page instead of picking. The second
    // Enter picks the first slot of the new page, the 51st file.
    type("<snap><C-End><Enter><snap><Enter>");
    EXPECT_EQ(pickFromCatalog(enteredName), CatalogPick::PICKED);
    EXPECT_STREQ(enteredName.text, "F050.TXT");
    const auto& shots = backend.snapshots();
    ASSERT_EQ(shots.size(), 2u);
    // 50 files in 17 rows, the more slot last, in bold; the note below.
    EXPECT_EQ(shown(shots[0], 20).substr(58), "MORE FILES ...");
    EXPECT_TRUE(shownAs(shots[0], 20, 58, ATTR_BOLD));
    // Entry 48 is the first in the 17th row of files (48 / 3 = 16), screen row 4 + 16 = 20.
    // Entries 48 and 49 leave the third place in that row to the more slot.
    EXPECT_EQ(shown(shots[0], 20).substr(0, 8), "F048    ");
    EXPECT_EQ(shown(shots[0], 21).substr(0, 11), "\xC4\xC4 DISK IS ");
    EXPECT_EQ(shown(shots[1], 4), "F050     TXT  01/01/90");
    EXPECT_EQ(shown(shots[1], 5).substr(0, 11), "\xC4\xC4 DISK IS ");
}

TEST_F(Catalog, MoreThan200FilesComeInSortedBatchesOf200) {
    makeFiles(201);
    // Four pages of the first batch, each ending with the more slot.
    std::string keys;
    // The fourth page holds files 150 to 199 and ends the batch, yet it has a more slot too,
    // because the end of the directory hasn't been seen. Enter there brings in the next batch.
    for (int page = 0; page < 4; ++page) keys += "<snap><C-End><Enter>";
    type(keys + "<snap><Enter>");
    EXPECT_EQ(pickFromCatalog(enteredName), CatalogPick::PICKED);
    EXPECT_STREQ(enteredName.text, "F200.TXT");
    const auto& shots = backend.snapshots();
    ASSERT_EQ(shots.size(), 5u);
    for (int page = 0; page < 4; ++page) {
        char first[9];
        // Eight characters and the null fill the array exactly. The pages start at F000, F050,
        // F100 and F150.
        std::snprintf(first, sizeof first, "F%03d    ", page * 50);
        EXPECT_EQ(shown(shots[page], 4).substr(0, 8), first) << page;
        EXPECT_EQ(shown(shots[page], 20).substr(58), "MORE FILES ...") << page;
    }
    EXPECT_EQ(shown(shots[4], 4), "F200     TXT  01/01/90");
}

TEST_F(Catalog, ExactlyTwoHundredFilesEndWithTheNoDocumentsMessage) {
    makeFiles(200);
    std::string keys;
    // The fourth Enter asks for a batch after the 200th file and finds none. The message then
    // waits for the last Enter, which gives RETRY.
    for (int page = 0; page < 4; ++page) keys += "<C-End><Enter>";
    type(keys + "<snap><Enter>");
    EXPECT_EQ(pickFromCatalog(enteredName), CatalogPick::RETRY);
    ASSERT_EQ(backend.snapshots().size(), 1u);
    EXPECT_EQ(shown(backend.snapshots()[0], PROMPT_ROW).substr(0, 19), "NO DOCUMENTS FOUND.");
}

TEST_F(Catalog, AnEmptyOrMissingFolderAsksAgainUnlessEscIsPressed) {
    struct Case {
        bool noDisk;
        const char* key;
        CatalogPick result;
        const char* message;
    };
    const Case cases[] = {
        {false, "<Enter>", CatalogPick::RETRY, "NO DOCUMENTS FOUND."},
        {false, "<Esc>", CatalogPick::CANCELLED, "NO DOCUMENTS FOUND."},
        {true, "<Enter>", CatalogPick::RETRY, "DISK ERROR"},
        {true, "<Esc>", CatalogPick::CANCELLED, "DISK ERROR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Set in each case, so that the drive without a disk is chosen only where the case asks
        // for it.
        settings.documentDirectory.drive =
            static_cast<uint8_t>(Choice::DOCUMENT_DRIVE_BASE + (c.noDisk ? Choice::DRIVE_B : Choice::DRIVE_A));
        type(std::string("<snap>") + c.key);
        EXPECT_EQ(pickFromCatalog(enteredName), c.result);
        ASSERT_FALSE(backend.snapshots().empty());
        // Snapshots pile up over the cases; the last one belongs to this case.
        const std::string prompt = shown(backend.snapshots().back(), PROMPT_ROW);
        EXPECT_EQ(prompt.find(c.message), 0u) << prompt;
    }
}

TEST_F(Catalog, ViewingShowsPagesUntilTheLastOrEsc) {
    makeFiles(3);
    // The last page: nothing to wait for.
    viewCatalog();
    // snapshot() gives the screen as it is now, after the call returned without any key being
    // queued. snapshots() holds those taken by <snap>.
    EXPECT_EQ(shown(backend.snapshot(), 4).substr(0, 4), "F000");
    EXPECT_EQ(catalog.mode, CatalogMode::VIEWING);

    makeFiles(52);
    // The x is refused with a beep and the page stays, so the snapshot still shows the first page;
    // Enter then goes on to the second.
    type("x<snap><Enter>");
    viewCatalog();
    EXPECT_EQ(backend.keysLeft(), 0u);
    EXPECT_EQ(backend.bells(), 1u);  // only Enter and Esc are taken
    const auto& shots = backend.snapshots();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shown(shots[0], PROMPT_ROW).substr(0, 20), "REST OF THE CATALOG:");
    EXPECT_TRUE(inverse(shots[0], 20, 58));  // the more slot is highlighted
    // The last page stays.
    EXPECT_EQ(shown(backend.snapshot(), 4), "F050     TXT  01/01/90       F051     TXT  01/01/90");

    type("<Esc>");
    viewCatalog();
    EXPECT_EQ(backend.keysLeft(), 0u);
    // Esc ends the viewing on the first page, and that page is left on the screen.
    EXPECT_EQ(shown(backend.snapshot(), 4).substr(0, 4), "F000");

    // An empty folder shows nothing.
    fs::remove_all(docs);
    fs::create_directories(docs);
    // The page left by the last viewing must go first, or its line in row 3 would still be there
    // to fail the check.
    clearScreen();
    viewCatalog();
    EXPECT_EQ(shown(backend.snapshot(), 3), "");
}

// ---- the printout ----

std::string printed;
size_t failAfterChars = SIZE_MAX;  // the device fails once this much is printed
bool recordChar(uint8_t c) {
    // True reports a failed device, and the character is not recorded. Line ends count towards the
    // limit as well, since they go into the same string.
    if (printed.size() >= failAfterChars) return true;
    printed += static_cast<char>(c);
    return false;
}
void recordLineEnd() { printed += '\n'; }
int escAfterLines = -1;  // Esc is seen at the start of this line of files
int linesAsked = 0;
// Compares first and counts afterwards: with escAfterLines 2 the third question is answered yes.
// At -1 the answer stays no, because the count starts from 0.
bool escAt() { return linesAsked++ == escAfterLines; }

// Splits a recorded printout into its lines: runs of empty lines and lines
// of entries, each entry 4 blanks and 22 columns.
std::vector<std::string> linesOf(const std::string& out) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : out) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    // Keeps a last piece that has no line end, such as a lone form feed. Output that ends in a
    // line end gets no extra empty line, so 66 line ends give 66 lines.
    if (!line.empty()) lines.push_back(line);
    return lines;
}

class CatalogPrintout : public Catalog {
protected:
    CatalogPrintEnd print(bool formFeed) {
        printed.clear();
        // Esc is counted from the start of each printout. escAfterLines and failAfterChars are not
        // reset here; the tests set them and put them back.
        linesAsked = 0;
        return printCatalogTable(CatalogPrinter{recordChar, recordLineEnd, escAt}, formFeed);
    }
    void fill(int files) {
        for (int i = 0; i < files; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "F%03d.TXT", i);
            catalogTable.entries[i] = catalogEntryFor(name, dosDate(1990, 1, 1));
        }
        // The table and its count are set together, as the printing takes its entries from memory
        // and not from the folder. The names are already in sorted order.
        catalog.entryCount = static_cast<uint16_t>(files);
    }
};

TEST_F(CatalogPrintout, TenFilesAreOnePage) {
    fill(10);
    escAfterLines = -1;
    for (bool formFeed : {true, false}) {
        SCOPED_TRACE(formFeed);
        ASSERT_EQ(print(formFeed), CatalogPrintEnd::DONE);
        const std::vector<std::string> lines = linesOf(printed);
        ASSERT_GE(lines.size(), 10u);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(lines[i], "");
        EXPECT_EQ(lines[6], "    F000     TXT  01/01/90    F001     TXT  01/01/90    F002     TXT  01/01/90");
        // Three entries of 4 + 22 columns make 78.
        EXPECT_EQ(lines[7].size(), 78u);
        EXPECT_EQ(lines[8].size(), 78u);
        EXPECT_EQ(lines[9], "    F009     TXT  01/01/90");
        if (formFeed) {
            // Six lines of margin, four lines of files and the form feed, which replaces the blank
            // lines that would fill the page.
            EXPECT_EQ(lines.size(), 11u);
            EXPECT_EQ(lines[10], "\f");
        } else {
            // 66 lines in all: 56 line ends after the four lines of files.
            EXPECT_EQ(lines.size(), 66u);
            for (size_t i = 10; i < lines.size(); ++i) EXPECT_EQ(lines[i], "");
        }
    }
}

TEST_F(CatalogPrintout, FiftyFourLinesFillAPage) {
    escAfterLines = -1;
    // 54 lines of files exactly: one page, no blank one after it.
    fill(162);
    ASSERT_EQ(print(false), CatalogPrintEnd::DONE);
    std::vector<std::string> lines = linesOf(printed);
    EXPECT_EQ(lines.size(), 66u);
    // The 54th line of files comes after the six margin lines, at index 6 + 53 = 59, and starts
    // with entry 53 * 3 = 159.
    EXPECT_EQ(lines[59].substr(4, 4), "F159");
    EXPECT_EQ(lines[60], "");
    // One more file starts a second page after the two margins.
    fill(163);
    ASSERT_EQ(print(false), CatalogPrintEnd::DONE);
    lines = linesOf(printed);
    EXPECT_EQ(lines.size(), 132u);
    // Six lines of bottom margin and six of the next top margin, 60 to 71; the new page's first
    // file is then at 66 + 6 = 72.
    for (int i = 60; i < 72; ++i) EXPECT_EQ(lines[i], "") << i;
    EXPECT_EQ(lines[72], "    F162     TXT  01/01/90");
}

TEST_F(CatalogPrintout, EscStopsItAndThePageIsEjected) {
    fill(10);
    escAfterLines = 2;
    EXPECT_EQ(print(true), CatalogPrintEnd::STOPPED);
    const std::vector<std::string> lines = linesOf(printed);
    // Six margin lines, the two lines of files printed before Esc was seen, and the form feed that
    // still ejects the page.
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[7].substr(4, 4), "F003");
    EXPECT_EQ(lines[8], "\f");
    // The variable is a global and outlives this test, so it goes back to "no Esc".
    escAfterLines = -1;
}

TEST_F(CatalogPrintout, AFailingPrinterEndsItAtOnce) {
    fill(10);
    escAfterLines = -1;
    // 6 line ends + 26 columns of the first entry + 4 blanks = 36, so the F of the second entry is
    // the first character refused.
    failAfterChars = 36;  // six line ends, then the second entry of the first line
    EXPECT_EQ(print(true), CatalogPrintEnd::DEVICE_FAILED);
    failAfterChars = SIZE_MAX;
    // Nothing follows the failure, not even a line end or the form feed.
    EXPECT_EQ(printed, std::string(6, '\n') + "    F000     TXT  01/01/90    ");
}

}  // namespace

namespace {

// The command itself, on LPT1 sent to a file.
class PrintCatalogCommand : public Catalog {
protected:
    void SetUp() override {
        Catalog::SetUp();
        const char* old = std::getenv("QLN_LPT1");
        // Copied at once, since the pointer from getenv may no longer hold after setenv. An unset
        // variable is kept apart from an empty one, so that TearDown can restore either.
        savedSink = old ? std::optional<std::string>(old) : std::nullopt;
        sink = root / "lpt1.out";
        setenv("QLN_LPT1", sink.c_str(), 1);
        // Comes after the variable is set, so that no port opened earlier goes on writing to its
        // old sink.
        host::resetPrinterPorts();
        resetPrint();
        settings.printerPort = Choice::PORT_LPT1;
    }
    void TearDown() override {
        // The ports are closed before the variable goes back and before the base class takes down
        // the folder that holds the sink.
        host::resetPrinterPorts();
        if (savedSink)
            setenv("QLN_LPT1", savedSink->c_str(), 1);
        else
            unsetenv("QLN_LPT1");
        Catalog::TearDown();
    }
    std::optional<std::string> savedSink;
    fs::path sink;
};

TEST_F(PrintCatalogCommand, ThePrinterGetsTheSortedListAfterThePromptNamingTheDrive) {
    // Made in reverse order, so the printout shows that the command sorts the list.
    makeFile("b.txt", 1990, 5, 14);
    makeFile("a.txt", 1990, 5, 14);
    settings.printerHasFormFeed = Choice::FORM_FEED_YES;
    type("<snap><Enter>");
    printCatalogCommand();
    EXPECT_EQ(backend.keysLeft(), 0u);
    ASSERT_EQ(backend.snapshots().size(), 1u);
    EXPECT_EQ(shown(backend.snapshots()[0], 0).substr(0, 15), " PRINT CATALOG ");
    EXPECT_EQ(shown(backend.snapshots()[0], PROMPT_ROW).find("READY THE PRINTER FOR THE CATALOG OF DRIVE A"), 0u);
    host::resetPrinterPorts();  // the sink closed, everything written
    const std::string line = "    A        TXT  05/14/90    B        TXT  05/14/90";
    // A printer that adds its own line feed gets only the carriage return; otherwise both are
    // sent.
    const std::string end = settings.printerAutoLineFeed == Choice::AUTO_LINE_FEED_YES ? "\r" : "\r\n";
    std::string expected;
    for (int i = 0; i < 6; ++i) expected += end;
    expected += line + end + "\f";
    EXPECT_EQ(readHostFile(sink), expected);
    EXPECT_TRUE(menuState.returnToWriteMode);
}

TEST_F(PrintCatalogCommand, NothingIsPrintedForAnEmptyFolderOrEscAtThePrompt) {
    // The folder is empty in both runs. The first goes past the prompt and meets the message, the
    // second leaves at the prompt.
    for (const char* keys : {"<Enter><snap><Enter>", "<Esc>"}) {
        SCOPED_TRACE(keys);
        type(keys);
        printCatalogCommand();
        EXPECT_EQ(backend.keysLeft(), 0u);
        host::resetPrinterPorts();
        // A sink that was never created and one that was opened but left empty both count as
        // nothing printed.
        EXPECT_FALSE(fs::exists(sink) && fs::file_size(sink) != 0);
    }
    // Only the first run has a <snap>, so the one snapshot shows the message.
    ASSERT_EQ(backend.snapshots().size(), 1u);
    EXPECT_EQ(shown(backend.snapshots()[0], PROMPT_ROW).find("NO DOCUMENTS FOUND."), 0u);
    EXPECT_FALSE(menuState.returnToWriteMode);
}

}  // namespace
