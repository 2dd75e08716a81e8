#pragma once

#include <iosfwd>
#include <memory>
#include <string>

#include "design/design_state.h"
#include "generate/generator.h"

namespace vorn {

// The data file: a header line of the column names (FactorName and VariableName:
// "factor1,...,score1,..." without names) and one comma-separated line per
// case, rows 1..TotalCases of GeneratedData in order. Factor levels are written with 0
// decimals (their LevelText with LevelLabelsInData), the score of variable v with Decimals[v] decimals, in the file number form
// (FileNumber). Every line, the last included, ends with CR LF. The header is written
// even when TotalCases is 0. With DataFileFormat Long the file is the long one instead
// (WriteLongDataFile), on one thread.
//
// With `threads` 2 or more and a file large enough to pay for it, a second thread
// formats part of the lines (SharedDataFile); the text is the same either way.
//
// A score the run left missing (DesignState::MissingValues) is an empty field, which R's
// read.csv and pandas read as NA; the long file keeps or drops its line as
// LongMissingRows says.
void WriteDataFile(std::ostream& out, const DesignState& design, int threads = DefaultGenerationThreads());

// The data file as WriteDataFile writes it, but with every score, also those the run
// left missing: the complete data beside the data with blanks (NAME_COMPLETE.TXT). On
// one thread.
void WriteCompleteDataFile(std::ostream& out, const DesignState& design);

// The data file's header line, its CR LF included, as WriteDataFile writes it.
[[nodiscard]] std::string DataFileHeader(const DesignState& design);

// For a data file written by two threads: whether the file is large enough to pay for
// a second one, given `threads`; never for the long file.
[[nodiscard]] bool SplitDataFilePays(const DesignState& design, int threads);

// The data file WriteDataFile writes, made by two threads: the writing thread takes
// groups of lines from the front and writes them out, a helper takes groups from the
// back into memory, and they meet wherever the helper's start and speed put them. A
// helper that starts late leaves the writer more; one that starts after the writer has
// taken the last group does nothing.
class SharedDataFile {
public:
    explicit SharedDataFile(const DesignState& design);
    ~SharedDataFile();
    SharedDataFile(const SharedDataFile&) = delete;
    SharedDataFile& operator=(const SharedDataFile&) = delete;

    // The helper's part, on a thread beside Write's; what formatting throws is kept
    // for Write.
    void Help() noexcept;
    // The whole file: the header and the groups from the front, then, once the helper
    // has ended the groups it took, those. Rethrows what the helper's formatting threw.
    void Write(std::ostream& out);

private:
    struct Shared;
    std::unique_ptr<Shared> shared_;
};

}  // namespace vorn
