/*
 * Builds a Design from a DesignInput by typing its values as text into the wizard's boxes and
 * grids and running the wizard's own checks on them, so scripts meet the same rules as the
 * windows. The steps depend on each other: the counts come first, then variables, correlations,
 * levels and cells, and last the names and shapes, which need the counts and levels already in the
 * state. A refusal becomes an InputError. The other functions go back from a Design to an input,
 * read and write setup files, generate columns in memory and list the expected statistics as rows.
 */
#include "script/design_input.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <set>
#include <streambuf>

#include "base/errors.h"
#include "base/expected.h"
#include "batch/batch_design.h"
#include "design/design_names.h"
#include "formats/setup_file.h"
#include "formats/setup_reader.h"
#include "generate/exact_samples.h"
#include "platform/whole_file_writer.h"
#include "script/generate_into.h"
#include "truth/answer_key.h"
#include "truth/population_model.h"
#include "truth/score_plan.h"
#include "wizard/cell_setup_logic.h"
#include "wizard/corr_logic.h"
#include "wizard/run.h"
#include "wizard/var_info_logic.h"
#include "wizard/wizard_logic.h"

namespace vorn {

namespace {

// The shortest text that reads back as exactly `x`, with a point: what a user would
// have to type for the editor to store this double. NaN and the infinities give texts
// that are no number, which the editor refuses with its own message.
std::string ExactText(double x) {
    // The longest shortest-form double, such as "-2.2250738585072014e-308", takes 24 characters,
    // so the conversion cannot run out of room and its error code needs no look. to_chars ignores
    // the locale and writes no terminating null, hence the pointer pair below.
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, x);
    return {text, written.ptr};
}

// VariableNames gives this name to an unnamed variable, and SetNames turns it back into an empty
// one; both must build the same text.
std::string DefaultName(int v) { return "score" + std::to_string(v); }

// The names of the variables, each checked to label a column of its own beside the
// data file's other columns.
std::vector<std::string> VariableNames(const DesignInput& input) {
    std::vector<std::string> names;
    // The factor columns are reserved up to kMaxFactors, however many factors the design has, so a
    // name stays valid when factors are added.
    std::set<std::string> taken{"replication", "seed"};
    for (int f = 1; f <= kMaxFactors; ++f)
        taken.insert("factor" + std::to_string(f));
    const int count = static_cast<int>(input.variables.size());
    for (int v = 1; v <= count; ++v) {
        const std::string& given = input.variables[static_cast<std::size_t>(v - 1)].name;
        // Defaults are checked like given names: if variable 1 is called "score2" and variable 2
        // has no name, the second insert fails and the input is refused.
        const std::string name = given.empty() ? DefaultName(v) : given;
        if (!taken.insert(name).second)
            throw InputError("The variable name \"" + VisibleText(name) +
                             "\" is used twice or names another column (replication, seed, factor1 to factor3).");
        names.push_back(name);
    }
    return names;
}

// The correlation grid's lower cells from the input's matrix, checked for its shape.
void TypeCorrelations(const DesignInput& input, int n, DesignTexts& texts) {
    const auto& rows = input.correlations;
    if (rows.empty())
        return;  // every cell empty: the editor takes 0
    // Rows 2..n alone, each without its diagonal, are rows 1..n with row 1 left out.
    const int skipped = static_cast<int>(rows.size()) == n - 1 ? 1 : 0;
    // Both helpers take 1-based positions in the full matrix. With n = 3 and two rows given,
    // skipped is 1 and row 2 is rows[0]; row 1 must then not be asked for.
    const auto size_of = [&](int i) {
        return static_cast<int>(rows[static_cast<std::size_t>(i - 1 - skipped)].size());
    };
    const auto at = [&](int i, int j) {
        return rows[static_cast<std::size_t>(i - 1 - skipped)][static_cast<std::size_t>(j - 1)];
    };
    const std::string shape = "The correlations must be the " + std::to_string(n) + " x " + std::to_string(n) +
                              " matrix or its lower triangle";
    // This check comes before any use of size_of or at: once it passes, every row from 1 + skipped
    // to n exists.
    if (static_cast<int>(rows.size()) != n - skipped)
        throw InputError(shape + "; " + std::to_string(rows.size()) + " rows were given.");
    // `size` gives the length that row i should have; the first row that differs rules the form
    // out.
    const auto all_rows = [&](auto size) {
        for (int i = 1 + skipped; i <= n; ++i)
            if (size_of(i) != size(i))
                return false;
        return true;
    };
    // For n = 3 the accepted row lengths are 3, 3, 3 (full), 1, 2, 3 (lower triangle with
    // diagonal), 0, 1, 2 (without it), or 1, 2 when the empty first row is left out. A matrix with
    // a skipped row can only be of the last form. The lengths must be settled before at() reads a
    // column.
    const bool full = skipped == 0 && all_rows([n](int) { return n; });
    const bool with_diagonal = skipped == 0 && all_rows([](int i) { return i; });
    if (!full && !with_diagonal && !all_rows([](int i) { return i - 1; })) {
        std::string sizes;
        for (int i = 1 + skipped; i <= n; ++i)
            sizes += (i > 1 + skipped ? ", " : "") + std::to_string(size_of(i));
        throw InputError(shape + "; its rows have " + sizes + " numbers.");
    }
    // The forms without a diagonal have no such element to read. The comparison is exact, with no
    // tolerance for rounding.
    if (full || with_diagonal)
        for (int i = 1; i <= n; ++i)
            if (at(i, i) != 1.0)
                throw InputError("The correlation matrix must have 1 on its diagonal; row " + std::to_string(i) +
                                 " has " + ExactText(at(i, i)) + ".");
    // Only the lower half is passed on, so a differing upper half would be lost silently without
    // this check. Comparing the texts demands the same double on both sides, yet lets a matching
    // pair of NaNs through to the editor, which refuses them with its own message.
    if (full)
        for (int i = 2; i <= n; ++i)
            for (int j = 1; j < i; ++j)
                if (ExactText(at(i, j)) != ExactText(at(j, i)))
                    throw InputError("The correlation matrix is not symmetric: row " + std::to_string(i) + ", column " +
                                     std::to_string(j) + " holds " + ExactText(at(i, j)) + " and row " +
                                     std::to_string(j) + ", column " + std::to_string(i) + " holds " +
                                     ExactText(at(j, i)) + ".");
    // The editor reads the lower cells only: column j of row i, below the diagonal.
    for (int i = 2; i <= n; ++i)
        for (int j = 1; j < i; ++j)
            texts.SetCellText(Grid::Correlations, j, i, ExactText(at(i, j)));
}

// The level of each factor of cell grid row r, as the cell setup button wrote them.
std::vector<int> RowLevels(const DesignState& design, const DesignTexts& texts, int r) {
    // The grid must already hold its level columns, or std::stoi throws on the text. Factor f
    // stands in column f - 1, while grid rows count from 1.
    std::vector<int> levels;
    for (int f = 1; f <= design.NumFactors; ++f)
        levels.push_back(std::stoi(texts.CellText(Grid::CellSetup, f - 1, r)));
    return levels;
}

std::string LevelsText(const std::vector<int>& levels) {
    std::string text = "(";
    for (std::size_t f = 0; f < levels.size(); ++f)
        text += (f > 0 ? ", " : "") + std::to_string(levels[f]);
    return text + ")";
}

// The within factors as the design's record keeps them: a default name as no name.
void SetWithin(const DesignInput& input, DesignState& state) {
    // The list is rebuilt from nothing, so a second call does not append to the first one's
    // factors. Each factor is copied, which lets its name be cleared without touching the input.
    WithinDesign& within = state.Extensions.within;
    within.factors.clear();
    for (std::size_t at = 0; at < input.within.size(); ++at) {
        WithinFactor factor = input.within[at];
        const int w = static_cast<int>(at + 1);
        if (factor.name == "within" + std::to_string(w))
            factor.name.clear();
        // An empty label list means no labels and passes; a partial list is refused.
        if (!factor.labels.empty() && static_cast<int>(factor.labels.size()) != factor.levels)
            throw InputError("The level labels of within factor " + std::to_string(w) +
                             " must be one per level: " + std::to_string(factor.labels.size()) + " labels for " +
                             std::to_string(factor.levels) + " levels.");
        within.factors.push_back(std::move(factor));
    }
}

// The names of the input into the design's extensions, once the cell editor has set the
// levels; a default name ("score<v>", "factor<f>") given as a name is no name, so that a
// design read from a file without names writes none.
void SetNames(const DesignInput& input, DesignState& state) {
    DesignNames& names = state.Extensions.names;
    for (int v = 1; v <= state.NumVars; ++v) {
        const std::string& name = input.variables[static_cast<std::size_t>(v - 1)].name;
        // The default is stored as an empty name, so "score2" for variable 2 is dropped, while
        // "score2" for variable 1 would be kept as a name.
        names.SetVariable(v, name == DefaultName(v) ? std::string() : name);
    }
    const int factors = state.NumFactors;
    // An empty outer list means that nothing was named. Any other list must match the factor
    // count, since the loop below indexes it by factor without a further check.
    if (!input.factor_names.empty() && static_cast<int>(input.factor_names.size()) != factors)
        throw InputError("The factor names must be one per factor: " + std::to_string(input.factor_names.size()) +
                         " names for " + std::to_string(factors) + " factors.");
    if (!input.level_labels.empty() && static_cast<int>(input.level_labels.size()) != factors)
        throw InputError("The level labels must be one list per factor: " + std::to_string(input.level_labels.size()) +
                         " lists for " + std::to_string(factors) + " factors.");
    for (int f = 1; f <= factors; ++f) {
        const auto at = static_cast<std::size_t>(f);
        if (!input.factor_names.empty()) {
            const std::string& name = input.factor_names[at - 1];
            names.SetFactor(f, name == "factor" + std::to_string(f) ? std::string() : name);
        }
        if (input.level_labels.empty())
            continue;
        const std::vector<std::string>& labels = input.level_labels[at - 1];
        // A single factor may have an empty list and stay unlabelled while others have labels.
        // Levels is indexed from 1, the input's lists from 0.
        if (!labels.empty() && static_cast<int>(labels.size()) != state.Levels[at])
            throw InputError("The level labels of factor " + std::to_string(f) +
                             " must be one per level: " + std::to_string(labels.size()) + " labels for " +
                             std::to_string(state.Levels[at]) + " levels.");
        for (std::size_t level = 1; level <= labels.size(); ++level)
            names.SetLevel(f, static_cast<int>(level), labels[level - 1]);
    }
    SetWithin(input, state);
    // The check comes last so that it sees the variable, factor, level and within names together.
    CheckRunNames(state).ValueOrThrow();
}

// The score shapes of the input into the design's extensions: "normal" keeps a variable
// as it is; "skewed" gives it its skewness and excess kurtosis.
void SetShapes(const DesignInput& input, DesignState& state) {
    ScoreShapes& shapes = state.Extensions.shapes;
    // Starting from fresh shapes lets the loop skip normal variables: they keep the default entry.
    shapes = ScoreShapes{};
    for (int v = 1; v <= state.NumVars; ++v) {
        const VariableInput& variable = input.variables[static_cast<std::size_t>(v - 1)];
        if (variable.shape == kNormalShape)
            continue;
        // An empty shape text is refused too, since only the two exact words are accepted.
        if (variable.shape != kSkewedShape)
            throw InputError("The shape of variable " + std::to_string(v) + " must be \"" + std::string(kNormalShape) +
                             "\" or \"" + std::string(kSkewedShape) + "\", not \"" + variable.shape + "\".");
        if (!std::isfinite(variable.skewness) || !std::isfinite(variable.kurtosis))
            throw InputError("The skewness and kurtosis of variable " + std::to_string(v) + " must be finite numbers.");
        shapes.At(v) = {true, variable.skewness, variable.kurtosis};
    }
    // This goes into the state before the plan is tried, because the plan is made from the state.
    // The plan itself is dropped here; only whether it can be made matters.
    shapes.correlations_as_written = input.correlations_as_written;
    if (const Expected<ShapedPlan> plan = PlanScoreShapes(state); !plan)
        throw InputError(plan.Message());
}

// The cell grid's size and mean cells from the input's cells, matched to the grid's rows
// by their levels.
void TypeCells(const DesignInput& input, const DesignState& design, DesignTexts& texts) {
    // Looking rows up by their levels lets the input list its cells in any order. The key holds
    // one number per factor, so a cell with too few or too many levels is simply not found.
    std::map<std::vector<int>, int> rows;  // levels -> grid row
    for (int r = 1; r <= design.NumCells(); ++r)
        rows.emplace(RowLevels(design, texts, r), r);
    std::set<int> given;
    for (const CellInput& cell : input.cells) {
        const auto found = rows.find(cell.levels);
        if (found == rows.end())
            throw InputError("The cell " + LevelsText(cell.levels) +
                             " is not in the design: a cell gives the level of each of the " +
                             std::to_string(design.NumFactors) + " factors, within the factors' levels.");
        // `given` holds grid rows, not levels; the loop at the end uses it to find the rows that
        // no cell has filled.
        if (!given.insert(found->second).second)
            throw InputError("The cell " + LevelsText(cell.levels) + " is given twice.");
        // A cell without means is allowed: its mean cells in the grid are left as they were
        // prepared.
        if (!cell.means.empty() && static_cast<int>(cell.means.size()) != design.NumVars)
            throw InputError("The cell " + LevelsText(cell.levels) + " has " + std::to_string(cell.means.size()) +
                             " means for " + std::to_string(design.NumVars) + " variables.");
        const int r = found->second;
        // Grid columns count from 0: the levels, then n, then the means. With two factors the
        // levels are in columns 0 and 1, n in column 2 and the mean of variable 1 in column 3.
        texts.SetCellText(Grid::CellSetup, design.NumFactors, r, ExactText(cell.n));
        for (std::size_t v = 0; v < cell.means.size(); ++v)
            texts.SetCellText(Grid::CellSetup, design.NumFactors + 1 + static_cast<int>(v), r,
                              ExactText(cell.means[v]));
    }
    // Every cell given so far matched a distinct row, so a row missing from `given` is the only
    // way left for the set to be incomplete. The map's order makes the lowest levels the first to
    // be reported.
    for (const auto& [levels, r] : rows)
        if (given.count(r) == 0)
            throw InputError("The cell " + LevelsText(levels) + " is missing: give every cell of the design once.");
}

}  // namespace

