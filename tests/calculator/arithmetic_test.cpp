#include "calculator/arithmetic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

// ---- an exact oracle: unsigned big integers and rationals times 2^k ----

struct Big {
    std::vector<uint32_t> words;  // little-endian, no zero words on top

    // Splits the value into 32-bit words, lowest first. Zero gives an empty vector, the form
    // isZero, bitLength and compare expect.
    static Big of(uint64_t v) {
        Big b;
        while (v != 0) {
            b.words.push_back(uint32_t(v));
            v >>= 32;
        }
        return b;
    }
    bool isZero() const { return words.empty(); }
    // Counts the full words below the top one as 32 bits each, then the bits of the top word. It
    // relies on the top word not being zero: 2^32 is stored as {0, 1} and gives 32 + 1 = 33.
    int bitLength() const {
        if (words.empty()) return 0;
        int bits = int(words.size() - 1) * 32;
        for (uint32_t top = words.back(); top != 0; top >>= 1) ++bits;
        return bits;
    }
    void trim() {
        while (!words.empty() && words.back() == 0) words.pop_back();
    }
    // Shifts by whole words first, as zero words at the bottom, then by the remaining bits. A
    // shift of 40 adds one zero word and moves the rest by 8 bits. n must not be negative.
    Big shiftedLeft(int n) const {
        Big r;
        r.words.assign(size_t(n / 32), 0);
        uint32_t carry = 0;
        int bits = n % 32;
        for (uint32_t w : words) {
            // With no bits left to shift, the word is copied as it is: the carry would need a
            // shift by 32, which is undefined for a 32-bit word.
            r.words.push_back(bits ? (w << bits) | carry : w);
            carry = bits ? w >> (32 - bits) : 0;
        }
        r.words.push_back(carry);
        r.trim();
        return r;
    }
    // Lets the word count decide first, which is right only while neither number has zero words on
    // top; that is why the arithmetic here trims its results. Numbers of equal length are compared
    // from the top word down.
    friend int compare(const Big& a, const Big& b) {
        if (a.words.size() != b.words.size()) return a.words.size() < b.words.size() ? -1 : 1;
        for (size_t i = a.words.size(); i-- > 0;)
            if (a.words[i] != b.words[i]) return a.words[i] < b.words[i] ? -1 : 1;
        return 0;
    }
    friend Big operator+(const Big& a, const Big& b) {
        Big r;
        uint64_t carry = 0;
        for (size_t i = 0; i < std::max(a.words.size(), b.words.size()); ++i) {
            // The sum is held in 64 bits, so two full words and a carry of 1 fit, and the upper
            // half is the next carry.
            uint64_t s = carry + (i < a.words.size() ? a.words[i] : 0) + (i < b.words.size() ? b.words[i] : 0);
            r.words.push_back(uint32_t(s));
            carry = s >> 32;
        }
        r.words.push_back(uint32_t(carry));
        r.trim();
        return r;
    }
    // a - b with a >= b.
    friend Big operator-(const Big& a, const Big& b) {
        Big r;
        int64_t borrow = 0;
        for (size_t i = 0; i < a.words.size(); ++i) {
            int64_t d = int64_t(a.words[i]) - (i < b.words.size() ? b.words[i] : 0) - borrow;
            // A negative difference borrows 2^32 from the next word: 0 - 1 gives -1, stored as
            // 0xFFFFFFFF with a borrow of 1. With a >= b no borrow is left after the top word.
            borrow = d < 0;
            r.words.push_back(uint32_t(d + (borrow << 32)));
        }
        r.trim();
        return r;
    }
};

// sign x numerator / denominator x 2^power
struct Exact {
    // A zero value is known by its empty numerator alone; the sign and power then mean nothing.
    bool negative = false;
    Big numerator;
    Big denominator = Big::of(1);
    int power = 0;
};

// What an operation must return: an overflow or underflow has a prescribed value as well as its
// code, and both are compared.
struct Expected {
    CalcNumber value;
    CalcError code;
};

// Takes the bytes in stored order: the mantissa from its lowest byte up, with the sign in the top
// bit of the third, then the exponent.
CalcNumber bytes(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) { return CalcNumber{{b0, b1, b2, b3}}; }

// The layout read independently of the code under test.
struct Decoded {
    bool negative;
    uint32_t mantissa;  // with the implicit bit
    int exponent;       // value = mantissa x 2^(exponent - 152)
    bool zero;
};
// An exponent byte of 0 means zero whatever the other bytes hold. Otherwise the sign bit takes the
// place of the mantissa's top bit, which is always 1 and is put back here. 00 00 20 84 gives
// mantissa 0xA00000 and exponent 132, so 10485760 x 2^-20 = 10.
Decoded decode(CalcNumber x) {
    Decoded d;
    d.zero = x.bytes[3] == 0;
    d.negative = (x.bytes[2] & 0x80) != 0;
    d.mantissa = 0x800000u | uint32_t(x.bytes[2] & 0x7F) << 16 | uint32_t(x.bytes[1]) << 8 | x.bytes[0];
    d.exponent = x.bytes[3];
    return d;
}

// Zero returns early with an empty numerator, since decode puts the implicit bit into its mantissa
// too and would make it look like a real number.
Exact exactOf(CalcNumber x) {
    Decoded d = decode(x);
    Exact e;
    if (d.zero) return e;
    e.negative = d.negative;
    e.numerator = Big::of(d.mantissa);
    e.power = d.exponent - 152;
    return e;
}

// The inverse of decode. Bit 23 of the mantissa is dropped to make room for the sign, so callers
// may pass it set or clear. The exponent must lie in 1..255 for a number that is not zero.
CalcNumber encode(bool negative, uint32_t mantissa, int exponent) {
    return bytes(uint8_t(mantissa), uint8_t(mantissa >> 8),
                 uint8_t(((mantissa >> 16) & 0x7F) | (negative ? 0x80 : 0)), uint8_t(exponent));
}

