/*
 * Computes the standard normal distribution function and the probability that two correlated
 * standard normals both exceed given limits. BivariateNormalUpper settles infinite limits and zero
 * correlation directly, then integrates numerically by one of two formulas, chosen by the size of
 * rho. Both use OverRule with a Gauss-Legendre rule from RuleFor, which takes more nodes as the
 * correlation grows. BivariateNormalCdf gets the lower probability from the same code by symmetry.
 */
#include "numeric/bivariate_normal.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vorn {

namespace {

constexpr double kTwoPi = 6.283185307179586477;

// Half of a symmetric Gauss-Legendre rule on [-1, 1]: nodes x and weights w of the
// positive side; the rule is used on [0, 2] as the nodes 1 - x and 1 + x.
struct HalfRule {
    const double* x;
    const double* w;
    int size;
};

constexpr std::array<double, 3> kX6{0.9324695142031522, 0.6612093864662647, 0.2386191860831970};
constexpr std::array<double, 3> kW6{0.1713244923791705, 0.3607615730481384, 0.4679139345726904};
constexpr std::array<double, 6> kX12{0.9815606342467191, 0.9041172563704750, 0.7699026741943050,
                                     0.5873179542866171, 0.3678314989981802, 0.1252334085114692};
constexpr std::array<double, 6> kW12{0.04717533638651177, 0.1069393259953183, 0.1600783285433464,
                                     0.2031674267230659,  0.2334925365383547, 0.2491470458134029};
constexpr std::array<double, 10> kX20{0.9931285991850949, 0.9639719272779138, 0.9122344282513259, 0.8391169718222188,
                                      0.7463319064601508, 0.6360536807265150, 0.5108670019508271, 0.3737060887154196,
                                      0.2277858511416451, 0.07652652113349733};
constexpr std::array<double, 10> kW20{
    0.01761400713915212, 0.04060142980038694, 0.06267204833410906, 0.08327674157670475, 0.1019301198172404,
    0.1181945319615184,  0.1316886384491766,  0.1420961093183821,  0.1491729864726037,  0.1527533871307259};

// Stronger correlation makes the integrand harder to follow, so the rule grows from 6 to 12 to 20
// points. The size returned counts pairs of nodes, half the points.
HalfRule RuleFor(double size) {
    if (size < 0.3)
        return {kX6.data(), kW6.data(), 3};
    if (size < 0.75)
        return {kX12.data(), kW12.data(), 6};
    return {kX20.data(), kW20.data(), 10};
}

// Applies f to both nodes 1 -+ x of each pair, weighted.
template <typename F>
double OverRule(const HalfRule& rule, const F& f) {
    // The stored weights of a half rule add up to 1, so a constant f = 1 gives 2, the length of
    // [0, 2].
    double sum = 0;
    for (int i = 0; i < rule.size; ++i)
        sum += rule.w[i] * (f(1 - rule.x[i]) + f(1 + rule.x[i]));
    return sum;
}

}  // namespace

// erfc keeps small lower-tail values accurate where 1 minus a value near 1 would lose them. For
// the same reason upper tails are taken as NormalCdf(-h), not 1 - NormalCdf(h).
double NormalCdf(double x) { return 0.5 * std::erfc(-x * 0.70710678118654752440); }