Design::Design() : state_(std::make_unique<DesignState>()) {}
Design::Design(Design&&) noexcept = default;
// A move hands the state over and leaves the source without one, so a moved-from Design may only
// be assigned to or destroyed. References to the DesignState itself stay good, since it does not
// change its address.
Design& Design::operator=(Design&&) noexcept = default;
Design::~Design() = default;

// Works on a local Design, so an exception at any step discards the half-filled state and the
// caller gets either a complete design or none.
Design BuildDesign(const DesignInput& input) {
    Design design;
    DesignState& state = *design.state_;
    MemoryDesignTexts& texts = design.texts_;

    // The title box holds one line, and the setup file a line per text: a line break
    // would put every later line of the file out of place.
    if (input.title.find_first_of("\r\n") != std::string::npos)
        throw InputError("The title must be one line; it holds a line break.");
    texts.SetBoxText(Box::Title, input.title);
    texts.SetBoxText(Box::Factors, std::to_string(input.factor_levels.size()));
    texts.SetBoxText(Box::Variables, std::to_string(input.variables.size()));
    if (input.seed)
        texts.SetBoxText(Box::Seed, std::to_string(*input.seed));
    // The counts are settled before anything is indexed by them: the later loops use NumVars from
    // the state to index the input's own variables.
    if (const Step1Result step1 = ApplyStep1(state, texts); !step1.Passed())
        throw InputError(step1.message);
    design.names_ = VariableNames(input);

    PrepareVarInfoGrid(state, texts);
    for (int v = 1; v <= state.NumVars; ++v) {
        const VariableInput& variable = input.variables[static_cast<std::size_t>(v - 1)];
        // The order is that of grid columns 1 to 6, so index 0 goes to column 1. A missing limit
        // is typed as an empty cell, not as a number.
        const std::array<std::string, 6> cells{
            ExactText(variable.mean),
            ExactText(variable.sd),
            ExactText(variable.reliability),
            ExactText(variable.decimals),
            variable.min ? ExactText(*variable.min) : std::string(),
            variable.max ? ExactText(*variable.max) : std::string(),
        };
        for (int column = 1; column <= 6; ++column)
            texts.SetCellText(Grid::VarInfo, column, v, cells[static_cast<std::size_t>(column - 1)]);
    }
    if (const Expected<void> refusal = VarInfoRefusal(VarInfoOk(state, texts), state); !refusal.Ok())
        throw InputError(refusal.Message());

    // One variable has no pair to correlate, so the correlation grid is neither prepared nor
    // checked for it.
    if (state.NumVars >= 2) {
        PrepareCorrGrid(state, texts);
        TypeCorrelations(input, state.NumVars, texts);
        // The whole result is kept, not just the refusal, because its list of variables tells a
        // matrix that is not positive definite from other mistakes, which
        // allow_inexact_correlations does not excuse.
        const CorrOkResult correlations = CorrOk(state, texts);
        if (const Expected<void> refusal = CorrRefusal(correlations, state); !refusal.Ok()) {
            // Only a matrix the generator cannot reproduce may pass, as a warning.
            if (correlations.not_positive_definite_vars.empty() || !input.allow_inexact_correlations)
                throw InputError(refusal.Message());
            // The text that would have been the error is kept as the warning, and building goes
            // on.
            design.warning_ = refusal.Message();
        }
    } else if (!input.correlations.empty() && !(input.correlations.size() == 1 && input.correlations[0].size() <= 1 &&
                                                (input.correlations[0].empty() || input.correlations[0][0] == 1.0))) {
        // No matrix, one empty row and [[1]] pass. The tests above run in that order so that the
        // element is read only when it exists.
        throw InputError("The correlations of a single variable must be empty or [[1]].");
    }
    // The permission is stored even when the matrix needed none, so that DescribeDesign can return
    // it as it was given.
    design.allow_inexact_ = input.allow_inexact_correlations;

    const std::array<Box, 3> level_boxes{Box::Level1, Box::Level2, Box::Level3};
    for (std::size_t f = 0; f < input.factor_levels.size() && f < level_boxes.size(); ++f)
        texts.SetBoxText(level_boxes[f], std::to_string(input.factor_levels[f]));
    // Opening the cell setup must come between typing the level counts and TypeCells, which finds
    // its rows by the levels written in the grid.
    if (const Expected<void> refusal = CellSetupOpenRefusal(CellSetupOpen(state, texts)); !refusal.Ok())
        throw InputError(refusal.Message());

    TypeCells(input, state, texts);
    if (const Expected<void> refusal = CellSetupRefusal(CellSetupOk(state, texts), state); !refusal.Ok())
        throw InputError(refusal.Message());

    // Names need the levels per factor and shapes need the checked variables and correlations, so
    // both wait until the cells are accepted. The layout and decimals checks then see the finished
    // state.
    SetNames(input, state);
    SetShapes(input, state);
    CheckRunLayout(state).ValueOrThrow();
    CheckRunDecimals(state).ValueOrThrow();
    // The flag is stored before the check, which takes only the state.
    state.Extensions.exact_samples = input.exact;
    if (input.exact)
        CheckExactSamples(state);
    return design;
}

