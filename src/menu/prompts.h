// How every function talks to the user on rows 1 and 2: yes/no questions,
// errors that wait for Enter or Esc, the program-disk request, line input
// (with accent composition), numbers and one-letter answers, and stored
// strings.
//
// A question or prompt is a display script that ends by setting the mark
// after its text; the routines here wait at the mark.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "screen/keyboard.h"
#include "screen/script.h"

enum class YesNoAnswer : uint8_t { YES, NO, CANCEL };

// Waits at the mark: Y or y, N or n, Esc; every other key beeps. Nothing is
// echoed.
YesNoAnswer askYesNo();
// Waits for Enter or Esc (other keys beep) and returns it.
KeyCode waitEnterOrEsc();
KeyCode waitEnterOrEscAtMark();
// Clears row 1, shows the error on row 2, the continuation prompt at its
// mark, beeps and waits there for Enter or Esc (left in lastKey). Always
// false: callers return it as their failure.
bool showError(DisplayScript script);
// Clears row 2: a question asked again after an error shows only its own
// rows, not the error it followed.
void clearErrorRow();
// The program-disk request on row 1, a beep, and Enter (try again) or Esc.
KeyCode askForProgramDisk();

// ---- line input ----
struct LineInput {
    bool allowEmpty = false;      // Enter on an empty field is accepted
    bool mixedCase = false;       // letters kept as typed, accented characters allowed
    bool replaceDefault = false;  // the field shows a default that the first character replaces
    bool exitOnPageKeys = false;  // PgDn, PgUp, Up and Down end the input
    uint16_t resultLength = 0;    // how many characters the input produced
};
extern LineInput lineInput;

constexpr uint16_t INPUT_LINE_MAX = 59;
constexpr size_t NUMBER_FIELD_LENGTH = 3;
constexpr uint8_t FIELD_END = 0xFF;  // ends an editField default

// Each reads a field at the output position into the buffer and returns the
// key that ended it (also in lastKey). The field is never longer than the
// buffer.
// At most 59 characters, mixed case (allowEmpty as the caller set it).
KeyCode inputLine(std::span<uint8_t> buffer);
// Upper case, empty allowed.
KeyCode inputUpperCase(std::span<uint8_t> buffer, uint16_t maxLength);
// The buffer holds a default ended by FIELD_END; it is shown and the first
// typed character replaces it. The buffer needs maxLength + 1 bytes.
KeyCode editField(std::span<uint8_t> buffer, uint16_t maxLength);

// A 3-character number field at the output position. status 0: value is a
// valid number 0..255; KEY_ESC: cancelled; anything else: empty or invalid,
// value 0. The ending key is in lastKey.
struct NumberInput {
    uint8_t value;
    KeyCode status;
    bool empty = false;  // nothing typed, or a blank first: the caller keeps its value
};
NumberInput inputNumber();

// Reads the accent key after Ins and combines it with the letter.
struct AccentResult {
    bool composed;
    uint8_t character;  // when composed
    KeyCode key;        // when not: the key pressed (Esc, or the refused key)
};
[[nodiscard]] AccentResult composeAccent(uint8_t letter);
// The accented character of a letter and an accent key, or 0.
uint8_t accentedCharacter(uint8_t accent, uint8_t letter);

// A one-letter answer at the question's mark, showing the default: the
// default or either allowed letter is the answer; nothing is cancelled.
std::optional<uint8_t> askLetter(DisplayScript question, uint8_t allowedFirst, uint8_t allowedSecond,
                                 uint8_t defaultLetter);

// putChar of every byte up to a 00h byte (putString) or an FFh byte
// (putField), and never past the end of the text given.
void putString(std::span<const uint8_t> text);
void putString(const char* text);
void putField(std::span<const uint8_t> text);

// Puts the line-input flags back as a fresh program has them.
void resetPrompts();
