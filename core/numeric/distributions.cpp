#include "numeric/distributions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace vorn {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Lentz's guard against a zero denominator in the continued fraction.
constexpr double kTiny = 1e-300;

// log Gamma(x) for x > 0 by Lanczos' series (g = 607/128, 15 terms, Godfrey's
// coefficients), within about 1e-15 relative; below 0.5 through the reflection
// Gamma(x) Gamma(1 - x) = pi / sin(pi x). Kept here instead of std::lgamma, which
// writes the global signgam and so is not safe in the batch's threads.
double LogGamma(double x) {
    static constexpr std::array<double, 15> kLanczos{
        0.99999999999999709182,   57.156235665862923517,     -59.597960355475491248,   14.136097974741747174,
        -0.49191381609762019978,  .33994649984811888699e-4,  .46523628927048575665e-4, -.98374475304879564677e-4,
        .15808870322491248884e-3, -.21026444172410488319e-3, .21743961811521264320e-3, -.16431810653676389022e-3,
        .84418223983852743293e-4, -.26190838401581408670e-4, .36899182659531622704e-5};
    constexpr double kG = 607.0 / 128.0;
    constexpr double kPi = 3.14159265358979323846;
    if (x < 0.5)
        return std::log(kPi / std::sin(kPi * x)) - LogGamma(1.0 - x);
    const double z = x - 1.0;
    double sum = kLanczos[0];
    for (std::size_t i = 1; i < kLanczos.size(); ++i)
        sum += kLanczos[i] / (z + static_cast<double>(i));
    const double t = z + kG + 0.5;
    return 0.91893853320467274178 + (z + 0.5) * std::log(t) - t + std::log(sum);
}

// log Gamma(x) - ((x - 1/2) log x - x + log sqrt(2 pi)) for x >= 10, Stirling's series to
// the x^-9 term (the next is below 2e-14 there).
double StirlingCorrection(double x) {
    const double r = 1.0 / (x * x);
    return (1.0 / 12 - r * (1.0 / 360 - r * (1.0 / 1260 - r * (1.0 / 1680 - r / 1188)))) / x;
}

// log B(a, b). For large arguments the log Gammas are large and nearly cancel, so the
// Stirling forms are combined first, keeping the difference's digits.
double LogBeta(double a, double b) {
    constexpr double kLogRootTwoPi = 0.91893853320467274178;
    const double p = std::min(a, b);
    const double q = std::max(a, b);
    if (p >= 10) {
        const double correction = StirlingCorrection(p) + StirlingCorrection(q) - StirlingCorrection(p + q);
        return -0.5 * std::log(q) + kLogRootTwoPi + correction + (p - 0.5) * std::log(p / (p + q)) +
               q * std::log1p(-p / (p + q));
    }
    if (q >= 10) {
        const double correction = StirlingCorrection(q) - StirlingCorrection(p + q);
        return LogGamma(p) + correction + p - p * std::log(p + q) + (q - 0.5) * std::log1p(-p / (p + q));
    }
    return LogGamma(a) + LogGamma(b) - LogGamma(a + b);
}

// The continued fraction of I_x(a, b) (modified Lentz), which converges fast for
// x < (a + 1) / (a + b + 2); it is the part after the prefactor x^a (1 - x)^b / (a B(a, b)).
double BetaFraction(double x, double a, double b) {
    constexpr double kEpsilon = 1e-16;
    constexpr int kMaxTerms = 100000;
    const double qab = a + b;
    const double qap = a + 1.0;
    const double qam = a - 1.0;
    const auto away_from_zero = [](double y) { return std::fabs(y) < kTiny ? kTiny : y; };
    double c = 1.0;
    double d = 1.0 / away_from_zero(1.0 - qab * x / qap);
    double h = d;
    // One Lentz step with the partial numerator aa; returns the factor h took.
    const auto step = [&](double aa) {
        d = 1.0 / away_from_zero(1.0 + aa * d);
        c = away_from_zero(1.0 + aa / c);
        h *= d * c;
        return d * c;
    };
    for (int m = 1; m <= kMaxTerms; ++m) {
        const double m2 = 2.0 * m;
        step(m * (b - m) * x / ((qam + m2) * (a + m2)));
        if (std::fabs(step(-(a + m) * (qab + m) * x / ((a + m2) * (qap + m2))) - 1.0) < kEpsilon)
            break;
    }
    return h;
}

// I_x(a, b) and 1 - I_x(a, b), the smaller of the two computed directly so that a
// tail keeps its relative accuracy.
struct BetaTails {
    double lower = 0;
    double upper = 0;
};
BetaTails BetaBoth(double x, double a, double b) {
    if (!(a > 0) || !(b > 0) || !(x >= 0) || !(x <= 1))
        return {kNaN, kNaN};
    if (x == 0)
        return {0.0, 1.0};
    if (x == 1)
        return {1.0, 0.0};
    const double log_front = a * std::log(x) + b * std::log1p(-x) - LogBeta(a, b);
    if (x < (a + 1.0) / (a + b + 2.0)) {
        const double lower = std::exp(log_front) * BetaFraction(x, a, b) / a;
        return {lower, 1.0 - lower};
    }
    const double upper = std::exp(log_front) * BetaFraction(1.0 - x, b, a) / b;
    return {1.0 - upper, upper};
}

