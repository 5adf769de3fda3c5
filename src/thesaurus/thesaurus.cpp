/*
 * Looks a word up in the thesaurus, shows its synonyms in a box on the screen and lets the user
 * move a selection over them and choose one. runThesaurus drives it: the key's ordinal in the main
 * dictionary selects the synonym list, and layoutSynonyms runs twice, first to measure the box and
 * then to write into it. The second run leaves screen positions in the shared display record,
 * which the painting and selection code reads, so no selection may be painted before it. Pressing
 * T on a synonym with a list of its own makes that synonym the next key and repeats the whole
 * round.
 */
#include "thesaurus/thesaurus.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iterator>
#include <string_view>

#include "document/layout.h"
#include "menu/prompts.h"
#include "platform/pckeys.h"
#include "screen/keyboard.h"
#include "speller/dialog.h"
#include "speller/dictionary.h"
#include "speller/speller_screen.h"
#include "thesaurus/thesaurus_scripts.h"

ThesaurusDisplay thesaurusDisplay;

namespace {

// A reference, so an assignment to display, as in resetThesaurus, changes the global record
// itself.
ThesaurusDisplay& display = thesaurusDisplay;
const ThesaurusLookup& lookup = thesaurusLookup;

constexpr uint8_t MEASURING_ROW = 1;
constexpr uint8_t MEASURING_COLUMN = 0;
// The widest a synonym can take on a row still fits an empty one, so a
// word that does not fit one row always fits the next.
static_assert(THES_MAX_WORD_LETTERS + WORD_SEPARATOR_WIDTH + 7 <= SYNONYM_LINE_WIDTH - KEY_SEPARATOR_WIDTH -
                                                                       MAX_WORD_LETTERS);

// ---- the screen ----

host::Cell* cellAt(int row, int column) {
    // The column is checked as well as the row, since a column past the edge would otherwise land
    // in the next row's cells. Callers take null as a cell to skip, so text and highlights are
    // clipped at the screen's edges.
    if (row < 0 || row >= host::SCREEN_ROWS || column < 0 || column >= host::SCREEN_COLUMNS) return nullptr;
    return host::videoMemory() + row * host::SCREEN_COLUMNS + column;
}

void writeCells(int row, int column, std::string_view text, uint8_t attribute) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (host::Cell* cell = cellAt(row, column + static_cast<int>(i))) {
            *cell = host::Cell{static_cast<uint8_t>(text[i]), attribute};
        }
    }
}

void paintCells(int row, int column, int length, uint8_t attribute) {
    for (int i = 0; i < length; ++i) {
        if (host::Cell* cell = cellAt(row, column + i)) cell->attribute = attribute;
    }
}

// Bright marks the synonyms that T can look up; chooseSynonym tests the same hasOwnList flag.
uint8_t ownAttribute(uint8_t i) {
    return lookup.listed[i].hasOwnList ? spellerColours.bright : spellerColours.normal;
}

void paintSynonym(uint8_t i, uint8_t attribute) {
    const SynonymPlace& p = display.places[i];
    paintCells(p.row, p.column, p.length, attribute);
}

// Gives the old selection its own colour back before reversing the new one. A selected value equal
// to shown means that there is no old one, and i must be below shown for its place to be valid.
void selectSynonym(uint8_t i) {
    if (display.selected < display.shown) paintSynonym(display.selected, ownAttribute(display.selected));
    display.selected = i;
    paintSynonym(i, reverseAttribute(spellerColours.normal));
}

template <size_t N>
void showBox(const std::array<uint8_t, N>& text, int row) {
    showBoxText(text.data(), N, row, SYNONYM_BOX_COLUMN, spellerColours.normal);
}

