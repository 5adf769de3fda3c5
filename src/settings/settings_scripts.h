// The display scripts of the settings screen, the tab-stop editor and the
// function-key text editor, in the message table's format (screen/scripts.h).
// settings_scripts.cpp lists and checks them, and checks that no two
// things of the settings screen share a column of a row.
#pragma once
#include <array>
#include <cstdint>

#include "screen/script.h"
#include "settings/screens.h"

// ---- the choice names (menu items 26..85, by choice code) ----
// Each is exactly as wide as the word it shows, so that the highlight covers
// the word and nothing else.
namespace settingsscript {
template <size_t N>
consteval auto plain(const char (&text)[N]) {
    return scriptBytes(OP_LITERAL, text, OP_END);
}
inline constexpr auto YES = plain("YES");
inline constexpr auto NO = plain("NO");
inline constexpr auto TOP = plain("TOP");
inline constexpr auto BOTTOM = scriptBytes(PH_BOTTOM, OP_END);
inline constexpr auto NONE = plain("NONE");
inline constexpr auto LEFT = scriptBytes(PH_LEFT, OP_END);
inline constexpr auto CENTER = scriptBytes(PH_CENTER, OP_END);
inline constexpr auto RIGHT = scriptBytes(PH_RIGHT, OP_END);
inline constexpr auto ALTERNATE = plain("ALTERN");
inline constexpr auto PAGE_WORD = scriptBytes(PH_PAGE, OP_LITERAL, "#", OP_END);
inline constexpr auto NUMBER_ALONE = plain("#");
inline constexpr auto BETWEEN_DASHES = plain("- # -");
inline constexpr auto DRIVE_A = plain("A");
inline constexpr auto DRIVE_B = plain("B");
inline constexpr auto DRIVE_C = plain("C");
inline constexpr auto MONOCHROME = scriptBytes(PH_MONOCHROME, OP_END);
inline constexpr auto GRAPHICS = scriptBytes(PH_GRAPHICS, OP_END);
inline constexpr auto COLOR = plain("COLOR");
inline constexpr auto UNDERLINE = plain("UNDERLINE");
inline constexpr auto BLOCK = plain("BLOCK");
inline constexpr auto NORMAL = plain("NORMAL");
inline constexpr auto FAST = plain("FAST");
inline constexpr auto LPT1 = plain("LPT1:");
inline constexpr auto LPT2 = plain("LPT2:");
inline constexpr auto COM1 = plain("COM1:");
inline constexpr auto COM2 = plain("COM2:");
inline constexpr auto ODD = plain("ODD");
inline constexpr auto EVEN = plain("EVEN");
inline constexpr auto SEVEN = plain("7");
inline constexpr auto EIGHT = plain("8");
inline constexpr auto ONE = plain("1");
inline constexpr auto TWO = plain("2");
inline constexpr auto BAUD_300 = plain("300");
inline constexpr auto BAUD_1200 = plain("1200");
inline constexpr auto BAUD_2400 = plain("2400");
inline constexpr auto BAUD_4800 = plain("4800");
inline constexpr auto BAUD_9600 = plain("9600");
}  // namespace settingsscript