bool PositiveDf(double df1, double df2) { return df1 > 0 && df2 > 0 && std::isfinite(df1) && std::isfinite(df2); }

}  // namespace

double RegularizedBeta(double x, double a, double b) { return BetaBoth(x, a, b).lower; }

namespace {

// P(F <= f) and P(F > f): P(F > f) = I_y(df2 / 2, df1 / 2) at y = df2 / (df2 + df1 f).
BetaTails FTails(double f, double df1, double df2) {
    if (!PositiveDf(df1, df2) || std::isnan(f))
        return {kNaN, kNaN};
    if (f <= 0)
        return {0.0, 1.0};
    const BetaTails tails = BetaBoth(df2 / (df2 + df1 * f), df2 / 2, df1 / 2);
    return {tails.upper, tails.lower};
}

}  // namespace

double FDistribution(double f, double df1, double df2) { return FTails(f, df1, df2).lower; }

double FUpperTail(double f, double df1, double df2) { return FTails(f, df1, df2).upper; }

double FCriticalValue(double alpha, double df1, double df2) {
    if (!PositiveDf(df1, df2) || !(alpha > 0) || !(alpha < 1))
        return kNaN;
    // P(F > f) = I_y(df2 / 2, df1 / 2) rises with y = df2 / (df2 + df1 f): bisect on y
    // until the interval cannot shrink.
    double low = 0.0;
    double high = 1.0;
    for (int i = 0; i < 2000; ++i) {
        const double middle = 0.5 * (low + high);
        if (!(middle > low && middle < high))
            break;
        if (BetaBoth(middle, df2 / 2, df1 / 2).lower < alpha)
            low = middle;
        else
            high = middle;
    }
    const double y = 0.5 * (low + high);
    return (df2 / y - df2) / df1;
}

double TTwoSided(double t, double df) {
    if (!(df > 0) || std::isnan(t))
        return kNaN;
    if (std::isinf(t))
        return 0.0;
    return BetaBoth(df / (df + t * t), df / 2, 0.5).lower;
}

double NoncentralFDistribution(double f, double df1, double df2, double lambda) {
    if (!PositiveDf(df1, df2) || std::isnan(f) || !(lambda >= 0) || !std::isfinite(lambda))
        return kNaN;
    if (f <= 0)
        return 0.0;
    if (lambda == 0)
        return FDistribution(f, df1, df2);
    if (std::isinf(f))
        return 1.0;
    const double x = df1 * f / (df1 * f + df2);
    const double a = df1 / 2;
    const double b = df2 / 2;
    const double mu = lambda / 2;
    // Term j: the Poisson weight p_j = e^-mu mu^j / j! times I_x(a + j, b). Both come
    // from j's neighbour by recurrences: I_x(a + j, b) - I_x(a + j + 1, b) = t_j with
    // t_j = x^(a + j) (1 - x)^b / ((a + j) B(a + j, b)), and t_(j+1) = t_j x (a + b + j) / (a + j + 1).
    const double mode = std::floor(mu);
    const double mode_weight = std::exp(-mu + mode * std::log(mu) - LogGamma(mode + 1));
    const BetaTails mode_beta = BetaBoth(x, a + mode, b);
    const double mode_step =
        std::exp((a + mode) * std::log(x) + b * std::log1p(-x) - LogBeta(a + mode, b)) / (a + mode);

    double sum = mode_weight * mode_beta.lower;

    // Upward from the mode: the Poisson mass above term j is below
    // p_j r / (1 - r) with r = mu / (j + 2) < 1, each remaining I below the current one.
    double weight = mode_weight;
    double beta = mode_beta.lower;
    double step = mode_step;
    for (double j = mode; beta > 0; ++j) {
        beta -= step;
        step *= x * (a + b + j) / (a + j + 1);
        weight *= mu / (j + 1);
        if (beta <= 0)
            break;
        sum += weight * beta;
        const double ratio = mu / (j + 2);
        if (ratio < 1 && beta * weight * ratio / (1 - ratio) < kNoncentralFError)
            break;
    }

    // Downward to j = 0: the mass below term j is below p_j r / (1 - r) with r = j / mu.
    weight = mode_weight;
    beta = mode_beta.lower;
    step = mode_step;
    for (double j = mode; j > 0; --j) {
        step *= (a + j) / (x * (a + b + j - 1));
        beta += step;
        weight *= j / mu;
        sum += weight * std::min(beta, 1.0);
        const double ratio = (j - 1) / mu;
        if (weight * ratio / (1 - ratio) < kNoncentralFError)
            break;
    }
    return std::min(std::max(sum, 0.0), 1.0);
}

double FTestPower(double alpha, double df1, double df2, double lambda) {
    return 1.0 - NoncentralFDistribution(FCriticalValue(alpha, df1, df2), df1, df2, lambda);
}

}  // namespace vorn
