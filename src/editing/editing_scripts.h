// The texts of the editing functions: Erase, Unerase, Clear, Move, Copy,
// Unmove and Find/Replace. Written in the format of the message table
// (screen/scripts.h) and listed for its checks in editingScriptTable().
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "screen/scripts.h"

// Rows and columns of the Find options box; the option questions walk down
// to their rows with line ends, so the layout is fixed here.
constexpr uint8_t OPTIONS_BOX_TOP = 5;
constexpr uint8_t OPTIONS_BOX_LEFT = 25;
constexpr uint8_t OPTIONS_BOX_BOTTOM = 12;
constexpr uint8_t OPTIONS_BOX_RIGHT = 70;
constexpr uint8_t OPTION_LABEL_COLUMN = OPTIONS_BOX_LEFT + 1;
constexpr uint8_t MATCH_CASE_ROW = 7;
constexpr uint8_t WHOLE_WORDS_ROW = 9;
constexpr uint8_t EVERYWHERE_ROW = 11;
// The count report: the number goes on the prompt line from this column.
constexpr uint8_t REPLACED_COUNT_COLUMN = 9;

namespace editingparts {
// "NAME " in inverse at the top left, then the instruction.
template <size_t N>
consteval auto titleName(const std::array<uint8_t, N>& name) {
    return scriptBytes(OP_INVERSE, PH_EMPTY, name, OP_INVERSE, PH_EMPTY);
}
// Functions that move the cursor first.
constexpr auto MOVING_TITLE_TAIL = scriptBytes(PH_USE, PH_THE, PH_ARROW_KEYS, PH_KEYS, PH_TO, PH_MOVE, PH_COMMA,
                                               PH_ESC, PH_FOR, PH_THE, PH_MENU, scriptparts::CLEAR_TWO_ROWS, OP_END);
constexpr auto ESC_TITLE_TAIL =
    scriptBytes(PH_COMMA, PH_ESC, PH_FOR, PH_THE, PH_MENU, scriptparts::CLEAR_TWO_ROWS, OP_END);

// "MOVE THE CURSOR TO THE START OF THE TEXT TO <verb>, THEN PRESS <enter>."
template <size_t N>
consteval auto startPrompt(const std::array<uint8_t, N>& verb) {
    return scriptBytes(PH_MOVE, PH_THE, PH_CURSOR, PH_TO, PH_THE, PH_START, PH_OF, PH_THE, PH_TEXT, PH_TO, verb,
                       PH_COMMA, PH_THEN_PRESS, PH_ENTER_KEY, PH_PERIOD_MARK_END);
}
// "HIGHLIGHT THE TEXT TO <verb> WITH THE ARROW KEYS, THEN PRESS <enter>."
template <size_t N>
consteval auto highlightPrompt(const std::array<uint8_t, N>& verb) {
    return scriptBytes(OP_LITERAL, "HIGHLIGHT ", OP_TOKEN, PH_THE, PH_TEXT, PH_TO, verb, PH_WITH, PH_THE,
                       PH_ARROW_KEYS, PH_KEYS, PH_COMMA, PH_THEN_PRESS, PH_ENTER_KEY, PH_PERIOD_MARK_END);
}
// "YOU CAN <verb> AT MOST 16 LINES AT A TIME." on the prompt line.
template <size_t N>
consteval auto limitMessage(const std::array<uint8_t, N>& verb) {
    return scriptBytes(PH_YOU, PH_CAN, verb, OP_LITERAL, "AT MOST 16 ", OP_TOKEN, PH_LINES, PH_AT, PH_A, PH_TIME,
                       PH_PERIOD_NO_SPACE, OP_CLEAR_EOL, OP_END);
}
// "NO TEXT IS HIGHLIGHTED TO <VERB>."
template <size_t N>
consteval auto nothingHighlighted(const char (&verb)[N]) {
    return scriptBytes(PH_NO, PH_TEXT, PH_IS, PH_HIGHLIGHTED, PH_TO, OP_LITERAL, verb, OP_MARK, OP_CLEAR_EOL, OP_END);
}
// A keep question: "DO YOU WANT TO KEEP THE TEXT <how> (Y/N)? "
template <size_t N>
consteval auto keepQuestion(const std::array<uint8_t, N>& how) {
    return scriptBytes(PH_DO_YOU_WANT, PH_TO, OP_LITERAL, "KEEP ", OP_TOKEN, PH_THE, PH_TEXT, how,
                       PH_YES_NO_MARK_END);
}

constexpr auto ERASE_VERB = scriptBytes(PH_ERASE);
constexpr auto MOVE_VERB = scriptBytes(PH_MOVE);
constexpr auto COPY_VERB = scriptBytes(PH_COPY);
constexpr auto CLEAR_VERB = scriptBytes(PH_CLEAR);

constexpr auto CLEAR_ALL_WORDS =
    scriptBytes(PH_ARE_YOU_SURE_YOU_WANT_TO, PH_CLEAR, PH_ALL, PH_OF, PH_THE, PH_TEXT, PH_YES_NO_MARK_END);
constexpr auto CLEAR_PART_WORDS =
    scriptBytes(PH_ARE_YOU_SURE_YOU_WANT_TO, PH_CLEAR, PH_THIS, OP_LITERAL, "PART ", OP_TOKEN, PH_YES_NO_MARK_END);

// The Find options: the label, and the question that shows the hint on the
// prompt line, walks down to the label's row and sets the mark after it.
constexpr auto OPTION_HINT = scriptBytes(PH_TYPE, PH_Y, PH_OR, PH_N, PH_COMMA, PH_OR, PH_PRESS, PH_ENTER_KEY, PH_TO,
                                         OP_LITERAL, "KEEP ", OP_TOKEN, PH_THE, PH_ANSWER, OP_LITERAL, "SHOWN.",
                                         OP_CLEAR_EOL);
constexpr auto MATCH_CASE_WORDS = scriptBytes(OP_LITERAL, " MATCH UPPER/", OP_LOWER, "lower", OP_UPPER,
                                              " CASE EXACTLY ", OP_TOKEN, PH_YES_NO);
constexpr auto WHOLE_WORDS_WORDS =
    scriptBytes(OP_LITERAL, " MATCH WHOLE ", OP_TOKEN, PH_WORD, PH_SUFFIX_S, PH_ONLY, PH_YES_NO);
constexpr auto EVERYWHERE_WORDS =
    scriptBytes(PH_EMPTY, PH_REPLACE, OP_LITERAL, "EVERYWHERE WITHOUT ASKING ", OP_TOKEN, PH_YES_NO);
// From the start of row 3 down to the given row and over to the label
// column. Whole-row skips rather than line ends: a line end lets the
// keyboard be read, and the line input that follows would throw away what
// was typed ahead.
template <uint8_t ROW>
consteval auto toOptionRow() {
    static_assert(ROW > 3);
    std::array<uint8_t, 2 * (ROW - 3) + 2> out{};
    size_t at = 0;
    for (int i = 0; i < ROW - 3; ++i) {
        out[at++] = OP_SKIP;
        out[at++] = 80;
    }
    out[at++] = OP_SKIP;
    out[at++] = OPTION_LABEL_COLUMN;
    return out;
}
template <uint8_t ROW, size_t N>
consteval auto optionQuestion(const std::array<uint8_t, N>& words) {
    return scriptBytes(OPTION_HINT, toOptionRow<ROW>(), OP_TOKEN, words, OP_MARK, OP_END);
}
}  // namespace editingparts