inline constexpr std::array<DisplayScript, CHOICE_CODE_COUNT> SETTINGS_CHOICE_NAMES = [] {
    namespace ss = settingsscript;
    return std::array<DisplayScript, CHOICE_CODE_COUNT>{
        ss::YES,       ss::NO,                                          // 1A pause between pages
        ss::TOP,       ss::BOTTOM,       ss::NONE,                      // 1C page number place
        ss::LEFT,      ss::CENTER,       ss::RIGHT,  ss::ALTERNATE,     // 1F page number alignment
        ss::PAGE_WORD, ss::NUMBER_ALONE, ss::BETWEEN_DASHES,            // 23 page number style
        ss::LEFT,      ss::CENTER,       ss::RIGHT,                     // 26 header
        ss::LEFT,      ss::CENTER,       ss::RIGHT,                     // 29 footer
        ss::DRIVE_A,   ss::DRIVE_B,      ss::DRIVE_C,                   // 2C documents
        ss::DRIVE_A,   ss::DRIVE_B,      ss::DRIVE_C,                   // 2F program
        ss::DRIVE_A,   ss::DRIVE_B,      ss::DRIVE_C,                   // 32 dictionaries
        ss::MONOCHROME, ss::GRAPHICS,    ss::COLOR,                     // 35 monitor
        ss::UNDERLINE, ss::BLOCK,                                       // 38 cursor
        ss::YES,       ss::NO,                                          // 3A carriage returns
        ss::NORMAL,    ss::FAST,                                        // 3C adapter speed
        ss::LPT1,      ss::LPT2,         ss::COM1,   ss::COM2,          // 3E printer port
        ss::ODD,       ss::EVEN,         ss::NONE,                      // 42 parity
        ss::SEVEN,     ss::EIGHT,                                       // 45 data bits
        ss::ONE,       ss::TWO,                                         // 47 stop bits
        ss::BAUD_300,  ss::BAUD_1200,    ss::BAUD_2400, ss::BAUD_4800, ss::BAUD_9600,  // 49 baud rate
        ss::YES,       ss::NO,                                          // 4E formfeed
        ss::YES,       ss::NO,                                          // 50 backspace
        ss::YES,       ss::NO,                                          // 52 auto linefeed
        ss::YES,       ss::NO,                                          // 54 alternative characters
    };
}();

// ---- the labels (menu items 86..117, by option) ----
// Written in capitals; the screen shows them in lower case with the first
// letter capitalised.
namespace settingsscript {
inline constexpr auto LINE_SPACING = scriptBytes(PH_LINE, OP_LITERAL, "SPACING:", OP_END);
inline constexpr auto LEFT_MARGIN = scriptBytes(PH_LEFT, PH_EMPTY, PH_MARGIN, PH_JOIN, OP_LITERAL, ":", OP_END);
inline constexpr auto PRINT_LINE_WIDTH = scriptBytes(PH_PRINT, PH_LINE, OP_LITERAL, "WIDTH:", OP_END);
inline constexpr auto LINES_PER_PAGE = scriptBytes(PH_LINES, OP_LITERAL, "PER ", OP_TOKEN, PH_PAGE, PH_JOIN,
                                            OP_LITERAL, ":", OP_END);
inline constexpr auto TOP_MARGIN = scriptBytes(PH_TOP, PH_MARGIN, PH_JOIN, OP_LITERAL, ":", OP_END);
inline constexpr auto BOTTOM_MARGIN = scriptBytes(PH_BOTTOM, PH_EMPTY, PH_MARGIN, PH_JOIN, OP_LITERAL, ":", OP_END);
inline constexpr auto PAUSE_BETWEEN_PAGES = scriptBytes(PH_PAUSE, OP_LITERAL, "BETWEEN ", OP_TOKEN, PH_PAGE, PH_JOIN,
                                                 OP_LITERAL, "S:", OP_END);
inline constexpr auto PAGE_NUMBER_PLACE =
    scriptBytes(PH_PAGE, PH_NUMBER, PH_PLACE, PH_JOIN, OP_LITERAL, ":", OP_END);
inline constexpr auto PAGE_NUMBER_ALIGN = scriptBytes(PH_PAGE, PH_NUMBER, OP_LITERAL, "ALIGN:", OP_END);
inline constexpr auto PAGE_NUMBER_STYLE = scriptBytes(PH_PAGE, PH_NUMBER, OP_LITERAL, "STYLE:", OP_END);
inline constexpr auto HEADER_ALIGN = scriptBytes(PH_HEADER, OP_LITERAL, "ALIGN:", OP_END);
inline constexpr auto FOOTER_ALIGN = scriptBytes(PH_FOOTER, OP_LITERAL, "ALIGN:", OP_END);
inline constexpr auto DOCUMENTS = plain("DOCUMENTS:");
// A path stands after the drive letter C, which its label repeats.
inline constexpr auto PATH_ON_C = scriptBytes(PH_C_DRIVE, OP_END);
inline constexpr auto PROGRAM_FILES = scriptBytes(PH_PROGRAM, PH_FILES, PH_JOIN, OP_LITERAL, ":", OP_END);
inline constexpr auto DICTIONARIES = plain("DICTIONARIES:");
inline constexpr auto MONITOR = plain("MONITOR:");
inline constexpr auto CURSOR_TYPE = scriptBytes(PH_CURSOR, PH_TYPE, PH_JOIN, OP_LITERAL, ":", OP_END);
inline constexpr auto SHOW_CARRIAGE_RETURNS = plain("SHOW CARRIAGE RETURNS:");
inline constexpr auto SCREEN_LINE_WIDTH =
    scriptBytes(PH_SCREEN, PH_LINE, OP_LITERAL, "WIDTH ", OP_TOKEN, PH_IN, PH_COLUMNS, PH_JOIN, OP_LITERAL, ":", OP_END);
inline constexpr auto ADAPTER_SPEED = scriptBytes(OP_LITERAL, "COLOR/", OP_TOKEN, PH_GRAPHICS, PH_EMPTY, OP_LITERAL,
                                           "ADAPTER SPEED:", OP_END);
inline constexpr auto PORT = plain("PORT:");
inline constexpr auto PARITY = plain("PARITY:");
inline constexpr auto DATA_BITS = scriptBytes(PH_DATA, PH_BITS, PH_JOIN, OP_LITERAL, ":", OP_END);
inline constexpr auto STOP_BITS = scriptBytes(PH_STOP, PH_BITS, PH_JOIN, OP_LITERAL, ":", OP_END);
inline constexpr auto BAUD_RATE = plain("BAUD RATE:");
inline constexpr auto FORMFEED = scriptBytes(PH_PRINTER, OP_LITERAL, "ACCEPTS FORMFEED:", OP_END);
inline constexpr auto BACKSPACE = scriptBytes(PH_PRINTER, PH_CAN, OP_LITERAL, "BACKSPACE:", OP_END);
inline constexpr auto AUTO_LINEFEED = scriptBytes(PH_PRINTER, OP_LITERAL, "DOES AUTO LINEFEED:", OP_END);
inline constexpr auto ALT_CHARS = scriptBytes(PH_PRINTER, OP_LITERAL, "HAS ALT. CHAR ", OP_TOKEN, PH_SET, PH_JOIN,
                                       OP_LITERAL, ":", OP_END);
}  // namespace settingsscript

