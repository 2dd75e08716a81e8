#include "numeric/fleishman.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace vorn {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// A target this close (relative) to an end of the reachable kurtosis counts as that end,
// so that the rounded ends a refusal states (Rounded) are themselves accepted.
constexpr double kSlack = 1e-10;

// The root of a function that changes sign on [lo, hi] (f(lo) and f(hi) of opposite
// signs or zero), bisected until no double lies between the ends or f is 0. `rising`
// says which sign f has at lo (false: f(lo) >= 0).
template <typename F>
double Bisect(const F& f, double lo, double hi, bool rising) {
    for (int i = 0; i < 2200; ++i) {
        const double middle = lo + (hi - lo) / 2;
        if (!(middle > lo && middle < hi))
            break;
        const double value = f(middle);
        if (value == 0)
            return middle;
        if ((value < 0) == rising)
            lo = middle;
        else
            hi = middle;
    }
    return lo + (hi - lo) / 2;
}

// The largest d of the monotone polynomials: b_m(d) reaches 0 at d = 1 / sqrt(15).
double EndD() {
    static const double end = 1 / std::sqrt(15.0);
    return end;
}

// On the boundary c^2 = 3bd at this d: b = b_m(d), c = sqrt(3 b d).
FleishmanCoefficients Boundary(double d) {
    const double b = std::max(0.0, std::sqrt(21 * d * d + 1) - 6 * d);
    const double c = std::sqrt(3 * b * d);
    return {-c, b, c, d};
}

double SkewnessOf(double b, double c, double d) { return 2 * c * (b * b + 24 * b * d + 105 * d * d + 2); }

double KurtosisOf(double b, double c, double d) {
    return 24 * (b * d + c * c * (1 + b * b + 28 * b * d) + d * d * (12 + 48 * b * d + 141 * c * c + 225 * d * d));
}

double BoundarySkewness(double d) {
    const FleishmanCoefficients k = Boundary(d);
    return SkewnessOf(k.b, k.c, k.d);
}

// The d at which the boundary skewness peaks, by golden-section search on [0, EndD()]
// (the boundary skewness is unimodal there), until the bracket stops shrinking.
double PeakD() {
    static const double peak = [] {
        const double ratio = (std::sqrt(5.0) - 1) / 2;
        double lo = 0;
        double hi = EndD();
        double x1 = hi - ratio * (hi - lo);
        double x2 = lo + ratio * (hi - lo);
        double f1 = BoundarySkewness(x1);
        double f2 = BoundarySkewness(x2);
        for (int i = 0; i < 200 && x1 < x2; ++i) {
            if (f1 < f2) {
                lo = x1;
                x1 = x2;
                f1 = f2;
                x2 = lo + ratio * (hi - lo);
                f2 = BoundarySkewness(x2);
            } else {
                hi = x2;
                x2 = x1;
                f2 = f1;
                x1 = hi - ratio * (hi - lo);
                f1 = BoundarySkewness(x1);
            }
        }
        return (lo + hi) / 2;
    }();
    return peak;
}

// d_low and d_high for skewness g1 in [0, MaxMonotoneSkewness()].
struct DRange {
    double low = 0;
    double high = 0;
};
DRange BoundaryCrossings(double g1) {
    const auto f = [g1](double d) { return BoundarySkewness(d) - g1; };
    return {Bisect(f, 0, PeakD(), true), Bisect(f, PeakD(), EndD(), false)};
}

// The monotone coefficients with skewness g1 >= 0 at this d, d_low <= d <= d_high. The
// variance equation gives b(c) = sqrt(1 - 6d^2 - 2c^2) - 3d, and the skewness
// 2c q(b(c)) - g1 is -g1 <= 0 at c = 0 and >= 0 at the boundary's c. Bisecting in c
// rather than b keeps the digits of a small c (near b_max, c moves as the root of b's
// distance to it).
FleishmanCoefficients AtD(double g1, double d) {
    const auto b_of = [d](double c) { return std::sqrt(std::max(0.0, 1 - 6 * d * d - 2 * c * c)) - 3 * d; };
    const double c =
        g1 == 0 ? 0.0 : Bisect([&](double x) { return SkewnessOf(b_of(x), x, d) - g1; }, 0.0, Boundary(d).c, true);
    return {-c, b_of(c), c, d};
}

FleishmanCoefficients Mirrored(FleishmanCoefficients k, bool negative) {
    if (negative) {
        k.a = -k.a;
        k.c = -k.c;
    }
    return k;
}

// x rounded to three decimals, down (towards minus infinity) or up, in its shortest
// text; an x within 1e-11 of a multiple of 0.001 counts as that multiple (kSlack then
// accepts it), so that 43.19999999999999 reads "43.2".
std::string Rounded(double x, bool down) {
    const double scaled = down ? std::floor(x * 1000 + 1e-8) : std::ceil(x * 1000 - 1e-8);
    double value = scaled / 1000;
    if (value == 0)
        value = 0;  // no "-0"
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return {text, result.ptr};
}

