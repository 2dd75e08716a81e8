#include "generate/exact_samples.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/errors.h"
#include "numeric/checked_store.h"
#include "numeric/extended.h"
#include "numeric/symmetric_eigen.h"

namespace vorn {

namespace {

// Target eigenvalues at or below this share of the largest are taken as 0: a correlation
// of 1 or an SD of 0 leaves one that the rounding of the target's entries makes some
// 1e-16 of the largest, where a wanted one is far above.
constexpr double kTargetRankShare = 1e-12;

// A whitened direction of a cell's scores needs a variance above this share of the
// largest; one of n >= V + 1 normal draws falls below it with no real chance.
constexpr double kSampleRankShare = 1e-24;

std::string CellText(const DesignState& design, int cell) {
    std::string text = "cell " + std::to_string(cell) + " (level";
    text += design.NumFactors > 1 ? "s " : " ";
    for (int f = 1; f <= design.NumFactors; ++f) {
        text += (f > 1 ? ", " : "") + std::to_string(static_cast<long long>(design.CellTable[cell][f]));
    }
    return text + ")";
}

// Calls visit(cell, first, count) for each cell holding any of cases 1..TotalCases,
// its cases first..first + count - 1, in the order the cases are laid out.
template <typename Visit>
void ForEachSampledCell(const DesignState& design, Visit visit) {
    int first = 1;
    for (int c = 1; c <= design.NumCells() && first <= design.TotalCases; ++c) {
        if (design.CellN[c] <= 0)
            continue;
        const int count = std::min<int>(design.CellN[c], design.TotalCases - first + 1);
        visit(c, first, count);
        first += count;
    }
}

// The sum of a(k) b(k) over k = 0..count - 1, from 0 in increasing k.
template <typename A, typename B>
Extended Dot(int count, A a, B b) {
    Extended sum(0.0);
    for (int k = 0; k < count; ++k)
        sum = sum + a(k) * b(k);
    return sum;
}

Extended Max(const std::vector<Extended>& values) {
    Extended largest(0.0);
    for (const Extended& value : values)
        if (value > largest)
            largest = value;
    return largest;
}

// The target covariance of the observed scores, as the lower triangle of a matrix: the
// requested one, or with `reproduced` the one the data have in the population when
// made with the factor L: true scores of covariance TrueSD L L' TrueSD, whose variances
// differ from the requested ones where L could not reproduce the matrix, plus the errors'.
ExtendedMatrix TargetCovariance(const DesignState& design, bool reproduced) {
    const int n = design.NumVars;
    ExtendedMatrix target(n);
    for (int r = 1; r <= n; ++r) {
        for (int c = 1; c <= r; ++c) {
            Extended correlation = r == c ? 1.0 : design.GenCorrMatrix[r][c];
            if (reproduced) {
                correlation = 0.0;
                for (int k = 1; k <= c; ++k)
                    correlation = correlation + Extended(design.LowerFactor[r][k]) * design.LowerFactor[c][k];
            }
            target(r - 1, c - 1) = Extended(design.TrueSD[r]) * design.TrueSD[c] * correlation;
        }
        if (reproduced)
            target(r - 1, r - 1) = target(r - 1, r - 1) + Extended(design.ErrorSD[r]) * design.ErrorSD[r];
        else
            target(r - 1, r - 1) = Extended(design.ObservedSD[r]) * design.ObservedSD[r];
    }
    return target;
}

// The target's eigen decomposition; the reproduced matrix's when the requested one has
// an eigenvalue below minus the rank share of the largest.
SymmetricEigen TargetEigen(const DesignState& design) {
    SymmetricEigen eigen = DecomposeSymmetric(TargetCovariance(design, false));
    const Extended limit = Max(eigen.values) * kTargetRankShare;
    for (const Extended& value : eigen.values)
        if (value < -limit)
            return DecomposeSymmetric(TargetCovariance(design, true));
    return eigen;
}

}  // namespace

void CheckExactSamples(const DesignState& design) {
    // Correlations meant as written are reached through other correlations before the
    // limits and the rounding; an exact sample would put the requested ones there instead.
    if (design.Extensions.shapes.correlations_as_written)
        throw InputError(
            "Cannot generate data: exact samples make the correlations before limits and rounding the requested "
            "ones, so the correlations cannot also be meant as written.");
    // Missing values are driven by the scores before the limits, which an exact sample
    // replaces after they are drawn.
    if (design.Extensions.missing.Declared())
        throw InputError("Cannot generate data: exact samples cannot be combined with missing values.");
    ForEachSampledCell(design, [&](int cell, int, int count) {
        if (count < design.NumVars + 1)
            throw InputError("Cannot generate data: an exact sample of " + std::to_string(design.NumVars) +
                             (design.NumVars == 1 ? " variable" : " variables") + " needs at least " +
                             std::to_string(design.NumVars + 1) + " cases in each cell, and " + CellText(design, cell) +
                             " has " + std::to_string(count) + ".");
    });
}

void MakeExactSamples(DesignState& design) {
    const int num_vars = design.NumVars;
    const int num_factors = design.NumFactors;

    // The target's kept eigenvectors P (V x k) and the roots of their eigenvalues.
    const SymmetricEigen target = TargetEigen(design);
    const Extended keep_above = Max(target.values) * kTargetRankShare;
    std::vector<int> kept;
    for (int j = 0; j < num_vars; ++j)
        if (target.values[static_cast<std::size_t>(j)] > keep_above)
            kept.push_back(j);
    const auto rank = static_cast<int>(kept.size());
    std::vector<Extended> root_values;
    for (const int j : kept)
        root_values.push_back(Sqrt(target.values[static_cast<std::size_t>(j)]));
    const auto p = [&](int v, int j) { return target.vectors(v, kept[static_cast<std::size_t>(j)]); };

    CaseTable& data = design.GeneratedData;
    ForEachSampledCell(design, [&](int cell, int first, int count) {
        const auto& cell_row = design.CellTable[cell];
        // The scores centred at the cell's sample means, then projected: U = Z P.
        std::vector<Extended> means(static_cast<std::size_t>(num_vars));
        for (int v = 0; v < num_vars; ++v) {
            Extended sum(0.0);
            for (int i = 0; i < count; ++i)
                sum = sum + data(first + i, num_factors + 1 + v);
            means[static_cast<std::size_t>(v)] = sum / Extended(static_cast<double>(count));
        }
        std::vector<Extended> z(static_cast<std::size_t>(count) * num_vars);
        for (int i = 0; i < count; ++i)
            for (int v = 0; v < num_vars; ++v)
                z[static_cast<std::size_t>(i) * num_vars + v] =
                    Extended(data(first + i, num_factors + 1 + v)) - means[static_cast<std::size_t>(v)];
        std::vector<Extended> u(static_cast<std::size_t>(count) * rank);
        for (int i = 0; i < count; ++i)
            for (int j = 0; j < rank; ++j) {
                Extended sum(0.0);
                for (int v = 0; v < num_vars; ++v)
                    sum = sum + z[static_cast<std::size_t>(i) * num_vars + v] * p(v, j);
                u[static_cast<std::size_t>(i) * rank + j] = sum;
            }
        // S_U = U'U / (n - 1) and its symmetric inverse root W.
        ExtendedMatrix sample(rank);
        const Extended divisor(static_cast<double>(count - 1));
        for (int r = 0; r < rank; ++r)
            for (int c = 0; c <= r; ++c) {
                Extended sum(0.0);
                for (int i = 0; i < count; ++i)
                    sum = sum + u[static_cast<std::size_t>(i) * rank + r] * u[static_cast<std::size_t>(i) * rank + c];
                sample(r, c) = sum / divisor;
            }
        const SymmetricEigen eigen = DecomposeSymmetric(sample);
        const Extended sample_floor = Max(eigen.values) * kSampleRankShare;
        std::vector<Extended> inverse_roots;
        for (const Extended& value : eigen.values) {
            if (!(value > sample_floor))
                throw InputError("Cannot generate data: the scores of " + CellText(design, cell) +
                                 " vary in fewer directions than the requested correlations; no exact sample"
                                 " can be made of them.");
            inverse_roots.push_back(Extended(1.0) / Sqrt(value));
        }
        // M = P W diag(root_values) P', V x V.
        ExtendedMatrix w(rank);
        for (int r = 0; r < rank; ++r)
            for (int c = 0; c < rank; ++c) {
                Extended sum(0.0);
                for (int k = 0; k < rank; ++k)
                    sum = sum + eigen.vectors(r, k) * inverse_roots[static_cast<std::size_t>(k)] * eigen.vectors(c, k);
                w(r, c) = sum * root_values[static_cast<std::size_t>(c)];
            }
        ExtendedMatrix pw(num_vars);  // P W diag(root_values), V x k in the first k columns
        for (int v = 0; v < num_vars; ++v)
            for (int c = 0; c < rank; ++c)
                pw(v, c) = Dot(
                    rank, [&](int k) { return p(v, k); }, [&](int k) { return w(k, c); });
        ExtendedMatrix m(num_vars);
        for (int r = 0; r < num_vars; ++r)
            for (int c = 0; c < num_vars; ++c)
                m(r, c) = Dot(
                    rank, [&](int k) { return pw(r, k); }, [&](int k) { return p(c, k); });
        for (int i = 0; i < count; ++i)
            for (int v = 1; v <= num_vars; ++v) {
                Extended sum = cell_row[num_factors + 1 + v];
                for (int k = 0; k < num_vars; ++k)
                    sum = sum + z[static_cast<std::size_t>(i) * num_vars + k] * m(k, v - 1);
                double x = Store(sum);
                const double min = design.VarParams.MinScore[v];
                const double max = design.VarParams.MaxScore[v];
                if (!IsNoLimit(min) && x < min)
                    x = min;
                if (!IsNoLimit(max) && x > max)
                    x = max;
                data(first + i, num_factors + v) = x;
            }
    });
}

}  // namespace vorn
