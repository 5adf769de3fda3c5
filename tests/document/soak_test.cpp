// Random keys through Write mode: after every key the buffer's invariants
// must hold and the cursor's recorded place must be where a fresh walk from
// the start of the text puts it. The walk here is an oracle of its own (the
// placing rules written out plainly), and the layout's locateCursor is held
// to the same answer. The text window must show what a full redraw shows.
//
// QLN_SOAK_KEYS sets the number of keys of each run (the sanitizer build
// uses a smaller default); QLN_TEST_SEED replays a run; QLN_SOAK_SCREEN
// checks the window after every key instead of every third.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "seed.h"
#include "writemode_fixture.h"

namespace writemodetest {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr unsigned DEFAULT_KEYS = 15000;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr unsigned DEFAULT_KEYS = 15000;
#else
constexpr unsigned DEFAULT_KEYS = 60000;
#endif
#else
constexpr unsigned DEFAULT_KEYS = 60000;
#endif

unsigned keysPerRun() {
    const char* text = std::getenv("QLN_SOAK_KEYS");
    const unsigned long n = text ? std::strtoul(text, nullptr, 10) : 0;
    return n > 0 ? static_cast<unsigned>(n) : DEFAULT_KEYS;
}

DocumentBuffer& doc = documentBuffer;

// The place of pos by the placing rules, walking from the start of the text:
// a line end starts a row; a format code takes 7 columns and starts the next
// row when they are not left; any other byte takes 1 and starts the next row
// at the last column. A position stands where its own byte would be drawn.
struct OraclePlace {
    int row;
    int col;
    uint8_t attr;
    bool inPrinterCodes;
    bool misplacedCodeBefore;  // the layout deletes such codes when it meets them
};

OraclePlace oraclePlace(uint16_t pos) {
    const int last = settings.screenLineWidth - 2;
    OraclePlace o{TEXT_TOP_ROW - static_cast<int>(layout.scrollTop), 0, 0, false, false};
    auto fitsNot = [&](uint8_t b) {
        if (b == PARA_END || b == SOFT_BREAK) return false;
        return isFormatCode(b) ? o.col + 7 > last : o.col >= last;
    };
    auto next = [&](uint16_t p) { return nextTextPos(p); };
    uint16_t target = skipGapForward(pos);
    for (uint16_t p = skipGapForward(doc.textStart); p < doc.textEnd && p != target; p = next(p)) {
        const uint8_t b = doc.bytes[p];
        if (isParagraphCode(b) && !paragraphCodeFits(p, b)) o.misplacedCodeBefore = true;
        if (fitsNot(b)) {
            ++o.row;
            o.col = 0;
        }
        if (b == PARA_END || b == SOFT_BREAK) {
            ++o.row;
            o.col = 0;
            continue;
        }
        o.col += isFormatCode(b) ? 7 : 1;
        switch (b) {
            case UNDERLINE_ON: o.attr |= ATTR_UNDERLINE; break;
            case UNDERLINE_OFF: o.attr &= ~ATTR_UNDERLINE; break;
            case BOLD_ON: o.attr |= ATTR_BOLD; break;
            case BOLD_OFF: o.attr &= ~ATTR_BOLD; break;
            case PRINTER_CODE_START: o.inPrinterCodes = true; break;
            case PRINTER_CODE_END: o.inPrinterCodes = false; break;
            default: break;
        }
    }
    if (target < doc.textEnd && fitsNot(doc.bytes[target])) {
        ++o.row;
        o.col = 0;
    }
    return o;
}

// Keys arrive one at a time, each only once the program waits for it, and
// the state is checked at that moment.
class SoakBackend : public host::HeadlessBackend {
public:
    std::mt19937 random;
    unsigned keysLeft = 0;
    unsigned keysGiven = 0;
    std::string failure;  // the first fault found, with the key that led to it
    std::string lastKeys;  // the recent keys, for the report

