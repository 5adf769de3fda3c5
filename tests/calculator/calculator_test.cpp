#include "calculator/calculator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/headless.h"
#include "menu/status.h"
#include "screen/keyboard.h"
#include "screen/output.h"
#include "settings/settings.h"
#include "startup/startup.h"
#include "support/headless_program.h"
#include "support/keyscript.h"

namespace {

constexpr uint8_t CURSOR_LEFT_HALF = 10;  // puts the box on the right, at column 44

// Also keeps the screen as it is during each pause: a flashed key shows only then.
class PauseRecorder : public host::HeadlessBackend {
public:
    void pauseMilliseconds(unsigned ms) override {
        duringPauses.push_back(snapshot());
        helpHintDuringPauses.push_back(statusLine.helpHintOn);
        HeadlessBackend::pauseMilliseconds(ms);
    }
    std::vector<host::ScreenSnapshot> duringPauses;
    std::vector<bool> helpHintDuringPauses;
};

class CalculatorTest : public testsupport::HeadlessProgramTest<PauseRecorder> {
protected:
    // Runs the calculator over the given keys (which must end it with Enter
    // or Esc); <snap> in them records the screen at that point.
    void run(const std::string& keys, uint8_t cursorColumn = CURSOR_LEFT_HALF) {
        std::string error;
        testsupport::pushScript(backend, testsupport::parseKeyScript(keys, &error));
        ASSERT_EQ(error, "");
        snapsBefore = backend.snapshots().size();
        runCalculator(cursorColumn);
        EXPECT_EQ(backend.keysLeft(), 0u) << "the calculator ended before all of " << keys;
    }
    // The number field of each <snap> of the last run, without its leading blanks.
    std::vector<std::string> displays() const {
        std::vector<std::string> out;
        for (size_t i = snapsBefore; i < backend.snapshots().size(); ++i) out.push_back(field(backend.snapshots()[i]));
        return out;
    }
    static std::string field(const host::ScreenSnapshot& snap, uint8_t box = CALC_BOX_COLUMN_RIGHT) {
        std::string text = snap.rowText(CALC_DISPLAY_ROW).substr(box + CALC_FIELD_COLUMN, DISPLAY_WIDTH);
        size_t first = text.find_first_not_of(' ');
        return first == std::string::npos ? "" : text.substr(first);
    }
    static char modeCharacter(const host::ScreenSnapshot& snap) {
        return snap.rowText(CALC_DISPLAY_ROW)[CALC_BOX_COLUMN_RIGHT + CALC_MODE_COLUMN];
    }
    // What waits in the type-ahead queue.
    static std::string queued() {
        std::string out;
        for (uint8_t i = keyQueue.readIndex; i != keyQueue.writeIndex; i = uint8_t((i + 1) % KEY_QUEUE_SIZE))
            out.push_back(char(keyQueue.bytes[i]));
        return out;
    }

