#include "truth/population_model.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "design/var_label.h"
#include "generate/generator.h"
#include "numeric/number_text.h"
#include "truth/answer_key.h"
#include "truth/written_scores.h"

namespace vorn {

namespace {

using Real = long double;

constexpr Real kInvSqrt2 = 0.707106781186547524400844362104849039L;
constexpr Real kInvSqrt2Pi = 0.398942280401432677939946059934381868L;

// Standard normal distribution function and density; both 0 at an infinite argument
// where they vanish.
Real Phi(Real z) { return 0.5L * std::erfc(-z * kInvSqrt2); }
Real Density(Real z) { return std::isinf(z) ? 0.0L : kInvSqrt2Pi * std::exp(-0.5L * z * z); }

// P(alpha < Z < beta), alpha <= beta, without losing the small differences of two tails.
Real Between(Real alpha, Real beta) {
    if (beta <= 0)
        return Phi(beta) - Phi(alpha);
    if (alpha >= 0)
        return Phi(-alpha) - Phi(-beta);
    return 1.0L - Phi(alpha) - Phi(-beta);
}

// x * f where f vanishes at infinity: 0 for an infinite x.
Real Times(Real x, Real f) { return std::isinf(x) ? 0.0L : x * f; }

constexpr Real kInf = std::numeric_limits<Real>::infinity();

// The generator's censoring of one score.
double Censor(double x, const std::optional<double>& lo, const std::optional<double>& hi) {
    if (lo && x < *lo)
        x = *lo;
    if (hi && x > *hi)
        x = *hi;
    return x;
}

// A score that censoring leaves constant: no spread, or MinScore at or above MaxScore
// (below MinScore a score becomes MinScore and then MaxScore; above it, MaxScore).
std::optional<double> ConstantScore(const CensoredVariable& x) {
    if (x.min_score && x.max_score && *x.min_score >= *x.max_score)
        return *x.max_score;
    if (x.sd == 0)
        return Censor(x.mean, x.min_score, x.max_score);
    return std::nullopt;
}

// The censored score as mean + sd * Z clamped to [mean + sd * alpha, mean + sd * beta].
struct Standardised {
    Real alpha = -kInf;
    Real beta = kInf;
};

Standardised Limits(const CensoredVariable& x) {
    Standardised s;
    if (x.min_score)
        s.alpha = (static_cast<Real>(*x.min_score) - x.mean) / x.sd;
    if (x.max_score)
        s.beta = (static_cast<Real>(*x.max_score) - x.mean) / x.sd;
    return s;
}

// Mean and variance of the censored score minus the uncensored mean.
struct CentredMoments {
    Real mean = 0;
    Real variance = 0;
    Real share_low = 0;
    Real share_high = 0;
};

CentredMoments Moments(const CensoredVariable& x) {
    CentredMoments m;
    if (const std::optional<double> constant = ConstantScore(x)) {
        m.mean = static_cast<Real>(*constant) - x.mean;
        m.share_low = x.min_score && *constant == *x.min_score ? 1 : 0;
        m.share_high = x.max_score && *constant == *x.max_score ? 1 : 0;
        return m;
    }
    const Standardised s = Limits(x);
    const Real sd = x.sd;
    const Real a = s.alpha * sd;
    const Real b = s.beta * sd;
    const Real p_low = std::isinf(s.alpha) ? 0.0L : Phi(s.alpha);
    const Real p_high = std::isinf(s.beta) ? 0.0L : Phi(-s.beta);
    const Real d_low = Density(s.alpha);
    const Real d_high = Density(s.beta);
    const Real first = Times(a, p_low) + Times(b, p_high) + sd * (d_low - d_high);
    const Real second = Times(a, Times(a, p_low)) + Times(b, Times(b, p_high)) +
                        sd * sd * (Between(s.alpha, s.beta) + Times(s.alpha, d_low) - Times(s.beta, d_high));
    m.mean = first;
    m.variance = std::max<Real>(0, second - first * first);
    m.share_low = p_low;
    m.share_high = p_high;
    return m;
}

// Censored mean of N(mean, sd^2), sd >= 0.
Real CensoredMean(Real mean, Real sd, const CensoredVariable& limits) {
    CensoredVariable x = limits;
    x.mean = static_cast<double>(mean);
    x.sd = static_cast<double>(sd);
    return x.mean + Moments(x).mean;
}

// Coefficients of the censored score in the normalised Hermite polynomials of Z:
// c(mean + sd Z) = sum_k C_k h_k(Z), h_k = He_k / sqrt(k!). The derivative of the
// clamp is sd on (alpha, beta), so C_1 = sd P(alpha < Z < beta) and, for k >= 2,
// C_k = sd (q_{k-2}(alpha) - q_{k-2}(beta)) / sqrt(k (k - 1)) with q_j = h_j phi.
constexpr int kSeriesTerms = 256;
constexpr double kSeriesRhoLimit = 0.9;

// sqrt(j) for j = 0..kSeriesTerms + 3 (the written scores' coefficients reach q_{K+2}),
// and 1 / sqrt(k (k - 1)) for k = 2..kSeriesTerms.
struct RootTables {
    std::array<double, kSeriesTerms + 4> root{};
    std::array<double, kSeriesTerms + 1> inverse_pair_root{};
    RootTables() {
        for (int j = 0; j <= kSeriesTerms + 3; ++j)
            root[static_cast<std::size_t>(j)] = static_cast<double>(std::sqrt(static_cast<Real>(j)));
        for (int k = 2; k <= kSeriesTerms; ++k)
            inverse_pair_root[static_cast<std::size_t>(k)] =
                static_cast<double>(1 / std::sqrt(static_cast<Real>(k) * (k - 1)));
    }
};
const RootTables& Roots() {
    static const RootTables tables;
    return tables;
}

// q[j] = h_j(z) phi(z) for j = 0..kSeriesTerms-1, by the normalised recurrence
// h_{j+1} = (z h_j - sqrt(j) h_{j-1}) / sqrt(j + 1).
// Only the first `terms` (2..kSeriesTerms) are computed.
void HermiteWeights(Real z, std::array<double, kSeriesTerms>& q, std::size_t terms) {
    if (std::isinf(z)) {
        q.fill(0);
        return;
    }
    const RootTables& roots = Roots();
    const double x = static_cast<double>(z);
    q[0] = static_cast<double>(Density(z));
    q[1] = x * q[0];
    for (std::size_t j = 1; j + 1 < terms; ++j)
        q[j + 1] = (x * q[j] - roots.root[j] * q[j - 1]) / roots.root[j + 1];
}

// One variable in one cell as the covariances need it.
struct SeriesVariable {
    bool constant = true;
    bool censored = false;
    Real variance = 0;  // of the censored score
    Real noise = 0;     // what rounding may have left in variance
    Real between = 0;   // P(alpha < Z < beta)
    // The first Hermite coefficient, E[c(X) Z]: sd * between for the censored score;
    // the covariance with a partner that is linear in Z is rho times the two.
    Real c1 = 0;
    // C_1..C_terms at coefficients[0..terms-1], only when censored; they live in the
    // caller's storage from `first` on.
    std::size_t first = 0;
    std::size_t terms = 0;
};

// `terms` coefficients (0, or 2..kSeriesTerms) are appended to `storage`.
SeriesVariable PrepareSeries(const CensoredVariable& x, const CentredMoments& m, std::size_t terms,
                             std::vector<double>& storage) {
    SeriesVariable s;
    if (ConstantScore(x))
        return s;
    s.constant = false;
    s.censored = x.min_score || x.max_score;
    s.variance = m.variance;
    const Standardised lim = Limits(x);
    s.between = Between(lim.alpha, lim.beta);
    s.c1 = x.sd * s.between;
    Real scale = static_cast<Real>(x.sd) * x.sd;
    if (!std::isinf(lim.alpha))
        scale += lim.alpha * lim.alpha * x.sd * x.sd;
    if (!std::isinf(lim.beta))
        scale += lim.beta * lim.beta * x.sd * x.sd;
    s.noise = 1e-17L * scale + 1e-13L * s.variance;
    if (s.censored && terms >= 2) {
        std::array<double, kSeriesTerms> qa{};
        std::array<double, kSeriesTerms> qb{};
        HermiteWeights(lim.alpha, qa, terms);
        HermiteWeights(lim.beta, qb, terms);
        const RootTables& roots = Roots();
        s.first = storage.size();
        s.terms = terms;
        storage.push_back(static_cast<double>(x.sd * s.between));
        for (std::size_t k = 2; k <= terms; ++k)
            storage.push_back(x.sd * (qa[k - 2] - qb[k - 2]) * roots.inverse_pair_root[k]);
    }
    return s;
}

// The same for the score as the data file writes it, rounded to `decimals` decimals
// after censoring (written_scores.h), with `variance` its variance. The written score is
// a step function of Z: its value at the lower end plus h for every rounding edge z_j
// passed inside the limits (and a step at a limit on a half, written away from the
// scores inside it), so C_k = (h / sqrt(k)) sum_j q_{k-1}(z_j). With a coarse step
// (h / sd > kFineStep) that sum is taken edge by edge; with a fine one it is the
// censored score's coefficient plus its Euler-Maclaurin terms at the first and last
// written values u and w inside the limits (the midpoint rule over the cells between):
//   C_k = sd / sqrt(k) [Q_{k-1}]_u^w + h^2 / (24 sd) [q_k]_u^w
//         - 7 h^4 / (5760 sd^3) sqrt((k + 1)(k + 2)) [q_{k+2}]_u^w
// with Q_0 = Phi and Q_j = -q_{j-1} / sqrt(j). A score that no limit reaches and whose
// step is fine is linear in Z to within exp(-2 pi^2 sd^2 / h^2): C_1 = sd, no others.
SeriesVariable PrepareWrittenSeries(const CensoredVariable& x, Real variance, int decimals, std::size_t terms,
                                    std::vector<double>& storage) {
    SeriesVariable s;
    if (ConstantScore(x))
        return s;
    s.constant = false;
    s.variance = variance;
    const Standardised lim = Limits(x);
    s.between = Between(lim.alpha, lim.beta);
    s.noise = 1e-17L * static_cast<Real>(x.sd) * x.sd + 1e-13L * variance;
    constexpr Real kReach = 13;
    const bool low = lim.alpha > -kReach;
    const bool high = lim.beta < kReach;
    Real h = 1;
    for (int d = 0; d < decimals; ++d)
        h /= 10;
    const Real sd = x.sd;
    const Real delta = h / sd;
    if (!low && !high && delta <= kFineStep) {
        s.c1 = sd;
        return s;
    }
    s.censored = true;
    const std::size_t count = std::max<std::size_t>(terms, 1);
    std::vector<Real> c(count + 1, 0.0L);  // C_k at [k]
    const double from = low ? *x.min_score : static_cast<double>(x.mean - kReach * sd);
    const double to = high ? *x.max_score : static_cast<double>(x.mean + kReach * sd);
    const Real first = WrittenScore(std::nextafter(from, HUGE_VAL), decimals);
    const Real last = WrittenScore(std::nextafter(to, -HUGE_VAL), decimals);
    // q_0..q_{n-1} at z by the normalised recurrence, in doubles as HermiteWeights.
    std::vector<double> q(count + 3);
    const RootTables& roots = Roots();
    const auto weights = [&q, &roots](Real z, std::size_t n) {
        std::fill(q.begin(), q.end(), 0.0);
        if (std::isinf(z))
            return;
        const double zz = static_cast<double>(z);
        q[0] = static_cast<double>(Density(z));
        if (n > 1)
            q[1] = zz * q[0];
        for (std::size_t j = 1; j + 1 < n; ++j)
            q[j + 1] = (zz * q[j] - roots.root[j] * q[j - 1]) / roots.root[j + 1];
    };
    if (delta > kFineStep || (last - first) / h < 4) {
        // The edges first + h / 2, first + 3 h / 2, ... below `to`: at most 26 / kFineStep.
        const auto edges = static_cast<long>(std::ceil((static_cast<Real>(to) - first) / h + 0.5L));
        for (long j = 0; j < edges; ++j) {
            const Real edge = first + (static_cast<Real>(j) + 0.5L) * h;
            if (edge >= to)
                break;
            weights((edge - x.mean) / sd, count);
            for (std::size_t k = 1; k <= count; ++k)
                c[k] += h / roots.root[k] * q[k - 1];
        }
    } else {
        const Real zu = low ? (first - x.mean) / sd : -kInf;
        const Real zw = high ? (last - x.mean) / sd : kInf;
        std::vector<double> qu(count + 3);
        std::vector<double> qw(count + 3);
        weights(zu, count + 3);
        qu = q;
        weights(zw, count + 3);
        qw = q;
        const auto big_q = [](const std::vector<double>& qq, Real z, std::size_t j) -> Real {
            if (j == 0)
                return std::isinf(z) ? (z > 0 ? 1.0L : 0.0L) : Phi(z);
            return -qq[j - 1] / std::sqrt(static_cast<Real>(j));
        };
        for (std::size_t k = 1; k <= count; ++k) {
            const Real root = roots.root[k];
            c[k] = sd / root * (big_q(qw, zw, k - 1) - big_q(qu, zu, k - 1)) + h * h / (24 * sd) * (qw[k] - qu[k]) -
                   7 * h * h * h * h / (5760 * sd * sd * sd) * roots.root[k + 1] * roots.root[k + 2] *
                       (qw[k + 2] - qu[k + 2]);
        }
    }
    // A limit on a half is written away from the scores just inside it (a maximum of 1.5
    // is written 2, a score just below it 1; a minimum of -0.5 -1, just above it -0): one
    // more step, at the limit.
    const auto step_at = [&](Real z, Real size) {
        if (size == 0)
            return;
        weights(z, count);
        for (std::size_t k = 1; k <= count; ++k)
            c[k] += size / roots.root[k] * q[k - 1];
    };
    if (low)
        step_at(lim.alpha, first - WrittenScore(*x.min_score, decimals));
    if (high)
        step_at(lim.beta, WrittenScore(*x.max_score, decimals) - last);
    s.c1 = c[1];
    if (terms >= 2) {
        s.first = storage.size();
        s.terms = terms;
        for (std::size_t k = 1; k <= terms; ++k)
            storage.push_back(static_cast<double>(c[k]));
    }
    return s;
}

// The Mehler series sum_k rho^k C_k D_k, stopped when the Cauchy-Schwarz bound of the
// remainder, |rho|^(K+1) sqrt(R1 R2) with R the variance not yet accounted for
// (Parseval), drops below `tolerance`. Nothing when it does not within the terms held.
std::optional<Real> SeriesCovariance(const SeriesVariable& x, const SeriesVariable& y,
                                     const std::vector<double>& storage, Real rho, Real tolerance) {
    const double r = static_cast<double>(rho);
    const double x_variance = static_cast<double>(x.variance);
    const double y_variance = static_cast<double>(y.variance);
    const double x_noise = static_cast<double>(x.noise);
    const double y_noise = static_cast<double>(y.noise);
    const double tolerance_squared = static_cast<double>(tolerance * tolerance);
    double sum = 0;
    double x_used = 0;
    double y_used = 0;
    double power = 1;
    const double* const xc = storage.data() + x.first;
    const double* const yc = storage.data() + y.first;
    for (std::size_t k = 0; k < std::min(x.terms, y.terms); ++k) {
        const double cx = xc[k];
        const double cy = yc[k];
        power *= r;
        sum += power * cx * cy;
        x_used += cx * cx;
        y_used += cy * cy;
        const double rest = std::max(0.0, x_variance - x_used) + x_noise;
        const double rest_y = std::max(0.0, y_variance - y_used) + y_noise;
        const double next = power * r;
        if (next * next * rest * rest_y <= tolerance_squared)
            return sum;
    }
    return std::nullopt;
}

// 15-point Gauss-Kronrod rule with its embedded 7-point Gauss rule.
constexpr std::array<Real, 8> kKronrodNodes{0.991455371120812639206854697526329L, 0.949107912342758524526189684047851L,
                                            0.864864423359769072789712788640926L, 0.741531185599394439863864773280788L,
                                            0.586087235467691130294144845693013L, 0.405845151377397166906606412076961L,
                                            0.207784955007898467600689403773245L, 0.0L};
constexpr std::array<Real, 8> kKronrodWeights{
    0.022935322010529224963732008058970L, 0.063092092629978553290700663189204L, 0.104790010322250183839876322541518L,
    0.140653259715525918745189590510238L, 0.169004726639267902826583426598550L, 0.190350578064785409913256402421014L,
    0.204432940075298892414161999234649L, 0.209482141084727828012999174891714L};
constexpr std::array<Real, 4> kGaussWeights{0.129484966168869693270611432679082L, 0.279705391489276667901467771423780L,
                                            0.381830050505118944950369775488975L, 0.417959183673469387755102040816327L};

template <typename F>
Real Adaptive(const F& f, Real lo, Real hi, Real tolerance, int depth) {
    const Real centre = 0.5L * (lo + hi);
    const Real half = 0.5L * (hi - lo);
    const Real fc = f(centre);
    Real kronrod = fc * kKronrodWeights[7];
    Real gauss = fc * kGaussWeights[3];
    for (std::size_t i = 0; i < 7; ++i) {
        const Real sum = f(centre - half * kKronrodNodes[i]) + f(centre + half * kKronrodNodes[i]);
        kronrod += kKronrodWeights[i] * sum;
        if (i % 2 == 1)
            gauss += kGaussWeights[i / 2] * sum;
    }
    kronrod *= half;
    gauss *= half;
    if (std::fabs(kronrod - gauss) <= tolerance || depth >= 40)
        return kronrod;
    return Adaptive(f, lo, centre, 0.5L * tolerance, depth + 1) + Adaptive(f, centre, hi, 0.5L * tolerance, depth + 1);
}

// Where Y's conditional mean given z = (X - mean) / sd meets Y's limits, |z| < reach.
void AppendCrossings(const CensoredVariable& y, Real rho, Real reach, std::vector<Real>& points) {
    if (rho == 0)
        return;
    for (const std::optional<double>& limit : {y.min_score, y.max_score})
        if (limit) {
            const Real z = (static_cast<Real>(*limit) - y.mean) / (rho * y.sd);
            if (std::fabs(z) < reach)
                points.push_back(z);
        }
}

// The integral of f over [-reach, reach], in panels between `points` (which hold both
// ends), each with its share of `tolerance`.
template <typename F>
Real OverPanels(const F& f, std::vector<Real>& points, Real tolerance, Real reach) {
    std::sort(points.begin(), points.end());
    Real sum = 0;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const Real width = points[i + 1] - points[i];
        if (width > 0)
            sum += Adaptive(f, points[i], points[i + 1], tolerance * width / (2 * reach), 0);
    }
    return sum;
}

Real QuadratureCovariance(const CensoredVariable& x, const CensoredVariable& y, Real rho, Real tolerance) {
    const Real mx = x.mean + Moments(x).mean;
    const Real my = y.mean + Moments(y).mean;
    const Real conditional_sd = y.sd * std::sqrt(std::max<Real>(0, 1 - rho * rho));
    const auto integrand = [&](Real z) {
        const Real cx = Censor(static_cast<double>(x.mean + x.sd * z), x.min_score, x.max_score);
        const Real gy = CensoredMean(y.mean + rho * y.sd * z, conditional_sd, y);
        return (cx - mx) * (gy - my) * Density(z);
    };
    // Beyond |z| = 10 the density is below 1e-22. Panels end where either censored
    // function has a kink: at X's limits and where Y's conditional mean meets Y's.
    constexpr Real kReach = 10;
    std::vector<Real> points{-kReach, kReach};
    const Standardised lim = Limits(x);
    for (const Real z : {lim.alpha, lim.beta})
        if (std::fabs(z) < kReach)
            points.push_back(z);
    AppendCrossings(y, rho, kReach, points);
    return OverPanels(integrand, points, tolerance, kReach);
}

// A written score (censored, then rounded to `decimals`) with its mean and rounding step;
// Written(z) is what the file holds for the normal score mean + sd z.
struct WrittenVariable {
    const CensoredVariable* x = nullptr;
    int decimals = 0;
    Real mean = 0;  // of the written score
    Real step = 1;  // h
    [[nodiscard]] Real Delta() const { return step / x->sd; }
    [[nodiscard]] double Written(Real z) const {
        return WrittenScore(Censor(static_cast<double>(x->mean + x->sd * z), x->min_score, x->max_score), decimals);
    }
};

WrittenVariable MakeWritten(const CensoredVariable& x, int decimals, Real mean) {
    WrittenVariable w{&x, decimals, mean, 1};
    for (int d = 0; d < decimals; ++d)
        w.step /= 10;
    return w;
}

// The rounding edges (k + 1/2) h strictly inside the limits, as z = (edge - mean) / scale,
// appended to `points` where |z| < reach.
void AppendEdges(const WrittenVariable& w, Real scale, Real reach, std::vector<Real>& points) {
    const CensoredVariable& x = *w.x;
    Real lo = x.mean - reach * std::fabs(scale);
    Real hi = x.mean + reach * std::fabs(scale);
    if (x.min_score)
        lo = std::max<Real>(lo, *x.min_score);
    if (x.max_score)
        hi = std::min<Real>(hi, *x.max_score);
    for (Real k = std::floor(lo / w.step - 0.5L); (k + 0.5L) * w.step < hi; ++k) {
        const Real edge = (k + 0.5L) * w.step;
        if (edge > lo)
            points.push_back((edge - x.mean) / scale);
    }
}

// Covariance of two written scores whose normal scores before censoring correlate `rho`:
// the integral over X's standard score z of (w1(z) - m1) K(z), K(z) = (E[w2(Y) | z] - m2)
// phi(z), where E[w2(Y) | z] is the written mean of Y's conditional normal
// (WrittenNormalMoments: a finite sum over Y's written values of each value times the
// conditional probability of its rounding cell, clipped at the limits). w1 is a step
// function; K is smooth on the scale s = sqrt(1 - rho^2) / |rho| in z. Where X's step
// delta = h / sd is coarse against s, the panels end at X's rounding edges. Where it is
// fine (8 delta <= s), the whole cells [za, zb] inside the limits take X's score itself
// plus the Euler-Maclaurin terms of the rounding, sd (-delta^2 / 12 [K] + delta^4 / 720
// [K'']) over [za, zb] (the next term is below delta^2 (delta / s)^4 / 30000 relative),
// and the cells cut by a limit and the atoms beyond it their written values. The
// coarser of the two variables is taken as X.
Real WrittenQuadratureCovariance(WrittenVariable wx, WrittenVariable wy, Real rho, Real tolerance) {
    if (wy.Delta() > wx.Delta())
        std::swap(wx, wy);
    const CensoredVariable& x = *wx.x;
    const CensoredVariable& y = *wy.x;
    const Real residual = std::sqrt(std::max<Real>(0, 1 - rho * rho));
    const Real conditional_sd = y.sd * residual;
    const auto kernel = [&](Real z) {
        const CensoredMoments m =
            WrittenNormalMoments(static_cast<double>(y.mean + rho * y.sd * z), static_cast<double>(conditional_sd),
                                 y.min_score, y.max_score, wy.decimals);
        return (static_cast<Real>(m.mean) - wy.mean) * Density(z);
    };
    constexpr Real kReach = 10;
    const Standardised lim = Limits(x);
    const Real delta = wx.Delta();
    const Real smooth = rho == 0 ? kInf : residual / std::fabs(rho);
    // The whole cells between the cells cut by the limits, for the fine step.
    Real za = -kInf;
    Real zb = kInf;
    bool fine = 8 * delta <= smooth;
    if (fine) {
        // The written values of the scores just inside the limits end the cut cells.
        if (lim.alpha > -kReach)
            za = (WrittenScore(std::nextafter(*x.min_score, HUGE_VAL), wx.decimals) + wx.step / 2 - x.mean) / x.sd;
        if (lim.beta < kReach)
            zb = (WrittenScore(std::nextafter(*x.max_score, -HUGE_VAL), wx.decimals) - wx.step / 2 - x.mean) / x.sd;
        fine = zb - za >= 4 * delta;
    }
    std::vector<Real> points{-kReach, kReach};
    for (const Real z : {lim.alpha, lim.beta, za, zb})
        if (std::fabs(z) < kReach)
            points.push_back(z);
    if (!fine)
        AppendEdges(wx, x.sd, kReach, points);
    AppendCrossings(y, rho, kReach, points);
    // With |rho| = 1, Y's written score is a step function of z too.
    if (conditional_sd == 0)
        AppendEdges(wy, rho * y.sd, kReach, points);
    const auto integrand = [&](Real z) {
        const Real score = fine && z > za && z < zb ? x.mean + x.sd * z : static_cast<Real>(wx.Written(z));
        return (score - wx.mean) * kernel(z);
    };
    Real sum = OverPanels(integrand, points, tolerance, kReach);
    if (fine) {
        // K'' by central differences: its term weighs delta^4 / 720, so a relative error
        // of 1e-3 in it is far below the target.
        const Real e = std::min<Real>(0.01L, smooth / 16);
        const auto ends = [&](Real z, Real sign) {
            if (std::isinf(z))
                return Real{0};
            const Real k = kernel(z);
            const Real k2 = (kernel(z + e) - 2 * k + kernel(z - e)) / (e * e);
            return sign * (-delta * delta / 12 * k + delta * delta * delta * delta / 720 * k2);
        };
        sum += x.sd * (ends(zb, 1) + ends(za, -1));
    }
    return sum;
}

Real Tolerance(const CensoredVariable& x, const CensoredVariable& y) {
    return 1e-11L * std::sqrt(Moments(x).variance * Moments(y).variance);
}

CensoredMoments Uncentred(const CensoredVariable& x, const CentredMoments& m) {
    CensoredMoments out;
    out.mean = static_cast<double>(x.mean + m.mean);
    out.sd = static_cast<double>(std::sqrt(m.variance));
    out.share_at_min = x.min_score ? static_cast<double>(m.share_low) : 0.0;
    out.share_at_max = x.max_score ? static_cast<double>(m.share_high) : 0.0;
    return out;
}

// Shares at the limits below this in all move the sample SD's mean by less than the
// key's 1e-9 relative: the scores count as normal for the sample figures.
constexpr double kUncensored = 1e-9;

bool Uncensored(const CensoredMoments& m) { return m.share_at_min + m.share_at_max <= kUncensored; }

void AddSampleFigures(const DesignState& design, PopulationModel& model) {
    const int nv = model.num_vars;
    const int num_cells = static_cast<int>(model.cells.size());
    std::vector<bool> uncensored(static_cast<std::size_t>(nv), true);
    int degrees = 0;
    for (int c = 1; c <= num_cells; ++c) {
        const int n = std::max<Int32>(design.CellN[c], 0);
        const std::vector<CensoredMoments>& cell = model.cells[static_cast<std::size_t>(c - 1)];
        std::vector<std::optional<SampleMoments>> sds;
        for (int v = 0; v < nv; ++v) {
            const CensoredMoments& m = cell[static_cast<std::size_t>(v)];
            sds.push_back(Uncensored(m) ? SampleSd(m.sd, n) : std::nullopt);
            if (n >= 2 && !Uncensored(m))
                uncensored[static_cast<std::size_t>(v)] = false;
        }
        model.sample_sds.push_back(std::move(sds));
        degrees += std::max(n - 1, 0);
    }
    std::size_t pair = 0;
    for (int v = 0; v < nv; ++v) {
        for (int w = v + 1; w < nv; ++w, ++pair) {
            const std::optional<double>& r = model.pooled_correlations[pair];
            model.sample_correlations.push_back(r && uncensored[static_cast<std::size_t>(v)] &&
                                                        uncensored[static_cast<std::size_t>(w)]
                                                    ? SampleCorrelation(*r, degrees + 1)
                                                    : std::nullopt);
        }
    }
}

}  // namespace

