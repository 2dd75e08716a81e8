#pragma once

#include <array>
#include <iosfwd>
#include <optional>
#include <vector>

#include "design/design_state.h"
#include "truth/anova.h"
#include "truth/effects.h"
#include "truth/population_model.h"
#include "truth/repeated_measures.h"
#include "truth/sample_figures.h"

namespace vorn {

// The answer key of one generated data set, so a teacher can mark an exercise on it.
// Each figure comes three times: requested (what the design states), expected (what
// the population model says the data file holds: censoring, a correlation matrix the
// factor cannot reproduce and the rounding to Decimals included) and achieved (what the
// data file holds).
//
// Achieved figures are computed from the scores as the data file writes them (rounded
// to the variable's Decimals), since those are the numbers a student analyses. So are
// the shares at the limits: a written score counts as at a limit when it equals the
// limit as the data file writes it, so a drawn score that rounds onto a floor of 0
// counts as at the floor, as it does for a student counting the file's zeros.

// Variable v in one cell.
struct CellVariableKey {
    double population_mean = 0;  // requested: the cell's mean of v
    double population_sd = 0;    // requested: PopSD / sqrt(Reliability)
    double expected_mean = 0;
    double expected_sd = 0;
    // Expected shares at MinScore and MaxScore; nothing without such a limit.
    std::optional<double> expected_low;
    std::optional<double> expected_high;
    std::optional<double> achieved_mean;  // nothing in an empty cell
    std::optional<double> achieved_sd;    // N - 1 divisor; nothing below two cases
    // Shares 0..1 of the cell's scores at MinScore and MaxScore; nothing when the
    // variable has no such limit or the cell has no cases.
    std::optional<double> censored_low;
    std::optional<double> censored_high;

