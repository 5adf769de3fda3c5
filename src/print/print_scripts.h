// The texts of the Print function: its title and dialog, the printer
// prompts and messages, the pause while printing and the page-break review.
// Written in the format of the message table (screen/scripts.h) and checked
// with its rules in print_scripts.cpp.
#pragma once
#include <cstdint>

#include "screen/scripts.h"

// A note on the prompt line with the continuation prompt after it; waits
// for Enter or Esc (left in lastKey).
void showNote(DisplayScript note);

namespace printparts {
// Ends with the phrase that closes the script, so it can only stand last in a script built from
// parts.
constexpr auto END_OF_TEXT = scriptBytes(PH_END, PH_OF, PH_TEXT, PH_PERIOD_MARK_END);
// Left without an end because END_OF_TEXT follows it. Its size is also the offset where
// REVIEW_END_SHORT_MESSAGE starts, so it must stay the first part of REVIEW_END_MESSAGE.
constexpr auto LAST_BREAK_REACHED =
    scriptBytes(PH_LAST, OP_LITERAL, "BREAK REACHED ", OP_TOKEN, PH_PERIOD);
// Plain characters stand between OP_LITERAL and OP_TOKEN; without the OP_TOKEN the phrase codes
// after them would be read as characters. Each literal brings its own trailing space.
constexpr auto SAME_NAME = scriptBytes(PH_A, PH_FILE, PH_WITH, PH_THE, OP_LITERAL, "SAME ", OP_TOKEN, PH_NAME,
                                       OP_LITERAL, "EXISTS ", OP_TOKEN, PH_PERIOD);
// Ends in a comma, not an end code, because both break prompts go on with another clause.
constexpr auto TO_ACCEPT_THE_BREAK =
    scriptBytes(PH_PRESS, PH_ENTER_KEY, PH_TO, PH_ACCEPT, PH_THE, OP_LITERAL, "BREAK ", OP_TOKEN, PH_COMMA);
constexpr auto ESC_TO_STOP = scriptBytes(PH_ESC, PH_TO, PH_STOP, PH_PERIOD_MARK_END);
}  // namespace printparts

// ---- the dialog ----
inline constexpr auto PRINT_TITLE = scriptBytes(OP_INVERSE, PH_EMPTY, PH_PRINT, OP_INVERSE, PH_EMPTY, PH_PRESS, PH_ESC,
                                                PH_TO, PH_LEAVE, scriptparts::CLEAR_TWO_ROWS, OP_END);
inline constexpr auto NOTHING_TO_PRINT_ERROR = scriptBytes(PH_NO, PH_TEXT, PH_TO, PH_PRINT, PH_PERIOD_MARK_END);
inline constexpr auto CHANGE_LAYOUT_QUESTION =
    scriptBytes(PH_CHANGE, PH_THE, PH_PAGE, PH_FORMAT, PH_YES_NO_MARK_END);
// Yes skips askNewPrinting, so the page number, the header and footer and the lines already used
// on the page carry over. With 20 lines used, printCopy goes on down that page if the text area
// still has room.
inline constexpr auto CONTINUE_PRINTING_QUESTION =
    scriptBytes(PH_CONTINUE, PH_FROM, PH_THE, PH_LAST, PH_PRINT, PH_SUFFIX_ING, PH_YES_NO_MARK_END);
// Yes finishes a partly filled page after the copy and starts the next copy at the same page
// number again. After No the next copy goes on where this one stopped.
inline constexpr auto EJECT_QUESTION = scriptBytes(OP_LITERAL, "EJECT ", OP_TOKEN, PH_THE, PH_LAST, PH_PAGE, PH_AT,
                                                   PH_THE, PH_END, PH_YES_NO_MARK_END);
// The range repeats MAX_FIRST_PAGE of printcommand.cpp, so the two must change together. 0 or 256
// beeps and is asked again; Enter alone gives page 1.
inline constexpr auto FIRST_PAGE_PROMPT = scriptBytes(PH_NUMBER, PH_OF, PH_THE, PH_FIRST, PH_PAGE, OP_LITERAL,
                                                      "(1-255) ", OP_TOKEN, PH_COLON, OP_MARK, OP_CLEAR_EOL, OP_END);
// Notes that wait for Enter: the continuation prompt follows them.
inline constexpr auto NO_PAGE_NUMBERS_MESSAGE =
    scriptBytes(PH_NO, PH_PAGE, PH_NUMBER, PH_SUFFIX_S, PH_WILL, PH_BE, PH_PRINT, PH_SUFFIX_ED, PH_PERIOD_MARK_END);