// ---- shared by the functions that work on a highlighted stretch ----
inline constexpr auto EMPTY_DOCUMENT_ERROR =
    scriptBytes(PH_THE, OP_LITERAL, "DOCUMENT ", OP_TOKEN, PH_IS, OP_LITERAL, "EMPTY.", OP_MARK, OP_CLEAR_EOL, OP_END);
// On the prompt line when a move would leave the allowed range.
inline constexpr auto FURTHER_BACK_MESSAGE = scriptBytes(PH_CANNOT, PH_MOVE, PH_BACK, PH_JOIN, OP_LITERAL,
                                                         "WARDS ANY FURTHER.", OP_CLEAR_EOL, OP_END);
inline constexpr auto FURTHER_FORWARD_MESSAGE =
    scriptBytes(PH_CANNOT, PH_MOVE, PH_FORWARD, OP_LITERAL, "ANY FURTHER.", OP_CLEAR_EOL, OP_END);

// ---- Erase ----
inline constexpr auto ERASE_TITLE =
    scriptBytes(editingparts::titleName(scriptBytes(PH_ERASE, PH_TEXT)), editingparts::MOVING_TITLE_TAIL);
inline constexpr auto ERASE_START_PROMPT = editingparts::startPrompt(editingparts::ERASE_VERB);
inline constexpr auto ERASE_HIGHLIGHT_PROMPT = editingparts::highlightPrompt(editingparts::ERASE_VERB);
inline constexpr auto ERASE_LIMIT_MESSAGE = editingparts::limitMessage(editingparts::ERASE_VERB);
inline constexpr auto ERASE_NOTHING_HIGHLIGHTED_ERROR = editingparts::nothingHighlighted("ERASE.");
inline constexpr auto ERASE_QUESTION = scriptBytes(PH_ERASE, PH_THE, PH_HIGHLIGHTED, PH_TEXT, PH_YES_NO_MARK_END);