// The correctly rounded (half to even) result, with the range checked on
// the exponent before rounding and again after a rounding carry.
Expected rounded(const Exact& v) {
    // Zero has to leave here: no scaling lifts it to 2^23, so the search below would not end.
    if (v.numerator.isZero()) return {bytes(0, 0, 0, 0), CALC_OK};
    // Overflow gives the largest magnitude with the value's sign; underflow gives a zero without a
    // sign.
    const Expected overflow{encode(v.negative, 0xFFFFFF, 255), CALC_OVERFLOW};
    const Expected underflow{bytes(0, 0, 0, 0), CALC_UNDERFLOW};
    // Find t with 2^23 <= numerator x 2^t / denominator < 2^24.
    int t = 23 - (v.numerator.bitLength() - v.denominator.bitLength()) - 1;
    // The bit lengths put the first quotient between 2^21 and 2^23, so one or two steps up are
    // enough. For 1/10, t starts at 25 and stops at 27, where 2^27 / 10 is about 13.4 million.
    for (;;) {
        // A negative t scales the denominator up instead of shifting the numerator right, which
        // would lose bits and spoil the exact comparison with one half.
        Big num = t >= 0 ? v.numerator.shiftedLeft(t) : v.numerator;
        Big den = t >= 0 ? v.denominator : v.denominator.shiftedLeft(-t);
        if (compare(num, den.shiftedLeft(24)) >= 0) {
            --t;
            continue;
        }
        if (compare(num, den.shiftedLeft(23)) < 0) {
            ++t;
            continue;
        }
        // Binary long division: each bit of q is set if the denominator shifted by it still fits
        // in the rest. q ends with exactly 24 bits, and rest is the exact remainder, below den.
        uint32_t q = 0;
        Big rest = num;
        for (int bit = 23; bit >= 0; --bit) {
            Big part = den.shiftedLeft(bit);
            if (compare(rest, part) >= 0) {
                rest = rest - part;
                q |= 1u << bit;
            }
        }
        // The value is q x 2^(power - t), while the layout means mantissa x 2^(exponent - 152).
        // For 1/10 with t = 27 this gives 125, the byte 0x7D.
        int exponent = v.power - t + 152;
        // A value just under the smallest magnitude is therefore an underflow even when rounding
        // would have carried it up to exponent 1.
        if (exponent <= 0) return underflow;
        if (exponent > 255) return overflow;
        // Compares twice the remainder with the denominator: more than half goes up, exactly half
        // goes up only from an odd q. For 1/10 the remainder is 8, and 16 > 10 turns 13421772 into
        // 13421773, or 0xCCCCCD.
        int half = compare(rest.shiftedLeft(1), den);
        if (half > 0 || (half == 0 && (q & 1))) {
            // Rounding 0xFFFFFF up gives 2^24, one bit too many; it becomes 0x800000 with the
            // exponent raised by one, which can itself overflow.
            if (++q == 0x1000000u) {
                q >>= 1;
                if (++exponent > 255) return overflow;
            }
        }
        return {encode(v.negative, q, exponent), CALC_OK};
    }
}

// Brings both operands to the lower power and adds or subtracts their magnitudes. The exponents
// differ by at most 254, so the shift stays exact and no small operand is lost before rounding.
// Opposite operands of equal size leave an empty numerator, which rounded turns into plain zero.
Exact exactSum(CalcNumber a, CalcNumber b) {
    Exact x = exactOf(a), y = exactOf(b);
    if (x.numerator.isZero()) return y;
    if (y.numerator.isZero()) return x;
    int low = std::min(x.power, y.power);
    Big p = x.numerator.shiftedLeft(x.power - low);
    Big q = y.numerator.shiftedLeft(y.power - low);
    Exact r;
    r.power = low;
    if (x.negative == y.negative) {
        r.negative = x.negative;
        r.numerator = p + q;
    } else if (compare(p, q) >= 0) {
        // The larger magnitude comes first in the subtraction, as operator- requires, and gives
        // the result its sign.
        r.negative = x.negative;
        r.numerator = p - q;
    } else {
        r.negative = y.negative;
        r.numerator = q - p;
    }
    return r;
}

// Flips the sign bit even on zero, giving 00 00 80 00. decode still reads that as zero, so it
// serves as a further edge value.
CalcNumber negated(CalcNumber x) {
    x.bytes[2] ^= 0x80;
    return x;
}

Exact exactProduct(CalcNumber a, CalcNumber b) {
    Exact x = exactOf(a), y = exactOf(b);
    Exact r;
    if (x.numerator.isZero() || y.numerator.isZero()) return r;
    r.negative = x.negative != y.negative;
    // Two 24-bit mantissas make at most 48 bits, so the product is exact in 64 bits.
    r.numerator = Big::of(uint64_t(decode(a).mantissa) * decode(b).mantissa);
    r.power = x.power + y.power;
    return r;
}

// Divides nothing: the two mantissas stay a fraction until rounded scales it. b must not be zero,
// because no scaling could bring a fraction with an empty denominator into range.
Exact exactQuotient(CalcNumber a, CalcNumber b) {
    Exact x = exactOf(a), y = exactOf(b);
    Exact r;
    if (x.numerator.isZero()) return r;
    r.negative = x.negative != y.negative;
    r.numerator = x.numerator;
    r.denominator = y.numerator;
    r.power = x.power - y.power;
    return r;
}

// The bytes in stored order, as the expected strings below are written. The text is 11 characters
// long, which fits the buffer with its terminator.
std::string hex(CalcNumber x) {
    char text[16];
    std::snprintf(text, sizeof text, "%02X %02X %02X %02X", x.bytes[0], x.bytes[1], x.bytes[2], x.bytes[3]);
    return text;
}

// ---- operand pairs ----

std::vector<CalcNumber> edgeValues() {
    std::vector<CalcNumber> values = {
        bytes(0, 0, 0, 0),          // zero
        bytes(0, 0, 0, 0x81),       // 1
        bytes(0, 0, 0, 0x80),       // 0.5
        bytes(1, 0, 0, 0x81),       // 1 + one unit in the last bit
        bytes(0xFF, 0xFF, 0x7F, 0x81),  // just below 2
        bytes(0, 0, 0x20, 0x84),    // 10
        bytes(0, 0, 0x48, 0x87),    // 100
        bytes(0xFF, 0xFF, 0x7F, 0xFF),  // the largest magnitude
        bytes(0xFE, 0xFF, 0x7F, 0xFF),  // one unit below it
        bytes(0, 0, 0, 0xFF),       // the largest power of two
        bytes(0, 0, 0, 0x01),       // the smallest magnitude
        bytes(1, 0, 0, 0x01),
        bytes(0xFF, 0xFF, 0x7F, 0x01),
        bytes(0, 0, 0, 0x98),       // 2^23: the last bit is worth 1
        bytes(1, 0, 0, 0x98),       // 2^23 + 1 (odd)
        bytes(0, 0, 0, 0x97),       // 2^22: the last bit is worth 0.5
        bytes(0xAB, 0xAA, 0x2A, 0x7F),  // about 1/3
        bytes(0xCD, 0xCC, 0x4C, 0x7D),  // about 0.1
    };
    // The count is taken before the loop because the vector grows inside it. The 18 values and
    // their negations make 36, or 1,296 ordered pairs for each operation.
    size_t count = values.size();
    for (size_t i = 0; i < count; ++i) values.push_back(negated(values[i]));
    return values;
}

