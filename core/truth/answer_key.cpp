#include "truth/answer_key.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>

#include "base/text_lines.h"
#include "design/design_names.h"
#include "design/var_label.h"
#include "numeric/file_number_in_place.h"
#include "numeric/number_text.h"

namespace vorn {

namespace {

constexpr int kFieldWidth = 11;
constexpr int kShareWidth = 9;
constexpr int kCorrDecimals = 4;

// Powers of ten that a double holds exactly.
constexpr std::array<double, 13> kPowersOfTen{1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12};

// Sum of x[i] * y[i] over n entries, four partial sums so the products overlap.
double Dot(const double* x, const double* y, int n) {
    double a = 0, b = 0, c = 0, d = 0;
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        a += x[i] * y[i];
        b += x[i + 1] * y[i + 1];
        c += x[i + 2] * y[i + 2];
        d += x[i + 3] * y[i + 3];
    }
    for (; i < n; ++i)
        a += x[i] * y[i];
    return (a + b) + (c + d);
}

// Figures of variable v carry two more decimals than its data, within 2..8.
int FigureDecimals(const DesignState& design, int v) { return std::clamp(design.VarParams.Decimals[v] + 2, 2, 8); }

// An expected figure differs from the requested one beyond rounding.
bool Differs(double requested, double expected) {
    return !(std::fabs(requested - expected) <= 1e-9 * std::max(1.0, std::fabs(requested)));
}

// FileField through the data file's fast formatting where it applies.
std::string FastField(double x, int width, int decimals) {
    char buffer[kFileNumberRoom];
    const char* const end = TryWriteFileNumber(buffer, x, decimals);
    return RightAligned(end != nullptr ? std::string(static_cast<const char*>(buffer), end) : FileNumber(x, decimals),
                        width);
}

std::string Field(const std::optional<double>& x, int width, int decimals) {
    if (!x)
        return RightAligned("-", width);
    return FastField(*x, width, decimals);
}

std::string ShareField(const std::optional<double>& share) {
    if (!share)
        return RightAligned("-", kShareWidth);
    const std::string text = FastField(*share * 100.0, 0, 1) + "%";
    return std::string(static_cast<std::size_t>(std::max<int>(0, kShareWidth - static_cast<int>(text.size()))), ' ') +
           text;
}

std::string Padded(const std::string& text, int width) {
    std::string out(static_cast<std::size_t>(std::max<int>(0, width - static_cast<int>(text.size()))), ' ');
    return out + text;
}

// Collects text and hands it to the stream in pieces of about 32 kB: one insertion per
// field would cost the stream's checks each time, one string for the whole key fresh
// pages each time.
class PieceWriter {
public:
    explicit PieceWriter(std::ostream& out) : out_(out) { text_.reserve(kPiece + 4096); }
    PieceWriter(const PieceWriter&) = delete;
    PieceWriter& operator=(const PieceWriter&) = delete;
    ~PieceWriter() { Flush(); }

    PieceWriter& operator<<(std::string_view piece) {
        text_ += piece;
        if (text_.size() >= kPiece)
            Flush();
        return *this;
    }
    PieceWriter& operator<<(char c) { return *this << std::string_view(&c, 1); }
    template <typename Integer, typename = std::enable_if_t<std::is_integral_v<Integer>>>
    PieceWriter& operator<<(Integer n) {
        return *this << std::string_view(std::to_string(n));
    }

private:
    void Flush() {
        out_.write(text_.data(), static_cast<std::streamsize>(text_.size()));
        text_.clear();
    }
    static constexpr std::size_t kPiece = 32768;
    std::ostream& out_;
    std::string text_;
};

}  // namespace

// FileNumber's text is
// k / 10^decimals for the rounded magnitude k, and dividing the whole k by the exact
// power of ten rounds as correctly as reading the text does; so where the scaled score
// is well clear of a half (FileNumber's 18-digit expansion cannot turn the rounding) k
// is found directly. Ties and large magnitudes go through the text.
double WrittenScore(double score, int decimals) {
    // In doubles the scaled score below 1e9 is off by less than 1e-7.
    const int places = std::max(decimals, 0);
    if (places < static_cast<int>(kPowersOfTen.size())) {
        const double scale = kPowersOfTen[static_cast<std::size_t>(places)];
        const double scaled = std::fabs(score) * scale;
        if (scaled < 1e9) {
            const auto rounded = static_cast<double>(static_cast<long long>(scaled + 0.5));
            if (std::fabs(rounded - scaled) < 0.5 - 1e-5) {
                const double magnitude = rounded / scale;
                return score < 0 ? -magnitude : magnitude;
            }
        }
    }
    return ParseReal(FileNumber(score, decimals), '.').value_or(score);
}

