/*
 * The mean, SD, skewness and kurtosis of a written score are computed for a score made of a
 * polynomial in a normal variable plus independent normal error. WrittenShapedMoments takes the
 * written values and their boundaries from StepsOfWrittenScore, asks TailsAt for the probability
 * on both sides of each boundary, and turns neighbouring tails into the share of each value.
 * TailsAt uses a closed form when one of the two SDs is 0 and otherwise integrates over the normal
 * variable with the adaptive quadrature. The polynomial must rise, since both the range and
 * Inverse rest on that.
 */
#include "truth/written_shape.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "numeric/bivariate_normal.h"
#include "truth/written_correlation.h"

namespace vorn {

namespace {

constexpr double kReach = 10;
constexpr double kInvSqrt2Pi = 0.39894228040143267794;

// The 20-point Gauss-Legendre rule on [-1, 1], its nodes found once by Newton's method on
// the Legendre polynomial from Tricomi's first guesses.
struct GaussLegendre {
    static constexpr int kPoints = 20;
    std::array<double, kPoints> x{};
    std::array<double, kPoints> w{};
};
const GaussLegendre& Rule() {
    // Built at the first call and shared by all later ones, since the panels ask for it
    // constantly.
    static const GaussLegendre rule = [] {
        GaussLegendre g;
        constexpr int n = GaussLegendre::kPoints;
        const double pi = 3.14159265358979323846;
        for (int i = 0; i < n; ++i) {
            double x = std::cos(pi * (i + 0.75) / (n + 0.5));
            double derivative = 0;
            for (int iteration = 0; iteration < 100; ++iteration) {
                double p0 = 1;
                double p1 = x;
                // The three-term recurrence leaves the polynomial of degree n in p1 and the one
                // below it in p0; the derivative needs both.
                for (int k = 2; k <= n; ++k) {
                    const double p2 = ((2 * k - 1) * x * p1 - (k - 1) * p0) / k;
                    p0 = p1;
                    p1 = p2;
                }
                derivative = n * (x * p1 - p0) / (x * x - 1);
                const double step = p1 / derivative;
                x -= step;
                // Rounding may keep the step above this bound, and then the iteration cap ends the
                // loop.
                if (std::fabs(step) < 1e-17)
                    break;
            }
            g.x[static_cast<std::size_t>(i)] = x;
            g.w[static_cast<std::size_t>(i)] = 2 / ((1 - x * x) * derivative * derivative);
        }
        return g;
    }();
    return rule;
}

template <typename F>
double Panel(const F& f, double lo, double hi) {
    // The weights sum to 2, the length of [-1, 1], hence the factor half: a constant 1 over [0, 3]
    // sums to 2 and gives 2 * 1.5 = 3.
    const GaussLegendre& rule = Rule();
    const double centre = (lo + hi) / 2;
    const double half = (hi - lo) / 2;
    double sum = 0;
    for (int i = 0; i < GaussLegendre::kPoints; ++i)
        sum += rule.w[static_cast<std::size_t>(i)] * f(centre + half * rule.x[static_cast<std::size_t>(i)]);
    return sum * half;
}

// The integral of f over [lo, hi], halving a panel until its two halves agree with it
// to `tolerance` (absolute, shared out between the halves) or to 1e-15 relative (the
// sums' own rounding), at most 30 halvings deep.
template <typename F>
double Adaptive(const F& f, double lo, double hi, double whole, double tolerance, int depth) {
    // The caller passes in whole, the one-panel estimate over the same interval. Each half's sum
    // is handed down in the same role, so no panel is computed twice.
    const double middle = (lo + hi) / 2;
    const double left = Panel(f, lo, middle);
    const double right = Panel(f, middle, hi);
    const double difference = std::fabs(left + right - whole);
    // The relative test matters for large integrals, where rounding alone exceeds the absolute
    // tolerance and halving would go on to the depth limit for nothing.
    if (depth >= 30 || difference <= tolerance || difference <= 1e-15 * std::fabs(left + right))
        return left + right;
    return Adaptive(f, lo, middle, left, tolerance / 2, depth + 1) +
           Adaptive(f, middle, hi, right, tolerance / 2, depth + 1);
}

template <typename F>
double Integral(const F& f, double lo, double hi) {
    // An empty interval is normal here: TailsAt passes one when its split falls on an end of the
    // range.
    if (!(hi > lo))
        return 0;
    return Adaptive(f, lo, hi, Panel(f, lo, hi), 1e-16, 0);
}

// The z with shape(z) = y, the polynomial rising; +-40 beyond its range there.
double Inverse(const FleishmanCoefficients& shape, double y) {
    double lo = -40;
    double hi = 40;
    if (!(y > shape.Value(lo)))
        return lo;
    if (!(y < shape.Value(hi)))
        return hi;
    // The loop normally ends when no double lies between the two ends, so the root is as close as
    // the type allows; 200 is only a cap.
    for (int i = 0; i < 200; ++i) {
        const double middle = lo + (hi - lo) / 2;
        if (!(middle > lo && middle < hi))
            break;
        (shape.Value(middle) < y ? lo : hi) = middle;
    }
    return lo + (hi - lo) / 2;
}

// P(observed <= b) and P(observed > b), each computed directly.
struct Tails {
    double lower = 0;
    double upper = 0;
};
Tails TailsAt(const ShapedScore& s, double b) {
    // Without a true-score spread the score is plain normal. The division needs a positive error
    // SD, so the caller deals with two zero SDs beforehand.
    if (s.true_sd == 0) {
        const double u = (b - s.mean) / s.error_sd;
        return {NormalCdf(u), NormalCdf(-u)};
    }
    const double turn = Inverse(s.shape, (b - s.mean) / s.true_sd);
    // With no error the score rises with z, so it is at most b exactly when z is at most turn.
    if (s.error_sd == 0)
        return {NormalCdf(turn), NormalCdf(-turn)};
    // For a given z the true score is fixed, and the last factor is the chance that the error
    // keeps the sum at or below b. Weighting it by the normal density and integrating over z gives
    // the whole probability.
    const auto lower = [&](double z) {
        return kInvSqrt2Pi * std::exp(-z * z / 2) * NormalCdf((b - s.mean - s.true_sd * s.shape.Value(z)) / s.error_sd);
    };
    const auto upper = [&](double z) {
        return kInvSqrt2Pi * std::exp(-z * z / 2) * NormalCdf((s.mean + s.true_sd * s.shape.Value(z) - b) / s.error_sd);
    };
    // At turn the error's factor passes through 1/2, and with a small error SD it falls from near
    // 1 to near 0 in a narrow stretch. Ending a panel there keeps that drop from slipping between
    // the nodes.
    const double split = std::clamp(turn, -kReach, kReach);
    // Beyond +-kReach in z the normal factor is below 1e-22; the integrand's own factor
    // is at most 1, so the cut parts are counted as Phi's tails where they belong.
    const double below = NormalCdf(-kReach);
    Tails t;
    // The added tail lies below -kReach for lower and above kReach for upper, the side where the
    // error's factor is largest; the opposite tail is left out.
    t.lower = Integral(lower, -kReach, split) + Integral(lower, split, kReach) + below;
    t.upper = Integral(upper, -kReach, split) + Integral(upper, split, kReach) + below;
    return t;
}

}  // namespace

std::optional<WrittenShapeMoments> WrittenShapedMoments(const ShapedScore& s) {
    if (!(s.true_sd >= 0 && s.error_sd >= 0 && std::isfinite(s.true_sd) && std::isfinite(s.error_sd) &&
          std::isfinite(s.mean)))
        return std::nullopt;
    // The polynomial rises, so its values at the two ends of z bound the true score, and the
    // error's reach is added outside them.
    const double lo = s.mean + s.true_sd * s.shape.Value(-kReach) - kReach * s.error_sd;
    const double hi = s.mean + s.true_sd * s.shape.Value(kReach) + kReach * s.error_sd;
    const std::optional<WrittenSteps> steps =
        StepsOfWrittenScore(s.min_score, s.max_score, s.decimals, lo, hi, kMaxShapeSteps);
    if (!steps)
        return std::nullopt;
    WrittenShapeMoments m;
    m.values = steps->values;
    // One written value takes the whole share, and returning here also keeps two zero SDs away
    // from the division in TailsAt.
    if (steps->boundaries.empty() || (s.true_sd == 0 && s.error_sd == 0)) {
        m.values = {m.values.empty() ? 0 : m.values.front()};
        if (s.true_sd == 0 && s.error_sd == 0 && !steps->boundaries.empty()) {
            // No spread: the written value of the mean itself.
            const std::optional<WrittenSteps> one =
                StepsOfWrittenScore(s.min_score, s.max_score, s.decimals, s.mean, s.mean, 1);
            m.values = {one ? one->values.front() : s.mean};
        }
        m.shares = {1};
        m.mean = m.values.front();
        return m;
    }
    std::vector<Tails> tails;
    tails.reserve(steps->boundaries.size());
    for (const double b : steps->boundaries)
        tails.push_back(TailsAt(s, b));
    // Each share from the smaller tails on its two sides.
    const std::size_t count = m.values.size();
    for (std::size_t i = 0; i < count; ++i) {
        // The outermost pieces have no boundary on one side, so certain tails stand in: nothing
        // lies below the first piece and nothing above the last.
        const Tails below = i == 0 ? Tails{0, 1} : tails[i - 1];
        const Tails above = i + 1 == count ? Tails{1, 0} : tails[i];
        // Differences are taken between small numbers where possible. For a piece between 5 and 6
        // SDs above a normal mean, the upper tails 2.9e-7 and 1e-9 keep their digits, while the
        // lower ones are both almost 1.
        const double share = above.lower < 0.5 ? above.lower - below.lower : below.upper - above.upper;
        m.shares.push_back(std::max(0.0, share));
    }
    // The tails come from numerical integrals and negative shares are cut to 0, so the sum may
    // miss 1 slightly. The moments divide by it, while the returned shares stay as computed.
    double total = 0;
    for (const double p : m.shares)
        total += p;
    for (std::size_t i = 0; i < count; ++i)
        m.mean += m.shares[i] * m.values[i] / total;
    double m2 = 0;
    double m3 = 0;
    double m4 = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double u = m.values[i] - m.mean;
        const double p = m.shares[i] / total;
        m2 += p * u * u;
        m3 += p * u * u * u;
        m4 += p * u * u * u * u;
    }
    m.sd = std::sqrt(m2);
    // A zero variance would make both ratios undefined. The kurtosis is the excess over the
    // normal's 3: values 0 and 1 with equal shares have m2 = 1/4 and m4 = 1/16, giving 1 - 3 = -2.
    if (m2 > 0) {
        m.skewness = m3 / (m2 * m.sd);
        m.kurtosis = m4 / (m2 * m2) - 3;
    }
    return m;
}

}  // namespace vorn