// ---- Unerase ----
inline constexpr auto UNERASE_TITLE =
    scriptBytes(editingparts::titleName(scriptBytes(OP_LITERAL, "UN", OP_TOKEN, PH_ERASE)), PH_PUT, PH_BACK, PH_THE,
                PH_TEXT, OP_LITERAL, "ERASED ", OP_TOKEN, PH_LAST, editingparts::ESC_TITLE_TAIL);
inline constexpr auto NOTHING_TO_UNERASE_ERROR = scriptBytes(OP_LITERAL, "THERE ", OP_TOKEN, PH_IS, PH_NO,
                                                             OP_LITERAL, "ERASED ", OP_TOKEN, PH_TEXT, PH_TO, PH_PUT,
                                                             OP_LITERAL, "BACK.", OP_MARK, OP_CLEAR_EOL, OP_END);
inline constexpr auto UNERASE_KEEP_QUESTION =
    editingparts::keepQuestion(scriptBytes(PH_PUT, PH_BACK, OP_LITERAL, "HERE ", OP_TOKEN));

// ---- Clear ----
inline constexpr auto CLEAR_TITLE =
    scriptBytes(editingparts::titleName(scriptBytes(PH_CLEAR)), PH_Y, PH_CLEAR, PH_SUFFIX_S, PH_ALL, PH_OF, PH_THE,
                PH_TEXT, PH_COMMA, PH_N, PH_A, OP_LITERAL, "PART ", OP_TOKEN, PH_OF, OP_LITERAL, "IT ",
                OP_TOKEN, editingparts::ESC_TITLE_TAIL);
inline constexpr auto CLEAR_WHOLE_QUESTION =
    scriptBytes(PH_DO_YOU_WANT, PH_TO, PH_CLEAR, PH_ALL, PH_OF, PH_THE, PH_TEXT, PH_YES_NO_MARK_END);
inline constexpr auto CLEAR_START_PROMPT = editingparts::startPrompt(editingparts::CLEAR_VERB);
inline constexpr auto CLEAR_END_PROMPT =
    scriptBytes(PH_MOVE, PH_THE, PH_CURSOR, PH_TO, PH_THE, PH_LAST, PH_CHARACTER, PH_TO, PH_CLEAR, PH_COMMA,
                PH_THEN_PRESS, PH_ENTER_KEY, PH_PERIOD_MARK_END);
// The confirmations, with the unsaved-text sentence in front when the text
// has changed since it was last saved: one byte string each, two entry points.
inline constexpr auto CLEAR_ALL_UNSAVED_QUESTION =
    scriptBytes(scriptparts::UNSAVED_SENTENCE, editingparts::CLEAR_ALL_WORDS);
inline constexpr DisplayScript CLEAR_ALL_QUESTION =
    DisplayScript(CLEAR_ALL_UNSAVED_QUESTION).startingAt(scriptparts::UNSAVED_SENTENCE.size());
inline constexpr auto CLEAR_PART_UNSAVED_QUESTION =
    scriptBytes(scriptparts::UNSAVED_SENTENCE, editingparts::CLEAR_PART_WORDS);
