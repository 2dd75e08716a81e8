/*
 * Works out, cell by cell, what share of scores goes missing and what means, SDs and correlations
 * the remaining cases have, treating the scores as jointly normal. ComputeMissingFigures calls
 * MomentsWhenPresent for each variable, each pair and all variables together. That function
 * reduces the missing rules to a few driver variables, factors the drivers' correlations, and lets
 * DriverIntegral integrate the chance of being present over independent normals. The shift in the
 * drivers' moments is then carried to every variable through its loadings. Matrices are flat, row
 * by row, with indices from 0.
 */
#include "truth/missing_figures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>

#include "numeric/gauss_legendre.h"

namespace vorn {

namespace {

// Each driver adds a nested integral of 8 panels with 20 nodes, so three drivers already mean
// 160^3, about 4.1 million, innermost steps. It must stay at least 2, because
// ComputeMissingFigures dereferences the result for a pair unchecked.
constexpr int kMaxDrivers = 3;
// The normal mass beyond 8 SDs is about 1e-15. The range must stay a whole number of panels, or
// the last panel would run past its end.
constexpr double kRange = 8;
constexpr double kPanel = 2;
// A pivot is the part of a driver's unit variance that earlier drivers leave unexplained; at or
// below this it counts as rounding and becomes 0.
constexpr double kPivotFloor = 1e-14;

std::size_t At(int i) { return static_cast<std::size_t>(i); }

// The higher the result, the likelier the score is missing: high z for Right, low z for Left, z
// near 0 for Mid, z far from 0 for Tail. Mid and Tail have a corner at z = 0, which Level has to
// tell ForEachNode about.
double Score(MissingType type, double z) {
    switch (type) {
        case MissingType::Right: return z;
        case MissingType::Left: return -z;
        case MissingType::Mid: return 0.75 - std::fabs(z);
        case MissingType::Tail: return std::fabs(z) - 0.75;
    }
    return z;
}

// 1 - P(missing) of a logistic factor at the driver's score z.
double PresentProbability(MissingType type, double shift, double z) {
    // A larger shift means fewer scores present. With Right at z = 0, a shift of 0 gives 1/2 and a
    // shift of 1 gives about 0.27.
    return 1 / (1 + std::exp(Score(type, z) + shift));
}

struct LogisticFactor {
    int slot = 0;  // the driver's place among the drivers
    MissingType type = MissingType::Right;
    double shift = 0;
};

// The nodes and weights (the normal density included) of one dimension, u ~ N(0, 1) over
// [-kRange, kRange]: 20-point rules on the panels of width kPanel.
struct Nodes {
    std::vector<double> u;
    std::vector<double> weight;
};
void AddPanel(Nodes& nodes, double from, double to) {
    const double centre = (from + to) / 2;
    const double half = (to - from) / 2;
    for (std::size_t i = 0; i < kLegendre20Nodes.size(); ++i)
        for (const double sign : {-1.0, 1.0}) {
            // The table holds one half of a symmetric rule on [-1, 1], so each entry serves both
            // signs. For the panel from 2 to 4, a node t lands at 3 + t and 3 - t.
            const double u = centre + sign * half * kLegendre20Nodes[i];
            nodes.u.push_back(u);
            nodes.weight.push_back(half * kLegendre20Weights[i] * std::exp(-u * u / 2) /
                                   std::sqrt(2 * std::numbers::pi));
        }
}

// The panels without a kink are the same at every call: made once.
const Nodes& WholePanels() {
    // ForEachNode finds a panel by its position, so the panels must be added from left to right,
    // each with the same number of nodes.
    static const Nodes whole = [] {
        Nodes nodes;
        for (double from = -kRange; from < kRange; from += kPanel)
            AddPanel(nodes, from, from + kPanel);
        return nodes;
    }();
    return whole;
}

// Calls visit(u, weight) for each node, the panel that holds `kink` (when there is one
// inside) split there into two.
template <typename Visit>
void ForEachNode(std::optional<double> kink, Visit&& visit) {
    const Nodes& whole = WholePanels();
    const std::size_t per_panel = 2 * kLegendre20Nodes.size();
    for (std::size_t at = 0; at < whole.u.size(); at += per_panel) {
        const double from = -kRange + kPanel * static_cast<double>(at / per_panel);
        const double to = from + kPanel;
        // A Gauss rule loses its accuracy across a corner, but keeps it on either side. A kink at
        // -0.5 splits the panel from -2 to 0 into -2..-0.5 and -0.5..0; one exactly on a panel
        // edge needs no split.
        if (kink && *kink > from && *kink < to) {
            Nodes split;
            AddPanel(split, from, *kink);
            AddPanel(split, *kink, to);
            for (std::size_t i = 0; i < split.u.size(); ++i)
                visit(split.u[i], split.weight[i]);
        } else {
            for (std::size_t i = at; i < at + per_panel; ++i)
                visit(whole.u[i], whole.weight[i]);
        }
    }
}

// E[W], E[W u] and E[W u u'] over independent standard normals u_1..u_k, W the product
// of the factors at z = L u.
struct DriverMoments {
    double m0 = 0;
    std::vector<double> m1;  // k
    std::vector<double> m2;  // k x k
};

// The vectors m1 and m2 must be sized for k before Level runs, since it only adds to them. The
// array u is shared by all depths of the recursion: on entry to Level(j), slots below j hold the
// current nodes.
struct DriverIntegral {
    int k = 0;
    std::vector<double> factor;  // L, k x k, lower
    std::vector<LogisticFactor> factors;
    std::array<double, kMaxDrivers> u{};
    DriverMoments moments;

