#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "batch/batch.h"
#include "design/about_texts.h"
#include "design/design_state.h"
#include "design/design_texts.h"
#include "platform/whole_file_writer.h"
#include "truth/answer_key.h"
#include "truth/population_model.h"
#include "wizard/run.h"

namespace {

namespace fs = std::filesystem;

class QuietHost final : public vorn::RunHost {
public:
    void ShowRunMessage(const std::string&) override {}
    void ShowError(const std::string& text) override { error = text; }
    std::string error;
};

// The largest design the program allows: 3 factors with 8, 4 and 2 levels (64 cells),
// 36 variables with correlations of 0.3, 3000 cases (56 cells of 47 and 8 of 46).
std::unique_ptr<vorn::DesignState> FullDesign(vorn::MemoryDesignTexts& texts) {
    auto design = std::make_unique<vorn::DesignState>();
    vorn::DesignState& d = *design;
    d.NumFactors = 3;
    d.NumVars = 36;
    d.Levels = {0, 8, 4, 2};
    d.TotalRows = 65;
    d.TotalColumns = 40;
    d.FirstScoreColumn = 4;
    texts.SetBoxText(vorn::Box::Title, "Full capacity");
    texts.SetBoxText(vorn::Box::Factors, "3");
    texts.SetBoxText(vorn::Box::Variables, "36");
    texts.SetBoxText(vorn::Box::Level1, "8");
    texts.SetBoxText(vorn::Box::Level2, "4");
    texts.SetBoxText(vorn::Box::Level3, "2");
    texts.SetBoxText(vorn::Box::Seed, "12345");
    for (int v = 1; v <= 36; ++v) {
        d.VarParams.PopMean[v] = 50 + v;
        d.VarParams.PopSD[v] = 10;
        d.VarParams.Reliability[v] = 0.8;
        d.VarParams.Decimals[v] = 2;
        d.VarParams.MinScore[v] = 0;
        d.VarParams.MaxScore[v] = vorn::NoLimit;
        for (int w = 1; w <= 36; ++w)
            d.CorrMatrix[v][w] = v == w ? 1.0 : 0.3;
        const char* row[6] = {"50", "10", "0.8", "2", "0", ""};
        for (int column = 1; column <= 6; ++column)
            texts.SetCellText(vorn::Grid::VarInfo, column, v, row[column - 1]);
    }
    d.GenCorrMatrix = d.CorrMatrix;
    int c = 0;
    for (int l1 = 1; l1 <= 8; ++l1) {
        for (int l2 = 1; l2 <= 4; ++l2) {
            for (int l3 = 1; l3 <= 2; ++l3) {
                ++c;
                const int size = c <= 56 ? 47 : 46;
                auto& cell = d.CellTable[c];
                cell[1] = l1;
                cell[2] = l2;
                cell[3] = l3;
                cell[4] = size;
                for (int v = 1; v <= 36; ++v)
                    cell[4 + v] = 50 + v + c;
                d.CellN[c] = size;
                d.TotalCases += size;
                for (int column = 0; column <= 39; ++column) {
                    const int shown = column <= 3 ? static_cast<int>(cell[column + 1]) : 50 + c;
                    texts.SetCellText(vorn::Grid::CellSetup, column, c, std::to_string(shown));
                }
            }
        }
    }
    d.CellSizesRows = 65;
    return design;
}

// A run from the windows on the full design: generation and the three files. Target: at
// most 8 ms of wall time on two free cores (the run uses both); the CPU column is the
// whole process's, both threads.
void BM_FullRun(benchmark::State& state) {
    const fs::path folder = fs::temp_directory_path() / ("vorn_run_bench_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    vorn::MemoryDesignTexts texts;
    auto design = FullDesign(texts);
    design->DataFileName = (folder / "VORN.TXT").string();
    design->InfoFileName = (folder / "VORN_INFO.TXT").string();
    design->SetupFileName = (folder / "VORN_SETUP.TXT").string();
    const vorn::AboutCaptions about{vorn::kAboutProductLine, vorn::kAboutNoticeLine, vorn::kAboutContactLine};
    QuietHost host;
    // With argument 1, vorn-batch --summary's share too: both answer keys written after
    // the run, from a population model made once (it does not depend on the seed).
    // Target: at most 25% over the run without them.
    const bool summary = state.range(0) == 1;
    const vorn::PopulationModel model = vorn::ComputePopulationModel(*design);
    for (auto _ : state) {
        if (!vorn::RunGeneration(*design, texts, about, host)) {
            state.SkipWithError(host.error.c_str());
            break;
        }
        if (summary) {
            const vorn::AnswerKey key = vorn::ComputeAnswerKey(*design, model);
            vorn::WriteTextFile((folder / "VORN_SUMMARY.TXT").string(),
                                [&](std::ostream& out) { vorn::WriteAnswerKey(out, *design, key); });
            vorn::WriteTextFile((folder / "VORN_SUMMARY.csv").string(),
                                [&](std::ostream& out) { vorn::WriteAnswerKeyCsv(out, *design, key); });
        }
    }
    fs::remove_all(folder);
}
BENCHMARK(BM_FullRun)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->ArgName("summary")
    ->Arg(0)
    ->Arg(1);

}  // namespace

namespace {

// A study of full-capacity data sets as vorn-batch --data-only makes it, with -j 1 and
// -j 2: 100 data sets per iteration, from a setup file saved by a run of the full
// design. Target: -j 2 at least 1.8 times as fast as -j 1 on two free cores.
class NoSink final : public vorn::BatchSink {
public:
    void Report(const std::string&) override {}
    void Error(const std::string& message) override { error = message; }
    void Progress(long long, long long) override {}
    std::string error;
};

void BM_DataOnlyStudy(benchmark::State& state) {
    const fs::path folder = fs::temp_directory_path() / ("vorn_study_bench_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    vorn::MemoryDesignTexts texts;
    auto design = FullDesign(texts);
    design->DataFileName = (folder / "full.TXT").string();
    design->InfoFileName = (folder / "full_INFO.TXT").string();
    design->SetupFileName = (folder / "full_SETUP.TXT").string();
    const vorn::AboutCaptions about{vorn::kAboutProductLine, vorn::kAboutNoticeLine, vorn::kAboutContactLine};
    QuietHost host;
    if (!vorn::RunGeneration(*design, texts, about, host)) {
        state.SkipWithError(host.error.c_str());
        return;
    }
    vorn::BatchOptions options;
    options.setup_path = design->SetupFileName;
    options.output_path = (folder / "study" / "rep.TXT").string();
    options.seed_text = "1";
    options.count = 100;
    options.data_only = true;
    options.quiet = true;
    options.jobs = static_cast<int>(state.range(0));
    NoSink sink;
    for (auto _ : state) {
        if (vorn::RunBatch(options, sink) != vorn::BatchStatus::Success) {
            state.SkipWithError(sink.error.c_str());
            break;
        }
    }
    state.counters["sets/s"] =
        benchmark::Counter(100.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    fs::remove_all(folder);
}
BENCHMARK(BM_DataOnlyStudy)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->ArgName("jobs")
    ->Arg(1)
    ->Arg(2);

}  // namespace

namespace {

// vorn-batch on the full-capacity setup file (full_capacity.TXT), 10 data sets per
// iteration with -j 1, without and with --summary: the answer keys with their tests
// (population effects and power, the type III ANOVA of each of the 36 variables, the
// regression) and the grading sheet. Target: --summary at most 25% over the data sets
// without it; items_per_second counts data sets.
void BM_FullCapacityStudy(benchmark::State& state) {
    constexpr long long kSets = 10;
    const fs::path folder = fs::temp_directory_path() / ("vorn_summary_bench_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    vorn::BatchOptions options;
    options.setup_path = VORN_FULL_CAPACITY_SETUP;
    options.output_path = (folder / "rep.TXT").string();
    options.seed_text = "1";
    options.count = kSets;
    options.summary = state.range(0) == 1;
    options.quiet = true;
    options.jobs = 1;
    NoSink sink;
    for (auto _ : state) {
        if (vorn::RunBatch(options, sink) != vorn::BatchStatus::Success) {
            state.SkipWithError(sink.error.c_str());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kSets);
    fs::remove_all(folder);
}
BENCHMARK(BM_FullCapacityStudy)->Unit(benchmark::kMillisecond)->UseRealTime()->ArgName("summary")->Arg(0)->Arg(1);

}  // namespace
