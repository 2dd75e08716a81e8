#pragma once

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

    constexpr PortableExtended() = default;  // +0
    PortableExtended(double x);               // exact; implicit, as a double widens
    // Rounds once to the nearest double, ties to even; overflows to infinity.
    explicit operator double() const;

    // The value (-1)^negative * mantissa * 2^exponent; a finite non-zero mantissa has
    // its top bit set, zero has mantissa 0. The exponent is not bounded to the x87's
    // range: values made from doubles by a few operations stay far inside it.
    static PortableExtended FromParts(bool negative, int exponent, std::uint64_t mantissa);
    static PortableExtended Infinity(bool negative);
    static PortableExtended NotANumber();

    [[nodiscard]] bool Negative() const { return negative_; }
    [[nodiscard]] int Exponent() const { return exponent_; }
    [[nodiscard]] std::uint64_t Mantissa() const { return mantissa_; }
    [[nodiscard]] Kind Class() const { return kind_; }

    PortableExtended operator-() const;
    friend PortableExtended operator+(const PortableExtended& a, const PortableExtended& b);
    friend PortableExtended operator-(const PortableExtended& a, const PortableExtended& b);
    friend PortableExtended operator*(const PortableExtended& a, const PortableExtended& b);
    friend PortableExtended operator/(const PortableExtended& a, const PortableExtended& b);
    friend PortableExtended Sqrt(const PortableExtended& a);
    // For a positive finite argument; 0 gives -infinity, a negative value or NaN a NaN.
    friend PortableExtended Log(const PortableExtended& a);

    // Ordered comparison: false with a NaN, -0 equal to +0.
    friend bool operator<(const PortableExtended& a, const PortableExtended& b);
    friend bool operator==(const PortableExtended& a, const PortableExtended& b);
    friend bool operator>(const PortableExtended& a, const PortableExtended& b) { return b < a; }
    friend bool operator<=(const PortableExtended& a, const PortableExtended& b) { return a < b || a == b; }
    friend bool operator>=(const PortableExtended& a, const PortableExtended& b) { return b <= a; }
    friend bool IsNaN(const PortableExtended& a) { return a.kind_ == Kind::NaN; }

private:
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