inline constexpr std::array<DisplayScript, SETTINGS_ITEM_COUNT> SETTINGS_LABELS = [] {
    namespace ss = settingsscript;
    return std::array<DisplayScript, SETTINGS_ITEM_COUNT>{
        ss::LINE_SPACING,      ss::LEFT_MARGIN,       ss::PRINT_LINE_WIDTH,      ss::LINES_PER_PAGE,
        ss::TOP_MARGIN,        ss::BOTTOM_MARGIN,     ss::PAUSE_BETWEEN_PAGES,   ss::PAGE_NUMBER_PLACE,
        ss::PAGE_NUMBER_ALIGN, ss::PAGE_NUMBER_STYLE, ss::HEADER_ALIGN,          ss::FOOTER_ALIGN,
        ss::DOCUMENTS,         ss::PATH_ON_C,         ss::PROGRAM_FILES,         ss::PATH_ON_C,
        ss::DICTIONARIES,      ss::PATH_ON_C,         ss::MONITOR,               ss::CURSOR_TYPE,
        ss::SHOW_CARRIAGE_RETURNS, ss::SCREEN_LINE_WIDTH, ss::ADAPTER_SPEED,     ss::PORT,
        ss::PARITY,            ss::DATA_BITS,         ss::STOP_BITS,             ss::BAUD_RATE,
        ss::FORMFEED,          ss::BACKSPACE,         ss::AUTO_LINEFEED,         ss::ALT_CHARS,
    };
}();

// ---- the settings screen ----