    bool keyAvailable() override { return ready_; }
    void flushKeyboardBuffer() override {}
    void waitForInput() override {
        HeadlessBackend::pauseMilliseconds(0);
        if (failure.empty()) check();
        ready_ = true;
    }
    host::KeyStroke readKeyStroke() override {
        ready_ = false;
        const host::KeyStroke k = keysLeft > 0 ? nextKey() : escape();
        if (keysLeft > 0) --keysLeft;
        ++keysGiven;
        char note[16];
        std::snprintf(note, sizeof note, "%02X.%02X ", k.character, k.scan);
        lastKeys += note;
        if (lastKeys.size() > 40 * 6) lastKeys.erase(0, 6);
        return k;
    }

private:
    bool ready_ = false;

    static host::KeyStroke escape() { return host::KeyStroke{0x1B, 0x01}; }

    host::KeyStroke key(const std::string& script) {
        const auto items = testsupport::parseKeyScript(script);
        return items.empty() ? escape() : items.front().key;
    }

    host::KeyStroke nextKey() {
        static const char* const TEXT = "abcdefghij klmnop qrstuv wxyz  ,.;'\"`^~-+$(0123456789ABCDE";
        static const char* const KEYS[] = {
            "<Left>", "<Right>", "<C-Left>", "<C-Right>", "<C-Home>", "<C-End>",
            "<Up>",   "<Down>",  "<PgUp>",   "<PgDn>",    "<Home>",   "<End>"};
        static const char* const MARKS[] = {"<A-u>", "<A-b>", "<A-f>"};
        static const char* const CODES[] = {"<A-q>", "<A-p>", "<A-c>", "<A-i>", "<A-m>"};
        static const char* const RARE[] = {"<A-e>", "<C-a>", "<C-b>", "<0x82>", "<0x9A>", "<A-a>", "<A-l>",
                                           "<A-r>", "<Esc>", "<A-x>", "<Ins>", "<S-Tab>", "<A-d>", "<A-h>",
                                           "<A-z>", "<A-y>", "<C-z>"};
        const unsigned roll = random() % 1000;
        if (roll < 420) return host::KeyStroke{static_cast<uint8_t>(TEXT[random() % std::strlen(TEXT)]), 0};
        if (roll < 480) return key("<Enter>");
        if (roll < 560) return key("<BS>");
        if (roll < 620) return key("<Del>");
        if (roll < 840) return key(KEYS[random() % 12]);
        if (roll < 880) return key(MARKS[random() % 3]);
        if (roll < 920) return key(CODES[random() % 5]);
        if (roll < 945) return key("<Tab>");
        if (roll < 975) return key("<Ins>");
        return key(RARE[random() % (sizeof RARE / sizeof RARE[0])]);
    }

    void fail(const std::string& what) {
        char where[200];
        std::snprintf(where, sizeof where, " after key %u (cursor %u, gap %s, textEnd %u, stretch %d open at %u); last keys: ",
                      keysGiven, doc.cursor, doc.gapOpen ? "open" : "closed", doc.textEnd,
                      static_cast<int>(writeMode.openStretch), trackedPositions.openMarkPos);
        failure = what + where + lastKeys;
        if (std::getenv("QLN_SOAK_VERBOSE")) showState();
    }

    // The window and the bytes around the cursor, to see what went wrong.
    static void showState() {
        for (int r = TEXT_TOP_ROW; r <= TEXT_BOTTOM_ROW; ++r) {
            std::string line;
            for (int c = 1; c <= 78; ++c) {
                const uint8_t ch = host::videoMemory()[r * host::SCREEN_COLUMNS + c].character;
                line.push_back(ch >= 0x20 && ch < 0x7F ? static_cast<char>(ch) : '#');
            }
            std::printf("%2d|%s|\n", r, line.c_str());
        }
        const uint16_t from = doc.cursor > 120 ? doc.cursor - 120 : 1;
        std::printf("scrollTop %u, temporary end %d; bytes from %u:\n", layout.scrollTop, doc.temporaryEnd, from);
        for (uint16_t p = from, shown = 0; p < doc.textEnd && shown < 240; ++p, ++shown) {
            if (doc.gapOpen && p == doc.cursor) {
                std::printf("[GAP]");
                p = doc.afterGap;
                if (p >= doc.textEnd) break;
            }
            const uint8_t b = doc.bytes[p];
            if (b >= 0x20 && b < 0x7F) std::printf("%c", b);
            else std::printf("<%02X>", b);
        }
        std::printf("\n");
    }