// Draws all operands from one generator, so a seed repeats a run only while the calls and their
// order stay the same. The same seed may give other operands with another compiler or standard
// library. Exponents stay within 1..255, so the random pairs contain no zero; the edge values
// cover that.
class Operands {
public:
    explicit Operands(uint32_t seed) : rng_(seed) {}

    // Both exponent limits are included. Three times in eight the mantissa is all zeros, all ones
    // or has its low byte cleared, patterns that lead to ties and long carries and that plain
    // random bits would rarely give.
    CalcNumber number(int lowExponent, int highExponent) {
        std::uniform_int_distribution<int> exponent(lowExponent, highExponent);
        uint32_t mantissa = uint32_t(rng_()) & 0x7FFFFF;
        switch (rng_() % 8) {  // some mantissas with long runs of equal bits
        case 0: mantissa = 0; break;
        case 1: mantissa = 0x7FFFFF; break;
        case 2: mantissa &= 0x7FFF00; break;
        default: break;
        }
        return encode(rng_() & 1, mantissa, exponent(rng_));
    }
    // b a few units from a, or from -a, for cancellation.
    CalcNumber near(CalcNumber a) {
        Decoded d = decode(a);
        int delta = int(rng_() % 9) - 4;
        // A negative delta works through unsigned wraparound, and the mask keeps the result valid.
        // From 0x800000, a delta of -1 gives 0x7FFFFF, which encode turns into mantissa 0xFFFFFF:
        // the neighbour just below a if the exponent also drops by one.
        uint32_t m = (d.mantissa + uint32_t(delta)) & 0x7FFFFF;
        int exponent = d.exponent + int(rng_() % 3) - 1;
        if (exponent < 1) exponent = 1;
        if (exponent > 255) exponent = 255;
        // The sign is random, so addition and subtraction both meet pairs that nearly cancel.
        return encode(rng_() & 1, m, exponent);
    }
    // An exponent within spread of centre, kept inside 1..255.
    CalcNumber around(int centre, int spread) {
        // Both ends are clamped, so low never exceeds high, as the distribution requires. A centre
        // of 256 with spread 2 gives 254..255.
        int low = std::clamp(centre - spread, 1, 255), high = std::clamp(centre + spread, 1, 255);
        return number(low, high);
    }
    int between(int low, int high) { return low + int(rng_() % uint32_t(high - low + 1)); }
    uint32_t below(uint32_t n) { return uint32_t(rng_() % n); }

private:
    std::mt19937 rng_;
};

// The seed is printed so that a failing random run can be repeated. Without the environment
// variable a fixed seed is used; text that is not a number counts as 0.
uint32_t testSeed() {
    const char* text = std::getenv("QLN_CALC_SEED");
    uint32_t seed = text ? uint32_t(std::strtoul(text, nullptr, 10)) : 20261222u;
    std::printf("arithmetic oracle seed %u (set QLN_CALC_SEED to change it)\n", seed);
    return seed;
}

using Operation = CalcResult (*)(CalcNumber, CalcNumber);
using Oracle = Expected (*)(CalcNumber, CalcNumber);

// One row of the table both oracle tests walk. The members are plain function pointers, so the
// lambdas in OPERATIONS must not capture anything.
struct OperationCase {
    const char* name;
    Operation operation;
    Oracle oracle;
    // The exponent pairs that probe this operation's boundaries.
    void (*pick)(Operands&, CalcNumber&, CalcNumber&);
};

// Mixes wide random pairs with the cases where addition is delicate: overlapping mantissas,
// cancellation and sums near the upper limit.
void pickAdditive(Operands& r, CalcNumber& a, CalcNumber& b) {
    switch (r.below(4)) {
    case 0: a = r.number(1, 255); b = r.number(1, 255); break;
    case 1: {  // exponents close enough for the operands to overlap
        int e = r.between(1, 255);
        a = r.number(e, e);
        // With 24-bit mantissas, an operand 24 exponents lower is worth between half a unit and
        // one unit of the larger one's last bit, and at 25 less than half. A spread of 27 covers
        // the overlap and the gaps just past it, where the smaller operand matters only for
        // rounding.
        b = r.around(e, 27);
        break;
    }
    case 2: a = r.number(1, 255); b = r.near(a); break;  // cancellation
    default: a = r.number(240, 255); b = r.number(240, 255); break;  // near overflow
    }
}

// A product's exponent is about e(a) + e(b) - 128, a quotient's about
// e(a) - e(b) + 128: the pairs aim at 255 and at 0.
void pickProduct(Operands& r, CalcNumber& a, CalcNumber& b) {
    switch (r.below(4)) {
    case 0: a = r.number(1, 255); b = r.number(1, 255); break;
    // The exponents add up to about 383, and 383 - 128 = 255: with e = 200, b lies around 183. The
    // spread of 2 puts products on both sides of overflow.
    case 1: { int e = r.between(128, 255); a = r.number(e, e); b = r.around(383 - e, 2); break; }
    // Here the sum is about 129, so the product's exponent is about 1 and the spread reaches
    // across the underflow limit.
    case 2: { int e = r.between(1, 128); a = r.number(e, e); b = r.around(129 - e, 2); break; }
    default: a = r.number(100, 156); b = r.number(100, 156); break;
    }
}

// The second exponent follows from the first: e - (e - 127) + 128 = 255 for overflow, and e - (e +
// 128) + 128 = 0 for underflow. The default case divides nearly equal mantissas, where the
// quotient lies close to a power of two.
void pickQuotient(Operands& r, CalcNumber& a, CalcNumber& b) {
    switch (r.below(4)) {
    case 0: a = r.number(1, 255); b = r.number(1, 255); break;
    case 1: { int e = r.between(128, 255); a = r.number(e, e); b = r.around(e - 127, 2); break; }
    case 2: { int e = r.between(1, 128); a = r.number(e, e); b = r.around(e + 128, 2); break; }
    default: a = r.number(100, 156); b = r.near(a); break;
    }
}

