// Display scripts: the byte language every text on the screen is written in,
// and the interpreter that turns a script into output.
//
// A script mixes one-byte references to the phrase table (token mode) with
// literal characters (literal mode) and opcodes 0xF1..0xFE; 0xFF ends it.
// The decoder below is a template over its output, so the same code that
// draws a script on the screen also measures and checks every script of the
// message table at compile time.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

// ---- opcodes ----
constexpr uint8_t OP_TOKEN = 0xF1;           // token mode
constexpr uint8_t OP_LITERAL = 0xF2;         // literal mode
constexpr uint8_t OP_LOWER = 0xF3;           // case mode lower
constexpr uint8_t OP_UPPER = 0xF4;           // case mode upper
constexpr uint8_t OP_FLIP = 0xF5;            // next letter in the other case
constexpr uint8_t OP_MARK = 0xF6;            // mark := output position
constexpr uint8_t OP_BOLD = 0xF7;            // toggle the bold bit
constexpr uint8_t OP_REPEAT = 0xF8;          // item, n: the item n times
constexpr uint8_t OP_INVERSE = 0xF9;         // toggle the inverse bit
constexpr uint8_t OP_SKIP = 0xFA;            // n: skip n columns, nothing written
constexpr uint8_t OP_INVERSE_ON = 0xFB;      // inverse on
constexpr uint8_t OP_NORMAL = 0xFC;          // attribute state 0
constexpr uint8_t OP_CLEAR_EOL = 0xFD;       // clear to the end of the line
constexpr uint8_t OP_SPACES = 0xFE;          // n: n spaces
constexpr uint8_t OP_END = 0xFF;             // end of the script
constexpr uint8_t FIRST_OPCODE = OP_TOKEN;

// Phrase entries end with one of these: show a space after the entry, or not.
constexpr uint8_t TERM_NONE = 0;
constexpr uint8_t TERM_SPACE = 1;
// The empty phrase (one space): what OP_SPACES shows in token mode.
constexpr uint8_t EMPTY_PHRASE = 0xE6;

// ---- code page 437 characters the scripts use ----
constexpr uint8_t CH_BACKSPACE = 0x08;       // steps back one column
constexpr uint8_t CH_LINE_END = 0x0D;        // starts a new line
constexpr uint8_t CH_RIGHT_TRIANGLE = 0x10;
constexpr uint8_t CH_LEFT_TRIANGLE = 0x11;
constexpr uint8_t CH_UP_ARROW = 0x18;
constexpr uint8_t CH_DOWN_ARROW = 0x19;
constexpr uint8_t CH_RIGHT_ARROW = 0x1A;
constexpr uint8_t CH_LEFT_ARROW = 0x1B;
constexpr uint8_t CH_VERTICAL = 0xB3;
constexpr uint8_t CH_TOP_RIGHT = 0xBF;
constexpr uint8_t CH_BOTTOM_LEFT = 0xC0;
constexpr uint8_t CH_HORIZONTAL = 0xC4;
constexpr uint8_t CH_BOTTOM_RIGHT = 0xD9;
constexpr uint8_t CH_TOP_LEFT = 0xDA;
constexpr uint8_t CH_FULL_BLOCK = 0xDB;
constexpr uint8_t CH_LOWER_HALF_BLOCK = 0xDC;

// A script by reference: where its bytes start and how many may be read.
// Two scripts are the same script when they start at the same byte, which
// is what showPromptOnce compares.
struct DisplayScript {
    const uint8_t* bytes = nullptr;
    uint16_t size = 0;

    constexpr DisplayScript() = default;
    constexpr DisplayScript(const uint8_t* start, uint16_t length) : bytes(start), size(length) {}
    template <size_t N>
    constexpr DisplayScript(const std::array<uint8_t, N>& data) : bytes(data.data()), size(N) {
        static_assert(N <= 0xFFFF, "a script is addressed with 16 bits");
    }
    template <size_t N>
    constexpr DisplayScript(std::array<uint8_t, N>& data) : bytes(data.data()), size(N) {
        static_assert(N <= 0xFFFF, "a script is addressed with 16 bits");
    }
    // The script that starts `offset` bytes into this one and shares its tail.
    constexpr DisplayScript startingAt(uint16_t offset) const {
        return offset <= size ? DisplayScript{bytes + offset, static_cast<uint16_t>(size - offset)}
                              : DisplayScript{bytes + size, 0};
    }
    constexpr bool operator==(const DisplayScript& other) const { return bytes == other.bytes; }
};

