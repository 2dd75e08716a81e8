#pragma once

#include <cstdint>

namespace vorn {

// The general-purpose generator of "Set Randomly", the random cell means and the
// random correlations' seed: a 32-bit linear congruential generator
// state := state * 134775813 + 1 (mod 2^32), reseeded from a high-resolution clock.
// Independent of the reproducible source; never used for generated data.
class ClockRandom {
public:
    // A tick count of a high-resolution clock; Reseed keeps its low 32 bits.
    using TickSource = std::uint64_t (*)();

    explicit ClockRandom(std::uint32_t state = 0) : state_(state) {}

    // Replaces the clock that every Reseed and ClockSeed read, so that tests can make
    // them deterministic; nullptr restores std::chrono::steady_clock.
    static void SetTickSource(TickSource source);

    // Seeds from the low 32 bits of the clock's tick count.
    void Reseed();
    void SetState(std::uint32_t state) { state_ = state; }
    [[nodiscard]] std::uint32_t State() const { return state_; }

    // Advances once; state / 2^32 in [0, 1).
    double NextReal();
    // Advances once; floor(state * n / 2^32) in 0..n-1 (0 when n is 0).
    std::uint32_t NextInt(std::uint32_t n);

private:
    void Advance() { state_ = state_ * 134775813u + 1u; }

    std::uint32_t state_;
};

// The seeds drawn from the clock generator ("Set Randomly", ClockSeed): 0..kSeedRange - 1.
inline constexpr std::uint32_t kSeedRange = 10000000;

// A fresh seed in 0..9999999 from a freshly reseeded clock generator.
[[nodiscard]] std::int32_t ClockSeed();

}  // namespace vorn