    // The product of the factors whose driver sits at slot j, at its score z.
    [[nodiscard]] double FactorsAt(int j, double z) const {
        double product = 1;
        for (const LogisticFactor& f : factors)
            if (f.slot == j)
                product *= PresentProbability(f.type, f.shift, z);
        return product;
    }

    // Handles driver j and recurses to the next. The weight carries the node weights and presence
    // probabilities so far, so at depth k it is the whole product. With no drivers, Level(0, 1)
    // adds 1 to m0 at once.
    void Level(int j, double weight) {
        if (j == k) {
            moments.m0 += weight;
            for (int a = 0; a < k; ++a) {
                moments.m1[At(a)] += weight * u[At(a)];
                for (int b = 0; b < k; ++b)
                    moments.m2[At(a * k + b)] += weight * u[At(a)] * u[At(b)];
            }
            return;
        }
        double prefix = 0;
        for (int i = 0; i < j; ++i)
            prefix += factor[At(j * k + i)] * u[At(i)];
        const double pivot = factor[At(j * k + j)];
        // Such a slot adds nothing to m1 and m2. That does not distort the result, because
        // MomentsWhenPresent gives it a loading of 0 for every variable.
        if (pivot == 0) {
            // z_j is fixed by the earlier drivers: this dimension holds no mass of its own.
            u[At(j)] = 0;
            Level(j + 1, weight * FactorsAt(j, prefix));
            return;
        }
        bool kinked = false;
        for (const LogisticFactor& f : factors)
            kinked = kinked || (f.slot == j && (f.type == MissingType::Mid || f.type == MissingType::Tail));
        // The corner sits at z = 0, and z = prefix + pivot * u, so in u it lies at -prefix /
        // pivot: a prefix of 0.3 and a pivot of 0.6 put it at -0.5. It moves with the earlier
        // drivers' nodes.
        ForEachNode(kinked ? std::optional<double>(-prefix / pivot) : std::nullopt, [&](double node, double mass) {
            u[At(j)] = node;
            Level(j + 1, weight * mass * FactorsAt(j, prefix + pivot * node));
        });
    }
};

std::optional<double> CorrelationOf(const std::vector<double>& covariance, int n, int v, int w) {
    const double scale = std::sqrt(covariance[At(v * n + v)] * covariance[At(w * n + w)]);
    // Written as a negation so that a NaN scale is caught as well as a zero one.
    if (!(scale > 0))
        return std::nullopt;
    return std::clamp(covariance[At(v * n + w)] / scale, -1.0, 1.0);
}

// The order is row by row above the diagonal: for three variables (0,1), (0,2), (1,2).
// ComputeMissingFigures fills pairwise_correlations in the same order, so positions match.
std::vector<std::optional<double>> PairCorrelations(const std::vector<double>& covariance, int n) {
    std::vector<std::optional<double>> out;
    for (int v = 0; v < n; ++v)
        for (int w = v + 1; w < n; ++w)
            out.push_back(CorrelationOf(covariance, n, v, w));
    return out;
}

}  // namespace

// Gives the moments of all variables, not only the needed ones, among cases where every needed
// variable is present. Returns nothing when the needed rules involve more than kMaxDrivers
// different drivers.
std::optional<PresentMoments> MomentsWhenPresent(const std::vector<double>& means,
                                                 const std::vector<double>& covariance,
                                                 const std::vector<MissingRuleInCell>& rules,
                                                 const std::vector<int>& needed) {
    const int n = static_cast<int>(means.size());
    double constant = 1;
    std::vector<int> drivers;  // 0-based variables
    std::vector<LogisticFactor> factors;
    for (const int v : needed) {
        const MissingRuleInCell& rule = rules[At(v)];
        if (!rule.active || rule.share == 0)
            continue;
        // Missing completely at random depends on no score, so it scales the probability and
        // leaves the moments alone: shares of 0.1 and 0.2 give 0.9 * 0.8 = 0.72.
        if (rule.mechanism == MissingMechanism::Mcar) {
            constant *= 1 - rule.share;
            continue;
        }
        const int d = rule.driver - 1;
        // Rules with the same driver share a slot, and FactorsAt multiplies them at the same z.
        // This keeps the number of dimensions to that of different drivers.
        auto found = std::find(drivers.begin(), drivers.end(), d);
        if (found == drivers.end()) {
            if (static_cast<int>(drivers.size()) == kMaxDrivers)
                return std::nullopt;
            drivers.push_back(d);
            found = drivers.end() - 1;
        }
        factors.push_back({static_cast<int>(found - drivers.begin()), rule.type, rule.shift});
    }
    const int k = static_cast<int>(drivers.size());
    const auto sd = [&](int v) { return std::sqrt(std::max(0.0, covariance[At(v * n + v)])); };
    // Cov(X_v, z_d) for each variable and driver; the drivers' correlations.
    std::vector<double> with_driver(At(n * k));
    for (int v = 0; v < n; ++v)
        for (int j = 0; j < k; ++j) {
            const int d = drivers[At(j)];
            with_driver[At(v * k + j)] = sd(d) > 0 ? covariance[At(v * n + d)] / sd(d) : 0;
        }
    std::vector<double> factor(At(k * k));
    // Cholesky factor of the drivers' correlations; each row's diagonal comes last because it
    // needs the entries to its left. Two drivers correlating 0.6 give the second row 0.6, sqrt(1 -
    // 0.36) = 0.8. A driver without spread gets a zero row and stays at z = 0.
    for (int j = 0; j < k; ++j) {
        for (int i = 0; i <= j; ++i) {
            const int a = drivers[At(j)];
            const int b = drivers[At(i)];
            double c = sd(a) > 0 && sd(b) > 0 ? covariance[At(a * n + b)] / (sd(a) * sd(b)) : 0;
            for (int m = 0; m < i; ++m)
                c -= factor[At(j * k + m)] * factor[At(i * k + m)];
            if (i == j)
                factor[At(j * k + j)] = c > kPivotFloor ? std::sqrt(c) : 0;
            else
                factor[At(j * k + i)] = factor[At(i * k + i)] > 0 ? c / factor[At(i * k + i)] : 0;
        }
    }
    // A = Cov(X, z) solved against L: Cov(X_v, z) = L a_v, by forward substitution.
    std::vector<double> loading(At(n * k));
    for (int v = 0; v < n; ++v)
        for (int j = 0; j < k; ++j) {
            double c = with_driver[At(v * k + j)];
            for (int m = 0; m < j; ++m)
                c -= factor[At(j * k + m)] * loading[At(v * k + m)];
            const double pivot = factor[At(j * k + j)];
            loading[At(v * k + j)] = pivot > 0 ? c / pivot : 0;
        }

    DriverIntegral integral{k, factor, factors, {}, {0, std::vector<double>(At(k)), std::vector<double>(At(k * k))}};
    integral.Level(0, 1.0);
    const DriverMoments& moments = integral.moments;
    const double m0 = moments.m0;
    PresentMoments out;
    out.probability = constant * m0;
    out.means = means;
    out.covariance = covariance;
    // No case is present to condition on, so the means and covariance go back unchanged rather
    // than divided by zero.
    if (!(m0 > 0))
        return out;
    std::vector<double> mean_u(At(k));
    std::vector<double> cov_u(At(k * k));
    for (int a = 0; a < k; ++a)
        mean_u[At(a)] = moments.m1[At(a)] / m0;
    for (int a = 0; a < k; ++a)
        for (int b = 0; b < k; ++b)
            cov_u[At(a * k + b)] = moments.m2[At(a * k + b)] / m0 - mean_u[At(a)] * mean_u[At(b)] -
                                   (a == b ? 1.0 : 0.0);  // less the unit variance already in S
    // The part of X that the drivers don't explain is unaffected by the selection, so only the
    // loadings pass on the change. With one driver, a loading of 2 and a conditional variance of u
    // of 0.7, a variance of 10 becomes 10 + 2 * (0.7 - 1) * 2 = 8.8.
    for (int v = 0; v < n; ++v) {
        for (int j = 0; j < k; ++j)
            out.means[At(v)] += loading[At(v * k + j)] * mean_u[At(j)];
        for (int w = 0; w < n; ++w) {
            double change = 0;
            for (int a = 0; a < k; ++a)
                for (int b = 0; b < k; ++b)
                    change += loading[At(v * k + a)] * cov_u[At(a * k + b)] * loading[At(w * k + b)];
            out.covariance[At(v * n + w)] += change;
        }
    }
    return out;
}

std::vector<MissingCellFigures> ComputeMissingFigures(const DesignState& design, const PopulationModel& model,
                                                      const MissingPlan& plan) {
    const int n = model.num_vars;
    // Built once, since every cell shares it; only means, rules and sizes differ between cells.
    std::vector<double> covariance(At(n * n));
    for (int v = 0; v < n; ++v)
        for (int w = 0; w < n; ++w)
            covariance[At(v * n + w)] =
                v == w ? model.uncensored_sd[At(v)] * model.uncensored_sd[At(v)] : model.true_covariance[At(v * n + w)];
    std::vector<int> all(At(n));
    for (int v = 0; v < n; ++v)
        all[At(v)] = v;

    std::vector<MissingCellFigures> cells;
    for (int c = 1; c <= design.NumCells(); ++c) {
        std::vector<double> means(At(n));
        for (int v = 0; v < n; ++v)
            means[At(v)] = design.CellTable[At(c)][At(design.NumFactors + 2 + v)];  // after the size column
        std::vector<MissingRuleInCell> rules(At(n));
        for (int v = 0; v < n; ++v) {
            const MissingPlanVariable& p = plan.variables[At(v)];
            if (!p.active)
                continue;
            rules[At(v)] = {true,     p.mechanism,         p.type,
                            p.driver, p.shares[At(c - 1)], static_cast<double>(p.shifts[At(c - 1)])};
        }
        MissingCellFigures cell;
        cell.full_correlations = PairCorrelations(covariance, n);
        for (int v = 0; v < n; ++v) {
            // At most one driver: always within reach.
            const PresentMoments m = *MomentsWhenPresent(means, covariance, rules, {v});
            cell.variables.push_back({1 - m.probability, means[At(v)], std::sqrt(covariance[At(v * n + v)]),
                                      m.means[At(v)], std::sqrt(std::max(0.0, m.covariance[At(v * n + v)]))});
        }
        for (int v = 0; v < n; ++v)
            for (int w = v + 1; w < n; ++w) {
                // At most two drivers, so a result is certain. Each pair is conditioned on its own
                // two variables, so the pairwise correlations come from different sets of cases
                // and need not form a valid matrix together.
                const PresentMoments m = *MomentsWhenPresent(means, covariance, rules, {v, w});
                cell.pairwise_correlations.push_back(CorrelationOf(m.covariance, n, v, w));
            }
        // With more than kMaxDrivers different drivers there is no result, and the listwise fields
        // keep their defaults; readers must check the listwise flag first.
        if (const std::optional<PresentMoments> m = MomentsWhenPresent(means, covariance, rules, all)) {
            cell.listwise = true;
            cell.complete_share = m->probability;
            cell.expected_complete_cases = design.CellN[At(c)] * m->probability;
            cell.listwise_means = m->means;
            for (int v = 0; v < n; ++v)
                cell.listwise_sds.push_back(std::sqrt(std::max(0.0, m->covariance[At(v * n + v)])));
            cell.listwise_correlations = PairCorrelations(m->covariance, n);
        }
        cells.push_back(std::move(cell));
    }
    return cells;
}

}  // namespace vorn