double BivariateNormalUpper(double h, double k, double rho) {
    // The negated range test also catches a NaN rho, which fails both comparisons.
    if (std::isnan(h) || std::isnan(k) || !(rho >= -1 && rho <= 1))
        return std::nan("");
    // Plus infinity is tested first because an impossible condition gives 0 even when the other
    // limit is minus infinity. Past these tests both limits are finite, so h * k cannot be
    // infinity times 0.
    if (h == HUGE_VAL || k == HUGE_VAL)
        return 0;
    if (h == -HUGE_VAL)
        return k == -HUGE_VAL ? 1 : NormalCdf(-k);
    if (k == -HUGE_VAL)
        return NormalCdf(-h);
    if (rho == 0)
        return NormalCdf(-h) * NormalCdf(-k);
    const HalfRule rule = RuleFor(std::fabs(rho));
    double hk = h * k;
    double bvn = 0;
    if (std::fabs(rho) < 0.925) {
        // Plackett: P = Phi(-h) Phi(-k) + the integral of phi2 over rho = sin(theta),
        // theta from 0 to asin(rho).
        const double hs = (h * h + k * k) / 2;
        // Half the angle, because t runs over [0, 2]; it is also the scale factor of that
        // substitution, applied after the sum. For h = k = 0 and rho = 0.5 the sum is 2, so 2 *
        // 0.2618 / 6.2832 + 0.25 gives 1/3.
        const double asr = std::asin(rho) / 2;
        bvn = OverRule(rule, [&](double t) {
            const double sn = std::sin(asr * t);
            return std::exp((sn * hk - hs) / (1 - sn * sn));
        });
        bvn = bvn * asr / kTwoPi + NormalCdf(-h) * NormalCdf(-k);
    } else {
        // Near rho = +-1: with k's sign turned for a negative rho, the distance from the
        // degenerate P(X > max(h, k)) (or its mirror), integrated in x = sqrt(1 - r^2).
        if (rho < 0) {
            k = -k;
            hk = -hk;
        }
        // At rho = +-1 the width is 0 and would be divided by; bvn stays 0 and the degenerate
        // probability below is the whole answer.
        if (std::fabs(rho) < 1) {
            const double as = 1 - rho * rho;
            double a = std::sqrt(as);
            const double bs = (h - k) * (h - k);
            const double c = (4 - hk) / 8;
            const double d = (12 - hk) / 80;
            double asr = -(bs / as + hk) / 2;
            // Terms with exponents of -100 or less are dropped, as exp(-100) is about 4e-44. This
            // and the next block integrate a series expansion of the integrand in closed form.
            if (asr > -100)
                bvn = a * std::exp(asr) * (1 - c * (bs - as) * (1 - d * bs) / 3 + c * d * as * as);
            if (hk > -100) {
                const double b = std::sqrt(bs);
                const double sp = std::sqrt(kTwoPi) * NormalCdf(-b / a);
                bvn -= std::exp(-hk / 2) * sp * b * (1 - c * bs * (1 - d * bs) / 3);
            }
            a /= 2;
            // The quadrature handles only what the expansion misses, sp - ep, which is small and
            // smooth. That is expansion minus exact, hence the signs when tail and bvn are
            // combined.
            const double tail = OverRule(rule, [&](double t) {
                const double xs = (a * t) * (a * t);
                const double exponent = -(bs / xs + hk) / 2;
                if (!(exponent > -100))
                    return 0.0;
                const double sp = 1 + c * xs * (1 + 5 * d * xs);
                const double rs = std::sqrt(1 - xs);
                const double ep = std::exp(-(hk / 2) * xs / ((1 + rs) * (1 + rs))) / rs;
                return std::exp(exponent) * (sp - ep);
            });
            bvn = (a * tail - bvn) / kTwoPi;
        }
        if (rho > 0) {
            bvn += NormalCdf(-std::max(h, k));
        } else if (h >= k) {
            // With k turned, the strip between h and k is empty here, so only the correction
            // counts.
            bvn = -bvn;
        } else {
            // Subtracts the smaller tails: for h = 9 and k = 10 both lower probabilities round to
            // 1 and their difference would be lost.
            const double between = h < 0 ? NormalCdf(k) - NormalCdf(h) : NormalCdf(-h) - NormalCdf(-k);
            bvn = between - bvn;
        }
    }
    // Rounding can carry a result slightly outside the range of a probability.
    return std::clamp(bvn, 0.0, 1.0);
}

// Negating both variables leaves their correlation unchanged, so P(X < h, Y < k) equals P(X > -h,
// Y > -k).
double BivariateNormalCdf(double h, double k, double rho) { return BivariateNormalUpper(-h, -k, rho); }

}  // namespace vorn