AnswerKey ComputeAnswerKey(const DesignState& design, const PopulationModel& model) {
    const int nf = design.NumFactors;
    const int nv = design.NumVars;
    const VarParamsTable& params = design.VarParams;
    const auto at = [](int index) { return static_cast<std::size_t>(index); };

    AnswerKey key;
    // Sums over all cells of the cross-products of the deviations from each cell's
    // means, [v * nv + w] for w <= v (from 0).
    std::vector<double> pooled(at(nv * nv), 0.0);
    // One cell's written scores, then their deviations, variable by variable.
    std::vector<double> columns;

    int first_row = 1;  // cases are laid out cell by cell, CellN[c] rows each (none if <= 0)
    for (int c = 1; c <= design.NumCells(); ++c) {
        CellKey cell;
        for (int f = 1; f <= nf; ++f)
            cell.levels[at(f)] = static_cast<Int32>(design.CellTable[c][f]);
        cell.requested_n = design.CellTable[c][nf + 1];
        cell.n = std::max<Int32>(design.CellN[c], 0);
        const int n = cell.n;
        if (columns.size() < at(nv * n))
            columns.resize(at(nv * n));  // every entry used is written below

        for (int v = 1; v <= nv; ++v) {
            CellVariableKey figures;
            figures.population_mean = design.CellTable[c][nf + 1 + v];
            figures.population_sd =
                static_cast<double>(params.PopSD[v] / std::sqrt(static_cast<long double>(params.Reliability[v])));
            const bool has_min = !IsNoLimit(params.MinScore[v]);
            const bool has_max = !IsNoLimit(params.MaxScore[v]);
            if (at(c - 1) < model.cells.size() && at(v - 1) < model.cells[at(c - 1)].size()) {
                const CensoredMoments& expected = model.cells[at(c - 1)][at(v - 1)];
                figures.expected_mean = expected.mean;
                figures.expected_sd = expected.sd;
                if (has_min)
                    figures.expected_low = expected.share_at_min;
                if (has_max)
                    figures.expected_high = expected.share_at_max;
            }
            if (n > 0) {
                double* const column = columns.data() + at((v - 1) * n);
                const int decimals = params.Decimals[v];
                const double min_score = params.MinScore[v];
                const double max_score = params.MaxScore[v];
                double sum = 0;
                int low = 0;
                int high = 0;
                for (int i = 0; i < n; ++i) {
                    const double score = design.GeneratedData(first_row + i, nf + v);
                    column[i] = WrittenScore(score, decimals);
                    sum += column[i];
                    low += score == min_score ? 1 : 0;
                    high += score == max_score ? 1 : 0;
                }
                const double mean = sum / n;
                for (int i = 0; i < n; ++i)
                    column[i] -= mean;
                figures.achieved_mean = mean;
                if (has_min)
                    figures.censored_low = static_cast<double>(low) / n;
                if (has_max)
                    figures.censored_high = static_cast<double>(high) / n;
            }
            cell.variables.push_back(figures);
        }

        for (int v = 1; v <= nv && n > 0; ++v) {
            const double* const x = columns.data() + at((v - 1) * n);
            for (int w = 1; w <= v; ++w) {
                const double local = Dot(x, columns.data() + at((w - 1) * n), n);
                pooled[at((v - 1) * nv + w - 1)] += local;
                if (w == v && n > 1)
                    cell.variables[at(v - 1)].achieved_sd = std::sqrt(local / (n - 1));
            }
        }
        key.cells.push_back(std::move(cell));
        first_row += n;
    }

    std::size_t pair_index = 0;
    for (int v = 1; v <= nv; ++v) {
        for (int w = v + 1; w <= nv; ++w, ++pair_index) {
            CorrelationKey pair;
            pair.first = v;
            pair.second = w;
            pair.population =
                static_cast<double>(design.GenCorrMatrix[w][v] *
                                    std::sqrt(static_cast<long double>(params.Reliability[v]) * params.Reliability[w]));
            if (pair_index < model.pooled_correlations.size())
                pair.expected = model.pooled_correlations[pair_index];
            const double vv = pooled[at((v - 1) * nv + v - 1)];
            const double ww = pooled[at((w - 1) * nv + w - 1)];
            if (vv > 0 && ww > 0)
                pair.achieved = pooled[at((w - 1) * nv + v - 1)] / std::sqrt(vv * ww);
            key.correlations.push_back(pair);
        }
    }
    return key;
}

