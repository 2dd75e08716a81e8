#include "batch/manifest.h"

#include <algorithm>
#include <filesystem>
#include <istream>
#include <iterator>
#include <system_error>

#include "base/errors.h"
#include "batch/data_set_files.h"
#include "platform/bounded_read.h"
#include "platform/sha256.h"

namespace vorn {

namespace {

namespace fs = std::filesystem;

// Whether `text` is 1 to `most` decimal digits.
bool Digits(const std::string& text, std::size_t most) {
    return !text.empty() && text.size() <= most && text.find_first_not_of("0123456789") == std::string::npos;
}

// The end of the row that starts at `at`: its first line feed outside a quoted field (a
// file name may hold one), npos when the text ends first.
std::size_t RowEnd(std::string_view text, std::size_t at) {
    bool quoted = false;
    for (std::size_t i = at; i < text.size(); ++i) {
        if (text[i] == '"')
            quoted = !quoted;
        else if (text[i] == '\n' && !quoted)
            return i;
    }
    return std::string_view::npos;
}

}  // namespace

bool WritesManifest(const BatchOptions& options) {
    return options.data_only || options.combined_path || options.resume;
}

std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

std::vector<std::string> CsvFields(std::string_view line) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"')
                fields.back() += line[++i];
            else if (c == '"')
                quoted = false;
            else
                fields.back() += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

std::string ManifestName(const std::string& path, const std::string& manifest_path) {
    const fs::path folder = fs::path(manifest_path).parent_path();
    const fs::path relative = fs::path(path).lexically_relative(folder.empty() ? fs::path(".") : folder);
    if (relative.empty() || *relative.begin() == "..")
        return path;
    return relative.generic_string();
}

std::string ManifestRow(long long index, Int32 seed, const std::string& name, std::string_view bytes) {
    return std::to_string(index) + ',' + std::to_string(seed) + ',' + CsvField(name) + ',' +
           std::to_string(bytes.size()) + ',' + Sha256Hex(bytes) + '\n';
}

ManifestListing ParseManifest(std::string_view text) {
    ManifestListing listed;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = RowEnd(text, at);
        if (end == std::string_view::npos)
            break;  // a row cut short is no row
        const std::string_view line = text.substr(at, end - at);
        const std::string_view row = text.substr(at, end - at + 1);
        at = end + 1;
        const std::vector<std::string> fields = CsvFields(line);
        if (fields.size() != 5 || !Digits(fields[0], 12) || !Digits(fields[1], 10) || !Digits(fields[3], 18))
            continue;  // the header, or nothing this program wrote
        ListedDataSet& set = listed[std::stoll(fields[0])];
        set.seed = std::stoll(fields[1]);
        set.files.emplace_back(fields[2], std::stoull(fields[3]));
        set.rows += row;
    }
    return listed;
}

std::uintmax_t ManifestBound(const BatchOptions& options) {
    const long long count = options.count.value_or(1);
    // Every data set's names have as many digits as the last one's.
    std::vector<std::string> paths = PathsOf(DataSetFileTable(options), DataSetFiles(options, count));
    if (options.data_only && options.combined_path)
        paths.push_back(StudyFiles(options).combined);
    std::size_t longest = kMaxManifestName;
    for (const std::string& path : paths)
        longest = std::max(longest, path.size());
    // A replication and a byte count of up to 20 digits, a signed 32-bit seed, the name
    // with each character a doubled quote inside quotes, the SHA-256, four commas and the
    // line feed.
    const std::uintmax_t row = 20 + 11 + (2 * std::uintmax_t{longest} + 2) + 20 + 64 + 5;
    return kManifestHeader.size() + static_cast<std::uintmax_t>(count) * paths.size() * row;
}

Expected<ManifestListing> ReadManifest(const std::string& path, std::uintmax_t max_bytes) {
    std::error_code error;
    if (!fs::is_regular_file(path, error))
        return ManifestListing{};
    std::string text;
    try {
        ReadTextFile(
            path, [&text](std::istream& in) { text.assign(std::istreambuf_iterator<char>(in), {}); }, max_bytes);
    } catch (const FileError& read_error) {
        return Failure{ErrorKind::File, read_error.what()};
    }
    return ParseManifest(text);
}

}  // namespace vorn