const OperationCase OPERATIONS[] = {
    {"add", addNumbers, [](CalcNumber a, CalcNumber b) { return rounded(exactSum(a, b)); }, pickAdditive},
    {"subtract", subtractNumbers, [](CalcNumber a, CalcNumber b) { return rounded(exactSum(a, negated(b))); },
     pickAdditive},
    {"multiply", multiplyNumbers, [](CalcNumber a, CalcNumber b) { return rounded(exactProduct(a, b)); },
     pickProduct},
    {"divide", divideNumbers,
     [](CalcNumber a, CalcNumber b) {
         // Tested before the quotient is formed, which also makes 0 / 0 a division by zero.
         if (decode(b).zero) return Expected{bytes(0, 0, 0, 0), CALC_DIVIDE_BY_ZERO};
         return rounded(exactQuotient(a, b));
     },
     pickQuotient},
};

// Checks one pair; returns false (after reporting) when it differs.
bool agrees(const OperationCase& op, CalcNumber a, CalcNumber b) {
    Expected want = op.oracle(a, b);
    CalcResult got = op.operation(a, b);
    // Both parts must match, so the right bytes with the wrong code still fail.
    if (sameNumber(got.value, want.value) && got.code == want.code) return true;
    // Reports without ending the test, so the callers can go on and limit the number of failures
    // themselves.
    ADD_FAILURE() << op.name << " " << hex(a) << " , " << hex(b) << ": want " << hex(want.value) << " code "
                  << want.code << ", got " << hex(got.value) << " code " << got.code;
    return false;
}

TEST(CalcArithmetic, OperationsAgreeWithExactRoundingOnEdgeValues) {
    std::vector<CalcNumber> values = edgeValues();
    for (const OperationCase& op : OPERATIONS) {
        // Limits the output: from the tenth mismatch of an operation on, each first operand stops
        // at its first further mismatch.
        int failures = 0;
        for (CalcNumber a : values)
            for (CalcNumber b : values)
                if (!agrees(op, a, b) && ++failures >= 10) break;
    }
}

TEST(CalcArithmetic, OperationsAgreeWithExactRoundingOnRandomPairs) {
    constexpr int PAIRS = 25000;
    // The four operations share one stream of operands. Changing PAIRS, the table's order or a
    // generator therefore changes the pairs that later operations get for the same seed.
    Operands operands(testSeed());
    for (const OperationCase& op : OPERATIONS) {
        int failures = 0;
        for (int i = 0; i < PAIRS && failures < 10; ++i) {
            CalcNumber a, b;
            op.pick(operands, a, b);
            if (!agrees(op, a, b)) ++failures;
        }
    }
}

