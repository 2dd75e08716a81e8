/*
 * Computes display figures from generated scores, population model and answer key: key rows with
 * their two-standard-error flags, expected curves and limit shares, regression lines and
 * correlations. Scores are read from GeneratedData through CellScores, which finds a cell's rows
 * from the sizes of the cells before it. Cells and variables are numbered from 1 while the key's
 * and the model's vectors start at 0, so indices shift by one between them. Where a function takes
 * a cell number, 0 pools the cells. The design, model and key are only read.
 */
#include "truth/results_figures.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vorn {
namespace {

std::size_t At(int index) { return static_cast<std::size_t>(index); }

// The first data row of cell c: cases are laid out cell by cell, CellN rows each.
int FirstRow(const DesignState& design, int cell) {
    // Rows count from 1, so sizes 5 and 3 put the first row of cell 3 at 1 + 5 + 3 = 9. A negative
    // size counts as 0 here and in CellScores; the two must agree or later cells would read their
    // neighbours' rows.
    int row = 1;
    for (int c = 1; c < cell; ++c)
        row += std::max<Int32>(design.CellN[c], 0);
    return row;
}

// A missing figure or a standard error of 0 gives false, so such a row is never flagged. The
// comparison is strict: with 10 expected and a standard error of .4, 10.8 is the edge and 10.9 is
// beyond it.
bool Beyond(const std::optional<double>& expected, const std::optional<double>& observed, double se) {
    return expected && observed && se > 0 && std::fabs(*observed - *expected) > 2 * se;
}

}  // namespace

std::vector<KeyRow> KeyRows(const AnswerKey& key) {
    std::vector<KeyRow> rows;
    // A row whose observed figure is compared with `centre` at standard error `se`.
    const auto add = [&rows](const char* statistic, int cell, int variable, const std::optional<double>& requested,
                             const std::optional<double>& expected, const std::optional<double>& observed,
                             const std::optional<double>& centre, const std::optional<double>& se) {
        // An empty centre falls back to the expected figure for the comparison, but the row stores
        // it empty, so a reader can tell which was used.
        rows.push_back({statistic, cell, variable, requested, expected, observed,
                        se && Beyond(centre ? centre : expected, observed, *se), centre, se});
    };
    for (std::size_t c = 0; c < key.cells.size(); ++c) {
        const CellKey& cell = key.cells[c];
        const int number = static_cast<int>(c) + 1;
        const double n = cell.n;
        // The size has no sampling error: the requested n doubles as the expected one, and the row
        // is never flagged.
        rows.push_back({"n", number, 0, cell.requested_n, cell.requested_n, n, false, std::nullopt, std::nullopt});
        for (std::size_t v = 0; v < cell.variables.size(); ++v) {
            const CellVariableKey& f = cell.variables[v];
            const int variable = static_cast<int>(v) + 1;
            add("mean", number, variable, f.population_mean, f.expected_mean, f.achieved_mean, f.expected_mean,
                f.mean_se);
            // Both stay empty for a cell of one case or none without a sample figure, which leaves
            // the SD unflagged. In the large-sample branch the centre alone stays empty; 51 cases
            // give a standard error of SD / sqrt(100), a tenth of the SD.
            std::optional<double> sd_centre;
            std::optional<double> sd_se;
            if (f.sample_sd) {
                sd_centre = f.sample_sd->mean;
                sd_se = f.sample_sd->se;
            } else if (n > 1) {
                sd_se = f.expected_sd / std::sqrt(2 * (n - 1));
            }
            add("sd", number, variable, f.population_sd, f.expected_sd, f.achieved_sd, sd_centre, sd_se);
            const auto share = [&](const char* name, const std::optional<double>& expected,
                                   const std::optional<double>& observed, const std::optional<double>& se) {
                // A share row appears as soon as either figure exists, so an observed share
                // without an expected one is still listed, unflagged.
                if (!expected && !observed)
                    return;
                add(name, number, variable, std::nullopt, expected, observed, expected, se);
            };
            share("share_at_min", f.expected_low, f.censored_low, f.low_se);
            share("share_at_max", f.expected_high, f.censored_high, f.high_se);
        }
    }
    return rows;
}

bool CorrelationBeyondTwoSe(const CorrelationKey& pair, int total_cases) {
    if (pair.sample)
        return Beyond(pair.sample->mean, pair.achieved, pair.sample->se);
    // One case or none would make the divisor below 0 or the root undefined.
    if (!pair.expected || total_cases < 2)
        return false;
    const double r = *pair.expected;
    // With r = .6 and 65 cases the standard error is .64 / 8 = .08, so an observed r below .44 or
    // above .76 is flagged. An expected r of 1 or -1 gives 0 and hence no flag.
    return Beyond(pair.expected, pair.achieved, (1 - r * r) / std::sqrt(total_cases - 1.0));
}

