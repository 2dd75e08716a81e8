#pragma once

#include <optional>
#include <string>
#include <vector>

#include "design/design_state.h"
#include "truth/sample_figures.h"

namespace vorn {

// What the generator produces for the current design in the population, computed from
// the same scales and the same Cholesky factor L that GenerateData uses, so that a
// correlation matrix the factorisation cannot reproduce, or a score censored at a
// limit, is stated as the data will have it, and for the scores as the data file
// writes them, rounded to Decimals (written_scores.h).
//
// Within a cell, variable v's observed score before censoring is normal with the
// cell's mean and variance TrueSD[v]^2 (L L')[v][v] + ErrorSD[v]^2; two variables
// covary by TrueSD[v] TrueSD[w] (L L')[v][w]. Censoring then works as the generator
// does it: a score below MinScore becomes MinScore, after which a score above MaxScore
// becomes MaxScore (so with MinScore above MaxScore every score is MaxScore).

// Mean, SD and the shares at the two limits of X ~ N(mean, sd^2) after that
// censoring; a limit is nothing when the variable has none.
struct CensoredMoments {
    double mean = 0;
    double sd = 0;
    double share_at_min = 0;  // P(score = MinScore); 0 without a lower limit
    double share_at_max = 0;  // P(score = MaxScore); 0 without an upper limit
};
[[nodiscard]] CensoredMoments CensoredNormalMoments(double mean, double sd, std::optional<double> min_score,
                                                    std::optional<double> max_score);

// Covariance of the censored scores of two variables whose uncensored scores are
// bivariate normal with these means, SDs and correlation `rho` (-1..1). Exact when
// neither is censored; otherwise a Hermite (Mehler) series, stopped by a bound on its
// remainder, or, where the series converges too slowly (|rho| near 1), adaptive
// Gauss-Kronrod quadrature of E[(c1(X) - m1)(E[c2(Y) | X] - m2)] over X with the
// closed-form censored mean of Y given X. Absolute error below 1e-10 sd1 sd2, sd1 and
// sd2 the censored SDs.
struct CensoredVariable {
    double mean = 0;
    double sd = 0;  // before censoring
    std::optional<double> min_score;
    std::optional<double> max_score;
};
[[nodiscard]] double CensoredCovariance(const CensoredVariable& x, const CensoredVariable& y, double rho);

// The same by quadrature alone (for checking the series).
[[nodiscard]] double CensoredCovarianceByQuadrature(const CensoredVariable& x, const CensoredVariable& y, double rho);

struct PopulationModel {
    int num_vars = 0;
    // (L L') [v][w] and the covariance of the true scores it gives, TrueSD[v] TrueSD[w]
    // (L L')[v][w], both at [(v - 1) * num_vars + (w - 1)]. (L L') equals GenCorrMatrix
    // when that is positive semi-definite.
    std::vector<double> factor_product;
    std::vector<double> true_covariance;
    // The correlations of the true scores the generator produces, (L L') scaled to a
    // unit diagonal; 0 for a variable whose row of L is zero.
    [[nodiscard]] double GeneratedCorrelation(int v, int w) const;

    // The SD of variable v's observed score within a cell before censoring, at [v - 1].
    std::vector<double> uncensored_sd;

    // Cell c (1..NumCells) at [c - 1], variable v at [v - 1]: the observed scores
    // after censoring, as written (WrittenNormalMoments).
    std::vector<std::vector<CensoredMoments>> cells;

    // Pairs (1,2), (1,3), ..., (1,n), (2,3), ...: the pooled within-cell correlation of
    // the observed, censored scores as written, each cell's covariance and variances
    // weighted by CellN - 1 as the answer key pools the data. Nothing when no cell has
    // two cases or a variable cannot vary. The covariances take the written scores'
    // Hermite coefficients (PrepareWrittenSeries); a pair correlated beyond .9 within
    // the cells whose two variables are both censored or coarsely rounded, where that
    // series converges too slowly, takes adaptive quadrature over one variable of the
    // written scores' product with the other's conditional written mean
    // (WrittenQuadratureCovariance). Absolute error below 1e-10 sd1 sd2 either way.
    std::vector<std::optional<double>> pooled_correlations;

    // What the statistics average over data sets of the design's cell sizes, and their
    // standard deviations over data sets, where a closed form holds: the SD of a
    // variable in a cell ([c - 1][v - 1]; c4(n) times the expected SD, for a variable
    // that no limit censors in that cell and a cell of two cases or more), and the
    // pooled correlation of each pair (in pooled_correlations' order; the Olkin-Pratt
    // expectation at the expected correlation with n = the pooled degrees of freedom
    // + 1, for a pair that no limit censors in any cell). Nothing elsewhere.
    std::vector<std::vector<std::optional<SampleMoments>>> sample_sds;
    std::vector<std::optional<SampleMoments>> sample_correlations;
};

// Throws FloatingFault as GenerateData does on a reliability outside (0, 1] or a
// matrix entry that overflows the factorisation.
[[nodiscard]] PopulationModel ComputePopulationModel(const DesignState& design);

// The pairs whose generated correlation (of true scores, from L L') misses the one in
// GenCorrMatrix below the diagonal by more than 1e-9, each as "Var01 with Var03:
// requested 0.9000, generated 0.2000"; empty when the generator reproduces every
// correlation, as it does for a positive semi-definite matrix. Reads only the matrix.
[[nodiscard]] std::vector<std::string> InexactCorrelationLines(const DesignState& design);

// The smallest eigenvalue of GenCorrMatrix over 1..NumVars, its lower triangle taken
// as the symmetric matrix the generator factors (cyclic Jacobi rotations).
[[nodiscard]] double SmallestEigenvalue(const DesignState& design);

}  // namespace vorn