// Draws the empty frame over whatever is there, so it has to come before the synonyms are written.
// With 3 body rows the bottom edge lands on SYNONYM_TEXT_ROW + 3.
void drawSynonymBox(uint8_t bodyRows) {
    showBox(synonymbox::TOP_EDGE, SYNONYM_BOX_TOP_ROW);
    for (uint8_t r = 0; r < bodyRows; ++r) showBox(synonymbox::BODY_ROW, SYNONYM_TEXT_ROW + r);
    showBox(synonymbox::BOTTOM_EDGE, SYNONYM_TEXT_ROW + bodyRows);
}

// ---- the moves of the selection ----

// The synonym on `row` whose column is closest to `column`: searched from
// the row's end (ties go to the right) or from its start (ties go left).
bool closestOnRow(uint8_t row, uint8_t column, bool fromEnd, uint8_t& found) {
    bool any = false;
    int best = 0;
    for (uint8_t k = 0; k < display.shown; ++k) {
        // A later candidate must be strictly closer to win, so the scan's direction settles ties.
        // From column 20 with words at columns 10 and 30, both 10 away, a scan from the end finds
        // 30 and one from the start finds 10.
        const uint8_t i = fromEnd ? static_cast<uint8_t>(display.shown - 1 - k) : k;
        if (display.places[i].row != row) continue;
        const int distance = std::abs(int{display.places[i].column} - int{column});
        if (!any || distance < best) {
            any = true;
            best = distance;
            found = i;
        }
    }
    return any;
}

void moveVertically(bool up) {
    const SynonymPlace& at = display.places[display.selected];
    // Places are in reading order, so the first one shown is on the top row and the last one shown
    // on the bottom row.
    const uint8_t edgeRow = display.places[up ? 0 : display.shown - 1].row;
    uint8_t target = 0;
    if (at.row == edgeRow || !closestOnRow(static_cast<uint8_t>(up ? at.row - 1 : at.row + 1), at.column, up, target)) {
        beep();
        return;
    }
    selectSynonym(target);
}

// ---- endings ----

ThesaurusOutcome ended(ThesaurusResult result) {
    ThesaurusOutcome outcome;
    outcome.result = result;
    return outcome;
}

ThesaurusOutcome notFoundEnding(const DocumentWord& word) {
    // Drops keys typed ahead, so that they cannot answer the prompt before it is seen.
    flushKeys();
    showPrompt(SYNONYMS_NOT_FOUND_TEXT, HINT_TO_WRITE, true);
    beep();
    (void)showWordBright(word.start, word.end, false);
    const KeyCode answer = waitEnterOrEsc();
    clearPromptRows();
    clearWordHighlight();
    return ended(answer == KEY_ESC ? ThesaurusResult::CANCELLED : ThesaurusResult::DONE);
}

ThesaurusOutcome cannotFindEnding() {
    showPrompt(CANNOT_FIND_THESAURUS_TEXT, HINT_TO_WRITE);
    beep();
    const KeyCode answer = waitEnterOrEsc();
    clearPromptRows();
    clearWordHighlight();
    return ended(answer == KEY_ESC ? ThesaurusResult::CANCELLED : ThesaurusResult::DONE);
}

// Makes a dictionary key from a chosen synonym. The ASCII letters a to z change, 'a' (0x61)
// becoming 'A' (0x41), and other characters stay as they are.
SpellerWord upperCaseKey(std::string_view text) {
    SpellerWord key = spellerWord(text);
    for (uint8_t i = 0; i < key.length; ++i) {
        if (key.letters[i] >= 'a' && key.letters[i] <= 'z') key.letters[i] = static_cast<uint8_t>(key.letters[i] - 0x20);
    }
    return key;
}

// REPLACE and CANCEL end runThesaurus, while LOOK_UP sends it round again with the selected
// synonym as key.
enum class Choice : uint8_t { REPLACE, CANCEL, LOOK_UP };