    // Over data sets of this design: the standard error of the cell's mean (the
    // expected SD / sqrt(n)), the mean and standard error of its SD (c4(n) times the
    // expected SD, for an uncensored variable only: PopulationModel::sample_sds), and the
    // standard errors of the shares at the limits, sqrt(p (1 - p) / n). The mean and
    // the shares average their expected figures. Nothing where no closed form holds
    // or the cell has too few cases (none for the mean and shares, one for the SD).
    std::optional<double> mean_se;
    std::optional<SampleMoments> sample_sd;
    std::optional<double> low_se;
    std::optional<double> high_se;
};

struct CellKey {
    std::array<Int32, kMaxFactors + 1> levels{};  // 1..NumFactors
    double requested_n = 0;                       // the cell's size as the design states it
    Int32 n = 0;                                  // cases generated in the cell
    std::vector<CellVariableKey> variables;       // variable v at [v - 1]
};

// One pair of variables, first < second.
struct CorrelationKey {
    int first = 0;
    int second = 0;
    // Requested: the correlation (GenCorrMatrix below the diagonal) times
    // sqrt(Reliability[first] * Reliability[second]).
    double population = 0;
    // The population model's pooled within-cell correlation of the censored scores.
    std::optional<double> expected;
    // Pooled within-cell correlation of the data file's scores: cross-products of the
    // deviations from each cell's own mean, summed over the cells. Nothing when a
    // variable does not vary within the cells.
    std::optional<double> achieved;
    // Its mean and standard error over data sets of this design (the Olkin-Pratt
    // expectation, PopulationModel::sample_correlations); nothing for a censored pair.
    std::optional<SampleMoments> sample;
};

struct AnswerKey {
    std::vector<CellKey> cells;                // cell c at [c - 1]
    std::vector<CorrelationKey> correlations;  // (1,2), (1,3), ..., (1,n), (2,3), ...
    // The tests, when ComputeAnswerKey is given the population effects: those, and the
    // observed tests of the data file's scores (ComputeObservedTests of TestSums(key),
    // with the effects' criterion).
    std::optional<PopulationEffects> effects;
    std::optional<ObservedTests> tests;
    // With the tests of a design with declared within factors (the effects' repeated
    // figures): the repeated-measures ANOVA of the data file's scores
    // (ComputeObservedRepeatedTests of TestSums(key)).
    std::optional<ObservedRepeatedTests> repeated_tests;
};

// Reads the design and rows 1..TotalCases of GeneratedData as the last run left them.
// `model` is ComputePopulationModel(design), which does not change from one seed to
// the next; the overload without it computes it (and throws as it does).
[[nodiscard]] AnswerKey ComputeAnswerKey(const DesignState& design, const PopulationModel& model);
[[nodiscard]] AnswerKey ComputeAnswerKey(const DesignState& design);
// With the tests: `effects` is ComputePopulationEffects(design, model, criterion), which
// also stays the same from one seed to the next. The overload of the design alone
// computes them with the last variable as the criterion.
[[nodiscard]] AnswerKey ComputeAnswerKey(const DesignState& design, const PopulationModel& model,
                                         const PopulationEffects& effects);

// What the observed tests read, from the key's achieved figures: each cell's n and
// means, and the pooled within-cell cross-products (each cell's SD squared times N - 1
// on the diagonal, the pooled correlation times the two roots off it).
[[nodiscard]] WithinCellSums TestSums(const AnswerKey& key);

// The answer key as plain text for printing: a heading with the title, data file, seed
// and size, one table per cell, then the correlations; with the tests, then the
// population effects and power, the observed ANOVA tables and the regression, each test
// that cannot be made named with the reason; with declared within factors, then the
// repeated-measures ANOVA: the variables' within cells, its population effects, power
// and epsilons, and its observed tests with their corrections. An expected figure that differs
// from the requested one (beyond 1e-9 relative) is marked with "*". Lines end with CR
// LF like the program's other files; every fixed text is ASCII.
void WriteAnswerKey(std::ostream& out, const DesignState& design, const AnswerKey& key);

// The answer key in long form for analysis, one figure per line, lines ending LF:
//   statistic,cell,level1,level2,level3,variable,variable2,requested,expected,observed
// statistic n, mean, sd, share_at_min, share_at_max (only for a variable with that
// limit) per cell and variable (n per cell), then r per pair with blank cell and levels;
// after each figure its values over data sets of the design, in the expected column
// alone: mean_se after mean; sd_sample_mean and sd_se after sd; share_at_min_se and
// share_at_max_se after the shares; r_sample_mean and r_se after r (blank where no
// closed form holds);
// levels blank beyond NumFactors; variables named as the data file's header names them
// (score1, ...); requested blank for shares; a figure that does not exist blank. With
// the tests, then per variable and testable effect (the effect, "F1" or "F1:F2", in
// variable2): effect_df1, effect_df2, lambda, f, partial_eta_sq, power_05, power_01
// (population in expected; the dfs and partial_eta_sq also observed), F, p, ss
// (observed), and ss and effect_df2 of "Residual"; then the regression of the criterion
// (variable) on each predictor (variable2): beta, b (population and observed), se, t,
// p (observed), and r_squared (both) and adjusted_r_squared (observed) with variable2
// blank. A test that cannot be made has no rows. With declared within factors, then
// the repeated-measures ANOVA per effect (RepeatedEffects' order; the effect, "W1" or
// "F1:W1", in variable2, the variable blank): effect_df1, effect_df2, lambda, f,
// partial_eta_sq, power_05, power_01 as above, for a within effect epsilon_gg
// (population epsilon in expected, Greenhouse-Geisser's in observed), epsilon_hf
// (observed), power_gg_05 and power_gg_01 (expected), then F, p, p_gg and p_hf (within
// effects), ss and error_ss (observed).
// Numbers as C's %.10g, whatever the locale.
void WriteAnswerKeyCsv(std::ostream& out, const DesignState& design, const AnswerKey& key);

// A score as the data file holds it, read back: the double that the data file's text
// of `score` with `decimals` decimals (FileNumber) parses to.
[[nodiscard]] double WrittenScore(double score, int decimals);

// A finite number as the CSV writes it: C's printf("%.10g") in the C locale.
[[nodiscard]] std::string CsvNumber(double x);

// ComputeAnswerKey and WriteAnswerKey in one.
void WriteAnswerKey(std::ostream& out, const DesignState& design);

}  // namespace vorn
