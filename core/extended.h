#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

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
    // Exact; implicit, as a double widens. Normal doubles and zeros inline.
    PortableExtended(double x) {
        const auto bits = std::bit_cast<std::uint64_t>(x);
        const auto biased = static_cast<int>((bits >> 52) & 0x7ff);
        negative_ = (bits >> 63) != 0;
        if (biased != 0 && biased != 0x7ff) [[likely]] {
            mantissa_ = ((bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52)) << 11;
            exponent_ = biased - 1075 - 11;
        } else if ((bits << 1) != 0) {
            *this = FromUnusualDouble(x);
        }
    }
    // Rounds once to the nearest double, ties to even; overflows to infinity.
    explicit operator double() const {
        const int top = exponent_ + 63;  // the power of two of the leading bit
        if (IsOrdinary() && top >= -1022 && top < 1023) [[likely]] {
            // Up by one when the 11 dropped bits exceed half, or equal it with the kept
            // part odd; a carry to 2^53 moves into the exponent field, as it should.
            const std::uint64_t kept = mantissa_ >> 11;
            const std::uint64_t up = ((mantissa_ & 0x7ff) + (kept & 1) + 0x3ff) >> 11;
            const std::uint64_t bits = (static_cast<std::uint64_t>(negative_) << 63) +
                                       (static_cast<std::uint64_t>(top + 1023) << 52) +
                                       (kept + up - (std::uint64_t{1} << 52));
            return std::bit_cast<double>(bits);
        }
        return UnusualToDouble();
    }

    // The value (-1)^negative * mantissa * 2^exponent; a finite non-zero mantissa has
    // its top bit set, zero has mantissa 0. The exponent is not bounded to the x87's
    // range: values made from doubles by a few operations stay far inside it.
    static PortableExtended FromParts(bool negative, int exponent, std::uint64_t mantissa) {
        PortableExtended x;
        x.negative_ = negative;
        x.exponent_ = mantissa == 0 ? 0 : exponent;
        x.mantissa_ = mantissa;
        return x;
    }
    static PortableExtended Infinity(bool negative);
    static PortableExtended NotANumber();

    [[nodiscard]] bool Negative() const { return negative_; }
    [[nodiscard]] int Exponent() const { return exponent_; }
    [[nodiscard]] std::uint64_t Mantissa() const { return mantissa_; }
    [[nodiscard]] Kind Class() const { return kind_; }

    PortableExtended operator-() const {
        PortableExtended x = *this;
        x.negative_ = !x.negative_;
        return x;
    }
    // Sums and products of finite non-zero values are inline and free of branches on
    // the data's signs and rounding: the correlation step of the generator does two
    // million of each on a full design, with operands whose signs are random.
    friend PortableExtended operator+(const PortableExtended& a, const PortableExtended& b) {
        if (BothOrdinary(a, b)) [[likely]]
            return AddOrdinary(a, b, b.negative_);
        return AddSpecial(a, b);
    }
    friend PortableExtended operator-(const PortableExtended& a, const PortableExtended& b) {
        if (BothOrdinary(a, b)) [[likely]]
            return AddOrdinary(a, b, !b.negative_);
        return AddSpecial(a, -b);
    }
    friend PortableExtended operator*(const PortableExtended& a, const PortableExtended& b) {
        if (BothOrdinary(a, b)) [[likely]] {
            // The product lies in [2^126, 2^128): shifted up by one when bit 127 is clear,
            // its top 64 bits are the mantissa and the low 64 bits decide the rounding.
            Uint128 product = static_cast<Uint128>(a.mantissa_) * b.mantissa_;
            const auto clear = static_cast<int>((product >> 127) ^ 1);
            product <<= clear;
            return RoundTop(a.negative_ != b.negative_, product, a.exponent_ + b.exponent_ + 64 - clear);
        }
        return MultiplySpecial(a, b);
    }
    friend PortableExtended operator/(const PortableExtended& a, const PortableExtended& b);
    friend PortableExtended Sqrt(const PortableExtended& a);
    // For a positive finite argument; 0 gives -infinity, a negative value or NaN a NaN.
    friend PortableExtended Log(const PortableExtended& a);

    // Ordered comparison: false with a NaN, -0 equal to +0.
    friend bool operator<(const PortableExtended& a, const PortableExtended& b) {
        if (BothOrdinary(a, b)) [[likely]] {
            if (a.negative_ != b.negative_)
                return a.negative_;
            return a.negative_ ? MagnitudeLess(b, a) : MagnitudeLess(a, b);
        }
        return LessSpecial(a, b);
    }
    friend bool operator==(const PortableExtended& a, const PortableExtended& b) {
        if (BothOrdinary(a, b)) [[likely]]
            return a.negative_ == b.negative_ && a.exponent_ == b.exponent_ && a.mantissa_ == b.mantissa_;
        return EqualSpecial(a, b);
    }
    friend bool operator>(const PortableExtended& a, const PortableExtended& b) { return b < a; }
    friend bool operator<=(const PortableExtended& a, const PortableExtended& b) { return a < b || a == b; }
    friend bool operator>=(const PortableExtended& a, const PortableExtended& b) { return b <= a; }
    friend bool IsNaN(const PortableExtended& a) { return a.kind_ == Kind::NaN; }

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