// The keys of the synonym box, until Enter, Esc or T on a word with a list.
Choice chooseSynonym() {
    for (;;) {
        const host::KeyStroke k = readSpellerKey();
        if (isEnterStroke(k)) return Choice::REPLACE;
        if (isEscStroke(k)) return Choice::CANCEL;
        const bool lookUp = k.character == 'T' || k.character == 't' ||
                            (k.character == 0 && k.scan == host::scan::altLetter('t'));
        if (lookUp) {
            // T on a synonym without a list of its own beeps and keeps the box open.
            if (lookup.listed[display.selected].hasOwnList) return Choice::LOOK_UP;
            beep();
        } else if (isExtendedStroke(k, host::scan::LEFT)) {
            // Left and Right follow list order and so cross from row to row, stopping at both
            // ends. The test for 0 also keeps the uint8_t index from wrapping to 255.
            if (display.selected == 0) {
                beep();
            } else {
                selectSynonym(static_cast<uint8_t>(display.selected - 1));
            }
        } else if (isExtendedStroke(k, host::scan::RIGHT)) {
            if (display.selected + 1 >= display.shown) {
                beep();
            } else {
                selectSynonym(static_cast<uint8_t>(display.selected + 1));
            }
        } else if (isExtendedStroke(k, host::scan::UP) || isExtendedStroke(k, host::scan::DOWN)) {
            moveVertically(isExtendedStroke(k, host::scan::UP));
        } else {
            beep();
        }
    }
}

}  // namespace

// Reads forward from the anchor position until the key is met. The words are taken to be in
// ascending order, so the first one greater than the key proves it absent, as does the end of the
// stream. The ordinal is set on success alone, and the shared dictionary cursor stays where the
// reading stopped.
bool findInMainDictionary(const SpellerWord& key, uint16_t& ordinal) {
    positionAtAnchor(key);
    for (;;) {
        const WordOrder order = compareWords(key, dictionaryCursor.word);
        if (order == WordOrder::EQUAL) {
            ordinal = dictionaryCursor.ordinal;
            return true;
        }
        if (order == WordOrder::LESS || !nextStreamWord()) return false;
    }
}

// Measures or draws the key and its synonyms and returns the rows used. Measuring writes nothing
// to the screen but sets display.shown, which the drawing run takes as its count, so the two must
// run in that order for the same key and lookup.
uint8_t layoutSynonyms(const SpellerWord& key, bool drawing) {
    const uint8_t firstRow = drawing ? SYNONYM_TEXT_ROW : MEASURING_ROW;
    const uint8_t startColumn = drawing ? SYNONYM_TEXT_COLUMN : MEASURING_COLUMN;
    auto write = [drawing](int row, int column, std::string_view text, uint8_t attribute) {
        if (drawing) writeCells(row, column, text, attribute);
    };
    const std::string_view keyText(reinterpret_cast<const char*>(key.letters), std::min<uint8_t>(key.length, MAX_WORD_LETTERS));
    // The placer counts room while column tracks the position, and both must advance by the same
    // widths. A key of 5 letters leaves 72 - 2 - 5 = 65; a first synonym of 3 letters labelled
    // "(n.) " takes 5 + 3 + 2 = 10, leaving 55, and its letters start 12 columns from the line's
    // start.
    SynonymPlacer placer(keyText.size());
    uint8_t row = firstRow;
    int column = startColumn;
    write(row, column, keyText, spellerColours.bright);
    column += static_cast<int>(keyText.size());
    write(row, column, ": ", spellerColours.bright);
    column += KEY_SEPARATOR_WIDTH;

    const uint8_t count = drawing ? display.shown : lookup.count;
    uint8_t placed = 0;
    bool groupFirst = true;
    for (uint8_t i = 0; i < count; ++i) {
        const std::string_view text = synonymText(i);
        // The flag has two meanings: on a group's first synonym it is the part of speech that
        // picks the label, on a later one it can mark the group's end.
        const uint8_t flag = entryFlag(lookup.listed[i].entry);
        const std::string_view label = groupFirst ? PART_LABELS[flag] : std::string_view{};
        if (!placer.place(synonymWidth(text.size(), groupFirst, flag))) break;  // the rest does not fit the box
        if (firstRow + placer.line() != row) {
            row = static_cast<uint8_t>(firstRow + placer.line());
            column = startColumn;
        }
        write(row, column, label, spellerColours.bright);
        column += static_cast<int>(label.size());
        const uint8_t attribute = ownAttribute(i);
        write(row, column, text, attribute);
        // The place covers the letters without label or separator, so the highlight lies on the
        // word alone.
        display.places[i] = SynonymPlace{row, static_cast<uint8_t>(column), static_cast<uint8_t>(text.size())};
        column += static_cast<int>(text.size());
        // A group's first synonym cannot end its group here, because its flag has been read as a
        // part of speech.
        const bool endsGroup = !groupFirst && flag == GROUP_ENDS;
        // The full stop goes after the last synonym that fits, even in the middle of a group,
        // because count is display.shown when drawing.
        write(row, column, i + 1 == count ? "." : (endsGroup ? "; " : ", "), attribute);
        column += WORD_SEPARATOR_WIDTH;
        groupFirst = endsGroup;
        ++placed;
    }
    if (!drawing) display.shown = placed;
    return static_cast<uint8_t>(row - firstRow + 1);
}

