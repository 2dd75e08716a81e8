#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "design/design_state.h"
#include "full_design.h"
#include "generate/generator.h"
#include "numeric/random_source.h"
#include "truth/population_model.h"

namespace {

using vorn_bench::FullDesign;

void BM_GenerateDataFullDesign(benchmark::State& state) {
    auto design = FullDesign();
    for (auto _ : state) {
        design->GeneratorState = -design->Seed;
        vorn::GenerateData(*design);
        benchmark::DoNotOptimize(design->GeneratedData(vorn::kMaxCases, design->NumFactors + design->NumVars));
    }
    state.SetItemsProcessed(state.iterations() * vorn::kMaxCases * vorn::kMaxVars);
}
BENCHMARK(BM_GenerateDataFullDesign)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The same on 1 to 8 threads, as the R and Python packages spread one data set.
void BM_GenerateDataFullDesignThreads(benchmark::State& state) {
    auto design = FullDesign();
    const auto threads = static_cast<int>(state.range(0));
    for (auto _ : state) {
        design->GeneratorState = -design->Seed;
        vorn::GenerateData(*design, threads);
        benchmark::DoNotOptimize(design->GeneratedData(vorn::kMaxCases, design->NumFactors + design->NumVars));
    }
    state.SetItemsProcessed(state.iterations() * vorn::kMaxCases * vorn::kMaxVars);
}
BENCHMARK(BM_GenerateDataFullDesignThreads)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(6)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The random stream of a full design alone, the part that cannot be shared between
// threads: 108000 accepted pairs, then the same pairs' normal deviates.
constexpr int kFullDesignPairs = vorn::kMaxCases * vorn::kMaxVars;

void BM_DrawPolarPairs(benchmark::State& state) {
    for (auto _ : state) {
        vorn::RandomModuleState module;
        vorn::Int32 seed = -12345;
        double sum = 0.0;
        for (int p = 0; p < kFullDesignPairs; ++p)
            sum += vorn::DrawPolarPair(module, seed).x;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_DrawPolarPairs)->Unit(benchmark::kMillisecond);

// The same stream in its two stages: the shuffle alone, in order, which is all that a
// run must draw on one thread, and the accepted pairs of its outputs, which any thread
// can find.
void BM_DrawPolarOutputs(benchmark::State& state) {
    std::vector<vorn::Int32> outputs(2048);
    for (auto _ : state) {
        vorn::RandomModuleState module;
        vorn::Int32 seed = -12345;
        long long left = kFullDesignPairs;
        while (left > 0)
            left -= vorn::DrawPolarOutputs(module, seed, outputs.data(), 2048, left).accepted;
        benchmark::DoNotOptimize(outputs.data());
    }
}
BENCHMARK(BM_DrawPolarOutputs)->Unit(benchmark::kMillisecond);

void BM_PolarPairsOfOutputs(benchmark::State& state) {
    std::vector<vorn::Int32> outputs(2048);
    std::vector<vorn::PolarPair> pairs(1024);
    for (auto _ : state) {
        vorn::RandomModuleState module;
        vorn::Int32 seed = -12345;
        long long left = kFullDesignPairs;
        double sum = 0.0;
        while (left > 0) {
            const vorn::PolarDraws drawn = vorn::DrawPolarOutputs(module, seed, outputs.data(), 2048, left);
            left -= vorn::PolarPairsOfOutputs(outputs.data(), drawn.draws, pairs.data());
            sum += pairs[0].x;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PolarPairsOfOutputs)->Unit(benchmark::kMillisecond);

// The accepted pairs of a full design, drawn once.
std::vector<vorn::PolarPair> FullDesignPairs() {
    std::vector<vorn::PolarPair> pairs;
    vorn::RandomModuleState module;
    vorn::Int32 seed = -12345;
    for (int p = 0; p < kFullDesignPairs; ++p)
        pairs.push_back(vorn::DrawPolarPair(module, seed));
    return pairs;
}

void BM_PolarNormals(benchmark::State& state) {
    const std::vector<vorn::PolarPair> pairs = FullDesignPairs();
    for (auto _ : state) {
        double sum = 0.0;
        for (const vorn::PolarPair& pair : pairs)
            sum += vorn::PolarNormals(pair).first;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PolarNormals)->Unit(benchmark::kMillisecond);

// The same pairs a block at a time, as the generation makes them.
void BM_PolarNormalsOf(benchmark::State& state) {
    const std::vector<vorn::PolarPair> pairs = FullDesignPairs();
    std::vector<vorn::NormalPair> normals(pairs.size());
    for (auto _ : state) {
        vorn::PolarNormalsOf(pairs.data(), normals.data(), pairs.size());
        benchmark::DoNotOptimize(normals.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PolarNormalsOf)->Unit(benchmark::kMillisecond);

// The population model of the same design: every variable censored at both limits in
// every cell, so each of the 630 pairs needs a censored covariance in each of 64 cells.
// Target: under 20 ms.
void BM_PopulationModelFullDesign(benchmark::State& state) {
    auto design = FullDesign();
    for (auto _ : state) {
        const vorn::PopulationModel model = vorn::ComputePopulationModel(*design);
        benchmark::DoNotOptimize(model.pooled_correlations.back());
    }
}
BENCHMARK(BM_PopulationModelFullDesign)->Unit(benchmark::kMillisecond);

// The same with reliabilities of 1 and correlations 0.97^|r - c|: the 102 pairs of the
// first three diagonals (.97, .94, .91) go to the quadrature of the written scores in
// each of the 64 cells.
void BM_PopulationModelHighCorrelations(benchmark::State& state) {
    auto design = FullDesign();
    for (int v = 1; v <= design->NumVars; ++v) {
        design->VarParams.Reliability[v] = 1;
        for (int w = 1; w <= design->NumVars; ++w)
            design->GenCorrMatrix[v][w] = std::pow(0.97, std::abs(v - w));
    }
    for (auto _ : state) {
        const vorn::PopulationModel model = vorn::ComputePopulationModel(*design);
        benchmark::DoNotOptimize(model.pooled_correlations.back());
    }
}
BENCHMARK(BM_PopulationModelHighCorrelations)->Unit(benchmark::kMillisecond);

}  // namespace