// ---- writing scripts as data ----
// scriptBytes("TEXT", OP_TOKEN, PH_WORD, ..., OP_END) gives the bytes of the
// pieces back to back: a string literal gives its characters (without the
// final zero), any other piece one byte (refused when it does not fit).
namespace scriptbytes {
template <typename T>
struct PieceLength : std::integral_constant<size_t, 1> {};
template <size_t N>
struct PieceLength<char[N]> : std::integral_constant<size_t, N - 1> {};
template <size_t N>
struct PieceLength<std::array<uint8_t, N>> : std::integral_constant<size_t, N> {};

template <size_t N>
consteval void put(uint8_t* out, size_t& at, const char (&text)[N]) {
    for (size_t i = 0; i + 1 < N; ++i) out[at++] = static_cast<uint8_t>(text[i]);
}
template <size_t N>
consteval void put(uint8_t* out, size_t& at, const std::array<uint8_t, N>& piece) {
    for (size_t i = 0; i < N; ++i) out[at++] = piece[i];
}
template <typename T>
    requires std::is_integral_v<T> || std::is_enum_v<T>
consteval void put(uint8_t* out, size_t& at, T value) {
    const long long v = static_cast<long long>(value);
    if (v < 0 || v > 0xFF) throw "a script piece must be one byte";
    out[at++] = static_cast<uint8_t>(v);
}
}  // namespace scriptbytes

template <typename... Pieces>
consteval auto scriptBytes(const Pieces&... pieces) {
    std::array<uint8_t, (scriptbytes::PieceLength<Pieces>::value + ... + 0)> out{};
    size_t at = 0;
    (scriptbytes::put(out.data(), at, pieces), ...);
    return out;
}

// The phrase table's entry k (its bytes up to and including the terminator),
// or an empty script for an index the table does not have. Defined with the
// table in phrases.h.
constexpr DisplayScript phraseEntry(uint8_t index);

// ---- the decoder ----
// Interpreter state while a script runs. The attribute state, the output
// position and the mark belong to the screen and are changed by the sink.
struct ScriptRun {
    bool literal = false;    // mode: token (false) or literal
    bool lowerCase = false;  // caseMode
    bool flipNext = false;   // the next letter in the opposite case
    bool ended = false;      // an 0xFF was met, in the script or in an entry
    bool faulty = false;     // bytes a well-formed script never has (see decodeScript)
};