    // What a full redraw at the same scroll would show in the text window,
    // against what the screen shows now: partial redraws must leave nothing
    // stale. The redraw runs on copies of every record it may change.
    static std::string screenDisagreement() {
        host::Cell* cells = host::videoMemory();
        auto at = [&](int r, int c) { return cells[r * host::SCREEN_COLUMNS + c]; };
        // Only while the Write-mode screen is up (not under help or the labels).
        const char* header = " WRITE";
        for (int c = 0; header[c]; ++c)
            if (at(0, c).character != static_cast<uint8_t>(header[c])) return "";
        if (at(FRAME_TOP_ROW, 0).character != 0xDA || at(FRAME_BOTTOM_ROW, 0).character != 0xC0) return "";
        static DocumentBuffer savedDoc;
        savedDoc = doc;
        const TrackedPositions savedTracked = trackedPositions;
        const LayoutState savedLayout = layout;
        const ScreenState savedScreen = screenState;
        const uint8_t savedRow = textCursorRow, savedColumn = textCursorColumn;
        host::Cell shown[host::SCREEN_CELLS];
        std::copy(cells, cells + host::SCREEN_CELLS, shown);
        redrawAll();
        // A redraw that had to change the text (a line broken anew, the typing
        // end planted, a misplaced code deleted) shows a different layout.
        const bool textKept = doc.afterGap == savedDoc.afterGap && doc.textEnd == savedDoc.textEnd &&
                              std::equal(doc.bytes, doc.bytes + doc.capacity, savedDoc.bytes);
        std::string what;
        for (int r = TEXT_TOP_ROW; r <= TEXT_BOTTOM_ROW && what.empty() && textKept; ++r) {
            for (int c = TEXT_LEFT_COLUMN; c <= TEXT_RIGHT_COLUMN; ++c) {
                const host::Cell want = at(r, c), got = shown[r * host::SCREEN_COLUMNS + c];
                // While a stretch waits for its end mark, its attribute is not
                // defined for a walk backwards: only the characters must agree.
                const bool attributesCount = writeMode.openStretch == OpenStretch::NONE;
                if (want.character == got.character && (want.attribute == got.attribute || !attributesCount)) continue;
                char note[120];
                std::snprintf(note, sizeof note, "row %d column %d shows %02X/%02X, a full redraw %02X/%02X", r, c,
                              got.character, got.attribute, want.character, want.attribute);
                what = note;
                break;
            }
        }
        std::copy(shown, shown + host::SCREEN_CELLS, cells);
        doc = savedDoc;
        trackedPositions = savedTracked;
        layout = savedLayout;
        screenState = savedScreen;
        textCursorRow = savedRow;
        textCursorColumn = savedColumn;
        return what;
    }