std::vector<double> CellScores(const DesignState& design, int variable, int cell) {
    std::vector<double> scores;
    // The factor columns come first in GeneratedData. CellTable has one more column before its
    // variables, hence the extra 1 in ExpectedDensity.
    const int column = design.NumFactors + variable;
    const int first_cell = cell == 0 ? 1 : cell;
    const int last_cell = cell == 0 ? design.NumCells() : cell;
    int row = FirstRow(design, first_cell);
    for (int c = first_cell; c <= last_cell; ++c) {
        const int n = std::max<Int32>(design.CellN[c], 0);
        for (int i = 0; i < n; ++i)
            scores.push_back(design.GeneratedData(row + i, column));
        row += n;
    }
    return scores;
}

double ExpectedDensity(const DesignState& design, const PopulationModel& model, int variable, int cell, double x) {
    // A variable the model has no SD for gets 0, which makes the density 0 below instead of
    // dividing by it.
    const double sd = At(variable - 1) < model.uncensored_sd.size() ? model.uncensored_sd[At(variable - 1)] : 0;
    const double min_score = design.VarParams.MinScore[variable];
    const double max_score = design.VarParams.MaxScore[variable];
    // The limits themselves are excluded: the scores piled up there are a share, not a density,
    // and come from ExpectedLimitShares.
    if (sd <= 0 || (!IsNoLimit(min_score) && x <= min_score) || (!IsNoLimit(max_score) && x >= max_score))
        return 0;
    const int first = cell == 0 ? 1 : cell;
    const int last = cell == 0 ? design.NumCells() : cell;
    double weighted = 0;
    double weight = 0;
    for (int c = first; c <= last; ++c) {
        // A single cell weighs 1 whatever its size, so an empty cell still has a curve. Pooled
        // cells of 10 and 30 cases weigh .25 and .75 after the division at the end.
        const double n = cell == 0 ? std::max<Int32>(design.CellN[c], 0) : 1;
        const double z = (x - design.CellTable[c][design.NumFactors + 1 + variable]) / sd;
        weighted += n * std::exp(-0.5 * z * z) / (sd * std::sqrt(2 * std::numbers::pi));
        weight += n;
    }
    return weight > 0 ? weighted / weight : 0;
}

ExpectedMasses ExpectedLimitShares(const DesignState& design, const PopulationModel& model, int variable, int cell) {
    ExpectedMasses masses;
    const int first = cell == 0 ? 1 : cell;
    const int last = cell == 0 ? design.NumCells() : cell;
    double weight = 0;
    // Stopping at the model's last cell keeps the index in range, and the weight then covers only
    // the cells that were added.
    for (int c = first; c <= last && At(c - 1) < model.cells.size(); ++c) {
        const double n = cell == 0 ? std::max<Int32>(design.CellN[c], 0) : 1;
        const CensoredMoments& m = model.cells[At(c - 1)][At(variable - 1)];
        masses.at_min += n * m.share_at_min;
        masses.at_max += n * m.share_at_max;
        weight += n;
    }
    if (weight > 0) {
        masses.at_min /= weight;
        masses.at_max /= weight;
    }
    return masses;
}

std::optional<RegressionLine> CellRegression(const DesignState& design, int x_variable, int y_variable, int cell) {
    // Both calls walk the same rows in the same order, so x[i] and y[i] belong to one case. Cell 0
    // fits one line to the pooled cases, around their overall means.
    const std::vector<double> x = CellScores(design, x_variable, cell);
    const std::vector<double> y = CellScores(design, y_variable, cell);
    if (x.size() < 2)
        return std::nullopt;
    double mx = 0;
    double my = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        mx += x[i];
        my += y[i];
    }
    mx /= static_cast<double>(x.size());
    my /= static_cast<double>(x.size());
    double sxx = 0;
    double sxy = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        sxx += (x[i] - mx) * (x[i] - mx);
        sxy += (x[i] - mx) * (y[i] - my);
    }
    // Written as a negation so that a NaN sum is turned away along with a constant x, before the
    // division by sxx.
    if (!(sxx > 0))
        return std::nullopt;
    RegressionLine line;
    line.cell = cell;
    // For x = 1, 2, 3 and y = 2, 4, 9 the means are 2 and 5, sxy is 7 and sxx 2, so the slope is
    // 3.5 and the intercept 5 - 7 = -2.
    line.slope = sxy / sxx;
    line.intercept = my - line.slope * mx;
    const auto [lo, hi] = std::minmax_element(x.begin(), x.end());
    line.x_from = *lo;
    line.x_to = *hi;
    return line;
}

std::optional<double> KeyCorrelation(const AnswerKey& key, int v, int w, bool observed) {
    if (v == w)
        return 1.0;
    // The look-up relies on the key holding each pair with the smaller number first: variables 5
    // and 2 are sought as 2 and 5. A pair not found gives nothing, as does one whose figure is
    // absent.
    const int first = std::min(v, w);
    const int second = std::max(v, w);
    for (const CorrelationKey& pair : key.correlations)
        if (pair.first == first && pair.second == second)
            return observed ? pair.achieved : pair.expected;
    return std::nullopt;
}

}  // namespace vorn
