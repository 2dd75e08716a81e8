#include "truth/repeated_measures.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "design/design_extensions.h"
#include "design/within_factors.h"
#include "numeric/distributions.h"

namespace vorn {

namespace {

std::size_t At(int index) { return static_cast<std::size_t>(index); }

// Entry l (1..k) of normalized Helmert contrast r (1..k - 1) of k levels: 1 for the
// first r levels, -r for level r + 1, over sqrt(r (r + 1)).
double Helmert(int r, int l) {
    const double scale = 1.0 / std::sqrt(static_cast<double>(r) * (r + 1));
    if (l <= r)
        return scale;
    return l == r + 1 ? -r * scale : 0.0;
}

// The columns of M for within effect `within` (empty: the between effects' column of
// ones), each with an entry per variable. Column j's contrasts of the factors in the
// effect count with the first factor fastest, as ContrastRows counts those of the
// between factors.
std::vector<std::vector<double>> ContrastColumns(const WithinDesign& design, const std::vector<int>& within,
                                                 int num_vars) {
    if (within.empty())
        return {std::vector<double>(At(num_vars), 1.0)};
    int q = 1;
    for (const int w : within)
        q *= design.factors[At(w - 1)].levels - 1;
    std::vector<std::vector<double>> columns(At(q), std::vector<double>(At(num_vars), 1.0));
    for (int j = 0; j < q; ++j) {
        std::vector<int> contrast(design.factors.size() + 1, 0);
        int rest = j;
        for (const int w : within) {
            const int k = design.factors[At(w - 1)].levels;
            contrast[At(w)] = rest % (k - 1) + 1;
            rest /= k - 1;
        }
        for (int v = 1; v <= num_vars; ++v) {
            double entry = 1.0;
            for (int w = 1; w <= static_cast<int>(design.factors.size()); ++w) {
                const int k = design.factors[At(w - 1)].levels;
                entry *= contrast[At(w)] == 0 ? 1.0 / std::sqrt(static_cast<double>(k))
                                              : Helmert(contrast[At(w)], design.LevelOf(v, w));
            }
            columns[At(j)][At(v - 1)] = entry;
        }
    }
    return columns;
}

// What every test of one within effect (or of the sum, for the between effects) reads:
// the contrasts' cell means, and trace(S) and trace(S^2) of S = M' A M for the
// covariance or cross-product matrix A.
struct ContrastFigures {
    std::vector<std::vector<double>> cell_means;  // [j][c - 1]: contrast j's mean in cell c
    double trace = 0;
    double trace_of_square = 0;
    int q = 1;
};

ContrastFigures FiguresOf(const std::vector<std::vector<double>>& columns,
                          const std::vector<std::vector<double>>& cell_means, const std::vector<double>& matrix,
                          int num_vars) {
    ContrastFigures figures;
    const int q = static_cast<int>(columns.size());
    const int p = num_vars;
    figures.q = q;
    figures.cell_means.assign(At(q), std::vector<double>(cell_means.size(), 0.0));
    for (int j = 0; j < q; ++j)
        for (std::size_t c = 0; c < cell_means.size(); ++c)
            for (int v = 0; v < p; ++v)
                figures.cell_means[At(j)][c] += columns[At(j)][At(v)] * cell_means[c][At(v)];
    // A M, column by column, then S = M' (A M).
    std::vector<std::vector<double>> product(At(q), std::vector<double>(At(p), 0.0));
    for (int j = 0; j < q; ++j)
        for (int v = 0; v < p; ++v) {
            double sum = 0;
            for (int w = 0; w < p; ++w)
                sum += matrix[At(v * p + w)] * columns[At(j)][At(w)];
            product[At(j)][At(v)] = sum;
        }
    for (int i = 0; i < q; ++i)
        for (int j = 0; j < q; ++j) {
            double s = 0;
            for (int v = 0; v < p; ++v)
                s += columns[At(i)][At(v)] * product[At(j)][At(v)];
            if (i == j)
                figures.trace += s;
            figures.trace_of_square += s * s;
        }
    return figures;
}

double GreenhouseGeisser(const ContrastFigures& figures) {
    return figures.trace * figures.trace / (figures.q * figures.trace_of_square);
}

// The tests' shared part: the effects, each with the contrasts it reads and the sum of
// squares of its hypothesis (trace(H)) for these cell sizes and means.
struct EffectFigures {
    RepeatedEffect effect;
    const ContrastFigures* contrasts = nullptr;
    double hypothesis_ss = 0;
};

// The figures of every effect of the design for one set of cell sizes, cell means and
// covariance (or cross-product) matrix: the data's or the population's.
class RepeatedAnalysis {
public:
    RepeatedAnalysis(const DesignState& design, const std::vector<double>& cell_sizes,
                     const std::vector<std::vector<double>>& cell_means, const std::vector<double>& matrix,
                     double total_n) {
        const std::vector<RepeatedEffect> effects = RepeatedEffects(design);
        const int cells = design.NumCells();
        reason_ = DesignUntestable(cell_sizes, total_n - cells);
        for (const RepeatedEffect& effect : effects) {
            const auto found = std::find_if(subsets_.begin(), subsets_.end(),
                                            [&](const Subset& s) { return s.within == effect.within; });
            if (found == subsets_.end())
                subsets_.push_back(
                    {effect.within, FiguresOf(ContrastColumns(design.Extensions.within, effect.within, design.NumVars),
                                              cell_means, matrix, design.NumVars)});
        }
        for (const RepeatedEffect& effect : effects) {
            EffectFigures figures;
            figures.effect = effect;
            for (const Subset& s : subsets_)
                if (s.within == effect.within)
                    figures.contrasts = &s.figures;
            if (!Untestable(figures)) {
                const TypeThreeHypothesis hypothesis(design, effect.between, cell_sizes);
                for (const std::vector<double>& means : figures.contrasts->cell_means)
                    figures.hypothesis_ss += hypothesis.SumOfSquares(means);
            }
            figures_.push_back(figures);
        }
    }
    RepeatedAnalysis(const RepeatedAnalysis&) = delete;
    RepeatedAnalysis& operator=(const RepeatedAnalysis&) = delete;

