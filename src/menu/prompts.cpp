// Questions, errors, line input and the small fields built on it.
#include "menu/prompts.h"

#include <algorithm>

#include "screen/output.h"
#include "screen/scripts.h"

// Asks the user for keys, lines, numbers and single letters, and beeps at input that does not fit.
// The line routines set flags in lineInput and then share runLineInput, which edits the caller's
// buffer, puts the length in resultLength and returns the key that ended the entry. inputNumber
// and askLetter build on inputUpperCase. The flags outlive a call, so a routine that leaves one
// unset works with the value it had before.
LineInput lineInput;

// Esc is kept apart from No, so a caller can drop the whole operation instead of going on with a
// refusal. Enter is not an answer and beeps.
YesNoAnswer askYesNo() {
    gotoMark();
    for (;;) {
        const KeyCode k = waitKey();
        if (k == 'Y' || k == 'y') return YesNoAnswer::YES;
        if (k == 'N' || k == 'n') return YesNoAnswer::NO;
        if (k == KEY_ESC) return YesNoAnswer::CANCEL;
        beep();
    }
}

KeyCode waitEnterOrEsc() {
    for (;;) {
        const KeyCode k = waitKey();
        if (k == KEY_ENTER || k == KEY_ESC) return k;
        beep();
    }
}

KeyCode waitEnterOrEscAtMark() {
    gotoMark();
    return waitEnterOrEsc();
}

// Waits until the user has acknowledged the message; Enter and Esc count the same. The result is
// false in every case, so a failing function can return this call directly.
bool showError(DisplayScript script) {
    clearRegion(MESSAGE_ROW, 0, MESSAGE_ROW, LAST_COLUMN);
    showPrompt(script);
    gotoMark();
    showScriptHere(CONTINUE_PROMPT);
    beep();
    (void)waitEnterOrEscAtMark();
    return false;
}

void clearErrorRow() { clearRegion(PROMPT_ROW, 0, PROMPT_ROW, LAST_COLUMN); }

KeyCode askForProgramDisk() {
    showMessage(PROGRAM_DISK_MESSAGE);
    beep();
    return waitEnterOrEscAtMark();
}

// ---- accents ----

namespace {

struct Accent {
    uint8_t accent, letter, character;
};
// Code page 437. The vowels are the small letters; a capital combines only
// where it is listed.
constexpr Accent ACCENTS[] = {
    {'\'', 'a', 0xA0}, {'\'', 'e', 0x82}, {'\'', 'i', 0xA1}, {'\'', 'o', 0xA2}, {'\'', 'u', 0xA3},
    {'\'', 'E', 0x90},
    {'`', 'a', 0x85},  {'`', 'e', 0x8A},  {'`', 'i', 0x8D},  {'`', 'o', 0x95},  {'`', 'u', 0x97},
    {'^', 'a', 0x83},  {'^', 'e', 0x88},  {'^', 'i', 0x8C},  {'^', 'o', 0x93},  {'^', 'u', 0x96},
    {'"', 'a', 0x84},  {'"', 'e', 0x89},  {'"', 'i', 0x8B},  {'"', 'o', 0x94},  {'"', 'u', 0x81},
    {'"', 'A', 0x8E},  {'"', 'O', 0x99},  {'"', 'U', 0x9A},  {'"', 'y', 0x98},
    {'~', 'n', 0xA4},  {'~', 'N', 0xA5},
};
// A composed character is put back as a key and passes through line input like a typed one. If it
// were refused there, the base letter would already be gone.
constexpr bool accentsAreAcceptedCharacters() {
    for (const Accent& a : ACCENTS)
        if (!isAcceptedHighCharacter(a.character)) return false;
    return true;
}
static_assert(std::size(ACCENTS) == 27);
static_assert(accentsAreAcceptedCharacters(), "a composed character must be one line input accepts");

bool isAccentKey(KeyCode k) { return k == '\'' || k == '`' || k == '^' || k == '"' || k == '~'; }

}  // namespace

// No entry has the character 0, so 0 can stand for a pair that does not combine.
uint8_t accentedCharacter(uint8_t accent, uint8_t letter) {
    for (const Accent& a : ACCENTS)
        if (a.accent == accent && a.letter == letter) return a.character;
    return 0;
}

