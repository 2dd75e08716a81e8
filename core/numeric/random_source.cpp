#include "numeric/random_source.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "numeric/extended.h"

namespace vorn {

namespace {

// The two components of L'Ecuyer's generator with their Schrage decompositions
// (q = m div a, r = m mod a).
constexpr Int32 kM1 = 2147483563;
constexpr Int32 kA1 = 40014;
constexpr Int32 kQ1 = 53668;
constexpr Int32 kR1 = 12211;
constexpr Int32 kM2 = 2147483399;
constexpr Int32 kA2 = 40692;
constexpr Int32 kQ2 = 52774;
constexpr Int32 kR2 = 3791;
constexpr Int32 kWrap = kM1 - 1;

constexpr int kTableSize = 32;
constexpr int kWarmUp = 8;

// The slot divisor is the real 1 + 2147483562/32 = 67108862.3125 = 1073741797/16, so
// floor(x / 67108862.3125) = floor(16x / 1073741797) exactly in 64-bit integers.
constexpr std::int64_t kSlotNumerator = 16;
constexpr std::int64_t kSlotDenominator = 1073741797;

// 1/m1 held in extended precision; the division rounds once to the nearest value.
const PortableExtended kScale = PortableExtended(1.0) / PortableExtended(2147483563.0);
// 1 - 1.2e-7 as an extended constant (the quotient rounds once, as the decimal literal
// 0.99999988L does); the capped result is its nearest double.
const PortableExtended kCeiling = PortableExtended(99999988.0) / PortableExtended(100000000.0);
constexpr double kCeilingResult = 0.99999988;

static_assert(kM1 / kA1 == kQ1 && kM1 % kA1 == kR1);
static_assert(kM2 / kA2 == kQ2 && kM2 % kA2 == kR2);

// Schrage's step s := a*s mod m without overflow: every product and difference fits
// in 32 bits for any s in 0..2^31-1.
constexpr Int32 SchrageStep(Int32 s, Int32 a, Int32 q, Int32 r, Int32 m) {
    const Int32 k = s / q;
    s = a * (s - k * q) - k * r;
    if (s < 0)
        s += m;
    return s;
}

constexpr Int32 FirstStep(Int32 s) { return SchrageStep(s, kA1, kQ1, kR1, kM1); }
constexpr Int32 SecondStep(Int32 s) { return SchrageStep(s, kA2, kQ2, kR2, kM2); }

// The three words a draw changes besides the table, held in locals so that the
// draws of one normal pair run in registers; Load and Save move them to and from
// the caller's state word and the module state.
struct Words {
    Int32 first;
    Int32 second;
    Int32 output;