CensoredMoments CensoredNormalMoments(double mean, double sd, std::optional<double> min_score,
                                      std::optional<double> max_score) {
    const CensoredVariable x{mean, sd, min_score, max_score};
    return Uncentred(x, Moments(x));
}

double CensoredCovarianceByQuadrature(const CensoredVariable& x, const CensoredVariable& y, double rho) {
    if (ConstantScore(x) || ConstantScore(y))
        return 0;
    return static_cast<double>(QuadratureCovariance(x, y, rho, Tolerance(x, y)));
}

double CensoredCovariance(const CensoredVariable& x, const CensoredVariable& y, double rho) {
    const std::size_t terms = std::fabs(rho) <= kSeriesRhoLimit ? kSeriesTerms : 0;
    std::vector<double> storage;
    const SeriesVariable sx = PrepareSeries(x, Moments(x), terms, storage);
    const SeriesVariable sy = PrepareSeries(y, Moments(y), terms, storage);
    if (sx.constant || sy.constant)
        return 0;
    // With one variable uncensored only the first term is not zero (Stein's lemma).
    if (!sx.censored || !sy.censored)
        return static_cast<double>(rho * sx.c1 * sy.c1);
    const Real tolerance = 1e-11L * std::sqrt(sx.variance * sy.variance);
    if (terms > 0)
        if (const std::optional<Real> sum = SeriesCovariance(sx, sy, storage, rho, tolerance))
            return static_cast<double>(*sum);
    return static_cast<double>(QuadratureCovariance(x, y, rho, tolerance));
}

