#include "formats/extension_block.h"

#include <istream>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/text_lines.h"
#include "design/design_names.h"
#include "formats/setup_reader.h"
#include "numeric/number_text.h"

namespace vorn {

namespace {

constexpr std::string_view kMarkerStart = "[VORN extensions";

std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The words of a label, split at blanks.
std::vector<std::string> Words(std::string_view label) {
    std::istringstream in{std::string(label)};
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// A decimal index from 1 without sign or leading zero, as the writer writes it.
std::optional<int> Index(const std::string& word) {
    if (word.empty() || word.size() > 2 || word.front() < '1' || word.front() > '9')
        return std::nullopt;
    int value = 0;
    for (const char c : word) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::string Plural(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

class BlockReader {
public:
    BlockReader(const ExtensionCounts& counts, std::string_view file_name) : counts_(counts), file_name_(file_name) {}

    [[noreturn]] void Refuse(int line, const std::string& problem) const {
        throw SetupFileError(SetupFileWhere(file_name_) + ", line " + std::to_string(line) + ": " + problem + ".");
    }

    // One setting's line.
    void Setting(int line, std::string_view text) {
        const std::size_t equals = text.find('=');
        if (equals == std::string_view::npos)
            Refuse(line, "\"" + VisibleText(text) + "\" is no setting of the form \"label = value\"");
        // The label as the writer writes it, one blank between words, so that a setting
        // given twice is known whatever its blanks.
        const std::vector<std::string> words = Words(text.substr(0, equals));
        std::string label;
        for (const std::string& word : words)
            label += (label.empty() ? "" : " ") + word;
        const std::string value(Trimmed(text.substr(equals + 1)));
        const auto [at, added] = lines_.emplace(label, line);
        if (!added)
            Refuse(line,
                   label + " is set twice (lines " + std::to_string(at->second) + " and " + std::to_string(line) + ")");
        // An empty value would read back as no name, so no writer writes one.
        const auto name = [&] {
            if (const std::optional<std::string> rule = NameRuleBroken(value))
                Refuse(line, label + " \"" + VisibleText(value) + "\" " + *rule);
            return value;
        };
        if (words.size() == 3 && words[0] == "variable" && words[2] == "name" && Index(words[1])) {
            const int v = *Index(words[1]);
            if (v > counts_.vars)
                Refuse(line, label + ": the design has " + Plural(counts_.vars, "variable", "variables"));
            extensions_.names.SetVariable(v, name());
        } else if (words.size() == 3 && words[0] == "factor" && words[2] == "name" && Index(words[1])) {
            const int f = Factor(line, label, words[1]);
            extensions_.names.SetFactor(f, name());
        } else if (words.size() == 5 && words[0] == "factor" && words[2] == "level" && words[4] == "label" &&
                   Index(words[1]) && Index(words[3])) {
            const int f = Factor(line, label, words[1]);
            const int level = *Index(words[3]);
            if (level > counts_.levels[static_cast<std::size_t>(f)])
                Refuse(line, label + ": factor " + std::to_string(f) + " has " +
                                 Plural(counts_.levels[static_cast<std::size_t>(f)], "level", "levels"));
            extensions_.names.SetLevel(f, level, name());
        } else {
            Refuse(line, "\"" + VisibleText(label) + "\" is no setting this version of VORN knows");
        }
    }

    // The names together: unique where they must be.
    DesignExtensions Finish() {
        if (const std::optional<NameRefusal> refusal =
                CheckNames(extensions_.names, counts_.vars, counts_.factors, counts_.levels))
            Refuse(lines_.at(refusal->field), refusal->message);
        return std::move(extensions_);
    }

private:
    int Factor(int line, const std::string& label, const std::string& word) const {
        const int f = *Index(word);
        if (f > counts_.factors)
            Refuse(line, label + ": the design has " + Plural(counts_.factors, "factor", "factors"));
        return f;
    }

    const ExtensionCounts& counts_;
    std::string_view file_name_;
    std::map<std::string, int> lines_;  // each setting's line
    DesignExtensions extensions_;
};

}  // namespace

void WriteExtensionBlock(std::ostream& out, const DesignState& design, const DesignTexts& texts) {
    constexpr std::array<Box, kMaxFactors + 1> kLevelBoxes{Box::Level1, Box::Level1, Box::Level2, Box::Level3};
    const DesignNames& names = design.Extensions.names;
    std::vector<std::string> settings;
    const auto add = [&settings](const std::string& label, const std::string& value) {
        if (!value.empty())
            settings.push_back(label + " = " + value);
    };
    for (int f = 1; f <= design.NumFactors; ++f) {
        add(FactorNameField(f), names.Factor(f));
        const auto at = static_cast<std::size_t>(f);
        const int levels = ParseCount(texts.BoxText(kLevelBoxes[at]), kMaxLevels[at]).value_or(0);
        for (int level = 1; level <= levels; ++level)
            add(LevelLabelField(f, level), names.Level(f, level));
    }
    for (int v = 1; v <= design.NumVars; ++v)
        add(VariableNameField(v), names.Variable(v));
    if (settings.empty())
        return;
    WriteLine(out, kExtensionMarker);
    for (const std::string& setting : settings)
        WriteLine(out, setting);
}

DesignExtensions ReadExtensionBlock(std::istream& in, int first_line, const ExtensionCounts& counts,
                                    std::string_view file_name) {
    BlockReader reader(counts, file_name);
    bool in_block = false;
    std::string text;
    for (int line = first_line; std::getline(in, text); ++line) {
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        if (!in_block) {
            if (text.compare(0, kMarkerStart.size(), kMarkerStart) != 0)
                continue;
            if (text != kExtensionMarker)
                reader.Refuse(line, "the extension block \"" + VisibleText(text) +
                                        "\" comes from another version of VORN; this one reads \"" +
                                        std::string(kExtensionMarker) + "\"");
            in_block = true;
        } else if (!Trimmed(text).empty()) {
            reader.Setting(line, text);
        }
    }
    if (in.bad())
        throw FileError(SetupFileWhere(file_name) + " could not be read.");
    return reader.Finish();
}

}  // namespace vorn
