#include "truth/inexact_matrix.h"

#include <array>
#include <cmath>

#include "design/var_label.h"
#include "generate/generator.h"
#include "numeric/cholesky.h"
#include "numeric/number_text.h"

namespace vorn {

namespace {

// Coefficients below this are rounding left by the back substitution, not a term.
constexpr double kNegligible = 1e-12;

std::string TwoDigitNumber(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

}  // namespace

InexactMatrix DescribeInexactMatrix(const DesignState& design) {
    const int nv = design.NumVars;
    std::array<double, kMaxVars*(kMaxVars + 1) / 2 + 1> packed{};
    FactorGenCorrMatrix(design, packed.data());
    const auto lower = [&packed](int r, int c) { return packed[static_cast<std::size_t>(PackedIndex(r, c))]; };

    InexactMatrix result;
    for (int v = 1; v <= nv; ++v) {
        long double squares = 0;
        for (int k = 1; k <= v; ++k)
            squares += static_cast<long double>(lower(v, k)) * lower(v, k);

        // A zero pivot: row v of the factor lies in the span of the earlier rows whose
        // pivots stayed positive. Those rows, restricted to their own columns, form a
        // lower triangle with a positive diagonal, so L_J' b = (row v)_J has one
        // solution, found from the last of them back to the first.
        if (v > 1 && lower(v, v) == 0.0) {
            std::vector<int> basis;
            for (int j = 1; j < v; ++j)
                if (lower(j, j) > 0.0)
                    basis.push_back(j);
            std::vector<long double> b(basis.size(), 0.0L);
            for (std::size_t a = basis.size(); a-- > 0;) {
                const int j = basis[a];
                long double rest = lower(v, j);
                for (std::size_t later = a + 1; later < basis.size(); ++later)
                    rest -= b[later] * lower(basis[later], j);
                b[a] = rest / lower(j, j);
            }
            ExactCombination combination;
            combination.variable = v;
            for (std::size_t a = 0; a < basis.size(); ++a) {
                if (std::fabs(static_cast<double>(b[a])) < kNegligible)
                    continue;
                combination.others.push_back(basis[a]);
                combination.coefficients.push_back(static_cast<double>(b[a]));
            }
            result.combinations.push_back(combination);
        }

        // The observed variance is PopSD^2 (squares + 1 / Reliability - 1), where the
        // design asks for PopSD^2 / Reliability.
        const double pop_sd = design.VarParams.PopSD[v];
        const double reliability = design.VarParams.Reliability[v];
        if (!(pop_sd >= 0) || !(reliability > 0 && reliability <= 1))
            continue;
        const long double requested = pop_sd / std::sqrt(static_cast<long double>(reliability));
        const long double generated =
            pop_sd * std::sqrt(std::max(0.0L, squares + 1.0L / static_cast<long double>(reliability) - 1.0L));
        if (std::fabs(generated - requested) > 1e-9L * requested)
            result.changed_sds.push_back({v, static_cast<double>(requested), static_cast<double>(generated)});
    }
    return result;
}

std::vector<std::string> InexactMatrixLines(const DesignState& design) {
    const InexactMatrix matrix = DescribeInexactMatrix(design);
    std::vector<std::string> lines;
    for (const ExactCombination& c : matrix.combinations) {
        std::string line =
            VarLabel(c.variable) + " is an exact combination of others: z" + TwoDigitNumber(c.variable) + " =";
        if (c.others.empty())
            line += " 0";
        for (std::size_t k = 0; k < c.others.size(); ++k) {
            const double b = c.coefficients[k];
            line += k == 0 ? (b < 0 ? " -" : " ") : (b < 0 ? " - " : " + ");
            line += FileNumber(std::fabs(b), 4) + " z" + TwoDigitNumber(c.others[k]);
        }
        lines.push_back(line);
    }
    if (!matrix.combinations.empty())
        lines.emplace_back("(z: the true scores in units of their requested SDs)");
    for (const ChangedSd& sd : matrix.changed_sds) {
        const std::string ratio = sd.requested > 0 ? FileNumber(sd.generated / sd.requested, 4) + " times" : "unlike";
        lines.push_back(VarLabel(sd.variable) + ": SD " + ratio + " the requested, " + FileNumber(sd.generated, 4) +
                        " instead of " + FileNumber(sd.requested, 4));
    }
    return lines;
}

}  // namespace vorn
