/*
 * Builds the list of files a data set writes from the options, each entry pairing a member of the
 * path names with the function that fills that file. Paths are looked up through the same entries,
 * so that names and writers cannot drift apart. The order of the entries is the order of the
 * paths.
 */
#include "batch/data_set_files.h"

#include <ostream>

#include "formats/data_file.h"
#include "formats/info_report.h"
#include "formats/setup_file.h"

namespace vorn {

namespace {

const DataSetFile kDataFile{&BatchFileNames::data, [](std::ostream& out, const DataSetSources& sources) {
                                WriteDataFile(out, sources.design, sources.threads);
                            }};
const DataSetFile kCompleteFile{&BatchFileNames::complete, [](std::ostream& out, const DataSetSources& sources) {
                                    WriteCompleteDataFile(out, sources.design);
                                }};
const DataSetFile kInfoReport{&BatchFileNames::info, [](std::ostream& out, const DataSetSources& sources) {
                                  WriteInfoReport(out, sources.design);
                              }};
// The trailing true marks the one writer here that reads the texts, which ties it to the thread
// owning them.
const DataSetFile kSetupFile{&BatchFileNames::setup,
                             [](std::ostream& out, const DataSetSources& sources) {
                                 WriteSetupFile(out, sources.design, sources.texts, SetupForm::Run);
                             },
                             true};
// Both answer key writers dereference the key, so it must be set whenever the options ask for a
// summary.
const DataSetFile kAnswerKey{&BatchFileNames::summary, [](std::ostream& out, const DataSetSources& sources) {
                                 WriteAnswerKey(out, sources.design, *sources.key);
                             }};
const DataSetFile kAnswerKeyCsv{&BatchFileNames::summary_csv, [](std::ostream& out, const DataSetSources& sources) {
                                    WriteAnswerKeyCsv(out, sources.design, *sources.key);
                                }};

}  // namespace

std::vector<DataSetFile> DataSetFileTable(const BatchOptions& options) {
    std::vector<DataSetFile> table;
    // With both options the table comes out empty, as the block below is skipped too; with
    // data_only alone it holds the data file and, if asked for, the complete one.
    if (!(options.data_only && options.combined_path)) {
        table.push_back(kDataFile);
        if (options.complete)
            table.push_back(kCompleteFile);
    }
    if (!options.data_only) {
        table.push_back(kInfoReport);
        table.push_back(kSetupFile);
        if (options.summary) {
            table.push_back(kAnswerKey);
            table.push_back(kAnswerKeyCsv);
        }
    }
    return table;
}

// Path i belongs to table entry i, so callers may walk both side by side.
std::vector<std::string> PathsOf(const std::vector<DataSetFile>& table, const BatchFileNames& names) {
    std::vector<std::string> paths;
    paths.reserve(table.size());
    for (const DataSetFile& file : table)
        paths.push_back(names.*file.name);
    return paths;
}

}  // namespace vorn