// The 6 is the limit tested in askNewPrinting and the width of the number field in beginLine:
// three digits and three spaces. With a left margin of 5 this note replaces the question and line
// numbers stay off.
inline constexpr auto MARGIN_TOO_SMALL_MESSAGE =
    scriptBytes(PH_MARGIN, OP_LITERAL, "TOO SMALL ", OP_TOKEN, PH_FOR, PH_LINE, PH_NUMBER, PH_SUFFIX_S, OP_LITERAL,
                "(6 MINIMUM). ", OP_MARK, OP_CLEAR_EOL, OP_END);
inline constexpr auto NUMBER_LINES_QUESTION = scriptBytes(PH_NUMBER, PH_THE, PH_LINES, PH_YES_NO_MARK_END);
// The header is left out on page number 1, and on all pages when the top margin is 4 or less.
inline constexpr auto HEADER_PROMPT = scriptBytes(PH_TYPE, PH_THE, PH_HEADER, PH_COMMA, PH_THEN_PRESS, PH_ENTER_KEY,
                                                  PH_COLON, OP_MARK, OP_CLEAR_EOL, OP_END);
// Unlike the header, the footer is printed on page 1 too, but only with a bottom margin of at
// least 6.
inline constexpr auto FOOTER_PROMPT = scriptBytes(PH_TYPE, PH_THE, PH_FOOTER, PH_COMMA, PH_THEN_PRESS, PH_ENTER_KEY,
                                                  PH_COLON, OP_MARK, OP_CLEAR_EOL, OP_END);
inline constexpr auto PRINT_WHOLE_QUESTION = scriptBytes(PH_PRINT, PH_ALL, PH_OF, PH_THE, PH_TEXT, PH_YES_NO_MARK_END);
inline constexpr auto PRINT_PART_START_PROMPT = scriptBytes(PH_PUT, PH_THE, PH_CURSOR, PH_ON, PH_THE, PH_FIRST,
                                                            PH_CHARACTER, PH_TO, PH_PRINT, PH_COMMA_THEN_PRESS_ENTER_END);
inline constexpr auto PRINT_PART_END_PROMPT = scriptBytes(PH_PUT, PH_THE, PH_CURSOR, PH_ON, PH_THE, PH_LAST,
                                                          PH_CHARACTER, PH_TO, PH_PRINT, PH_COMMA_THEN_PRESS_ENTER_END);
inline constexpr auto REVIEW_QUESTION =
    scriptBytes(PH_SEE, PH_THE, PH_PAGE, OP_LITERAL, "BREAKS ", OP_TOKEN, PH_FIRST, PH_YES_NO_MARK_END);
// askDestination hands the PrintDestination values to askLetter as the accepted letters and casts
// the answer back, so the letters shown here must agree with them.
inline constexpr auto PRINT_DESTINATION_PROMPT =
    scriptBytes(OP_LITERAL, "SEND OUTPUT ", OP_TOKEN, PH_TO, PH_PRINTER, PH_COMMA, PH_SCREEN, PH_OR, PH_DISK,
                OP_LITERAL, "(P/S/D)? ", OP_MARK, OP_CLEAR_EOL, OP_END);
// Asked for disk output only, and again after a disk error. PH_JOIN closes the gap after the
// phrase, so that FORMAT and TING read as one word.
inline constexpr auto SUPPRESS_QUESTION = scriptBytes(OP_LITERAL, "SUPPRESS ", OP_TOKEN, PH_PAGE, PH_FORMAT, PH_JOIN,
                                                      OP_LITERAL, "TING ", OP_TOKEN, PH_YES_NO_MARK_END);
// A name without a dot gets the default extension if there is room: REPORT becomes REPORT.PRN.
inline constexpr auto PRINT_FILE_PROMPT =
    scriptBytes(PH_TYPE, PH_THE, PH_NAME, PH_OF, PH_THE, PH_PRINT, PH_FILE, PH_COMMA, PH_THEN_PRESS, PH_ENTER_KEY,
                PH_COLON, OP_MARK, OP_CLEAR_EOL, OP_END);
// No returns to the file name prompt; cancelling ends the whole print command.
inline constexpr auto PRINT_FILE_REPLACE_QUESTION = scriptBytes(
    printparts::SAME_NAME, PH_REPLACE, PH_THE, OP_LITERAL, "OLD ", OP_TOKEN, PH_FILE, PH_YES_NO_MARK_END);
inline constexpr auto PRINT_FILE_TOO_LARGE_ERROR =
    scriptBytes(PH_TEXT, OP_LITERAL, "TOO LARGE ", OP_TOKEN, PH_FOR, PH_THE, PH_DISK, PH_PERIOD_MARK_END);
// The 99 repeats MAX_COPIES of printcommand.cpp. The screen and the disk skip this prompt and get
// one copy.
inline constexpr auto COPIES_PROMPT =
    scriptBytes(OP_LITERAL, "HOW MANY COPIES (1-99)? ", OP_MARK, OP_CLEAR_EOL, OP_END);