AnswerKey ComputeAnswerKey(const DesignState& design) {
    const PopulationModel model = ComputePopulationModel(design);
    return ComputeAnswerKey(design, model, ComputePopulationEffects(design, model));
}

AnswerKey ComputeAnswerKey(const DesignState& design, const PopulationModel& model, const PopulationEffects& effects) {
    AnswerKey key = ComputeAnswerKey(design, model);
    key.effects = effects;
    key.tests = ComputeObservedTests(design, TestSums(key), effects.criterion);
    return key;
}

WithinCellSums TestSums(const AnswerKey& key) {
    WithinCellSums sums;
    const int nv = key.cells.empty() ? 0 : static_cast<int>(key.cells.front().variables.size());
    const auto at = [](int index) { return static_cast<std::size_t>(index); };
    sums.num_vars = nv;
    sums.cross_products.assign(at(nv * nv), 0.0);
    for (const CellKey& cell : key.cells) {
        sums.cell_n.push_back(cell.n);
        std::vector<double> means;
        for (int v = 0; v < nv; ++v) {
            const CellVariableKey& figures = cell.variables[at(v)];
            means.push_back(figures.achieved_mean.value_or(0.0));
            if (figures.achieved_sd)
                sums.cross_products[at(v * nv + v)] += *figures.achieved_sd * *figures.achieved_sd * (cell.n - 1);
        }
        sums.cell_means.push_back(std::move(means));
    }
    for (const CorrelationKey& pair : key.correlations) {
        const int v = pair.first - 1;
        const int w = pair.second - 1;
        const double product = pair.achieved.value_or(0.0) *
                               std::sqrt(sums.cross_products[at(v * nv + v)] * sums.cross_products[at(w * nv + w)]);
        sums.cross_products[at(v * nv + w)] = product;
        sums.cross_products[at(w * nv + v)] = product;
    }
    return sums;
}