ThesaurusOutcome runThesaurus(const SpellerWord& firstKey, const DocumentWord& word, CaseClass caseClass,
                              PossessiveSuffix suffix) {
    SpellerWord key = firstKey;
    for (;;) {
        // Inside the loop, so a lookup started with T also goes through the reopening step before
        // the dictionary is read.
        markFilesForReopen(ReopenKind::BEFORE_WAITING_FOR_USER);
        reopenDictionaryIfNeeded();
        showPrompt(SEARCHING_FOR_SYNONYMS_TEXT, HINT_NONE);

        uint16_t ordinal = 0;
        // A synonym looked up with T can fail here too; the run then ends with the not-found
        // prompt instead of returning to the earlier box.
        if (!findInMainDictionary(key, ordinal)) return notFoundEnding(word);
        const ThesaurusStatus status = lookUpSynonyms(ordinal);
        if (status == ThesaurusStatus::NOT_FOUND) return notFoundEnding(word);
        if (status == ThesaurusStatus::CANNOT_FIND) return cannotFindEnding();

        display.shown = 0;
        display.selected = 0;
        // The row count has to be known before the frame is drawn, and the text goes in after the
        // frame, which would otherwise cover it.
        display.rows = layoutSynonyms(key, false);
        showWordForThesaurus(word.start, word.end);
        drawSynonymBox(display.rows);
        (void)layoutSynonyms(key, true);

        flushKeys();
        showPrompt(SELECT_SYNONYM_TEXT, HINT_TO_WRITE);
        display.selected = display.shown;  // nothing to give its attribute back
        selectSynonym(0);

        const Choice choice = chooseSynonym();
        const std::string_view chosen = synonymText(display.selected);
        // Only the key changes: caseClass and suffix stay those of the document's word, so a
        // synonym reached through several lookups still takes that word's case pattern and suffix.
        if (choice == Choice::LOOK_UP) key = upperCaseKey(chosen);
        ThesaurusOutcome outcome;
        if (choice == Choice::REPLACE) {
            outcome.result = ThesaurusResult::REPLACE;
            outcome.replacement = applyCasePattern(chosen, caseClass, suffix);
        } else {
            outcome.result = ThesaurusResult::CANCELLED;
        }
        clearPromptRows();
        clearWordHighlight();
        // After T the outcome built above is dropped and the loop starts over with the new key.
        if (choice != Choice::LOOK_UP) return outcome;
    }
}

void resetThesaurus() {
    resetThesaurusLookup();
    display = ThesaurusDisplay{};
}
