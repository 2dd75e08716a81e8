/*
 * Turns an answer key into the rows, filters and explanatory paragraphs of the Key table.
 * KeyTableRows joins the figures from KeyRows and the correlations into one list, from which
 * FilterKeyRows copies the rows that KeyRowPasses accepts, in their order. KeyExplanation takes
 * typed values from the design and requested figures from the key, so the two arguments must
 * belong together. Variables, factors and cells are numbered from 1, while the key's vectors of
 * cells and variables start at 0.
 */
#include "truth/key_table.h"

#include <algorithm>

#include "design/design_names.h"
#include "numeric/number_text.h"

namespace vorn {
namespace {

// A typed value as the grids show it; the window's figures always use a point.
std::string Typed(double x) { return GeneralNumberText(x, '.'); }

// A figure with the Key table's four decimals.
std::string Figure(double x) { return FileNumber(x, 4); }

std::string ScoreName(int v) { return "score" + std::to_string(v); }

}  // namespace

std::vector<KeyTableRow> KeyTableRows(const AnswerKey& key, int total_cases) {
    std::vector<KeyTableRow> rows;
    // Each row is moved out of the list KeyRows returns. The 0 for variable2 matters to
    // KeyRowPasses: it can't equal a variable filter above 0.
    for (KeyRow& row : KeyRows(key))
        rows.push_back({std::move(row), 0});
    for (const CorrelationKey& pair : key.correlations) {
        // These stay empty for a pair without a sample, so its row carries no sampling mean or
        // standard error instead of a misleading zero.
        std::optional<double> sample_mean;
        std::optional<double> se;
        if (pair.sample) {
            sample_mean = pair.sample->mean;
            se = pair.sample->se;
        }
        rows.push_back({{"r", 0, pair.first, pair.population, pair.expected, pair.achieved,
                         CorrelationBeyondTwoSe(pair, total_cases), sample_mean, se},
                        pair.second});
    }
    return rows;
}

std::string KeyCellLevels(const DesignState& design, const AnswerKey& key, int cell) {
    // Cell 0 needs the first test: it would pass the second and then index the cells at -1. A
    // number past the last cell also reads "pooled".
    if (cell < 1 || static_cast<std::size_t>(cell) > key.cells.size())
        return "pooled";
    std::string text;
    for (int f = 1; f <= design.NumFactors; ++f) {
        if (f > 1)
            text += ' ';
        text += KeyFactorName(design, f) + "=" +
                LevelText(design, f, key.cells[static_cast<std::size_t>(cell - 1)].levels[static_cast<std::size_t>(f)]);
    }
    return text;
}

bool KeyRowPasses(const KeyTableRow& row, const KeyFilter& filter) {
    const KeyRow& r = row.figures;
    if (filter.cell >= 0 && r.cell != filter.cell)
        return false;
    // A pair passes through either of its variables: with the filter at 3, the pair (1, 3) passes
    // by variable2 and the pair (3, 4) by variable.
    if (filter.variable > 0 && r.variable != filter.variable && row.variable2 != filter.variable)
        return false;
    return filter.statistic.empty() || r.statistic == filter.statistic;
}

std::vector<KeyTableRow> FilterKeyRows(const std::vector<KeyTableRow>& rows, const KeyFilter& filter) {
    std::vector<KeyTableRow> passed;
    std::copy_if(rows.begin(), rows.end(), std::back_inserter(passed),
                 [&filter](const KeyTableRow& row) { return KeyRowPasses(row, filter); });
    return passed;
}

std::string ExpectedScopeNote() {
    return "Rounding to each variable's decimals is included: the figures are those of the file as written.";
}

std::vector<std::string> KeyExplanation(const DesignState& design, const AnswerKey& key) {
    const int nv = design.NumVars;
    const VarParamsTable& params = design.VarParams;
    const auto unreliable = [&params](int v) { return params.Reliability[v] < 1; };

    std::string requested =
        "Requested: what the design states for the observed scores, which carry the measurement "
        "error that a reliability below 1 adds; a mean is the cell's mean as typed. ";
    int v = 1;
    // The search stops at nv without testing it, so the test is repeated below. Reliabilities 1,
    // 1, 0.8 give v = 3; with 1, 1, 1 it also stops at 3, and v goes back to 1.
    while (v < nv && !unreliable(v))
        ++v;
    if (!unreliable(v))
        v = 1;
    const std::string sd_typed = Typed(params.PopSD[v]);
    const std::string rel_v = Typed(params.Reliability[v]);
    requested += ScoreName(v) + "'s SD was typed as " + sd_typed + " with reliability " + rel_v;
    // The SD is read from the first cell. A key with no cells, or too few variables, just drops
    // this clause and the sentence ends after the reliability. An SD typed as 10 with reliability
    // 0.64 gives 10 / 0.8 = 12.5.
    if (!key.cells.empty() && static_cast<std::size_t>(v) <= key.cells.front().variables.size()) {
        const double sd = key.cells.front().variables[static_cast<std::size_t>(v - 1)].population_sd;
        requested += unreliable(v) ? ", so its SD requested is " + sd_typed + " / sqrt(" + rel_v + ") = " + Figure(sd)
                                   : ", so its SD requested is " + sd_typed + " as typed";
    }
    requested += ".";

    const auto pair = std::find_if(key.correlations.begin(), key.correlations.end(), [&](const CorrelationKey& p) {
        return unreliable(p.first) || unreliable(p.second);
    });
    // Null only when the key has no correlations; the paragraph then ends with the SD sentence.
    const CorrelationKey* shown = pair != key.correlations.end() ? &*pair
                                  : key.correlations.empty()     ? nullptr
                                                                 : &key.correlations.front();
    if (shown != nullptr) {
        // The matrix is read at row second, column first. A typed 0.5 with reliabilities 0.64 and
        // 1 reads 0.5 * sqrt(0.64 * 1) = 0.4, but the result printed is the key's population
        // figure, not a product worked out here.
        const std::string r_typed = Typed(design.GenCorrMatrix[shown->second][shown->first]);
        const std::string rel_1 = Typed(params.Reliability[shown->first]);
        const std::string rel_2 = Typed(params.Reliability[shown->second]);
        requested += " The correlation of " + ScoreName(shown->first) + " and " + ScoreName(shown->second) +
                     " was typed as " + r_typed + "; with reliabilities " + rel_1 + " and " + rel_2 +
                     " its requested figure is " + r_typed + " * sqrt(" + rel_1 + " * " + rel_2 +
                     ") = " + Figure(shown->population) + ".";
    }

    return {requested,
            "Expected: what the generator produces in the population. A score beyond the lowest or highest score "
            "is set to that limit, which moves the mean, shrinks the SD and puts a share of the cases at the limit; "
            "a correlation matrix the generator cannot reproduce gives the correlations it can. " +
                ExpectedScopeNote(),
            "Observed: what the data file holds (SD with N - 1), a sample that scatters around the expected figure. "
            "Shaded rows differ by more than two standard errors from what the statistic averages in data sets of "
            "this size (an SD: c4(n) times Expected; a correlation: its Olkin-Pratt expectation); the tooltip gives "
            "both."};
}

}  // namespace vorn
