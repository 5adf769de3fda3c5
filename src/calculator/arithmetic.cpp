#include "calculator/arithmetic.h"

#include <cstring>

namespace {

constexpr uint32_t MANTISSA_LIMIT = 0x1000000;  // 2^24: a carry out of the mantissa
constexpr uint8_t GUARD_ROUND_BIT = 0x80;
constexpr uint8_t GUARD_STICKY_BIT = 0x40;
constexpr uint8_t GUARD_KEPT_BITS = 0xC0;
// The exponent of a number whose 24-bit mantissa is an integer (2^23..2^24-1).
constexpr int INTEGER_EXPONENT = CALC_EXPONENT_BIAS + CALC_MANTISSA_BITS;
// Beyond this distance the smaller operand of a sum is below a quarter of the
// larger one's last bit and cannot change the rounded result, even when the
// larger is a power of two and a subtraction would step down to the finer
// spacing below it.
constexpr int ALIGN_LIMIT = CALC_MANTISSA_BITS + 1;

struct Unpacked {
    bool negative;
    int exponent;
    uint32_t mantissa;  // 24 bits, implicit bit set
};

constexpr Unpacked unpack(CalcNumber x) {
    return Unpacked{
        (x.bytes[CALC_SIGN_BYTE] & CALC_SIGN_BIT) != 0,
        x.bytes[CALC_EXPONENT_BYTE],
        CALC_IMPLICIT_BIT | (uint32_t(x.bytes[CALC_SIGN_BYTE] & 0x7F) << 16) |
            (uint32_t(x.bytes[CALC_MANTISSA_MIDDLE]) << 8) | x.bytes[CALC_MANTISSA_LOW],
    };
}

constexpr CalcNumber pack(bool negative, int exponent, uint32_t mantissa) {
    CalcNumber x{};
    x.bytes[CALC_MANTISSA_LOW] = uint8_t(mantissa);
    x.bytes[CALC_MANTISSA_MIDDLE] = uint8_t(mantissa >> 8);
    x.bytes[CALC_SIGN_BYTE] = uint8_t(((mantissa >> 16) & 0x7F) | (negative ? CALC_SIGN_BIT : 0));
    x.bytes[CALC_EXPONENT_BYTE] = uint8_t(exponent);
    return x;
}

CalcResult overflowResult(bool negative) {
    CalcNumber x = CALC_LARGEST;
    if (negative) x.bytes[CALC_SIGN_BYTE] |= CALC_SIGN_BIT;
    return {x, CALC_OVERFLOW};
}

CalcResult underflowResult() { return {CALC_ZERO, CALC_UNDERFLOW}; }

// Every zero leaves here as four zero bytes, whatever its other bytes held.
CalcNumber canonical(CalcNumber x) { return isZero(x) ? CALC_ZERO : x; }

// The shared last step of every operation: a normalised mantissa (bit 23
// set), its guard byte and whether any bit below the guard byte was set,
// rounded half to even. An exponent out of range before rounding is
// underflow or overflow; a carry out of the mantissa can still overflow.
CalcResult roundAndPack(bool negative, int exponent, uint32_t mantissa, uint8_t guard, bool sticky) {
    if (exponent <= 0) return underflowResult();
    if (exponent > CALC_EXPONENT_MAX) return overflowResult(negative);
    if (sticky) guard |= GUARD_STICKY_BIT;
    if ((guard & GUARD_ROUND_BIT) && ((mantissa & 1) || (guard & ~GUARD_ROUND_BIT & 0xFF))) {
        ++mantissa;
        if (mantissa == MANTISSA_LIMIT) {
            mantissa >>= 1;
            if (++exponent > CALC_EXPONENT_MAX) return overflowResult(negative);
        }
    }
    return {pack(negative, exponent, mantissa & ~CALC_IMPLICIT_BIT), CALC_OK};
}

// Rounds a 64-bit magnitude whose value is magnitude x 2^(exponent - 152)
// (exponent as if the magnitude were a 24-bit mantissa).
CalcResult roundWide(bool negative, int exponent, uint64_t magnitude) {
    if (magnitude == 0) return {CALC_ZERO, CALC_OK};
    // Bring the top bit to bit 31: 24 mantissa bits and the guard byte.
    int shift = 0;
    while ((magnitude >> shift) >= (uint64_t(1) << 32)) ++shift;
    bool sticky = shift > 0 && (magnitude & ((uint64_t(1) << shift) - 1)) != 0;
    uint64_t top = magnitude >> shift;
    exponent += shift + 8;
    while (!(top & 0x80000000u)) {
        top <<= 1;
        --exponent;
    }
    return roundAndPack(negative, exponent, uint32_t(top >> 8), uint8_t(top), sticky);
}

constexpr int compareMagnitudes(const Unpacked& a, const Unpacked& b) {
    if (a.exponent != b.exponent) return a.exponent < b.exponent ? -1 : 1;
    if (a.mantissa != b.mantissa) return a.mantissa < b.mantissa ? -1 : 1;
    return 0;
}

// A whole number below 2^24 as a CalcNumber (exact).
constexpr CalcNumber wholeNumber(uint32_t value) {
    if (value == 0) return CALC_ZERO;
    int exponent = INTEGER_EXPONENT;
    while (!(value & CALC_IMPLICIT_BIT)) {
        value <<= 1;
        --exponent;
    }
    return pack(false, exponent, value & ~CALC_IMPLICIT_BIT);
}
static_assert(sameNumber(wholeNumber(1), CALC_ONE));
static_assert(sameNumber(wholeNumber(10), CALC_TEN));
static_assert(sameNumber(wholeNumber(100), CALC_HUNDRED));
static_assert(sameNumber(wholeNumber(0xFFFFFF), CalcNumber{{0xFF, 0xFF, 0x7F, 0x98}}));

}  // namespace

