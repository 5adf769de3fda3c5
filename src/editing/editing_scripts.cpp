// Where the editing functions show their scripts, checked before the program builds.
#include "editing/editing_scripts.h"

#include <iterator>

#include "screen/output.h"

namespace {

constexpr uint8_t MARK = ROLE_SETS_MARK;
constexpr uint8_t ERR = ROLE_SETS_MARK | ROLE_ERROR;

// clang-format off
constexpr MessageTableEntry EDITING_SCRIPTS[] = {
    {"EMPTY_DOCUMENT_ERROR", EMPTY_DOCUMENT_ERROR, 2, 0, 2, ERR},
    {"FURTHER_BACK_MESSAGE", FURTHER_BACK_MESSAGE, 2, 0, 2, 0},
    {"FURTHER_FORWARD_MESSAGE", FURTHER_FORWARD_MESSAGE, 2, 0, 2, 0},
    {"ERASE_TITLE", ERASE_TITLE, 0, 0, 1, 0},
    {"ERASE_START_PROMPT", ERASE_START_PROMPT, 2, 0, 2, MARK},
    {"ERASE_HIGHLIGHT_PROMPT", ERASE_HIGHLIGHT_PROMPT, 2, 0, 2, MARK},
    {"ERASE_LIMIT_MESSAGE", ERASE_LIMIT_MESSAGE, 2, 0, 2, 0},
    {"ERASE_NOTHING_HIGHLIGHTED_ERROR", ERASE_NOTHING_HIGHLIGHTED_ERROR, 2, 0, 2, ERR},
    {"ERASE_QUESTION", ERASE_QUESTION, 2, 0, 2, MARK},
    {"UNERASE_TITLE", UNERASE_TITLE, 0, 0, 1, 0},
    {"NOTHING_TO_UNERASE_ERROR", NOTHING_TO_UNERASE_ERROR, 2, 0, 2, ERR},
    {"UNERASE_KEEP_QUESTION", UNERASE_KEEP_QUESTION, 2, 0, 2, MARK},
    {"CLEAR_TITLE", CLEAR_TITLE, 0, 0, 1, 0},
    {"CLEAR_WHOLE_QUESTION", CLEAR_WHOLE_QUESTION, 2, 0, 2, MARK},
    {"CLEAR_START_PROMPT", CLEAR_START_PROMPT, 2, 0, 2, MARK},
    {"CLEAR_END_PROMPT", CLEAR_END_PROMPT, 2, 0, 2, MARK},
    {"CLEAR_ALL_UNSAVED_QUESTION", CLEAR_ALL_UNSAVED_QUESTION, 2, 0, 2, MARK},
    {"CLEAR_ALL_QUESTION", CLEAR_ALL_QUESTION, 2, 0, 2, MARK},
    {"CLEAR_PART_UNSAVED_QUESTION", CLEAR_PART_UNSAVED_QUESTION, 2, 0, 2, MARK},
    {"CLEAR_PART_QUESTION", CLEAR_PART_QUESTION, 2, 0, 2, MARK},
    {"MOVE_TITLE", MOVE_TITLE, 0, 0, 1, 0},
    {"COPY_TITLE", COPY_TITLE, 0, 0, 1, 0},
    {"MOVE_START_PROMPT", MOVE_START_PROMPT, 2, 0, 2, MARK},
    {"COPY_START_PROMPT", COPY_START_PROMPT, 2, 0, 2, MARK},
    {"MOVE_HIGHLIGHT_PROMPT", MOVE_HIGHLIGHT_PROMPT, 2, 0, 2, MARK},
    {"COPY_HIGHLIGHT_PROMPT", COPY_HIGHLIGHT_PROMPT, 2, 0, 2, MARK},
    {"MOVE_LIMIT_MESSAGE", MOVE_LIMIT_MESSAGE, 2, 0, 2, 0},
    {"COPY_LIMIT_MESSAGE", COPY_LIMIT_MESSAGE, 2, 0, 2, 0},
    {"MOVE_NOTHING_HIGHLIGHTED_ERROR", MOVE_NOTHING_HIGHLIGHTED_ERROR, 2, 0, 2, ERR},
    {"COPY_NOTHING_HIGHLIGHTED_ERROR", COPY_NOTHING_HIGHLIGHTED_ERROR, 2, 0, 2, ERR},
    {"DESTINATION_PROMPT", DESTINATION_PROMPT, 2, 0, 2, MARK},
    {"MOVE_KEEP_QUESTION", MOVE_KEEP_QUESTION, 2, 0, 2, MARK},
    {"COPY_KEEP_QUESTION", COPY_KEEP_QUESTION, 2, 0, 2, MARK},
    {"INTO_ITSELF_ERROR", INTO_ITSELF_ERROR, 2, 0, 2, ERR},
    {"UNMOVE_TITLE", UNMOVE_TITLE, 0, 0, 1, 0},
    {"NOTHING_TO_UNMOVE_ERROR", NOTHING_TO_UNMOVE_ERROR, 2, 0, 2, ERR},
    {"UNMOVE_QUESTION", UNMOVE_QUESTION, 2, 0, 2, MARK},
    {"FIND_TITLE", FIND_TITLE, 0, 0, 1, 0},
    {"FIND_SEARCH_PROMPT", FIND_SEARCH_PROMPT, 1, 0, 2, MARK},
    {"FIND_REPLACEMENT_PROMPT", FIND_REPLACEMENT_PROMPT, 1, 0, 2, MARK},
    {"MATCH_CASE_LABEL", MATCH_CASE_LABEL, MATCH_CASE_ROW, OPTION_LABEL_COLUMN, MATCH_CASE_ROW, 0},
    {"WHOLE_WORDS_LABEL", WHOLE_WORDS_LABEL, WHOLE_WORDS_ROW, OPTION_LABEL_COLUMN, WHOLE_WORDS_ROW, 0},
    {"EVERYWHERE_LABEL", EVERYWHERE_LABEL, EVERYWHERE_ROW, OPTION_LABEL_COLUMN, EVERYWHERE_ROW, 0},
    {"MATCH_CASE_QUESTION", MATCH_CASE_QUESTION, 2, 0, MATCH_CASE_ROW, MARK},
    {"WHOLE_WORDS_QUESTION", WHOLE_WORDS_QUESTION, 2, 0, WHOLE_WORDS_ROW, MARK},
    {"EVERYWHERE_QUESTION", EVERYWHERE_QUESTION, 2, 0, EVERYWHERE_ROW, MARK},
    {"FOUND_QUESTION", FOUND_QUESTION, 1, 0, 1, 0},
    {"REPLACE_QUESTION", REPLACE_QUESTION, 1, 0, 1, 0},
    {"QUESTION_TAIL", QUESTION_TAIL, 2, 61, 2, MARK},
    {"NOT_FOUND_MESSAGE", NOT_FOUND_MESSAGE, 1, 0, 2, MARK},
    {"NO_MORE_MESSAGE", NO_MORE_MESSAGE, 1, 0, 2, MARK},
    {"REPLACED_LABEL", REPLACED_LABEL, 1, 0, 2, 0},
    {"OCCURRENCES_LABEL", OCCURRENCES_LABEL, 2, REPLACED_COUNT_COLUMN + 5, 2, MARK},
};
// clang-format on
static_assert(firstBrokenScript(EDITING_SCRIPTS) == -1);

// Where a script's output ends, measured from a start column.
constexpr ScriptShape shapeAt(DisplayScript script, int column) { return measureScript(script, column); }

// The option questions set the mark on their label's row, inside the box,
// after exactly the label that was drawn there.
constexpr bool optionMarkInBox(DisplayScript question, DisplayScript label, uint8_t row) {
    const ScriptShape q = shapeAt(question, 0);
    const ScriptShape l = shapeAt(label, OPTION_LABEL_COLUMN);
    return PROMPT_ROW + q.markRow == row && q.markColumn == l.column &&
           q.markColumn < OPTIONS_BOX_RIGHT;
}
static_assert(optionMarkInBox(MATCH_CASE_QUESTION, MATCH_CASE_LABEL, MATCH_CASE_ROW));
static_assert(optionMarkInBox(WHOLE_WORDS_QUESTION, WHOLE_WORDS_LABEL, WHOLE_WORDS_ROW));
static_assert(optionMarkInBox(EVERYWHERE_QUESTION, EVERYWHERE_LABEL, EVERYWHERE_ROW));
static_assert(MATCH_CASE_ROW > OPTIONS_BOX_TOP && EVERYWHERE_ROW < OPTIONS_BOX_BOTTOM);

// The longest text in quotes (59 characters and two quotes) and the tail fit
// on the prompt line.
static_assert(shapeAt(QUESTION_TAIL, 61).markColumn < 80);
// The count report with a five-digit number leaves room for the continuation prompt.
static_assert(shapeAt(OCCURRENCES_LABEL, REPLACED_COUNT_COLUMN + 5).markColumn +
                  measureScript(CONTINUE_PROMPT_NO_BLANK).markColumn <
              80);
// The find prompts leave the mark at the start of the prompt line.
static_assert(shapeAt(FIND_SEARCH_PROMPT, 0).markRow == 1 && shapeAt(FIND_SEARCH_PROMPT, 0).markColumn == 0);
static_assert(shapeAt(FIND_REPLACEMENT_PROMPT, 0).markRow == 1 &&
              shapeAt(FIND_REPLACEMENT_PROMPT, 0).markColumn == 0);
// The found and replace questions end at the start of the prompt line, where the text goes.
static_assert(shapeAt(FOUND_QUESTION, 0).row == 1 && shapeAt(FOUND_QUESTION, 0).column == 0);
static_assert(shapeAt(REPLACE_QUESTION, 0).row == 1 && shapeAt(REPLACE_QUESTION, 0).column == 0);

}  // namespace

MessageTableView editingScriptTable() { return MessageTableView{EDITING_SCRIPTS, std::size(EDITING_SCRIPTS)}; }
