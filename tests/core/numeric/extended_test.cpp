// The portable 64-bit-mantissa arithmetic against the x87 bit for bit, and against MPFR
// as the judge of correct rounding. A quick run checks a few hundred thousand operands
// per operation; VORN_EXTENDED_OPERANDS=100000000 runs the long proof.

#include "numeric/extended.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#if defined(VORN_HAVE_MPFR)
#include <mpfr.h>
#endif

namespace vorn {
namespace {

using P = PortableExtended;

long long OperandCount() {
    const char* text = std::getenv("VORN_EXTENDED_OPERANDS");
    return text != nullptr ? std::atoll(text) : 200'000;
}

std::string Describe(const P& a) {
    switch (a.Class()) {
        case P::Kind::NaN: return "NaN";
        case P::Kind::Infinite: return a.Negative() ? "-inf" : "+inf";
        case P::Kind::Finite: break;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%s0x%016llx*2^%d", a.Negative() ? "-" : "+",
                  static_cast<unsigned long long>(a.Mantissa()), a.Exponent());
    return text;
}

// Same value, same sign of zero; any NaN matches any NaN.
bool SameBits(const P& a, const P& b) {
    if (a.Class() != b.Class())
        return false;
    if (a.Class() == P::Kind::NaN)
        return true;
    return a.Negative() == b.Negative() && a.Mantissa() == b.Mantissa() && a.Exponent() == b.Exponent();
}

// Random operands that reach the hard paths: full 64-bit mantissas, exponents spread
// over a range where sums cancel or lose the smaller operand, pairs close together,
// doubles (the program's inputs) and values near the double's subnormal range.
class Operands {
public:
    explicit Operands(std::uint64_t seed) : engine_(seed) {}

    P Next() {
        const std::uint64_t kind = engine_() % 8;
        const bool negative = (engine_() & 1) != 0;
        if (kind == 0)
            return P(std::ldexp(static_cast<double>(engine_() >> 11), static_cast<int>(engine_() % 120) - 113) *
                     (negative ? -1 : 1));
        if (kind == 1)
            return P::FromParts(negative, static_cast<int>(engine_() % 200) - 1180,
                                engine_() | (std::uint64_t{1} << 63));
        return P::FromParts(negative, static_cast<int>(engine_() % 160) - 143, engine_() | (std::uint64_t{1} << 63));
    }

    // An operand near a: a few low bits changed, the exponent moved by at most one.
    P Near(const P& a) {
        if (a.Class() != P::Kind::Finite || a.Mantissa() == 0)
            return Next();
        const std::uint64_t mantissa = (a.Mantissa() ^ (engine_() >> (engine_() % 64))) | (std::uint64_t{1} << 63);
        return P::FromParts((engine_() & 1) != 0, a.Exponent() + static_cast<int>(engine_() % 3) - 1, mantissa);
    }

