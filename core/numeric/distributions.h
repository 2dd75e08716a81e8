#pragma once

namespace vorn {

// Distribution functions for the answer key's tests, in plain doubles. They are
// accurate to about 1e-13 relative where the result is not tiny, which the key's ten
// significant digits need; they are not part of the figures that must come out the
// same bit for bit on every machine (the generated scores are).
//
// Arguments outside a function's domain (a degree of freedom that is not positive, a
// probability outside 0..1) are a broken contract: the result is then NaN.

// The regularized incomplete beta function I_x(a, b), a, b > 0, x in 0..1.
[[nodiscard]] double RegularizedBeta(double x, double a, double b);

// P(F <= f) for F with df1 and df2 degrees of freedom; 0 for f <= 0.
[[nodiscard]] double FDistribution(double f, double df1, double df2);

// P(F > f), computed directly so that a small upper tail keeps its digits.
[[nodiscard]] double FUpperTail(double f, double df1, double df2);

// The f with P(F > f) = alpha, 0 < alpha < 1.
[[nodiscard]] double FCriticalValue(double alpha, double df1, double df2);

// P(|T| >= |t|) for T with df degrees of freedom.
[[nodiscard]] double TTwoSided(double t, double df);

// P(F' <= f) for the noncentral F with df1, df2 and noncentrality lambda >= 0, as R's
// pf(f, df1, df2, ncp = lambda): the Poisson(lambda / 2) mixture of I_x(df1 / 2 + j,
// df2 / 2) at x = df1 f / (df1 f + df2), summed outward from the Poisson mode. The
// terms I_x(df1 / 2 + j, df2 / 2) fall as j grows, so the part left beyond the last
// term J is at most I_x(df1 / 2 + J + 1, df2 / 2) times the Poisson mass above J; the
// sum stops when that bound, and the mass below the lowest term taken, are below
// kNoncentralFError.
inline constexpr double kNoncentralFError = 1e-14;
[[nodiscard]] double NoncentralFDistribution(double f, double df1, double df2, double lambda);

// The power of the F test at level alpha against noncentrality lambda:
// P(F' > FCriticalValue(alpha, df1, df2)).
[[nodiscard]] double FTestPower(double alpha, double df1, double df2, double lambda);

}  // namespace vorn
