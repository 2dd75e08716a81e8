#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "design_state.h"
#include "full_design.h"
#include "generator.h"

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
BENCHMARK(BM_GenerateDataFullDesign)->Unit(benchmark::kMillisecond);

}  // namespace