    std::uint64_t Bits() { return engine_(); }

private:
    std::mt19937_64 engine_;
};

const std::vector<P>& SpecialOperands() {
    static const std::vector<P> values = [] {
        std::vector<P> v;
        for (const double d : {0.0,
                               -0.0,
                               1.0,
                               -1.0,
                               0.5,
                               2.0,
                               3.0,
                               0.29,
                               0.71,
                               1.0 - 0x1p-53,
                               1.0 + 0x1p-52,
                               0x1p-1074,
                               -0x1p-1074,
                               0x1p-1022,
                               0x1.fffffffffffffp-1023,
                               0x1.fffffffffffffp1023,
                               -0x1.fffffffffffffp1023,
                               std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN(),
                               1e-300,
                               1e300,
                               2147483563.0,
                               0.99999988})
            v.emplace_back(d);
        // Mantissas at the rounding edges of a double: exactly half an ulp, just below and
        // above it, all ones (which carries into the next power of two).
        for (const std::uint64_t m : {0x8000000000000400u, 0x80000000000003ffu, 0x8000000000000401u,
                                      0x8000000000000c00u, 0xffffffffffffffffu, 0xfffffffffffffc00u})
            for (const int e : {-63, -1085, -1110, -1137, -1138, 960, 961})
                v.push_back(P::FromParts(false, e, m));
        // Against the values at exponent -63, sums whose operands lie 1, 62 to 66 and 127
        // places apart: both sides of where the exact two-word sum gives way to the
        // jammed one, with carries out of the top and cancellations of the whole word.
        for (const std::uint64_t m :
             {0x8000000000000000u, 0x8000000000000001u, 0xffffffffffffffffu, 0xc000000000000001u})
            for (const int e : {-64, -125, -126, -127, -128, -129, -190})
                v.push_back(P::FromParts((m & 2) == 0, e, m));
        return v;
    }();
    return values;
}

struct BinaryOperation {
    const char* name;
    std::function<P(const P&, const P&)> portable;
};

const std::vector<BinaryOperation>& BinaryOperations() {
    static const std::vector<BinaryOperation> operations = {
        {"+", [](const P& a, const P& b) { return a + b; }},
        {"-", [](const P& a, const P& b) { return a - b; }},
        {"*", [](const P& a, const P& b) { return a * b; }},
        {"/", [](const P& a, const P& b) { return a / b; }},
    };
    return operations;
}

// Results whose exact values are known without either implementation.
TEST(ExtendedTest, KnownResults) {
    // sqrt 2 = 1.6a09e667f3bcc908b2f..., rounded down at 64 bits.
    EXPECT_EQ(Describe(Sqrt(P(2.0))), Describe(P::FromParts(false, -63, 0xb504f333f9de6484u)));
    // 1/3 = 0.aaaa... rounds up at its 64th bit; 2/3 likewise.
    EXPECT_EQ(Describe(P(1.0) / P(3.0)), Describe(P::FromParts(false, -65, 0xaaaaaaaaaaaaaaabu)));
    // ln 0.5 = -ln 2 as FLDLN2 loads it; ln 0.125 = -3 ln 2_64 = -0x2145647e7756e6d04 * 2^-64, whose
    // two lowest bits are zero, so it is exact.
    EXPECT_EQ(Describe(Log(P(0.5))), Describe(P::FromParts(true, -64, 0xb17217f7d1cf79acu)));
    EXPECT_EQ(Describe(Log(P(0.125))), Describe(P::FromParts(true, -62, 0x851591f9dd5b9b41u)));
    EXPECT_EQ(Describe(Log(P(1.0))), Describe(P(0.0)));
    // 1 + 2^-64 is a tie between 1 and 1 + 2^-63: even is 1.
    EXPECT_EQ(Describe(P(1.0) + P(0x1p-64)), Describe(P(1.0)));
    EXPECT_EQ(Describe(P(1.0) + P(0x1p-64) + P(0x1p-64)), Describe(P(1.0)));
    EXPECT_EQ(Describe(P(1.0) + (P(0x1p-64) + P(0x1p-64))), Describe(P::FromParts(false, -63, 0x8000000000000001u)));
    // x - x is +0; -0 + -0 is -0; signs of products and quotients of zeros.
    EXPECT_EQ(Describe(P(0.3) - P(0.3)), Describe(P(0.0)));
    EXPECT_EQ(Describe(P(-0.0) + P(-0.0)), Describe(P(-0.0)));
    EXPECT_EQ(Describe(P(-0.0) * P(5.0)), Describe(P(-0.0)));
    EXPECT_EQ(Describe(Sqrt(P(-0.0))), Describe(P(-0.0)));
    EXPECT_TRUE(IsNaN(Sqrt(P(-1.0))));
    EXPECT_TRUE(IsNaN(P(0.0) / P(0.0)));
    EXPECT_EQ(Describe(P(1.0) / P(-0.0)), "-inf");
    EXPECT_EQ(Describe(Log(P(0.0))), "-inf");
    // Rounding to double: a tie at the last place goes to even, half the smallest
    // subnormal to zero, just above it to the smallest subnormal, overflow to infinity.
    EXPECT_EQ(static_cast<double>(P::FromParts(false, -63, 0x8000000000000400u)), 1.0);
    EXPECT_EQ(static_cast<double>(P::FromParts(false, -63, 0x8000000000000c00u)), 1.0 + 0x1p-51);
    EXPECT_EQ(static_cast<double>(P::FromParts(false, -1138, 0x8000000000000000u)), 0.0);
    EXPECT_EQ(static_cast<double>(P::FromParts(false, -1138, 0x8000000000000001u)), 0x1p-1074);
    EXPECT_EQ(static_cast<double>(P::FromParts(false, 961, 0xffffffffffffffffu)),
              std::numeric_limits<double>::infinity());
    EXPECT_TRUE(P(-0.0) == P(0.0));
    EXPECT_FALSE(P(-0.0) < P(0.0));
    EXPECT_FALSE(P::NotANumber() == P::NotANumber());
    EXPECT_TRUE(P(-3.0) < P(-2.0));
}

#if defined(VORN_HAVE_X87_EXTENDED)

// Every operation on every pair of special operands, and on random operands, gives the
// x87's bits.
TEST(ExtendedTest, SameBitsAsTheX87) {
    auto check = [](const char* what, const P& portable, X87Extended hardware, const P& a, const P& b,
                    long long& mismatches) {
        if (!SameBits(portable, ToPortable(hardware)) && ++mismatches <= 5)
            ADD_FAILURE() << Describe(a) << ' ' << what << ' ' << Describe(b) << ": " << Describe(portable)
                          << " instead of " << Describe(ToPortable(hardware));
    };
    long long mismatches = 0;
    auto all = [&](const P& a, const P& b) {
        const X87Extended x = FromPortable(a);
        const X87Extended y = FromPortable(b);
        check("+", a + b, x + y, a, b, mismatches);
        check("-", a - b, x - y, a, b, mismatches);
        check("*", a * b, x * y, a, b, mismatches);
        check("/", a / b, x / y, a, b, mismatches);
        check("sqrt", Sqrt(a), Sqrt(x), a, a, mismatches);
        const double d = static_cast<double>(a);
        const double e = static_cast<double>(x);
        if (std::memcmp(&d, &e, sizeof d) != 0 && !(std::isnan(d) && std::isnan(e)) && ++mismatches <= 5)
            ADD_FAILURE() << Describe(a) << " to double: " << d << " instead of " << e;
        if ((a < b) != (x < y) || (a == b) != (x == y) || (a <= b) != (x <= y) || (a > b) != (x > y))
            if (++mismatches <= 5)
                ADD_FAILURE() << Describe(a) << " compared with " << Describe(b);
    };
    for (const P& a : SpecialOperands())
        for (const P& b : SpecialOperands())
            all(a, b);
    Operands operands(17);
    const long long count = OperandCount();
    for (long long n = 0; n < count; ++n) {
        const P a = operands.Next();
        const P b = (n & 1) != 0 ? operands.Near(a) : operands.Next();
        all(a, b);
    }
    EXPECT_EQ(mismatches, 0);
}

// Each double converts exactly both ways.
TEST(ExtendedTest, DoublesConvertExactly) {
    Operands operands(5);
    for (int n = 0; n < 100'000; ++n) {
        const std::uint64_t bits = operands.Bits();
        double d = 0;
        std::memcpy(&d, &bits, sizeof d);
        const P p(d);
        ASSERT_TRUE(SameBits(p, ToPortable(X87Extended(d)))) << d;
        const double back = static_cast<double>(p);
        ASSERT_TRUE(std::memcmp(&back, &d, sizeof d) == 0 || std::isnan(d)) << d;
    }
}

#endif

// Arguments where the logarithm's two series part ways: doubles in (0, 1) as the normal
// deviates take them, values within 2^-30..2^-9 of 1 on both sides (around the
// quick series' hand-over at 2^-17), mantissas on the edges of the first table's
// intervals and of sqrt 2, and any positive value.
P LogArgument(Operands& operands, long long n) {
    const std::uint64_t bits = operands.Bits();
    switch (n % 5) {
        case 0: return P(std::ldexp(static_cast<double>(bits >> 11), -53));
        case 1: {
            const double distance =
                std::ldexp(1.0 + static_cast<double>(bits >> 12) * 0x1p-52, -9 - static_cast<int>(bits % 22));
            return P((bits & (1u << 5)) != 0 ? 1.0 - distance : 1.0 + distance);
        }
        case 2: {
            // (i +- 1/2) / 512 for the table's i, moved by a few units in the last place.
            const auto i = 362 + static_cast<std::uint64_t>(bits % 363);
            const std::uint64_t edge = (2 * i + ((bits >> 9) & 1)) << 53;  // f * 2^63 at (2i +- 1)/1024, f < 2
            const std::uint64_t mantissa = edge + (bits >> 60) - 8;
            if ((mantissa >> 63) == 0)
                return P::FromParts(false, -62 - static_cast<int>((bits >> 20) % 64), (mantissa << 1) | 1);
            return P::FromParts(false, -63 - static_cast<int>((bits >> 20) % 64), mantissa);
        }
        case 3: return P::FromParts(false, -63, 0xb504f333f9de6485u + (bits >> 60) - 8);
        default: {
            P a = operands.Next();
            return a.Negative() ? -a : a;
        }
    }
}

// Log's quick series hands its rounding to the long one only where it cannot tell it,
// so the two agree everywhere.
TEST(ExtendedTest, LogQuickAndLongSeriesAgree) {
    Operands operands(31);
    long long mismatches = 0;
    const long long count = OperandCount() * 2;
    for (long long n = 0; n < count; ++n) {
        const P a = LogArgument(operands, n);
        if (!SameBits(Log(a), LogBySeries(a)) && ++mismatches <= 5)
            ADD_FAILURE() << "log " << Describe(a) << ": " << Describe(Log(a)) << " against "
                          << Describe(LogBySeries(a));
    }
    EXPECT_EQ(mismatches, 0);
}

#if defined(VORN_HAVE_X87_EXTENDED)
// The x87's shorter way to the logarithm of a double gives Log's bits: for doubles of
// every kind, for the arguments where the two series part ways, and for doubles whose
// quick value lies within Log's margin of a rounding half, which must take the long way.
TEST(ExtendedTest, X87LogOfDoubleIsLogBitForBit) {
    std::vector<double> arguments = {0x1.0001406d3c1cp+0, 0x1.fffe18853d7d7p-1, 0x1.fffe54ba94e94p-1,
                                     0x1.0001e03872275p+0};
    for (const double near_half : arguments) {
        const LogFixedPoint quick = QuickLogFixedPoint(P(near_half));
        ASSERT_TRUE(quick.used) << near_half;
        const int dropped = P::TopBit(quick.magnitude) - 63;
        const P::Uint128 rest = quick.magnitude & ((P::Uint128{1} << dropped) - 1);
        const P::Uint128 half = P::Uint128{1} << (dropped - 1);
        EXPECT_LE(rest > half ? rest - half : half - rest, 64u) << near_half << " no longer lies near a half";
    }
    for (const P& a : SpecialOperands())
        arguments.push_back(static_cast<double>(a));
    Operands operands(41);
    for (long long n = 0; n < OperandCount(); ++n) {
        arguments.push_back(static_cast<double>(LogArgument(operands, n)));
        arguments.push_back(std::bit_cast<double>(operands.Bits()));
    }
    if (arguments.size() % 2 == 0)
        arguments.push_back(0.3);  // an odd count: the last argument goes alone
    std::vector<X87Extended> logs(arguments.size());
    X87LogsOfDoubles(arguments.data(), logs.data(), arguments.size());
    long long mismatches = 0;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const P expected = Log(P(arguments[i]));
        const P one = ToPortable(X87LogOfDouble(arguments[i]));
        const P in_block = ToPortable(logs[i]);
        if ((!SameBits(one, expected) || !SameBits(in_block, expected)) && ++mismatches <= 5)
            ADD_FAILURE() << "log " << arguments[i] << ": " << Describe(one) << " and " << Describe(in_block)
                          << " instead of " << Describe(expected);
    }
    EXPECT_EQ(mismatches, 0);
}
#endif

using Uint128 = P::Uint128;

// sqrt n rounded to an integer is r exactly when (r - 1/2)^2 < n < (r + 1/2)^2.
bool IsNearestRoot(Uint128 n, std::uint64_t r) {
    const Uint128 square = static_cast<Uint128>(r) * r;
    return square < n + r && n <= square + r;
}

// Square roots whose fraction lies within 2^-60 of one half, where the root's quick
// estimate may round the wrong way: N = R^2 + R + d for small even d, which needs
// (2R + 1)^2 = 1 - 4d modulo 2^(shift + 2) for N = mantissa * 2^shift. The odd square
// root of 1 - 4d comes bit by bit (Hensel's lifting). The exact root rounds to R + 1
// when d > 0 and to R otherwise.
struct HardRoot {
    P argument;
    P root;
    std::uint64_t mantissa;
    bool odd;
};

std::vector<HardRoot> HardRoots() {
    std::vector<HardRoot> cases;
    for (int d = -40; d <= 40; d += 2) {
        for (const int shift : {63, 64}) {
            const Uint128 c = Uint128{1} - static_cast<Uint128>(4 * static_cast<std::int64_t>(d));
            Uint128 x = 1;
            for (int k = 3; k < shift + 2; ++k)
                if ((((x * x - c) >> k) & 1) != 0)
                    x += Uint128{1} << (k - 1);
            for (const Uint128 odd_root : {x, Uint128{0} - x}) {
                const Uint128 mask = (Uint128{1} << shift) - 1;
                const auto low_bits = static_cast<std::uint64_t>(((odd_root - 1) >> 1) & mask);
                if ((low_bits >> 63) == 0 && shift == 64)
                    continue;  // R is fixed modulo 2^64 and lies below 2^63
                const std::uint64_t r = low_bits | (std::uint64_t{1} << 63);
                const Uint128 n = static_cast<Uint128>(r) * r + r + static_cast<Uint128>(static_cast<std::int64_t>(d));
                EXPECT_EQ(n & mask, 0u) << "construction, d " << d;
                const Uint128 m = n >> shift;
                if ((m >> 63) != 1 || r == ~std::uint64_t{0})
                    continue;
                const int exponent = -shift;  // odd exponent for shift 63, even for 64
                cases.push_back({P::FromParts(false, exponent, static_cast<std::uint64_t>(m)),
                                 P::FromParts(false, (exponent - shift) / 2, d > 0 ? r + 1 : r),
                                 static_cast<std::uint64_t>(m), shift == 63});
            }
        }
    }
    return cases;
}

TEST(ExtendedTest, SqrtRoundsRootsNearAHalf) {
    const std::vector<HardRoot> cases = HardRoots();
    ASSERT_GT(cases.size(), 40u);
    int estimates_off = 0;
    for (const HardRoot& c : cases) {
        SCOPED_TRACE(Describe(c.argument));
        EXPECT_EQ(Describe(Sqrt(c.argument)), Describe(c.root));
        const Uint128 n = static_cast<Uint128>(c.mantissa) << (c.odd ? 63 : 64);
        estimates_off += P::SqrtEstimate(c.mantissa, c.odd ? 1 : 0) != c.root.Mantissa() ? 1 : 0;
        // The exact fix-up from estimates further off than the quick one ever is.
        for (const std::int64_t miss : {-300, -2, -1, 1, 2, 300}) {
            const std::uint64_t estimate = c.root.Mantissa() + static_cast<std::uint64_t>(miss);
            if ((estimate >> 63) == 1) {
                EXPECT_EQ(P::NearestRoot(n, estimate), c.root.Mantissa()) << "estimate off by " << miss;
            }
        }
    }
    // These arguments do reach the exact fix-up in Sqrt, so the test above covers it.
    EXPECT_GT(estimates_off, 0);
}

// The quick estimate of the root's mantissa, a Newton step from a double's root with
// its remainder divided by multiplication, is off only for roots within 2^-38 of a half,
// about one in 2^37 random arguments: none of these should be off.
TEST(ExtendedTest, SqrtEstimateWithinItsErrorBound) {
    Operands operands(41);
    long long off = 0;
    std::vector<std::uint64_t> mantissas = {0x8000000000000000u, 0x8000000000000001u, 0xb504f333f9de6484u,
                                            0xb504f333f9de6485u, 0xfffffffffffff800u, 0xffffffffffffffffu};
    const long long count = OperandCount();
    for (long long n = 0; n < count; ++n)
        mantissas.push_back(operands.Bits() | (std::uint64_t{1} << 63));
    for (const std::uint64_t m : mantissas) {
        for (const std::uint64_t odd : {0u, 1u}) {
            const std::uint64_t estimate = P::SqrtEstimate(m, odd);
            if (!IsNearestRoot(static_cast<Uint128>(m) << (64 - odd), estimate) && ++off <= 5)
                ADD_FAILURE() << "estimate of the root of " << std::hex << m << (odd != 0 ? " * 2^63" : " * 2^64");
        }
    }
    EXPECT_EQ(off, 0);
}

#if defined(VORN_HAVE_MPFR)

// An MPFR number holding a portable value exactly.
class Exact {
public:
    explicit Exact(mpfr_prec_t precision) { mpfr_init2(value_, precision); }
    ~Exact() { mpfr_clear(value_); }
    Exact(const Exact&) = delete;
    Exact& operator=(const Exact&) = delete;
    mpfr_ptr get() { return value_; }