// The way back from BuildDesign: numbers come from the checked state, and only the title and the
// seed from the texts. Optional parts that the design lacks stay empty, so the result can be given
// to BuildDesign again.
DesignInput DescribeDesign(const Design& design) {
    const DesignState& state = design.State();
    const int nf = state.NumFactors;
    const int nv = state.NumVars;
    DesignInput input;
    input.title = design.Texts().BoxText(Box::Title);
    for (int f = 1; f <= nf; ++f)
        input.factor_levels.push_back(state.Levels[static_cast<std::size_t>(f)]);
    const VarParamsTable& params = state.VarParams;
    for (int v = 1; v <= nv; ++v) {
        const auto at = static_cast<std::size_t>(v);
        VariableInput variable;
        // BuildDesign fills the name list; a design filled by ReadSetup has none, and its names
        // come from the state instead.
        variable.name = design.Names().size() >= at ? design.Names()[at - 1] : VariableName(state, v);
        variable.mean = params.PopMean[at];
        variable.sd = params.PopSD[at];
        variable.reliability = params.Reliability[at];
        variable.decimals = params.Decimals[at];
        // The state marks an absent limit with a special value. Leaving the optional empty keeps
        // that value from being typed later as a real limit.
        if (!IsNoLimit(params.MinScore[at]))
            variable.min = params.MinScore[at];
        if (!IsNoLimit(params.MaxScore[at]))
            variable.max = params.MaxScore[at];
        if (const VariableShape& shape = state.Extensions.shapes.Of(v); shape.skewed) {
            variable.shape = kSkewedShape;
            variable.skewness = shape.skewness;
            variable.kurtosis = shape.kurtosis;
        }
        input.variables.push_back(variable);
    }
    // Row and column 0 of the table are unused, hence the + 1. The result is the full form, which
    // TypeCorrelations accepts along with its diagonal.
    for (int i = 1; i <= nv; ++i) {
        const auto& row = state.CorrMatrix[static_cast<std::size_t>(i)];
        input.correlations.emplace_back(row.begin() + 1, row.begin() + 1 + nv);
    }
    const DesignNames& names = state.Extensions.names;
    // SetNames wants one entry per factor or none at all. So one named factor makes the loop below
    // write an entry for each factor, empty for the unnamed ones, and with no name at all the list
    // stays empty. Labels follow the same rule.
    bool named_factors = false;
    bool labelled_levels = false;
    for (int f = 1; f <= nf; ++f) {
        named_factors = named_factors || !names.Factor(f).empty();
        for (int level = 1; level <= state.Levels[static_cast<std::size_t>(f)]; ++level)
            labelled_levels = labelled_levels || !names.Level(f, level).empty();
    }
    for (int f = 1; f <= nf; ++f) {
        if (named_factors)
            input.factor_names.push_back(names.Factor(f));
        if (labelled_levels) {
            input.level_labels.emplace_back();
            for (int level = 1; level <= state.Levels[static_cast<std::size_t>(f)]; ++level)
                input.level_labels.back().push_back(names.Level(f, level));
        }
    }
    for (int c = 1; c <= state.NumCells(); ++c) {
        // Columns count from 1 here, one more than in the cell grid. With two factors and three
        // variables, 1 and 2 are the levels, 3 is n and 4 to 6 are the means.
        const auto& row = state.CellTable[static_cast<std::size_t>(c)];
        CellInput cell;
        for (int f = 1; f <= nf; ++f)
            cell.levels.push_back(static_cast<int>(row[static_cast<std::size_t>(f)]));
        cell.n = row[static_cast<std::size_t>(nf + 1)];
        cell.means.assign(row.begin() + nf + 2, row.begin() + nf + 2 + nv);
        input.cells.push_back(cell);
    }
    input.within = state.Extensions.within.factors;
    input.correlations_as_written = state.Extensions.shapes.correlations_as_written;
    // A seed box without a readable number leaves the seed empty.
    input.seed = SeedFromText(design.Texts().BoxText(Box::Seed), design.Texts().DecimalSeparator());
    input.allow_inexact_correlations = design.AllowsInexactCorrelations();
    input.exact = state.Extensions.exact_samples;
    return input;
}