// Row 0 (row 1 cleared): how to move through the options.
inline constexpr auto SETTINGS_TITLE =
    scriptBytes(PH_USE, OP_LITERAL, CH_UP_ARROW, OP_TOKEN, PH_EMPTY, PH_OR, OP_LITERAL, CH_DOWN_ARROW, OP_TOKEN,
                PH_EMPTY, PH_TO, PH_SELECT, PH_COMMA, PH_LEFT_OR_RIGHT, PH_TO, PH_CHANGE, PH_COMMA, PH_ESC, PH_TO,
                PH_LEAVE, PH_OPEN_PAREN, PH_PGDN, PH_FOR, PH_NEXT, OP_LITERAL, "GROUP)", OP_CLEAR_EOL, OP_CLEAR_EOL,
                OP_END);

// Row 3 while a group is active: its name in inverse from column 3.
namespace settingsscript {
template <typename... Pieces>
consteval auto groupTitle(const Pieces&... name) {
    return scriptBytes(OP_SPACES, 3, OP_INVERSE, PH_EMPTY, name..., PH_EMPTY, OP_INVERSE, OP_CLEAR_EOL, OP_END);
}
}  // namespace settingsscript
inline constexpr auto PAGE_LAYOUT_GROUP_TITLE = settingsscript::groupTitle(PH_PAGE, OP_LITERAL, "LAYOUT", OP_TOKEN);
inline constexpr auto DISPLAY_GROUP_TITLE =
    settingsscript::groupTitle(OP_LITERAL, "DISKS AND ", OP_TOKEN, PH_DISPLAY, PH_JOIN);
inline constexpr auto PRINTER_GROUP_TITLE = settingsscript::groupTitle(PH_PRINTER, PH_JOIN);
inline constexpr DisplayScript SETTINGS_GROUP_TITLES[SETTINGS_GROUP_COUNT] = {
    PAGE_LAYOUT_GROUP_TITLE, DISPLAY_GROUP_TITLE, PRINTER_GROUP_TITLE};

// The help lines on row 1. A number's range and default stand in bold
// between the pieces of the first.
inline constexpr auto NUMBER_RANGE_LABEL = scriptBytes(OP_LITERAL, "RANGE ", OP_END);
inline constexpr auto NUMBER_RANGE_TO_LABEL = scriptBytes(OP_LITERAL, " ", OP_TOKEN, PH_TO, OP_END);
inline constexpr auto NUMBER_DEFAULT_LABEL = scriptBytes(OP_LITERAL, ", DEFAULT ", OP_END);
inline constexpr auto NUMBER_HELP_TAIL_MESSAGE =
    scriptBytes(OP_LITERAL, ". ", OP_TOKEN, PH_TYPE, PH_A, PH_NUMBER, PH_COMMA, PH_THEN_PRESS, PH_ENTER_KEY, PH_OR,
                OP_LITERAL, CH_UP_ARROW, " ", CH_DOWN_ARROW, OP_CLEAR_EOL, OP_END);
inline constexpr auto PRINT_NUMBER_HELP_MESSAGE =
    scriptBytes(PH_TYPE, PH_A, PH_NUMBER, PH_COMMA, PH_THEN_PRESS, PH_ENTER_KEY, PH_COMMA, PH_ESC, PH_TO, OP_LITERAL,
                "CANCEL", OP_CLEAR_EOL, OP_END);
inline constexpr auto CHOICE_HELP_MESSAGE =
    scriptBytes(PH_USE, PH_LEFT_OR_RIGHT, PH_TO, PH_SELECT, PH_COMMA, PH_ENTER_KEY, PH_OR, OP_LITERAL, CH_DOWN_ARROW,
                OP_TOKEN, PH_EMPTY, PH_FOR, PH_THE, PH_NEXT, OP_LITERAL, "OPTION", OP_CLEAR_EOL, OP_END);
inline constexpr auto PRINT_CHOICE_HELP_MESSAGE =
    scriptBytes(PH_USE, PH_LEFT_OR_RIGHT, PH_TO, PH_SELECT, PH_COMMA, PH_ENTER_KEY, PH_FOR, PH_THE, PH_NEXT,
                OP_LITERAL, "OPTION, ", OP_TOKEN, PH_ESC, PH_TO, OP_LITERAL, "CANCEL", OP_CLEAR_EOL, OP_END);
