#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "base/expected.h"
#include "base/int32.h"
#include "batch/batch_options.h"
#include "design/design_state.h"
#include "platform/whole_file_writer.h"

namespace vorn {

// The combined files of a study (--combined): one CSV of every data set's rows, and with
// --summary one of every answer key in long form, each line behind "replication,seed,".
// With --summary and a count, also the grading sheet: "replication,seed,file," and a row
// of each data set's figures (GradingSheetFigures).

// The columns the combined files put before a data set's own.
inline constexpr std::string_view kCombinedColumns[] = {"replication", "seed"};

// Refuses a factor or variable named as one of kCombinedColumns, which would give the
// combined data file two columns of that name: the message begins with the field and
// says the rule ("factor 1 name \"seed\" must differ from the columns the combined file
// adds: replication, seed").
[[nodiscard]] Expected<void> CheckCombinedNames(const DesignState& design);

// A data set's part of the combined files: the header line of its data file and of its
// long answer key, and their other lines each behind "<index>,<seed>,".
struct CombinedRows {
    std::string data_header;
    std::string data_rows;
    std::string key_header;
    std::string key_rows;
    std::string grades_row;  // its line of the grading sheet, with a grading sheet
};

// The combined rows of data set `index` with `seed` from its data file `data` and its
// long answer key `key_csv` (empty without --summary).
[[nodiscard]] CombinedRows CombinedRowsOf(long long index, Int32 seed, std::string_view data, std::string_view key_csv);

// The combined files, written as the data sets come in replication order and committed
// when the last has come; until then nothing stands under their names (WholeFileWriter).
// Throws FileError, and WritesStopped once a stop is requested.
class CombinedFiles {
public:
    // The combined files when `names` has them (with `summary` the answer keys' too), and
    // the grading sheet when it has one, headed by "replication,seed,file" and
    // `grades_header` (GradingSheetHeader).
    CombinedFiles(const StudyFileNames& names, bool summary, const std::string& grades_header);

    // The next data set's rows; the first also gives the header lines.
    void Add(const CombinedRows& rows);
    void Commit();

private:
    std::unique_ptr<WholeFileWriter> data_;
    std::unique_ptr<WholeFileWriter> keys_;
    std::unique_ptr<WholeFileWriter> grades_;
    std::string grades_header_;
    bool header_written_ = false;
};

}  // namespace vorn