DesignInput ReadSetup(const std::string& path) {
    Design design;
    // Needed by PrepareDesign but not used afterwards: the result is described from the design's
    // state and texts.
    SetupFileContents contents;
    PrepareDesign(path, design.State(), design.Texts(), contents).ValueOrThrow();
    // The packages' designs do not carry missing values' rules: taking the file without
    // them would hand out complete data as if it were the file's.
    if (design.State().Extensions.missing.Declared())
        throw InputError("Setup file \"" + VisibleText(path) +
                         "\": its missing values cannot be made from R or Python; vorn-batch makes them.");
    return DescribeDesign(design);
}

namespace {

// Counts the bytes written to it and keeps none, so that a file's size is known
// before a byte of it reaches the disk.
class ByteCounter final : public std::streambuf {
public:
    [[nodiscard]] std::uintmax_t Bytes() const { return bytes_; }

protected:
    // No buffer area is set up, so single characters arrive here one at a time. An end-of-file
    // argument carries no character and is not counted; not_eof turns it into another value, since
    // returning end-of-file would report a failure.
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof()))
            ++bytes_;
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char*, std::streamsize count) override {
        // The full count is returned as written; a smaller one would make the stream report a
        // failure.
        bytes_ += static_cast<std::uintmax_t>(count);
        return count;
    }

