// The phrase table: the 239 common words and fragments that a display
// script's token bytes select. Each entry is a string in the script language,
// read in literal mode, ended by TERM_SPACE (show a space after it) or
// TERM_NONE. An entry may switch to token mode and name other entries, and an
// entry holding OP_END ends the whole script that used it. Entries 0x84 and
// 0x85 are one string.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "screen/script.h"

constexpr uint8_t PHRASE_COUNT = 239;
constexpr uint8_t LAST_PHRASE = 0xEE;

// The entries by name, in index order. A name ending in _NO_SPACE is the
// form of a word that shows no space after it; _END entries end the script.
enum Phrase : uint8_t {
    PH_LEFT_OR_RIGHT,  // 0x00
    PH_A,
    PH_ACCEPT,
    PH_ADDITIONAL,
    PH_AGAIN,
    PH_ALL,
    PH_ALONE,
    PH_ALREADY,
    PH_ALT,
    PH_AND,
    PH_ANSWER,
    PH_APPEAR,
    PH_ARE,
    PH_AS,
    PH_ASCII,
    PH_AT,
    PH_AVAILABLE,  // 0x10
    PH_ARE_YOU_SURE_YOU_WANT_TO,
    PH_BACK,
    PH_BE,
    PH_BEGINNING,
    PH_BITS,
    PH_BLANK,
    PH_BLOCK,
    PH_BOLD,
    PH_BOLDFACE,
    PH_BOTTOM,
    PH_BUT,
    PH_C_DRIVE,
    PH_CAN,
    PH_CANNOT,
    PH_CATALOG,
    PH_CENTER,  // 0x20
    PH_CHANGE,
    PH_CHARACTER,
    PH_CHARACTERS,
    PH_CHECK,
    PH_CLEAR,
    PH_CLOSED,
    PH_CODE,
    PH_COLUMNS,
    PH_LABEL_BOX_TOPS,
    PH_COMMAND,
    PH_CONTAINS,
    PH_CONTINUE,
    PH_CONTROL,
    PH_COPIED,
    PH_COPY,
    PH_COUNT,  // 0x30
    PH_CTRL,
    PH_CURRENT,
    PH_CURSOR,
    PH_SUFFIX_D,
    PH_DATA,
    PH_DECIMAL,
    PH_DEFINE,
    PH_DEFINITION,
    PH_DEFINITIONS,
    PH_DISK_NO_SPACE,
    PH_DELETE,
    PH_DELETED,
    PH_DISK,
    PH_DISPLAY,
    PH_LABEL_BOX_BOTTOMS,
    PH_DONE,  // 0x40
    PH_MARK_CLEAR_TWO_END,
    PH_MARK_CLEAR_END,
    PH_DOWN,
    PH_DRIVE,
    PH_F1,
    PH_EACH,
    PH_EDIT,
    PH_END,
    PH_ENTER,
    PH_ERASE,
    PH_EXIST,
    PH_ERROR,
    PH_ESC,
    PH_F,
    PH_FILE,
    PH_FILES,  // 0x50
    PH_FIND,
    PH_FIRST,
    PH_FOOTER,
    PH_FOR,
    PH_FORMAT,
    PH_DO_YOU_WANT,
    PH_FORWARD,
    PH_FOUND,
    PH_FROM,
    PH_FULL,
    PH_FUNCTION,
    PH_GIVE,
    PH_GO,
    PH_GRAPHICS,
    PH_HAVE,
    PH_HEADER,  // 0x60
    PH_HIGHLIGHTED,
    PH_HOME,
    PH_IN,
    PH_INDENT,
    PH_EQUALS_LINE_END,
    PH_INS,
    PH_IS,
    PH_INVERSE_LEFT_TRIANGLE,
    PH_KEY,
    PH_KEYS,
    PH_LAST,
    PH_LEAVE,
    PH_LEFT,
    PH_LINE,
    PH_LINES,
    PH_LIST,  // 0x70
    PH_LOCATION,
    PH_LOCK,
    PH_ON_OFF,
    PH_MARGIN,
    PH_BOX_BOTTOM_END,
    PH_MARK,
    PH_MAY,
    PH_MEMORY,
    PH_MENU,
    PH_MONOCHROME,
    PH_MORE,
    PH_MOVE,
    PH_MOVED,
    PH_N,
    PH_NAME,
    PH_NEW,  // 0x80
    PH_NEXT,
    PH_NNN,
    PH_NO,
    PH_NOT,
    PH_NOT_SHARED,
    PH_NUMBER,
    PH_BACK_POINTER_END,
    PH_OCCURRENCE,
    PH_OF,
    PH_OFF,
    PH_ON,
    PH_ONE,
    PH_ONLY,
    PH_OPENED,
    PH_OPTIONS,
    PH_OR,  // 0x90
    PH_PAGE,
    PH_HALF_BLOCK_RULE,
    PH_PATH,
    PH_PAUSE,
    PH_PGDN,
    PH_PGUP,
    PH_PLACE,
    PH_FILE_NO_SPACE,
    PH_THEN_PRESS,
    PH_PRESS,
    PH_PRINT,
    PH_PRINTER,
    PH_COMMA_THEN_PRESS_ENTER_END,
    PH_PROGRAM,
    PH_PUT,
    PH_QUIT,  // 0xA0
    PH_QUOTE,
    PH_READY,
    PH_RENAME,
    PH_REPLACE,
    PH_RETRIEVE,
    PH_RIGHT,
    PH_FRAME_SIDES,
    PH_TEXT_NO_SPACE,
    PH_SAVE,
    PH_SAVED,
    PH_SCREEN,
    PH_SEARCH,
    PH_SEE,
    PH_SELECT,
    PH_SET,
    PH_SETTING,  // 0xB0
    PH_PERIOD_MARK_END,
    PH_SINGLE,
    PH_YES_NO_MARK_END,
    PH_SPACE,
    PH_SPACEBAR,
    PH_SUFFIX_ED,
    PH_SPECIAL,
    PH_SPELL,
    PH_CLOSE_PAREN,
    PH_STANDARD,
    PH_START,
    PH_STOP,
    PH_SUPPORTS,
    PH_BLOCK_SIDES,
    PH_TAB,
    PH_OPEN_PAREN,  // 0xC0
    PH_TEXT,
    PH_THAT,
    PH_THE,
    PH_THEN,
    PH_THESE,
    PH_THEY,
    PH_THIS,
    PH_THROUGH,
    PH_TIME,
    PH_TO,
    PH_SUFFIX_ING,
    PH_TOP,
    PH_TYPE,
    PH_UNCHANGED,
    PH_UNDER,
    PH_UNDERLINE,  // 0xD0
    PH_UNDO,
    PH_YES_NO,
    PH_USE,
    PH_USED,
    PH_USING,
    PH_VALUE,
    PH_WANT,
    PH_WHEN,
    PH_WHERE,
    PH_WHILE,
    PH_WILL,
    PH_WITH,
    PH_WORD,
    PH_WORD_OR_WORDS,
    PH_WRITE,
    PH_SUFFIX_S,  // 0xE0
    PH_Y,
    PH_YOU,
    PH_YOUR,
    PH_COLON,
    PH_COMMA,
    PH_EMPTY,
    PH_JOIN,
    PH_ARROW_KEYS,
    PH_PERIOD_NO_SPACE,
    PH_PERIOD,
    PH_DASH,
    PH_LINE_END,
    PH_LABEL_F,
    PH_ENTER_KEY,
};
static_assert(PH_ENTER_KEY == LAST_PHRASE && PH_EMPTY == EMPTY_PHRASE);
static_assert(PH_AVAILABLE == 0x10 && PH_CENTER == 0x20 && PH_COUNT == 0x30 && PH_DONE == 0x40 &&
              PH_HEADER == 0x60 && PH_LIST == 0x70 && PH_NEW == 0x80 && PH_OR == 0x90 &&
              PH_QUIT == 0xA0 && PH_SETTING == 0xB0 && PH_OPEN_PAREN == 0xC0 &&
              PH_UNDERLINE == 0xD0 && PH_SUFFIX_S == 0xE0);

