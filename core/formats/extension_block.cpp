/*
 * Writes and reads the block of optional settings in a setup file: a marker line, then one "label
 * = value" line per setting. The writer gathers the settings first and puts out the marker only if
 * there are some. The reader skips lines up to the marker and hands each later non-blank line to
 * BlockReader, which checks it, stores it and remembers its line number. Rules that span several
 * settings wait until the last line has been read, because settings may come in any order. A
 * refusal is thrown as a SetupFileError naming the file and line, so no partly read result is
 * returned.
 */
#include "formats/extension_block.h"

#include <istream>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "base/text_lines.h"
#include "design/design_names.h"
#include "design/score_shapes.h"
#include "design/within_factors.h"
#include "formats/missing_block.h"
#include "formats/setup_reader.h"
#include "numeric/number_text.h"

namespace vorn {

namespace {

// Only the start of the marker, without its end, so that a block marked differently from
// kExtensionMarker is still recognised and refused instead of being skipped like an ordinary line.
constexpr std::string_view kMarkerStart = "[VORN extensions";

// Returns a view into `text`, which must outlive it. For "  a b" and a tab, first is 2 and last is
// 4, so the three characters "a b" remain; blanks inside are kept. Text of blanks alone gives an
// empty view.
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
    // At most two digits, so the value lies in 1..99 and cannot overflow. "12" gives 1 * 10 + 2;
    // "0", "07" and "100" are refused.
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

// The cells the levels cross to; 0 when a factor has no count.
int CellsOf(const ExtensionCounts& counts) {
    // Starts from 1, so a design without factors has one cell; levels 2 and 3 give 6.
    int cells = 1;
    for (int f = 1; f <= counts.factors; ++f)
        cells *= counts.levels[static_cast<std::size_t>(f)];
    return cells;
}

std::string Plural(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Collects the settings of one block: Setting once per line, then Finish once, since Finish moves
// the result out. It keeps a reference to the counts and a view of the file name, so both must
// outlive it.
class BlockReader {
public:
    BlockReader(const ExtensionCounts& counts, std::string_view file_name)
        : counts_(counts), file_name_(file_name), missing_(counts.vars, CellsOf(counts)) {}

    // Adds the closing full stop itself, so callers pass the problem without one. It never
    // returns, which is why the code after a call may rely on the check having passed.
    [[noreturn]] void Refuse(int line, const std::string& problem) const {
        throw SetupFileError(SetupFileWhere(file_name_) + ", line " + std::to_string(line) + ": " + problem + ".");
    }

    // One setting's line.
    void Setting(int line, std::string_view text) {
        // The first "=" separates label and value, so any later one belongs to the value:
        // "variable 1 name = a=b" gives the value "a=b".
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
        // emplace leaves an existing entry alone, so on a repeat at->second is still the first
        // line and the message can name both. "variable  1 name" and "variable 1 name" share one
        // key.
        const auto [at, added] = lines_.emplace(label, line);
        if (!added)
            Refuse(line,
                   label + " is set twice (lines " + std::to_string(at->second) + " and " + std::to_string(line) + ")");
        // An empty value would read back as no name, so no writer writes one.
        const auto name = [&] {
            // Runs only in the branches below that store a name, after their index checks, so a
            // number out of range is reported before a bad name.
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
            // Index has already ruled out 0, so only the upper end needs checking. A factor whose
            // count is 0 refuses every label.
            if (level > counts_.levels[static_cast<std::size_t>(f)])
                Refuse(line, label + ": factor " + std::to_string(f) + " has " +
                                 Plural(counts_.levels[static_cast<std::size_t>(f)], "level", "levels"));
            extensions_.names.SetLevel(f, level, name());
        } else if (words.size() >= 4 && words[0] == "within" && words[1] == "factor" && Index(words[2])) {
            Within(line, label, words, value);
        } else if (label == kExactSamplesField) {
            // The writer only ever writes "yes"; "no" is accepted as well and clears the flag.
            if (value != "yes" && value != "no")
                Refuse(line, label + " must be \"yes\" or \"no\", not \"" + VisibleText(value) + "\"");
            extensions_.exact_samples = value == "yes";
        } else if (MissingBlockReader::Recognizes(words)) {
            try {
                // The missing-data reader reports a problem as a line and a text without knowing
                // the file; the catch turns that into the same error as other refusals.
                missing_.Setting(line, label, words, value);
            } catch (const MissingLineRefusal& refusal) {
                Refuse(refusal.line, refusal.problem);
            }
        } else if (!Shape(line, label, words, value)) {
            Refuse(line, "\"" + VisibleText(label) + "\" is no setting this version of VORN knows");
        }
    }

    // The names together: unique where they must be; then the within factors, whose
    // settings may come in any order, whole.
    DesignExtensions Finish() {
        // The names are checked before FinishWithin, which compares the within factors with them.
        // The refused field must be spelled as the labels in lines_ are, because at() throws
        // std::out_of_range for an unknown key.
        if (const std::optional<NameRefusal> refusal =
                CheckNames(extensions_.names, counts_.vars, counts_.factors, counts_.levels))
            Refuse(lines_.at(refusal->field), refusal->message);
        FinishWithin();
        try {
            extensions_.missing = missing_.Finish();
        } catch (const MissingLineRefusal& refusal) {
            Refuse(refusal.line, refusal.problem);
        }
        return std::move(extensions_);
    }

private:
    // "variable v skewness", "variable v kurtosis" and "correlations"; false for another
    // label. Either number makes the variable skewed, the other then being 0.
    bool Shape(int line, const std::string& label, const std::vector<std::string>& words, const std::string& value) {
        if (words.size() == 1 && words[0] == kCorrelationsField) {
            if (value != kCorrelationsAsWritten && value != kCorrelationsOfTrueScores)
                Refuse(line, label + " must be \"" + std::string(kCorrelationsAsWritten) + "\" or \"" +
                                 std::string(kCorrelationsOfTrueScores) + "\", not \"" + VisibleText(value) + "\"");
            extensions_.shapes.correlations_as_written = value == kCorrelationsAsWritten;
            return true;
        }
        const bool skewness = words.size() == 3 && words[2] == "skewness";
        const bool kurtosis = words.size() == 3 && words[2] == "kurtosis";
        // Returning false leaves the refusal to Setting, which reports an unknown label; a label
        // that belongs here but has a bad value is refused below.
        if (words[0] != "variable" || !Index(words[1]) || (!skewness && !kurtosis))
            return false;
        const int v = *Index(words[1]);
        if (v > counts_.vars)
            Refuse(line, label + ": the design has " + Plural(counts_.vars, "variable", "variables"));
        const std::optional<double> number = ParseShapeNumber(value);
        if (!number)
            Refuse(line, label + " must be a number written with a point, not \"" + VisibleText(value) + "\"");
        // The two numbers arrive on separate lines, so each line sets only its own member and
        // keeps what the other line stored.
        VariableShape& shape = extensions_.shapes.At(v);
        shape.skewed = true;
        (skewness ? shape.skewness : shape.kurtosis) = *number;
        return true;
    }

    // "within factor w name", "within factor w levels", "within factor w level l label".
    void Within(int line, const std::string& label, const std::vector<std::string>& words, const std::string& value) {
        const int w = *Index(words[2]);
        const bool name = words.size() == 4 && words[3] == "name";
        const bool levels = words.size() == 4 && words[3] == "levels";
        const bool level_label = words.size() == 6 && words[3] == "level" && words[5] == "label" && Index(words[4]);
        if (!name && !levels && !level_label)
            Refuse(line, "\"" + VisibleText(label) + "\" is no setting this version of VORN knows");
        if (w > kMaxWithinFactors)
            Refuse(line, label + ": a design has at most " + std::to_string(kMaxWithinFactors) + " within factors");
        if (static_cast<int>(within_.size()) < w) {
            within_.resize(static_cast<std::size_t>(w));
            first_lines_.resize(static_cast<std::size_t>(w), 0);
        }
        if (first_lines_[static_cast<std::size_t>(w - 1)] == 0)
            first_lines_[static_cast<std::size_t>(w - 1)] = line;
        WithinFactor& factor = within_[static_cast<std::size_t>(w - 1)];
        if (levels) {
            // Index accepts the digits only as the writer puts them, so "03" or "+3" is refused
            // like any other text.
            const std::optional<int> count = Index(value);
            if (!count || *count < 2 || *count > kMaxWithinLevels)
                Refuse(line, label + " must be a whole number from 2 to " + std::to_string(kMaxWithinLevels) +
                                 ", not \"" + VisibleText(value) + "\"");
            factor.levels = *count;
            return;
        }
        if (const std::optional<std::string> rule = NameRuleBroken(value))
            Refuse(line, label + " \"" + VisibleText(value) + "\" " + *rule);
        if (name) {
            factor.name = value;
            return;
        }
        const auto level = static_cast<std::size_t>(*Index(words[4]));
        // Labels may come in any order: "level 3 label" alone makes three entries, the first two
        // empty. The level is not compared with the count here, since the levels line may still
        // follow.
        if (factor.labels.size() < level)
            factor.labels.resize(level);
        factor.labels[level - 1] = value;
        // Kept so that FinishWithin can name the exact line of a label whose level is too high.
        label_lines_.emplace_back(line, std::make_pair(w, static_cast<int>(level)));
    }

    void FinishWithin() {
        for (std::size_t at = 0; at < within_.size(); ++at) {
            if (within_[at].levels != 0)
                continue;
            // Named or labelled without its count, or skipped by a later factor: the
            // line refused is the factor's first, or the later factor's first.
            std::size_t shown = at;
            // Ends inside the vector, because the last entry exists only through a line that named
            // that factor. With only "within factor 2 levels" given, at is 0 and shown stops at 1:
            // within factor 2 needs within factor 1 before it.
            while (first_lines_[shown] == 0)
                ++shown;
            const int w = static_cast<int>(at + 1);
            Refuse(first_lines_[shown], "within factor " + std::to_string(shown + 1) +
                                            (shown == at ? " has no levels setting (\"" + WithinLevelsField(w) + "\")"
                                                         : " needs within factor " + std::to_string(w) + " before it"));
        }
        // Runs after the loop above, so each count is known to be set.
        for (const auto& [line, at] : label_lines_) {
            const int levels = within_[static_cast<std::size_t>(at.first - 1)].levels;
            if (at.second > levels)
                Refuse(line, WithinLabelField(at.first, at.second) + ": within factor " + std::to_string(at.first) +
                                 " has " + Plural(levels, "level", "levels"));
        }
        // A factor with labels has one entry per level, empty where the block gives none.
        for (WithinFactor& factor : within_)
            if (!factor.labels.empty())
                factor.labels.resize(static_cast<std::size_t>(factor.levels));
        extensions_.within.factors = within_;
        if (const std::optional<NameRefusal> refusal =
                CheckWithin(extensions_.within, counts_.vars, extensions_.names, counts_.factors))
            Refuse(lines_.at(refusal->field), refusal->message);
    }

    int Factor(int line, const std::string& label, const std::string& word) const {
        // Dereferenced unchecked: callers must have tested Index(word) first.
        const int f = *Index(word);
        if (f > counts_.factors)
            Refuse(line, label + ": the design has " + Plural(counts_.factors, "factor", "factors"));
        return f;
    }

    const ExtensionCounts& counts_;
    std::string_view file_name_;
    // Keyed by the label with single blanks, the spelling by which Finish looks up a refused
    // field.
    std::map<std::string, int> lines_;  // each setting's line
    DesignExtensions extensions_;
    std::vector<WithinFactor> within_;                              // as read, levels 0 until given
    std::vector<int> first_lines_;                                  // each within factor's first line; 0: none
    std::vector<std::pair<int, std::pair<int, int>>> label_lines_;  // line, (w, level) of each within label
    MissingBlockReader missing_;
};

}  // namespace

void WriteExtensionBlock(std::ostream& out, const DesignState& design, const DesignTexts& texts) {
    // Indexed by factor number from 1; entry 0 is only a filler and is never read.
    constexpr std::array<Box, kMaxFactors + 1> kLevelBoxes{Box::Level1, Box::Level1, Box::Level2, Box::Level3};
    const DesignNames& names = design.Extensions.names;
    std::vector<std::string> settings;
    // Drops empty values, so an unnamed variable, factor or level takes no line.
    const auto add = [&settings](const std::string& label, const std::string& value) {
        if (!value.empty())
            settings.push_back(label + " = " + value);
    };
    ExtensionCounts counts{design.NumVars, design.NumFactors, {}};
    for (int f = 1; f <= design.NumFactors; ++f) {
        add(FactorNameField(f), names.Factor(f));
        const auto at = static_cast<std::size_t>(f);
        // The count comes from the text of the level box. Text that is no valid count gives 0: no
        // level labels are written for that factor, and CellsOf then returns 0.
        const int levels = ParseCount(texts.BoxText(kLevelBoxes[at]), kMaxLevels[at]).value_or(0);
        counts.levels[at] = levels;
        for (int level = 1; level <= levels; ++level)
            add(LevelLabelField(f, level), names.Level(f, level));
    }
    for (int v = 1; v <= design.NumVars; ++v)
        add(VariableNameField(v), names.Variable(v));
    const std::vector<WithinFactor>& within = design.Extensions.within.factors;
    for (std::size_t at = 0; at < within.size(); ++at) {
        const int w = static_cast<int>(at + 1);
        add(WithinNameField(w), within[at].name);
        // Needed even for a factor without name or labels, since the reader refuses a within
        // factor that has no levels line.
        add(WithinLevelsField(w), std::to_string(within[at].levels));
        // The labels may be absent or fewer than the levels, so the loop stops at the shorter of
        // the two.
        for (int level = 1; level <= within[at].levels && static_cast<std::size_t>(level) <= within[at].labels.size();
             ++level)
            add(WithinLabelField(w, level), within[at].labels[static_cast<std::size_t>(level - 1)]);
    }
    const ScoreShapes& shapes = design.Extensions.shapes;
    for (int v = 1; v <= design.NumVars; ++v) {
        if (!shapes.Of(v).skewed)
            continue;
        add(SkewnessField(v), ShapeNumberText(shapes.Of(v).skewness));
        add(KurtosisField(v), ShapeNumberText(shapes.Of(v).kurtosis));
    }
    // Written only when the flag is set; the reader also accepts the opposite value, which clears
    // it.
    if (shapes.correlations_as_written)
        add(std::string(kCorrelationsField), std::string(kCorrelationsAsWritten));
    if (design.Extensions.exact_samples)
        add(std::string(kExactSamplesField), "yes");
    // These lines come complete, label and value together, so they bypass add.
    for (std::string& line : MissingBlockLines(design.Extensions.missing, design.NumVars, CellsOf(counts)))
        settings.push_back(std::move(line));
    // Without settings not even the marker is written.
    if (settings.empty())
        return;
    WriteLine(out, kExtensionMarker);
    for (const std::string& setting : settings)
        WriteLine(out, setting);
}

// `first_line` is the number, counted from 1, of the next line in the stream. It must not be 0,
// which BlockReader uses for "no line yet". A stream without a marker still goes through Finish,
// with no settings stored.
DesignExtensions ReadExtensionBlock(std::istream& in, int first_line, const ExtensionCounts& counts,
                                    std::string_view file_name) {
    BlockReader reader(counts, file_name);
    bool in_block = false;
    std::string text;
    for (int line = first_line; std::getline(in, text); ++line) {
        // getline removes only the LF; a CR left at the end would make the marker comparison fail
        // and end up in the values.
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        if (!in_block) {
            // Once the marker is found there is no end mark: the block runs to the end of the
            // stream.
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
    // The loop ends both at the end of the stream and on a read error; only bad() tells them
    // apart. It is tested before Finish, so a block cut short is reported as unreadable and not as
    // incomplete.
    if (in.bad())
        throw FileError(SetupFileWhere(file_name) + " could not be read.");
    return reader.Finish();
}

}  // namespace vorn