// A target as the user gave it, in its shortest text.
std::string Shortest(double x) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, x);
    return {text, result.ptr};
}

}  // namespace

FleishmanMoments MomentsOf(const FleishmanCoefficients& k) {
    return {k.b * k.b + 6 * k.b * k.d + 2 * k.c * k.c + 15 * k.d * k.d, SkewnessOf(k.b, k.c, k.d),
            KurtosisOf(k.b, k.c, k.d)};
}

double MaxMonotoneSkewness() { return BoundarySkewness(PeakD()); }

std::optional<KurtosisRange> MonotoneKurtosisRange(double g1) {
    const double size = std::fabs(g1);
    if (!(size <= MaxMonotoneSkewness()))
        return std::nullopt;
    const DRange d = BoundaryCrossings(size);
    const FleishmanCoefficients low = Boundary(d.low);
    const FleishmanCoefficients high = Boundary(d.high);
    return KurtosisRange{KurtosisOf(low.b, low.c, low.d), KurtosisOf(high.b, high.c, high.d)};
}

double MinimumKurtosis(double g1) {
    const std::optional<KurtosisRange> range = MonotoneKurtosisRange(g1);
    return range ? range->least : kNaN;
}

std::optional<FleishmanCoefficients> SolveFleishman(double g1, double g2) {
    const std::optional<KurtosisRange> range = MonotoneKurtosisRange(g1);
    if (!range || !(g2 >= range->least - kSlack * (1 + range->least) && g2 <= range->most + kSlack * range->most))
        return std::nullopt;
    g2 = std::clamp(g2, range->least, range->most);
    const double size = std::fabs(g1);
    if (g1 == 0 && g2 == 0)
        return FleishmanCoefficients{};
    const DRange d = BoundaryCrossings(size);
    const auto excess = [&](double x) {
        const FleishmanCoefficients k = AtD(size, x);
        return KurtosisOf(k.b, k.c, k.d) - g2;
    };
    return Mirrored(AtD(size, Bisect(excess, d.low, d.high, true)), g1 < 0);
}

Expected<FleishmanCoefficients> TrueScoreShape(double observed_g1, double observed_g2, double reliability) {
    if (!(reliability > 0 && reliability <= 1))
        return Refused("the reliability " + Shortest(reliability) + " is not above 0 and at most 1");
    if (!std::isfinite(observed_g1) || !std::isfinite(observed_g2))
        return Refused("the skewness and excess kurtosis must be finite numbers");
    const double skew_scale = reliability * std::sqrt(reliability);
    const double kurtosis_scale = reliability * reliability;
    const double g1 = observed_g1 / skew_scale;
    const double g2 = observed_g2 / kurtosis_scale;
    const std::string at = " at reliability " + Shortest(reliability);
    const std::optional<KurtosisRange> range = MonotoneKurtosisRange(g1);
    if (!range) {
        const std::string most = Rounded(MaxMonotoneSkewness() * skew_scale, true);
        return Refused("skewness " + Shortest(observed_g1) + " is out of reach" + at + ": it can be from -" + most +
                       " to " + most);
    }
    if (const std::optional<FleishmanCoefficients> k = SolveFleishman(g1, g2))
        return *k;
    const std::string reachable =
        "from " + Rounded(range->least * kurtosis_scale, false) + " to " + Rounded(range->most * kurtosis_scale, true);
    const double bound = observed_g1 * observed_g1 - 2;
    if (observed_g2 < bound)
        return Refused("excess kurtosis " + Shortest(observed_g2) + " is below " + Shortest(bound) +
                       ", the least of any distribution with skewness " + Shortest(observed_g1) + "; here it can be " +
                       reachable);
    return Refused("excess kurtosis " + Shortest(observed_g2) + " is out of reach at skewness " +
                   Shortest(observed_g1) + " and reliability " + Shortest(reliability) + ": it can be " + reachable);
}

double FleishmanCorrelation(const FleishmanCoefficients& x, const FleishmanCoefficients& y, double rho) {
    const double linear = x.b * y.b + 3 * x.b * y.d + 3 * x.d * y.b + 9 * x.d * y.d;
    return rho * (linear + rho * (2 * x.c * y.c + rho * (6 * x.d * y.d)));
}

std::optional<double> IntermediateCorrelation(const FleishmanCoefficients& x, const FleishmanCoefficients& y,
                                              double r) {
    const double lowest = FleishmanCorrelation(x, y, -1);
    const double highest = FleishmanCorrelation(x, y, 1);
    if (!(r >= lowest && r <= highest))
        return std::nullopt;
    if (r == lowest)
        return -1.0;
    if (r == highest)
        return 1.0;
    return Bisect([&](double rho) { return FleishmanCorrelation(x, y, rho) - r; }, -1, 1, true);
}

}  // namespace vorn
