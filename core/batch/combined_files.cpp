#include "batch/combined_files.h"

#include <ostream>

#include "design/design_names.h"

namespace vorn {

namespace {

// `prefix` before every line of `text` after its first, appended to `rows`; the first
// line, its line end included, goes to `header`. A text of no whole line gives nothing.
void PrefixLines(std::string_view text, const std::string& prefix, std::string& header, std::string& rows) {
    const std::size_t header_end = text.find('\n');
    if (header_end == std::string_view::npos)
        return;
    header.assign(text.substr(0, header_end + 1));
    std::size_t at = header_end + 1;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        end = end == std::string_view::npos ? text.size() : end + 1;
        rows += prefix;
        rows.append(text.substr(at, end - at));
        at = end;
    }
}

// `rows` into `file`, after the header line `header` unless it is null. Through
// WriteInto, so that a failed write (a full disk) is a FileError naming the combined file,
// as for every other file of the study, and not the stream's own exception.
void AddRows(WholeFileWriter& file, const std::string* header, const std::string& rows) {
    WriteInto(file, [header, &rows](std::ostream& out) {
        if (header != nullptr)
            out << "replication,seed," << *header;
        out << rows;
    });
}

}  // namespace

Expected<void> CheckCombinedNames(const DesignState& design) {
    const auto refuse = [](const std::string& field, const std::string& name) -> Expected<void> {
        for (const std::string_view column : kCombinedColumns)
            if (name == column)
                return Refused(field + " \"" + name + "\" must differ from the columns the combined file adds: " +
                               std::string(kCombinedColumns[0]) + ", " + std::string(kCombinedColumns[1]) + ".");
        return {};
    };
    const DesignNames& names = design.Extensions.names;
    for (int f = 1; f <= design.NumFactors; ++f)
        if (Expected<void> checked = refuse(FactorNameField(f), names.Factor(f)); !checked)
            return checked;
    for (int v = 1; v <= design.NumVars; ++v)
        if (Expected<void> checked = refuse(VariableNameField(v), names.Variable(v)); !checked)
            return checked;
    return {};
}

CombinedRows CombinedRowsOf(long long index, Int32 seed, std::string_view data, std::string_view key_csv) {
    const std::string prefix = std::to_string(index) + ',' + std::to_string(seed) + ',';
    CombinedRows rows;
    PrefixLines(data, prefix, rows.data_header, rows.data_rows);
    PrefixLines(key_csv, prefix, rows.key_header, rows.key_rows);
    return rows;
}

CombinedFiles::CombinedFiles(const StudyFileNames& names, bool summary, const std::string& grades_header)
    : grades_header_("file" + grades_header + "\n") {
    if (!names.combined.empty()) {
        data_ = std::make_unique<WholeFileWriter>(names.combined);
        if (summary)
            keys_ = std::make_unique<WholeFileWriter>(names.combined_summary);
    }
    if (!names.grades.empty())
        grades_ = std::make_unique<WholeFileWriter>(names.grades);
}

void CombinedFiles::Add(const CombinedRows& rows) {
    const bool header = !header_written_;
    if (data_)
        AddRows(*data_, header ? &rows.data_header : nullptr, rows.data_rows);
    if (keys_)
        AddRows(*keys_, header ? &rows.key_header : nullptr, rows.key_rows);
    if (grades_)
        AddRows(*grades_, header ? &grades_header_ : nullptr, rows.grades_row);
    header_written_ = true;
}

void CombinedFiles::Commit() {
    for (const std::unique_ptr<WholeFileWriter>* file : {&data_, &keys_, &grades_})
        if (*file)
            (*file)->Commit();
}

}  // namespace vorn