// Reads one key as the accent for a letter already typed: e followed by ' gives 82h, while x
// followed by ' beeps. Esc is handed back without a beep so that the caller can act on it.
AccentResult composeAccent(uint8_t letter) {
    const KeyCode k = waitKey();
    if (k == KEY_ESC) return AccentResult{false, 0, k};
    const uint8_t character = isAccentKey(k) ? accentedCharacter(k, letter) : 0;
    if (character != 0) return AccentResult{true, character, k};
    beep();
    return AccentResult{false, 0, k};
}

// ---- line input ----

namespace {

void putBlanks(size_t count) {
    for (size_t i = 0; i < count; ++i) putSpace();
}

// The common part of the three entry routines; the field starts at the
// output position and is maxLength characters (no more than the buffer).
KeyCode runLineInput(std::span<uint8_t> buffer, uint16_t maxLength) {
    // With an empty buffer the limit is 0, so every character is refused and nothing is stored.
    const size_t max = std::min<size_t>(maxLength, buffer.size());
    flushKeysUnlessMacro();
    size_t n = 0;
    KeyCode k = 0;
    for (;;) {
        k = waitKey();
        if (k == KEY_ESC) break;
        if (k == KEY_ENTER) {
            if (n > 0 || lineInput.allowEmpty) break;
            beep();
            continue;
        }
        if (k == KEY_BACKSPACE) {
            if (n == 0) {
                beep();
                continue;
            }
            // The last character is blanked in the buffer and on the screen, and the output
            // position ends on the freed column.
            --n;
            buffer[n] = ' ';
            putBackspace();
            putSpace();
            putBackspace();
            continue;
        }
        // This comes before the character checks, which would beep at such a key or store it.
        if (lineInput.exitOnPageKeys && isPageOrLineKey(k)) break;
        if (k < 0x20) {
            beep();
            continue;
        }
        if (k >= 0x7F) {
            if (!lineInput.mixedCase) {
                beep();
                continue;
            }
            if (k == KEY_INS) {
                if (n == 0) {
                    beep();
                    continue;
                }
                // Backspace removes the base letter, then the composed
                // character is typed in its place.
                const AccentResult r = composeAccent(buffer[n - 1]);
                if (r.composed) {
                    // The key put back last is read first, so the character goes in before the
                    // Backspace. This works in a full field too: with 5 of 5 typed, Backspace
                    // makes it 4 and the character 5 again.
                    ungetKey(r.character);
                    ungetKey(KEY_BACKSPACE);
                } else if (r.key == KEY_ESC) {
                    // Esc goes back as well, so that it ends the whole entry and not just the
                    // accent.
                    ungetKey(KEY_ESC);
                }
                continue;
            }
            if (!isAcceptedHighCharacter(k)) {
                beep();
                continue;
            }
        }
        const uint8_t c = lineInput.mixedCase ? k : toUpper(k);
        if (n >= max) {
            beep();
            continue;
        }
        buffer[n] = c;
        putChar(c);
        // Typing replaces the default: in a field of 8, the first character blanks the 7 places
        // after it, in the buffer and on the screen. The output position then returns to just
        // behind the character.
        if (lineInput.replaceDefault && n + 1 < max) {
            const uint8_t row = screenState.outputRow, column = screenState.outputColumn;
            std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(n + 1), buffer.begin() + static_cast<std::ptrdiff_t>(max),
                      uint8_t{' '});
            putBlanks(max - (n + 1));
            gotoRowCol(row, column);
        }
        ++n;
    }

    lineInput.resultLength = static_cast<uint16_t>(n);
    // Without a default the rest of the field is filled with blanks, after Esc too. No end mark is
    // written, so the length is found in resultLength.
    if (!lineInput.replaceDefault) {
        std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(n), buffer.begin() + static_cast<std::ptrdiff_t>(max),
                  uint8_t{' '});
        putBlanks(max - n);
        return k;
    }
    // A default: what was typed ends with FIELD_END; untouched, the default
    // and its end stay. A field of blanks is empty.
    if (n > 0 && n < buffer.size()) buffer[n] = FIELD_END;
    // The length is measured again because n counts typed characters only: with a default of 3
    // left untouched, n is 0 but the length is 3.
    size_t length = 0;
    while (length < buffer.size() && length < max && buffer[length] != FIELD_END) ++length;
    const bool allBlank = std::all_of(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(length),
                                      [](uint8_t b) { return b == ' '; });
    // A default that was typed over and then erased leaves nothing but blanks, which count as an
    // empty field and not as the old default.
    if (allBlank) {
        length = 0;
        if (!buffer.empty()) buffer[0] = FIELD_END;
    }
    lineInput.resultLength = static_cast<uint16_t>(length);
    return k;
}

}  // namespace