inline constexpr auto PATH_HELP_MESSAGE =
    scriptBytes(PH_TYPE, PH_THE, PH_PATH, PH_OF, PH_THE, OP_LITERAL, "DIRECTORY ", OP_TOKEN, PH_ON, PH_DRIVE,
                PH_C_DRIVE, OP_LITERAL, ", ", OP_TOKEN, PH_THEN_PRESS, PH_ENTER_KEY, OP_CLEAR_EOL, OP_END);
// Row 1, for a moment, after a path that is not a directory of drive C.
inline constexpr auto NO_SUCH_DIRECTORY_MESSAGE =
    scriptBytes(PH_THIS, OP_LITERAL, "DIRECTORY DOES ", OP_TOKEN, PH_NOT, PH_EXIST, PH_PERIOD, OP_CLEAR_EOL, OP_END);
constexpr unsigned NO_SUCH_DIRECTORY_PAUSE_MS = 1500;

// Row 0 on leaving, when something changed; the answer goes at the mark.
inline constexpr auto SAVE_SETTINGS_QUESTION =
    scriptBytes(PH_SAVE, PH_THESE, PH_SETTING, PH_SUFFIX_S, OP_LITERAL, "SO ", OP_TOKEN, PH_THEY, PH_ARE, PH_USED, PH_IN,
                PH_EACH, OP_LITERAL, "RUN ", OP_TOKEN, PH_YES_NO, PH_MARK_CLEAR_TWO_END);

// At row 12, column 27, on the cleared screen, before the display changes
// adapter: one for the monochrome adapter, one for the colour adapter.
constexpr uint8_t ADAPTER_MESSAGE_ROW = 12;
constexpr uint8_t ADAPTER_MESSAGE_COLUMN = 27;
constexpr unsigned ADAPTER_MESSAGE_PAUSE_MS = 1000;
inline constexpr auto MONOCHROME_ADAPTER_MESSAGE = scriptBytes(OP_LITERAL, "NOW ", OP_TOKEN, PH_USING, PH_THE,
                                                               PH_MONOCHROME, PH_EMPTY, OP_LITERAL, "ADAPTER ", OP_END);
inline constexpr auto COLOUR_ADAPTER_MESSAGE =
    scriptBytes(OP_LITERAL, "NOW ", OP_TOKEN, PH_USING, PH_THE, OP_LITERAL, "COLOR/", OP_TOKEN, PH_GRAPHICS,
                PH_EMPTY, OP_LITERAL, "ADAPTER ", OP_END);

// ---- the tab-stop editor ----

// Rows 0 and 1 while the ruler on row 24 is edited.
inline constexpr auto TAB_STOPS_TITLE =
    scriptBytes(PH_USE, PH_LEFT_OR_RIGHT, OP_LITERAL, "OR ", OP_TOKEN, PH_TAB, PH_TO, PH_MOVE, OP_LITERAL, "ACROSS ",
                OP_TOKEN, PH_THE, OP_LITERAL, "RULER ", OP_TOKEN, PH_COMMA, PH_ESC, PH_WHEN, PH_DONE, OP_CLEAR_EOL,
                OP_LITERAL, "T ", OP_TOKEN, PH_SET, PH_SUFFIX_S, PH_A, PH_TAB, PH_STOP, PH_COMMA, OP_LITERAL, "D ",
                OP_TOKEN, PH_A, PH_DECIMAL, PH_TAB, PH_STOP, PH_COMMA, PH_THE, PH_SPACEBAR, OP_LITERAL, "CLEARS ",
                OP_TOKEN, PH_ONE, OP_CLEAR_EOL, OP_END);

// ---- the function-key text editor ----

constexpr uint8_t KEY_EDITOR_TOP = 3, KEY_EDITOR_BOTTOM = 16;           // the keys' box
constexpr uint8_t KEY_SYMBOLS_TOP = 14, KEY_SYMBOLS_BOTTOM = 23;        // the symbols' box, over its foot
constexpr uint8_t KEY_EDITOR_FIRST_ROW = 4;                             // F1's row; F10's is row 13
constexpr uint8_t KEY_EDITOR_NAME_COLUMN = 2;                           // "Shift", "Ctrl", ... before the key
constexpr uint8_t KEY_EDITOR_TEXT_COLUMN = 13;                          // where each key's text starts
constexpr uint8_t KEY_SYMBOLS_FIRST_ROW = 17;                           // the special keys, four a row
constexpr uint8_t KEY_SYMBOLS_PER_ROW = 4;
constexpr uint8_t KEY_SYMBOL_COLUMNS[KEY_SYMBOLS_PER_ROW] = {4, 22, 40, 58};

