#pragma once

#include <array>
#include <cstddef>

#include "base/int32.h"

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

// The deviate of one output of the generator, 1..2147483562: output / 2147483563 in
// extended precision, capped below 1 - 1.2e-7, rounded to a double.
[[nodiscard]] double UniformOfOutput(Int32 output);

// A standard normal deviate by Marsaglia's polar method; the second deviate of each
// pair is kept in module.SpareNormal for the next call.
[[nodiscard]] double NormalDeviate(RandomModuleState& module, Int32& state);

// The polar method in its two halves, for a caller that draws many deviates at once:
// the drawing, which must stay in order, and the arithmetic on each accepted pair,
// which does not depend on any other pair. NormalDeviate is DrawPolarPair followed by
// PolarNormals, its `first` returned and its `spare` kept.
//
// x and y: 2u - 1 of two uniform deviates drawn in that order, rounded to doubles, with
// 0 < x^2 + y^2 < 1; pairs outside the disc (or at its centre) are drawn and dropped.
struct PolarPair {
    double x;
    double y;
};
[[nodiscard]] PolarPair DrawPolarPair(RandomModuleState& module, Int32& state);

// The two deviates of an accepted pair, f = sqrt(-2 ln s / s) with s = x^2 + y^2:
// first = y * f (handed out first), spare = x * f, each rounded from extended precision.
struct NormalPair {
    double first;
    double spare;
};
[[nodiscard]] NormalPair PolarNormals(PolarPair pair);

// PolarNormals of pairs[0] to pairs[count - 1], into normals, bit for bit. Each step
// runs over a block of pairs before the next one starts, so that the processor overlaps
// the pairs' work, which for one pair is a single chain of dependent operations.
void PolarNormalsOf(const PolarPair* pairs, NormalPair* normals, std::size_t count);

// The drawing of the polar method in two stages, for a caller that spreads many pairs
// over threads. Only the shuffle of a draw depends on the draws before it in a way
// that cannot be jumped: the two components are multiplicative congruential
// generators, s := a s mod m, so their states n draws on are a^n s mod m, while the
// table slot comes from the previous output. DrawPolarOutputs runs the shuffle alone,
// in order, and records the outputs; PolarPairsOfOutputs turns any stretch of them into
// the accepted pairs, on any thread. Together they give the pairs, the module state and
// the state word that DrawPolarPair called as many times would.
struct PolarDraws {
    int draws;     // outputs written, always even: each pair tried takes two
    int accepted;  // pairs among them that PolarPairsOfOutputs accepts
};

// Draws from the module state and state word until `wanted` (at least 1) more pairs are
// accepted or `capacity` (even, at least 2) draws are made, whichever comes first, writing
// each draw's output (1..2147483562 once initialised) to outputs in order, and leaves
// state and module as DrawPolarPair would after those draws. Successive calls carry on
// the same stream; its pairs begin at the first draw of the first call, so a caller
// starts it where DrawPolarPair would start a pair.
[[nodiscard]] PolarDraws DrawPolarOutputs(RandomModuleState& module, Int32& state, Int32* outputs, int capacity,
                                          long long wanted);

// The pairs DrawPolarPair accepts among outputs[0] .. outputs[draws - 1] (draws even, a
// pair tried from each two), in order, into pairs (room for draws / 2); returns their count.
int PolarPairsOfOutputs(const Int32* outputs, int draws, PolarPair* pairs);

// Whether the pair tried from these two outputs is accepted, as PolarPairsOfOutputs
// decides it; DrawPolarOutputs counts with it, mostly without the pair's deviates.
[[nodiscard]] bool PolarOutputsAccepted(Int32 first, Int32 second);

}  // namespace vorn