namespace {

constexpr int kTestDecimals = 4;

// A column of the tests' tables: right-aligned in `width`, always after a space, so
// that a number wider than its column never runs into the one before.
std::string TestField(const std::optional<double>& x, int width, int decimals) {
    if (!x || !std::isfinite(*x))
        return " " + RightAligned("-", width);
    return " " + FastField(*x, width, decimals);
}

std::string LeftField(const std::string& text, int width) {
    return text + std::string(static_cast<std::size_t>(std::max<int>(1, width - static_cast<int>(text.size()))), ' ');
}

void WriteLeftOut(PieceWriter& out, const std::string& where, const std::vector<LeftOutTest>& left_out) {
    for (const LeftOutTest& test : left_out)
        out << "  " << LeftField(where, 9) << LeftField(test.effect, 10) << "left out: " << test.reason << kLineEnd;
}

void WriteTests(PieceWriter& out, const DesignState& design, const PopulationEffects& effects,
                const ObservedTests& tests) {
    if (!effects.variables.empty()) {
        out << kLineEnd << "Population Effects and Power" << kLineEnd;
        out << "The type III F test of each effect (sum-to-zero coding) with the design's own" << kLineEnd;
        out << "cell sizes, on the expected cell means and within-cell variance." << kLineEnd;
        out << "Lambda: its noncentrality, the effect's type III sum of squares of the" << kLineEnd;
        out << "     cell means over the within-cell variance; f: Cohen's f, sqrt(Lambda / N);" << kLineEnd;
        out << "     Eta2: partial eta squared, Lambda / (Lambda + N); Power at alpha .05 and" << kLineEnd;
        out << "     .01 from the noncentral F. ~ marks a variable censored at a limit, whose" << kLineEnd;
        out << "     scores are not normal: its power is approximate." << kLineEnd;
        out << "  Variable Effect      df1   df2" << Padded("Lambda", 13) << Padded("f", 11) << Padded("Eta2", 11)
            << Padded("Power .05", 11) << Padded("Power .01", 11) << kLineEnd;
        for (const VariableEffects& figures : effects.variables) {
            const std::string where = VarLabel(figures.variable) + (figures.approximate ? "~" : "");
            for (const PopulationEffect& e : figures.effects)
                out << "  " << LeftField(where, 9) << LeftField(e.effect, 10) << Padded(std::to_string(e.df1), 5) << " "
                    << Padded(std::to_string(e.df2), 5) << TestField(e.lambda, 12, kTestDecimals)
                    << TestField(e.f, 10, kTestDecimals) << TestField(e.partial_eta_sq, 10, kTestDecimals)
                    << TestField(e.power_05, 10, kTestDecimals) << TestField(e.power_01, 10, kTestDecimals) << kLineEnd;
            WriteLeftOut(out, where, figures.left_out);
        }
    }
    if (!tests.anova.empty()) {
        out << kLineEnd << "Observed Tests: Type III ANOVA (Sum-to-Zero Coding)" << kLineEnd;
        out << "From the data file's scores, as R's drop1(lm(y ~ F1 * F2 * F3, contrasts =" << kLineEnd;
        out << "     contr.sum), . ~ ., test = \"F\") gives them. Eta2: SS / (SS + Residual SS)." << kLineEnd;
        out << "  Variable Effect   " << Padded("SS", 17) << Padded("df", 6) << Padded("MS", 17) << Padded("F", 13)
            << Padded("p", 9) << Padded("Eta2", 9) << kLineEnd;
        for (const VariableAnova& table : tests.anova) {
            const std::string where = VarLabel(table.variable);
            const int decimals = FigureDecimals(design, table.variable);
            for (const AnovaRow& row : table.rows)
                out << "  " << LeftField(where, 9) << LeftField(row.effect, 8) << TestField(row.ss, 16, decimals) << " "
                    << Padded(std::to_string(row.df), 5) << TestField(row.ms, 16, decimals)
                    << (row.f ? TestField(row.f, 12, kTestDecimals) + TestField(row.p, 8, kTestDecimals) +
                                    TestField(row.partial_eta_sq, 8, kTestDecimals)
                              : std::string())
                    << kLineEnd;
            WriteLeftOut(out, where, table.left_out);
        }
    }
    if (effects.regression || effects.regression_left_out || tests.regression || tests.regression_left_out) {
        const int y = effects.criterion;
        out << kLineEnd << "Regression of " << VarLabel(y) << " on the Other Variables"
            << (design.NumCells() > 1 ? ", Within Cells" : "") << kLineEnd;
        out << "Pop: from the expected pooled within-cell correlations and SDs. Data: the" << kLineEnd;
        out << "     least-squares slopes of the data file's scores";
        if (design.NumCells() > 1)
            out << ", the cells as a factor" << kLineEnd
                << "     besides (lm(y ~ cell + x1 + ...)); R squared within cells.";
        else
            out << " (lm(y ~ x1 + ...)).";
        out << kLineEnd << "     Beta: the standardized slope." << kLineEnd;
        if (effects.regression_left_out)
            out << "  Pop: left out: " << effects.regression_left_out->reason << kLineEnd;
        if (tests.regression_left_out)
            out << "  Data: left out: " << tests.regression_left_out->reason << kLineEnd;
        if (effects.regression || tests.regression)
            out << "  Predictor" << Padded("Pop Beta", 11) << Padded("Pop b", 13) << Padded("Data Beta", 11)
                << Padded("Data b", 13) << Padded("SE", 13) << Padded("t", 11) << Padded("p", 9) << kLineEnd;
        for (int v = 1; v <= design.NumVars && (effects.regression || tests.regression); ++v) {
            if (v == y)
                continue;
            std::optional<double> pop_beta, pop_b, beta, b, se, t, p;
            if (effects.regression)
                for (const PopulationCoefficient& c : effects.regression->coefficients)
                    if (c.predictor == v) {
                        pop_beta = c.beta;
                        pop_b = c.b;
                    }
            if (tests.regression)
                for (const RegressionCoefficient& c : tests.regression->coefficients)
                    if (c.predictor == v) {
                        beta = c.beta;
                        b = c.b;
                        se = c.se;
                        t = c.t;
                        p = c.p;
                    }
            out << "  " << LeftField(VarLabel(v), 9) << TestField(pop_beta, 10, kTestDecimals)
                << TestField(pop_b, 12, kTestDecimals) << TestField(beta, 10, kTestDecimals)
                << TestField(b, 12, kTestDecimals) << TestField(se, 12, kTestDecimals)
                << TestField(t, 10, kTestDecimals) << TestField(p, 8, kTestDecimals) << kLineEnd;
        }
        if (effects.regression)
            out << "  Pop R squared: " << FastField(effects.regression->r_squared, 0, kTestDecimals) << kLineEnd;
        if (tests.regression)
            out << "  Data R squared: " << FastField(tests.regression->r_squared, 0, kTestDecimals) << ", adjusted "
                << FastField(tests.regression->adjusted_r_squared, 0, kTestDecimals) << ", residual df "
                << tests.regression->df_residual << kLineEnd;
    }
}

}  // namespace