private:
    // Finite and not zero. Infinities and NaNs keep mantissa 0, and a finite non-zero
    // mantissa has its top bit set, so the top bit alone tells.
    [[nodiscard]] bool IsOrdinary() const { return (mantissa_ >> 63) != 0; }
    static bool BothOrdinary(const PortableExtended& a, const PortableExtended& b) {
        return ((a.mantissa_ & b.mantissa_) >> 63) != 0;
    }
    static bool MagnitudeLess(const PortableExtended& a, const PortableExtended& b) {
        return a.exponent_ < b.exponent_ || (a.exponent_ == b.exponent_ && a.mantissa_ < b.mantissa_);
    }

    // (-1)^negative * value * 2^(exponent - 64) for a value with bit 127 set, rounded to
    // 64 bits, ties to even. Adding 2^63 - 1 plus the last kept bit carries into the
    // kept part exactly when the low half exceeds 2^63, or equals it with the kept part
    // odd; a carry out of all 128 bits leaves 2^64, which is 2^63 one place up.
    static PortableExtended RoundTop(bool negative, Uint128 value, int exponent) {
        const auto kept_bit = static_cast<std::uint64_t>(value >> 64) & 1;
        const Uint128 rounded = value + ((std::uint64_t{1} << 63) - 1 + kept_bit);
        const auto carry = static_cast<std::uint64_t>(rounded < value);
        const auto mantissa = static_cast<std::uint64_t>(rounded >> 64) | (carry << 63);
        return FromParts(negative, exponent + static_cast<int>(carry), mantissa);
    }

    // a + b with b's sign taken as b_negative, both finite and non-zero. Exponents at
    // most 63 apart (the usual case) give the exact sum or difference in 128 bits: the
    // larger magnitude's mantissa at bits 63..126, the smaller one's below it. Further
    // apart, AddDistant jams the bits the smaller one loses.
    static PortableExtended AddOrdinary(const PortableExtended& a, const PortableExtended& b, bool b_negative) {
        const bool swap = MagnitudeLess(a, b);
        const PortableExtended& big = swap ? b : a;
        const PortableExtended& small = swap ? a : b;
        const bool big_negative = swap ? b_negative : a.negative_;
        const bool subtract = a.negative_ != b_negative;
        const int distance = big.exponent_ - small.exponent_;
        if (distance > 63) [[unlikely]]
            return AddDistant(big, small, big_negative, subtract);
        const Uint128 big_part = static_cast<Uint128>(big.mantissa_) << 63;
        const Uint128 small_part = static_cast<Uint128>(small.mantissa_) << (63 - distance);
        // The difference's two's complement when subtracting: mask is all ones then.
        const Uint128 mask = -static_cast<Uint128>(subtract);
        const Uint128 sum = big_part + ((small_part ^ mask) - mask);
        if (sum == 0)
            return PortableExtended();
        const int top = TopBit(sum);
        return RoundTop(big_negative, sum << (127 - top), big.exponent_ + top - 126);
    }
    static PortableExtended AddDistant(const PortableExtended& big, const PortableExtended& small, bool negative,
                                       bool subtract);
    static PortableExtended FromUnusualDouble(double x);
    void SetFromDouble(double x);
    [[nodiscard]] double UnusualToDouble() const;
    static PortableExtended AddSpecial(const PortableExtended& a, const PortableExtended& b);
    static PortableExtended MultiplySpecial(const PortableExtended& a, const PortableExtended& b);
    static bool LessSpecial(const PortableExtended& a, const PortableExtended& b);
    static bool EqualSpecial(const PortableExtended& a, const PortableExtended& b);

    std::uint64_t mantissa_ = 0;
    int exponent_ = 0;
    bool negative_ = false;
    Kind kind_ = Kind::Finite;
};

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
X87Extended FromPortable(const PortableExtended& a);

// The logarithm is the portable one on the x87 too: FYL2X is not correctly rounded
// (on an AMD EPYC some 2.7% of its results for arguments in (0, 1) lie one unit in the
// last place from ln 2_64 * log2 x rounded once), and its errors differ between
// processors, so data would depend on the machine.
inline X87Extended Log(X87Extended a) { return FromPortable(Log(ToPortable(a))); }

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

}  // namespace vorn
