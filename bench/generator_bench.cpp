#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "design_state.h"
#include "full_design.h"
#include "generator.h"
#include "population_model.h"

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

}  // namespace
