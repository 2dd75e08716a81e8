#pragma once

#include <optional>

namespace vorn {

// What a statistic averages over data sets of a given size, and how far it strays
// from one data set to the next, for normal scores. The population figures of the
// answer key are the limits of these for large samples: the SD of a cell of 20 averages
// 1.3% below its population SD, and a correlation of .3 from 20 pairs about 2% below .3.

// c4(n) = sqrt(2 / (n - 1)) Gamma(n / 2) / Gamma((n - 1) / 2): the mean of the sample SD
// (divisor n - 1) of n normal scores is c4(n) sigma, and its standard deviation
// sigma sqrt(1 - c4(n)^2). n >= 2.
[[nodiscard]] double C4(int n);

struct SampleMoments {
    double mean = 0;  // of the statistic over data sets
    double se = 0;    // its standard deviation over data sets
};

// The sample SD of n normal scores of SD sigma; nothing below two scores.
[[nodiscard]] std::optional<SampleMoments> SampleSd(double sigma, int n);

// The sample correlation r of n pairs from a bivariate normal population correlated
// rho (-1..1), by the exact expectations of Hotelling (1953), in the form Olkin and
// Pratt (1958) give:
//   E[r]   = rho c4(n)^2 2F1(1/2, 1/2; (n + 1) / 2; rho^2)
//   E[r^2] = 1 - (n - 2) / (n - 1) (1 - rho^2) 2F1(1, 1; (n + 1) / 2; rho^2)
// and se = sqrt(E[r^2] - E[r]^2). A correlation pooled within cells with d degrees of
// freedom in all (the sum of each cell's size less one) has the distribution of one
// from n = d + 1 pairs when the cells share their covariance matrix. Nothing below
// three pairs, or where the series would need more than a million terms
// (|rho| within 1e-6 of 1 but not 1).
[[nodiscard]] std::optional<SampleMoments> SampleCorrelation(double rho, int n);

}  // namespace vorn