void WriteAnswerKey(std::ostream& stream, const DesignState& design, const AnswerKey& key) {
    PieceWriter out(stream);
    const int nf = design.NumFactors;
    const int nv = design.NumVars;
    // An expected figure, "*" after it when the requested one differs.
    const auto expected = [](double requested, double value, int decimals) {
        return FastField(value, kFieldWidth, decimals) + (Differs(requested, value) ? "*" : " ");
    };
    const auto optional_expected = [](const std::optional<double>& requested, const std::optional<double>& value,
                                      int decimals) {
        if (!value)
            return Field(value, kFieldWidth, decimals) + " ";
        return FastField(*value, kFieldWidth, decimals) + (requested && Differs(*requested, *value) ? "*" : " ");
    };

    out << "VORN Answer Key" << kLineEnd;
    out << "===============" << kLineEnd;
    out << "Title: " << design.Title << kLineEnd;
    out << "Data file: " << design.DataFileName << kLineEnd;
    out << "Seed: " << design.Seed << kLineEnd;
    out << "Cases: " << design.TotalCases << " in " << design.NumCells() << " cells" << kLineEnd;
    out << kLineEnd;
    out << "Req: what the design requests: the cell's mean and the standard deviation of" << kLineEnd;
    out << "     observed scores, PopSD / sqrt(Reliability)." << kLineEnd;
    out << "Exp: what the generator produces in the population: the scores censored at" << kLineEnd;
    out << "     the minimum and maximum score, and the correlations that the correlation" << kLineEnd;
    out << "     matrix gives when the generator cannot reproduce it. Rounding to the" << kLineEnd;
    out << "     variable's decimals is left out. * marks a figure that differs from Req," << kLineEnd;
    out << "     if only beyond the decimals shown." << kLineEnd;
    out << "Data: computed from the scores in the data file (SD with N - 1)." << kLineEnd;
    out << "Low, High: share of the cell's scores at the variable's minimum and maximum" << kLineEnd;
    out << "     score; - where the variable has no such limit." << kLineEnd;

    for (std::size_t c = 0; c < key.cells.size(); ++c) {
        const CellKey& cell = key.cells[c];
        out << kLineEnd << "Cell " << c + 1 << ":";
        for (int f = 1; f <= nf; ++f)
            out << " F" << f << " = " << cell.levels[static_cast<std::size_t>(f)] << ",";
        out << " N = " << cell.n << kLineEnd;
        out << "  Variable" << Padded("Req Mean", kFieldWidth) << Padded("Exp Mean", kFieldWidth) << " "
            << Padded("Data Mean", kFieldWidth) << Padded("Req SD", kFieldWidth) << Padded("Exp SD", kFieldWidth) << " "
            << Padded("Data SD", kFieldWidth) << Padded("Exp Low", kShareWidth) << Padded("Data Low", kShareWidth)
            << Padded("Exp High", kShareWidth) << Padded("Data High", kShareWidth + 1) << kLineEnd;
        for (int v = 1; v <= nv && v <= static_cast<int>(cell.variables.size()); ++v) {
            const CellVariableKey& figures = cell.variables[static_cast<std::size_t>(v - 1)];
            const int decimals = FigureDecimals(design, v);
            out << "  " << VarLabel(v) << "   " << FastField(figures.population_mean, kFieldWidth, decimals)
                << expected(figures.population_mean, figures.expected_mean, decimals)
                << Field(figures.achieved_mean, kFieldWidth, decimals)
                << FastField(figures.population_sd, kFieldWidth, decimals)
                << expected(figures.population_sd, figures.expected_sd, decimals)
                << Field(figures.achieved_sd, kFieldWidth, decimals) << ShareField(figures.expected_low)
                << ShareField(figures.censored_low) << ShareField(figures.expected_high) << " "
                << ShareField(figures.censored_high) << kLineEnd;
        }
    }

    if (!key.correlations.empty()) {
        out << kLineEnd << "Pooled Within-Cell Correlations" << kLineEnd;
        out << "Req: the correlation times the square root of the two reliabilities." << kLineEnd;
        out << "Exp: what the censored scores correlate at, pooled over the cells with" << kLineEnd;
        out << "     weights N - 1. * marks a figure that differs from Req." << kLineEnd;
        out << "Data: from the data file's scores, each taken from its own cell's mean." << kLineEnd;
        out << "  Variables  " << Padded("Req", kFieldWidth) << Padded("Exp", kFieldWidth) << " "
            << Padded("Data", kFieldWidth) << kLineEnd;
        for (const CorrelationKey& pair : key.correlations) {
            out << "  " << VarLabel(pair.first) << "-" << VarLabel(pair.second)
                << FastField(pair.population, kFieldWidth, kCorrDecimals)
                << optional_expected(pair.population, pair.expected, kCorrDecimals)
                << Field(pair.achieved, kFieldWidth, kCorrDecimals) << kLineEnd;
        }
    }
    if (key.effects && key.tests)
        WriteTests(out, design, *key.effects, *key.tests);
}