CalcResult addNumbers(CalcNumber a, CalcNumber b) {
    if (isZero(a)) return {canonical(b), CALC_OK};
    if (isZero(b)) return {a, CALC_OK};
    Unpacked x = unpack(a);
    Unpacked y = unpack(b);
    int order = compareMagnitudes(x, y);
    if (order == 0 && x.negative != y.negative) return {CALC_ZERO, CALC_OK};
    const Unpacked& large = order >= 0 ? x : y;
    const Unpacked& small = order >= 0 ? y : x;
    int distance = large.exponent - small.exponent;
    if (distance > ALIGN_LIMIT) return {pack(large.negative, large.exponent, large.mantissa & ~CALC_IMPLICIT_BIT), CALC_OK};

    // The smaller mantissa lined up under the larger: 24 bits, the guard
    // byte, and below it everything that was shifted further out.
    uint64_t aligned = (uint64_t(small.mantissa) << 32) >> distance;
    uint32_t smallMantissa = uint32_t(aligned >> 32);
    uint8_t guard = uint8_t(aligned >> 24);
    bool sticky = (aligned & 0xFFFFFF) != 0 || (guard & ~GUARD_KEPT_BITS & 0xFF) != 0;
    guard &= GUARD_KEPT_BITS;

    int exponent = large.exponent;
    if (large.negative == small.negative) {
        uint32_t sum = large.mantissa + smallMantissa;
        if (sum >= MANTISSA_LIMIT) {
            sticky = sticky || (guard & 1);
            guard = uint8_t((guard >> 1) | ((sum & 1) << 7));
            sum >>= 1;
            ++exponent;
        }
        return roundAndPack(large.negative, exponent, sum, guard, sticky);
    }
    // The bits below the guard byte of the smaller operand make the exact
    // difference a little less than the guard-byte difference, so one more
    // unit is borrowed and the rest stays sticky.
    uint32_t difference = (large.mantissa << 8) - ((smallMantissa << 8) | guard) - (sticky ? 1 : 0);
    while (!(difference & 0x80000000u)) {
        difference <<= 1;
        if (--exponent <= 0) return underflowResult();
    }
    return roundAndPack(large.negative, exponent, difference >> 8, uint8_t(difference), sticky);
}

CalcResult subtractNumbers(CalcNumber a, CalcNumber b) {
    b.bytes[CALC_SIGN_BYTE] ^= CALC_SIGN_BIT;
    return addNumbers(a, b);
}

CalcResult multiplyNumbers(CalcNumber a, CalcNumber b) {
    if (isZero(a) || isZero(b)) return {CALC_ZERO, CALC_OK};
    Unpacked x = unpack(a);
    Unpacked y = unpack(b);
    bool negative = x.negative != y.negative;
    int exponent = x.exponent + y.exponent - CALC_EXPONENT_BIAS;
    uint64_t product = uint64_t(x.mantissa) * y.mantissa;  // 2^46 .. 2^48
    if (!(product & (uint64_t(1) << 47))) {
        product <<= 1;
        --exponent;
    }
    return roundAndPack(negative, exponent, uint32_t(product >> 24), uint8_t(product >> 16),
                        (product & 0xFFFF) != 0);
}