// Row 0 (row 1 cleared): the function's name in inverse, then the keys.
inline constexpr auto KEY_TEXTS_TITLE =
    scriptBytes(OP_INVERSE, PH_EMPTY, PH_DEFINE, PH_F1, OP_LITERAL, "-F10 KEYS", OP_TOKEN, PH_EMPTY, OP_INVERSE,
                PH_EMPTY, PH_ENTER_KEY, PH_OR, OP_LITERAL, CH_DOWN_ARROW, OP_TOKEN, PH_EMPTY, PH_NEXT, PH_KEY, PH_COMMA,
                OP_LITERAL, CH_UP_ARROW, OP_TOKEN, PH_EMPTY, OP_LITERAL, "PREVIOUS ", OP_TOKEN, PH_KEY, PH_COMMA, PH_ESC,
                PH_WHEN, PH_DONE, OP_CLEAR_EOL, OP_CLEAR_EOL, OP_END);
// From row 4, column 0: "F1 =" .. "F10=" at column 8, one a row.
namespace settingsscript {
consteval auto keyNumberLine(char digit) {
    return scriptBytes(PH_LABEL_F, OP_LITERAL, digit, OP_TOKEN, PH_EQUALS_LINE_END);
}
}  // namespace settingsscript
inline constexpr auto KEY_NUMBERS_LABEL = [] {
    using settingsscript::keyNumberLine;
    return scriptBytes(keyNumberLine('1'), keyNumberLine('2'), keyNumberLine('3'), keyNumberLine('4'),
                       keyNumberLine('5'), keyNumberLine('6'), keyNumberLine('7'), keyNumberLine('8'),
                       keyNumberLine('9'), PH_LABEL_F, OP_LITERAL, "10=", OP_END);
}();
// Row 1 while a text is edited, and after Ins.
inline constexpr auto KEY_TEXT_HINT_MESSAGE =
    scriptBytes(PH_TYPE, PH_THE, PH_KEY, PH_JOIN, OP_LITERAL, "'S ", OP_TOKEN, PH_TEXT, PH_COMMA, PH_INS, PH_EMPTY,
                PH_FOR, PH_A, PH_SPECIAL, PH_KEY, PH_COMMA, OP_LITERAL, "| ", OP_TOKEN, PH_TO, OP_LITERAL,
                "ADD LABELS.", OP_CLEAR_EOL, OP_END);
inline constexpr auto SPECIAL_KEY_HINT_MESSAGE =
    scriptBytes(PH_PRESS, PH_ONE, PH_OF, PH_THE, PH_SPECIAL, PH_KEYS, OP_LITERAL, "SHOWN BELOW.", OP_CLEAR_EOL, OP_END);
// Inside the symbols' box: what Ins does, and how other keys show.
inline constexpr auto KEY_SYMBOLS_HEAD_LABEL =
    scriptBytes(PH_PRESS, PH_INS, PH_EMPTY, PH_THEN, PH_ONE, PH_OF, PH_THESE, PH_KEYS, PH_TO, PH_PUT, OP_LITERAL,
                "IT ", OP_TOKEN, PH_IN, PH_A, PH_TEXT, PH_PERIOD, OP_LITERAL, "THEIR SYMBOLS ", OP_TOKEN, PH_ARE,
                PH_COLON, OP_END);
inline constexpr auto KEY_SYMBOLS_FOOT_LABEL =
    scriptBytes(PH_CTRL, PH_KEYS, OP_LITERAL, "SHOW ", OP_TOKEN, PH_THE, OP_LITERAL, "LETTER ", OP_TOKEN, PH_IN,
                OP_LITERAL, "INVERSE ", OP_TOKEN, PH_COMMA, PH_ALT, PH_KEYS, PH_THE, OP_LITERAL, "LETTER ", OP_TOKEN,
                PH_IN, PH_BOLD, PH_PERIOD_NO_SPACE, OP_END);
