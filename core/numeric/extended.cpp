#include "numeric/extended.h"

#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <utility>

namespace vorn {

namespace {

// GCC's and Clang's 128-bit integers (ISO C++ has none): every exact product and
// quotient of two 64-bit mantissas fits.
using Uint128 = PortableExtended::Uint128;
__extension__ typedef __int128 Int128;

constexpr Int128 Int128Of(std::uint64_t high, std::uint64_t low) {
    return static_cast<Int128>((static_cast<Uint128>(high) << 64) | low);
}

struct LogTableEntry {
    int r;
    Int128 ln;
};

struct LogStepEntry {
    std::uint32_t q;
    Int128 ln;
};

#include "numeric/extended_log_table.inc"

using Kind = PortableExtended::Kind;

int TopBit(Uint128 x) { return PortableExtended::TopBit(x); }

PortableExtended Round(bool negative, Uint128 value, int exponent, bool sticky = false) {
    return PortableExtended::Round(negative, value, exponent, sticky);
}

PortableExtended Zero(bool negative) { return PortableExtended::FromParts(negative, 0, 0); }

bool IsZero(const PortableExtended& a) { return a.Class() == Kind::Finite && a.Mantissa() == 0; }
bool IsInfinite(const PortableExtended& a) { return a.Class() == Kind::Infinite; }

// |a| against |b|: -1, 0 or 1; zero lowest, infinity highest; no NaN.
int CompareMagnitude(const PortableExtended& a, const PortableExtended& b) {
    const bool a_inf = IsInfinite(a);
    const bool b_inf = IsInfinite(b);
    if (a_inf || b_inf)
        return a_inf == b_inf ? 0 : (a_inf ? 1 : -1);
    const bool a_zero = a.Mantissa() == 0;
    const bool b_zero = b.Mantissa() == 0;
    if (a_zero || b_zero)
        return a_zero == b_zero ? 0 : (a_zero ? -1 : 1);
    if (a.Exponent() != b.Exponent())
        return a.Exponent() < b.Exponent() ? -1 : 1;
    if (a.Mantissa() != b.Mantissa())
        return a.Mantissa() < b.Mantissa() ? -1 : 1;
    return 0;
}

// The high 128 bits of the 256-bit product.
[[gnu::always_inline]] inline Uint128 MulHigh(Uint128 a, Uint128 b, Uint128* low = nullptr) {
    const auto a0 = static_cast<std::uint64_t>(a);
    const auto a1 = static_cast<std::uint64_t>(a >> 64);
    const auto b0 = static_cast<std::uint64_t>(b);
    const auto b1 = static_cast<std::uint64_t>(b >> 64);
    const Uint128 p00 = static_cast<Uint128>(a0) * b0;
    const Uint128 p01 = static_cast<Uint128>(a0) * b1;
    const Uint128 p10 = static_cast<Uint128>(a1) * b0;
    const Uint128 p11 = static_cast<Uint128>(a1) * b1;
    const Uint128 middle = (p00 >> 64) + static_cast<std::uint64_t>(p01) + static_cast<std::uint64_t>(p10);
    if (low != nullptr)
        *low = (middle << 64) | static_cast<std::uint64_t>(p00);
    return p11 + (p01 >> 64) + (p10 >> 64) + (middle >> 64);
}

Uint128 Magnitude(Int128 a) { return a < 0 ? static_cast<Uint128>(-a) : static_cast<Uint128>(a); }

// The signed product's high 128 bits, truncated toward zero: for fixed-point numbers
// with f and g fraction bits, a result with f + g - 128.
Int128 MulHighSigned(Int128 a, Int128 b) {
    const auto high = static_cast<Int128>(MulHigh(Magnitude(a), Magnitude(b)));
    return (a < 0) != (b < 0) ? -high : high;
}

// 1/(n + 1) with 126 fraction bits, the coefficients of ln(1 + z)/z.
constexpr int kSeriesTerms = 14;
constexpr auto kInverses = [] {
    std::array<Int128, kSeriesTerms> inverses{};
    for (int n = 0; n < kSeriesTerms; ++n)
        inverses[static_cast<std::size_t>(n)] = (Int128{1} << 126) / (n + 1);
    return inverses;
}();

// sqrt(2) * 2^63 rounded up: mantissas above it have their fraction halved for the
// logarithm, which keeps the reduced argument within [1/sqrt 2, sqrt 2].
constexpr std::uint64_t kSqrt2Mantissa = 0xb504f333f9de6485u;

// a = 2^k f with f = mantissa * 2^-shift in [1/sqrt 2, sqrt 2], the table's r near 1/f,
// and z = f r - 1 exactly as z_scaled * 2^-(shift + 10).
struct LogReduction {
    int k;
    int shift;
    const LogTableEntry* entry;
    Int128 z_scaled;
};

[[gnu::always_inline]] inline LogReduction ReduceForLog(const PortableExtended& a) {
    const std::uint64_t mantissa = a.Mantissa();
    const bool halved = mantissa > kSqrt2Mantissa;
    const int shift = halved ? 64 : 63;
    const int k = a.Exponent() + 63 + (halved ? 1 : 0);
    const std::uint64_t index = ((mantissa >> (shift - 10)) + 1) >> 1;  // f * 512, rounded
    const LogTableEntry& entry = kLogTable[index - kLogTableFirst];
    const Int128 z_scaled = static_cast<Int128>(static_cast<Uint128>(mantissa) * static_cast<unsigned>(entry.r)) -
                            (Int128{1} << (shift + 10));
    return {k, shift, &entry, z_scaled};
}

// Positive, finite and not a power of two.
bool IsSeriesArgument(const PortableExtended& a) {
    return a.Class() == Kind::Finite && !a.Negative() && a.Mantissa() > (std::uint64_t{1} << 63);
}

// The rest: NaN, zero, negative and infinite arguments, and powers of two, whose
// logarithm k ln 2_64 is exact before its rounding.
PortableExtended LogOfUnusual(const PortableExtended& a) {
    if (IsNaN(a))
        return a;
    if (IsZero(a))
        return PortableExtended::Infinity(true);
    if (a.Negative())
        return PortableExtended::NotANumber();
    if (IsInfinite(a))
        return a;
    const int k = a.Exponent() + 63;
    if (k == 0)
        return Zero(false);
    const Uint128 product = static_cast<Uint128>(k < 0 ? -k : k) * kLn2Mantissa;
    return Round(k < 0, product, -64);
}

// The quick logarithm's range of k, which keeps |ln a| below 2^14; the x87's exponents
// lie within it.
constexpr int kQuickLogMaxK = 16448;

// 1/3 with 64 fraction bits, and rho - 1 with 126, below 2^61.
constexpr std::int64_t kThirdQ64 = 0x5555555555555555;
constexpr std::int64_t kRhoEpsilonQ126 = static_cast<std::int64_t>(kRhoQ126 - (Int128{1} << 126));
static_assert(kRhoEpsilonQ126 > 0 && kRhoEpsilonQ126 < (std::int64_t{1} << 61));

// Units of 2^-110 by which the quick logarithm may stand from the long series' value
// before the long series is asked (see Log).
constexpr Uint128 kLogMargin = 64;

}  // namespace

PortableExtended PortableExtended::FromUnusualDouble(double x) {
    const auto bits = std::bit_cast<std::uint64_t>(x);
    const bool negative = (bits >> 63) != 0;
    const int biased = static_cast<int>((bits >> 52) & 0x7ff);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    if (biased == 0x7ff)
        return PortableExtended(0, Head(negative, 0, fraction != 0 ? Kind::NaN : Kind::Infinite));
    if (biased == 0) {
        if (fraction == 0)
            return Zero(negative);
        const int zeros = std::countl_zero(fraction);
        return FromParts(negative, -1074 - zeros, fraction << zeros);
    }
    return FromParts(negative, biased - 1075 - 11, (fraction | (std::uint64_t{1} << 52)) << 11);
}

double PortableExtended::UnusualToDouble(PortableExtended x) {
    if (x.Class() == Kind::NaN)
        return std::numeric_limits<double>::quiet_NaN();
    const double sign = x.Negative() ? -1.0 : 1.0;
    if (x.Class() == Kind::Infinite)
        return sign * std::numeric_limits<double>::infinity();
    if (x.mantissa_ == 0)
        return sign * 0.0;
    int top = x.Exponent() + 63;  // the power of two of the leading bit
    if (top > 1023)
        return sign * std::numeric_limits<double>::infinity();
    // Bits dropped from the mantissa: 11 for a normal double, more below 2^-1022.
    const int shift = top >= -1022 ? 11 : 11 + (-1022 - top);
    std::uint64_t kept = 0;
    if (shift <= 64) {
        const Uint128 wide = x.mantissa_;
        kept = static_cast<std::uint64_t>(wide >> shift);
        const Uint128 rest = wide & ((Uint128{1} << shift) - 1);
        const Uint128 half = Uint128{1} << (shift - 1);
        if (rest > half || (rest == half && (kept & 1) != 0))
            ++kept;
    }
    std::uint64_t bits = 0;
    if (shift == 11) {
        if (kept == (std::uint64_t{1} << 53)) {
            kept >>= 1;
            ++top;
            if (top > 1023)
                return sign * std::numeric_limits<double>::infinity();
        }
        bits = (static_cast<std::uint64_t>(top + 1023) << 52) | (kept & ((std::uint64_t{1} << 52) - 1));
    } else {
        bits = kept;  // a carry into bit 52 gives the smallest normal, as it should
    }
    if (x.Negative())
        bits |= std::uint64_t{1} << 63;
    return std::bit_cast<double>(bits);
}

PortableExtended PortableExtended::Infinity(bool negative) {
    return PortableExtended(0, Head(negative, 0, Kind::Infinite));
}

PortableExtended PortableExtended::NotANumber() { return PortableExtended(0, Head(false, 0, Kind::NaN)); }

// The general sum: the larger mantissa in the high word, the smaller one shifted right
// with the bits it loses jammed into bit 0, which keeps the low word odd whenever the
// exact value lies between two integers, so that it rounds as the exact value would.
PortableExtended PortableExtended::AddDistant(PortableExtended big, PortableExtended small, bool negative,
                                              bool subtract) {
    const int distance = big.Exponent() - small.Exponent();
    const std::uint64_t m = small.mantissa_;
    std::uint64_t small_high = 0;
    std::uint64_t small_low = 0;
    if (distance == 0) {
        small_high = m;
    } else if (distance < 64) {
        small_high = m >> distance;
        small_low = m << (64 - distance);
    } else if (distance == 64) {
        small_low = m;
    } else if (distance < 128) {
        small_low = (m >> (distance - 64)) | ((m << (128 - distance)) != 0 ? 1 : 0);
    } else {
        small_low = 1;
    }
    constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
    std::uint64_t high = big.mantissa_;
    std::uint64_t low = 0;
    int exponent = big.Exponent();
    if (!subtract) {
        low = small_low;
        high += small_high;
        if (high < small_high) {  // a carry out of the top: one place to the right
            low = (low >> 1) | (high << 63) | (low & 1);
            high = (high >> 1) | kTop;
            ++exponent;
        }
    } else {
        low = std::uint64_t{0} - small_low;
        high -= small_high + (small_low != 0 ? 1 : 0);
        if (high == 0 && low == 0)
            return PortableExtended();
        if (high == 0) {
            high = low;
            low = 0;
            exponent -= 64;
        }
        const int zeros = std::countl_zero(high);
        if (zeros != 0) {
            high = (high << zeros) | (low >> (64 - zeros));
            low <<= zeros;
            exponent -= zeros;
        }
    }
    if (low > kTop || (low == kTop && (high & 1) != 0)) {
        if (++high == 0) {
            high = kTop;
            ++exponent;
        }
    }
    return FromParts(negative, exponent, high);
}

PortableExtended PortableExtended::MultiplySpecial(PortableExtended a, PortableExtended b) {
    const bool negative = a.Negative() != b.Negative();
    if (IsNaN(a) || IsNaN(b))
        return PortableExtended::NotANumber();
    if (IsInfinite(a) || IsInfinite(b)) {
        if (IsZero(a) || IsZero(b))
            return PortableExtended::NotANumber();
        return PortableExtended::Infinity(negative);
    }
    return Zero(negative);
}

PortableExtended PortableExtended::AddSpecial(PortableExtended a, PortableExtended b) {
    if (IsNaN(a) || IsNaN(b))
        return PortableExtended::NotANumber();
    if (IsInfinite(a) || IsInfinite(b)) {
        if (IsInfinite(a) && IsInfinite(b) && a.Negative() != b.Negative())
            return PortableExtended::NotANumber();
        return IsInfinite(a) ? a : b;
    }
    if (IsZero(a) && IsZero(b))
        return Zero(a.Negative() && b.Negative());
    return IsZero(a) ? b : a;
}

// At least one operand zero, infinite or NaN.
PortableExtended PortableExtended::DivideSpecial(PortableExtended a, PortableExtended b) {
    const bool negative = a.Negative() != b.Negative();
    if (IsNaN(a) || IsNaN(b))
        return PortableExtended::NotANumber();
    if (IsInfinite(a))
        return IsInfinite(b) ? PortableExtended::NotANumber() : PortableExtended::Infinity(negative);
    if (IsInfinite(b))
        return Zero(negative);
    if (IsZero(b))
        return IsZero(a) ? PortableExtended::NotANumber() : PortableExtended::Infinity(negative);
    return Zero(negative);  // a is zero, b finite and not
}

PortableExtended PortableExtended::SqrtSpecial(PortableExtended a) {
    if (IsNaN(a) || IsZero(a))
        return a;
    if (a.Negative())
        return PortableExtended::NotANumber();
    return a;  // +infinity
}

std::uint64_t PortableExtended::NearestRoot(Uint128 n, std::uint64_t estimate) {
    // floor(sqrt n) first, then up by one when n - root^2 exceeds root: (root + 1/2)^2 is
    // never an integer, so there is no tie.
    Uint128 root = estimate;
    while (root * root > n)
        --root;
    while (root < ~std::uint64_t{0} && (root + 1) * (root + 1) <= n)
        ++root;
    if (n - root * root > root)
        ++root;  // below 2^64: n <= (2^64 - 1)^2 + 2^64 - 1
    return static_cast<std::uint64_t>(root);
}

// ln 2_64 * log2 a rounded once, where ln 2_64 is ln 2 rounded to 64 bits. With
// a = 2^k f, f in [1/sqrt 2, sqrt 2], a table gives r near 1/f with ten significant bits,
// so that z = f r - 1 is exact and below 2^-8.9 in magnitude; then
// ln a = k ln 2 + z w(z) - ln r with w(z) = ln(1 + z)/z by its series, all in 128-bit
// fixed point, and the result is that times rho = ln 2_64 / ln 2. Close to 1 (k = 0,
// r = 1) the product z w(z) keeps its relative precision; elsewhere |ln a| is at least
// 2^-10 and 112 fraction bits leave more than 30 bits beyond the rounding.
PortableExtended LogBySeries(const PortableExtended& a) {
    if (!IsSeriesArgument(a))
        return LogOfUnusual(a);
    const LogReduction first = ReduceForLog(a);
    const LogTableEntry& entry = *first.entry;
    const int shift = first.shift;
    const Int128 z_scaled = first.z_scaled;                    // z * 2^(shift + 10), exact
    const Int128 z = z_scaled * (Int128{1} << (117 - shift));  // 127 fraction bits

    Int128 w = kInverses[kSeriesTerms - 1];
    for (int n = kSeriesTerms - 2; n >= 0; --n)
        w = kInverses[static_cast<std::size_t>(n)] - MulHighSigned(w, z) * 2;

    if (first.k == 0 && entry.r == 1024) {
        // z * w * rho from the exact z: a 256-bit product, rounded from its top bits.
        const Uint128 factor = static_cast<Uint128>(MulHighSigned(w, kRhoQ126) * 4);  // 126 fraction bits
        Uint128 low = 0;
        const Uint128 high = MulHigh(Magnitude(z_scaled), factor, &low);
        const int scale = -(shift + 10 + 126);
        if (high == 0)
            return Round(z_scaled < 0, low, scale);
        const int top = TopBit(high);
        const Uint128 window = top == 127 ? high : (high << (127 - top)) | (low >> (top + 1));
        const bool sticky = top == 127 ? low != 0 : (low << (127 - top)) != 0;
        return Round(z_scaled < 0, window, scale + top + 1, sticky);
    }
    const Int128 ln = static_cast<Int128>(first.k) * (kLn2Q127 >> 15) + (MulHighSigned(z, w) >> 13) - entry.ln;  // Q112
    const Int128 result = MulHighSigned(ln, kRhoQ126);                                                           // Q110
    if (result == 0)
        return Zero(false);
    return Round(result < 0, Magnitude(result), -110);
}

namespace {

// The quick path reduces twice: after z = f r - 1 as above, a second table gives Q near
// 2^24 / (1 + z), so that z' = (1 + z) Q 2^-24 - 1 is exact and below 2^-16.99; the
// series of ln(1 + z') then needs six terms instead of fourteen.
// Its result lies within a few units of 2^-110 of the long series' one (the same k ln 2
// and table terms, each series within 2^-120 of its logarithm), and both are far
// closer than that to the true value; where the bits beyond the 64 kept lie within
// kLogMargin units of half a unit in the last place, either could round the other way,
// and the long series decides. For arguments drawn at random that is about one in
// 2^23. Arguments within 2^-17 of 1, whose logarithm needs its relative precision, go
// to the long series as well.
[[gnu::always_inline]] inline LogFixedPoint QuickLog(const PortableExtended& a) {
    if (!IsSeriesArgument(a))
        return {};
    const LogReduction first = ReduceForLog(a);
    const int shift = first.shift;
    // j = round(z * 2^16), z = z_scaled * 2^-(shift + 10).
    const auto j = static_cast<int>((first.z_scaled + (Int128{1} << (shift - 7))) >> (shift - 6));
    if ((first.k == 0 && first.entry->r == 1024 && j == 0) || first.k > kQuickLogMaxK || first.k < -kQuickLogMaxK)
        return {};
    const LogStepEntry& step = kLogStepTable[j - kLogStepFirst];
    const Uint128 fr = static_cast<Uint128>(a.Mantissa()) * static_cast<unsigned>(first.entry->r);
    const Int128 z = (static_cast<Int128>(fr * step.q) - (Int128{1} << (shift + 34))) *
                     (Int128{1} << (93 - shift));  // z' with 127 fraction bits, exact
    // z'^2 in full: as z'^2 / 2 it is the series' second term, needed to 2^-120.
    const Uint128 z_sign = Uint128{0} - (static_cast<Uint128>(z) >> 127);
    const Uint128 z_magnitude = (static_cast<Uint128>(z) ^ z_sign) - z_sign;
    const auto z2 = static_cast<Int128>(MulHigh(z_magnitude, z_magnitude));  // Q126, below 2^92.1
    // The rest, z'^3 (1/3 - z'/4 + z'^2/5 - z'^3/6), below 2^-52, on 64-bit words: z' in
    // Q79 and z'^2 in Q96, both below 2^63.
    const auto z64 = static_cast<std::int64_t>(z >> 48);
    const auto z2_64 = static_cast<std::int64_t>(z2 >> 30);
    const auto z3_64 = static_cast<std::int64_t>((static_cast<Int128>(z2_64) * z64) >> 62);      // Q113
    const std::int64_t c = kThirdQ64 - (z64 >> 15) / 4 + (z2_64 >> 32) / 5 - (z3_64 >> 49) / 6;  // Q64
    const Int128 series = z - z2 + ((static_cast<Int128>(z3_64) * c) >> 50);                     // ln(1 + z'), Q127
    const Int128 ln =
        static_cast<Int128>(first.k) * (kLn2Q127 >> 15) + (series >> 15) - first.entry->ln - step.ln;  // Q112
    // ln * rho with rho = 1 + epsilon: epsilon's product needs only ln's top bits (|ln| is
    // below 2^14, so ln / 2^64 fits in 63 bits).
    const Int128 scaled = ln + ((static_cast<Int128>(static_cast<std::int64_t>(ln >> 64)) * kRhoEpsilonQ126) >> 62);
    const Int128 result = scaled >> 2;  // Q110, at least 2^-17.1 in magnitude
    return {true, result < 0, Magnitude(result)};
}

}  // namespace

LogFixedPoint QuickLogFixedPoint(const PortableExtended& a) { return QuickLog(a); }

PortableExtended Log(const PortableExtended& a) {
    const LogFixedPoint quick = QuickLog(a);
    if (!quick.used) [[unlikely]]
        return LogBySeries(a);
    // The quick value is at least 2^-17.1, so some 30 bits lie beyond the 64 kept; the
    // first test only keeps the shifts below defined whatever happens.
    if (quick.magnitude < (Uint128{1} << 80)) [[unlikely]]
        return LogBySeries(a);
    const int dropped = TopBit(quick.magnitude) - 63;
    const Uint128 rest = quick.magnitude & ((Uint128{1} << dropped) - 1);
    const Uint128 half = Uint128{1} << (dropped - 1);
    if ((rest > half ? rest - half : half - rest) <= kLogMargin) [[unlikely]]
        return LogBySeries(a);
    return Round(quick.negative, quick.magnitude, -110);
}

bool PortableExtended::LessSpecial(PortableExtended a, PortableExtended b) {
    if (IsNaN(a) || IsNaN(b))
        return false;
    const int sign_a = IsZero(a) ? 0 : (a.Negative() ? -1 : 1);
    const int sign_b = IsZero(b) ? 0 : (b.Negative() ? -1 : 1);
    if (sign_a != sign_b)
        return sign_a < sign_b;
    if (sign_a == 0)
        return false;
    const int magnitude = CompareMagnitude(a, b);
    return sign_a > 0 ? magnitude < 0 : magnitude > 0;
}

bool PortableExtended::EqualSpecial(PortableExtended a, PortableExtended b) {
    if (IsNaN(a) || IsNaN(b))
        return false;
    if (IsZero(a) && IsZero(b))
        return true;
    return a.Negative() == b.Negative() && CompareMagnitude(a, b) == 0;
}

#if defined(VORN_HAVE_X87_EXTENDED)

// The x87 format: a 64-bit mantissa with its leading bit, then the sign and a 15-bit
// exponent biased by 16383, in the low ten bytes.
PortableExtended ToPortable(X87Extended a) {
    const long double value = a.Raw();
    unsigned char bytes[sizeof(long double)];
    std::memcpy(bytes, &value, sizeof value);
    std::uint64_t mantissa = 0;
    std::memcpy(&mantissa, bytes, sizeof mantissa);
    std::uint16_t top = 0;
    std::memcpy(&top, bytes + 8, sizeof top);
    const bool negative = (top & 0x8000) != 0;
    const int biased = top & 0x7fff;
    if (biased == 0x7fff) {
        if ((mantissa << 1) != 0)
            return PortableExtended::NotANumber();
        return PortableExtended::Infinity(negative);
    }
    if (mantissa == 0)
        return PortableExtended::FromParts(negative, 0, 0);
    int exponent = (biased == 0 ? 1 : biased) - 16383 - 63;
    const int zeros = std::countl_zero(mantissa);  // only a denormal has any
    return PortableExtended::FromParts(negative, exponent - zeros, mantissa << zeros);
}

X87Extended FromUnusualPortable(const PortableExtended& a) {
    switch (a.Class()) {
        case Kind::NaN: return X87Extended(std::numeric_limits<long double>::quiet_NaN());
        case Kind::Infinite:
            return X87Extended(a.Negative() ? -std::numeric_limits<long double>::infinity()
                                            : std::numeric_limits<long double>::infinity());
        case Kind::Finite: break;
    }
    const long double magnitude = std::ldexp(static_cast<long double>(a.Mantissa()), a.Exponent());
    return X87Extended(a.Negative() ? -magnitude : magnitude);
}

namespace {

// Log's value for a double as an x87 value, when the quick series decides its rounding:
// the fixed-point value rounded on 64-bit words (Log rounds it on 128-bit ones) and
// scaled by a power of two in the x87's registers, exactly, with no portable value and
// no ten-byte store between. False where Log asks its long series, or the argument
// is none for the quick series.
[[gnu::always_inline]] inline bool QuickX87Log(double x, long double& out) {
    const LogFixedPoint quick = QuickLog(PortableExtended(x));
    const auto high = static_cast<std::uint64_t>(quick.magnitude >> 64);
    const auto low = static_cast<std::uint64_t>(quick.magnitude);
    // The magnitude is below 2^124 and, as Log requires, at least 2^80.
    if (!quick.used || high < (std::uint64_t{1} << 16)) [[unlikely]]
        return false;
    const int zeros = std::countl_zero(high);  // 4 to 47
    const std::uint64_t kept = (high << zeros) | ((low >> 1) >> (63 - zeros));
    // The 64 - zeros bits that go, from the top of a word; their half is its top bit.
    const std::uint64_t rest = low << zeros;
    constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;
    if ((rest > kHalf ? rest - kHalf : kHalf - rest) <= (static_cast<std::uint64_t>(kLogMargin) << zeros)) [[unlikely]]
        return false;
    // Exact: an integer of up to 64 bits, up by one (to 2^64 at most), times a power of
    // two from 2^-93 to 2^-46.
    long double magnitude = static_cast<long double>(kept);
    if (rest > kHalf)
        magnitude += 1.0L;
    const auto scale = std::bit_cast<double>((static_cast<std::uint64_t>(quick.negative) << 63) |
                                             (static_cast<std::uint64_t>(1023 + 64 - zeros - 110) << 52));
    out = magnitude * scale;
    return true;
}

long double X87LogOfDoubleBySeries(double x) { return FromPortable(Log(PortableExtended(x))).Raw(); }

}  // namespace

X87Extended X87LogOfDouble(double x) {
    long double result = 0.0L;
    if (!QuickX87Log(x, result)) [[unlikely]]
        result = X87LogOfDoubleBySeries(x);
    return X87Extended(result);
}

void X87LogsOfDoubles(const double* x, X87Extended* out, std::size_t count) {
    std::size_t i = 0;
    for (; i + 1 < count; i += 2) {
        // Written out for two arguments, whose chains of dependent multiplications the
        // processor then runs side by side.
        long double first = 0.0L;
        long double second = 0.0L;
        const bool first_quick = QuickX87Log(x[i], first);
        const bool second_quick = QuickX87Log(x[i + 1], second);
        if (!first_quick) [[unlikely]]
            first = X87LogOfDoubleBySeries(x[i]);
        if (!second_quick) [[unlikely]]
            second = X87LogOfDoubleBySeries(x[i + 1]);
        out[i] = X87Extended(first);
        out[i + 1] = X87Extended(second);
    }
    if (i < count)
        out[i] = X87LogOfDouble(x[i]);
}

X87Extended HardwareLog(X87Extended a) {
    long double ln2;
    __asm__("fldln2" : "=t"(ln2));
    long double result;
    const long double x = a.Raw();
    const long double distance = x - 1.0L;
    if (std::fabs(distance) > static_cast<long double>(0.29))
        __asm__("fyl2x" : "=t"(result) : "0"(x), "u"(ln2) : "st(1)");
    else
        __asm__("fyl2xp1" : "=t"(result) : "0"(distance), "u"(ln2) : "st(1)");
    return X87Extended(result);
}

#endif

}  // namespace vorn
