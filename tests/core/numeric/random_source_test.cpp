#include "numeric/random_source.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "numeric/clock_random.h"
#include "numeric/extended.h"

namespace vorn {
namespace {

constexpr double kTenDigits = 5e-11;  // half a unit in the tenth significant digit below 1

struct SeedCase {
    Int32 seed;
    std::vector<double> first_five;
    Int32 state_after_five;
};

// The deviate of an output is computed in integers; here in extended precision as
// written: output * (1/m1), capped at 1 - 1.2e-7, rounded to a double. Every output
// with VORN_EVERY_OUTPUT=1 (some seconds); otherwise every 997th and the edges.
TEST(UniformDeviateTest, OutputsBecomeTheExtendedPrecisionQuotient) {
    const Extended scale = Extended(1.0) / Extended(2147483563.0);
    const Extended ceiling = Extended(99999988.0) / Extended(100000000.0);
    const auto expected = [&](Int32 output) {
        const Extended t = Extended(static_cast<double>(output)) * scale;
        return t < ceiling ? static_cast<double>(t) : 0.99999988;
    };
    const bool every = std::getenv("VORN_EVERY_OUTPUT") != nullptr;
    const Int32 step = every ? 1 : 997;
    const Int32 last = 2147483562;
    long long mismatches = 0;
    const auto check = [&](Int32 output) {
        const double got = UniformOfOutput(output);
        const double want = expected(output);
        if (std::memcmp(&got, &want, sizeof got) != 0 && ++mismatches <= 5)
            ADD_FAILURE() << "output " << output << ": " << got << " instead of " << want;
    };
    // The ceiling lies between the outputs 2147483305 and 2147483306.
    for (const Int32 output : {1, 2, 3, 1 << 30, (1 << 30) + 1, last - 258, last - 257, last - 256, last - 1, last})
        check(output);
    for (Int32 output = 1; output <= last - step; output += step)
        check(output);
    EXPECT_EQ(mismatches, 0);
}

TEST(UniformDeviateTest, FirstDrawsAndStateWordFromKnownSeeds) {
    const std::vector<double> from_one{0.2853808991, 0.2533581893, 0.09346853101, 0.6084968907, 0.9034202601};
    const SeedCase cases[] = {
        {-1, from_one, 1776642162},
        {0, from_one, 1776642162},
        {std::numeric_limits<Int32>::min(), from_one, 1776642162},
        {-12345, {0.02719932390, 0.05895277625, 0.2391678683, 0.02434943014, 0.1149896056}, 397860971},
    };
    for (const SeedCase& c : cases) {
        SCOPED_TRACE(c.seed);
        RandomModuleState module;
        Int32 state = c.seed;
        for (const double expected : c.first_five)
            EXPECT_NEAR(UniformDeviate(module, state), expected, kTenDigits);
        EXPECT_EQ(state, c.state_after_five);
    }
}

// Reference sequence: the state word, the second component, the combined value and
// the exact result after draw n. Cross-checked against an independent model of the
// generator in exact arithmetic (plain a*s mod m, rational slot division, the result
// as the nearest double to ShuffleOutput / 2147483563).
struct ReferencePoint {
    int draw;
    Int32 state;
    Int32 second_state;
    Int32 shuffle_output;
    double result;
};

TEST(UniformDeviateTest, PinnedReferenceSequence) {
    struct Sequence {
        Int32 seed;
        std::vector<ReferencePoint> points;
    };
    const Sequence sequences[] = {
        {-1,
         {{1, 1454538876, 40692, 612850790, 0x1.243ae3f20f1b6p-2},
          {2, 819059838, 1655838864, 544082547, 0x1.037054444897fp-2},
          {5, 1776642162, 652912057, 1940080159, 0x1.ce8d19af29b31p-1},
          {10, 1026683959, 1336516156, 893205208, 0x1.a9e9d7dad5495p-2},
          {100, 840877216, 290469681, 1236307279, 0x1.26c235ffbcf7ep-1},
          {1000, 1197636569, 2121278613, 1881317040, 0x1.c08a7be9dbf65p-1}}},
        {-12345,
         {{1, 1172353977, 502342740, 58410101, 0x1.bda23ba7edbbap-6},
          {10, 2112968592, 176991303, 878922247, 0x1.a31a514e4f7a0p-2},
          {100, 1841171541, 1698419014, 1491846031, 0x1.63af0f2832401p-1},
          {1000, 1546596613, 771910079, 1235542587, 0x1.269389af9df97p-1}}},
    };
    for (const Sequence& sequence : sequences) {
        RandomModuleState module;
        Int32 state = sequence.seed;
        int drawn = 0;
        for (const ReferencePoint& point : sequence.points) {
            SCOPED_TRACE(testing::Message() << "seed " << sequence.seed << " draw " << point.draw);
            double result = 0.0;
            while (drawn < point.draw) {
                result = UniformDeviate(module, state);
                ++drawn;
            }
            EXPECT_EQ(state, point.state);
            EXPECT_EQ(module.SecondState, point.second_state);
            EXPECT_EQ(module.ShuffleOutput, point.shuffle_output);
            EXPECT_EQ(result, point.result);
        }
    }
}

TEST(UniformDeviateTest, InitialisingCallRestartsWhateverCameBefore) {
    RandomModuleState fresh;
    Int32 fresh_state = -12345;
    std::vector<double> expected;
    for (int i = 0; i < 50; ++i)
        expected.push_back(UniformDeviate(fresh, fresh_state));

    RandomModuleState used;
    Int32 other = -777;
    for (int i = 0; i < 123; ++i)
        (void)UniformDeviate(used, other);
    Int32 state = -12345;
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(UniformDeviate(used, state), expected[i]) << "draw " << i + 1;
    EXPECT_EQ(state, fresh_state);
}

// A module state whose next draw yields a chosen ShuffleOutput: the second component
// sits at its fixed point 0, so the combined value is the chosen table entry itself.
RandomModuleState StateGiving(Int32 table_entry_1) {
    RandomModuleState module;
    module.SecondState = 0;
    module.ShuffleOutput = 0;  // picks slot 1
    for (int j = 1; j <= 32; ++j)
        module.ShuffleTable[j] = 1000 + j;
    module.ShuffleTable[1] = table_entry_1;
    return module;
}

TEST(UniformDeviateTest, ResultRangeEndsAndCeiling) {
    struct Case {
        Int32 table_entry;
        Int32 shuffle_output;
        double result;
    };
    const Case cases[] = {
        {1, 1, 1.0 / 2147483563.0},                             // the smallest result, never 0
        {2147483305, 2147483305, 2147483305.0 / 2147483563.0},  // just below the ceiling
        {2147483306, 2147483306, 0.99999988},                   // first capped value
        {0, 2147483562, 0.99999988},                            // wraps to m1 - 1, capped, never 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table_entry);
        RandomModuleState module = StateGiving(c.table_entry);
        Int32 state = 1;
        const double result = UniformDeviate(module, state);
        EXPECT_EQ(module.ShuffleOutput, c.shuffle_output);
        EXPECT_EQ(result, c.result);
        EXPECT_GT(result, 0.0);
        EXPECT_LT(result, 1.0);
    }
}

TEST(UniformDeviateTest, SlotUsesTheRealDivisor) {
    struct Case {
        Int32 shuffle_output;
        int slot;
    };
    // An integer divisor 67108862 would move 67108862 to slot 2 already.
    const Case cases[] = {{67108862, 1}, {67108863, 2}, {134217724, 2}, {134217725, 3}, {2147483562, 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shuffle_output);
        RandomModuleState module = StateGiving(5);
        module.ShuffleOutput = c.shuffle_output;
        Int32 state = 1;
        (void)UniformDeviate(module, state);
        EXPECT_EQ(state, 40014);
        for (int j = 1; j <= 32; ++j) {
            if (j == c.slot)
                EXPECT_EQ(module.ShuffleTable[j], 40014) << "slot " << j;
            else
                EXPECT_NE(module.ShuffleTable[j], 40014) << "slot " << j;
        }
    }
}

TEST(NormalDeviateTest, PolarPairsFromSeedOne) {
    RandomModuleState module;
    Int32 state = -1;
    // The first pair comes from uniforms 1 and 2; its spare is handed out without a draw.
    EXPECT_NEAR(NormalDeviate(module, state), -0.9833774631, kTenDigits);
    EXPECT_EQ(state, 819059838);
    EXPECT_EQ(module.SpareReady, 1);
    EXPECT_NEAR(NormalDeviate(module, state), -0.8557007685, kTenDigits);
    EXPECT_EQ(state, 819059838);
    EXPECT_EQ(module.SpareReady, 0);
    // The next call draws two fresh uniforms, 3 and 4.
    EXPECT_NEAR(NormalDeviate(module, state), 0.2142212695, kTenDigits);
    EXPECT_EQ(state, 1271983233);
    EXPECT_NEAR(NormalDeviate(module, state), -0.8026744985, kTenDigits);
}

TEST(NormalDeviateTest, SpareSurvivesAnInitialisingState) {
    // Only SpareReady and SpareNormal carry over a reinitialisation: a waiting spare is
    // handed out before the new state word is even looked at.
    RandomModuleState module;
    Int32 state = -1;
    (void)NormalDeviate(module, state);
    Int32 other = -12345;
    EXPECT_NEAR(NormalDeviate(module, other), -0.8557007685, kTenDigits);
    EXPECT_EQ(other, -12345);
}

// The polar method's arithmetic written out as plainly as it reads, with the portable
// logarithm's value as it is: the reference for the shorter ways the source takes.
NormalPair PlainPolarNormals(PolarPair pair) {
    const double s = static_cast<double>(Extended(pair.x) * pair.x + Extended(pair.y) * pair.y);
#if defined(VORN_HAVE_X87_EXTENDED) && !defined(VORN_PORTABLE_FLOAT)
    const Extended log = FromPortable(Log(PortableExtended(s)));
#else
    const Extended log = Log(PortableExtended(s));
#endif
    const double f = static_cast<double>(Sqrt(Extended(-2.0) * log / s));
    return {static_cast<double>(Extended(pair.y) * f), static_cast<double>(Extended(pair.x) * f)};
}

// One pair at a time and a block at a time give the plain arithmetic's bits: for drawn
// pairs, in a count that ends in a part block and leaves an odd one out, and for pairs
// whose sum of squares is a power of two, tiny (a subnormal double), or so close to 1 that its logarithm
// takes the long series (0x1.fffe18853d7d7p-1 lies within the quick series' margin of
// a rounding half).
TEST(NormalDeviateTest, PolarNormalsOneByOneAndInBlocksAsPlainArithmetic) {
    std::vector<PolarPair> pairs = {{0.5, 0.5},
                                    {0.0, -0.5},
                                    {0x1p-300, 0x1.8p-301},
                                    {0x1.8p-520, 0x1p-521},
                                    {std::sqrt(0x1.fffe18853d7d7p-1), 0.0},
                                    {0.6, -std::sqrt(1.0 - 0.36 - 0x1p-20)},
                                    {std::nextafter(1.0, 0.0), 0x1p-27}};
    RandomModuleState module;
    Int32 state = -4711;
    while (pairs.size() < 301)
        pairs.push_back(DrawPolarPair(module, state));
    std::vector<NormalPair> normals(pairs.size());
    PolarNormalsOf(pairs.data(), normals.data(), pairs.size());
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const NormalPair expected = PlainPolarNormals(pairs[i]);
        const NormalPair single = PolarNormals(pairs[i]);
        SCOPED_TRACE(testing::Message() << "pair " << i << ": " << pairs[i].x << ", " << pairs[i].y);
        EXPECT_EQ(std::memcmp(&single, &expected, sizeof expected), 0) << single.first << ", " << single.spare;
        EXPECT_EQ(std::memcmp(&normals[i], &expected, sizeof expected), 0)
            << normals[i].first << ", " << normals[i].spare;
    }
}

TEST(NormalDeviateTest, LargeSampleIsStandardNormal) {
    RandomModuleState module;
    Int32 state = -20240601;
    constexpr int kCount = 200000;
    double sum = 0.0;
    double sum_squares = 0.0;
    int beyond_two = 0;
    for (int i = 0; i < kCount; ++i) {
        const double z = NormalDeviate(module, state);
        ASSERT_TRUE(std::isfinite(z));
        sum += z;
        sum_squares += z * z;
        if (std::fabs(z) > 1.959964)
            ++beyond_two;
    }
    const double mean = sum / kCount;
    const double variance = sum_squares / kCount - mean * mean;
    // Standard errors: mean 0.0022, variance 0.0032, tail share 0.00049.
    EXPECT_NEAR(mean, 0.0, 0.01);
    EXPECT_NEAR(variance, 1.0, 0.015);
    EXPECT_NEAR(static_cast<double>(beyond_two) / kCount, 0.05, 0.0025);
}

struct StreamStart {
    std::string name;
    Int32 state;
    RandomModuleState module;
    int pairs = 3000;
};

// Starts for the drawing in two stages: seeds that initialise (0 and INT32_MIN from 1),
// a seed of m1, whose first component steps to 0 and so initialises again from 1, one
// of m2, whose second component stays 0, the state and module a run leaves, that state
// word set to m1, a hand-edited module (a negative second component, an output that
// names no slot, a table entry out of range), and 200 seeds more with fewer pairs.
std::vector<StreamStart> StreamStarts() {
    std::vector<StreamStart> starts = {{"seed -1", -1, {}},
                                       {"seed 0", 0, {}},
                                       {"INT32_MIN", std::numeric_limits<Int32>::min(), {}},
                                       {"seed -(2^31 - 1)", -2147483647, {}},
                                       {"seed -m1", -2147483563, {}},
                                       {"seed -m2", -2147483399, {}}};
    StreamStart run{"after a run", -777, {}};
    for (int p = 0; p < 1001; ++p)
        (void)DrawPolarPair(run.module, run.state);
    starts.push_back(run);
    run.name = "state m1 after a run";
    run.state = 2147483563;
    starts.push_back(run);
    StreamStart edited{"hand-edited module", 5, {}};
    edited.module.SecondState = -5;
    edited.module.ShuffleOutput = std::numeric_limits<Int32>::max();
    for (int j = 1; j <= 32; ++j)
        edited.module.ShuffleTable[j] = 1000 * j;
    edited.module.ShuffleTable[32] = -100;
    starts.push_back(edited);
    std::uint32_t lcg = 12345;
    for (int i = 0; i < 200; ++i) {
        lcg = lcg * 1664525U + 1013904223U;
        const auto seed = -static_cast<Int32>(lcg >> 1);
        starts.push_back({"seed " + std::to_string(seed), seed, {}, 300});
    }
    return starts;
}

// The drawing in two stages against DrawPolarPair called as often: the same pairs bit
// for bit, each call's count of accepted pairs, and the same state word and module after,
// in stretches of a few capacities (a call ends at its capacity or at the pairs wanted).
TEST(PolarOutputsTest, TwoStagesGiveDrawPolarPairsStream) {
    for (const StreamStart& start : StreamStarts()) {
        const int pairs_wanted = start.pairs;
        RandomModuleState expected_module = start.module;
        Int32 expected_state = start.state;
        std::vector<PolarPair> expected;
        for (int p = 0; p < pairs_wanted; ++p)
            expected.push_back(DrawPolarPair(expected_module, expected_state));
        for (const int capacity : {2, 10, 2048}) {
            SCOPED_TRACE(testing::Message() << start.name << ", capacity " << capacity);
            RandomModuleState module = start.module;
            Int32 state = start.state;
            std::vector<Int32> outputs(static_cast<std::size_t>(capacity));
            std::vector<PolarPair> pairs(static_cast<std::size_t>(pairs_wanted + capacity / 2));
            int got = 0;
            while (got < pairs_wanted) {
                const PolarDraws drawn = DrawPolarOutputs(module, state, outputs.data(), capacity, pairs_wanted - got);
                ASSERT_TRUE(drawn.draws > 0 && drawn.draws <= capacity && drawn.draws % 2 == 0) << drawn.draws;
                const int accepted = PolarPairsOfOutputs(outputs.data(), drawn.draws, pairs.data() + got);
                ASSERT_EQ(accepted, drawn.accepted);
                got += accepted;
                ASSERT_TRUE(drawn.draws == capacity || got == pairs_wanted);
            }
            ASSERT_EQ(got, pairs_wanted);
            EXPECT_EQ(std::memcmp(pairs.data(), expected.data(), expected.size() * sizeof(PolarPair)), 0);
            EXPECT_EQ(state, expected_state);
            EXPECT_EQ(module.SecondState, expected_module.SecondState);
            EXPECT_EQ(module.ShuffleOutput, expected_module.ShuffleOutput);
            EXPECT_EQ(module.ShuffleTable, expected_module.ShuffleTable);
        }
    }
}

// The count's quick decision in doubles against the exact test of the pair's deviates,
// where they could part: the outputs nearest the disc's edge for first outputs across
// the range (each second output solved for and its neighbours), and first outputs whose
// uniform is 1/m1 or capped at 1 - 1.2e-7.
TEST(PolarOutputsTest, AcceptanceAtTheDiscsEdgeIsTheExactTest) {
    constexpr double kM1 = 2147483563.0;
    std::vector<Int32> firsts = {1, 2, 3};
    for (std::int64_t o = 1000; o < 2147483563; o += 1999993)
        firsts.push_back(static_cast<Int32>(o));
    for (Int32 k = 1; k <= 400; k += 3)
        firsts.push_back(2147483563 - k);
    int tried = 0;
    for (const Int32 first : firsts) {
        const double u = UniformOfOutput(first);
        const double x = 2.0 * u - 1.0;
        for (const double sign : {-1.0, 1.0}) {
            const double y = sign * std::sqrt(std::max(0.0, 1.0 - x * x));
            const auto centre = static_cast<std::int64_t>(std::llround((y + 1.0) / 2.0 * kM1));
            for (std::int64_t second = centre - 3; second <= centre + 3; ++second) {
                if (second < 1 || second > 2147483562)
                    continue;
                const std::array<Int32, 2> outputs = {first, static_cast<Int32>(second)};
                PolarPair pair{};
                const bool exact = PolarPairsOfOutputs(outputs.data(), 2, &pair) == 1;
                EXPECT_EQ(PolarOutputsAccepted(outputs[0], outputs[1]), exact) << first << ", " << second;
                ++tried;
            }
        }
    }
    EXPECT_GT(tried, 10000);
}

TEST(ClockRandomTest, LinearCongruentialSequence) {
    ClockRandom random(0);
    const std::uint32_t states[] = {1u, 134775814u, 3698175007u, 870078620u};
    for (const std::uint32_t expected : states) {
        EXPECT_EQ(random.NextReal(), expected / 4294967296.0);
        EXPECT_EQ(random.State(), expected);
    }
    random.SetState(0);
    EXPECT_EQ(random.NextInt(1000), 0u);                  // floor(1 * 1000 / 2^32)
    EXPECT_EQ(random.NextInt(1000), 31u);                 // floor(134775814 * 1000 / 2^32)
    EXPECT_EQ(random.NextInt(4294967295u), 3698175006u);  // the 64-bit product is needed
}

// Restores the real clock when a test that replaced it ends.
struct FixedTicks {
    explicit FixedTicks(ClockRandom::TickSource source) { ClockRandom::SetTickSource(source); }
    ~FixedTicks() { ClockRandom::SetTickSource(nullptr); }
};

TEST(ClockRandomTest, ReseedKeepsTheLowBitsOfTheClock) {
    const FixedTicks ticks([]() -> std::uint64_t { return 0x123456789ull; });
    ClockRandom random(5);
    random.Reseed();
    EXPECT_EQ(random.State(), 0x23456789u);
    EXPECT_EQ(random.NextInt(7), 6u);  // next state 4261783982
    EXPECT_EQ(ClockSeed(), 9922739);   // floor(4261783982 * 10^7 / 2^32)
}

TEST(ClockRandomTest, ClockSeedFromTheRealClockStaysInRange) {
    for (int i = 0; i < 100; ++i) {
        const std::int32_t seed = ClockSeed();
        ASSERT_GE(seed, 0);
        ASSERT_LE(seed, 9999999);
    }
}

}  // namespace
}  // namespace vorn