namespace scriptdecode {

// Entries refer to entries; the table's deepest chain is three levels.
constexpr int MAX_ENTRY_DEPTH = 8;

struct Reader {
    const uint8_t* bytes;
    size_t size;
    size_t at;
    constexpr bool next(uint8_t& b) {
        if (at >= size) return false;
        b = bytes[at++];
        return true;
    }
};

// The case rule: a..z and A..Z show in the case mode, or the other case once
// when flipNext is set; every other byte shows unchanged and leaves flipNext.
template <class Sink>
constexpr void showCharacter(Sink& sink, ScriptRun& run, uint8_t b) {
    const uint8_t upper = (b >= 'a' && b <= 'z') ? static_cast<uint8_t>(b - 0x20) : b;
    if (upper < 'A' || upper > 'Z') {
        sink.putChar(b);
        return;
    }
    bool useLower = run.lowerCase;
    if (run.flipNext) {
        useLower = !useLower;
        run.flipNext = false;
    }
    sink.putChar(useLower ? static_cast<uint8_t>(upper + 0x20) : upper);
}

template <class Sink>
constexpr void runBytes(Sink& sink, ScriptRun& run, Reader in, bool isEntry, int depth);

template <class Sink>
constexpr void showEntry(Sink& sink, ScriptRun& run, uint8_t index, int depth) {
    const DisplayScript entry = phraseEntry(index);
    if (entry.size == 0 || depth >= MAX_ENTRY_DEPTH) {
        run.faulty = true;
        return;
    }
    run.literal = true;
    runBytes(sink, run, Reader{entry.bytes, entry.size, 0}, true, depth + 1);
    run.literal = false;  // back to token mode, whatever mode the entry ended in
}

// One byte of a script or an entry; operands come from `in`.
template <class Sink>
constexpr void handleByte(Sink& sink, ScriptRun& run, uint8_t b, Reader& in, int depth) {
    if (b == OP_END) {
        run.ended = true;
        return;
    }
    if (b < FIRST_OPCODE) {
        if (run.literal)
            showCharacter(sink, run, b);
        else
            showEntry(sink, run, b, depth);
        return;
    }
    uint8_t item = 0, count = 0;
    switch (b) {
    case OP_TOKEN: run.literal = false; break;
    case OP_LITERAL: run.literal = true; break;
    case OP_LOWER: run.lowerCase = true; break;
    case OP_UPPER: run.lowerCase = false; break;
    case OP_FLIP: run.flipNext = true; break;
    case OP_MARK: sink.setMark(); break;
    case OP_BOLD: sink.toggleBold(); break;
    case OP_INVERSE: sink.toggleInverse(); break;
    case OP_INVERSE_ON: sink.inverseOn(); break;
    case OP_NORMAL: sink.attrNormal(); break;
    case OP_CLEAR_EOL: sink.clearToEol(); break;
    case OP_REPEAT:
        if (!in.next(item) || !in.next(count)) {
            run.faulty = true;
            run.ended = true;
            return;
        }
        // The item acts as if it stood here; an item that needs operands
        // has none, which marks the script faulty.
        for (int i = 0; i < count && !run.ended; ++i) {
            Reader none{nullptr, 0, 0};
            handleByte(sink, run, item, none, depth);
        }
        break;
    case OP_SKIP:
        if (!in.next(count)) {
            run.faulty = true;
            run.ended = true;
            return;
        }
        sink.skipColumns(count);
        break;
    case OP_SPACES:
        if (!in.next(count)) {
            run.faulty = true;
            run.ended = true;
            return;
        }
        // In token mode these are occurrences of the empty entry, one space each.
        for (int i = 0; i < count && !run.ended; ++i) {
            if (run.literal)
                sink.putChar(' ');
            else
                showEntry(sink, run, EMPTY_PHRASE, depth);
        }
        break;
    default: break;
    }
}

template <class Sink>
constexpr void runBytes(Sink& sink, ScriptRun& run, Reader in, bool isEntry, int depth) {
    uint8_t b = 0;
    while (!run.ended && in.next(b)) {
        // Inside an entry the terminator test comes first: 0 and 1 never show.
        if (isEntry && (b == TERM_NONE || b == TERM_SPACE)) {
            if (b == TERM_SPACE) sink.putChar(' ');
            return;
        }
        handleByte(sink, run, b, in, depth);
    }
    // An entry without its terminator, or a script without its end byte.
    if (!run.ended) run.faulty = true;
}

}  // namespace scriptdecode

// Runs a script through a sink that has putChar(b), setMark(), toggleBold(),
// toggleInverse(), inverseOn(), attrNormal(), skipColumns(n) and clearToEol().
// It stops at the end byte, or when the bytes run out (a fault: every script
// of the table ends with 0xFF, in itself or through a phrase that ends it).
template <class Sink>
constexpr ScriptRun decodeScript(Sink& sink, DisplayScript script, ScriptRun start = {}) {
    ScriptRun run = start;
    run.ended = false;
    run.faulty = false;
    scriptdecode::runBytes(sink, run, scriptdecode::Reader{script.bytes, script.size, 0}, false, 0);
    return run;
}