private:
    std::uintmax_t bytes_ = 0;
};

}  // namespace

void WriteSetup(const Design& design, const std::string& path) {
    // One function serves both the counting pass and the real one, so the size checked is the size
    // of the same output.
    const auto write = [&](std::ostream& out) { WriteSetupFile(out, design.State(), design.Texts(), SetupForm::Save); };
    // Every field but the title has a bounded length, so only the title can take the
    // file past what the Open command and vorn-batch read; refusing it here keeps every
    // saved file one that opens again.
    ByteCounter counter;
    std::ostream counted(&counter);
    write(counted);
    // A file of exactly the limit passes. The refusal comes before WriteTextFile, so a file
    // already at `path` is untouched.
    if (counter.Bytes() > kMaxSetupFileBytes)
        throw InputError("The title is too long: the setup file would hold " + std::to_string(counter.Bytes()) +
                         " bytes, more than the " + std::to_string(kMaxSetupFileBytes / (1024 * 1024)) +
                         " MiB a setup file may hold.");
    WriteTextFile(path, write);
}

GeneratedColumns Generate(Design& design, long long first_seed, long long replications) {
    const GeneratedLayout layout = LayOutGenerated(design, first_seed, replications, std::nullopt);
    GeneratedColumns result;
    result.names = layout.names;
    result.labels = layout.labels;
    // Every column gets its full length before the pointers below are taken; resizing one before
    // GenerateInto returns would leave its place pointing at freed memory.
    result.columns.assign(layout.names.size(), std::vector<double>(layout.rows));
    std::vector<ColumnPlace> places;
    for (std::vector<double>& column : result.columns)
        places.push_back({column.data(), sizeof(double), false});
    GenerateInto(design, layout, places, GenerateControl{});
    return result;
}