constexpr uint8_t KEY_SYMBOLS_HEAD_ROW = 15, KEY_SYMBOLS_FOOT_ROW = 22, KEY_SYMBOLS_TEXT_COLUMN = 3;

// The special keys' names before their symbols, in the order of
// SPECIAL_KEYS (menu/keylabels.h).
namespace settingsscript {
template <typename... Pieces>
consteval auto keyName(const Pieces&... name) {
    return scriptBytes(OP_LOWER, OP_FLIP, name..., OP_LITERAL, "= ", OP_END);
}
}  // namespace settingsscript
namespace settingsscript {
inline constexpr auto ESC_NAME = keyName(PH_ESC);
inline constexpr auto BACKSPACE_NAME = keyName(OP_LITERAL, "BACKSPACE ");
inline constexpr auto ENTER_NAME = keyName(PH_ENTER);
inline constexpr auto DEL_NAME = keyName(OP_LITERAL, "DEL ");
inline constexpr auto LEFT_NAME = keyName(PH_LEFT, PH_EMPTY);
inline constexpr auto RIGHT_NAME = keyName(PH_RIGHT, PH_EMPTY);
inline constexpr auto UP_NAME = keyName(OP_LITERAL, "UP ");
inline constexpr auto DOWN_NAME = keyName(PH_DOWN);
inline constexpr auto HOME_NAME = keyName(PH_HOME);
inline constexpr auto END_NAME = keyName(PH_END);
inline constexpr auto PGUP_NAME = keyName(OP_LITERAL, "PG", OP_FLIP, "UP ");
inline constexpr auto PGDN_NAME = keyName(OP_LITERAL, "PG", OP_FLIP, "DN ");
inline constexpr auto CTRL_LEFT_NAME = keyName(PH_CTRL, OP_FLIP, PH_LEFT, PH_EMPTY);
inline constexpr auto CTRL_RIGHT_NAME = keyName(PH_CTRL, OP_FLIP, PH_RIGHT, PH_EMPTY);
inline constexpr auto CTRL_HOME_NAME = keyName(PH_CTRL, OP_FLIP, PH_HOME);
inline constexpr auto CTRL_END_NAME = keyName(PH_CTRL, OP_FLIP, PH_END);
}  // namespace settingsscript
constexpr size_t SPECIAL_KEY_NAME_COUNT = 16;
inline constexpr std::array<DisplayScript, SPECIAL_KEY_NAME_COUNT> SPECIAL_KEY_NAME_LABELS = {
    settingsscript::ESC_NAME,       settingsscript::BACKSPACE_NAME, settingsscript::ENTER_NAME,
    settingsscript::DEL_NAME,       settingsscript::LEFT_NAME,      settingsscript::RIGHT_NAME,
    settingsscript::UP_NAME,        settingsscript::DOWN_NAME,      settingsscript::HOME_NAME,
    settingsscript::END_NAME,       settingsscript::PGUP_NAME,      settingsscript::PGDN_NAME,
    settingsscript::CTRL_LEFT_NAME, settingsscript::CTRL_RIGHT_NAME, settingsscript::CTRL_HOME_NAME,
    settingsscript::CTRL_END_NAME,
};

// Row 0 on leaving, when a text changed; the answer goes at the mark.
inline constexpr auto SAVE_KEY_TEXTS_QUESTION =
    scriptBytes(PH_SAVE, PH_THESE, PH_KEY, PH_TEXT, PH_SUFFIX_S, OP_LITERAL, "SO ", OP_TOKEN, PH_THEY, PH_ARE, PH_USED,
                PH_IN, PH_EACH, OP_LITERAL, "RUN ", OP_TOKEN, PH_YES_NO, PH_MARK_CLEAR_TWO_END);

// The settings screens' scripts, for the checks of the message table.
struct MessageTableView;
MessageTableView settingsScriptTable();