inline constexpr DisplayScript CLEAR_PART_QUESTION =
    DisplayScript(CLEAR_PART_UNSAVED_QUESTION).startingAt(scriptparts::UNSAVED_SENTENCE.size());

// ---- Move, Copy, Unmove ----
inline constexpr auto MOVE_TITLE =
    scriptBytes(editingparts::titleName(scriptBytes(PH_MOVE, PH_TEXT)), editingparts::MOVING_TITLE_TAIL);
inline constexpr auto COPY_TITLE =
    scriptBytes(editingparts::titleName(scriptBytes(PH_COPY, PH_TEXT)), editingparts::MOVING_TITLE_TAIL);
inline constexpr auto MOVE_START_PROMPT = editingparts::startPrompt(editingparts::MOVE_VERB);
inline constexpr auto COPY_START_PROMPT = editingparts::startPrompt(editingparts::COPY_VERB);
inline constexpr auto MOVE_HIGHLIGHT_PROMPT = editingparts::highlightPrompt(editingparts::MOVE_VERB);
inline constexpr auto COPY_HIGHLIGHT_PROMPT = editingparts::highlightPrompt(editingparts::COPY_VERB);
inline constexpr auto MOVE_LIMIT_MESSAGE = editingparts::limitMessage(editingparts::MOVE_VERB);
inline constexpr auto COPY_LIMIT_MESSAGE = editingparts::limitMessage(editingparts::COPY_VERB);
inline constexpr auto MOVE_NOTHING_HIGHLIGHTED_ERROR = editingparts::nothingHighlighted("MOVE.");
inline constexpr auto COPY_NOTHING_HIGHLIGHTED_ERROR = editingparts::nothingHighlighted("COPY.");
inline constexpr auto DESTINATION_PROMPT =
    scriptBytes(PH_MOVE, PH_THE, PH_CURSOR, PH_TO, PH_THE, OP_LITERAL, "DESIRED ", OP_TOKEN, PH_PLACE, PH_COMMA,
                PH_THEN_PRESS, PH_ENTER_KEY, PH_PERIOD_MARK_END);
inline constexpr auto MOVE_KEEP_QUESTION =
    editingparts::keepQuestion(scriptBytes(PH_MOVED, OP_LITERAL, "HERE ", OP_TOKEN));
inline constexpr auto COPY_KEEP_QUESTION =
    editingparts::keepQuestion(scriptBytes(PH_COPIED, OP_LITERAL, "HERE ", OP_TOKEN));
inline constexpr auto INTO_ITSELF_ERROR = scriptBytes(PH_TEXT, PH_CANNOT, PH_BE, PH_MOVED, OP_LITERAL,
                                                      "INTO ITSELF.", OP_MARK, OP_CLEAR_EOL, OP_END);
inline constexpr auto UNMOVE_TITLE =
    scriptBytes(editingparts::titleName(scriptBytes(PH_UNDO, OP_LITERAL, "MOVE ", OP_TOKEN)), PH_PUT, PH_THE,
                PH_TEXT, PH_MOVED, PH_LAST, PH_BACK, editingparts::ESC_TITLE_TAIL);
inline constexpr auto NOTHING_TO_UNMOVE_ERROR =
    scriptBytes(OP_LITERAL, "THERE ", OP_TOKEN, PH_IS, PH_NO, OP_LITERAL, "MOVE ", OP_TOKEN, PH_TO, OP_LITERAL,
                "UNDO.", OP_MARK, OP_CLEAR_EOL, OP_END);
inline constexpr auto UNMOVE_QUESTION = scriptBytes(PH_DO_YOU_WANT, PH_TO, PH_LEAVE, PH_THE, PH_TEXT, OP_LITERAL,
                                                    "HERE ", OP_TOKEN, PH_YES_NO_MARK_END);

// ---- Find and Replace ----
inline constexpr auto FIND_TITLE =
    scriptBytes(editingparts::titleName(scriptBytes(PH_FIND, PH_JOIN, OP_LITERAL, "/", OP_TOKEN, PH_REPLACE)),
                PH_THE, PH_SEARCH, OP_LITERAL, "STARTS ", OP_TOKEN, PH_AT, PH_THE, PH_BEGINNING,
                editingparts::ESC_TITLE_TAIL);
