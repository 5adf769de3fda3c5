// The calculator's numbers: a 4-byte binary floating-point value with a
// 24-bit mantissa, the four operations rounded half to even, conversion from
// typed decimal text, and the display text (7 significant digits, fixed
// notation when it fits). Integer arithmetic only; nothing here touches the
// screen.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// Byte 0: mantissa bits 0-7; byte 1: bits 8-15; byte 2: bit 7 the sign
// (1 = negative), bits 0-6 mantissa bits 16-22; byte 3: the exponent biased
// by 128, where 0 means the value zero. The mantissa has an implicit 1 above
// bit 22: value = 0.1mmm...(binary) x 2^(exponent - 128).
struct CalcNumber {
    uint8_t bytes[4];
};

constexpr int CALC_NUMBER_SIZE = 4;
static_assert(sizeof(CalcNumber) == CALC_NUMBER_SIZE);

constexpr int CALC_MANTISSA_LOW = 0;
constexpr int CALC_MANTISSA_MIDDLE = 1;
constexpr int CALC_SIGN_BYTE = 2;
constexpr int CALC_EXPONENT_BYTE = 3;
constexpr uint8_t CALC_SIGN_BIT = 0x80;
constexpr int CALC_EXPONENT_BIAS = 128;
constexpr int CALC_EXPONENT_MAX = 255;
constexpr int CALC_MANTISSA_BITS = 24;
constexpr uint32_t CALC_IMPLICIT_BIT = 0x800000;

constexpr CalcNumber CALC_ZERO{{0x00, 0x00, 0x00, 0x00}};
constexpr CalcNumber CALC_ONE{{0x00, 0x00, 0x00, 0x81}};
constexpr CalcNumber CALC_TEN{{0x00, 0x00, 0x20, 0x84}};
constexpr CalcNumber CALC_HUNDRED{{0x00, 0x00, 0x48, 0x87}};
// The overflow result (with the sign of the true result).
constexpr CalcNumber CALC_LARGEST{{0xFF, 0xFF, 0x7F, 0xFF}};

// The code returned beside every result.
using CalcError = uint16_t;
constexpr CalcError CALC_OK = 0;
constexpr CalcError CALC_OVERFLOW = 1;        // result: largest magnitude, true sign
constexpr CalcError CALC_UNDERFLOW = 65535;   // result: zero
constexpr CalcError CALC_DIVIDE_BY_ZERO = 10; // result: zero

struct CalcResult {
    CalcNumber value;
    CalcError code;
};

constexpr bool isZero(CalcNumber x) { return x.bytes[CALC_EXPONENT_BYTE] == 0; }
constexpr bool isNegative(CalcNumber x) {
    return !isZero(x) && (x.bytes[CALC_SIGN_BYTE] & CALC_SIGN_BIT) != 0;
}
constexpr bool sameNumber(CalcNumber a, CalcNumber b) {
    return a.bytes[0] == b.bytes[0] && a.bytes[1] == b.bytes[1] && a.bytes[2] == b.bytes[2] &&
           a.bytes[3] == b.bytes[3];
}

CalcResult addNumbers(CalcNumber a, CalcNumber b);
CalcResult subtractNumbers(CalcNumber a, CalcNumber b);
CalcResult multiplyNumbers(CalcNumber a, CalcNumber b);
CalcResult divideNumbers(CalcNumber a, CalcNumber b);

// base^n by repeated squaring; a negative n divides 1.0 by base^|n|.
CalcResult powerOf(CalcNumber base, int16_t n);
CalcResult powerOfTen(int16_t n);

struct ParsedInteger {
    int32_t value;     // signed
    int16_t decimals;  // minus the number of digits after a point; 0 without one
    CalcError code;    // CALC_OVERFLOW past 31 bits
    size_t end;        // where the number stopped in the text
};
// An optional blank, "+" or "-", then digits with at most one point.
ParsedInteger parseInteger(std::string_view text);
// parseInteger, then an optional "E" or "e" and a decimal exponent.
CalcResult parseDecimal(std::string_view text);

CalcNumber roundToInteger(CalcNumber x);

struct Integer32Result {
    int32_t value;
    CalcError code;  // CALC_OVERFLOW (value +-2,147,483,647) past 31 bits
};
Integer32Result toInteger32(CalcNumber x);

// Width of the calculator's number field.
constexpr int DISPLAY_WIDTH = 15;
// The longest exponent form: sign, 8 digits, "E", sign, 2 digits.
constexpr int EXPONENT_FORM_MAX = 13;
static_assert(EXPONENT_FORM_MAX <= DISPLAY_WIDTH);

// Writes sign, integer mantissa, "E", exponent sign and exponent so that the
// text ends at the end of field; returns where it starts, or -1 (and writes
// nothing) when the field is shorter than EXPONENT_FORM_MAX.
[[nodiscard]] int formatExponentForm(CalcNumber x, std::span<char> field);

enum DisplayMode : uint8_t {
    DISPLAY_GENERAL = 0,
    DISPLAY_DOLLARS = 1,  // two decimals
    DISPLAY_INTEGER = 2,
};
constexpr int DISPLAY_MODE_COUNT = 3;
// Decimals meaning "show all the digits there are".
constexpr uint16_t ALL_DECIMALS = 64;

struct DisplayText {
    char chars[DISPLAY_WIDTH];  // right-aligned, blanks in front
    int start;                  // first character of the text
    bool fixedNotation;         // false: the text is the exponent form
};
DisplayText formatForDisplay(CalcNumber x, DisplayMode mode, uint16_t decimals);
