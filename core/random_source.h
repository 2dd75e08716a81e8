#pragma once

#include <array>

#include "int32.h"

namespace vorn {

// Module state of the reproducible random source, shared by every state word.
struct RandomModuleState {
    Int32 SecondState = 0;
    Int32 ShuffleOutput = 0;
    std::array<Int32, 33> ShuffleTable{};  // entries 1..32
    Int32 SpareReady = 0;
    double SpareNormal = 0.0;
};

// L'Ecuyer's 1988 combined multiplicative congruential generator with a 32-entry
// Bays-Durham shuffle. A state word of zero or less (re)initialises the module state
// from its magnitude (0 and INT32_MIN count as 1). Returns a double in
// [1/2147483563, 0.99999988].
[[nodiscard]] double UniformDeviate(RandomModuleState& module, Int32& state);

// A standard normal deviate by Marsaglia's polar method; the second deviate of each
// pair is kept in module.SpareNormal for the next call.
[[nodiscard]] double NormalDeviate(RandomModuleState& module, Int32& state);

}  // namespace vorn