    void Set(const P& a) {
        if (a.Class() == P::Kind::NaN) {
            mpfr_set_nan(value_);
        } else if (a.Class() == P::Kind::Infinite) {
            mpfr_set_inf(value_, a.Negative() ? -1 : 1);
        } else {
            mpfr_set_uj_2exp(value_, a.Mantissa(), a.Exponent(), MPFR_RNDN);
            if (a.Negative())
                mpfr_neg(value_, value_, MPFR_RNDN);
        }
    }

    // The value, which must fit in 64 bits, as a portable one.
    P Get() {
        if (mpfr_nan_p(value_))
            return P::NotANumber();
        if (mpfr_inf_p(value_))
            return P::Infinity(mpfr_signbit(value_) != 0);
        if (mpfr_zero_p(value_))
            return P(mpfr_signbit(value_) != 0 ? -0.0 : 0.0);
        Exact magnitude(64);
        mpfr_abs(magnitude.get(), value_, MPFR_RNDN);
        const mpfr_exp_t exponent = mpfr_get_exp(magnitude.get());  // value in [2^(e-1), 2^e)
        mpfr_mul_2si(magnitude.get(), magnitude.get(), 64 - exponent, MPFR_RNDN);
        return P::FromParts(mpfr_signbit(value_) != 0, static_cast<int>(exponent - 64),
                            static_cast<std::uint64_t>(mpfr_get_uj(magnitude.get(), MPFR_RNDN)));
    }

private:
    mpfr_t value_;
};

// The portable operations are correctly rounded, as MPFR rounds at 64 bits.
TEST(ExtendedTest, CorrectlyRoundedAsMpfrRounds) {
    Exact x(64), y(64), r(64);
    Operands operands(23);
    long long mismatches = 0;
    const long long count = OperandCount() / 4;
    using MpfrBinary = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);
    const MpfrBinary judges[] = {mpfr_add, mpfr_sub, mpfr_mul, mpfr_div};
    for (long long n = 0; n < count; ++n) {
        const P a = operands.Next();
        const P b = (n & 1) != 0 ? operands.Near(a) : operands.Next();
        x.Set(a);
        y.Set(b);
        for (std::size_t op = 0; op < 4; ++op) {
            judges[op](r.get(), x.get(), y.get(), MPFR_RNDN);
            const P portable = BinaryOperations()[op].portable(a, b);
            if (!SameBits(portable, r.Get()) && ++mismatches <= 5)
                ADD_FAILURE() << Describe(a) << ' ' << BinaryOperations()[op].name << ' ' << Describe(b) << ": "
                              << Describe(portable) << " instead of " << Describe(r.Get());
        }
        mpfr_sqrt(r.get(), x.get(), MPFR_RNDN);
        if (!SameBits(Sqrt(a), r.Get()) && ++mismatches <= 5)
            ADD_FAILURE() << "sqrt " << Describe(a) << ": " << Describe(Sqrt(a)) << " instead of " << Describe(r.Get());
    }
    EXPECT_EQ(mismatches, 0);
}

