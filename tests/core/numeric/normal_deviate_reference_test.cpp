// NormalDeviate takes its logarithm and centres its uniforms its own way for speed. The
// polar method written plainly over UniformDeviate, in extended precision throughout,
// is the reference it must match bit for bit.

#include "numeric/random_source.h"

#include "numeric/extended.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

namespace vorn {
namespace {

double ReferenceNormalDeviate(RandomModuleState& module, Int32& state) {
    if (module.SpareReady == 1) {
        module.SpareReady = 0;
        return module.SpareNormal;
    }
    double x = 0.0;
    double y = 0.0;
    double s = 0.0;
    do {
        x = static_cast<double>(Extended(2.0) * UniformDeviate(module, state) - Extended(1.0));
        y = static_cast<double>(Extended(2.0) * UniformDeviate(module, state) - Extended(1.0));
        s = static_cast<double>(Extended(x) * x + Extended(y) * y);
    } while (!(s > 0.0 && s < 1.0));
    const double f = static_cast<double>(Sqrt(Extended(-2.0) * Log(Extended(s)) / s));
    module.SpareNormal = static_cast<double>(Extended(x) * f);
    module.SpareReady = 1;
    return static_cast<double>(Extended(y) * f);
}

std::uint64_t Bits(double x) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

// A million deviates per seed: some 2.5 million uniforms, a few hundred of them below
// 2^-13, and squared radii on both sides of 0.71, where the logarithm changes its way.
TEST(NormalDeviateReferenceTest, SameBitsAsThePlainPolarMethod) {
    constexpr int kDeviates = 1'000'000;
    for (const Int32 seed : {-1, -12345, -2147483647, 0}) {
        SCOPED_TRACE(seed);
        RandomModuleState module;
        RandomModuleState reference_module;
        Int32 state = seed;
        Int32 reference_state = seed;
        int differences = 0;
        for (int n = 0; n < kDeviates; ++n) {
            const double z = NormalDeviate(module, state);
            const double expected = ReferenceNormalDeviate(reference_module, reference_state);
            if (Bits(z) != Bits(expected) && ++differences <= 5)
                ADD_FAILURE() << "deviate " << n << ": " << z << " instead of " << expected;
        }
        EXPECT_EQ(differences, 0);
        EXPECT_EQ(state, reference_state);
        EXPECT_EQ(module.SecondState, reference_module.SecondState);
        EXPECT_EQ(module.ShuffleOutput, reference_module.ShuffleOutput);
        EXPECT_EQ(module.ShuffleTable, reference_module.ShuffleTable);
    }
}

}  // namespace
}  // namespace vorn