CalcResult divideNumbers(CalcNumber a, CalcNumber b) {
    if (isZero(b)) return {CALC_ZERO, CALC_DIVIDE_BY_ZERO};
    if (isZero(a)) return {CALC_ZERO, CALC_OK};
    Unpacked x = unpack(a);
    Unpacked y = unpack(b);
    bool negative = x.negative != y.negative;
    int exponent = x.exponent - y.exponent + CALC_EXPONENT_BIAS + 1;
    // The quotient of the mantissas to 32 bits and more (2^31 .. 2^33), with
    // the remainder as the sticky indicator: exactly rounded.
    uint64_t numerator = uint64_t(x.mantissa) << 32;
    uint64_t quotient = numerator / y.mantissa;
    bool sticky = numerator % y.mantissa != 0;
    if (quotient >> 32) {
        sticky = sticky || (quotient & 1);
        quotient >>= 1;
    } else {
        --exponent;
    }
    return roundAndPack(negative, exponent, uint32_t(quotient >> 8), uint8_t(quotient), sticky);
}

CalcResult powerOf(CalcNumber base, int16_t n) {
    if (isZero(base)) return {CALC_ZERO, CALC_OK};
    bool negativeBase = isNegative(base);
    base.bytes[CALC_SIGN_BYTE] &= uint8_t(~CALC_SIGN_BIT);
    uint32_t bits = n < 0 ? uint32_t(-int32_t(n)) : uint32_t(n);
    // An odd power keeps the base's sign, an even one is positive.
    bool negative = negativeBase && (bits & 1);

    // For a negative n, base^|n| out of range means the quotient is out of
    // range the other way.
    auto failed = [n, negative](CalcError code) -> CalcResult {
        if (n < 0) code = code == CALC_OVERFLOW ? CALC_UNDERFLOW : CALC_OVERFLOW;
        return code == CALC_OVERFLOW ? overflowResult(negative) : underflowResult();
    };
    CalcNumber result = CALC_ONE;
    CalcNumber power = base;
    while (bits != 0) {
        if (bits & 1) {
            CalcResult step = multiplyNumbers(result, power);
            if (step.code != CALC_OK) return failed(step.code);
            result = step.value;
        }
        bits >>= 1;
        if (bits == 0) break;
        CalcResult square = multiplyNumbers(power, power);
        if (square.code != CALC_OK) return failed(square.code);
        power = square.value;
    }
    if (n < 0) {
        CalcResult inverse = divideNumbers(CALC_ONE, result);
        if (inverse.code != CALC_OK) return inverse;
        result = inverse.value;
    }
    if (negative) result.bytes[CALC_SIGN_BYTE] |= CALC_SIGN_BIT;
    return {result, CALC_OK};
}

CalcResult powerOfTen(int16_t n) { return powerOf(CALC_TEN, n); }

ParsedInteger parseInteger(std::string_view text) {
    constexpr int64_t LIMIT = 0x7FFFFFFF;
    constexpr int32_t MAX_DECIMALS = 32767;
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == ' ' || text[i] == '+')) {
        ++i;
    } else if (i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    int64_t magnitude = 0;
    bool point = false;
    int32_t decimals = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            magnitude = magnitude * 10 + (c - '0');
            if (point) ++decimals;
            if (magnitude > LIMIT || decimals > MAX_DECIMALS)
                return {negative ? int32_t(-LIMIT) : int32_t(LIMIT), 0, CALC_OVERFLOW, i + 1};
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    int32_t value = int32_t(negative ? -magnitude : magnitude);
    return {value, int16_t(-decimals), CALC_OK, i};
}

