#include "truth/written_scores.h"

#include <cmath>
#include <limits>

#include "truth/answer_key.h"

namespace vorn {

namespace {

using Real = long double;

constexpr Real kReach = 13;  // SDs beyond which the normal mass is below 1e-38
constexpr Real kInfinity = std::numeric_limits<Real>::infinity();

Real NormalCdf(Real z) { return 0.5L * std::erfc(-z * 0.707106781186547524400844362104849039L); }
Real NormalDensity(Real z) {
    return std::isinf(z) ? 0.0L : 0.398942280401432677939946059934381868L * std::exp(-0.5L * z * z);
}
// P(lo < Z < hi) from the nearer tails, so that a thin slice far out keeps its digits.
Real Mass(Real lo, Real hi) {
    if (!(lo < hi))
        return 0;
    if (hi <= 0)
        return NormalCdf(hi) - NormalCdf(lo);
    if (lo >= 0)
        return NormalCdf(-lo) - NormalCdf(-hi);
    return 1 - NormalCdf(lo) - NormalCdf(-hi);
}
// x * f for an f that vanishes where x is infinite.
Real Product(Real x, Real f) { return std::isinf(x) ? 0.0L : x * f; }

// A value with its probability, summed about a reference point c.
struct Sums {
    Real c = 0;
    Real first = 0;   // sum of p (w - c)
    Real second = 0;  // sum of p (w - c)^2
    void Add(Real p, Real w) {
        first += p * (w - c);
        second += p * (w - c) * (w - c);
    }
};

// The written value just above (below) a limit: what a score a little inside it is
// written as, which differs from the limit's own written value only for a limit on a
// half (0.5 is written 1, a score just above it 1; -0.5 is written -1, just above it -0).
double WrittenInside(double limit, double towards, int decimals) {
    return WrittenScore(std::nextafter(limit, towards), decimals);
}

}  // namespace

CensoredMoments WrittenNormalMoments(double mean, double sd, std::optional<double> min_score,
                                     std::optional<double> max_score, int decimals) {
    const auto written = [decimals](double x) { return WrittenScore(x, decimals); };
    // A score that censoring leaves constant, as CensoredNormalMoments has it.
    std::optional<double> constant;
    if (min_score && max_score && *min_score >= *max_score)
        constant = *max_score;
    else if (sd == 0)
        constant = min_score && mean < *min_score ? *min_score : max_score && mean > *max_score ? *max_score : mean;
    if (constant) {
        CensoredMoments m;
        m.mean = written(*constant);
        m.share_at_min = min_score && written(*min_score) == m.mean ? 1 : 0;
        m.share_at_max = max_score && written(*max_score) == m.mean ? 1 : 0;
        return m;
    }

    Real h = 1;
    for (int d = 0; d < decimals; ++d)
        h /= 10;
    const Real s = sd;
    const Real mu = mean;
    const Real alpha = min_score ? (*min_score - mu) / s : -kInfinity;
    const Real beta = max_score ? (*max_score - mu) / s : kInfinity;
    // A limit more than kReach SDs out holds no mass the sums can see; its share is
    // still stated from the tail.
    const bool low = alpha > -kReach;
    const bool high = beta < kReach;
    const Real from = low ? static_cast<Real>(*min_score) : mu - kReach * s;
    const Real to = high ? static_cast<Real>(*max_score) : mu + kReach * s;
    const Real p_low = min_score ? NormalCdf(alpha) : 0;
    const Real p_high = max_score ? NormalCdf(-beta) : 0;
    const double w_low = min_score ? written(*min_score) : 0;
    const double w_high = max_score ? written(*max_score) : 0;
    // The written values of the first and last rounding cells inside the range.
    const double first = WrittenInside(static_cast<double>(from), HUGE_VAL, decimals);
    const double last = WrittenInside(static_cast<double>(to), -HUGE_VAL, decimals);
    const auto standard = [&](Real x) { return std::isinf(x) ? x : (x - mu) / s; };

    Sums sums;
    sums.c = written(mean);
    if (min_score)
        sums.Add(p_low, w_low);
    if (max_score)
        sums.Add(p_high, w_high);
    Real share_low = p_low;
    Real share_high = p_high;
    const Real delta = h / s;
    const Real cells = (to - from) / h;

    if (delta > kFineStep || cells < 4) {
        // Exact: every rounding cell between the limits, each carrying its written value
        // (k + j) h, the first and last cut at the limits.
        const Real k0 = std::round(static_cast<Real>(first) / h);
        for (long j = 0;; ++j) {
            const Real value = (k0 + j) * h;
            const Real lo = std::max(from, value - h / 2);
            const Real hi = std::min(to, value + h / 2);
            if (lo >= to)
                break;
            const Real p = Mass(standard(lo), standard(hi));
            const Real w = j == 0 ? static_cast<Real>(first) : hi >= to ? static_cast<Real>(last) : value;
            sums.Add(p, w);
            if (min_score && low && j == 0 && first == w_low)
                share_low += p;
            if (max_score && high && hi >= to && last == w_high)
                share_high += p;
        }
    } else {
        // The cells cut by a limit exactly; the whole cells between, [a, b], as the
        // integral of the normal plus the Euler-Maclaurin terms of the rounding:
        //   sum of (w - c) p = I1 - h^2 / 12 [f] + h^4 / 720 [f'']
        //   sum of (w - c)^2 p = I2 - h^2 / 12 ([2 x f] - P) + h^4 ([f'] / 120 + [x f''] / 360)
        // with x = w - c, f the normal density and [g] = g(b) - g(a).
        Real a = -kInfinity;
        Real b = kInfinity;
        if (low) {
            a = static_cast<Real>(first) + h / 2;
            const Real p = Mass(alpha, standard(a));
            sums.Add(p, first);
            if (first == w_low)
                share_low += p;
        }
        if (high) {
            b = static_cast<Real>(last) - h / 2;
            const Real p = Mass(standard(b), beta);
            sums.Add(p, last);
            if (last == w_high)
                share_high += p;
        }
        const Real za = standard(a);
        const Real zb = standard(b);
        const Real shift = mu - sums.c;  // the normal's mean about c
        const Real p = Mass(za, zb);
        const Real da = NormalDensity(za);
        const Real db = NormalDensity(zb);
        const Real i1 = shift * p + s * (da - db);
        const Real i2 =
            (shift * shift + s * s) * p + 2 * shift * s * (da - db) + s * s * (Product(za, da) - Product(zb, db));
        // The density and its derivatives at an end z (0 at an infinite one), each also
        // times x there.
        struct End {
            Real f = 0, f1 = 0, f2 = 0, xf = 0, xf2 = 0;
        };
        const auto end = [&](Real zz, Real d) {
            End e;
            if (std::isinf(zz))
                return e;
            const Real x = shift + s * zz;
            e.f = d / s;
            e.f1 = -zz * d / (s * s);
            e.f2 = (zz * zz - 1) * d / (s * s * s);
            e.xf = x * e.f;
            e.xf2 = x * e.f2;
            return e;
        };
        const End ea = end(za, da);
        const End eb = end(zb, db);
        const Real h2 = h * h;
        const Real h4 = h2 * h2;
        const Real d1 = -h2 / 12 * (eb.f - ea.f) + h4 / 720 * (eb.f2 - ea.f2);
        const Real d2 = -h2 / 12 * (2 * (eb.xf - ea.xf) - p) + h4 * ((eb.f1 - ea.f1) / 120 + (eb.xf2 - ea.xf2) / 360);
        sums.first += i1 + d1;
        sums.second += i2 + d2;
    }

    CensoredMoments m;
    m.mean = static_cast<double>(sums.c + sums.first);
    m.sd = static_cast<double>(std::sqrt(std::max<Real>(0, sums.second - sums.first * sums.first)));
    m.share_at_min = min_score ? static_cast<double>(share_low) : 0.0;
    m.share_at_max = max_score ? static_cast<double>(share_high) : 0.0;
    return m;
}

}  // namespace vorn