// ---- measuring a script without a screen ----
// What a script does to an 80-column screen with windowLeft 0, started at
// (0, startColumn) with attribute state 0: used to check the message table
// at compile time (widths of menu names, rows a message covers, attributes).
struct ScriptShape {
    bool ended = false;
    bool faulty = false;
    bool leftOfColumn0 = false;  // a backspace at column 0
    int row = 0;                 // rows moved down from the start row
    int column = 0;              // where the output ends
    int widestColumn = 0;        // the furthest column reached on the start row
    int lastRowWritten = -1;     // the last row a character or a clear was written on
    uint8_t attributeState = 0;  // bits: 1 inverse, 4 bold (as the screen's state)
    bool markSet = false;
    int markRow = 0, markColumn = 0;
};

namespace scriptdecode {
struct MeasureSink {
    ScriptShape shape;
    constexpr void advanceColumn() {
        shape.lastRowWritten = shape.row;
        if (++shape.column >= 80) {
            shape.column = 0;
            ++shape.row;
        }
        if (shape.row == 0 && shape.column > shape.widestColumn) shape.widestColumn = shape.column;
    }
    constexpr void putChar(uint8_t b) {
        if (b == CH_LINE_END) {
            shape.column = 0;
            ++shape.row;
        } else if (b == CH_BACKSPACE) {
            if (shape.column == 0)
                shape.leftOfColumn0 = true;
            else
                --shape.column;
        } else {
            advanceColumn();
        }
    }
    constexpr void setMark() {
        shape.markSet = true;
        shape.markRow = shape.row;
        shape.markColumn = shape.column;
    }
    constexpr void toggleBold() { shape.attributeState ^= 4; }
    constexpr void toggleInverse() { shape.attributeState ^= 1; }
    constexpr void inverseOn() { shape.attributeState |= 1; }
    constexpr void attrNormal() { shape.attributeState = 0; }
    constexpr void skipColumns(uint8_t n) {
        shape.column += n;
        if (shape.column >= 80) {
            shape.column -= 80;
            ++shape.row;
        }
        if (shape.row == 0 && shape.column > shape.widestColumn) shape.widestColumn = shape.column;
    }
    constexpr void clearToEol() {
        shape.lastRowWritten = shape.row;
        if (shape.row == 0) shape.widestColumn = 80;
        shape.column = 0;
        ++shape.row;
    }
};
}  // namespace scriptdecode

constexpr ScriptShape measureScript(DisplayScript script, int startColumn = 0) {
    scriptdecode::MeasureSink sink;
    sink.shape.column = startColumn;
    sink.shape.widestColumn = startColumn;
    const ScriptRun run = decodeScript(sink, script);
    sink.shape.ended = run.ended;
    sink.shape.faulty = run.faulty;
    return sink.shape;
}

// A script is well formed when it reaches its end byte and holds only bytes
// its decoding expects.
constexpr bool scriptIsWellFormed(DisplayScript script) {
    const ScriptShape shape = measureScript(script);
    return shape.ended && !shape.faulty && !shape.leftOfColumn0;
}

// ---- showing scripts on the screen ----
// The sink that writes through the screen's output routines.
struct ScreenScriptSink {
    void putChar(uint8_t b);
    void setMark();
    void toggleBold();
    void toggleInverse();
    void inverseOn();
    void attrNormal();
    void skipColumns(uint8_t n);
    void clearToEol();
};

// Each routine but showScriptHere runs the script with windowLeft 0 and puts
// windowLeft back afterwards; showScriptHere keeps the current windowLeft.
void showScriptAt(DisplayScript script, uint8_t row, uint8_t column);  // records lastScriptShown
void showScriptAtTop(DisplayScript script);                             // row 0, column 0
void showMessage(DisplayScript script);                                 // row 1, column 0
void showPrompt(DisplayScript script);                                  // row 2, column 0
void showPromptOnce(DisplayScript script);  // nothing when it is lastScriptShown
void showScriptHere(DisplayScript script);  // at the output position
// Lower case with the first letter capitalised (the settings labels).
void showSentenceCase(DisplayScript script, uint8_t row, uint8_t column);
// The header of the full-screen functions (help, calculator, key labels).
void showHeader();

// The script shown last by showScriptAt and the routines built on it.
extern DisplayScript lastScriptShown;

// Puts the interpreter's records back as a fresh program has them.
void resetScriptState();

#include "screen/phrases.h"