// allowEmpty is not set here, so the caller must set it if it matters; inputUpperCase and
// editField both leave it true.
KeyCode inputLine(std::span<uint8_t> buffer) {
    lineInput.mixedCase = true;
    lineInput.replaceDefault = false;
    return runLineInput(buffer, INPUT_LINE_MAX);
}

KeyCode inputUpperCase(std::span<uint8_t> buffer, uint16_t maxLength) {
    lineInput.allowEmpty = true;
    lineInput.mixedCase = false;
    lineInput.replaceDefault = false;
    return runLineInput(buffer, maxLength);
}

// The buffer must hold the default, closed by FIELD_END, on entry. Esc does not bring the default
// back after typing, so a caller that may need it must keep a copy.
KeyCode editField(std::span<uint8_t> buffer, uint16_t maxLength) {
    // The end mark needs a byte after the longest text.
    if (buffer.empty()) return runLineInput(buffer, 0);
    // One byte is kept for the end mark: a buffer of 9 with a maxLength of 12 gives 8 characters.
    const uint16_t max = static_cast<uint16_t>(std::min<size_t>(maxLength, buffer.size() - 1));
    const uint8_t row = screenState.outputRow, column = screenState.outputColumn;
    putField(buffer.first(max + 1u));
    gotoRowCol(row, column);
    lineInput.mixedCase = true;
    lineInput.allowEmpty = true;
    lineInput.replaceDefault = true;
    return runLineInput(buffer, max);
}

NumberInput inputNumber() {
    uint8_t field[NUMBER_FIELD_LENGTH];
    // Page and line keys may end this entry; the flag is cleared right after it so that later
    // entries do not end on them.
    lineInput.exitOnPageKeys = true;
    const KeyCode k = inputUpperCase(field, NUMBER_FIELD_LENGTH);
    lineInput.exitOnPageKeys = false;
    if (k == KEY_ESC) return NumberInput{0, KEY_ESC};
    if (field[0] == ' ') return NumberInput{0, k, true};
    unsigned value = 0;
    // Digits add up from the left, so 42 gives 4 and then 42. Success is marked by a second member
    // of 0; a refusal carries a key there: Esc, the character that is no digit, or the ending key
    // when the value is over 255.
    for (uint8_t c : field) {
        if (c == ' ') break;
        if (!isDigit(c)) return NumberInput{0, c};
        value = value * 10 + (c - '0');
    }
    if (value > 0xFF) return NumberInput{0, k};
    return NumberInput{static_cast<uint8_t>(value), 0};
}

// The allowed letters must be capitals, since the input is turned into upper case before it is
// compared. Esc gives no value.
std::optional<uint8_t> askLetter(DisplayScript question, uint8_t allowedFirst, uint8_t allowedSecond,
                                 uint8_t defaultLetter) {
    showPrompt(question);
    for (;;) {
        gotoMark();
        putChar(defaultLetter);
        gotoMark();
        uint8_t field[1];
        if (inputUpperCase(field, 1) == KEY_ESC) return std::nullopt;
        const uint8_t answer = lineInput.resultLength == 0 ? defaultLetter : field[0];
        if (answer == defaultLetter || answer == allowedFirst || answer == allowedSecond) {
            // Line input blanks the field when nothing is typed, so the accepted letter, perhaps
            // the default, is drawn again.
            gotoMark();
            putChar(answer);
            return answer;
        }
        beep();
    }
}

// Stops at a zero byte or at the end of the span, so a full buffer needs no terminator.
void putString(std::span<const uint8_t> text) {
    for (uint8_t b : text) {
        if (b == 0) return;
        putChar(b);
    }
}

void putString(const char* text) {
    for (const char* p = text; *p; ++p) putChar(static_cast<uint8_t>(*p));
}

void putField(std::span<const uint8_t> text) {
    for (uint8_t b : text) {
        if (b == FIELD_END) return;
        putChar(b);
    }
}

void resetPrompts() { lineInput = LineInput{}; }