    static Words Load(const RandomModuleState& module, Int32 state) {
        return {state, module.SecondState, module.ShuffleOutput};
    }
    void Save(RandomModuleState& module, Int32& state) const {
        state = first;
        module.SecondState = second;
        module.ShuffleOutput = output;
    }
};

// Rebuilds the second component, the table and the output from a state of zero or
// less; 0 and INT32_MIN (whose negation does not fit) both start from 1.
// Out of line and by value, so that the draws keep their words in registers.
[[gnu::noinline]] Words Initialise(Words words, RandomModuleState& module) {
    Int32 s = (words.first == 0 || words.first == std::numeric_limits<Int32>::min()) ? 1 : -words.first;
    words.second = s;
    for (int j = kTableSize + kWarmUp; j >= 1; --j) {
        s = FirstStep(s);
        if (j <= kTableSize)
            module.ShuffleTable[j] = s;
    }
    words.first = s;
    words.output = module.ShuffleTable[1];
    return words;
}

// output * (1/m1) rounded to 64 bits, in integers: the random stream's one thread does
// it several times faster than through the x87's registers. The exact product of the
// 31-bit output and the 64-bit mantissa has at most 95 bits; shifted up to bit 127, its
// high word is the mantissa before rounding and its low word the bits that decide it
// (ties to even). Its value is mantissa * 2^exponent.
struct Quotient {
    std::uint64_t mantissa;
    int exponent;
};

inline Quotient QuotientOf(Int32 output) {
    using Uint128 = PortableExtended::Uint128;
    const Uint128 product = static_cast<Uint128>(static_cast<std::uint32_t>(output)) * kScale.Mantissa();
    const auto high = static_cast<std::uint64_t>(product >> 64);
    const auto low = static_cast<std::uint64_t>(product);
    if (high == 0) [[unlikely]]  // output 1: the product is the mantissa itself
        return {kScale.Mantissa(), kScale.Exponent()};
    const int zeros = std::countl_zero(high);  // 33..63
    const std::uint64_t top = (high << zeros) | (low >> (64 - zeros));
    const std::uint64_t rest = low << zeros;
    constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;
    std::uint64_t mantissa = top + static_cast<std::uint64_t>((rest > kHalf) | ((rest == kHalf) & ((top & 1) != 0)));
    int exponent = kScale.Exponent() + 64 - zeros;
    if (mantissa == 0) {  // carried out of 64 bits
        mantissa = kHalf;
        ++exponent;
    }
    return {mantissa, exponent};
}

bool Capped(Quotient q) {
    return q.exponent > kCeiling.Exponent() || (q.exponent == kCeiling.Exponent() && q.mantissa >= kCeiling.Mantissa());
}

// The smallest output whose quotient reaches the ceiling. The quotient never falls as
// the output grows, so every output from it up is capped and every one below it is not.
Int32 FirstCappedOutput() {
    Int32 below = 1;  // not capped
    Int32 capped = kM1;
    while (capped - below > 1) {
        const Int32 middle = below + (capped - below) / 2;
        (Capped(QuotientOf(middle)) ? capped : below) = middle;
    }
    return capped;
}
const Int32 kFirstCapped = FirstCappedOutput();

// The quotient capped and rounded to a double. Outputs 2 up to the first capped one,
// nearly all those drawn, give normal doubles below the ceiling, rounded straight from
// the quotient's parts; the rest (1, the capped ones, and any other value a hand-edited
// module state may produce) take the whole way.
inline double Uniform(Int32 output) {
    const Quotient q = QuotientOf(output);
    if (static_cast<std::uint32_t>(output) - 2U < static_cast<std::uint32_t>(kFirstCapped) - 2U) [[likely]]
        return PortableExtended::NormalToDouble(false, q.exponent, q.mantissa);
    if (Capped(q))
        return kCeilingResult;
    return static_cast<double>(PortableExtended::FromParts(false, q.exponent, q.mantissa));
}

// The shuffle of a draw: the slot the previous output names gives the new output and
// keeps the first component's new state.
inline Int32 Shuffle(RandomModuleState& module, Int32 output, Int32 first, Int32 second) {
    // The output lies in 0..2147483562 once initialised, which gives slots 1..32; the
    // clamp only keeps a hand-edited module state inside the table.
    std::int64_t slot = 1 + kSlotNumerator * output / kSlotDenominator;
    if (slot < 1 || slot > kTableSize)
        slot = slot < 1 ? 1 : kTableSize;

    // Half the differences wrap, at random: a mask, not a branch.
    const Int32 difference = module.ShuffleTable[slot] - second;
    module.ShuffleTable[slot] = first;
    return difference + (kWrap & -static_cast<Int32>(difference < 1));
}

inline Int32 DrawOutput(Words& words, RandomModuleState& module) {
    if (words.first <= 0)
        words = Initialise(words, module);

    words.first = FirstStep(words.first);
    words.second = SecondStep(words.second);
    words.output = Shuffle(module, words.output, words.first, words.second);
    return words.output;
}

inline double Draw(Words& words, RandomModuleState& module) { return Uniform(DrawOutput(words, module)); }

// 2u - 1 rounded to a double, as from extended precision. For u from 2^-13 up the exact
// difference fits in 64 bits of mantissa (u's last bit lies no lower than 2^-65, the
// result's 64th bit at 2^-64 or above), so the extended result is exact and rounds once,
// as the double arithmetic does; only smaller u go through extended precision.
inline double Centre(double u) {
    if (u >= 0x1p-13)
        return 2.0 * u - 1.0;
    return static_cast<double>(Extended(2.0) * u - Extended(1.0));
}

// The polar method's arithmetic on a pair in its three steps, each result rounded to a
// double from extended precision: s = x^2 + y^2; f = sqrt(-2 ln s / s) from ln s; and
// the two deviates, y f (handed out first: the first uniform's deviate waits) and x f.
inline double SumOfSquares(PolarPair pair) {
    return static_cast<double>(Extended(pair.x) * pair.x + Extended(pair.y) * pair.y);
}

inline double PolarFactor(Extended log_s, double s) { return static_cast<double>(Sqrt(Extended(-2.0) * log_s / s)); }

inline NormalPair Deviates(PolarPair pair, double f) {
    return {static_cast<double>(Extended(pair.y) * f), static_cast<double>(Extended(pair.x) * f)};
}

// The polar method's test of a pair tried: inside the unit disc and not at its centre.
// In doubles the sum of squares lies within 2^-50 of the extended one (both are 0 only
// when x and y are), which is needed only close to 1.
inline bool Accepted(PolarPair pair) {
    double s = pair.x * pair.x + pair.y * pair.y;
    if (std::fabs(s - 1.0) < 0x1p-40)
        s = SumOfSquares(pair);
    return s > 0.0 && s < 1.0;
}

inline PolarPair PairOfOutputs(Int32 first, Int32 second) { return {Centre(Uniform(first)), Centre(Uniform(second))}; }

// Accepted for the pair of two outputs, found for nearly every pair from 2 o / m1 - 1
// in doubles, which lies within 1e-15 of the x or y the deviate's rounding gives (the
// uniform within 2^-53 of o / m1 relatively, then 2u - 1 rounded once); the sum of
// squares is then within 1e-14 of the one Accepted tests, so any sum further than
// 2^-36 from 0 and 1 is on the same side of both. The rest, and outputs whose
// uniform is capped or not found the plain way, take Accepted itself.
inline bool AcceptedOutputs(Int32 first, Int32 second) {
    constexpr double kTwoOverM1 = 2.0 / 2147483563.0;
    const double x = static_cast<double>(first) * kTwoOverM1 - 1.0;
    const double y = static_cast<double>(second) * kTwoOverM1 - 1.0;
    const double s = x * x + y * y;
    const auto plain_output = [](Int32 output) {
        return static_cast<std::uint32_t>(output) - 2U < static_cast<std::uint32_t>(kFirstCapped) - 2U;
    };
    if (plain_output(first) && plain_output(second) && s > 0x1p-36 && std::fabs(s - 1.0) > 0x1p-36) [[likely]]
        return s < 1.0;
    return Accepted(PairOfOutputs(first, second));
}

// a^n mod m for the jumps of a component's sequence.
constexpr std::uint64_t PowerMod(std::uint64_t a, int n, std::uint64_t m) {
    std::uint64_t power = 1;
    for (int i = 0; i < n; ++i)
        power = power * a % m;
    return power;
}

// A component's state n draws on, from a state in 0..2^31-1, for which Schrage's step
// is exactly a s mod m.
inline Int32 Jump(Int32 s, std::uint64_t a_power, std::uint64_t m) {
    return static_cast<Int32>(static_cast<std::uint64_t>(s) * a_power % m);
}

constexpr int kLanes = 4;
constexpr std::array<std::uint64_t, kLanes + 1> kFirstPowers = {1, PowerMod(kA1, 1, kM1), PowerMod(kA1, 2, kM1),
                                                                PowerMod(kA1, 3, kM1), PowerMod(kA1, 4, kM1)};
constexpr std::array<std::uint64_t, kLanes + 1> kSecondPowers = {1, PowerMod(kA2, 1, kM2), PowerMod(kA2, 2, kM2),
                                                                 PowerMod(kA2, 3, kM2), PowerMod(kA2, 4, kM2)};

// A state from which no draw initialises again and every output names its slot: the
// first component in 1..m1-1, which its steps never leave (m1 is prime), the second not
// negative, and the output and table entries in 1..m1-1, which the shuffle then keeps
// them in (a difference below 1 is at least 2 - m2 and wraps to m1 - m2 + 1 or more).
// A fresh or initialised module is there within two draws: a draw leaves the second in
// 0..m2-1 and the first in 0..m1-1, a first component of 0 initialises from 1 on the
// next, and an initialisation fills the table from the first component.
bool Settled(const Words& words, const RandomModuleState& module) {
    const auto in_range = [](Int32 value) { return value >= 1 && value < kM1; };
    return in_range(words.first) && words.second >= 0 && in_range(words.output) &&
           std::all_of(module.ShuffleTable.begin() + 1, module.ShuffleTable.end(), in_range);
}

// floor(16 x / 1073741797) for x in 0..2^31-1 as the high word of x times
// ceil(2^68 / 1073741797): the product exceeds 2^64 times the quotient by less than
// 2^-33, and a quotient's fraction below the next whole number is at least 1/1073741797.
constexpr PortableExtended::Uint128 kSlotReciprocal =
    (PortableExtended::Uint128{kSlotNumerator} << 64) / kSlotDenominator + 1;
static_assert(kSlotReciprocal >> 64 == 0);

// Shuffle for an output and table entries in 1..m1-1, with no clamp: the one chain of
// dependent steps that drawing in order cannot split.
inline Int32 SettledShuffle(RandomModuleState& module, Int32 output, Int32 first, Int32 second) {
    const auto slot =
        1 + static_cast<std::size_t>((static_cast<PortableExtended::Uint128>(static_cast<std::uint32_t>(output)) *
                                      static_cast<std::uint64_t>(kSlotReciprocal)) >>
                                     64);
    const Int32 difference = module.ShuffleTable[slot] - second;
    module.ShuffleTable[slot] = first;
    return difference < 1 ? difference + kWrap : difference;
}

}  // namespace

double UniformOfOutput(Int32 output) { return Uniform(output); }

double UniformDeviate(RandomModuleState& module, Int32& state) {
    Words words = Words::Load(module, state);
    const double result = Draw(words, module);
    words.Save(module, state);
    return result;
}

PolarPair DrawPolarPair(RandomModuleState& module, Int32& state) {
    // Marsaglia's polar method: a pair outside the unit disc, or at its centre, is
    // discarded whole.
    Words words = Words::Load(module, state);
    PolarPair pair{};
    do {
        pair.x = Centre(Draw(words, module));
        pair.y = Centre(Draw(words, module));
    } while (!Accepted(pair));
    words.Save(module, state);
    return pair;
}

PolarDraws DrawPolarOutputs(RandomModuleState& module, Int32& state, Int32* outputs, int capacity, long long wanted) {
    Words words = Words::Load(module, state);
    int draws = 0;
    long long accepted = 0;
    const auto record = [&](Int32 first, Int32 second) {
        outputs[draws] = first;
        outputs[draws + 1] = second;
        draws += 2;
        accepted += AcceptedOutputs(first, second) ? 1 : 0;
        return accepted >= wanted || draws >= capacity;
    };
    bool done = false;
    while (!done && !Settled(words, module)) {
        const Int32 first = DrawOutput(words, module);
        done = record(first, DrawOutput(words, module));
    }
    if (!done) {
        // Each component as four interleaved sequences, each stepped by a^4: their
        // chains do not wait on one another, and the shuffle's own chain (the slot from
        // the last output, a load, a difference) sets the pace.
        std::array<Int32, kLanes> first{};
        std::array<Int32, kLanes> second{};
        for (int lane = 0; lane < kLanes; ++lane) {
            first[lane] = Jump(words.first, kFirstPowers[lane + 1], kM1);
            second[lane] = Jump(words.second, kSecondPowers[lane + 1], kM2);
        }
        Int32 output = words.output;
        for (;;) {
            for (int lane = 0; lane < kLanes; lane += 2) {
                const Int32 x_output = SettledShuffle(module, output, first[lane], second[lane]);
                output = SettledShuffle(module, x_output, first[lane + 1], second[lane + 1]);
                if (record(x_output, output)) {
                    words = {first[lane + 1], second[lane + 1], output};
                    words.Save(module, state);
                    return {draws, static_cast<int>(accepted)};
                }
            }
            for (int lane = 0; lane < kLanes; ++lane) {
                first[lane] = Jump(first[lane], kFirstPowers[kLanes], kM1);
                second[lane] = Jump(second[lane], kSecondPowers[kLanes], kM2);
            }
        }
    }
    words.Save(module, state);
    return {draws, static_cast<int>(accepted)};
}

bool PolarOutputsAccepted(Int32 first, Int32 second) { return AcceptedOutputs(first, second); }

int PolarPairsOfOutputs(const Int32* outputs, int draws, PolarPair* pairs) {
    int count = 0;
    for (int i = 0; i + 1 < draws; i += 2) {
        const PolarPair pair = PairOfOutputs(outputs[i], outputs[i + 1]);
        pairs[count] = pair;
        count += Accepted(pair) ? 1 : 0;
    }
    return count;
}

NormalPair PolarNormals(PolarPair pair) {
    const double s = SumOfSquares(pair);
    return Deviates(pair, PolarFactor(LogOfDouble(s), s));
}

void PolarNormalsOf(const PolarPair* pairs, NormalPair* normals, std::size_t count) {
    constexpr std::size_t kBlock = 128;
    std::array<double, kBlock> sums;
    std::array<Extended, kBlock> logs;
    for (std::size_t first = 0; first < count; first += kBlock) {
        const std::size_t n = std::min(kBlock, count - first);
        const PolarPair* const block = pairs + first;
        for (std::size_t i = 0; i < n; ++i)
            sums[i] = SumOfSquares(block[i]);
        LogsOfDoubles(sums.data(), logs.data(), n);
        for (std::size_t i = 0; i < n; ++i)
            normals[first + i] = Deviates(block[i], PolarFactor(logs[i], sums[i]));
    }
}

double NormalDeviate(RandomModuleState& module, Int32& state) {
    if (module.SpareReady == 1) {
        module.SpareReady = 0;
        return module.SpareNormal;
    }
    const NormalPair normals = PolarNormals(DrawPolarPair(module, state));
    module.SpareNormal = normals.spare;
    module.SpareReady = 1;
    return normals.first;
}

}  // namespace vorn
