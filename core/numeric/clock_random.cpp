/*
 * Seeds a generator from a replaceable tick source and scales its state, advanced before each
 * draw, to fractions or bounded integers.
 */
#include "numeric/clock_random.h"

#include <chrono>

namespace vorn {

namespace {

ClockRandom::TickSource tick_source = nullptr;

std::uint64_t Ticks() {
    if (tick_source != nullptr)
        return tick_source();
    return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

}  // namespace

void ClockRandom::SetTickSource(TickSource source) { tick_source = source; }

void ClockRandom::Reseed() { state_ = static_cast<std::uint32_t>(Ticks()); }

double ClockRandom::NextReal() {
    Advance();
    // A double holds any 32-bit state exactly, so the quotient stays below 1.
    return static_cast<double>(state_) / 4294967296.0;
}

std::uint32_t ClockRandom::NextInt(std::uint32_t n) {
    Advance();
    // The 64-bit product cannot overflow; state 2^31 with n = 10 gives 5.
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(state_) * n) >> 32);
}

std::int32_t ClockSeed() {
    ClockRandom random;
    random.Reseed();
    return static_cast<std::int32_t>(random.NextInt(kSeedRange));
}

}  // namespace vorn
