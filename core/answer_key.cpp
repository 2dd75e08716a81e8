/*
 * Compares the population values a design was generated from with the figures its scores yield,
 * and prints the two side by side. ComputeAnswerKey walks the generated rows cell by cell, passes
 * scores through their file text and back, and fills in each cell's figures while adding its
 * cross-products to a running total for the correlations. WriteAnswerKey formats that result and
 * computes no statistics itself. The data must have been generated beforehand, and CellN must
 * still match the rows, since it decides where each cell begins.
 */
#include "answer_key.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

#include "info_report.h"
#include "number_text.h"

namespace vorn {

namespace {

constexpr const char* kEol = "\r\n";
constexpr int kFieldWidth = 11;
constexpr int kShareWidth = 9;
constexpr int kCorrDecimals = 4;

// A score as the data file holds it, read back.
double WrittenScore(double score, int decimals) {
    // Going through the text applies the file's own rounding, so the figures match what a reader
    // of the file would compute. Text that does not parse falls back to the unrounded score.
    return ParseReal(FileNumber(score, decimals), '.').value_or(score);
}

// Figures of variable v carry two more decimals than its data, within 2..8.
int FigureDecimals(const DesignState& design, int v) {
    // Decimals of 0 gives 2, 2 gives 4, and 7 is held at 8.
    return std::clamp(design.VarParams.Decimals[v] + 2, 2, 8);
}

// A missing figure becomes a right-aligned dash, which keeps it distinct from a computed zero.
std::string Field(const std::optional<double>& x, int width, int decimals) {
    if (!x)
        return std::string(static_cast<std::size_t>(width - 1), ' ') + "-";
    return FileField(*x, width, decimals);
}

std::string ShareField(const std::optional<double>& share) {
    if (!share)
        return std::string(kShareWidth - 1, ' ') + "-";
    const std::string text = FileNumber(*share * 100.0, 1) + "%";
    // A share of 0.125 becomes 12.5%, five characters after four spaces. The floor of 0 matters
    // for text wider than the field: a negative count cast to size_t would ask for an enormous
    // string.
    return std::string(static_cast<std::size_t>(std::max<int>(0, kShareWidth - static_cast<int>(text.size()))),
                       ' ') +
           text;
}

std::string Padded(const std::string& text, int width) {
    std::string out(static_cast<std::size_t>(std::max<int>(0, width - static_cast<int>(text.size()))), ' ');
    return out + text;
}

}  // namespace

AnswerKey ComputeAnswerKey(const DesignState& design) {
    const int nf = design.NumFactors;
    const int nv = design.NumVars;
    const VarParamsTable& params = design.VarParams;
    const auto at = [](int index) { return static_cast<std::size_t>(index); };

    AnswerKey key;
    // Sums of cross-products of the deviations from the cell means, [v][w] with w <= v:
    // one cell's and all cells' together.
    using Square = std::vector<std::vector<long double>>;
    // One extra row and column let the 1-based variable numbers index directly; index 0 stays
    // unused.
    const Square zero(at(nv + 1), std::vector<long double>(at(nv + 1), 0));
    Square pooled = zero;
    std::vector<double> scores(at(nv + 1));

    int first_row = 1;  // cases are laid out cell by cell, CellN[c] rows each (none if <= 0)
    for (int c = 1; c <= design.NumCells(); ++c) {
        CellKey cell;
        for (int f = 1; f <= nf; ++f)
            cell.levels[at(f)] = static_cast<Int32>(design.CellTable[c][f]);
        // A negative size counts as an empty cell. last_row is then first_row - 1, so the row
        // loops are skipped and the next cell starts at the same row.
        cell.n = std::max<Int32>(design.CellN[c], 0);
        const int last_row = first_row + cell.n - 1;
        const auto written = [&](int row, int v) {
            return WrittenScore(design.GeneratedData(row, nf + v), params.Decimals[v]);
        };

        std::vector<long double> means(at(nv + 1), 0);
        for (int v = 1; v <= nv; ++v) {
            CellVariableKey figures;
            // The table row holds the nf levels, then the cell size, then the means: with 3
            // factors, variable 1 is in column 5.
            figures.population_mean = design.CellTable[c][nf + 1 + v];
            // A PopSD of 10 with a Reliability of 0.8 gives about 11.18, as measurement error
            // widens the observed scores.
            figures.population_sd =
                static_cast<double>(params.PopSD[v] / std::sqrt(static_cast<long double>(params.Reliability[v])));
            if (cell.n > 0) {
                long double sum = 0;
                int low = 0;
                int high = 0;
                for (int row = first_row; row <= last_row; ++row) {
                    const double score = design.GeneratedData(row, nf + v);
                    sum += written(row, v);
                    low += score == params.MinScore[v] ? 1 : 0;
                    high += score == params.MaxScore[v] ? 1 : 0;
                }
                // The long double mean is kept for the deviations below; the key stores it
                // narrowed to double.
                means[at(v)] = sum / cell.n;
                figures.achieved_mean = static_cast<double>(means[at(v)]);
                // The counts run for every variable, but a share is stored only where a limit
                // exists, so no limit stays distinct from a limit that no score reached.
                if (!IsNoLimit(params.MinScore[v]))
                    figures.censored_low = static_cast<double>(low) / cell.n;
                if (!IsNoLimit(params.MaxScore[v]))
                    figures.censored_high = static_cast<double>(high) / cell.n;
            }
            cell.variables.push_back(figures);
        }

        // A second pass over the rows is needed because the deviations require the finished means.
        Square local = zero;
        for (int row = first_row; row <= last_row; ++row) {
            // The row is converted once per variable before the pair loop, which would otherwise
            // repeat the text conversion for each pair.
            for (int v = 1; v <= nv; ++v)
                scores[at(v)] = written(row, v);
            for (int v = 1; v <= nv; ++v)
                for (int w = 1; w <= v; ++w)
                    local[at(v)][at(w)] += (scores[at(v)] - means[at(v)]) * (scores[at(w)] - means[at(w)]);
        }
        for (int v = 1; v <= nv; ++v) {
            // The diagonal holds the sum of squared deviations. Requiring two cases also keeps the
            // divisor from being 0.
            if (cell.n > 1)
                cell.variables[at(v - 1)].achieved_sd = static_cast<double>(std::sqrt(local[at(v)][at(v)] / (cell.n - 1)));
            // Cells are added without weights, so larger ones count for more; an empty or one-case
            // cell adds zeros.
            for (int w = 1; w <= v; ++w)
                pooled[at(v)][at(w)] += local[at(v)][at(w)];
        }
        // The move comes last because it gives up the cell's contents, after the standard
        // deviations have been filled in.
        key.cells.push_back(std::move(cell));
        first_row = last_row + 1;
    }

    for (int v = 1; v <= nv; ++v) {
        for (int w = v + 1; w <= nv; ++w) {
            CorrelationKey pair;
            pair.first = v;
            pair.second = w;
            // A correlation of 0.3 between two variables of reliability 0.8 becomes 0.3 * 0.8 =
            // 0.24.
            pair.population = static_cast<double>(
                design.GenCorrMatrix[w][v] *
                std::sqrt(static_cast<long double>(params.Reliability[v]) * params.Reliability[w]));
            const long double vv = pooled[at(v)][at(v)];
            const long double ww = pooled[at(w)][at(w)];
            // No divisor by N is needed, since it would cancel between numerator and denominator.
            // The sums were filled only for row >= column, hence [w][v] with w > v. The test on
            // both variances avoids dividing by zero.
            if (vv > 0 && ww > 0)
                pair.achieved = static_cast<double>(pooled[at(w)][at(v)] / std::sqrt(vv * ww));
            key.correlations.push_back(pair);
        }
    }
    return key;
}

// The key must come from this same design: labels, decimals and totals are read from the design,
// the figures from the key.
void WriteAnswerKey(std::ostream& out, const DesignState& design, const AnswerKey& key) {
    const int nf = design.NumFactors;
    const int nv = design.NumVars;

    out << "VORN Answer Key" << kEol;
    out << "===============" << kEol;
    out << "Title: " << design.Title << kEol;
    out << "Data file: " << design.DataFileName << kEol;
    out << "Seed: " << design.Seed << kEol;
    out << "Cases: " << design.TotalCases << " in " << design.NumCells() << " cells" << kEol;
    out << kEol;
    out << "Pop: the values the data were drawn from, the cell's mean and the standard" << kEol;
    out << "     deviation of observed scores, PopSD / sqrt(Reliability)." << kEol;
    out << "Data: computed from the scores in the data file (SD with N - 1)." << kEol;
    out << "Low, High: share of the cell's scores censored at the variable's minimum and" << kEol;
    out << "     maximum score; - where the variable has no such limit." << kEol;

    for (std::size_t c = 0; c < key.cells.size(); ++c) {
        const CellKey& cell = key.cells[c];
        out << kEol << "Cell " << c + 1 << ":";
        for (int f = 1; f <= nf; ++f)
            out << " F" << f << " = " << cell.levels[static_cast<std::size_t>(f)] << ",";
        out << " N = " << cell.n << kEol;
        // The ten characters before the first column match the rows below when a label is five
        // long: 2 + 5 + 3.
        out << "  Variable" << Padded("Pop Mean", kFieldWidth) << Padded("Data Mean", kFieldWidth)
            << Padded("Pop SD", kFieldWidth) << Padded("Data SD", kFieldWidth) << Padded("Low", kShareWidth)
            << Padded("High", kShareWidth) << kEol;
        // The second bound stops the loop at the variables the key holds, should it have fewer
        // than the design.
        for (int v = 1; v <= nv && v <= static_cast<int>(cell.variables.size()); ++v) {
            const CellVariableKey& figures = cell.variables[static_cast<std::size_t>(v - 1)];
            const int decimals = FigureDecimals(design, v);
            out << "  " << VarLabel(v) << "   " << FileField(figures.population_mean, kFieldWidth, decimals)
                << Field(figures.achieved_mean, kFieldWidth, decimals)
                << FileField(figures.population_sd, kFieldWidth, decimals)
                << Field(figures.achieved_sd, kFieldWidth, decimals) << ShareField(figures.censored_low)
                << ShareField(figures.censored_high) << kEol;
        }
    }

    // A design with one variable has no pairs, so the whole section is left out.
    if (!key.correlations.empty()) {
        out << kEol << "Pooled Within-Cell Correlations" << kEol;
        out << "Pop: the correlation times the square root of the two reliabilities." << kEol;
        out << "Data: from the data file's scores, each taken from its own cell's mean." << kEol;
        out << "  Variables  " << Padded("Pop", kFieldWidth) << Padded("Data", kFieldWidth) << kEol;
        for (const CorrelationKey& pair : key.correlations) {
            out << "  " << VarLabel(pair.first) << "-" << VarLabel(pair.second)
                << FileField(pair.population, kFieldWidth, kCorrDecimals)
                << Field(pair.achieved, kFieldWidth, kCorrDecimals) << kEol;
        }
    }
}

// This recomputes the key from all rows on each call; a caller that already has one should use the
// overload above.
void WriteAnswerKey(std::ostream& out, const DesignState& design) {
    WriteAnswerKey(out, design, ComputeAnswerKey(design));
}

}  // namespace vorn