namespace {

// Where CsvNumber's digits are found directly: 10^e <= |x| < 10^(e + 1) for e in
// -4..9 prints in fixed notation, and x 10^(9 - e) rounded to a whole number holds its
// ten significant digits. Within 1e-5 of a half, or where rounding carries into
// another exponent, the library's conversion decides.
char* WriteCsvNumber(char* out, double x) {
    // 10^(k - 4) at k; exact from 10^0 up, the thresholds below 1 only near.
    static constexpr std::array<double, 18> kPowers{1e-4, 1e-3, 1e-2, 1e-1, 1e0, 1e1,  1e2,  1e3,  1e4,
                                                    1e5,  1e6,  1e7,  1e8,  1e9, 1e10, 1e11, 1e12, 1e13};
    const double magnitude = std::fabs(x);
    if (magnitude >= 1e-4 && magnitude < 1e10) {
        int e = -4;
        while (e < 9 && magnitude >= kPowers[static_cast<std::size_t>(e + 5)])
            ++e;
        // Below 1e10, so off by less than 1e-6 from the exact product.
        const double scaled = magnitude * kPowers[static_cast<std::size_t>(13 - e)];
        const auto digits = static_cast<unsigned long long>(scaled + 0.5);
        const double fraction = scaled - static_cast<double>(static_cast<unsigned long long>(scaled));
        if (std::fabs(fraction - 0.5) > 1e-5 && digits >= 1000000000ULL && digits < 10000000000ULL) {
            char ten[10];
            unsigned long long rest = digits;
            for (int i = 9; i >= 0; --i) {
                ten[i] = static_cast<char>('0' + rest % 10);
                rest /= 10;
            }
            if (x < 0)
                *out++ = '-';
            int last = 9;  // the last significant digit kept: trailing zeros go
            while (last > 0 && ten[last] == '0' && last > e)
                --last;
            if (e >= 0) {
                for (int i = 0; i <= e; ++i)
                    *out++ = ten[i];
                if (last > e) {
                    *out++ = '.';
                    for (int i = e + 1; i <= last; ++i)
                        *out++ = ten[i];
                }
            } else {
                *out++ = '0';
                *out++ = '.';
                for (int i = e + 1; i < 0; ++i)
                    *out++ = '0';
                for (int i = 0; i <= last; ++i)
                    *out++ = ten[i];
            }
            return out;
        }
    }
    return std::to_chars(out, out + 32, x, std::chars_format::general, 10).ptr;
}

// A CSV field: ',' then the number, nothing for nothing or a value that is not finite.
void PutNumber(std::string& line, const std::optional<double>& x) {
    line += ',';
    if (!x || !std::isfinite(*x))
        return;
    char text[40];
    line.append(text, WriteCsvNumber(text, *x));
}

}  // namespace