CalcResult parseDecimal(std::string_view text) {
    ParsedInteger mantissa = parseInteger(text);
    if (mantissa.code != CALC_OK) return overflowResult(mantissa.value < 0);
    if (mantissa.value == 0) return {CALC_ZERO, CALC_OK};
    bool negative = mantissa.value < 0;
    uint64_t magnitude = negative ? uint64_t(-int64_t(mantissa.value)) : uint64_t(mantissa.value);
    // Exact for up to 24 bits, which is all the calculator ever types.
    CalcResult m = roundWide(negative, INTEGER_EXPONENT, magnitude);

    int32_t exponent = 0;
    size_t end = mantissa.end;
    if (end < text.size() && (text[end] == 'E' || text[end] == 'e')) {
        ParsedInteger power = parseInteger(text.substr(end + 1));
        if (power.code != CALC_OK || power.value < INT16_MIN || power.value > INT16_MAX)
            return overflowResult(negative);
        exponent = power.value;
    }
    int32_t scale = exponent + mantissa.decimals;
    if (scale == 0) return m;
    if (scale < INT16_MIN) scale = INT16_MIN;
    if (scale > INT16_MAX) scale = INT16_MAX;
    CalcResult factor = powerOfTen(int16_t(scale));
    if (factor.code != CALC_OK) {
        return factor.code == CALC_OVERFLOW ? overflowResult(negative) : factor;
    }
    return multiplyNumbers(m.value, factor.value);
}

CalcNumber roundToInteger(CalcNumber x) {
    if (isZero(x)) return CALC_ZERO;
    Unpacked u = unpack(x);
    if (u.exponent >= INTEGER_EXPONENT) return x;
    if (u.exponent > CALC_EXPONENT_BIAS) {
        int shift = INTEGER_EXPONENT - u.exponent;  // 1..23
        uint32_t whole = u.mantissa >> shift;
        bool roundBit = (u.mantissa >> (shift - 1)) & 1;
        bool sticky = (u.mantissa & ((uint32_t(1) << (shift - 1)) - 1)) != 0;
        if (roundBit && (sticky || (whole & 1))) ++whole;
        int exponent = INTEGER_EXPONENT;
        while (!(whole & CALC_IMPLICIT_BIT)) {
            whole <<= 1;
            --exponent;
        }
        return pack(u.negative, exponent, whole & ~CALC_IMPLICIT_BIT);
    }
    if (u.exponent == CALC_EXPONENT_BIAS && u.mantissa != CALC_IMPLICIT_BIT) {
        CalcNumber one = CALC_ONE;
        if (u.negative) one.bytes[CALC_SIGN_BYTE] |= CALC_SIGN_BIT;
        return one;
    }
    // Below one half, or exactly one half (rounded to the even 0).
    return CALC_ZERO;
}

Integer32Result toInteger32(CalcNumber x) {
    CalcNumber rounded = roundToInteger(x);
    if (isZero(rounded)) return {0, CALC_OK};
    Unpacked u = unpack(rounded);
    int integerBits = u.exponent - CALC_EXPONENT_BIAS;
    if (integerBits >= 32) return {u.negative ? -INT32_MAX : INT32_MAX, CALC_OVERFLOW};
    int64_t magnitude = integerBits >= CALC_MANTISSA_BITS
                            ? int64_t(u.mantissa) << (integerBits - CALC_MANTISSA_BITS)
                            : int64_t(u.mantissa >> (CALC_MANTISSA_BITS - integerBits));
    return {int32_t(u.negative ? -magnitude : magnitude), CALC_OK};
}

