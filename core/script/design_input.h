#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "design/design_state.h"
#include "design/design_texts.h"

namespace vorn {

// A design written as code, for the R and Python packages: what a user types into step
// 1, the three editors and the title box, as plain values. BuildDesign types them into
// the editors' texts and accepts each editor in the windows' order, so a design made
// here is checked by the same rules, refused with the same messages, and generates the
// same data as the windows and vorn-batch.

// One variable: a row of the variable editor.
inline constexpr std::string_view kNormalShape = "normal";
inline constexpr std::string_view kSkewedShape = "skewed";

struct VariableInput {
    // The variable's name: its column in the data file and in the packages' data frames,
    // kept in the setup file's extension block. Empty, or "score<v>" itself, means no
    // name: the column is "score<v>" and the setup file has no name for it.
    std::string name;
    double mean = 0;
    double sd = 1;
    double reliability = 1;
    // Read as the editor reads it: a real, truncated toward zero.
    double decimals = 2;
    std::optional<double> min;  // nothing: no minimum score
    std::optional<double> max;  // nothing: no maximum score
    // The observed score's shape before limits and rounding: kNormalShape, or
    // kSkewedShape with this skewness and excess kurtosis (design/score_shapes.h), kept
    // in the setup file's extension block. A pair the variable cannot have at its
    // reliability is refused with the range it can have.
    std::string shape = std::string(kNormalShape);
    double skewness = 0;
    double kurtosis = 0;  // excess
};

// One cell: a row of the cell editor.
struct CellInput {
    std::vector<int> levels;  // the level of factors 1..NumFactors, each from 1
    double n = 0;             // cases in the cell; the editor refuses a fraction or a negative
    // One mean per variable, or none: then every mean is the variable's mean, as the
    // editor fills an empty cell.
    std::vector<double> means;
};

struct DesignInput {
    std::string title;
    // Levels of factors 1..3: the number of factors is the size (1 to 3), each entry
    // within 1..8, 1..4 and 1..2.
    std::vector<int> factor_levels;
    // The factors' names (the data file's columns instead of "factor<f>", which itself
    // is no name) and their
    // levels' labels: each empty, or one entry per factor; a factor's labels empty or one
    // per level. An empty entry is no name. Checked as the setup file's block checks them
    // (CheckNames).
    std::vector<std::string> factor_names;
    std::vector<std::vector<std::string>> level_labels;
    // The within-subject factors the variables are the cells of, in order, the last
    // factor's level changing fastest (design/design_extensions.h): each its name (empty,
    // or "within<w>" itself, is no name), its levels, and its levels' labels, empty or one
    // per level (an empty entry is no label). Empty: the variables are measures of their
    // own. Checked as the setup file's block checks them (CheckWithin).
    std::vector<WithinFactor> within;
    std::vector<VariableInput> variables;  // 1 to 36
    // The correlations: empty (all 0), the full symmetric matrix with 1 on its diagonal,
    // or its lower triangle as rows 1..n of i entries (diagonal included) or rows 2..n of
    // i - 1 entries (rows 1..n with row 1 empty also do).
    std::vector<std::vector<double>> correlations;
    // What the correlations mean: the true scores' (false, as always) or the scores' as
    // the data file writes them, limits, rounding, shapes and reliabilities included
    // (truth/score_plan.h, which refuses what cannot be made).
    bool correlations_as_written = false;
    // Every cell of the factorial layout exactly once, in any order.
    std::vector<CellInput> cells;
    // The seed box, which the setup file records; nothing leaves it empty.
    std::optional<Int32> seed;
    // A correlation matrix that is not positive definite is refused, as vorn-batch
    // refuses it, with the correlation editor's warning; with this set it is taken and
    // the warning kept (Design::Warning), as vorn-batch --allow-inexact-correlations does.
    bool allow_inexact_correlations = false;
    // Exact samples (generate/exact_samples.h): each cell's sample means, SDs and
    // correlations of the observed scores are the design's before limits and rounding.
    // Kept in the setup file's extension block. A cell of fewer cases than the
    // variables + 1 is refused.
    bool exact = false;
};

// A design accepted by every editor, ready to generate: the numbers, the texts the
// setup file is written from, and the variables' names. Generate uses its working
// storage, so one Design must not generate in two threads at once.
class Design {
public:
    Design();
    Design(Design&&) noexcept;
    Design& operator=(Design&&) noexcept;
    Design(const Design&) = delete;
    Design& operator=(const Design&) = delete;
    ~Design();

