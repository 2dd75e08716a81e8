// What one replication of a batch study costs at full capacity, and where the time
// goes: generating the scores, turning them into text, and handing the bytes to the
// file system. The plain write of the same bytes, prepared in memory beforehand, is
// the floor that writing the data file is measured against.
//
// Every file benchmark writes a file of its own per iteration, as a batch of
// replications does, and runs on wall-clock time. Counters: files/s and MB/s (10^6
// bytes of the data file per second). BM_ThousandReplications and
// BM_ThousandPlainWrites run exactly 1000 iterations, the size of a study.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "design/design_state.h"
#include "formats/data_file.h"
#include "full_design.h"
#include "generate/generator.h"
#include "platform/whole_file_writer.h"
#include "truth/answer_key.h"
#include "truth/effects.h"
#include "truth/grading_sheet.h"
#include "truth/population_model.h"
#include "wizard/run.h"

namespace {

namespace fs = std::filesystem;

using vorn_bench::FullDesign;

void Generate(vorn::DesignState& design) {
    design.GeneratorState = -design.Seed;
    vorn::GenerateData(design);
}

// The data file's bytes for the full design, written once.
const std::string& DataFileBytes() {
    static const std::string bytes = [] {
        auto design = FullDesign();
        Generate(*design);
        std::ostringstream out;
        vorn::WriteDataFile(out, *design);
        return out.str();
    }();
    return bytes;
}

// An output buffer over memory reserved beforehand: writing to it costs the copy only.
class MemoryBuffer final : public std::streambuf {
public:
    explicit MemoryBuffer(std::size_t capacity) : bytes_(capacity) { Rewind(); }
    void Rewind() { setp(bytes_.data(), bytes_.data() + bytes_.size()); }
    [[nodiscard]] std::size_t Size() const { return static_cast<std::size_t>(pptr() - pbase()); }

private:
    std::vector<char> bytes_;
};

// A folder of its own for the files of one benchmark, removed with it.
class TempFolder {
public:
    explicit TempFolder(const std::string& name)
        : path_(fs::temp_directory_path() / (name + "_" + std::to_string(::getpid()))) {
        fs::create_directories(path_);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }

    // A file name per call, numbered like a batch's data sets: new names up to a study
    // of 1000, then the same names again, which keeps the folder below 1 GB.
    std::string NextFile() {
        char name[32];
        std::snprintf(name, sizeof name, "study_%04ld.TXT", count_ % kStudySize + 1);
        ++count_;
        return (path_ / name).string();
    }

private:
    static constexpr long kStudySize = 1000;

    fs::path path_;
    long count_ = 0;
};

void SetFileCounters(benchmark::State& state, std::size_t file_bytes) {
    const auto files = static_cast<double>(state.iterations());
    state.counters["files/s"] = benchmark::Counter(files, benchmark::Counter::kIsRate);
    state.counters["MB/s"] =
        benchmark::Counter(files * static_cast<double>(file_bytes) / 1e6, benchmark::Counter::kIsRate);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file_bytes));
}

// (a) One replication: GenerateData, then the data file written by WriteDataFile.
void BM_Replication(benchmark::State& state) {
    auto design = FullDesign();
    TempFolder folder("vorn_batch_bench_replication");
    for (auto _ : state) {
        Generate(*design);
        vorn::WriteTextFile(folder.NextFile(), [&](std::ostream& out) { vorn::WriteDataFile(out, *design); });
    }
    SetFileCounters(state, DataFileBytes().size());
}
BENCHMARK(BM_Replication)->Unit(benchmark::kMillisecond)->UseRealTime();

// (a) with --summary: the answer keys NAME_SUMMARY.TXT and NAME_SUMMARY.csv written
// beside the data file, with their tests. The population model and effects do not
// depend on the seed, so a batch computes them once, as here before the loop. Target:
// at most 25% over BM_Replication. key_share: the time from the data file's commit to
// the CSV key's, over the rest of the iteration, both timed in the same iterations.
void BM_ReplicationWithSummary(benchmark::State& state) {
    auto design = FullDesign();
    TempFolder folder("vorn_batch_bench_summary");
    const vorn::PopulationModel model = vorn::ComputePopulationModel(*design);
    const vorn::PopulationEffects effects = vorn::ComputePopulationEffects(*design, model);
    using Clock = std::chrono::steady_clock;
    Clock::duration replication{};
    Clock::duration key_files{};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        Generate(*design);
        const std::string data = folder.NextFile();
        vorn::WriteTextFile(data, [&](std::ostream& out) { vorn::WriteDataFile(out, *design); });
        const Clock::time_point data_written = Clock::now();
        const vorn::AnswerKey key = vorn::ComputeAnswerKey(*design, model, effects);
        vorn::WriteTextFile(data + "_SUMMARY.TXT", [&](std::ostream& out) { vorn::WriteAnswerKey(out, *design, key); });
        vorn::WriteTextFile(data + "_SUMMARY.csv",
                            [&](std::ostream& out) { vorn::WriteAnswerKeyCsv(out, *design, key); });
        const Clock::time_point end = Clock::now();
        replication += data_written - start;
        key_files += end - data_written;
    }
    SetFileCounters(state, DataFileBytes().size());
    if (replication.count() > 0)
        state.counters["key_share"] =
            std::chrono::duration<double>(key_files) / std::chrono::duration<double>(replication);
}
BENCHMARK(BM_ReplicationWithSummary)->Unit(benchmark::kMillisecond)->UseRealTime();

// (a) on two threads, as vorn-batch makes a single data set by default (-j 2 and more):
// generated by both, the data file written by both (WriteRunFiles); with argument 1
// also the answer keys, made on the second thread beside the data file's start and
// written by whichever thread is free. Real time and both threads' CPU time: what the
// keys add to a replication's wall time and to its work.
void BM_ReplicationOnTwoThreads(benchmark::State& state) {
    auto design = FullDesign();
    TempFolder folder("vorn_batch_bench_two_threads");
    const vorn::PopulationModel model = vorn::ComputePopulationModel(*design);
    const vorn::PopulationEffects effects = vorn::ComputePopulationEffects(*design, model);
    const bool summary = state.range(0) == 1;
    vorn::AnswerKey key;
    for (auto _ : state) {
        design->GeneratorState = -design->Seed;
        vorn::GenerateData(*design, 2);
        design->DataFileName = folder.NextFile();
        std::vector<vorn::RunFile> keys;
        if (summary)
            keys = {{design->DataFileName + "_SUMMARY.TXT",
                     [&](std::ostream& out) { vorn::WriteAnswerKey(out, *design, key); }},
                    {design->DataFileName + "_SUMMARY.csv",
                     [&](std::ostream& out) { vorn::WriteAnswerKeyCsv(out, *design, key); }}};
        vorn::WriteRunFiles(*design, keys, 2, [&] {
            if (summary)
                key = vorn::ComputeAnswerKey(*design, model, effects);
        });
    }
    SetFileCounters(state, DataFileBytes().size());
}
BENCHMARK(BM_ReplicationOnTwoThreads)
    ->Unit(benchmark::kMillisecond)
    ->ArgName("summary")
    ->DenseRange(0, 1)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The answer keys alone, computed and written to memory; /1 with the tests, /0 without
// them, so the difference is what the tests cost.
void BM_AnswerKeyToMemory(benchmark::State& state) {
    auto design = FullDesign();
    Generate(*design);
    const vorn::PopulationModel model = vorn::ComputePopulationModel(*design);
    const vorn::PopulationEffects effects = vorn::ComputePopulationEffects(*design, model);
    for (auto _ : state) {
        const vorn::AnswerKey key = state.range(0) != 0 ? vorn::ComputeAnswerKey(*design, model, effects)
                                                        : vorn::ComputeAnswerKey(*design, model);
        std::ostringstream text;
        std::ostringstream csv;
        vorn::WriteAnswerKey(text, *design, key);
        vorn::WriteAnswerKeyCsv(csv, *design, key);
        benchmark::DoNotOptimize(text.tellp() + csv.tellp());
    }
}
BENCHMARK(BM_AnswerKeyToMemory)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1);

// The key's parts, each alone: /0 the figures without the tests, /1 with them, /2 the
// text key and /3 the CSV key written into memory reserved beforehand. bytes: the
// written key's size.
void BM_AnswerKeyParts(benchmark::State& state) {
    auto design = FullDesign();
    Generate(*design);
    const vorn::PopulationModel model = vorn::ComputePopulationModel(*design);
    const vorn::PopulationEffects effects = vorn::ComputePopulationEffects(*design, model);
    const vorn::AnswerKey key = vorn::ComputeAnswerKey(*design, model, effects);
    MemoryBuffer buffer(std::size_t{1} << 24);
    std::ostream out(&buffer);
    for (auto _ : state) {
        buffer.Rewind();
        switch (state.range(0)) {
            case 0: benchmark::DoNotOptimize(vorn::ComputeAnswerKey(*design, model).cells.size()); break;
            case 1: benchmark::DoNotOptimize(vorn::ComputeAnswerKey(*design, model, effects).cells.size()); break;
            case 2: vorn::WriteAnswerKey(out, *design, key); break;
            default: vorn::WriteAnswerKeyCsv(out, *design, key); break;
        }
    }
    state.counters["bytes"] = static_cast<double>(buffer.Size());
}
BENCHMARK(BM_AnswerKeyParts)->Unit(benchmark::kMillisecond)->DenseRange(0, 3);

// The floor of the key's files: the bytes of both keys, rendered beforehand, written
// through WriteTextFile to their own files as --summary writes them.
void BM_KeyFilesPlainWrite(benchmark::State& state) {
    auto design = FullDesign();
    Generate(*design);
    const vorn::PopulationModel model = vorn::ComputePopulationModel(*design);
    const vorn::AnswerKey key = vorn::ComputeAnswerKey(*design, model, vorn::ComputePopulationEffects(*design, model));
    std::ostringstream text;
    std::ostringstream csv;
    vorn::WriteAnswerKey(text, *design, key);
    vorn::WriteAnswerKeyCsv(csv, *design, key);
    const std::string text_bytes = text.str();
    const std::string csv_bytes = csv.str();
    TempFolder folder("vorn_batch_bench_key_files");
    for (auto _ : state) {
        const std::string data = folder.NextFile();
        for (const auto& [suffix, bytes] :
             {std::pair{"_SUMMARY.TXT", &text_bytes}, std::pair{"_SUMMARY.csv", &csv_bytes}})
            vorn::WriteTextFile(data + suffix, [bytes = bytes](std::ostream& out) {
                out.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
            });
    }
}
BENCHMARK(BM_KeyFilesPlainWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

// The population effects and power of the full design, computed once per study.
void BM_PopulationEffects(benchmark::State& state) {
    auto design = FullDesign();
    const vorn::PopulationModel model = vorn::ComputePopulationModel(*design);
    for (auto _ : state)
        benchmark::DoNotOptimize(vorn::ComputePopulationEffects(*design, model).variables.size());
}
BENCHMARK(BM_PopulationEffects)->Unit(benchmark::kMillisecond);

// The answer keys' tests (population effects made once, as a study does; the observed
// ANOVA of every variable and the regression per data set), and a data set's row of the
// grading sheet from the key, each alone.
void BM_KeyTestsAndGradingRow(benchmark::State& state) {
    auto design = FullDesign();
    Generate(*design);
    const vorn::PopulationModel model = vorn::ComputePopulationModel(*design);
    const vorn::PopulationEffects effects = vorn::ComputePopulationEffects(*design, model);
    const vorn::AnswerKey key = vorn::ComputeAnswerKey(*design, model, effects);
    const bool row = state.range(0) == 1;
    for (auto _ : state) {
        if (row)
            benchmark::DoNotOptimize(vorn::GradingSheetFigures(*design, key).size());
        else
            benchmark::DoNotOptimize(vorn::ComputeObservedTests(*design, vorn::TestSums(key)).anova.size());
    }
}
BENCHMARK(BM_KeyTestsAndGradingRow)->Unit(benchmark::kMillisecond)->ArgName("grading_row")->Arg(0)->Arg(1);

// (a) at the size of a study: exactly 1000 replications, 1000 files.
void BM_ThousandReplications(benchmark::State& state) { BM_Replication(state); }
BENCHMARK(BM_ThousandReplications)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1000);

// (b) The same bytes, prepared in memory, written to a new file with one fwrite.
void BM_PlainWrite(benchmark::State& state) {
    const std::string& bytes = DataFileBytes();
    TempFolder folder("vorn_batch_bench_plain");
    for (auto _ : state) {
        std::FILE* file = std::fopen(folder.NextFile().c_str(), "wb");
        if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
            state.SkipWithError("cannot write the file");
            if (file != nullptr)
                std::fclose(file);
            break;
        }
        std::fclose(file);
    }
    SetFileCounters(state, bytes.size());
}
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

// (b) at the size of a study, beside BM_ThousandReplications.
void BM_ThousandPlainWrites(benchmark::State& state) { BM_PlainWrite(state); }
BENCHMARK(BM_ThousandPlainWrites)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1000);

// (b) The same bytes through WriteTextFile, the stream and buffer every writer uses.
void BM_PlainWriteTextFile(benchmark::State& state) {
    const std::string& bytes = DataFileBytes();
    TempFolder folder("vorn_batch_bench_plain_stream");
    for (auto _ : state) {
        vorn::WriteTextFile(folder.NextFile(), [&](std::ostream& out) {
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        });
    }
    SetFileCounters(state, bytes.size());
}
BENCHMARK(BM_PlainWriteTextFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// (c) Generation alone.
void BM_Generate(benchmark::State& state) {
    auto design = FullDesign();
    for (auto _ : state) {
        Generate(*design);
        benchmark::DoNotOptimize(design->GeneratedData(vorn::kMaxCases, design->NumFactors + design->NumVars));
    }
    SetFileCounters(state, DataFileBytes().size());
}
BENCHMARK(BM_Generate)->Unit(benchmark::kMillisecond)->UseRealTime();

// (d) WriteDataFile into memory reserved beforehand: formatting alone.
void BM_WriteDataFileToMemory(benchmark::State& state) {
    auto design = FullDesign();
    Generate(*design);
    const std::size_t file_bytes = DataFileBytes().size();
    MemoryBuffer buffer(file_bytes + 1);
    std::ostream out(&buffer);
    for (auto _ : state) {
        buffer.Rewind();
        vorn::WriteDataFile(out, *design);
        if (buffer.Size() != file_bytes) {
            state.SkipWithError("the data file's size differs between two writes");
            break;
        }
    }
    SetFileCounters(state, file_bytes);
}
BENCHMARK(BM_WriteDataFileToMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