// Ties in the last bit go to the even mantissa, in sums and in differences.
TEST(CalcArithmetic, ExactHalvesRoundToEven) {
    // To read the bytes: a zero mantissa with exponent byte e stands for 2^(e - 129), and the last
    // bit is worth 2^(e - 152). So 0x98 is 2^23 with a last bit worth 1, and 0x80 is 0.5, exactly
    // half of that.
    struct Case {
        CalcNumber a, b, sum;
    } cases[] = {
        // 2^23 + 0.5 stays 2^23; (2^23 + 1) + 0.5 goes up to 2^23 + 2.
        {bytes(0, 0, 0, 0x98), bytes(0, 0, 0, 0x80), bytes(0, 0, 0, 0x98)},
        {bytes(1, 0, 0, 0x98), bytes(0, 0, 0, 0x80), bytes(2, 0, 0, 0x98)},
        // 1 + 2^-24 is half a unit above 1; 1 - 2^-25 half a unit below.
        {bytes(0, 0, 0, 0x81), bytes(0, 0, 0, 0x69), bytes(0, 0, 0, 0x81)},
        {bytes(0, 0, 0, 0x81), bytes(0, 0, 0x80, 0x68), bytes(0, 0, 0, 0x81)},
        // 1 - 0.75 x 2^-24 is nearer the finer spacing below 1 than 1 itself.
        {bytes(0, 0, 0, 0x81), bytes(0, 0, 0xC0, 0x68), bytes(0xFF, 0xFF, 0x7F, 0x80)},
        // (2^24 - 1) + 1: the carry makes 2^24 exactly.
        {bytes(0xFF, 0xFF, 0x7F, 0x98), bytes(0, 0, 0, 0x81), bytes(0, 0, 0, 0x99)},
        // (2^24 - 1) + 0.5 rounds up across the carry.
        {bytes(0xFF, 0xFF, 0x7F, 0x98), bytes(0, 0, 0, 0x80), bytes(0, 0, 0, 0x99)},
        // 5 - 5 is zero, not a tiny number.
        {bytes(0, 0, 0x20, 0x83), bytes(0, 0, 0xA0, 0x83), bytes(0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        CalcResult r = addNumbers(c.a, c.b);
        EXPECT_EQ(hex(r.value), hex(c.sum)) << hex(c.a) << " + " << hex(c.b);
        EXPECT_EQ(r.code, CALC_OK);
    }
}

TEST(CalcArithmetic, OverflowKeepsTheSignAndUnderflowGivesZero) {
    // The largest magnitude is (2^24 - 1) x 2^103, the smallest 2^-128.
    CalcNumber largest = bytes(0xFF, 0xFF, 0x7F, 0xFF);
    CalcNumber smallest = bytes(0, 0, 0, 0x01);
    CalcResult r = addNumbers(negated(largest), negated(largest));
    EXPECT_EQ(hex(r.value), "FF FF FF FF");
    EXPECT_EQ(r.code, CALC_OVERFLOW);
    r = multiplyNumbers(largest, bytes(0, 0, 0, 0x82));  // x 2
    EXPECT_EQ(hex(r.value), "FF FF 7F FF");
    EXPECT_EQ(r.code, CALC_OVERFLOW);
    r = multiplyNumbers(smallest, bytes(0, 0, 0, 0x80));  // x 0.5
    EXPECT_EQ(hex(r.value), "00 00 00 00");
    EXPECT_EQ(r.code, CALC_UNDERFLOW);
    // A negative result that underflows must lose its sign, so all four bytes are expected to be
    // zero.
    r = divideNumbers(negated(smallest), bytes(0, 0, 0, 0x82));
    EXPECT_EQ(hex(r.value), "00 00 00 00");
    EXPECT_EQ(r.code, CALC_UNDERFLOW);
    r = divideNumbers(bytes(0, 0, 0, 0x81), bytes(0, 0, 0, 0));
    EXPECT_EQ(hex(r.value), "00 00 00 00");
    EXPECT_EQ(r.code, CALC_DIVIDE_BY_ZERO);
    // 1.1 x 0 is zero; zero divided by anything is zero.
    EXPECT_EQ(hex(multiplyNumbers(parseDecimal("1.1").value, bytes(0, 0, 0, 0)).value), "00 00 00 00");
    EXPECT_EQ(hex(divideNumbers(bytes(0, 0, 0, 0), largest).value), "00 00 00 00");
}

// Powers of two are exact, so every step of the repeated squaring shows.
TEST(CalcArithmetic, PowersAreExactWhileTheyFit) {
    const CalcNumber two = bytes(0, 0, 0, 0x82);
    // 2^n has the exponent byte 129 + n, here from 3 to 255. One step further, 2^127 would need
    // 256.
    for (int n = -126; n <= 126; ++n) {
        CalcResult r = powerOf(two, int16_t(n));
        EXPECT_EQ(hex(r.value), hex(bytes(0, 0, 0, uint8_t(129 + n)))) << "2^" << n;
        EXPECT_EQ(r.code, CALC_OK) << "2^" << n;
    }
    EXPECT_EQ(powerOf(two, 127).code, CALC_OVERFLOW);
    EXPECT_EQ(powerOf(two, -130).code, CALC_UNDERFLOW);
    // 10^n has at most 24 significant bits up to 10^10.
    uint64_t ten = 1;
    // 10^10 is 5^10 x 2^10, and 5^10 = 9765625 still fits in 24 bits; 5^11 = 48828125 does not.
    for (int n = 0; n <= 10; ++n, ten *= 10) {
        Exact e;
        e.numerator = Big::of(ten);
        EXPECT_EQ(hex(powerOfTen(int16_t(n)).value), hex(rounded(e).value)) << "10^" << n;
    }
    // One division from an exact power: correctly rounded.
    Exact tenth;
    tenth.numerator = Big::of(1);
    tenth.denominator = Big::of(10);
    EXPECT_EQ(hex(powerOfTen(-1).value), hex(rounded(tenth).value));
    // The largest magnitude is about 1.7 x 10^38 and the smallest about 2.9 x 10^-39, so 38 is the
    // last power of ten that fits in either direction.
    EXPECT_EQ(powerOfTen(38).code, CALC_OK);
    EXPECT_EQ(powerOfTen(39).code, CALC_OVERFLOW);
    EXPECT_EQ(powerOfTen(-38).code, CALC_OK);
    EXPECT_EQ(powerOfTen(-39).code, CALC_UNDERFLOW);
    // An odd power keeps a negative base's sign; an even one does not.
    const CalcNumber minusTwo = negated(two);
    EXPECT_EQ(hex(powerOf(minusTwo, 3).value), hex(negated(bytes(0, 0, 0, 0x84))));
    EXPECT_EQ(hex(powerOf(minusTwo, 2).value), hex(bytes(0, 0, 0, 0x83)));
    EXPECT_EQ(hex(powerOf(bytes(0, 0, 0, 0), 5).value), "00 00 00 00");
}

// The digits are read as one whole number and decimals is the power of ten that restores it:
// "1.25" is 125 with -2. end counts the characters used, sign and leading blank included, so
// "6E-2" stops at 1 and leaves the exponent part unread.
TEST(CalcArithmetic, ParseIntegerReadsSignDigitsAndPoint) {
    struct Case {
        const char* text;
        int32_t value;
        int16_t decimals;
        CalcError code;
        size_t end;
    } cases[] = {
        {"125", 125, 0, CALC_OK, 3},
        {"1.25", 125, -2, CALC_OK, 4},
        {"-7", -7, 0, CALC_OK, 2},
        {"+3", 3, 0, CALC_OK, 2},
        {" 4", 4, 0, CALC_OK, 2},
        {"12.", 12, 0, CALC_OK, 3},
        {".05", 5, -2, CALC_OK, 3},
        {"12a", 12, 0, CALC_OK, 2},
        {"1.2.3", 12, -1, CALC_OK, 3},  // a second point ends the number
        {"6E-2", 6, 0, CALC_OK, 1},
        {"2147483647", 2147483647, 0, CALC_OK, 10},
        {"-2147483647", -2147483647, 0, CALC_OK, 11},
        {"2147483648", 0, 0, CALC_OVERFLOW, 0},
    };
    for (const Case& c : cases) {
        ParsedInteger p = parseInteger(c.text);
        EXPECT_EQ(p.code, c.code) << c.text;
        // After an overflow only the code is checked; the other fields of that row are not
        // expected results.
        if (c.code != CALC_OK) continue;
        EXPECT_EQ(p.value, c.value) << c.text;
        EXPECT_EQ(p.decimals, c.decimals) << c.text;
        EXPECT_EQ(p.end, c.end) << c.text;
    }
}

TEST(CalcArithmetic, ParseDecimalGivesTheNumber) {
    struct Case {
        const char* text;
        // The expected bytes in the form hex gives. 9999999 is 0x98967F; without its top bit and
        // with exponent 0x98 it reads 7F 96 18 98.
        const char* bytes;
        CalcError code;
    } cases[] = {
        {"1", "00 00 00 81", CALC_OK},
        {"10", "00 00 20 84", CALC_OK},
        {"100", "00 00 48 87", CALC_OK},
        {"-2.5", "00 00 A0 82", CALC_OK},
        {"0", "00 00 00 00", CALC_OK},
        {"-0.000", "00 00 00 00", CALC_OK},
        {"9999999", "7F 96 18 98", CALC_OK},
        {"1E2", "00 00 48 87", CALC_OK},
        {"25e-1", "00 00 20 82", CALC_OK},
        {"1E40", "FF FF 7F FF", CALC_OVERFLOW},
        {"1E-45", "00 00 00 00", CALC_UNDERFLOW},
        {"1E40000", "FF FF 7F FF", CALC_OVERFLOW},  // exponent beyond 16 bits
        {"-99999999999", "FF FF FF FF", CALC_OVERFLOW},
    };
    for (const Case& c : cases) {
        CalcResult r = parseDecimal(c.text);
        EXPECT_EQ(hex(r.value), c.bytes) << c.text;
        EXPECT_EQ(r.code, c.code) << c.text;
    }
    // A decimal fraction is the nearest number to within the rounding of
    // its two steps (the power of ten and the product).
    Exact quarter;
    quarter.numerator = Big::of(125);
    quarter.denominator = Big::of(100);
    Decoded want = decode(rounded(quarter).value);
    Decoded got = decode(parseDecimal("1.25").value);
    // The exponents must agree first, since mantissas can be compared only on the same scale. 1.25
    // has the mantissa 0xA00000, far from a power of two, so an error of one unit cannot change
    // the exponent.
    EXPECT_EQ(got.exponent, want.exponent);
    EXPECT_LE(std::abs(int(got.mantissa) - int(want.mantissa)), 1);
}

TEST(CalcArithmetic, RoundToIntegerRoundsHalfToEven) {
    struct Case {
        const char* text;
        int32_t whole;
    } cases[] = {
        {"2.5", 2},   {"3.5", 4},     {"-2.5", -2}, {"0.5", 0},          {"0.6", 1},
        {"-0.6", -1}, {"0.49", 0},    {"1.5", 2},   {"-3.5", -4},        {"7", 7},
        {"0.01", 0},  {"1234567.5", 1234568},        {"-1000000000", -1000000000},
    };
    for (const Case& c : cases) {
        CalcNumber x = parseDecimal(c.text).value;
        CalcNumber r = roundToInteger(x);
        // Takes the unrounded x, not r, so the two functions are each checked for their own
        // rounding.
        Integer32Result i = toInteger32(x);
        EXPECT_EQ(i.value, c.whole) << c.text;
        EXPECT_EQ(i.code, CALC_OK) << c.text;
        // The rounded number is that whole number exactly.
        EXPECT_EQ(hex(r), hex(parseDecimal(std::to_string(c.whole)).value)) << c.text;
    }
    // 2^23 - 0.5, the largest number with a fraction, rounds up to 2^23.
    EXPECT_EQ(hex(roundToInteger(bytes(0xFF, 0xFF, 0x7F, 0x97))), "00 00 00 98");
    EXPECT_EQ(toInteger32(bytes(0xFF, 0xFF, 0x7F, 0x97)).value, 8388608);
    // Beyond 2^23 every number is whole already.
    CalcNumber big = bytes(0x34, 0x12, 0x00, 0xA0);
    // With exponent 0xA0 the last bit is worth 2^8 = 256, so there is no fraction to round and the
    // bytes must come back unchanged.
    EXPECT_EQ(hex(roundToInteger(big)), hex(big));
    EXPECT_EQ(toInteger32(bytes(0, 0, 0, 0xA0)).code, CALC_OVERFLOW);  // 2^31
    // The expected limit is symmetrical: -2^31 gives -2147483647, although an int32_t could hold
    // one less.
    EXPECT_EQ(toInteger32(negated(bytes(0, 0, 0, 0xA0))).value, -2147483647);
    EXPECT_EQ(toInteger32(bytes(0xFF, 0xFF, 0x7F, 0x9F)).value, 2147483520);  // (2^24 - 1) x 2^7
}

// The text stands at the right end of the field and start is its first character. EXPECT_GE does
// not end the function, so a negative start is caught again before it is used as a position.
std::string exponentForm(CalcNumber x) {
    char field[DISPLAY_WIDTH];
    int start = formatExponentForm(x, std::span<char>(field));
    EXPECT_GE(start, 0);
    return start < 0 ? "" : std::string(field + start, field + DISPLAY_WIDTH);
}

// The mantissa is a whole number, not a fraction: 2.5 is 2500000 x 10^-6. The first character is
// the sign, blank for a number that is not negative.
TEST(CalcArithmetic, ExponentFormHasSevenDigitMantissa) {
    CalcNumber third = divideNumbers(bytes(0, 0, 0, 0x81), parseDecimal("3").value).value;
    EXPECT_EQ(exponentForm(third), " 3333333E-7");
    EXPECT_EQ(exponentForm(parseDecimal("10000000").value), " 1000000E+1");
    EXPECT_EQ(exponentForm(parseDecimal("-2.5").value), "-2500000E-6");
    EXPECT_EQ(exponentForm(parseDecimal("1").value), " 1000000E-6");
    EXPECT_EQ(exponentForm(parseDecimal("9999999").value), " 9999999E+0");
    EXPECT_EQ(exponentForm(bytes(0, 0, 0, 0)), " 0");
    EXPECT_EQ(exponentForm(bytes(0xFF, 0xFF, 0x7F, 0xFF)), " 1701412E+32");
    // The scale stops at 10^-38, so the very smallest numbers lose their digits.
    EXPECT_EQ(exponentForm(negated(bytes(0, 0, 0, 0x01))), "-0E-38");
    // A field one character shorter than the maximum is refused with -1, even for a number that is
    // not the longest.
    char shortField[EXPONENT_FORM_MAX - 1];
    EXPECT_EQ(formatExponentForm(third, std::span<char>(shortField)), -1);
}

TEST(CalcArithmetic, DisplayTextInTheThreeModes) {
    // Gets the number through the calculator's own arithmetic, so the display is tested on values
    // that carry real rounding errors, such as 1/3. Any operator other than +, - and * divides.
    auto value = [](const char* a, char op, const char* b) {
        CalcNumber x = parseDecimal(a).value, y = parseDecimal(b).value;
        switch (op) {
        case '+': return addNumbers(x, y).value;
        case '-': return subtractNumbers(x, y).value;
        case '*': return multiplyNumbers(x, y).value;
        default: return divideNumbers(x, y).value;
        }
    };
    // The rows stand on both sides of each change of notation: in general mode 9999999 and 10^-7
    // are still fixed, 10000000 and 5 x 10^-8 take the exponent form. Ties follow half to even
    // here too, so 1234.5 without decimals shows 1234 and 3.5 shows 4.
    struct Case {
        CalcNumber x;
        DisplayMode mode;
        uint16_t decimals;
        const char* text;  // right-aligned in the field
        bool fixed;
    } cases[] = {
        {value("1", '/', "3"), DISPLAY_GENERAL, ALL_DECIMALS, ".3333333", true},
        {value("-1", '/', "3"), DISPLAY_GENERAL, ALL_DECIMALS, "-.3333333", true},
        {value("2", '/', "3"), DISPLAY_GENERAL, ALL_DECIMALS, ".6666667", true},
        {parseDecimal("1234.5").value, DISPLAY_GENERAL, 1, "1234.5", true},
        {parseDecimal("1234.5").value, DISPLAY_GENERAL, 0, "1234", true},
        {value("10", '/', "4"), DISPLAY_GENERAL, ALL_DECIMALS, "2.5", true},
        {value("10", '/', "4"), DISPLAY_DOLLARS, ALL_DECIMALS, "2.50", true},
        {value("10", '/', "4"), DISPLAY_INTEGER, ALL_DECIMALS, "2", true},
        {parseDecimal("3.5").value, DISPLAY_INTEGER, 1, "4", true},
        {parseDecimal("-2.5").value, DISPLAY_DOLLARS, 1, "-2.50", true},
        {parseDecimal("2.556").value, DISPLAY_DOLLARS, 3, "2.56", true},
        {parseDecimal("7").value, DISPLAY_DOLLARS, 0, "7.00", true},
        {parseDecimal("0.5").value, DISPLAY_GENERAL, 1, ".5", true},
        {parseDecimal("5").value, DISPLAY_GENERAL, 0, "5", true},
        {value("2", '+', "3"), DISPLAY_GENERAL, 0, "5", true},
        {value("10", '-', "10"), DISPLAY_DOLLARS, 0, "0", true},
        {parseDecimal("9999999").value, DISPLAY_GENERAL, 0, "9999999", true},
        {parseDecimal("-9999999").value, DISPLAY_DOLLARS, 0, "-9999999.00", true},
        {value("1", '/', "10000000"), DISPLAY_GENERAL, ALL_DECIMALS, ".0000001", true},
        {value("-1", '/', "7000000"), DISPLAY_GENERAL, ALL_DECIMALS, "-.0000001428571", true},
        {value("9999999", '+', "1"), DISPLAY_GENERAL, 0, "1000000E+1", false},
        {value("5", '/', "100000000"), DISPLAY_GENERAL, ALL_DECIMALS, "5000000E-14", false},
        {value("5", '/', "100000000"), DISPLAY_DOLLARS, ALL_DECIMALS, "0", true},
        {value("10000000", '/', "3"), DISPLAY_INTEGER, ALL_DECIMALS, "3333333", true},
    };
    for (const Case& c : cases) {
        DisplayText d = formatForDisplay(c.x, c.mode, c.decimals);
        // Built from the whole width of the field, so that the padding before the text can be
        // checked as well.
        std::string field(d.chars, d.chars + DISPLAY_WIDTH);
        std::string text = field.substr(size_t(d.start));
        std::string shown = text.front() == ' ' ? text.substr(1) : text;  // an exponent form's blank sign
        EXPECT_EQ(shown, c.text) << hex(c.x) << " mode " << int(c.mode);
        EXPECT_EQ(d.fixedNotation, c.fixed) << c.text;
        // Everything before the text must be blank: the first other character stands at start, or
        // one further when the text begins with a blank sign.
        EXPECT_EQ(field.find_first_not_of(' '), size_t(d.start) + (text.front() == ' ' ? 1 : 0)) << c.text;
    }
}

// ---- what the display shows after typed numbers, against exact decimals ----

using Wide = __int128;

Wide tenTo(int n) {
    Wide p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

// value / 10^places as the general mode shows it: no zero before the point,
// no trailing zeros after it, "0" for nothing.
std::string decimalText(Wide value, int places) {
    if (value == 0) return "0";
    const bool negative = value < 0;
    if (negative) value = -value;
    const Wide unit = tenTo(places);
    std::string whole, fraction;
    for (Wide w = value / unit; w != 0; w /= 10) whole.insert(whole.begin(), char('0' + int(w % 10)));
    Wide f = value % unit;
    for (int i = 0; i < places; ++i, f /= 10) fraction.insert(fraction.begin(), char('0' + int(f % 10)));
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    return (negative ? "-" : "") + whole + (fraction.empty() ? "" : "." + fraction);
}

int digitCount(Wide v) {
    if (v < 0) v = -v;
    int n = 0;
    for (; v != 0; v /= 10) ++n;
    return n;
}

int significantDigits(Wide v) {
    if (v == 0) return 0;
    if (v < 0) v = -v;
    while (v % 10 == 0) v /= 10;
    return digitCount(v);
}

// A shown text read back in units of 10^-places.
Wide unitsOf(const std::string& text, int places) {
    Wide v = 0;
    int after = -1;
    for (char c : text) {
        if (c == '.') {
            after = 0;
        } else if (c >= '0' && c <= '9') {
            v = v * 10 + (c - '0');
            if (after >= 0) ++after;
        }
    }
    for (int i = after < 0 ? 0 : after; i < places; ++i) v *= 10;
    return text[0] == '-' ? -v : v;
}

std::string shownText(CalcNumber x, uint16_t decimals) {
    DisplayText d = formatForDisplay(x, DISPLAY_GENERAL, decimals);
    if (!d.fixedNotation) return "ERROR";
    return std::string(d.chars + d.start, d.chars + DISPLAY_WIDTH);
}

// A number as typed on the keypad: at most 7 digits, some after the point.
struct Typed {
    Wide digits;  // the value times 10^places
    int places;
    std::string text;
};

Typed typedNumber(std::mt19937& rng) {
    const int count = 1 + int(rng() % 7);
    const int places = int(rng() % unsigned(count + 1));
    Wide digits = 0;
    std::string text;
    for (int i = 0; i < count; ++i) {
        const int digit = int(rng() % 10);
        digits = digits * 10 + digit;
        if (i == count - places) text.push_back('.');
        text.push_back(char('0' + digit));
    }
    if (rng() % 4 == 0 && digits != 0) {
        digits = -digits;
        text = "-" + text;
    }
    return Typed{digits, places, text};
}

// The exact quotient num / den (den > 0) rounded half to even to 7
// significant digits: the digits and the places they stand for. False when
// the exact value lies within the number format's own precision (2^-21 of
// it) of the half-way point between two 7-digit results, where the binary
// number cannot tell which side it is on.
bool roundedToSeven(Wide num, Wide den, Wide& digits, int& places) {
    const bool negative = num < 0;
    if (negative) num = -num;
    places = 0;
    // Scale so that 10^6 <= num / den < 10^7.
    while (num < den * 1000000) {
        num *= 10;
        ++places;
    }
    while (num >= den * 10000000) {
        den *= 10;
        --places;
    }
    // Just above a power of ten the 7 digits below it are a finer grid: the
    // half-way point under 1000000 lies half a finer unit down.
    if ((num - den * 1000000) * (Wide(1) << 22) <= num) return false;
    Wide q = num / den, rest = num % den;
    const Wide fromHalf = 2 * rest > den ? 2 * rest - den : den - 2 * rest;  // in units of den / 2
    // value / 2^21 in the same units: q x den x 2 / 2^21.
    if (fromHalf * (Wide(1) << 22) <= 2 * q * den) return false;
    if (2 * rest > den || (2 * rest == den && q % 2 != 0)) ++q;
    if (q == 10000000) {
        q /= 10;
        --places;
    }
    digits = negative ? -q : q;
    return true;
}

// The display after typing a, an operator, b and =: the sum and difference
// are exact whenever the numbers and the result have at most 7 significant
// digits (shown to the larger count of typed decimals, rounded, not cut:
// 1.4 - 1.3 once showed 0); products and quotients are the exact result
// rounded to the 7 digits shown.
TEST(CalcDisplay, TypedArithmeticAgreesWithExactDecimals) {
    struct Fixed {
        const char* a;
        char op;
        const char* b;
        const char* shown;
    };
    const Fixed fixed[] = {
        {"1.4", '-', "1.3", ".1"},      {"1.9", '-', "1.8", ".1"},      {"1.2", '-', "1.4", "-.2"},
        {"100.1", '-', "100", ".1"},    {"2.675", '+', "0", "2.675"},   {"0.1", '+', "0.2", ".3"},
        {"999999.9", '-', ".1", "999999.8"}, {"1", '/', "3", ".3333333"}, {"2", '/', "3", ".6666667"},
        {"1.1", '*', "1.1", "1.21"},
    };
    auto compute = [](CalcNumber x, char op, CalcNumber y) {
        switch (op) {
        case '+': return addNumbers(x, y).value;
        case '-': return subtractNumbers(x, y).value;
        case '*': return multiplyNumbers(x, y).value;
        default: return divideNumbers(x, y).value;
        }
    };
    auto typedDecimals = [](const std::string& t) {
        const size_t point = t.find('.');
        return uint16_t(point == std::string::npos ? 0 : t.size() - point - 1);
    };
    for (const Fixed& f : fixed) {
        const uint16_t decimals = f.op == '+' || f.op == '-' ? std::max(typedDecimals(f.a), typedDecimals(f.b))
                                                             : ALL_DECIMALS;
        EXPECT_EQ(shownText(compute(parseDecimal(f.a).value, f.op, parseDecimal(f.b).value), decimals), f.shown)
            << f.a << ' ' << f.op << ' ' << f.b;
    }

    std::mt19937 rng(20270103);
    int checked[4] = {}, skipped = 0, wide = 0;
    const char ops[] = {'+', '-', '*', '/'};
    for (int round = 0; round < 200000; ++round) {
        const Typed a = typedNumber(rng), b = typedNumber(rng);
        const int which = int(rng() % 4);
        const char op = ops[which];
        const CalcNumber x = parseDecimal(a.text).value, y = parseDecimal(b.text).value;
        std::string expected;
        uint16_t decimals = ALL_DECIMALS;
        if (op == '+' || op == '-') {
            const int places = std::max(a.places, b.places);
            const Wide left = a.digits * tenTo(places - a.places), right = b.digits * tenTo(places - b.places);
            const Wide exact = op == '+' ? left + right : left - right;
            // More than 7 digits, or a whole part of 8 (ERROR by design).
            if (significantDigits(exact) > 7 || (exact < 0 ? -exact : exact) >= tenTo(7 + places)) continue;
            decimals = uint16_t(places);
            expected = decimalText(exact, places);
            auto magnitude = [](Wide v) { return v < 0 ? -v : v; };
            const Wide largest = std::max({magnitude(left), magnitude(right), magnitude(exact)});
            // Beyond 2^21 units of the last decimal the binary number itself
            // may be off by more than half a unit (each typed number and the
            // sum to within half of its last bit, 2^-24 of it): the shown
            // value within those errors and one unit of the last digit
            // shown (of the seventh, when there are more).
            if (largest >= (Wide(1) << 21)) {
                const std::string got = shownText(compute(x, op, y), decimals);
                const Wide shownUnits = unitsOf(got, places);
                const Wide binaryError = (magnitude(left) + magnitude(right) + magnitude(exact)) / (Wide(1) << 24) + 1;
                const Wide unit = tenTo(std::max(0, digitCount(largest) - 7)) + binaryError;
                ASSERT_LE(magnitude(shownUnits - exact), unit) << a.text << ' ' << op << ' ' << b.text << ": " << got;
                if (got != expected) ++wide;
                continue;
            }
        } else {
            if (a.digits == 0 || b.digits == 0) continue;  // the calculator's own zero rules
            Wide num = a.digits, den = 1;
            int shift = a.places;  // the exact result is num / den / 10^shift
            if (op == '*') {
                num *= b.digits;
                shift += b.places;
            } else {
                num *= tenTo(b.places);
                den = b.digits < 0 ? -b.digits : b.digits;
                if (b.digits < 0) num = -num;
            }
            Wide digits = 0;
            int places = 0;
            if (!roundedToSeven(num, den, digits, places)) {
                ++skipped;
                continue;
            }
            places += shift;
            if (places < 0 || places > 13) continue;  // no fixed notation: ERROR either way
            expected = decimalText(digits, places);
        }
        ++checked[which];
        ASSERT_EQ(shownText(compute(x, op, y), decimals), expected) << a.text << ' ' << op << ' ' << b.text;
    }
    std::printf("checked + %d, - %d, * %d, / %d exactly; %d near a rounding boundary left out; %d sums beyond "
                "2^21 units off within the binary precision\n",
                checked[0], checked[1], checked[2], checked[3], skipped, wide);
}

}  // namespace
