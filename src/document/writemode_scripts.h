// Write mode's texts: its header and the variants shown while a stretch is
// open, the refusals, the messages about stretches left open, the room note,
// the memory report and the memory-full error. Written
// in the format of the message table (screen/scripts.h) and listed for its
// checks in writeModeScriptTable().
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "screen/scripts.h"

namespace writemodeparts {
// The header's common start: the mode's name in inverse.
constexpr auto WRITE_NAME = scriptBytes(OP_INVERSE, PH_EMPTY, PH_WRITE, OP_INVERSE, PH_EMPTY);
// Rows 1 and 2 hold messages and the room note; the header clears them.
constexpr auto CLEAR_THREE_ROWS_END = scriptBytes(OP_CLEAR_EOL, OP_CLEAR_EOL, OP_CLEAR_EOL, OP_END);
// "<kind> ON, PRESS ALT-<key> TO END IT, ESC FOR THE MENU"
template <size_t N>
consteval auto openStretchTitle(char key, const std::array<uint8_t, N>& kind) {
    return scriptBytes(WRITE_NAME, kind, PH_ON, PH_COMMA, PH_PRESS, OP_LITERAL, "ALT-", key, " ", OP_TOKEN, PH_TO,
                       PH_END, OP_LITERAL, "IT, ", OP_TOKEN, PH_ESC, PH_FOR, PH_THE, PH_MENU, CLEAR_THREE_ROWS_END);
}
// "<kind> NOT CLOSED: ITS START MARK IS DELETED."
template <size_t N>
consteval auto unclosedMessage(const std::array<uint8_t, N>& kind) {
    return scriptBytes(kind, PH_NOT, PH_CLOSED, PH_COLON, OP_LITERAL, "ITS ", OP_TOKEN, PH_START, PH_MARK, PH_IS,
                       PH_DELETED, PH_PERIOD, OP_CLEAR_EOL, OP_END);
}
constexpr auto UNDERLINE_KIND = scriptBytes(PH_UNDERLINE);
constexpr auto BOLD_KIND = scriptBytes(PH_BOLD);
constexpr auto PRINTER_CODES_KIND = scriptBytes(PH_PRINTER, OP_LITERAL, "CODES ", OP_TOKEN);
}  // namespace writemodeparts

// ---- the header: row 0, rows 1 and 2 cleared ----
inline constexpr auto WRITE_MODE_TITLE =
    scriptBytes(writemodeparts::WRITE_NAME, PH_TYPE, PH_YOUR, PH_TEXT, PH_COMMA, PH_PRESS, PH_ESC, PH_FOR, PH_THE,
                PH_MENU, writemodeparts::CLEAR_THREE_ROWS_END);
// While a stretch opened in this visit waits for its end mark.
inline constexpr auto UNDERLINE_OPEN_TITLE = writemodeparts::openStretchTitle('U', writemodeparts::UNDERLINE_KIND);
inline constexpr auto BOLD_OPEN_TITLE = writemodeparts::openStretchTitle('B', writemodeparts::BOLD_KIND);
inline constexpr auto PRINTER_CODES_OPEN_TITLE =
    writemodeparts::openStretchTitle('F', writemodeparts::PRINTER_CODES_KIND);

// ---- refusals, on row 0 in place of the header for a moment ----
// An underline, bold or printer-code mark that would nest in its own kind or
// cross another stretch.
inline constexpr auto MARK_REFUSED_MESSAGE =
    scriptBytes(PH_CANNOT, PH_MARK, OP_LITERAL, "HERE ", OP_TOKEN, PH_COLON, OP_LITERAL, "STRETCHES MUST ", OP_TOKEN,
                PH_NOT, OP_LITERAL, "NEST ", OP_TOKEN, PH_OR, OP_LITERAL, "CROSS.", OP_CLEAR_EOL, OP_END);
// A paragraph code away from the start of a paragraph, after a different
// code or after too many copies of its own.
inline constexpr auto PARAGRAPH_CODE_REFUSED_MESSAGE =
    scriptBytes(PH_FORMAT, OP_LITERAL, "CODES MUST ", OP_TOKEN, PH_BE, PH_AT, PH_THE, PH_BEGINNING, PH_OF, PH_A,
                OP_LITERAL, "PARAGRAPH OR AFTER ", OP_TOKEN, PH_THE, OP_LITERAL, "SAME ", OP_TOKEN, PH_CODE,
                PH_PERIOD, OP_CLEAR_EOL, OP_END);

// ---- leaving with a stretch still open: row 0, then once more on row 1 ----
inline constexpr auto UNDERLINE_UNCLOSED_MESSAGE = writemodeparts::unclosedMessage(writemodeparts::UNDERLINE_KIND);
inline constexpr auto BOLD_UNCLOSED_MESSAGE = writemodeparts::unclosedMessage(writemodeparts::BOLD_KIND);
inline constexpr auto PRINTER_CODES_UNCLOSED_MESSAGE =
    writemodeparts::unclosedMessage(writemodeparts::PRINTER_CODES_KIND);

// ---- the room note on row 2: "NOTE:  ROOM FOR 50 WORD(S) REMAINING.  " ----
inline constexpr auto ROOM_NOTE_LABEL = scriptBytes(OP_LITERAL, "NOTE:  ROOM ", OP_TOKEN, PH_FOR, OP_END);
inline constexpr auto ROOM_NOTE_TAIL_LABEL = scriptBytes(OP_LITERAL, " WORD(S) REMAINING.  ", OP_CLEAR_EOL, OP_END);

// ---- Alt-A on row 2: "MEMORY IS 37% FULL." and the continuation prompt ----
inline constexpr auto MEMORY_USAGE_LABEL = scriptBytes(PH_MEMORY, PH_IS, OP_END);
inline constexpr auto MEMORY_PERCENT_PROMPT = scriptBytes(OP_LITERAL, "% ", OP_TOKEN, PH_FULL, PH_PERIOD_MARK_END);

// ---- memory full, on row 2 like an error: the continuation prompt follows ----
inline constexpr auto MEMORY_FULL_ERROR = scriptBytes(OP_LITERAL, "DOCUMENT TOO LONG ", OP_TOKEN, PH_COLON, PH_MEMORY,
                                                      PH_IS, PH_FULL, PH_PERIOD_NO_SPACE, OP_MARK, OP_CLEAR_EOL, OP_END);

// The scripts above, with where they are shown, for the message table's checks.
MessageTableView writeModeScriptTable();