// On the message line; the field follows at the start of the prompt line.
inline constexpr auto FIND_SEARCH_PROMPT =
    scriptBytes(PH_TYPE, PH_THE, PH_TEXT, PH_TO, PH_FIND, PH_COMMA, PH_THEN_PRESS, PH_ENTER_KEY, PH_PERIOD_NO_SPACE,
                OP_CLEAR_EOL, OP_MARK, OP_CLEAR_EOL, OP_END);
inline constexpr auto FIND_REPLACEMENT_PROMPT =
    scriptBytes(PH_PRESS, PH_ENTER_KEY, PH_TO, PH_FIND, PH_ONLY, PH_COMMA, PH_OR, PH_TYPE, PH_THE, OP_LITERAL,
                "REPLACEMENT.", OP_CLEAR_EOL, OP_MARK, OP_CLEAR_EOL, OP_END);
// The labels inside the options box, and the questions that ask them.
inline constexpr auto MATCH_CASE_LABEL = scriptBytes(editingparts::MATCH_CASE_WORDS, OP_END);
inline constexpr auto WHOLE_WORDS_LABEL = scriptBytes(editingparts::WHOLE_WORDS_WORDS, OP_END);
inline constexpr auto EVERYWHERE_LABEL = scriptBytes(editingparts::EVERYWHERE_WORDS, OP_END);
inline constexpr auto MATCH_CASE_QUESTION =
    editingparts::optionQuestion<MATCH_CASE_ROW>(editingparts::MATCH_CASE_WORDS);
inline constexpr auto WHOLE_WORDS_QUESTION =
    editingparts::optionQuestion<WHOLE_WORDS_ROW>(editingparts::WHOLE_WORDS_WORDS);
inline constexpr auto EVERYWHERE_QUESTION =
    editingparts::optionQuestion<EVERYWHERE_ROW>(editingparts::EVERYWHERE_WORDS);
// On the message line; the text in quotes and QUESTION_TAIL follow on the prompt line.
inline constexpr auto FOUND_QUESTION =
    scriptBytes(PH_FIND, PH_THE, PH_NEXT, PH_OCCURRENCE, PH_OF, OP_CLEAR_EOL, OP_END);
inline constexpr auto REPLACE_QUESTION = scriptBytes(PH_IS, OP_LITERAL, "IT OK ", OP_TOKEN, PH_TO, PH_REPLACE, PH_THE,
                                                     PH_HIGHLIGHTED, PH_TEXT, PH_WITH, OP_CLEAR_EOL, OP_END);
inline constexpr auto QUESTION_TAIL = scriptBytes(PH_EMPTY, PH_YES_NO_MARK_END);
// The reports at the end of a run, on the message line; the continuation
// prompt follows at the mark.
inline constexpr auto NOT_FOUND_MESSAGE = scriptBytes(PH_THE, PH_TEXT, OP_LITERAL, "WAS ", OP_TOKEN, PH_NOT, PH_FOUND,
                                                      PH_PERIOD_NO_SPACE, PH_MARK_CLEAR_TWO_END);
inline constexpr auto NO_MORE_MESSAGE = scriptBytes(PH_NO, PH_MORE, PH_OCCURRENCE, PH_SUFFIX_S, OP_LITERAL, "WERE ",
                                                    OP_TOKEN, PH_FOUND, PH_PERIOD_NO_SPACE, PH_MARK_CLEAR_TWO_END);
// "REPLACED " on a cleared message line (the prompt line cleared too), then
// the count on the prompt line from REPLACED_COUNT_COLUMN and this tail.
inline constexpr auto REPLACED_LABEL = scriptBytes(OP_LITERAL, "REPLACED ", scriptparts::CLEAR_TWO_ROWS, OP_END);
inline constexpr auto OCCURRENCES_LABEL =
    scriptBytes(OP_LITERAL, " OCCURRENCE(S) OF WORD(S). ", OP_MARK, OP_CLEAR_EOL, OP_END);

// The scripts above, with where they are shown, for the message table's checks.
MessageTableView editingScriptTable();