namespace phrasedata {

template <size_t N>
consteval auto word(const char (&text)[N]) {
    return scriptBytes(text, TERM_SPACE);
}
template <size_t N>
consteval auto bare(const char (&text)[N]) {
    return scriptBytes(text, TERM_NONE);
}
// An index that points at the string of an earlier index.
struct Shared {
    uint8_t index;
};

// All entry strings back to back, with where each index starts.
template <size_t TOTAL, size_t COUNT>
struct Pool {
    std::array<uint8_t, TOTAL> bytes{};
    std::array<uint16_t, COUNT> start{};
    std::array<uint8_t, COUNT> length{};
};

template <typename T>
struct EntryLength;
template <size_t N>
struct EntryLength<std::array<uint8_t, N>> : std::integral_constant<size_t, N> {};
template <>
struct EntryLength<Shared> : std::integral_constant<size_t, 0> {};

template <size_t N, size_t TOTAL, size_t COUNT>
consteval void add(Pool<TOTAL, COUNT>& pool, size_t& at, size_t& index, const std::array<uint8_t, N>& entry) {
    pool.start[index] = static_cast<uint16_t>(at);
    pool.length[index] = static_cast<uint8_t>(N);
    for (size_t i = 0; i < N; ++i) pool.bytes[at++] = entry[i];
    ++index;
}
template <size_t TOTAL, size_t COUNT>
consteval void add(Pool<TOTAL, COUNT>& pool, size_t&, size_t& index, Shared shared) {
    if (shared.index >= index) throw "a shared entry must name an earlier one";
    pool.start[index] = pool.start[shared.index];
    pool.length[index] = pool.length[shared.index];
    ++index;
}
template <typename... Entries>
consteval auto joinEntries(const Entries&... entries) {
    Pool<(EntryLength<Entries>::value + ... + 0), sizeof...(Entries)> pool{};
    size_t at = 0, index = 0;
    (add(pool, at, index, entries), ...);
    return pool;
}

constexpr auto BOX_TOP = scriptBytes(CH_TOP_LEFT, CH_HORIZONTAL, CH_TOP_RIGHT);
constexpr auto BOX_BOTTOM = scriptBytes(CH_BOTTOM_LEFT, CH_HORIZONTAL, CH_BOTTOM_RIGHT);

// clang-format off
inline constexpr auto PHRASE_POOL = joinEntries(
    scriptBytes(CH_LEFT_ARROW, " OR ", CH_RIGHT_ARROW, TERM_SPACE),  // 00
    word("A"),  // 01
    word("ACCEPT"),  // 02
    word("ADDITIONAL"),  // 03
    word("AGAIN"),  // 04
    word("ALL"),  // 05
    word("ALONE"),  // 06
    word("ALREADY"),  // 07
    word("ALT"),  // 08
    word("AND"),  // 09
    word("ANSWER"),  // 0A
    word("APPEAR"),  // 0B
    word("ARE"),  // 0C
    word("AS"),  // 0D
    word("ASCII"),  // 0E
    word("AT"),  // 0F
    word("AVAILABLE"),  // 10
    scriptBytes(OP_TOKEN, PH_ARE, PH_YOU, OP_LITERAL, "SURE ", OP_TOKEN, PH_YOU, PH_WANT, PH_TO, OP_LITERAL, TERM_NONE),  // 11
    word("BACK"),  // 12
    word("BE"),  // 13
    word("BEGINNING"),  // 14
    word("BITS"),  // 15
    word("BLANK"),  // 16
    word("BLOCK"),  // 17
    word("BOLD"),  // 18
    scriptBytes(OP_TOKEN, PH_BOLD, PH_JOIN, OP_LITERAL, "FACE", TERM_SPACE),  // 19
    bare("BOTTOM"),  // 1A
    word("BUT"),  // 1B
    bare("C:"),  // 1C
    word("CAN"),  // 1D
    word("CANNOT"),  // 1E
    word("CATALOG"),  // 1F
    bare("CENTER"),  // 20
    word("CHANGE"),  // 21
    word("CHARACTER"),  // 22
    scriptBytes(OP_TOKEN, PH_CHARACTER, PH_SUFFIX_S, OP_LITERAL, TERM_NONE),  // 23
    word("CHECK"),  // 24
    word("CLEAR"),  // 25
    word("CLOSED"),  // 26
    word("CODE"),  // 27
    word("COLUMNS"),  // 28
    scriptBytes(OP_SKIP, 61, BOX_TOP, BOX_TOP, BOX_TOP, BOX_TOP, " ", BOX_TOP, BOX_TOP, OP_SKIP, 61, TERM_NONE),  // 29
    word("COMMAND"),  // 2A
    word("CONTAINS"),  // 2B
    word("CONTINUE"),  // 2C
    word("CONTROL"),  // 2D
    word("COPIED"),  // 2E
    word("COPY"),  // 2F
    word("COUNT"),  // 30
    word("CTRL"),  // 31
    word("CURRENT"),  // 32
    word("CURSOR"),  // 33
    scriptBytes(CH_BACKSPACE, "D", TERM_SPACE),  // 34
    word("DATA"),  // 35
    word("DECIMAL"),  // 36
    word("DEFINE"),  // 37
    word("DEFINITION"),  // 38
    scriptBytes(OP_TOKEN, PH_DEFINITION, PH_SUFFIX_S, OP_LITERAL, TERM_NONE),  // 39
    bare("DISK"),  // 3A
    word("DELETE"),  // 3B
    scriptBytes(OP_TOKEN, PH_DELETE, PH_SUFFIX_D, OP_LITERAL, TERM_NONE),  // 3C
    word("DISK"),  // 3D
    word("DISPLAY"),  // 3E
    scriptBytes(OP_SKIP, 61, BOX_BOTTOM, BOX_BOTTOM, BOX_BOTTOM, BOX_BOTTOM, " ", BOX_BOTTOM, BOX_BOTTOM, TERM_NONE),  // 3F
    word("DONE"),  // 40
    scriptBytes(OP_MARK, OP_CLEAR_EOL, OP_CLEAR_EOL, OP_END, TERM_SPACE),  // 41
    scriptBytes(OP_MARK, OP_CLEAR_EOL, OP_END, TERM_SPACE),  // 42
    word("DOWN"),  // 43
    word("DRIVE"),  // 44
    bare("F1"),  // 45
    word("EACH"),  // 46
    word("EDIT"),  // 47
    word("END"),  // 48
    word("ENTER"),  // 49
    word("ERASE"),  // 4A
    word("EXIST"),  // 4B
    word("ERROR"),  // 4C
    word("ESC"),  // 4D
    word("F"),  // 4E
    word("FILE"),  // 4F
    scriptBytes(OP_TOKEN, PH_FILE, PH_SUFFIX_S, OP_LITERAL, TERM_NONE),  // 50
    word("FIND"),  // 51
    word("FIRST"),  // 52
    word("FOOTER"),  // 53
    word("FOR"),  // 54
    word("FORMAT"),  // 55
    scriptBytes("DO ", OP_TOKEN, PH_YOU, PH_WANT, OP_LITERAL, TERM_NONE),  // 56
    word("FORWARD"),  // 57
    word("FOUND"),  // 58
    word("FROM"),  // 59
    word("FULL"),  // 5A
    word("FUNCTION"),  // 5B
    word("GIVE"),  // 5C
    word("GO"),  // 5D
    bare("GRAPHICS"),  // 5E
    word("HAVE"),  // 5F
    word("HEADER"),  // 60
    word("HIGHLIGHTED"),  // 61
    word("HOME"),  // 62
    word("IN"),  // 63
    word("INDENT"),  // 64
    scriptBytes(" =", CH_LINE_END, TERM_NONE),  // 65
    bare("INS"),  // 66
    word("IS"),  // 67
    scriptBytes(OP_INVERSE, CH_LEFT_TRIANGLE, TERM_NONE),  // 68
    word("KEY"),  // 69
    word("KEYS"),  // 6A
    word("LAST"),  // 6B
    word("LEAVE"),  // 6C
    bare("LEFT"),  // 6D
    word("LINE"),  // 6E
    scriptBytes(OP_TOKEN, PH_LINE, PH_SUFFIX_S, OP_LITERAL, TERM_NONE),  // 6F
    word("LIST"),  // 70
    word("LOCATION"),  // 71
    word("LOCK"),  // 72
    scriptBytes(OP_LOWER, "on/off", TERM_SPACE),  // 73
    word("MARGIN"),  // 74
    scriptBytes(CH_BOTTOM_LEFT, OP_REPEAT, CH_HORIZONTAL, 78, CH_BOTTOM_RIGHT, OP_CLEAR_EOL, OP_END, TERM_SPACE),  // 75
    word("MARK"),  // 76
    word("MAY"),  // 77
    word("MEMORY"),  // 78
    word("MENU"),  // 79
    bare("MONOCHROME"),  // 7A
    word("MORE"),  // 7B
    word("MOVE"),  // 7C
    word("MOVED"),  // 7D
    word("N"),  // 7E
    word("NAME"),  // 7F
    word("NEW"),  // 80
    word("NEXT"),  // 81
    scriptBytes(OP_LOWER, "[NNN]", OP_UPPER, TERM_SPACE),  // 82
    word("NO"),  // 83
    word("NOT"),  // 84
    Shared{PH_NOT},  // 85
    word("NUMBER"),  // 86
    scriptBytes(CH_BACKSPACE, CH_RIGHT_TRIANGLE, OP_INVERSE, OP_END, TERM_SPACE),  // 87
    word("OCCURRENCE"),  // 88
    word("OF"),  // 89
    word("OFF"),  // 8A
    word("ON"),  // 8B
    word("ONE"),  // 8C
    word("ONLY"),  // 8D
    word("OPENED"),  // 8E
    word("OPTIONS"),  // 8F
    word("OR"),  // 90
    word("PAGE"),  // 91
    scriptBytes(CH_FULL_BLOCK, OP_REPEAT, CH_LOWER_HALF_BLOCK, 78, CH_FULL_BLOCK, TERM_NONE),  // 92
    word("PATH"),  // 93
    word("PAUSE"),  // 94
    scriptBytes("P", OP_FLIP, "gD", OP_FLIP, "n", TERM_SPACE),  // 95
    scriptBytes("P", OP_FLIP, "gU", OP_FLIP, "p", TERM_SPACE),  // 96
    word("PLACE"),  // 97
    bare("FILE"),  // 98
    word("THEN PRESS"),  // 99
    word("PRESS"),  // 9A
    word("PRINT"),  // 9B
    scriptBytes(OP_TOKEN, PH_PRINT, PH_JOIN, OP_LITERAL, "ER", TERM_SPACE),  // 9C
    scriptBytes(OP_TOKEN, PH_COMMA, PH_THEN_PRESS, PH_ENTER_KEY, PH_PERIOD_MARK_END, TERM_SPACE),  // 9D
    word("PROGRAM"),  // 9E
    word("PUT"),  // 9F
    word("QUIT"),  // A0
    word("QUOTE"),  // A1
    word("READY"),  // A2
    word("RENAME"),  // A3
    word("REPLACE"),  // A4
    word("RETRIEVE"),  // A5
    bare("RIGHT"),  // A6
    scriptBytes(CH_VERTICAL, OP_SKIP, 78, CH_VERTICAL, TERM_NONE),  // A7
    bare("TEXT"),  // A8
    word("SAVE"),  // A9
    scriptBytes(OP_TOKEN, PH_SAVE, PH_SUFFIX_D, OP_LITERAL, TERM_NONE),  // AA
    word("SCREEN"),  // AB
    word("SEARCH"),  // AC
    word("SEE"),  // AD
    word("SELECT"),  // AE
    word("SET"),  // AF
    word("SETTING"),  // B0
    scriptBytes(OP_TOKEN, PH_PERIOD, PH_MARK_CLEAR_END, TERM_SPACE),  // B1
    word("SINGLE"),  // B2
    scriptBytes(OP_TOKEN, PH_YES_NO, PH_MARK_CLEAR_END, TERM_SPACE),  // B3
    word("SPACE"),  // B4
    scriptBytes(OP_TOKEN, PH_SPACE, PH_JOIN, OP_LITERAL, "BAR", TERM_SPACE),  // B5
    scriptBytes(CH_BACKSPACE, "ED", TERM_SPACE),  // B6
    word("SPECIAL"),  // B7
    word("SPELL"),  // B8
    word(")"),  // B9
    word("STANDARD"),  // BA
    word("START"),  // BB
    word("STOP"),  // BC
    word("SUPPORTS"),  // BD
    scriptBytes(CH_FULL_BLOCK, OP_SKIP, 78, CH_FULL_BLOCK, TERM_NONE),  // BE
    word("TAB"),  // BF
    bare("("),  // C0
    word("TEXT"),  // C1
    word("THAT"),  // C2
    word("THE"),  // C3
    word("THEN"),  // C4
    word("THESE"),  // C5
    word("THEY"),  // C6
    word("THIS"),  // C7
    word("THROUGH"),  // C8
    word("TIME"),  // C9
    word("TO"),  // CA
    scriptBytes(CH_BACKSPACE, "ING", TERM_SPACE),  // CB
    word("TOP"),  // CC
    word("TYPE"),  // CD
    scriptBytes("UN", OP_TOKEN, PH_CHANGE, PH_SUFFIX_D, OP_LITERAL, TERM_NONE),  // CE
    word("UNDER"),  // CF
    scriptBytes(OP_TOKEN, PH_UNDER, PH_JOIN, PH_LINE, OP_LITERAL, TERM_NONE),  // D0
    word("UNDO"),  // D1
    word("(Y/N)?"),  // D2
    word("USE"),  // D3
    word("USED"),  // D4
    word("USING"),  // D5
    word("VALUE"),  // D6
    word("WANT"),  // D7
    word("WHEN"),  // D8
    word("WHERE"),  // D9
    word("WHILE"),  // DA
    word("WILL"),  // DB
    word("WITH"),  // DC
    word("WORD"),  // DD
    word("WORD(S)"),  // DE
    word("WRITE"),  // DF
    scriptBytes(CH_BACKSPACE, "S", TERM_SPACE),  // E0
    word("Y"),  // E1
    word("YOU"),  // E2
    word("YOUR"),  // E3
    scriptBytes(CH_BACKSPACE, ":", TERM_SPACE),  // E4
    scriptBytes(CH_BACKSPACE, ",", TERM_SPACE),  // E5
    scriptBytes(TERM_SPACE),  // E6
    scriptBytes(CH_BACKSPACE, TERM_NONE),  // E7
    scriptBytes(CH_LEFT_ARROW, ", ", CH_UP_ARROW, ", ", CH_DOWN_ARROW, ", ", CH_RIGHT_ARROW, TERM_SPACE),  // E8
    scriptBytes(CH_BACKSPACE, ".", TERM_NONE),  // E9
    scriptBytes(CH_BACKSPACE, ".", TERM_SPACE),  // EA
    word("-"),  // EB
    scriptBytes(CH_LINE_END, TERM_NONE),  // EC
    scriptBytes(OP_SKIP, 8, "F", TERM_NONE),  // ED
    scriptBytes(CH_LEFT_TRIANGLE, CH_HORIZONTAL, CH_BOTTOM_RIGHT, TERM_SPACE)   // EE
);
// clang-format on
static_assert(PHRASE_POOL.start.size() == PHRASE_COUNT);

}  // namespace phrasedata

constexpr DisplayScript phraseEntry(uint8_t index) {
    if (index >= PHRASE_COUNT) return {};
    return DisplayScript{phrasedata::PHRASE_POOL.bytes.data() + phrasedata::PHRASE_POOL.start[index],
                         phrasedata::PHRASE_POOL.length[index]};
}
