// The missing values' numerical core: the shift of one share (in the machine's extended
// type and the portable one, which decides the draws on machines without the x87), and
// the key's weighted moments of a cell over one, two and three drivers.

#include <benchmark/benchmark.h>

#include <vector>

#include "numeric/missing_mechanism.h"
#include "truth/missing_figures.h"

namespace {

using vorn::MissingMechanism;
using vorn::MissingRuleInCell;
using vorn::MissingType;

void BM_SolveMissingShift(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(vorn::SolveMissingShift(MissingType::Tail, 0.3));
}
BENCHMARK(BM_SolveMissingShift)->Unit(benchmark::kMillisecond);

void BM_SolveMissingShiftPortable(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(vorn::SolveMissingShiftPortable(MissingType::Tail, 0.3));
}
BENCHMARK(BM_SolveMissingShiftPortable)->Unit(benchmark::kMillisecond);

// Three variables correlated .3, each MNAR TAIL (the kinked, costliest type); the
// argument is how many of them must be present, so how many drivers the integral has.
void BM_MomentsWhenPresent(benchmark::State& state) {
    const std::vector<double> means(3, 0);
    const std::vector<double> covariance{1, 0.3, 0.3, 0.3, 1, 0.3, 0.3, 0.3, 1};
    std::vector<MissingRuleInCell> rules;
    for (int v = 1; v <= 3; ++v)
        rules.push_back({true, MissingMechanism::Mnar, MissingType::Tail, v, 0.2, -1.5});
    std::vector<int> needed;
    for (int v = 0; v < state.range(0); ++v)
        needed.push_back(v);
    for (auto _ : state)
        benchmark::DoNotOptimize(vorn::MomentsWhenPresent(means, covariance, rules, needed));
}
BENCHMARK(BM_MomentsWhenPresent)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace
