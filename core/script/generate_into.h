#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/int32.h"
#include "script/design_input.h"

namespace vorn {

// Generation for the R and Python packages straight into the memory of their own
// vectors and arrays, several data sets at once, interruptible. Generate (in
// design_input.h) is the same over vectors of its own.

// What a call of GenerateInto will make, found before anything is made: the columns of
// GeneratedColumns, the rows and which columns hold whole numbers (replication, seed and
// the factors, at the front).
struct GeneratedLayout {
    std::vector<std::string> names;   // as GeneratedColumns::names
    std::vector<std::string> labels;  // as GeneratedColumns::labels
    std::size_t whole_columns = 0;    // the first columns, which hold whole numbers
    std::size_t rows = 0;             // TotalCases x replications, x NumVars when long
    Int32 first_seed = 0;
    long long replications = 1;
    // Long (formats/long_data_file.h): a row per case and variable, the columns
    // [replication, seed,] case, the factors, the within factors' level numbers or
    // "variable" (the variable's number from 1, which the packages show as its name),
    // and score, the one column that is not whole.
    DataFormat format = DataFormat::Wide;
};

// The layout of the data sets vorn-batch -s first_seed -n replications writes for the
// design (with --format long for `format` Long). Refuses with InputError the seeds and
// count as vorn-batch refuses -s and -n, a long form whose columns would share a name
// (LongDataRefusal), and a result that could not be held: more than `available_bytes` in
// rows x columns x 8 bytes (the message gives both); nothing for `available_bytes` takes
// any size.
[[nodiscard]] GeneratedLayout LayOutGenerated(const Design& design, long long first_seed, long long replications,
                                              std::optional<std::uint64_t> available_bytes,
                                              DataFormat format = DataFormat::Wide);

// Where one column goes: row r (0-based) at base + r * stride bytes, as a 32-bit int
// (the value truncated, as a whole-number column of the layout is exact) or a double.
struct ColumnPlace {
    void* base = nullptr;
    std::ptrdiff_t stride = 0;
    bool int32 = false;
};

struct GenerateControl {
    // The data sets made at once, each on a thread of its own, 1 to kMaxBatchJobs; 0 for
    // every processor the process may use. Never more than the data sets: the threads
    // left over share the work of one data set at a time instead (GenerateData's
    // threads: its default at least, 4 at most). The numbers are the same whatever it is.
    int jobs = 1;
    // Asked on the calling thread before each data set is made or taken, so at least once
    // a data set's time; true stops the call: no data set is started after it, every
    // thread has ended when GenerateInto throws GenerationInterrupted.
    std::function<bool()> interrupted;
};

// Thrown by GenerateInto when GenerateControl::interrupted answered true; the places
// hold part of the data sets.
class GenerationInterrupted : public std::exception {
public:
    [[nodiscard]] const char* what() const noexcept override { return "generation interrupted"; }
};

// Makes the data sets of `layout` (from LayOutGenerated for this design) into `places`,
// one per column of the layout, each holding layout.rows values: data set i in rows
// (i - 1) x TotalCases on, as Generate gives them. With one job the design's working
// storage makes them one after another, each on the calling thread and as many more as
// the jobs asked for allow; with more, each thread makes data sets on a copy of the design. The design's numbers
// and texts are left as they were. Throws what GenerateData throws for the first data
// set that fails, after every thread has ended.
void GenerateInto(Design& design, const GeneratedLayout& layout, const std::vector<ColumnPlace>& places,
                  const GenerateControl& control);

}  // namespace vorn
