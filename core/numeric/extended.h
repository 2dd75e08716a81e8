#pragma once

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vorn {

// Extended: a real with a 64-bit mantissa, rounded to nearest-even after every
// operation, the precision of the x87's extended format. The random source and the
// generator carry their intermediates in it, so that a seed and a design give the same
// bits wherever the program runs.
//
// Two implementations with the same results:
// - X87Extended, the hardware's own `long double` (x86-64 with GCC or Clang and the GNU
//   C library), whose logarithm alone comes from the portable code;
// - PortableExtended, on 64-bit integers, for every other machine and for builds with
//   VORN_PORTABLE_FLOAT, which forces it.
// Both are always declared where they can be built, so that tests compare them.
//
// The operations: + - * / (correctly rounded), Sqrt (correctly rounded), Log (ln 2
// rounded to 64 bits, as FLDLN2 loads it, times the binary logarithm, rounded once: what
// the x87's FYL2X computes, without its last-bit errors),
// comparisons, exact conversion from double, rounding to double.

// ---- Portable ------------------------------------------------------------------------

class PortableExtended {
public:
    enum class Kind : std::uint8_t { Finite, Infinite, NaN };
    // GCC's and Clang's 128-bit integer (ISO C++ has none): every exact product of two
    // 64-bit mantissas fits.
    __extension__ typedef unsigned __int128 Uint128;

    constexpr PortableExtended() = default;  // +0
    // Exact; implicit, as a double widens. Normal doubles inline.
    PortableExtended(double x) : PortableExtended(FromDouble(x)) {}
    // Rounds once to the nearest double, ties to even; overflows to infinity.
    explicit operator double() const {
        const int top = Exponent() + 63;  // the power of two of the leading bit
        if (IsOrdinary() && top >= -1022 && top < 1023) [[likely]]
            return NormalToDouble(Negative(), Exponent(), mantissa_);
        return UnusualToDouble(*this);
    }

    // The double nearest (-1)^negative * mantissa * 2^exponent, ties to even, for a
    // mantissa with its top bit set and a value in the range of normal doubles (its
    // leading bit's power of two, exponent + 63, from -1022 to 1022).
    static double NormalToDouble(bool negative, int exponent, std::uint64_t mantissa) {
        // Up by one when the 11 dropped bits exceed half, or equal it with the kept part
        // odd; a carry to 2^53 moves into the exponent field, as it should.
        const std::uint64_t kept = mantissa >> 11;
        const std::uint64_t up = ((mantissa & 0x7ff) + (kept & 1) + 0x3ff) >> 11;
        const std::uint64_t bits = (static_cast<std::uint64_t>(negative) << 63) +
                                   (static_cast<std::uint64_t>(exponent + 63 + 1023) << 52) +
                                   (kept + up - (std::uint64_t{1} << 52));
        return std::bit_cast<double>(bits);
    }

    // The value (-1)^negative * mantissa * 2^exponent; a finite non-zero mantissa has
    // its top bit set, zero has mantissa 0. The exponent is not bounded to the x87's
    // range: values made from doubles by a few operations stay far inside it.
    static PortableExtended FromParts(bool negative, int exponent, std::uint64_t mantissa) {
        return PortableExtended(mantissa, Head(negative, mantissa == 0 ? 0 : exponent, Kind::Finite));
    }
    static PortableExtended Infinity(bool negative);
    static PortableExtended NotANumber();

    [[nodiscard]] bool Negative() const { return (head_ & 1) != 0; }
    [[nodiscard]] int Exponent() const { return static_cast<int>(head_ >> 3); }
    [[nodiscard]] std::uint64_t Mantissa() const { return mantissa_; }
    [[nodiscard]] Kind Class() const { return static_cast<Kind>((head_ >> 1) & 3); }

    PortableExtended operator-() const { return PortableExtended(mantissa_, head_ ^ 1); }
    // Sums and products of finite non-zero values are inline (always: out of line, their
    // operands would pass through memory) and free of branches on the data's signs and
    // rounding: the correlation step of the generator does two million of each on a
    // full design, with operands whose signs are random.
    [[gnu::always_inline]] friend PortableExtended operator+(const PortableExtended& a, const PortableExtended& b) {
        if (BothOrdinary(a, b)) [[likely]]
            return AddOrdinary(a, b, static_cast<std::uint64_t>(b.head_) & 1);
        return AddSpecial(a, b);
    }
    [[gnu::always_inline]] friend PortableExtended operator-(const PortableExtended& a, const PortableExtended& b) {
        if (BothOrdinary(a, b)) [[likely]]
            return AddOrdinary(a, b, (static_cast<std::uint64_t>(b.head_) & 1) ^ 1);
        return AddSpecial(a, -b);
    }
    [[gnu::always_inline]] friend PortableExtended operator*(const PortableExtended& a, const PortableExtended& b) {
        if (BothOrdinary(a, b)) [[likely]] {
            // The product lies in [2^126, 2^128): shifted up by one when bit 127 is clear,
            // its top 64 bits are the mantissa and the low 64 bits decide the rounding.
            const Uint128 product = static_cast<Uint128>(a.mantissa_) * b.mantissa_;
            const auto high = static_cast<std::uint64_t>(product >> 64);
            const auto low = static_cast<std::uint64_t>(product);
            const auto clear = (high >> 63) ^ 1;
            return RoundTop(static_cast<std::uint64_t>(a.head_ ^ b.head_) & 1, (high << clear) | ((low >> 63) & clear),
                            low << clear, (a.head_ >> 3) + (b.head_ >> 3) + 64 - static_cast<std::int64_t>(clear));
        }
        return MultiplySpecial(a, b);
    }
    // Inline for finite non-zero operands. The rounding stays a branch: a branch-free
    // choice after the division measured slower on an AMD EPYC than the predicted one.
    [[gnu::always_inline]] friend PortableExtended operator/(const PortableExtended& a, const PortableExtended& b) {
        if (BothOrdinary(a, b)) [[likely]] {
            // The quotient of a's mantissa times 2^63 (when it is at least b's) or 2^64
            // lies in [2^63, 2^64); with its remainder it decides the rounding exactly:
            // up when the remainder exceeds the divisor's other part, or equals it with
            // the quotient odd. A carry out of the word leaves 2^64, which is 2^63 one place up.
            const bool whole = a.mantissa_ >= b.mantissa_;
            std::uint64_t rest = 0;
            std::uint64_t quotient =
                DivideWide(whole ? a.mantissa_ >> 1 : a.mantissa_, whole ? a.mantissa_ << 63 : 0, b.mantissa_, rest);
            std::int64_t exponent = (a.head_ >> 3) - (b.head_ >> 3) - (whole ? 63 : 64);
            const std::uint64_t other = b.mantissa_ - rest;  // rest < divisor: no wrap
            if (rest > other || (rest == other && (quotient & 1) != 0)) {
                if (++quotient == 0) {
                    quotient = std::uint64_t{1} << 63;
                    ++exponent;
                }
            }
            return Ordinary(static_cast<std::uint64_t>(a.head_ ^ b.head_) & 1, exponent, quotient);
        }
        return DivideSpecial(a, b);
    }
    // Inline for positive finite arguments: the polar method takes a root of every pair
    // of normal deviates.
    [[gnu::always_inline]] friend PortableExtended Sqrt(const PortableExtended& a) {
        if ((a.mantissa_ >> 63) > (static_cast<std::uint64_t>(a.head_) & 1)) [[likely]] {  // ordinary, positive
            // a = N 2^(exponent - shift), N = mantissa 2^shift in [2^126, 2^128), with the
            // power of two even; the root's mantissa is sqrt N rounded to an integer, which
            // lies in [2^63, 2^64): sqrt N < 2^64 - 1/2.
            const std::int64_t exponent = a.head_ >> 3;
            const auto odd = static_cast<std::uint64_t>(exponent) & 1;
            const Uint128 n = static_cast<Uint128>(a.mantissa_) << (64 - odd);
            std::uint64_t root = SqrtEstimate(a.mantissa_, odd);
            // Exact check: root is sqrt N rounded when (root - 1/2)^2 < N < (root + 1/2)^2,
            // that is -root < N - root^2 <= root (no half exists), or in unsigned words
            // N - root^2 + root - 1 < 2 root.
            const Uint128 square = static_cast<Uint128>(root) * root;
            if (n - square + (root - 1) >= static_cast<Uint128>(root) * 2) [[unlikely]]
                root = NearestRoot(n, root);
            return Ordinary(0, (exponent - 64 + static_cast<std::int64_t>(odd)) >> 1, root);
        }
        return SqrtSpecial(a);
    }
    // For a positive finite argument; 0 gives -infinity, a negative value or NaN a NaN.
    friend PortableExtended Log(const PortableExtended& a);

    // Ordered comparison: false with a NaN, -0 equal to +0.
    friend bool operator<(const PortableExtended& a, const PortableExtended& b) {
        if (BothOrdinary(a, b)) [[likely]] {
            if (a.Negative() != b.Negative())
                return a.Negative();
            return a.Negative() ? MagnitudeLess(b, a) : MagnitudeLess(a, b);
        }
        return LessSpecial(a, b);
    }
    friend bool operator==(const PortableExtended& a, const PortableExtended& b) {
        if (BothOrdinary(a, b)) [[likely]]
            return a.head_ == b.head_ && a.mantissa_ == b.mantissa_;
        return EqualSpecial(a, b);
    }
    friend bool operator>(const PortableExtended& a, const PortableExtended& b) { return b < a; }
    friend bool operator<=(const PortableExtended& a, const PortableExtended& b) { return a < b || a == b; }
    friend bool operator>=(const PortableExtended& a, const PortableExtended& b) { return b <= a; }
    friend bool IsNaN(const PortableExtended& a) { return a.Class() == Kind::NaN; }

    // The index of the highest set bit of a non-zero value.
    static int TopBit(Uint128 x) {
        const auto high = static_cast<std::uint64_t>(x >> 64);
        if (high != 0)
            return 127 - std::countl_zero(high);
        return 63 - std::countl_zero(static_cast<std::uint64_t>(x));
    }

    // (-1)^negative * (value + a fraction below 1 if sticky) * 2^exponent, rounded to 64
    // bits, ties to even. `value` is not 0.
    static PortableExtended Round(bool negative, Uint128 value, int exponent, bool sticky = false) {
        const int top = TopBit(value);
        if (top <= 63) {
            const int shift = 63 - top;
            return FromParts(negative, exponent - shift, static_cast<std::uint64_t>(value) << shift);
        }
        int shift = top - 63;
        Uint128 kept = value >> shift;
        const Uint128 rest = value & ((Uint128{1} << shift) - 1);
        const Uint128 half = Uint128{1} << (shift - 1);
        if (rest > half || (rest == half && (sticky || (kept & 1) != 0)))
            ++kept;
        if ((kept >> 64) != 0) {
            kept >>= 1;
            ++shift;
        }
        return FromParts(negative, exponent + shift, static_cast<std::uint64_t>(kept));
    }

    // sqrt N rounded to an integer, or rarely one off, for N = mantissa 2^(64 - odd) with
    // the mantissa's top bit set and odd 0 or 1; within [2^63, 2^64). A double's root
    // of N's top 53 bits, r0 = sqrt N + e with |e| < 2^12, then one Newton step
    // r0 + (N - r0^2) / 2 r0, whose quotient is a product with 1 / sqrt y taken from
    // doubles: the step leaves e^2 / 2 r0 < 2^-40, and the doubles' roundings (five of
    // relative size 2^-53 on a step below 2^12) add less than 2^-38.6, so only a root
    // whose fraction lies within 2^-38 of one half can come out one off, and the exact
    // check in Sqrt catches it. No division waits on the remainder.
    [[gnu::always_inline]] static std::uint64_t SqrtEstimate(std::uint64_t mantissa, std::uint64_t odd) {
        // y = N 2^-126 in [1, 4), its mantissa truncated to 53 bits.
        const double y = std::bit_cast<double>(((std::uint64_t{1024} - odd) << 52) | ((mantissa << 1) >> 12));
        const double root = std::sqrt(y);  // [1, 2): its 52 fraction bits are r0's bits 62..11
        // 2^-48 / root for the step below, without waiting on root for a division.
        const double scale = root * (0x1p-48 / y);
        const std::uint64_t r0 = (std::bit_cast<std::uint64_t>(root) << 11) | (std::uint64_t{1} << 63);
        // N - r0^2, below 2^77 in magnitude: its bits 16 to 79 as a signed word.
        const Uint128 residual = (static_cast<Uint128>(mantissa) << (64 - odd)) - static_cast<Uint128>(r0) * r0;
        const auto top = static_cast<std::int64_t>(static_cast<std::uint64_t>(residual >> 16));
        // The step (N - r0^2) / 2 r0, below 2^12 in magnitude, rounded to an integer by
        // the addition of 1.5 * 2^52, whose sum has unit spacing.
        const double sum = static_cast<double>(top) * scale + 0x1.8p52;
        const std::int64_t step = std::bit_cast<std::int64_t>(sum) - std::bit_cast<std::int64_t>(0x1.8p52);
        // Never past 2^64 - 1: the all-ones mantissa with an even exponent has its root
        // just below 2^64 - 1/2.
        const auto room = static_cast<std::int64_t>(~r0);
        return r0 + static_cast<std::uint64_t>(step < room ? step : room);
    }
    // sqrt n rounded to an integer for n in [2^126, 2^128), from any estimate in
    // [2^63, 2^64) by steps of one.
    static std::uint64_t NearestRoot(Uint128 n, std::uint64_t estimate);

private:
    // The sign, the kind and the exponent share one word, (exponent << 3) | (kind << 1) |
    // negative, so that a value is two words that stay in registers through the inline
    // operations and across the calls to their rare cases.
    static constexpr std::int64_t Head(bool negative, std::int64_t exponent, Kind kind) {
        return static_cast<std::int64_t>(static_cast<std::uint64_t>(exponent) << 3) |
               (static_cast<std::int64_t>(kind) << 1) | static_cast<std::int64_t>(negative);
    }
    constexpr PortableExtended(std::uint64_t mantissa, std::int64_t head) : mantissa_(mantissa), head_(head) {}
    // A finite non-zero value from its sign (0 or 1), exponent and normalised mantissa.
    static PortableExtended Ordinary(std::uint64_t negative, std::int64_t exponent, std::uint64_t mantissa) {
        return PortableExtended(mantissa,
                                static_cast<std::int64_t>((static_cast<std::uint64_t>(exponent) << 3) | negative));
    }

    // Built in registers: a constructor assigning to *this on its rare path would keep
    // every converted operand in memory.
    static PortableExtended FromDouble(double x) {
        const auto bits = std::bit_cast<std::uint64_t>(x);
        const auto biased = static_cast<std::int64_t>((bits >> 52) & 0x7ff);
        if (static_cast<std::uint64_t>(biased - 1) < 0x7fe) [[likely]]  // normal: the implicit bit is 1
            return Ordinary(bits >> 63, biased - 1075 - 11, (bits << 11) | (std::uint64_t{1} << 63));
        return FromUnusualDouble(x);
    }

    // Finite and not zero. Infinities and NaNs keep mantissa 0, and a finite non-zero
    // mantissa has its top bit set, so the top bit alone tells.
    [[nodiscard]] bool IsOrdinary() const { return (mantissa_ >> 63) != 0; }
    static bool BothOrdinary(const PortableExtended& a, const PortableExtended& b) {
        return ((a.mantissa_ & b.mantissa_) >> 63) != 0;
    }
    // Bitwise, not short-circuit: the operands' order is random in the generator. The
    // heads of ordinary values order as their exponents where those differ.
    static bool MagnitudeLess(const PortableExtended& a, const PortableExtended& b) {
        const std::int64_t a_exponent = a.head_ >> 3;
        const std::int64_t b_exponent = b.head_ >> 3;
        return (a_exponent < b_exponent) | ((a_exponent == b_exponent) & (a.mantissa_ < b.mantissa_));
    }

    // (-1)^negative * (high * 2^64 + low) * 2^(exponent - 64) for a high word with its
    // top bit set, rounded to 64 bits, ties to even: up by one when the low word exceeds
    // 2^63, or equals it with the high word odd. A carry out of the high word leaves
    // 2^64, which is 2^63 one place up.
    static PortableExtended RoundTop(std::uint64_t negative, std::uint64_t high, std::uint64_t low,
                                     std::int64_t exponent) {
        constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;
        const auto up = static_cast<std::uint64_t>((low > kHalf) | ((low == kHalf) & ((high & 1) != 0)));
        const std::uint64_t rounded = high + up;
        const auto carry = static_cast<std::uint64_t>(rounded == 0);
        return Ordinary(negative, exponent + static_cast<std::int64_t>(carry), rounded | (carry << 63));
    }

    // a + b with b's sign taken as b_negative (0 or 1), both finite and non-zero.
    // Exponents at most 63 apart (the usual case) give the exact sum or difference in two
    // words: the larger magnitude's mantissa at bits 63..126, the smaller one's below it,
    // a difference added as its two's complement. Further apart, AddDistant jams the bits
    // the smaller one loses. Written on 64-bit words, which compilers keep in registers
    // better than 128-bit shifts. Always inline: called out of line, its operands would
    // pass through memory.
    [[gnu::always_inline]] static PortableExtended AddOrdinary(const PortableExtended& a, const PortableExtended& b,
                                                               std::uint64_t b_negative) {
        // The operands' fields are chosen with masks: compilers turn conditional
        // choices into branches, which the operands' random order defeats.
        const auto swap = std::uint64_t{0} - static_cast<std::uint64_t>(MagnitudeLess(a, b));
        const std::uint64_t mantissa_flip = (a.mantissa_ ^ b.mantissa_) & swap;
        const std::uint64_t big_mantissa = a.mantissa_ ^ mantissa_flip;
        const std::uint64_t small_mantissa = b.mantissa_ ^ mantissa_flip;
        const std::uint64_t a_negative = static_cast<std::uint64_t>(a.head_) & 1;
        const std::int64_t exponent_flip = ((a.head_ ^ b.head_) >> 3) & static_cast<std::int64_t>(swap);
        const std::int64_t big_exponent = (a.head_ >> 3) ^ exponent_flip;
        const std::int64_t small_exponent = (b.head_ >> 3) ^ exponent_flip;
        const std::uint64_t big_negative = a_negative ^ ((a_negative ^ b_negative) & swap);
        const std::uint64_t subtract = a_negative ^ b_negative;
        const std::int64_t distance = big_exponent - small_exponent;
        if (distance > 63) [[unlikely]]
            return AddDistant(Ordinary(big_negative, big_exponent, big_mantissa),
                              Ordinary(big_negative ^ subtract, small_exponent, small_mantissa), big_negative != 0,
                              subtract != 0);
        // small << (63 - distance) and its negation when subtracting (mask all ones).
        const auto shift = static_cast<int>(distance);
        const std::uint64_t mask = std::uint64_t{0} - subtract;
        const std::uint64_t small_high = ((small_mantissa >> 1) >> shift) ^ mask;
        const std::uint64_t small_low = (small_mantissa << (63 - shift)) ^ mask;
        const std::uint64_t negated_low = small_low + subtract;
        const std::uint64_t carry_in = static_cast<std::uint64_t>(negated_low < small_low);
        const std::uint64_t big_low = big_mantissa << 63;
        std::uint64_t low = big_low + negated_low;
        std::uint64_t high = (big_mantissa >> 1) + small_high + carry_in + static_cast<std::uint64_t>(low < big_low);
        std::int64_t exponent = big_exponent + 1;
        if (high == 0) [[unlikely]] {  // cancellation of 64 bits or more; the difference is exact
            if (low == 0)
                return PortableExtended();
            high = low;
            low = 0;
            exponent -= 64;
        }
        const int zeros = std::countl_zero(high);
        high = (high << zeros) | ((low >> 1) >> (63 - zeros));
        low <<= zeros;
        return RoundTop(big_negative, high, low, exponent - zeros);
    }
    static PortableExtended AddDistant(PortableExtended big, PortableExtended small, bool negative, bool subtract);
    static PortableExtended FromUnusualDouble(double x);
    // By value: a member call would need the object's address and keep every operand
    // of the inline operations in memory.
    static double UnusualToDouble(PortableExtended x);
    static PortableExtended AddSpecial(PortableExtended a, PortableExtended b);
    static PortableExtended MultiplySpecial(PortableExtended a, PortableExtended b);
    static PortableExtended DivideSpecial(PortableExtended a, PortableExtended b);
    static PortableExtended SqrtSpecial(PortableExtended a);

    // (high * 2^64 + low) / divisor for high < divisor: the quotient fits in 64 bits, and
    // the remainder is returned in rest. The x86-64's DIV does it in one instruction;
    // elsewhere the compiler's 128-bit division.
    [[gnu::always_inline]] static std::uint64_t DivideWide(std::uint64_t high, std::uint64_t low, std::uint64_t divisor,
                                                           std::uint64_t& rest) {
#if defined(__x86_64__)
        std::uint64_t quotient = 0;
        __asm__("divq %[divisor]" : "=a"(quotient), "=d"(rest) : [divisor] "rm"(divisor), "a"(low), "d"(high));
        return quotient;
#else
        const Uint128 numerator = (static_cast<Uint128>(high) << 64) | low;
        rest = static_cast<std::uint64_t>(numerator % divisor);
        return static_cast<std::uint64_t>(numerator / divisor);
#endif
    }
    static bool LessSpecial(PortableExtended a, PortableExtended b);
    static bool EqualSpecial(PortableExtended a, PortableExtended b);

    std::uint64_t mantissa_ = 0;
    std::int64_t head_ = 0;
};

// Log's value by its long series alone, which Log asks where its quicker series cannot
// tell the rounding; declared for the tests that compare the two.
PortableExtended LogBySeries(const PortableExtended& a);

// The quick series' value of ln 2_64 * log2 a times 2^110, before Log rounds it, for the
// tests that bound its error; `used` is false for the arguments that go to the long
// series from the start (not positive and finite, powers of two, within 2^-17 of 1).
struct LogFixedPoint {
    bool used = false;
    bool negative = false;
    PortableExtended::Uint128 magnitude = 0;
};
LogFixedPoint QuickLogFixedPoint(const PortableExtended& a);

// ---- x87 -----------------------------------------------------------------------------

#if defined(__GNUC__) && defined(__x86_64__) && defined(__GLIBC__)
#define VORN_HAVE_X87_EXTENDED 1

class X87Extended {
public:
    constexpr X87Extended() = default;
    constexpr X87Extended(double x) : value_(x) {}
    constexpr explicit X87Extended(long double x) : value_(x) {}
    constexpr explicit operator double() const { return static_cast<double>(value_); }
    [[nodiscard]] constexpr long double Raw() const { return value_; }

    constexpr X87Extended operator-() const { return X87Extended(-value_); }
    friend constexpr X87Extended operator+(X87Extended a, X87Extended b) { return X87Extended(a.value_ + b.value_); }
    friend constexpr X87Extended operator-(X87Extended a, X87Extended b) { return X87Extended(a.value_ - b.value_); }
    friend constexpr X87Extended operator*(X87Extended a, X87Extended b) { return X87Extended(a.value_ * b.value_); }
    friend constexpr X87Extended operator/(X87Extended a, X87Extended b) { return X87Extended(a.value_ / b.value_); }
    friend X87Extended Sqrt(X87Extended a) { return X87Extended(std::sqrt(a.value_)); }
    friend X87Extended Log(X87Extended a);

    friend constexpr bool operator<(X87Extended a, X87Extended b) { return a.value_ < b.value_; }
    friend constexpr bool operator>(X87Extended a, X87Extended b) { return a.value_ > b.value_; }
    friend constexpr bool operator<=(X87Extended a, X87Extended b) { return a.value_ <= b.value_; }
    friend constexpr bool operator>=(X87Extended a, X87Extended b) { return a.value_ >= b.value_; }
    friend constexpr bool operator==(X87Extended a, X87Extended b) { return a.value_ == b.value_; }
    friend bool IsNaN(X87Extended a) { return std::isnan(a.value_); }

private:
    long double value_ = 0.0L;
};

// The exact conversions between the two, bit for bit.
PortableExtended ToPortable(X87Extended a);
X87Extended FromUnusualPortable(const PortableExtended& a);
inline X87Extended FromPortable(const PortableExtended& a) {
    const int biased = a.Exponent() + 63 + 16383;
    if (a.Class() == PortableExtended::Kind::Finite && a.Mantissa() != 0 && biased >= 1 && biased <= 0x7ffe)
        [[likely]] {
        // A normal x87 value: its ten bytes straight from the fields.
        const auto top = static_cast<std::uint16_t>(biased | (a.Negative() ? 0x8000 : 0));
        unsigned char bytes[sizeof(long double)] = {};
        const std::uint64_t mantissa = a.Mantissa();
        std::memcpy(bytes, &mantissa, sizeof mantissa);
        std::memcpy(bytes + 8, &top, sizeof top);
        long double value = 0.0L;
        std::memcpy(&value, bytes, sizeof value);
        return X87Extended(value);
    }
    return FromUnusualPortable(a);
}

// The logarithm is the portable one on the x87 too: FYL2X is not correctly rounded
// (on an AMD EPYC some 2.7% of its results for arguments in (0, 1) lie one unit in the
// last place from ln 2_64 * log2 x rounded once), and its errors differ between
// processors, so data would depend on the machine.
inline X87Extended Log(X87Extended a) { return FromPortable(Log(ToPortable(a))); }

// Log(X87Extended(x)) for a double x, bit for bit, by a shorter way than through the
// portable value wherever the quick series decides the rounding; and the same for
// count doubles at once, into out.
X87Extended X87LogOfDouble(double x);
void X87LogsOfDoubles(const double* x, X87Extended* out, std::size_t count);

// The hardware logarithm as the GNU C library's logl computes it on x86-64 (FYL2X, or
// FYL2XP1 on x - 1 when |x - 1| is at most the double 0.29), for tests that measure
// how often it differs from Log.
X87Extended HardwareLog(X87Extended a);
#endif

#if defined(VORN_HAVE_X87_EXTENDED) && !defined(VORN_PORTABLE_FLOAT)
using Extended = X87Extended;
#else
using Extended = PortableExtended;
#endif

// Log(Extended(x)) for a double x: the portable logarithm takes the double as it is.
inline Extended LogOfDouble(double x) {
#if defined(VORN_HAVE_X87_EXTENDED) && !defined(VORN_PORTABLE_FLOAT)
    return X87LogOfDouble(x);
#else
    return Log(PortableExtended(x));
#endif
}

// LogOfDouble of x[0] to x[count - 1], into out.
inline void LogsOfDoubles(const double* x, Extended* out, std::size_t count) {
#if defined(VORN_HAVE_X87_EXTENDED) && !defined(VORN_PORTABLE_FLOAT)
    X87LogsOfDoubles(x, out, count);
#else
    for (std::size_t i = 0; i < count; ++i)
        out[i] = LogOfDouble(x[i]);
#endif
}

}  // namespace vorn