double PopulationModel::GeneratedCorrelation(int v, int w) const {
    const auto at = [this](int r, int c) {
        return factor_product[static_cast<std::size_t>((r - 1) * num_vars + (c - 1))];
    };
    const double scale = std::sqrt(at(v, v) * at(w, w));
    return scale > 0 ? at(v, w) / scale : 0.0;
}

PopulationModel ComputePopulationModel(const DesignState& design) {
    const int nv = design.NumVars;
    const int nf = design.NumFactors;
    const VarParamsTable& params = design.VarParams;
    const auto at = [](int index) { return static_cast<std::size_t>(index); };

    PopulationModel model;
    model.num_vars = nv;

    std::vector<VariableScales> scales(at(nv + 1));
    for (int v = 1; v <= nv; ++v)
        scales[at(v)] = ComputeVariableScales(params, v);
    std::array<double, kMaxVars*(kMaxVars + 1) / 2 + 1> packed{};
    FactorGenCorrMatrix(design, packed.data());
    const auto lower = [&packed, &at](int r, int c) { return c <= r ? packed[at(PackedIndex(r, c))] : 0.0; };

    model.factor_product.assign(at(nv * nv), 0.0);
    model.true_covariance.assign(at(nv * nv), 0.0);
    for (int v = 1; v <= nv; ++v) {
        for (int w = 1; w <= nv; ++w) {
            Real product = 0;
            for (int k = 1; k <= std::min(v, w); ++k)
                product += static_cast<Real>(lower(v, k)) * lower(w, k);
            model.factor_product[at((v - 1) * nv + w - 1)] = static_cast<double>(product);
            model.true_covariance[at((v - 1) * nv + w - 1)] =
                static_cast<double>(product * scales[at(v)].true_sd * scales[at(w)].true_sd);
        }
    }

    // Observed scores before censoring: SD and the within-cell correlation of each pair.
    std::vector<double> sd(at(nv + 1));
    for (int v = 1; v <= nv; ++v) {
        const Real error = scales[at(v)].error_sd;
        sd[at(v)] = static_cast<double>(
            std::sqrt(std::max<Real>(0, model.true_covariance[at((v - 1) * nv + v - 1)] + error * error)));
    }
    model.uncensored_sd.assign(sd.begin() + 1, sd.end());
    const auto rho = [&](int v, int w) {
        const double scale = sd[at(v)] * sd[at(w)];
        return scale > 0 ? std::clamp(model.true_covariance[at((v - 1) * nv + w - 1)] / scale, -1.0, 1.0) : 0.0;
    };
    const auto limit = [](double x) { return IsNoLimit(x) ? std::nullopt : std::optional<double>(x); };

    // Series terms each variable needs: enough that |rho|^K is below 1e-11 for its
    // strongest partner the series serves (|rho| <= 0.9); the quadrature serves the rest.
    std::vector<std::size_t> terms(at(nv + 1), 2);
    for (int v = 1; v <= nv; ++v) {
        for (int w = 1; w <= nv; ++w) {
            const double r = std::fabs(rho(v, w));
            if (w == v || r == 0 || r > kSeriesRhoLimit)
                continue;
            const double needed = std::ceil(std::log(1e-11) / std::log(r)) + 2;
            terms[at(v)] = std::max(terms[at(v)], static_cast<std::size_t>(std::min<double>(needed, kSeriesTerms)));
        }
    }

    const int num_cells = design.NumCells();
    std::vector<double> storage;
    std::size_t all_terms = 0;
    for (int v = 1; v <= nv; ++v)
        all_terms += terms[at(v)];
    storage.reserve(all_terms * at(std::max(num_cells, 0)));
    // Variables in each cell, and the sums of the pooled within-cell figures.
    std::vector<std::vector<CensoredVariable>> cell_variables(at(num_cells));
    std::vector<std::vector<SeriesVariable>> series(at(num_cells));
    std::vector<double> weights(at(num_cells), 0.0);
    for (int c = 1; c <= num_cells; ++c) {
        std::vector<CensoredMoments> moments;
        weights[at(c - 1)] = std::max(0, design.CellN[c] - 1);
        for (int v = 1; v <= nv; ++v) {
            const CensoredVariable x{design.CellTable[c][nf + 1 + v], sd[at(v)], limit(params.MinScore[v]),
                                     limit(params.MaxScore[v])};
            const CensoredMoments written =
                WrittenNormalMoments(x.mean, x.sd, x.min_score, x.max_score, params.Decimals[v]);
            moments.push_back(written);
            cell_variables[at(c - 1)].push_back(x);
            const Real variance = static_cast<Real>(written.sd) * written.sd;
            series[at(c - 1)].push_back(
                weights[at(c - 1)] > 0 ? PrepareWrittenSeries(x, variance, params.Decimals[v], terms[at(v)], storage)
                                       : SeriesVariable{});
        }
        model.cells.push_back(std::move(moments));
    }

    for (int v = 1; v <= nv; ++v) {
        for (int w = v + 1; w <= nv; ++w) {
            const double r = rho(v, w);
            Real covariance = 0;
            Real var_v = 0;
            Real var_w = 0;
            for (int c = 0; c < num_cells; ++c) {
                const Real weight = weights[at(c)];
                if (weight <= 0)
                    continue;
                const SeriesVariable& sv = series[at(c)][at(v - 1)];
                const SeriesVariable& sw = series[at(c)][at(w - 1)];
                var_v += weight * sv.variance;
                var_w += weight * sw.variance;
                // A score without spread covaries with nothing; the quadrature's
                // tolerance, scaled by the spread, could never be met for it.
                if (sv.constant || sw.constant || sv.variance <= 0 || sw.variance <= 0)
                    continue;
                const CensoredVariable& xv = cell_variables[at(c)][at(v - 1)];
                const CensoredVariable& xw = cell_variables[at(c)][at(w - 1)];
                Real cell_covariance = 0;
                if (!sv.censored || !sw.censored) {
                    cell_covariance = static_cast<Real>(r) * sv.c1 * sw.c1;
                } else {
                    const Real tolerance = 1e-11L * std::sqrt(sv.variance * sw.variance);
                    std::optional<Real> sum;
                    if (std::fabs(r) <= kSeriesRhoLimit)
                        sum = SeriesCovariance(sv, sw, storage, r, tolerance);
                    cell_covariance = sum ? *sum
                                          : WrittenQuadratureCovariance(
                                                MakeWritten(xv, params.Decimals[v], model.cells[at(c)][at(v - 1)].mean),
                                                MakeWritten(xw, params.Decimals[w], model.cells[at(c)][at(w - 1)].mean),
                                                r, tolerance);
                }
                covariance += weight * cell_covariance;
            }
            std::optional<double> pooled;
            if (var_v > 0 && var_w > 0)
                pooled = static_cast<double>(std::clamp<Real>(covariance / std::sqrt(var_v * var_w), -1, 1));
            model.pooled_correlations.push_back(pooled);
        }
    }
    AddSampleFigures(design, model);
    return model;
}