    void check() {
        static const char* traceFrom = std::getenv("QLN_SOAK_TRACE_FROM");
        if (traceFrom && keysGiven >= std::strtoul(traceFrom, nullptr, 10)) {
            std::printf("---- after key %u: %s place %d,%d\n", keysGiven, lastKeys.substr(lastKeys.size() - 6).c_str(),
                        layout.cursorRow, layout.cursorCol);
            showState();
        }
        if (const char* broken = invariantFailure(InvariantScope::STRUCTURE)) return fail(broken);
        const OraclePlace o = oraclePlace(doc.cursor);
        const ScreenPlace recorded = cursorPlace();
        if (recorded.row != o.row || recorded.col != o.col) {
            char what[120];
            std::snprintf(what, sizeof what, "cursor recorded at %d,%d but stands at %d,%d", recorded.row,
                          recorded.col, o.row, o.col);
            return fail(what);
        }
        // While a stretch waits for its end mark the marks do not pair up, and
        // which of them are in force is not defined for a walk backwards.
        if (writeMode.openStretch == OpenStretch::NONE &&
            ((recorded.attr & (ATTR_UNDERLINE | ATTR_BOLD)) != o.attr || recorded.inPrinterCodes != o.inPrinterCodes))
            return fail("the cursor's attributes disagree with the marks before it");
        if (!o.misplacedCodeBefore) {
            const ScreenPlace start{static_cast<int16_t>(TEXT_TOP_ROW - layout.scrollTop), 0, 0, false};
            const ScreenPlace located = placeFrom(doc.textStart, start, doc.cursor);
            if (located.row != o.row || located.col != o.col) return fail("locateCursor disagrees with the walk");
        }
        if (inWriteMode && (recorded.row < TEXT_TOP_ROW || recorded.row > TEXT_BOTTOM_ROW))
            return fail("the cursor is outside the window");
        // A full redraw costs as much as many keys: every third key is checked
        // (a stale row stays stale until something draws over it), every key
        // with QLN_SOAK_SCREEN set.
        static const bool everyKey = std::getenv("QLN_SOAK_SCREEN") != nullptr;
        if (inWriteMode && (everyKey || keysGiven % 3 == 0)) {
            const std::string stale = screenDisagreement();
            if (!stale.empty()) return fail("the window is not what a full redraw shows: " + stale);
        }
        // At rest, with no stretch waiting for its end, every invariant holds.
        if (!doc.gapOpen && writeMode.openStretch == OpenStretch::NONE && !o.misplacedCodeBefore) {
            const char* all = invariantFailure(InvariantScope::ALL);
            if (all && std::string(all) != "paragraph code away from a paragraph start") return fail(all);
        }
    }
};

struct SoakRun {
    const char* name;
    uint16_t capacity;
    unsigned startLength;  // bytes of text in the document before the keys
    uint8_t lineWidth = 80;  // the screen line width setting
};

class Soak : public WriteModeFixture {
protected:
    SoakBackend soak;

    void SetUp() override {
        WriteModeFixture::SetUp();
        host::useBackend(&soak);
    }

    // Random prose with paragraphs.
    std::string prose(std::mt19937& random, unsigned length) {
        static const char* const WORDS[] = {"the", "quick", "brown", "fox", "jumps", "over", "a", "lazy", "dog",
                                            "and", "keeps", "running", "through", "meadows", "extraordinarily"};
        std::string t;
        while (t.size() < length) {
            t += WORDS[random() % 15];
            t += (random() % 25 == 0) ? '\r' : ' ';
        }
        t.resize(length);
        return t;
    }

    void runSoak(const SoakRun& r, unsigned seed) {
        SCOPED_TRACE(r.name);
        resetDocumentFolder(r.capacity);
        resetCursorMoves();
        resetWriteMode();
        settings.screenLineWidth = r.lineWidth;
        std::mt19937 random(seed);
        load(prose(random, r.startLength));
        soak.random.seed(seed);
        soak.keysLeft = keysPerRun();
        soak.failure.clear();
        // Esc and back: Write mode returns to the caller, which enters it again.
        while (soak.keysLeft > 0 && soak.failure.empty()) runWriteMode();
        EXPECT_EQ(soak.failure, "") << "seed " << seed;
        EXPECT_FALSE(doc.gapOpen);
    }
};

TEST_F(Soak, RandomKeysKeepTheBufferAndTheCursorPlaceRight) {
    const unsigned seed = randomTestSeed("Soak");
    const SoakRun runs[] = {
        {"empty document", DOC_CAPACITY_LARGE, 0},
        {"a page of prose", DOC_CAPACITY_LARGE, 3000},
        {"nearly full small buffer", 600, 560},
        {"full small capacity", DOC_CAPACITY_SMALL, DOC_CAPACITY_SMALL - 4},
        {"a narrow screen line", DOC_CAPACITY_LARGE, 2000, 47},
    };
    for (const SoakRun& r : runs) runSoak(r, seed);
}

}  // namespace
}  // namespace writemodetest