    [[nodiscard]] const DesignState& State() const { return *state_; }
    [[nodiscard]] DesignState& State() { return *state_; }
    [[nodiscard]] const MemoryDesignTexts& Texts() const { return texts_; }
    [[nodiscard]] MemoryDesignTexts& Texts() { return texts_; }
    // Variable v's name at [v - 1], never empty.
    [[nodiscard]] const std::vector<std::string>& Names() const { return names_; }
    // The correlation editor's warning of a matrix the generator cannot reproduce, when
    // allow_inexact_correlations let it through; empty otherwise.
    [[nodiscard]] const std::string& Warning() const { return warning_; }
    [[nodiscard]] bool AllowsInexactCorrelations() const { return allow_inexact_; }

private:
    friend Design BuildDesign(const DesignInput& input);
    std::unique_ptr<DesignState> state_;
    MemoryDesignTexts texts_;
    std::vector<std::string> names_;
    std::string warning_;
    bool allow_inexact_ = false;
};

// Types the input into the texts and accepts, in the windows' order: step 1 (the
// numbers of factors and variables), the variable editor, the correlation editor (two
// or more variables), the cell setup button (the levels) and the cell editor; then the
// run's own checks of the layout and the decimals. Throws InputError with the message
// of the first that refuses, exactly as the windows show it, or with a message of its
// own for an input of the wrong shape (a title of more than one line, a name used twice
// or refused by CheckNames, factor names or level labels not one per factor and level,
// a correlation matrix of the wrong size or not symmetric, cells missing or given
// twice, a cell with the wrong number of means), or as CheckExactSamples refuses an
// exact design. Numbers are typed as the shortest
// text that reads back as the same double, so the design holds the values given; the
// editors then write them back as general number text (15 significant digits), which
// is what the setup file records, and the file keeps correlations to 4 decimals: a
// value with more digits generates other data once saved and opened again.
[[nodiscard]] Design BuildDesign(const DesignInput& input);

// The design as values: what the editors stored, the defaults they filled in
// included, the full correlation matrix, the cells in the cell editor's order (factor
// 1 varying slowest), the seed box when it holds a seed, the names (every variable's,
// the default where it has none; the factors' names and levels' labels only when the
// design gives any), the within factors as declared (names and labels empty where
// none is given). BuildDesign of the result gives a design with the same numbers
// and names.
[[nodiscard]] DesignInput DescribeDesign(const Design& design);

// A setup file as the Open command and vorn-batch read it, accepted in every editor
// as vorn-batch does (no check of the correlations' definiteness: BuildDesign makes it).
// Throws InputError with vorn-batch's message (the file, and the line of a refused
// field) when the file is no setup file or a value is refused, and when it has missing
// values' rules, which a package's design cannot carry; FileError when it cannot be read.
[[nodiscard]] DesignInput ReadSetup(const std::string& path);

// The file the windows' Save command writes for this design, written whole. A design
// whose file would be larger than ReadSetup takes (kMaxSetupFileBytes, reached only by a
// long title) is refused with InputError before anything is written. Throws FileError
// when the file cannot be written.
void WriteSetup(const Design& design, const std::string& path);

// Generated data sets as columns of the data file: with replications > 1, first
// "replication" (1..) and "seed" as vorn-batch --combined writes them, then
// the factors and the scores as the data file's header names them (FactorName,
// VariableName).
struct GeneratedColumns {
    std::vector<std::string> names;   // the data file's (and --combined's) column names
    std::vector<std::string> labels;  // the same with each score column named as its variable
    std::vector<std::vector<double>> columns;
    [[nodiscard]] std::size_t Rows() const { return columns.empty() ? 0 : columns.front().size(); }
};

// The data sets vorn-batch -s first_seed -n replications writes for the design: data
// set i from seed first_seed + i - 1. Every value is the double that the data file's
// text of it reads back as (the score rounded to the variable's decimals). The seeds
// are checked as vorn-batch checks -s and -n; a refusal throws InputError with its
// message. Uses the design's working storage; the design's numbers and texts are
// left as they were.
[[nodiscard]] GeneratedColumns Generate(Design& design, long long first_seed, long long replications = 1);

// One figure of the population model, as the answer key's CSV has it.
struct TruthRow {
    // n, mean, sd, share_at_min and share_at_max per cell and variable (the shares only
    // for a variable with that limit, n once per cell), then r per pair of variables;
    // after each its figures over data sets of the design as the answer key's CSV has
    // them (mean_se; sd_sample_mean, sd_se; share_at_min_se, share_at_max_se;
    // r_sample_mean, r_se), requested nothing and expected nothing where no closed
    // form holds.
    std::string statistic;
    int cell = 0;                     // 1..NumCells; 0 for r
    std::array<int, 3> levels{};      // factors 1..3; 0 beyond NumFactors and for r
    int variable = 0;                 // 1..NumVars; 0 for n
    int variable2 = 0;                // the pair's second variable for r, else 0
    std::optional<double> requested;  // what the design asks for; nothing for the shares
    // What the data file holds in the population: censoring, a matrix the factor
    // cannot reproduce and the rounding to the decimals included. Nothing where it does
    // not exist (a pooled correlation without two cases in any cell).
    std::optional<double> expected;
};

// The population model of the design: for every cell and variable the requested and
// expected n, mean, sd and shares at the limits, and the pooled within-cell correlation
// of every pair. The same figures as the answer key's requested and expected columns.
[[nodiscard]] std::vector<TruthRow> Truth(const Design& design);

}  // namespace vorn