// Log is ln 2_64 * log2 x rounded once, over the squared radii the normal deviates take
// (doubles in (0, 1), many of them near 1) and over positive extended values. Where the
// x87 is at hand, counts how often its FYL2X/FYL2XP1 misses that value.
TEST(ExtendedTest, LogarithmCorrectlyRounded) {
    Exact ln2(64), x(256), wide(256), r(64);
    mpfr_set_uj_2exp(ln2.get(), 0xb17217f7d1cf79acu, -64, MPFR_RNDN);
    Operands operands(29);
    long long mismatches = 0;
    long long hardware_misses_near_one = 0;
    long long hardware_misses_far = 0;
    long long near_one = 0;
    const long long count = OperandCount();
    for (long long n = 0; n < count; ++n) {
        P a;
        if (n % 4 == 3) {
            a = operands.Next();
            if (a.Class() != P::Kind::Finite || a.Mantissa() == 0)
                continue;
            if (a.Negative())
                a = -a;
        } else {
            const std::uint64_t bits = operands.Bits();
            double s = n % 4 == 0 ? 1.0 - std::ldexp(static_cast<double>(bits >> (11 + bits % 40)), -53)
                                  : std::ldexp(static_cast<double>(bits >> 11), -53);
            if (s <= 0.0)
                continue;
            a = P(s);
        }
        x.Set(a);
        mpfr_log2(wide.get(), x.get(), MPFR_RNDN);
        mpfr_mul(wide.get(), wide.get(), ln2.get(), MPFR_RNDN);
        mpfr_set(r.get(), wide.get(), MPFR_RNDN);
        const P expected = r.Get();
        const P portable = Log(a);
        if (!SameBits(portable, expected) && ++mismatches <= 5)
            ADD_FAILURE() << "log " << Describe(a) << ": " << Describe(portable) << " instead of "
                          << Describe(expected);
#if defined(VORN_HAVE_X87_EXTENDED)
        const X87Extended hardware_x = FromPortable(a);
        const bool is_near = std::fabs(static_cast<double>(hardware_x) - 1.0) <= 0.29;
        near_one += is_near ? 1 : 0;
        if (!SameBits(ToPortable(HardwareLog(hardware_x)), expected))
            ++(is_near ? hardware_misses_near_one : hardware_misses_far);
#endif
    }
    EXPECT_EQ(mismatches, 0);
#if defined(VORN_HAVE_X87_EXTENDED)
    std::cout << "x87 logarithm not correctly rounded: " << hardware_misses_near_one << " of " << near_one
              << " arguments within 0.29 of 1 (FYL2XP1), " << hardware_misses_far << " of " << count - near_one
              << " further off (FYL2X)\n";
    RecordProperty("x87_log_misses_fyl2xp1", std::to_string(hardware_misses_near_one));
    RecordProperty("x87_log_misses_fyl2x", std::to_string(hardware_misses_far));
#endif
}

