// The speller's screen conventions, shared by the spelling check, the word
// search and the thesaurus: the three prompt rows with their Esc hints, the
// keys (BIOS keystrokes with one push-back slot), the stack of saved screen
// rectangles with the dialog origin, the highlighted line of a box, the
// choice list and the one-line word editor.
#pragma once
#include <cstdint>
#include <string_view>

#include "platform/host.h"
#include "speller/checkscripts.h"

// ---- the prompt rows ----
// Clears the rows (0 to 2; only 1 and 2 while a document check runs; only
// row 2 with keepRows), shows the message from row 1, column 0 and the hint
// on row 0 from column 57. A message that is shown already is not drawn
// again.
void showPrompt(BoxMessage message, uint8_t hint, bool keepRows = false);
// The prompt rows as showPrompt clears them before a message.
void clearPromptRows();
// The next showPrompt draws whatever it is given.
void forgetShownPrompt();
// Set by the spelling check for the time of a document check: row 0 keeps
// the function's title.
void setPromptRowsKeepTitle(bool keepTitle);

// ---- keys ----
constexpr bool isEnterStroke(host::KeyStroke k) { return k.scan == 0x1C && k.character == 0x0D; }
constexpr bool isEscStroke(host::KeyStroke k) { return k.scan == 0x01 && k.character == 0x1B; }
// An extended key (cursor keys and the like) with this scan code.
constexpr bool isExtendedStroke(host::KeyStroke k, uint8_t scan) {
    return (k.character == 0 || k.character == 0xE0) && k.scan == scan;
}
constexpr bool isLetterStroke(host::KeyStroke k) {
    return (k.character >= 'A' && k.character <= 'Z') || (k.character >= 'a' && k.character <= 'z');
}
// The pushed-back key, or the next keystroke (the status line's idle routine
// runs while it waits; the cursor is left as it is).
host::KeyStroke readSpellerKey();
// The pushed-back key or a keystroke that is waiting; false when there is none.
[[nodiscard]] bool pollSpellerKey(host::KeyStroke& key);
// pollSpellerKey between the words of a run that goes on by itself. Asking a
// terminal whether a key waits is a system call, dearer than looking a word
// up: the keyboard itself is asked at the first word, then every few words,
// and at once after anything that may have let a key in (a wait, a key
// read); a key typed meanwhile is seen a few words later.
class KeyLooksBetweenWords {
public:
    [[nodiscard]] bool poll(host::KeyStroke& key);

private:
    static constexpr unsigned WORDS_BETWEEN_LOOKS = 32;
    bool asked_ = false;
    uint32_t eventsSeen_ = 0;
    unsigned wordsSinceAsked_ = 0;
};
// The next readSpellerKey or pollSpellerKey gives this key.
void pushBackSpellerKey(host::KeyStroke key);

// ---- saved rectangles and the dialog origin ----
struct DialogOrigin {
    uint8_t row = 0;
    uint8_t column = 0;
};
DialogOrigin dialogOrigin();
constexpr int SCREEN_RECT_DEPTH = 8;
constexpr int SCREEN_RECT_CELLS = host::SCREEN_CELLS;
// Saves the cells of the rectangle and makes (row, column) the dialog origin;
// 0 x 0 only records the origin. False (nothing saved) when the stack is full
// or the rectangle leaves the screen.
[[nodiscard]] bool pushScreenRect(uint8_t row, uint8_t column, uint8_t rows, uint8_t columns);
// Puts the cells of the last rectangle back and the origin before it.
void popScreenRect();
// Forgets every saved rectangle (the screen is about to be redrawn).
void discardScreenRects();

// ---- boxes ----
// Writes text (plain characters) at a place of the box, normal or bright.
void showBoxWord(DialogOrigin origin, uint8_t boxRow, uint8_t boxColumn, std::string_view text, bool bright);
// Blanks box columns 2..25 of a box row.
void clearBoxLine(DialogOrigin origin, uint8_t boxRow);
// Box columns 2..25 of a box row in reverse video, or back to normal.
void highlightLine(DialogOrigin origin, uint8_t boxRow);
void unhighlightLine(DialogOrigin origin, uint8_t boxRow);
// The reverse of the normal attribute: the nibbles exchanged, no blink.
uint8_t reverseAttribute(uint8_t normal);

// ---- the choice list ----
// Rows are numbered from 1: the list lines 1..listRows, a separator, then
// the options, numbered listRows + 2 + i. Returns the row chosen with Enter
// or with a hot letter (hotLetters[i] chooses option i), or 0 for Esc.
constexpr uint8_t CHOICE_ESC = 0;
constexpr uint8_t optionChoice(uint8_t listRows, uint8_t option) {
    return static_cast<uint8_t>(listRows + 2 + option);
}
uint8_t chooseInBox(std::string_view hotLetters, uint8_t listRows, uint8_t listCount, uint8_t optionCount,
                    DialogOrigin origin, uint8_t initialChoice);

// ---- the word editor ----
struct EditedWord {
    bool accepted = false;  // false: cancelled (Esc, or Up or Down, pushed back)
    uint8_t length = 0;
    uint8_t letters[EDIT_WORD_MAX] = {};
    std::string_view text() const { return {reinterpret_cast<const char*>(letters), length}; }
};
// Edits a word in a box whose top row is the chosen line of the dialog at
// the current origin. Letters anywhere; apostrophes and the allowed extra
// characters after the first position; at most 22 characters; the text is
// kept exactly as typed.
EditedWord editWord(std::string_view initial, std::string_view allowedExtra, BoxMessage prompt, uint8_t chosenLine);

// ---- time and sound ----
// Waits until the tenths digit of the clock has changed n times.
void delayTenths(uint8_t n);
// Two short tones: the word is spelled correctly.
void chimeCorrect();

// Puts the dialog records back as a fresh program has them.
void resetSpellerDialog();
