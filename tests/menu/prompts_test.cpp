/*
 * Runs the menu's input fields, questions and error messages against a headless backend and checks
 * what the user would see and what the caller gets back. The tests that need typing queue their
 * keys first, because the call under test reads them until it has an answer. Results come back by
 * several routes: the return value, the caller's buffer, the shared lineInput and lastKey, the
 * drawn rows and the backend's bell count. That count keeps growing within a test, so table-driven
 * cases compare it with a value taken before the call. The last tests cover string output and the
 * disk usage note, which take no keys.
 */
#include "menu/prompts.h"

#include <array>
#include <cstring>

#include "menu/disk_usage.h"
#include "menu_fixture.h"
#include "screen/scripts.h"

namespace {

class PromptsTest : public MenuFixture {
protected:
    // The length is explicit so that zero bytes and trailing blanks take part in the comparison; a
    // plain C string would end at the first zero.
    static std::string bytes(const uint8_t* b, size_t n) { return std::string(reinterpret_cast<const char*>(b), n); }
};

TEST_F(PromptsTest, InputLineStopsAt59Characters) {
    std::array<uint8_t, 64> buffer{};
    keys("<60xa><Enter>");
    gotoRowCol(5, 10);
    EXPECT_EQ(inputLine(buffer), KEY_ENTER);
    EXPECT_EQ(lineInput.resultLength, 59);
    // The buffer has room for 64, yet byte 59 is still zero: the limit of 59 holds even when the
    // buffer is larger, and the blank padding does not run past it.
    EXPECT_EQ(bytes(buffer.data(), 60), std::string(59, 'a') + '\0');
    EXPECT_EQ(backend.bells(), 1u);
    EXPECT_EQ(text(5, 10), std::string(59, 'a'));
}

TEST_F(PromptsTest, BackspaceAtTheStartBeepsAndLaterRubsOut) {
    std::array<uint8_t, 59> buffer{};
    // The first rubout has nothing to remove and gives the one beep. The next two take away c and
    // b, so d lands after a and the result is "ad".
    keys("<BS>abc<BS><BS>d<Enter>");
    gotoRowCol(5, 10);
    EXPECT_EQ(inputLine(buffer), KEY_ENTER);
    EXPECT_EQ(backend.bells(), 1u);
    EXPECT_EQ(lineInput.resultLength, 2);
    EXPECT_EQ(bytes(buffer.data(), 4), "ad  ");  // the rest of the field is blank
    EXPECT_EQ(row(5).substr(10, 4), "ad  ");
}

TEST_F(PromptsTest, EnterOnAnEmptyFieldNeedsAllowEmpty) {
    std::array<uint8_t, 10> buffer{};
    lineInput.allowEmpty = false;
    // The refused Enter beeps but does not end the call: the same inputLine goes on to read x and
    // accepts the second Enter with length 1.
    keys("<Enter>x<Enter>");
    gotoRowCol(5, 10);
    EXPECT_EQ(inputLine(buffer), KEY_ENTER);
    EXPECT_EQ(backend.bells(), 1u);
    EXPECT_EQ(lineInput.resultLength, 1);

    lineInput.allowEmpty = true;
    keys("<Enter>");
    gotoRowCol(5, 10);
    EXPECT_EQ(inputLine(buffer), KEY_ENTER);
    EXPECT_EQ(lineInput.resultLength, 0);
}

// An accent is typed as letter, Ins, mark. A pair that composes replaces the letter in place, so
// the length stays 1 in both buffer and screen. A pair that does not compose beeps and drops the
// mark: e, Ins, x leaves just e. With Ins pressed first, the Ins is refused and the a after it is
// an ordinary letter.
TEST_F(PromptsTest, AccentComposition) {
    struct Case {
        const char* keys;
        uint8_t first;
        unsigned bells;
    } cases[] = {
        {"e<Ins>'<Enter>", 0x82, 0},  {"E<Ins>'<Enter>", 0x90, 0}, {"A<Ins>'<Enter>", 'A', 1},
        {"a<Ins>`<Enter>", 0x85, 0},  {"o<Ins>^<Enter>", 0x93, 0}, {"u<Ins>\"<Enter>", 0x81, 0},
        {"U<Ins>\"<Enter>", 0x9A, 0}, {"y<Ins>\"<Enter>", 0x98, 0}, {"Y<Ins>\"<Enter>", 'Y', 1},
        {"n<Ins>~<Enter>", 0xA4, 0},  {"N<Ins>~<Enter>", 0xA5, 0}, {"e<Ins>x<Enter>", 'e', 1},
        {"<Ins>a<Enter>", 'a', 1},  // nothing to compose with yet
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        std::array<uint8_t, 59> buffer{};
        const unsigned bellsBefore = backend.bells();
        keys(c.keys);
        gotoRowCol(5, 10);
        EXPECT_EQ(inputLine(buffer), KEY_ENTER);
        EXPECT_EQ(buffer[0], c.first);
        EXPECT_EQ(lineInput.resultLength, 1);
        EXPECT_EQ(cell(5, 10).character, c.first);
        EXPECT_EQ(backend.bells() - bellsBefore, c.bells);
    }
}

TEST_F(PromptsTest, EscAfterInsEndsTheInputAndKeepsTheLetter) {
    std::array<uint8_t, 59> buffer{};
    // Esc arrives where a mark is expected. It is taken as the end of the input, not as a bad
    // mark, so there is no beep and the e waiting for its accent stays.
    keys("xe<Ins><Esc>");
    gotoRowCol(5, 10);
    EXPECT_EQ(inputLine(buffer), KEY_ESC);
    EXPECT_EQ(lastKey, KEY_ESC);
    EXPECT_EQ(bytes(buffer.data(), 2), "xe");
    EXPECT_EQ(lineInput.resultLength, 2);
    EXPECT_EQ(backend.bells(), 0u);
}

TEST_F(PromptsTest, UpperCaseInput) {
    struct Case {
        uint16_t maxLength;
        const char* keys;
        const char* buffer;  // all 8 bytes of it afterwards
        unsigned bells;
    } cases[] = {
        // Capitals; accented characters and Ins refused.
        {8, "ab<0x82>c<Ins>1<Enter>", "ABC1    ", 2},
        // The field is never longer than its buffer.
        {200, "abcdefghij<Enter>", "ABCDEFGH", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        std::array<uint8_t, 8> buffer{};
        const unsigned bellsBefore = backend.bells();
        keys(c.keys);
        gotoRowCol(5, 10);
        // The smaller of maxLength and the buffer size counts. With 200 asked for and 8 bytes
        // given, a to h are stored and i and j beep, hence two bells.
        EXPECT_EQ(inputUpperCase(buffer, c.maxLength), KEY_ENTER);
        EXPECT_EQ(bytes(buffer.data(), 8), c.buffer);
        EXPECT_EQ(backend.bells() - bellsBefore, c.bells);
    }
}

// The first key decides what happens to the default: a character replaces all of it, while Enter
// or Esc straight away keeps it. The end byte follows the last character kept, so typing x over
// LETTER gives x and the end byte at index 1. A default of blanks alone counts as empty and has
// its end byte at index 0.
TEST_F(PromptsTest, EditFieldDefaults) {
    struct Case {
        const char* value;  // the default, before its end byte
        const char* keys;
        uint16_t length;
        const char* result;  // the buffer's first bytes afterwards
        const char* screen;
    } cases[] = {
        {"LETTER", "<Enter>", 6, "LETTER\xFF", "LETTER"},
        {"LETTER", "x<Enter>", 1, "x\xFF", "x"},
        {"LETTER", "no<Enter>", 2, "no\xFF", "no"},
        {"      ", "<Enter>", 0, "\xFF", ""},
        {"LETTER", "<Esc>", 6, "LETTER\xFF", "LETTER"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        fillScreen(' ');
        std::array<uint8_t, 9> buffer{};
        // The filler is neither a blank nor an end byte, so untouched bytes cannot pass for
        // something editField wrote.
        buffer.fill('#');
        std::memcpy(buffer.data(), c.value, std::strlen(c.value));
        buffer[std::strlen(c.value)] = FIELD_END;
        keys(c.keys);
        gotoRowCol(5, 10);
        editField(buffer, 8);
        EXPECT_EQ(lineInput.resultLength, c.length);
        EXPECT_EQ(bytes(buffer.data(), std::strlen(c.result)), c.result);
        EXPECT_EQ(text(5, 10), c.screen);
    }
}

// The status tells whether the value may be used, and lastKey separately tells which key ended the
// entry. So 40 with PgUp is valid with status 0, while 256 is too large for the byte and gives
// value 0 with the ending key as status. A blank after a digit ends the number, so "1 2" is 1;
// another character is reported in capitals, as 'X' for "1x". Esc discards the 7 but does not make
// the entry empty.
TEST_F(PromptsTest, NumberField) {
    struct Case {
        const char* keys;
        uint8_t value;
        KeyCode status;  // 0 valid; NONZERO: any other
        KeyCode lastKey;
        bool empty = false;  // an empty entry: nothing typed, or a blank first
    } cases[] = {
        {"12<Enter>", 12, 0, KEY_ENTER},
        {"255<Enter>", 255, 0, KEY_ENTER},
        {"256<Enter>", 0, KEY_ENTER, KEY_ENTER},
        {"1 2<Enter>", 1, 0, KEY_ENTER},
        {"1x<Enter>", 0, 'X', KEY_ENTER},
        {"<Enter>", 0, KEY_ENTER, KEY_ENTER, true},
        {" 3<Enter>", 0, KEY_ENTER, KEY_ENTER, true},
        {"<Down>", 0, KEY_DOWN, KEY_DOWN, true},
        {"40<PgUp>", 40, 0, KEY_PGUP},
        {"7<Esc>", 0, KEY_ESC, KEY_ESC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        keys(c.keys);
        gotoRowCol(5, 10);
        const NumberInput n = inputNumber();
        EXPECT_EQ(n.value, c.value);
        EXPECT_EQ(n.status, c.status);
        EXPECT_EQ(n.empty, c.empty);
        EXPECT_EQ(lastKey, c.lastKey);
        // This flag lives in the shared lineInput, so it has to be off again however the entry
        // ended, or it would carry over into the next input.
        EXPECT_FALSE(lineInput.exitOnPageKeys);
    }
    // A fourth digit does not fit.
    keys("1234<Enter>");
    const unsigned bellsBefore = backend.bells();
    EXPECT_EQ(inputNumber().value, 123);
    EXPECT_EQ(backend.bells() - bellsBefore, 1u);
}

// One key answers, without Enter. Other keys beep and the wait goes on, Enter included, which is
// why "x<Enter>y" costs two bells.
TEST_F(PromptsTest, YesNoAnswers) {
    struct Case {
        const char* keys;
        YesNoAnswer answer;
        unsigned bells;
    } cases[] = {
        {"y", YesNoAnswer::YES, 0}, {"Y", YesNoAnswer::YES, 0},   {"n", YesNoAnswer::NO, 0},
        {"N", YesNoAnswer::NO, 0},  {"<Esc>", YesNoAnswer::CANCEL, 0}, {"x<Enter>y", YesNoAnswer::YES, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        fillScreen(' ');
        showMessage(QUIT_QUESTION);
        const unsigned bellsBefore = backend.bells();
        // The snapshot comes before the first key, so it holds the screen as it stood while the
        // question was waiting.
        keys(std::string("<snap>") + c.keys);
        EXPECT_EQ(askYesNo(), c.answer);
        EXPECT_EQ(backend.bells() - bellsBefore, c.bells);
        // The cursor waited at the mark and nothing was echoed.
        const host::ScreenSnapshot& waiting = backend.snapshots().back();
        EXPECT_TRUE(waiting.cursorShown);
        EXPECT_EQ(waiting.cursorRow, 1);
        EXPECT_EQ(waiting.cursorColumn, 27);
        EXPECT_EQ(text(1), "DO YOU WANT TO QUIT (Y/N)?");
    }
}

TEST_F(PromptsTest, WaitEnterOrEscBeepsAtOtherKeys) {
    keys("a<Left><Enter>");
    EXPECT_EQ(waitEnterOrEsc(), KEY_ENTER);
    EXPECT_EQ(backend.bells(), 2u);
    keys("<Esc>");
    EXPECT_EQ(waitEnterOrEsc(), KEY_ESC);
}

TEST_F(PromptsTest, ShowErrorWaitsAfterTheContinuationPrompt) {
    // Filling with x shows which rows the error owns: row 1 is cleared, row 2 carries the message
    // and row 3 must keep its filling.
    fillScreen('x');
    keys("<snap>q<Esc>");
    EXPECT_FALSE(showError(DISK_ERROR));
    EXPECT_EQ(lastKey, KEY_ESC);
    EXPECT_EQ(backend.bells(), 2u);  // the error's beep and the refused q
    EXPECT_EQ(text(1), "");
    EXPECT_EQ(text(2), "DISK ERROR: DISK FULL, NOT READY OR DAMAGED. PRESS \x11\xC4\xD9 OR ESC TO CONTINUE");
    EXPECT_EQ(row(3), std::string(80, 'x'));
    const host::ScreenSnapshot& waiting = backend.snapshots().back();
    EXPECT_EQ(waiting.cursorRow, 2);
    EXPECT_EQ(waiting.cursorColumn, 74);
}

TEST_F(PromptsTest, ProgramDiskRequestOnRow1) {
    keys("<Enter>");
    EXPECT_EQ(askForProgramDisk(), KEY_ENTER);
    EXPECT_EQ(text(1), "PUT IN THE PROGRAM DISK, THEN PRESS \x11\xC4\xD9 TO TRY AGAIN OR ESC TO CANCEL");
    EXPECT_EQ(backend.bells(), 1u);
    keys("<Esc>");
    EXPECT_EQ(askForProgramDisk(), KEY_ESC);
}

// The fallback is both the answer to a bare Enter and a letter that may be typed. A letter outside
// the three is refused with one beep at its Enter and then forgotten: after y is refused, another
// bare Enter gives the fallback P.
TEST_F(PromptsTest, OneLetterAnswers) {
    const auto question = scriptBytes(PH_PRINT, PH_TO, PH_SCREEN, PH_OR, PH_DISK_NO_SPACE, OP_LITERAL, "?", OP_MARK,
                                      OP_CLEAR_EOL, OP_END);
    struct Case {
        uint8_t first, second, fallback;
        const char* keys;
        std::optional<uint8_t> answer;
        unsigned bells;
    } cases[] = {
        {'Y', 'N', 'N', "<Enter>", 'N', 0},
        {'Y', 'N', 'N', "y<Enter>", 'Y', 0},
        {'Y', 'N', 'N', "q<Enter>n<Enter>", 'N', 1},
        {'Y', 'N', 'N', "<Esc>", std::nullopt, 0},
        {'S', 'D', 'P', "p<Enter>", 'P', 0},
        {'S', 'D', 'P', "d<Enter>", 'D', 0},
        {'S', 'D', 'P', "y<Enter><Enter>", 'P', 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        const unsigned bellsBefore = backend.bells();
        keys(c.keys);
        EXPECT_EQ(askLetter(question, c.first, c.second, c.fallback), c.answer);
        EXPECT_EQ(backend.bells() - bellsBefore, c.bells);
        // Esc gives no letter, so there is nothing to look for. Otherwise the answer stands right
        // after the question, even when it is a fallback that was not typed.
        if (c.answer) {
            EXPECT_EQ(text(2), std::string("PRINT TO SCREEN OR DISK?") + static_cast<char>(*c.answer));
        }
    }
}

TEST_F(PromptsTest, StringsStopAtTheirEndByteOrTheirSize) {
    const uint8_t text1[] = {'A', 'B', 0, 'C'};
    const uint8_t text2[] = {'D', 0, 'E', FIELD_END, 'F'};
    const uint8_t text3[] = {'G', 'H'};
    gotoRowCol(5, 0);
    putString(text1);
    putField(text2);
    putField(text3);
    putString("IJ");
    // putString stops at the zero after AB, whereas putField prints the zero inside its text and
    // stops at FIELD_END. GH has no end byte, so the array's size ends it. The zero is added as a
    // character because a literal would be cut there.
    EXPECT_EQ(text(5), std::string("ABD") + '\0' + "EGHIJ");
}

// The share is rounded down: 1 of 3 used is 33, and 65534 of 65535 is 99, not 100. A total of
// zero, or more free than total, gives no percentage.
TEST_F(PromptsTest, DiskUsedPercent) {
    struct Case {
        uint16_t total, free;
        std::optional<uint8_t> percent;
    } cases[] = {
        {100, 58, 42}, {3, 2, 33}, {65535, 0, 100}, {65535, 65535, 0}, {65535, 1, 99}, {0, 0, std::nullopt},
        {10, 11, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(diskUsedPercent(c.total, c.free), c.percent) << c.total << " " << c.free;
}

TEST_F(PromptsTest, DiskUsageNoteOverTheRule) {
    fillScreen('x');
    showDiskUsage(20);  // drive A has no disk: the counts are not usable
    const std::string rule(80, '\xC4');
    const std::string unknown = "\xC4\xC4 DISK SPACE NOT AVAILABLE ";
    EXPECT_EQ(row(20), unknown + rule.substr(unknown.size()));
    EXPECT_EQ(row(21), std::string(80, 'x'));

    host::mapDrive(0, ::testing::TempDir());
    showDiskUsage(24);
    const std::string shown = row(24);
    const std::string label = "\xC4\xC4 DISK IS ";
    ASSERT_EQ(shown.substr(0, label.size()), label);
    const size_t percent = shown.find("% FULL ");
    ASSERT_NE(percent, std::string::npos);
    ASSERT_GT(percent, label.size());
    // The figure depends on the disk the test runs on, so it is only required to be one or more
    // digits.
    for (size_t i = label.size(); i < percent; ++i) EXPECT_TRUE(isDigit(static_cast<uint8_t>(shown[i])));
    // Seven is the length of "% FULL "; from there on the rule must continue unbroken to the end
    // of the row.
    EXPECT_EQ(shown.substr(percent + 7), rule.substr(percent + 7));
}

}  // namespace