    // Calls `test` with each effect that can be tested, in order, and puts each other
    // one in `left_out` with the reason.
    template <class Test>
    void ForEachTestable(std::vector<LeftOutTest>& left_out, Test&& test) const {
        for (const EffectFigures& figures : figures_) {
            if (const std::optional<std::string> why = Untestable(figures))
                left_out.push_back({figures.effect.name, *why});
            else
                test(figures);
        }
    }

private:
    [[nodiscard]] std::optional<std::string> Untestable(const EffectFigures& figures) const {
        const FactorialEffect shape{figures.effect.name, {}, figures.effect.df};
        return EffectUntestable(shape, reason_, figures.contrasts->trace);
    }

    struct Subset {
        std::vector<int> within;
        ContrastFigures figures;
    };
    std::optional<std::string> reason_;
    std::vector<Subset> subsets_;  // filled before figures_ points into it, never grown after
    std::vector<EffectFigures> figures_;
};

std::vector<double> CellSizes(const DesignState& design, double& total) {
    std::vector<double> sizes(At(design.NumCells()));
    total = 0;
    for (int c = 1; c <= design.NumCells(); ++c) {
        sizes[At(c - 1)] = std::max<Int32>(design.CellN[At(c)], 0);
        total += sizes[At(c - 1)];
    }
    return sizes;
}

}  // namespace

bool HasRepeatedMeasures(const DesignState& design) {
    const WithinDesign& within = design.Extensions.within;
    return within.Declared() && within.Cells() == design.NumVars;
}

std::vector<RepeatedEffect> RepeatedEffects(const DesignState& design) {
    const WithinDesign& within = design.Extensions.within;
    const int nw = static_cast<int>(within.factors.size());
    FactorialEffect intercept;
    intercept.df = 1;
    std::vector<FactorialEffect> between = FactorialEffects(design);
    std::vector<RepeatedEffect> effects;
    for (const FactorialEffect& b : between)
        effects.push_back({b.name, b, {}, b.df, 1});
    for (int size = 1; size <= nw; ++size)
        for (int mask = 1; mask < (1 << nw); ++mask) {
            if (std::popcount(static_cast<unsigned>(mask)) != size)
                continue;
            RepeatedEffect w;
            w.between = intercept;
            for (int k = 1; k <= nw; ++k)
                if ((mask & (1 << (k - 1))) != 0) {
                    w.within.push_back(k);
                    w.within_df *= within.factors[At(k - 1)].levels - 1;
                }
            w.name = WithinEffectName(within, w.within);
            w.df = w.within_df;
            effects.push_back(w);
            for (const FactorialEffect& b : between) {
                RepeatedEffect bw = w;
                bw.name = b.name + ":" + w.name;
                bw.between = b;
                bw.df = b.df * w.within_df;
                effects.push_back(bw);
            }
        }
    return effects;
}

ObservedRepeatedTests ComputeObservedRepeatedTests(const DesignState& design, const WithinCellSums& sums) {
    const double total_n = sums.TotalN();
    const int error_df_per_contrast = static_cast<int>(total_n) - design.NumCells();
    const RepeatedAnalysis analysis(design, sums.cell_n, sums.cell_means, sums.cross_products, total_n);
    ObservedRepeatedTests tests;
    analysis.ForEachTestable(tests.left_out, [&](const EffectFigures& figures) {
        const RepeatedEffect& effect = figures.effect;
        const ContrastFigures& contrasts = *figures.contrasts;
        RepeatedTestRow row;
        row.effect = effect.name;
        row.within = !effect.within.empty();
        row.ss = figures.hypothesis_ss;
        row.df = effect.df;
        row.error_ss = contrasts.trace;
        row.error_df = effect.within_df * error_df_per_contrast;
        row.f = (row.ss / row.df) / (row.error_ss / row.error_df);
        row.p = FUpperTail(row.f, row.df, row.error_df);
        row.partial_eta_sq = row.ss / (row.ss + row.error_ss);
        if (row.within) {
            const double q = effect.within_df;
            const double n = error_df_per_contrast;
            const double gg = GreenhouseGeisser(contrasts);
            const double denominator = q * (n - q * gg);
            const double hf = denominator > 0 ? std::min(1.0, ((n + 1) * q * gg - 2) / denominator) : 1.0;
            row.gg_epsilon = gg;
            row.hf_epsilon = hf;
            row.p_gg = FUpperTail(row.f, row.df * gg, row.error_df * gg);
            row.p_hf = FUpperTail(row.f, row.df * hf, row.error_df * hf);
        }
        tests.rows.push_back(row);
    });
    return tests;
}

PopulationRepeatedEffects ComputePopulationRepeatedEffects(const DesignState& design, const PopulationModel& model) {
    const int nv = design.NumVars;
    const int cells = design.NumCells();
    PopulationRepeatedEffects result;
    double total_n = 0;
    const std::vector<double> sizes = CellSizes(design, total_n);
    std::vector<std::vector<double>> means(At(cells), std::vector<double>(At(nv), 0.0));
    for (int c = 0; c < cells; ++c)
        for (int v = 0; v < nv; ++v) {
            const CensoredMoments& moments = model.cells[At(c)][At(v)];
            means[At(c)][At(v)] = moments.mean;
            if (moments.share_at_min > 0 || moments.share_at_max > 0)
                result.approximate = true;
        }
    // The observed scores' covariance within a cell: the true scores' plus the error
    // variance, which uncensored_sd holds with the true variance on the diagonal.
    std::vector<double> sigma = model.true_covariance;
    for (int v = 0; v < nv; ++v)
        sigma[At(v * nv + v)] = model.uncensored_sd[At(v)] * model.uncensored_sd[At(v)];

    const int error_df_per_contrast = static_cast<int>(total_n) - cells;
    const RepeatedAnalysis analysis(design, sizes, means, sigma, total_n);
    analysis.ForEachTestable(result.left_out, [&](const EffectFigures& figures) {
        const RepeatedEffect& effect = figures.effect;
        const ContrastFigures& contrasts = *figures.contrasts;
        const double q = effect.within_df;
        RepeatedPopulationRow row;
        row.effect = effect.name;
        row.within = !effect.within.empty();
        row.df1 = effect.df;
        row.df2 = effect.within_df * error_df_per_contrast;
        row.lambda = figures.hypothesis_ss * q / contrasts.trace;
        row.f = std::sqrt(row.lambda / (q * total_n));
        row.partial_eta_sq = row.lambda / (row.lambda + q * total_n);
        // Box's epsilon; 1 for a between effect, whose F is exactly noncentral F.
        const double epsilon = row.within ? GreenhouseGeisser(contrasts) : 1.0;
        const auto power = [&](double alpha, double critical_epsilon) {
            const double critical = FCriticalValue(alpha, critical_epsilon * row.df1, critical_epsilon * row.df2);
            return 1.0 - NoncentralFDistribution(critical, epsilon * row.df1, epsilon * row.df2, epsilon * row.lambda);
        };
        row.power_05 = power(0.05, 1.0);
        row.power_01 = power(0.01, 1.0);
        if (row.within) {
            row.epsilon = epsilon;
            row.power_gg_05 = power(0.05, epsilon);
            row.power_gg_01 = power(0.01, epsilon);
        }
        result.rows.push_back(row);
    });
    return result;
}

}  // namespace vorn