// Yes returns to the destination question, not to the start of the dialog, so the marked part and
// the page adjustments still apply.
inline constexpr auto PRINT_AGAIN_QUESTION = scriptBytes(PH_PRINT, PH_AGAIN, PH_YES_NO_MARK_END);

// ---- the printer ----
inline constexpr auto PRINTER_READY_PROMPT = scriptBytes(PH_READY, PH_THE, PH_PRINTER, PH_COMMA_THEN_PRESS_ENTER_END);
// Shown by newPage between printer pages when the settings ask for a pause; Esc here stops the
// copy before the next page is begun.
inline constexpr auto NEXT_SHEET_PROMPT =
    scriptBytes(PH_PUT, PH_IN, PH_THE, PH_NEXT, OP_LITERAL, "SHEET ", OP_TOKEN, PH_COMMA_THEN_PRESS_ENTER_END);
// Has no OP_MARK, as nothing is typed at it: the keys it names are polled at line ends by
// emitLineEnd.
inline constexpr auto PRINTING_MESSAGE =
    scriptBytes(PH_PRINT, PH_SUFFIX_ING, PH_PERIOD, PH_PRESS, PH_THE, PH_SPACEBAR, PH_TO, PH_PAUSE, PH_COMMA, PH_ESC,
                PH_TO, PH_STOP, PH_PERIOD_NO_SPACE, OP_CLEAR_EOL, OP_END);
inline constexpr auto PAUSE_PROMPT =
    scriptBytes(PH_PAUSE, PH_SUFFIX_D, PH_PERIOD, PH_PRESS, PH_THE, PH_SPACEBAR, PH_TO, PH_CONTINUE, PH_COMMA,
                printparts::ESC_TO_STOP);
inline constexpr auto PRINTER_ERROR = scriptBytes(PH_PRINTER, PH_ERROR, PH_PERIOD, PH_READY, OP_LITERAL, "IT ", OP_TOKEN,
                                                  PH_TO, OP_LITERAL, "TRY ", OP_TOKEN, PH_AGAIN, PH_PERIOD_MARK_END);

// ---- the page-break review ----
inline constexpr auto BREAK_PROMPT =
    scriptBytes(printparts::TO_ACCEPT_THE_BREAK, OP_LITERAL, CH_UP_ARROW, " OR ", CH_DOWN_ARROW, " ", OP_TOKEN, PH_TO,
                PH_MOVE, OP_LITERAL, "IT ", OP_TOKEN, PH_COMMA, printparts::ESC_TO_STOP);
// Offers no arrow keys, unlike BREAK_PROMPT, because the place of this break is fixed by a code in
// the text.
inline constexpr auto FORCED_BREAK_PROMPT = scriptBytes(PH_NEW, PH_PAGE, PH_CODE, PH_PERIOD,
                                                        printparts::TO_ACCEPT_THE_BREAK, printparts::ESC_TO_STOP);
inline constexpr auto CANNOT_MOVE_MESSAGE = scriptBytes(PH_THE, OP_LITERAL, "BREAK ", OP_TOKEN, PH_CANNOT, PH_MOVE,
                                                        OP_LITERAL, "ANY FURTHER. ", OP_CLEAR_EOL, OP_END);
// With at least one break shown, and (from its second sentence) without.
inline constexpr auto REVIEW_END_MESSAGE = scriptBytes(printparts::LAST_BREAK_REACHED, printparts::END_OF_TEXT);
// Skips the first sentence by its size in script bytes, not in characters shown, so rewording that
// sentence needs no change here.
inline constexpr DisplayScript REVIEW_END_SHORT_MESSAGE =
    DisplayScript(REVIEW_END_MESSAGE).startingAt(printparts::LAST_BREAK_REACHED.size());
// The two halves of the separator the review draws over the break; the
// page numbers follow each.
inline constexpr auto PAGE_END_LABEL =
    scriptBytes(OP_LITERAL, CH_HORIZONTAL, CH_HORIZONTAL, CH_HORIZONTAL, " ", OP_TOKEN, PH_END, PH_OF, PH_PAGE, OP_END);
// The leading space parts this half from the page number written after PAGE_END_LABEL. Neither
// half clears the rest of the row.
inline constexpr auto PAGE_START_LABEL = scriptBytes(OP_LITERAL, " ", CH_HORIZONTAL, CH_HORIZONTAL, CH_HORIZONTAL, " ",
                                                     OP_TOKEN, PH_START, PH_OF, PH_PAGE, OP_END);

// The print dialog's scripts, for the checks of the message table.
struct MessageTableView;
// The forward declaration above is enough to declare this function; a caller needs the full type.
MessageTableView printScriptTable();