// Lists all rows of the first cell, then of the next, and the correlations after the last cell.
// Within a cell, n comes first and then each variable's figures.
std::vector<TruthRow> Truth(const Design& design) {
    const DesignState& state = design.State();
    const AnswerKey key = ComputeAnswerKey(state, ComputePopulationModel(state));
    std::vector<TruthRow> rows;
    for (std::size_t c = 0; c < key.cells.size(); ++c) {
        const CellKey& cell = key.cells[c];
        TruthRow base;
        base.cell = static_cast<int>(c + 1);
        // The key counts factors from 1 and the row from 0. Entries beyond the design's factors
        // keep their default value.
        for (int f = 1; f <= state.NumFactors; ++f)
            base.levels[static_cast<std::size_t>(f - 1)] = cell.levels[static_cast<std::size_t>(f)];
        // Each row starts as a copy of the cell's base, so nothing carries over from the row
        // before. An empty `requested` marks a figure that the design does not set, such as a
        // standard error.
        const auto add = [&rows, &base](const char* statistic, int variable, std::optional<double> requested,
                                        std::optional<double> expected) {
            TruthRow row = base;
            row.statistic = statistic;
            row.variable = variable;
            row.requested = requested;
            row.expected = expected;
            rows.push_back(row);
        };
        // Variable 0 marks a figure of the whole cell; real variables start at 1.
        add("n", 0, cell.requested_n, cell.n);
        for (std::size_t v = 0; v < cell.variables.size(); ++v) {
            const CellVariableKey& figures = cell.variables[v];
            const int variable = static_cast<int>(v + 1);
            // Sample moments may be absent. The row is still added then, with an empty expected
            // value, so the set of rows does not depend on it.
            const auto mean_of = [](const std::optional<SampleMoments>& m) {
                return m ? std::optional<double>(m->mean) : std::nullopt;
            };
            const auto se_of = [](const std::optional<SampleMoments>& m) {
                return m ? std::optional<double>(m->se) : std::nullopt;
            };
            add("mean", variable, figures.population_mean, figures.expected_mean);
            add("mean_se", variable, std::nullopt, figures.mean_se);
            add("sd", variable, figures.population_sd, figures.expected_sd);
            add("sd_sample_mean", variable, std::nullopt, mean_of(figures.sample_sd));
            add("sd_se", variable, std::nullopt, se_of(figures.sample_sd));
            // The shares appear only where the key has them, so a variable takes five rows, or
            // seven or nine with one or both shares. A cell of two variables without shares gives
            // 1 + 2 x 5 = 11 rows.
            if (figures.expected_low) {
                add("share_at_min", variable, std::nullopt, figures.expected_low);
                add("share_at_min_se", variable, std::nullopt, figures.low_se);
            }
            if (figures.expected_high) {
                add("share_at_max", variable, std::nullopt, figures.expected_high);
                add("share_at_max_se", variable, std::nullopt, figures.high_se);
            }
        }
    }
    // Correlations belong to no single cell, so these rows start from a fresh TruthRow and not
    // from a cell's base.
    for (const CorrelationKey& pair : key.correlations) {
        TruthRow row;
        row.statistic = "r";
        row.variable = pair.first;
        row.variable2 = pair.second;
        row.requested = pair.population;
        row.expected = pair.expected;
        rows.push_back(row);
        // The same row is reused for the next two statistics: the pair stays, while the requested
        // value is cleared because only "r" itself has one.
        row.requested.reset();
        row.statistic = "r_sample_mean";
        row.expected = pair.sample ? std::optional<double>(pair.sample->mean) : std::nullopt;
        rows.push_back(row);
        row.statistic = "r_se";
        row.expected = pair.sample ? std::optional<double>(pair.sample->se) : std::nullopt;
        rows.push_back(row);
    }
    return rows;
}

}  // namespace vorn
