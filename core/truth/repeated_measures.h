#pragma once

#include <optional>
#include <string>
#include <vector>

#include "design/design_state.h"
#include "truth/anova.h"
#include "truth/population_model.h"

namespace vorn {

// The univariate repeated-measures ANOVA of a design whose variables are the cells of
// declared within-subject factors (DesignExtensions::within, the last factor varying
// fastest), with the between-subjects factors of its cells beside them: the analysis
// of R's afex::aov_ez, or of car::Anova on the multivariate linear model
//   fit <- lm(Y ~ F1 * F2, contrasts = list(F1 = contr.sum, F2 = contr.sum))
// on the wide matrix Y of the variables, type III.
//
// Each test reads the variables through a matrix M of contrasts. A between effect reads
// the sum of the variables (M a column of ones, as afex and car take it; its F is that of
// the mean); its error is the within-cell sum of squares of that sum, with N - cells
// degrees of freedom. A within effect W of q degrees of freedom reads q orthonormal
// contrasts of the variables, the Kronecker product over the within factors of
// normalized Helmert contrasts for a factor in W and a normalized mean for one outside
// it; its interactions with a between effect B read the same. The hypothesis is B's
// type III hypothesis (TypeThreeHypothesis, sum-to-zero coding) on each contrast's cell
// means, or for W alone that the unweighted mean of the cell means is zero; its sum of
// squares is the sum over the q contrasts. The error of W and of every B x W is the
// pooled within-cell sum of squares of the contrasts, trace(M' E M), with q (N - cells)
// degrees of freedom: the within effect by subjects within cells. An orthonormal M
// makes none of this depend on the basis chosen.
//
// The corrections for a within effect follow from S = M' E M: Greenhouse and Geisser's
// epsilon trace(S)^2 / (q trace(S^2)), and Huynh and Feldt's ((n + 1) q GG - 2) /
// (q (n - q GG)) with n = N - cells, capped at 1. S has rank n at most, so GG <= n / q
// and n - q GG is never negative; where it is 0 (fewer cases than contrasts and S's
// eigenvalues all alike) the formula grows without bound, and the cap gives 1 there
// too. The corrected p values take both degrees of freedom times the epsilon. This is R's stats:::sphericity (which anova.mlm uses, with
// min(1, HF) in its p values), and the formula afex and car use.

// One effect of the repeated-measures ANOVA, named by its factors: the between factors
// as the between tests name them ("F1", "group"), the within factors by WithinEffectName
// ("within1", "time"), the between part first ("F1:within2", "group:time").
struct RepeatedEffect {
    std::string name;
    FactorialEffect between;  // factors empty for a within effect alone (the intercept)
    std::vector<int> within;  // 1..number of within factors, ascending; empty for a between effect
    int df = 0;               // between df times within df; 0 when a factor has one level
    int within_df = 1;        // q: the product of the within factors' levels - 1 (1 for a between effect)
};

// The effects in car's order: the between effects on the sum of the variables
// (FactorialEffects' order), then each within effect (within1, within2, within1:within2, ...) followed
// by its interactions with the between effects in that order.
[[nodiscard]] std::vector<RepeatedEffect> RepeatedEffects(const DesignState& design);

// Whether the design has declared within factors whose cells are its variables.
[[nodiscard]] bool HasRepeatedMeasures(const DesignState& design);

struct RepeatedTestRow {
    std::string effect;
    bool within = false;  // a within effect or an interaction with one: the corrections apply
    double ss = 0;
    int df = 0;
    double error_ss = 0;
    int error_df = 0;
    double f = 0;
    double p = 0;               // sphericity assumed
    double partial_eta_sq = 0;  // ss / (ss + error_ss)
    // Within effects only.
    std::optional<double> gg_epsilon;
    std::optional<double> hf_epsilon;  // capped at 1
    std::optional<double> p_gg;
    std::optional<double> p_hf;
};

struct ObservedRepeatedTests {
    std::vector<RepeatedTestRow> rows;  // the testable effects in RepeatedEffects' order
    std::vector<LeftOutTest> left_out;
};

// The tests of one data set from its cells' sizes and means and its pooled within-cell
// cross-products (TestSums of its key, or SumsOfCases). HasRepeatedMeasures(design) must
// hold.
[[nodiscard]] ObservedRepeatedTests ComputeObservedRepeatedTests(const DesignState& design, const WithinCellSums& sums);

// The population figures of one effect. lambda = trace(H) / sigma^2, H the effect's
// hypothesis matrix on the population cell means with the design's cell sizes and
// sigma^2 = trace(M' Sigma M) / q: with sphericity (M' Sigma M a multiple of the
// identity) the observed F is noncentral F with df1, df2 and lambda. Without it, Muller
// and Barton (1989) take the F as noncentral F with epsilon df1, epsilon df2 and
// epsilon lambda, epsilon Box's epsilon of M' Sigma M (the Greenhouse-Geisser formula on
// the population matrix); the power of the test that assumes sphericity is then that
// distribution's share beyond the uncorrected critical F, and the power of the
// Greenhouse-Geisser corrected test its share beyond the critical F of epsilon df1 and
// epsilon df2, which leaves out that the data estimate epsilon (in 4000 data sets of
// two groups of 5 and 7 over three variables with epsilon .74: .524 stated, .501
// found; sphericity assumed .587 stated, .574 found). Cohen's f = sqrt(lambda / (q N)),
// partial eta squared = lambda / (lambda + q N) (for a between effect as the between
// tests state them).
struct RepeatedPopulationRow {
    std::string effect;
    bool within = false;
    int df1 = 0;
    int df2 = 0;
    double lambda = 0;
    double f = 0;
    double partial_eta_sq = 0;
    double power_05 = 0;  // of the test that assumes sphericity
    double power_01 = 0;
    // Within effects only: epsilon, and the power of the Greenhouse-Geisser corrected test.
    std::optional<double> epsilon;
    std::optional<double> power_gg_05;
    std::optional<double> power_gg_01;
};

struct PopulationRepeatedEffects {
    // Some variable is censored at a limit: the means are the model's censored ones, the
    // covariance that of the uncensored scores, and the power approximate.
    bool approximate = false;
    std::vector<RepeatedPopulationRow> rows;
    std::vector<LeftOutTest> left_out;
};

// The population figures from the model's cell means and its within-cell covariance of
// the observed scores (true covariance plus error variance), with the cell sizes CellN.
// HasRepeatedMeasures(design) must hold.
[[nodiscard]] PopulationRepeatedEffects ComputePopulationRepeatedEffects(const DesignState& design,
                                                                         const PopulationModel& model);

}  // namespace vorn
