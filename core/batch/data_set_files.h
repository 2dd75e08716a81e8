#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "batch/batch_options.h"
#include "design/design_state.h"
#include "design/design_texts.h"
#include "truth/answer_key.h"

namespace vorn {

// Which files a data set writes, and what writes each: one table, from which the output
// plan (PlanOutputs), the writes and the resume checks all take them.

// What the writers of one data set's files read.
struct DataSetSources {
    const DesignState& design;
    const DesignTexts& texts;
    const AnswerKey* key = nullptr;  // with --summary
    int threads = 1;                 // for formatting the data file
};

// A file of every data set: its name among the data set's names (DataSetFiles) and its
// writer.
struct DataSetFile {
    std::string BatchFileNames::*name;
    void (*write)(std::ostream& out, const DataSetSources& sources);
    // The writer reads the texts, which stay on the thread that owns them
    // (RunFile::on_calling_thread).
    bool reads_texts = false;
};

// The files each data set of a run with `options` writes, in the order written: the
// data file (not with --data-only and --combined, whose rows go into the combined file)
// and with it, with --complete, the complete data file NAME_COMPLETE.TXT,
// then unless --data-only the information report and the setup file, and with --summary
// the answer keys NAME_SUMMARY.TXT and NAME_SUMMARY.csv.
[[nodiscard]] std::vector<DataSetFile> DataSetFileTable(const BatchOptions& options);

// The paths of `table`'s files among `names`, in the table's order.
[[nodiscard]] std::vector<std::string> PathsOf(const std::vector<DataSetFile>& table, const BatchFileNames& names);

}  // namespace vorn