// The quick series stays within a few units of 2^-110 of ln 2_64 * log2 a, well inside
// the margin Log leaves before it asks the long series (64 units, shared by both
// series' errors).
TEST(ExtendedTest, QuickLogarithmWithinItsErrorBound) {
    Exact ln2(64), x(64), exact(400), quick(400), difference(400);
    mpfr_set_uj_2exp(ln2.get(), 0xb17217f7d1cf79acu, -64, MPFR_RNDN);
    Operands operands(37);
    double worst = 0.0;
    long long used = 0;
    const long long count = OperandCount();
    for (long long n = 0; n < count; ++n) {
        const P a = LogArgument(operands, n);
        const LogFixedPoint value = QuickLogFixedPoint(a);
        if (!value.used)
            continue;
        ++used;
        x.Set(a);
        mpfr_log2(exact.get(), x.get(), MPFR_RNDN);
        mpfr_mul(exact.get(), exact.get(), ln2.get(), MPFR_RNDN);
        mpfr_mul_2si(exact.get(), exact.get(), 110, MPFR_RNDN);
        mpfr_set_uj_2exp(quick.get(), static_cast<std::uint64_t>(value.magnitude >> 64), 64, MPFR_RNDN);
        mpfr_add_ui(quick.get(), quick.get(), 0, MPFR_RNDN);
        Exact low(400);
        mpfr_set_uj(low.get(), static_cast<std::uint64_t>(value.magnitude), MPFR_RNDN);
        mpfr_add(quick.get(), quick.get(), low.get(), MPFR_RNDN);
        if (value.negative)
            mpfr_neg(quick.get(), quick.get(), MPFR_RNDN);
        mpfr_sub(difference.get(), quick.get(), exact.get(), MPFR_RNDN);
        // The k ln 2 term, with ln 2 to 112 bits, is up to |k| / 4 units off; the long
        // series has the same term bit for bit, so that part of the error is shared.
        const int k = a.Exponent() + 63 + (a.Mantissa() > 0xb504f333f9de6485u ? 1 : 0);
        const double units = std::fabs(mpfr_get_d(difference.get(), MPFR_RNDN)) - std::abs(k) / 4.0;
        if (units > worst)
            worst = units;
        if (units > 4.0)
            ADD_FAILURE() << "quick log " << Describe(a) << " off by " << units << " units of 2^-110 beyond k ln 2";
    }
    EXPECT_GT(used, count / 2);
    std::cout << "quick logarithm: at most " << worst << " units of 2^-110 off beyond k ln 2 over " << used
              << " arguments\n";
}

#endif

}  // namespace
}  // namespace vorn
