#pragma once

#include <cstdint>

namespace vorn {

// The general-purpose generator of "Set Randomly", the random cell means and the
// random correlations' seed: a 32-bit linear congruential generator
// state := state * 134775813 + 1 (mod 2^32), reseeded from a high-resolution clock.
// Independent of the reproducible source; never used for generated data.
class ClockRandom {
public:
    explicit ClockRandom(std::uint32_t state = 0) : state_(state) {}

    // Seeds from the low 32 bits of the steady clock's tick count.
    void Reseed();
    void SetState(std::uint32_t state) { state_ = state; }
    [[nodiscard]] std::uint32_t State() const { return state_; }

    // Advances once; state / 2^32 in [0, 1).
    double NextReal();
    // Advances once; floor(state * n / 2^32) in 0..n-1.
    std::uint32_t NextInt(std::uint32_t n);

private:
    std::uint32_t state_;
};

// A fresh seed in 0..9999999 from a freshly reseeded clock generator.
[[nodiscard]] std::int32_t ClockSeed();

}  // namespace vorn
