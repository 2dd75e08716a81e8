// The 64-bit-mantissa operations as the generator and the random source use them, on
// the portable type and, where the x87 is at hand, on the hardware's: the ratio of the
// two shows which operation keeps the portable build's generation slower.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "numeric/extended.h"

namespace {

constexpr std::size_t kCount = 4096;

// Doubles of either sign around 1, as correlations, deviates and partial sums are.
std::vector<double> Operands(std::uint64_t seed, double low, double high, bool signed_values) {
    std::mt19937_64 engine(seed);
    std::uniform_real_distribution<double> uniform(low, high);
    std::vector<double> values(kCount);
    for (double& v : values)
        v = signed_values && (engine() & 1) != 0 ? -uniform(engine) : uniform(engine);
    return values;
}

// y + l * d rounded to a double: the generator's correlation step.
template <typename T>
void BM_MultiplyAdd(benchmark::State& state) {
    const auto l = Operands(1, 0.01, 1.0, true);
    const auto d = Operands(2, 0.0, 3.0, true);
    const auto y = Operands(3, 0.0, 2.0, true);
    for (auto _ : state) {
        double sum = 0.0;
        for (std::size_t i = 0; i < kCount; ++i)
            sum += static_cast<double>(T(y[i]) + T(l[i]) * d[i]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kCount));
}

// sqrt(-2 ln s / s) for s in (0, 1): the polar method's factor.
template <typename T>
void BM_PolarFactor(benchmark::State& state) {
    const auto s = Operands(4, 0.0, 1.0, false);
    for (auto _ : state) {
        double sum = 0.0;
        for (std::size_t i = 0; i < kCount; ++i)
            sum += static_cast<double>(Sqrt(T(-2.0) * Log(T(s[i])) / s[i]));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kCount));
}

template <typename T>
void BM_Log(benchmark::State& state) {
    const auto s = Operands(5, 0.0, 1.0, false);
    for (auto _ : state) {
        double sum = 0.0;
        for (std::size_t i = 0; i < kCount; ++i)
            sum += static_cast<double>(Log(T(s[i])));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kCount));
}

template <typename T>
void BM_Divide(benchmark::State& state) {
    const auto a = Operands(6, 0.5, 2.0, true);
    const auto b = Operands(7, 0.5, 2.0, true);
    for (auto _ : state) {
        double sum = 0.0;
        for (std::size_t i = 0; i < kCount; ++i)
            sum += static_cast<double>(T(a[i]) / b[i]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kCount));
}

template <typename T>
void BM_Sqrt(benchmark::State& state) {
    const auto a = Operands(8, 0.0, 4.0, false);
    for (auto _ : state) {
        double sum = 0.0;
        for (std::size_t i = 0; i < kCount; ++i)
            sum += static_cast<double>(Sqrt(T(a[i]) * a[i]));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kCount));
}

using vorn::PortableExtended;
BENCHMARK(BM_MultiplyAdd<PortableExtended>);
BENCHMARK(BM_PolarFactor<PortableExtended>);
BENCHMARK(BM_Log<PortableExtended>);
BENCHMARK(BM_Divide<PortableExtended>);
BENCHMARK(BM_Sqrt<PortableExtended>);

#if defined(VORN_HAVE_X87_EXTENDED)
using vorn::X87Extended;
BENCHMARK(BM_MultiplyAdd<X87Extended>);
BENCHMARK(BM_PolarFactor<X87Extended>);
BENCHMARK(BM_Log<X87Extended>);
BENCHMARK(BM_Divide<X87Extended>);
BENCHMARK(BM_Sqrt<X87Extended>);
#endif

}  // namespace