namespace {

// x = sign x mantissa x 10^exponent with (normally) 7 mantissa digits.
struct DecimalForm {
    bool negative;
    int32_t mantissa;
    int exponent;
};

constexpr int LOWEST_DECIMAL_EXPONENT = -38;
// 19661 / 65536 stands for log10 2.
constexpr int32_t LOG10_2_SCALED = 19661;
constexpr int SEVEN_DIGIT_SHIFT = 6;
constexpr CalcNumber TEN_MILLION = wholeNumber(10000000);
constexpr CalcNumber SIX_NINES = wholeNumber(999999);
static_assert(sameNumber(TEN_MILLION, CalcNumber{{0x80, 0x96, 0x18, 0x98}}));
// The scale search settles within a step or two; this only bounds it.
constexpr int SCALE_STEPS_MAX = 80;

int compareNumbers(CalcNumber a, CalcNumber b) { return compareMagnitudes(unpack(a), unpack(b)); }

// a / b (both positive, b not zero) rounded half to even to a whole number
// straight from the exact quotient. Rounding the quotient to 24 bits first
// and then to a whole number would round twice: 1/3 would show as .3333334.
int32_t wholeQuotient(CalcNumber a, CalcNumber b) {
    Unpacked x = unpack(a);
    Unpacked y = unpack(b);
    if (isZero(a) || isZero(b)) return 0;
    // a / b = (x.mantissa / y.mantissa) x 2^shift
    int shift = x.exponent - y.exponent;
    constexpr int SHIFT_MAX = 30;  // quotients here stay below 2^25
    constexpr int SHIFT_MIN = -30;  // and below that they round to 0
    if (shift > SHIFT_MAX) return INT32_MAX;
    if (shift < SHIFT_MIN) return 0;
    uint64_t numerator = uint64_t(x.mantissa) << (shift > 0 ? shift : 0);
    uint64_t denominator = uint64_t(y.mantissa) << (shift < 0 ? -shift : 0);
    uint64_t whole = numerator / denominator;
    uint64_t twiceRest = 2 * (numerator % denominator);
    if (twiceRest > denominator || (twiceRest == denominator && (whole & 1))) ++whole;
    return whole > uint64_t(INT32_MAX) ? INT32_MAX : int32_t(whole);
}

DecimalForm decimalForm(CalcNumber x) {
    Unpacked u = unpack(x);
    int binaryExponent = u.exponent - CALC_EXPONENT_BIAS - 1;
    int32_t magnitude = binaryExponent < 0 ? -binaryExponent : binaryExponent;
    int digits = int((magnitude * LOG10_2_SCALED) >> 16);
    if (binaryExponent < 0) digits = -digits;
    int n = digits - SEVEN_DIGIT_SHIFT;
    if (n < LOWEST_DECIMAL_EXPONENT) n = LOWEST_DECIMAL_EXPONENT;

    CalcNumber absolute = x;
    absolute.bytes[CALC_SIGN_BYTE] &= uint8_t(~CALC_SIGN_BIT);
    CalcNumber scale = CALC_ONE;
    for (int step = 0; step < SCALE_STEPS_MAX; ++step) {
        CalcResult power = powerOfTen(int16_t(n));
        CalcResult quotient = divideNumbers(absolute, power.value);
        CalcNumber q = quotient.value;
        scale = power.value;
        if (power.code != CALC_OK || quotient.code != CALC_OK) break;
        if (compareNumbers(q, TEN_MILLION) >= 0) {
            ++n;
        } else if (n > LOWEST_DECIMAL_EXPONENT && compareNumbers(q, SIX_NINES) <= 0) {
            --n;
        } else {
            break;
        }
    }
    return {u.negative, wholeQuotient(absolute, scale), n};
}

// Writes the decimal digits of value ending before end; returns the start.
int writeDigits(char* text, int end, uint32_t value) {
    do {
        text[--end] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    return end;
}

}  // namespace

int formatExponentForm(CalcNumber x, std::span<char> field) {
    if (field.size() < size_t(EXPONENT_FORM_MAX)) return -1;
    char text[EXPONENT_FORM_MAX];
    int start = EXPONENT_FORM_MAX;
    if (isZero(x)) {
        text[--start] = '0';
        text[--start] = ' ';
    } else {
        DecimalForm form = decimalForm(x);
        start = writeDigits(text, start, uint32_t(form.exponent < 0 ? -form.exponent : form.exponent));
        text[--start] = form.exponent < 0 ? '-' : '+';
        text[--start] = 'E';
        start = writeDigits(text, start, uint32_t(form.mantissa));
        text[--start] = form.negative ? '-' : ' ';
    }
    int length = EXPONENT_FORM_MAX - start;
    int fieldStart = int(field.size()) - length;
    std::memcpy(field.data() + fieldStart, text + start, size_t(length));
    return fieldStart;
}

namespace {

// Fixed notation shows numbers from 10^-13 x 7 digits up to 7 digits.
constexpr int FIXED_DECIMALS_MAX = 13;
constexpr int MANTISSA_DIGITS = 7;
constexpr int32_t TEN_MILLION_VALUE = 10000000;
constexpr int LEADING_ZEROS = 6;
constexpr int TRAILING_ZEROS = 2;
// Six zeros, seven digits, the point and two zeros.
constexpr int DIGIT_TEXT_SIZE = LEADING_ZEROS + MANTISSA_DIGITS + 1 + TRAILING_ZEROS;
constexpr int DOLLAR_DECIMALS = 2;

DisplayText blankDisplay() {
    DisplayText out{};
    std::memset(out.chars, ' ', sizeof out.chars);
    out.start = DISPLAY_WIDTH;
    out.fixedNotation = true;
    return out;
}

DisplayText zeroDisplay() {
    DisplayText out = blankDisplay();
    out.chars[DISPLAY_WIDTH - 1] = '0';
    out.start = DISPLAY_WIDTH - 1;
    return out;
}

DisplayText exponentDisplay(CalcNumber value) {
    DisplayText out = blankDisplay();
    out.start = formatExponentForm(value, std::span<char>(out.chars));
    out.fixedNotation = false;
    return out;
}

}  // namespace

DisplayText formatForDisplay(CalcNumber x, DisplayMode mode, uint16_t decimals) {
    CalcNumber value = x;
    if (mode == DISPLAY_DOLLARS) {
        // An overflow here leaves a value far beyond fixed notation.
        CalcNumber cents = multiplyNumbers(x, CALC_HUNDRED).value;
        value = divideNumbers(roundToInteger(cents), CALC_HUNDRED).value;
    } else if (mode == DISPLAY_INTEGER) {
        value = roundToInteger(x);
    }
    if (isZero(value)) return zeroDisplay();

    DecimalForm form = decimalForm(value);
    int places = -form.exponent;
    int32_t mantissa = form.mantissa;
    if (mantissa >= TEN_MILLION_VALUE) {  // rounding reached 10,000,000
        mantissa /= 10;
        --places;
    }
    // Digits beyond the decimals to show are rounded away, half to even as
    // everywhere else: 1.4 - 1.3 comes out as .09999999, which is .1 to one
    // decimal (cut off, it would show as 0), and .2 - .20 leaves a speck far
    // below the last decimal, which is 0 (not a number too small to show).
    constexpr int ROUNDS_TO_NOTHING = MANTISSA_DIGITS + 1;  // the unit is over twice the mantissa
    if (decimals < places && places - decimals >= ROUNDS_TO_NOTHING) return zeroDisplay();
    if (places < 0 || places > FIXED_DECIMALS_MAX) return exponentDisplay(value);
    if (decimals < places) {
        int64_t unit = 1;
        for (int i = decimals; i < places; ++i) unit *= 10;
        int64_t kept = mantissa / unit;
        const int64_t rest = mantissa % unit;
        if (2 * rest > unit || (2 * rest == unit && kept % 2 != 0)) ++kept;
        int64_t rounded = kept * unit;
        if (rounded >= TEN_MILLION_VALUE) {  // .9999999 to one decimal: 1.0
            rounded /= 10;
            --places;
        }
        mantissa = int32_t(rounded);
    }

    // The digits with the point moved `places` to the left of the mantissa's end.
    char digits[DIGIT_TEXT_SIZE];
    int pointAt = LEADING_ZEROS + MANTISSA_DIGITS - places;
    int next = 0;
    char mantissaDigits[MANTISSA_DIGITS];
    for (int i = MANTISSA_DIGITS - 1; i >= 0; --i) {
        mantissaDigits[i] = char('0' + mantissa % 10);
        mantissa /= 10;
    }
    for (int i = 0; i < LEADING_ZEROS + MANTISSA_DIGITS; ++i) {
        if (i == pointAt) digits[next++] = '.';
        digits[next++] = i < LEADING_ZEROS ? '0' : mantissaDigits[i - LEADING_ZEROS];
    }
    if (pointAt == LEADING_ZEROS + MANTISSA_DIGITS) digits[next++] = '.';
    for (int i = 0; i < TRAILING_ZEROS; ++i) digits[next++] = '0';

    int first = 0;
    while (first < DIGIT_TEXT_SIZE && digits[first] == '0') ++first;
    int end = DIGIT_TEXT_SIZE;
    switch (mode) {
    case DISPLAY_GENERAL:
        while (end > pointAt + 1 && digits[end - 1] == '0') --end;
        if (end == pointAt + 1) --end;
        break;
    case DISPLAY_DOLLARS:
        end = pointAt + 1 + DOLLAR_DECIMALS;
        break;
    case DISPLAY_INTEGER:
        end = pointAt;
        break;
    }
    // Every digit cut away (a value below its own decimals): nothing but 0.
    if (end <= first) return zeroDisplay();

    int length = end - first + (form.negative ? 1 : 0);
    if (length > DISPLAY_WIDTH) return exponentDisplay(value);
    DisplayText out = blankDisplay();
    out.start = DISPLAY_WIDTH - length;
    int at = out.start;
    if (form.negative) out.chars[at++] = '-';
    std::memcpy(out.chars + at, digits + first, size_t(end - first));
    return out;
}