    size_t snapsBefore = 0;
};

// Each step's display, and the beeps of the whole run.
TEST_F(CalculatorTest, KeysGiveTheDisplaysOfAPocketCalculator) {
    struct Case {
        const char* keys;
        std::vector<std::string> shown;
        unsigned bells;
    } cases[] = {
        // A new number typed after a result replaces it.
        {"2+3=<snap>*4=<snap>7=<snap><Esc>", {"5", "20", "7"}, 0},
        {"10/4=<snap>d<snap>d<snap><Esc>", {"2.5", "2.50", "2"}, 0},
        {"1/3=<snap><Esc>", {".3333333"}, 0},
        {"5-5=<snap><Esc>", {"0"}, 0},
        // The decimals shown follow the typed numbers until * or /.
        {"1.5+1.25=<snap>+.25=<snap>*2=<snap><Esc>", {"2.75", "3", "6"}, 0},
        {"1234.5=<snap>/1=<snap><Esc>", {"1234.5", "1234.5"}, 0},
        // Digits appear as typed; the eighth beeps and is dropped.
        {"123<snap>45678<snap>+1=<snap><Esc>", {"123", "1234567", "1234568"}, 1},
        // A second point beeps; the number goes on without it.
        {"1.2.<snap>5=<snap><Esc>", {"1.2", "1.25"}, 1},
        // A minus first is the number's sign; after a number it subtracts.
        {"-<snap>5+3=<snap><Esc>", {"-", "-2"}, 0},
        {"5-3=<snap><Esc>", {"2"}, 0},
        // A second operator replaces the first.
        {"2+*3=<snap><Esc>", {"6"}, 0},
        // More than 7 digits before the point, and a zero divisor, are
        // errors; the next key starts afresh.
        {"9999999+1=<snap>2+2=<snap><Esc>", {"ERROR", "4"}, 1},
        {"1/0=<snap>8<snap><Esc>", {"ERROR", "8"}, 1},
        {"1/1000000=<snap>/10=<snap>/2=<snap><Esc>", {".000001", ".0000001", "ERROR"}, 1},
        {"0/0=<snap><Esc>", {"0"}, 0},
        // An operator before any number, and a key the calculator does not
        // have, only beep.
        {"+<snap>x<snap>4<snap><Esc>", {"", "", "4"}, 2},
        {"7+8C<snap>2=<snap><Esc>", {"", "2"}, 0},
        // D while typing makes the entry the first number; the pending
        // operator stays.
        {"2+3d<snap>4=<snap><Esc>", {"3.00", "7.00"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        resetCalculator();
        unsigned bellsBefore = backend.bells();
        run(c.keys);
        EXPECT_EQ(displays(), c.shown);
        EXPECT_EQ(backend.bells() - bellsBefore, c.bells);
    }
}

TEST_F(CalculatorTest, EnterLeavesTheShownResultInTheQueue) {
    struct Case {
        const char* keys;
        const char* result;
        unsigned bells;
    } cases[] = {
        {"1/3=<Enter>", ".3333333", 0},
        {"1/3<Enter>", ".3333333", 0},  // Enter completes the pending operation
        {"2+3<Enter>", "5", 0},
        {"42<Enter>", "42", 0},
        {"-12.5<Enter>", "-12.5", 0},
        {"d10/4<Enter>", "$2.50", 0},
        {"d1-3.5<Enter>", "$-2.50", 0},
        {"dd10/4<Enter>", "2", 0},
        {"<Enter>", "", 0},                // nothing typed: no result
        {"9999999*9<Enter>", "", 1},       // too large to show: a beep, no result
        {"3<Esc>", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        resetCalculator();
        flushKeys();
        unsigned bellsBefore = backend.bells();
        run(c.keys);
        EXPECT_EQ(queued(), c.result);
        EXPECT_EQ(backend.bells() - bellsBefore, c.bells);
        if (*c.result != '\0') {
            // The text starts the ring, to be read next.
            EXPECT_EQ(keyQueue.readIndex, 0);
            EXPECT_EQ(keyQueue.writeIndex, std::string(c.result).size());
        }
    }
}

TEST_F(CalculatorTest, BoxGoesToTheOtherHalfFromTheCursor) {
    struct Case {
        uint8_t cursorColumn;
        uint8_t boxColumn;
    } cases[] = {{0, CALC_BOX_COLUMN_RIGHT}, {39, CALC_BOX_COLUMN_RIGHT}, {40, CALC_BOX_COLUMN_LEFT},
                 {78, CALC_BOX_COLUMN_LEFT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.cursorColumn));
        for (int i = 0; i < host::SCREEN_CELLS; ++i) host::videoMemory()[i] = host::Cell{'#', 0x07};
        run("12<snap><Esc>", c.cursorColumn);
        const host::ScreenSnapshot& snap = backend.snapshots().back();
        const uint8_t box = c.boxColumn;
        auto at = [&](int row, int column) { return uint8_t(snap.rowText(row)[size_t(column)]); };
        EXPECT_EQ(at(CALC_BOX_TOP, box), 0xC9);  // double frame
        EXPECT_EQ(at(CALC_BOX_TOP, box + CALC_BOX_RIGHT), 0xBB);
        EXPECT_EQ(at(CALC_BOX_BOTTOM, box), 0xC8);
        EXPECT_EQ(at(CALC_BOX_BOTTOM, box + CALC_BOX_RIGHT), 0xBC);
        EXPECT_EQ(at(CALC_KEYPAD_ROW, box + 1), 0xDA);  // the display's frame
        EXPECT_EQ(at(CALC_KEYPAD_ROW + 2, box + 19), 0xD9);
        for (const CalcKey& k : CALC_KEYS) EXPECT_EQ(at(k.row + 1, box + k.column + 1), uint8_t(k.character));
        EXPECT_EQ(field(snap, box), "12");
        // The cursor waits at the display's end.
        EXPECT_TRUE(snap.cursorShown);
        EXPECT_EQ(snap.cursorRow, CALC_DISPLAY_ROW);
        EXPECT_EQ(snap.cursorColumn, box + CALC_CURSOR_COLUMN);
        // The box and a column either side are cleared; the text around stays.
        EXPECT_EQ(at(CALC_KEYPAD_ROW + 4, box + 13), ' ');  // between the digit and operator keys
        EXPECT_EQ(at(CALC_DISPLAY_ROW, box - 1), ' ');
        EXPECT_EQ(at(CALC_DISPLAY_ROW, box + CALC_BOX_RIGHT + 1), ' ');
        EXPECT_EQ(at(CALC_DISPLAY_ROW, box - 2), '#');
        EXPECT_EQ(at(CALC_DISPLAY_ROW, box + CALC_BOX_RIGHT + 2), '#');
        EXPECT_EQ(at(CALC_BOX_TOP - 1, box + 5), '#');
        EXPECT_EQ(at(CALC_BOX_BOTTOM + 1, box + 5), '#');
    }
}

TEST_F(CalculatorTest, DisplayModeCyclesAndIsKeptForTheNextUse) {
    run("<snap>d<snap>d<snap>d<snap>d<snap><Esc>");
    std::vector<char> modes;
    for (size_t i = snapsBefore; i < backend.snapshots().size(); ++i)
        modes.push_back(modeCharacter(backend.snapshots()[i]));
    EXPECT_EQ(modes, (std::vector<char>{' ', '$', 'I', ' ', '$'}));
    // The numbers start afresh, the mode does not.
    run("<snap>5<Enter>");
    EXPECT_EQ(modeCharacter(backend.snapshots().back()), '$');
    EXPECT_EQ(field(backend.snapshots().back()), "");
    EXPECT_EQ(queued(), "$5.00");
    resetCalculator();
    EXPECT_EQ(calculatorState.displayMode, DISPLAY_GENERAL);
}

TEST_F(CalculatorTest, EscLeavesTheQueueAndTheModeAlone) {
    run("d7*6=<Esc>");
    EXPECT_EQ(queued(), "");
    EXPECT_EQ(calculatorState.displayMode, DISPLAY_DOLLARS);
}

// A key of the calculator flashes as an inverse cell with its character in
// the middle; then the keypad is drawn normal again, the number kept.
TEST_F(CalculatorTest, PressedKeyFlashesOnTheKeypad) {
    const uint8_t normal = screenState.attributeTable[0];
    const uint8_t inverse = screenState.attributeTable[ATTR_INVERSE];
    for (const CalcKey& key : CALC_KEYS) {
        SCOPED_TRACE(key.character);
        resetCalculator();
        backend.duringPauses.clear();
        run(std::string(1, key.character) + "<snap><Esc>");
        ASSERT_EQ(backend.duringPauses.size(), 1u);
        const host::ScreenSnapshot& flash = backend.duringPauses[0];
        const host::ScreenSnapshot& after = backend.snapshots().back();
        for (int r = 0; r < CALC_KEY_CELL; ++r)
            for (int c = 0; c < CALC_KEY_CELL; ++c) {
                int cell = (key.row + r) * host::SCREEN_COLUMNS + CALC_BOX_COLUMN_RIGHT + key.column + c;
                bool middle = r == 1 && c == 1;
                EXPECT_EQ(flash.cells[cell].character, middle ? uint8_t(key.character) : ' ');
                EXPECT_EQ(flash.cells[cell].attribute, inverse);
                EXPECT_EQ(after.cells[cell].attribute, normal);
                if (middle) {
                    EXPECT_EQ(after.cells[cell].character, uint8_t(key.character));
                }
            }
    }
    // The status line's help hint is off while the calculator runs.
    EXPECT_EQ(backend.helpHintDuringPauses, std::vector<bool>(CALC_KEY_COUNT, false));
    EXPECT_TRUE(statusLine.helpHintOn);
    // A key the calculator does not have only beeps.
    backend.duringPauses.clear();
    unsigned bellsBefore = backend.bells();
    run("q<snap><Esc>");
    EXPECT_TRUE(backend.duringPauses.empty());
    EXPECT_EQ(backend.bells() - bellsBefore, 1u);
}

}  // namespace