std::string CsvNumber(double x) {
    char text[40];
    return {text, WriteCsvNumber(text, x)};
}

void WriteAnswerKeyCsv(std::ostream& out, const DesignState& design, const AnswerKey& key) {
    const int nf = design.NumFactors;
    std::string text = "statistic,cell,level1,level2,level3,variable,variable2,requested,expected,observed\n";
    // Written out in pieces of about 32 kB: a buffer that small is reused by the
    // allocator, where one for the whole key would be fresh pages every time.
    constexpr std::size_t kPiece = 32768;
    text.reserve(kPiece + 1024);
    const auto flush = [&](bool at_end) {
        if (at_end || text.size() >= kPiece) {
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
            text.clear();
        }
    };
    // The variables as the data file's header names them ("score1," .. "scoreN," without
    // names); a name never holds a comma or a quote, so it needs no quoting.
    std::vector<std::string> names(static_cast<std::size_t>(design.NumVars) + 1);
    for (int v = 1; v <= design.NumVars; ++v)
        names[static_cast<std::size_t>(v)] = VariableName(design, v) + ",";
    const auto figures = [&text, &flush](const std::optional<double>& requested, const std::optional<double>& expected,
                                         const std::optional<double>& observed) {
        PutNumber(text, requested);
        PutNumber(text, expected);
        PutNumber(text, observed);
        text += '\n';
        flush(false);
    };

    for (std::size_t c = 0; c < key.cells.size(); ++c) {
        const CellKey& cell = key.cells[c];
        // ",cell,level1,level2,level3,"
        std::string where = "," + std::to_string(c + 1);
        for (int f = 1; f <= kMaxFactors; ++f)
            where += "," + (f <= nf ? std::to_string(cell.levels[static_cast<std::size_t>(f)]) : std::string());
        where += ",";
        text += "n";
        text += where;
        text += ",";
        figures(cell.requested_n, cell.n, cell.n);
        for (std::size_t v = 0; v < cell.variables.size(); ++v) {
            const CellVariableKey& f = cell.variables[v];
            const std::string& variable = names[v + 1];
            const auto start = [&](const char* statistic) {
                text += statistic;
                text += where;
                text += variable;
            };
            start("mean");
            figures(f.population_mean, f.expected_mean, f.achieved_mean);
            start("sd");
            figures(f.population_sd, f.expected_sd, f.achieved_sd);
            if (f.expected_low || f.censored_low) {
                start("share_at_min");
                figures(std::nullopt, f.expected_low, f.censored_low);
            }
            if (f.expected_high || f.censored_high) {
                start("share_at_max");
                figures(std::nullopt, f.expected_high, f.censored_high);
            }
        }
    }
    for (const CorrelationKey& pair : key.correlations) {
        text += "r,,,,,";
        text += names[static_cast<std::size_t>(pair.first)];
        text.append(names[static_cast<std::size_t>(pair.second)], 0,
                    names[static_cast<std::size_t>(pair.second)].size() - 1);
        figures(pair.population, pair.expected, pair.achieved);
    }
    if (key.effects && key.tests) {
        // "statistic,,,,,scoreV,EFFECT"
        const auto start = [&text, &names](const char* statistic, int variable, const std::string& second) {
            text += statistic;
            text += ",,,,,";
            text += names[static_cast<std::size_t>(variable)];
            text += second;
        };
        for (std::size_t v = 0; v < key.effects->variables.size(); ++v) {
            const VariableEffects& population = key.effects->variables[v];
            const VariableAnova* observed = v < key.tests->anova.size() ? &key.tests->anova[v] : nullptr;
            const auto observed_row = [observed](const std::string& effect) -> const AnovaRow* {
                if (observed != nullptr)
                    for (const AnovaRow& row : observed->rows)
                        if (row.effect == effect)
                            return &row;
                return nullptr;
            };
            const AnovaRow* const residual = observed_row("Residual");
            for (const PopulationEffect& e : population.effects) {
                const AnovaRow* const row = observed_row(e.effect);
                const int variable = population.variable;
                start("effect_df1", variable, e.effect);
                figures(std::nullopt, e.df1, row != nullptr ? std::optional<double>(row->df) : std::nullopt);
                start("effect_df2", variable, e.effect);
                figures(std::nullopt, e.df2, residual != nullptr ? std::optional<double>(residual->df) : std::nullopt);
                start("lambda", variable, e.effect);
                figures(std::nullopt, e.lambda, std::nullopt);
                start("f", variable, e.effect);
                figures(std::nullopt, e.f, std::nullopt);
                start("partial_eta_sq", variable, e.effect);
                figures(std::nullopt, e.partial_eta_sq, row != nullptr ? row->partial_eta_sq : std::nullopt);
                start("power_05", variable, e.effect);
                figures(std::nullopt, e.power_05, std::nullopt);
                start("power_01", variable, e.effect);
                figures(std::nullopt, e.power_01, std::nullopt);
                if (row != nullptr) {
                    start("F", variable, e.effect);
                    figures(std::nullopt, std::nullopt, row->f);
                    start("p", variable, e.effect);
                    figures(std::nullopt, std::nullopt, row->p);
                    start("ss", variable, e.effect);
                    figures(std::nullopt, std::nullopt, row->ss);
                }
            }
            if (residual != nullptr) {
                start("ss", population.variable, "Residual");
                figures(std::nullopt, std::nullopt, residual->ss);
                start("effect_df2", population.variable, "Residual");
                figures(std::nullopt, std::nullopt, residual->df);
            }
        }
        const PopulationEffects& effects = *key.effects;
        const ObservedTests& tests = *key.tests;
        if (effects.regression || tests.regression) {
            const int y = effects.criterion;
            const auto predictor_name = [&names](int v) {
                const std::string& name = names[static_cast<std::size_t>(v)];
                return name.substr(0, name.size() - 1);
            };
            for (int v = 1; v <= design.NumVars; ++v) {
                if (v == y)
                    continue;
                const PopulationCoefficient* pop = nullptr;
                const RegressionCoefficient* data = nullptr;
                if (effects.regression)
                    for (const PopulationCoefficient& c : effects.regression->coefficients)
                        pop = c.predictor == v ? &c : pop;
                if (tests.regression)
                    for (const RegressionCoefficient& c : tests.regression->coefficients)
                        data = c.predictor == v ? &c : data;
                const auto pick = [](const auto* c, auto member) -> std::optional<double> {
                    return c != nullptr ? std::optional<double>(c->*member) : std::nullopt;
                };
                const std::string predictor = predictor_name(v);
                start("beta", y, predictor);
                figures(std::nullopt, pick(pop, &PopulationCoefficient::beta),
                        pick(data, &RegressionCoefficient::beta));
                start("b", y, predictor);
                figures(std::nullopt, pick(pop, &PopulationCoefficient::b), pick(data, &RegressionCoefficient::b));
                if (data != nullptr) {
                    start("se", y, predictor);
                    figures(std::nullopt, std::nullopt, data->se);
                    start("t", y, predictor);
                    figures(std::nullopt, std::nullopt, data->t);
                    start("p", y, predictor);
                    figures(std::nullopt, std::nullopt, data->p);
                }
            }
            start("r_squared", y, "");
            figures(std::nullopt,
                    effects.regression ? std::optional<double>(effects.regression->r_squared) : std::nullopt,
                    tests.regression ? std::optional<double>(tests.regression->r_squared) : std::nullopt);
            if (tests.regression) {
                start("adjusted_r_squared", y, "");
                figures(std::nullopt, std::nullopt, tests.regression->adjusted_r_squared);
            }
        }
    }
    flush(true);
}

void WriteAnswerKey(std::ostream& out, const DesignState& design) {
    WriteAnswerKey(out, design, ComputeAnswerKey(design));
}

}  // namespace vorn