std::vector<std::string> InexactCorrelationLines(const DesignState& design) {
    const int nv = design.NumVars;
    std::array<double, kMaxVars*(kMaxVars + 1) / 2 + 1> packed{};
    FactorGenCorrMatrix(design, packed.data());
    const auto lower = [&packed](int r, int c) { return packed[static_cast<std::size_t>(PackedIndex(r, c))]; };
    const auto product = [&](int v, int w) {
        Real sum = 0;
        for (int k = 1; k <= std::min(v, w); ++k)
            sum += static_cast<Real>(lower(v, k)) * lower(w, k);
        return sum;
    };
    std::vector<std::string> lines;
    for (int v = 1; v <= nv; ++v) {
        for (int w = v + 1; w <= nv; ++w) {
            const Real scale = std::sqrt(product(v, v) * product(w, w));
            const double generated = scale > 0 ? static_cast<double>(product(w, v) / scale) : 0.0;
            const double requested = design.GenCorrMatrix[w][v];
            if (!(std::fabs(generated - requested) <= 1e-9))
                lines.push_back(VarLabel(v) + " with " + VarLabel(w) + ": requested " + FileNumber(requested, 4) +
                                ", generated " + FileNumber(generated, 4));
        }
    }
    return lines;
}

double SmallestEigenvalue(const DesignState& design) {
    const int n = design.NumVars;
    std::vector<std::vector<Real>> a(static_cast<std::size_t>(n), std::vector<Real>(static_cast<std::size_t>(n)));
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            a[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] =
                r >= c ? design.GenCorrMatrix[r + 1][c + 1] : design.GenCorrMatrix[c + 1][r + 1];
    const auto off = [&] {
        Real sum = 0;
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c)
                if (r != c)
                    sum += a[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] *
                           a[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
        return sum;
    };
    for (int sweep = 0; sweep < 100 && off() > 1e-30L; ++sweep) {
        for (std::size_t p = 0; p + 1 < static_cast<std::size_t>(n); ++p) {
            for (std::size_t q = p + 1; q < static_cast<std::size_t>(n); ++q) {
                if (a[p][q] == 0)
                    continue;
                const Real theta = (a[q][q] - a[p][p]) / (2 * a[p][q]);
                const Real t = (theta >= 0 ? 1 : -1) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
                const Real cs = 1 / std::sqrt(t * t + 1);
                const Real sn = t * cs;
                for (std::size_t k = 0; k < static_cast<std::size_t>(n); ++k) {
                    const Real akp = a[k][p];
                    const Real akq = a[k][q];
                    a[k][p] = cs * akp - sn * akq;
                    a[k][q] = sn * akp + cs * akq;
                }
                for (std::size_t k = 0; k < static_cast<std::size_t>(n); ++k) {
                    const Real apk = a[p][k];
                    const Real aqk = a[q][k];
                    a[p][k] = cs * apk - sn * aqk;
                    a[q][k] = sn * apk + cs * aqk;
                }
            }
        }
    }
    Real smallest = kInf;
    for (std::size_t k = 0; k < static_cast<std::size_t>(n); ++k)
        smallest = std::min(smallest, a[k][k]);
    return static_cast<double>(smallest);
}

}  // namespace vorn
