/*
 * Works out what a design asked for, what its generator should give and what the data hold, and
 * writes these figures as a text report and as CSV lines. One pass over the cells turns the
 * generated scores into means, SDs and pooled correlations; TestSums then rebuilds from these
 * figures the sums that the observed tests read. The two writers take a finished key and compute
 * no statistics from the scores themselves. The generated rows must lie cell by cell in the order
 * of CellN, and the expected, observed and sampling figures are matched by position or by effect
 * name.
 */
#include "truth/answer_key.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>

#include "base/text_lines.h"
#include "design/design_names.h"
#include "design/var_label.h"
#include "design/within_factors.h"
#include "numeric/file_number_in_place.h"
#include "numeric/number_text.h"
#include "truth/csv_number.h"
#include "truth/inexact_matrix.h"
#include "truth/key_sums.h"
#include "truth/piece_writer.h"

namespace vorn {

namespace {

// The widths of the per-cell and correlation tables. Both stay within the 16 characters that
// KeyField makes in place; a wider column would still print, but through a string for each number.
constexpr int kFieldWidth = 11;
constexpr int kShareWidth = 9;
constexpr int kCorrDecimals = 4;

// Figures of variable v carry two more decimals than its data, within 2..8.
int FigureDecimals(const DesignState& design, int v) { return std::clamp(design.VarParams.Decimals[v] + 2, 2, 8); }

// An expected figure differs from the requested one beyond rounding.
bool Differs(double requested, double expected) {
    // The tolerance is absolute for figures up to 1 and relative above: a requested 0.5 allows
    // 1e-9, a requested 100 allows 1e-7. The comparison is negated so that a NaN on either side
    // counts as a difference.
    return !(std::fabs(requested - expected) <= 1e-9 * std::max(1.0, std::fabs(requested)));
}

// A field of the text key, made in place where it fits: the number's text after its
// blanks, then room for one more character (a mark); a field that does not fit (a number
// whose text FileNumber writes out in full) is kept in a string.
class KeyField {
public:
    // FileField through the data file's fast formatting where it applies. A number that
    // fills its field or more gets one blank before it, so that two columns never run
    // together ("100.0000000100.0000000"); the columns after it move on by as much.
    static KeyField Number(double x, int width, int decimals) {
        KeyField field;
        // The digits go in after the largest possible run of blanks, since their count is not
        // known beforehand. The blanks are then filled in backwards from here, and the digits need
        // not move.
        char* const digits = field.room_.data() + kBlanks;
        // Widths over 16 would need more blanks than the room before the digits has, so they take
        // the string path, as does a number for which the fast writer returns null.
        const char* const end = width <= kBlanks - 1 ? TryWriteFileNumber(digits, x, decimals) : nullptr;
        if (end == nullptr) {
            // From here on the view and Append read long_text_; room_, start_ and size_ play no
            // part. A width of 0 gets no blank in front, because such a number stands within a
            // sentence and not in a column.
            field.long_ = true;
            field.long_text_ = FileField(x, width, decimals);
            // Right-aligned, a number shorter than its field begins with a blank.
            if (width > 0 && !field.long_text_.empty() && field.long_text_.front() != ' ')
                field.long_text_.insert(field.long_text_.begin(), ' ');
            return field;
        }
        // With width 11, "12.50" has size 5 and gets 6 blanks, so the field is 11 characters.
        // "100.0000000" has 11 characters and would get none; the rule below gives it one, and the
        // field becomes 12 long.
        const auto size = static_cast<int>(end - digits);
        int blanks = std::max(width - size, 0);
        if (width > 0 && blanks == 0 && size > 0 && digits[0] != ' ')
            blanks = 1;
        std::memset(digits - blanks, ' ', static_cast<std::size_t>(blanks));
        // The field starts where its blanks start: with 6 blanks start_ is 17 - 6 = 11, and the
        // digits still begin at 17.
        field.start_ = static_cast<std::size_t>(kBlanks - blanks);
        field.size_ = static_cast<std::size_t>(blanks + size);
        return field;
    }
    // "-" right-aligned in `width`: a figure that does not exist.
    static KeyField Missing(int width) {
        KeyField field;
        // At least one character, so that a width of 0 still prints the dash.
        const int size = std::max(width, 1);
        // A field as long as the room itself also goes to the string, which leaves at least one
        // free character behind an in-place dash for Append.
        if (size >= static_cast<int>(field.room_.size())) {
            field.long_ = true;
            field.long_text_ = RightAligned("-", width);
            return field;
        }
        // Unlike Number, this fills the room from its beginning, so start_ keeps its 0: width 11
        // gives 10 blanks, the dash at index 10 and size_ 11.
        std::memset(field.room_.data(), ' ', static_cast<std::size_t>(size - 1));
        field.room_[static_cast<std::size_t>(size - 1)] = '-';
        field.size_ = static_cast<std::size_t>(size);
        return field;
    }

    // Once at most, after Number or Missing.
    KeyField& Append(char mark) {
        // In place, the mark lands at start_ + size_, which after Number is kBlanks plus the
        // length of the digits. The + 1 in the size of room_ is there for this one character, and
        // a second mark could fall outside the array.
        if (long_)
            long_text_ += mark;
        else
            room_[start_ + size_++] = mark;
        return *this;
    }
    // Implicit, so that a field is written as any other piece.
    operator std::string_view() const {
        // The view points into this object, so it must not outlive it. A temporary field written
        // within one statement is fine; a caller who keeps the text has to copy it, as TestField
        // does.
        return long_ ? std::string_view(long_text_) : std::string_view(room_.data() + start_, size_);
    }

private:
    // Private, so that a field comes into being through Number or Missing, which set the size and
    // the text together.
    KeyField() = default;
    // The most blanks a field made in place takes: a field up to 16 wide, or one blank.
    static constexpr int kBlanks = 17;
    // Left uninitialized to keep fields cheap; just the size_ characters from start_ on have
    // meaning.
    std::array<char, kBlanks + kFileNumberRoom + 1> room_;
    std::size_t start_ = 0;
    std::size_t size_ = 0;
    // Chooses between the two stores. With it set the text is in long_text_, otherwise in room_.
    bool long_ = false;
    std::string long_text_;
};

KeyField FastField(double x, int width, int decimals) { return KeyField::Number(x, width, decimals); }

// A figure without a value takes the same width as a number, so the columns after it stay in line.
KeyField Field(const std::optional<double>& x, int width, int decimals) {
    if (!x)
        return KeyField::Missing(width);
    return FastField(*x, width, decimals);
}

// A share from 0 to 1 as a percentage. The number gets one character less than the column and the
// sign fills the last one: 0.125 becomes 12.5 in 8 characters, then "%", 9 in all, as wide as the
// dash of a missing share.
KeyField ShareField(const std::optional<double>& share) {
    if (!share)
        return KeyField::Missing(kShareWidth);
    return FastField(*share * 100.0, kShareWidth - 1, 1).Append('%');
}

// SampleMean and SampleSe split one optional pair into two optional figures, so that a variable
// without sampling moments shows a dash, or an empty CSV field, in both places.
std::optional<double> SampleMean(const std::optional<SampleMoments>& m) {
    return m ? std::optional<double>(m->mean) : std::nullopt;
}
std::optional<double> SampleSe(const std::optional<SampleMoments>& m) {
    return m ? std::optional<double>(m->se) : std::nullopt;
}

// Right-aligns by bytes, which equals characters for the ASCII headings and integers it is used
// on. Text as long as the width or longer comes back unchanged, with no blank before it. Names,
// which may hold UTF-8, go through AtLeast or LeftField instead.
std::string Padded(const std::string& text, int width) {
    std::string out(static_cast<std::size_t>(std::max<int>(0, width - static_cast<int>(text.size()))), ' ');
    return out + text;
}

}  // namespace

double WrittenScore(double score, int decimals) { return QuickWrittenScore(score, decimals); }

// Fills the descriptive part of the key and leaves effects and tests unset. Each cell's scores are
// copied into columns, rounded as the file writes them, and replaced by their deviations from the
// cell mean. The products of these deviations give the cell's SDs and, summed over the cells, the
// pooled correlations.
AnswerKey ComputeAnswerKey(const DesignState& design, const PopulationModel& model) {
    const int nf = design.NumFactors;
    const int nv = design.NumVars;
    const VarParamsTable& params = design.VarParams;
    const auto at = [](int index) { return static_cast<std::size_t>(index); };

    AnswerKey key;
    key.cells.reserve(at(std::max(design.NumCells(), 0)));
    key.correlations.reserve(at(nv * (nv - 1) / 2));
    // Sums over all cells of the cross-products of the deviations from each cell's
    // means, [v * nv + w] for w <= v (from 0).
    std::vector<double> pooled(at(nv * nv), 0.0);
    // One cell's written scores, then their deviations, variable by variable.
    std::vector<double> columns;
    std::vector<double> dots(at(nv));

    int first_row = 1;  // cases are laid out cell by cell, CellN[c] rows each (none if <= 0)
    for (int c = 1; c <= design.NumCells(); ++c) {
        CellKey cell;
        cell.variables.reserve(at(nv));
        for (int f = 1; f <= nf; ++f)
            cell.levels[at(f)] = static_cast<Int32>(design.CellTable[c][f]);
        // A row of CellTable holds the levels in columns 1 to nf, then the requested size, then
        // the means of the variables. With two factors the size is in column 3 and the mean of
        // variable 1 in column 4.
        cell.requested_n = design.CellTable[c][nf + 1];
        // The size actually generated, which may differ from the requested one. A negative entry
        // counts as an empty cell, in line with the row layout.
        cell.n = std::max<Int32>(design.CellN[c], 0);
        const int n = cell.n;
        // The buffer grows and is not shrunk, but the distance between two variables is the
        // current cell's n, not the largest one. After a cell of 30 cases, a cell of 20 has its
        // variable 2 starting at index 20.
        if (columns.size() < at(nv * n))
            columns.resize(at(nv * n));  // every entry used is written below
        // The cell's scores, read case by case as they lie in the table.
        for (int i = 0; i < n; ++i)
            for (int v = 1; v <= nv; ++v)
                columns[at((v - 1) * n + i)] = design.GeneratedData(first_row + i, nf + v);

        for (int v = 1; v <= nv; ++v) {
            CellVariableKey figures;
            figures.population_mean = design.CellTable[c][nf + 1 + v];
            // PopSD is the SD before measurement error; dividing by the root of the reliability
            // gives that of the observed scores. PopSD 8 with reliability 0.64 gives 8 / 0.8 = 10.
            // The reliability must be positive for this to be a finite number.
            figures.population_sd =
                static_cast<double>(params.PopSD[v] / std::sqrt(static_cast<long double>(params.Reliability[v])));
            // These two flags decide whether a share figure exists at all: without a limit the
            // optional stays empty, which the writers show as missing and not as a share of zero.
            const bool has_min = !IsNoLimit(params.MinScore[v]);
            const bool has_max = !IsNoLimit(params.MaxScore[v]);
            // The model may cover fewer cells or variables than the design. Figures beyond it keep
            // their defaults, while the requested and achieved ones are still filled in.
            if (at(c - 1) < model.cells.size() && at(v - 1) < model.cells[at(c - 1)].size()) {
                const CensoredMoments& expected = model.cells[at(c - 1)][at(v - 1)];
                figures.expected_mean = expected.mean;
                figures.expected_sd = expected.sd;
                if (has_min)
                    figures.expected_low = expected.share_at_min;
                if (has_max)
                    figures.expected_high = expected.share_at_max;
                // The standard errors divide by the cell size, so an empty cell has none, though
                // its expected mean and SD are still given.
                if (n > 0) {
                    figures.mean_se = expected.sd / std::sqrt(static_cast<double>(n));
                    // The binomial standard error of a share: p = 0.2 in 25 cases gives sqrt(0.16
                    // / 25) = 0.08. The floor at 0 keeps a p that rounding has put just above 1
                    // from giving the root of a negative number.
                    const auto share_se = [n](double p) { return std::sqrt(std::max(0.0, p * (1 - p)) / n); };
                    if (has_min)
                        figures.low_se = share_se(expected.share_at_min);
                    if (has_max)
                        figures.high_se = share_se(expected.share_at_max);
                }
                // Just the number of cells is checked here, so a cell present in sample_sds must
                // have an entry for each variable.
                if (at(c - 1) < model.sample_sds.size())
                    figures.sample_sd = model.sample_sds[at(c - 1)][at(v - 1)];
            }
            if (n > 0) {
                // This variable's stretch of the buffer, changed in place twice below: first to
                // written scores, then to deviations.
                double* const column = columns.data() + at((v - 1) * n);
                const int decimals = params.Decimals[v];
                // A limit as the data file writes it: the written scores a student sees at
                // the floor are the ones that round onto it.
                const double min_score = WrittenScore(params.MinScore[v], decimals);
                // Both limits are rounded even when the variable has none; the counts made with
                // them are then dropped, as the two flags are tested before a share is stored.
                const double max_score = WrittenScore(params.MaxScore[v], decimals);
                double sum = 0;
                int low = 0;
                int high = 0;
                // Rounding has to come before the sum and the comparisons. The limits were rounded
                // to the same decimals, and the exact == below relies on a score at the limit
                // giving the same double as the limit itself.
                ToWrittenScores(column, n, decimals);
                for (int i = 0; i < n; ++i) {
                    sum += column[i];
                    low += column[i] == min_score ? 1 : 0;
                    high += column[i] == max_score ? 1 : 0;
                }
                const double mean = sum / n;
                // A second pass, because the mean must be complete first. The scores are gone
                // after it: what stays in the buffer is what the dot products below need.
                for (int i = 0; i < n; ++i)
                    column[i] -= mean;
                figures.achieved_mean = mean;
                if (has_min)
                    figures.censored_low = static_cast<double>(low) / n;
                if (has_max)
                    figures.censored_high = static_cast<double>(high) / n;
            }
            // The achieved SD is still missing here. It is set on this stored entry further down,
            // from the sums of squares.
            cell.variables.push_back(figures);
        }

        // A loop of its own, since the products of variable v need the deviations of the variables
        // before it, and these are ready only when the loop above has ended. An empty cell has no
        // columns and is skipped.
        for (int v = 1; v <= nv && n > 0; ++v) {
            const double* const x = columns.data() + at((v - 1) * n);
            // One call gives the products of column v with columns 1 to v, read below as dots[0]
            // to dots[v - 1]. The last of them is the variable's own sum of squares.
            ColumnDots(x, columns.data(), n, v, dots.data());
            for (int w = 1; w <= v; ++w) {
                const double local = dots[at(w - 1)];
                // Just the half with w <= v is filled, so later reads must put the larger variable
                // first.
                pooled[at((v - 1) * nv + w - 1)] += local;
                // Scores 4, 6 and 8 have deviations -2, 0 and 2, a sum of squares of 8 and an SD
                // of sqrt(8 / 2) = 2. One case gives no SD, but its products, all zero, are still
                // added to the pool.
                if (w == v && n > 1)
                    cell.variables[at(v - 1)].achieved_sd = std::sqrt(local / (n - 1));
            }
        }
        key.cells.push_back(std::move(cell));
        // Moves to the first row of the next cell by the clamped size, so that an empty cell takes
        // no rows.
        first_row += n;
    }

    // Pairs are numbered in the order of these loops, and the model's two lists must follow it:
    // with three variables (1,2) is 0, (1,3) is 1 and (2,3) is 2. A list that is too short leaves
    // the figure empty.
    std::size_t pair_index = 0;
    for (int v = 1; v <= nv; ++v) {
        for (int w = v + 1; w <= nv; ++w, ++pair_index) {
            CorrelationKey pair;
            pair.first = v;
            pair.second = w;
            // Measurement error weakens a correlation by the root of the product of both
            // reliabilities: 0.5 with reliabilities of 0.8 and 0.8 becomes 0.5 x 0.8 = 0.4. The
            // matrix is read with the larger index first.
            pair.population =
                static_cast<double>(design.GenCorrMatrix[w][v] *
                                    std::sqrt(static_cast<long double>(params.Reliability[v]) * params.Reliability[w]));
            if (pair_index < model.pooled_correlations.size())
                pair.expected = model.pooled_correlations[pair_index];
            if (pair_index < model.sample_correlations.size())
                pair.sample = model.sample_correlations[pair_index];
            // The sums of squares of both variables about their cell means, over all cells. When
            // either is zero the variable does not vary within cells, the quotient would be 0 / 0,
            // and the correlation is left empty.
            const double vv = pooled[at((v - 1) * nv + v - 1)];
            const double ww = pooled[at((w - 1) * nv + w - 1)];
            if (vv > 0 && ww > 0)
                pair.achieved = pooled[at((w - 1) * nv + v - 1)] / std::sqrt(vv * ww);
            key.correlations.push_back(pair);
        }
    }
    return key;
}

// Makes the population model once and uses it both for the expected figures and for the population
// effects, so the two rest on the same model.
AnswerKey ComputeAnswerKey(const DesignState& design) {
    const PopulationModel model = ComputePopulationModel(design);
    return ComputeAnswerKey(design, model, ComputePopulationEffects(design, model));
}

// Adds the tests to the descriptive key. The order matters: TestSums reads the cells and
// correlations, so they must be complete before the observed tests are made.
AnswerKey ComputeAnswerKey(const DesignState& design, const PopulationModel& model, const PopulationEffects& effects) {
    AnswerKey key = ComputeAnswerKey(design, model);
    key.effects = effects;
    const WithinCellSums sums = TestSums(key);
    // The criterion comes from the population effects, so that the observed regression predicts
    // the same variable and the writers can set both side by side.
    key.tests = ComputeObservedTests(design, sums, effects.criterion);
    // The observed repeated-measures tests are made just when the population side has them. The
    // writers rely on this, since they show the observed rows beneath the population ones.
    if (effects.repeated)
        key.repeated_tests = ComputeObservedRepeatedTests(design, sums);
    return key;
}

// Goes back from the key's figures to the sums behind them, so that the tests need no second pass
// over the scores. A sum of squares is SD squared times n - 1, and a cross-product is r times the
// root of the two pooled sums of squares. An SD of 2 in 3 cases gives 4 x 2 = 8; r = 0.5 with sums
// 8 and 2 gives 0.5 x 4 = 2.
WithinCellSums TestSums(const AnswerKey& key) {
    WithinCellSums sums;
    // The first cell sets the number of variables, and the other cells must have as many. A key
    // without cells gives empty sums.
    const int nv = key.cells.empty() ? 0 : static_cast<int>(key.cells.front().variables.size());
    const auto at = [](int index) { return static_cast<std::size_t>(index); };
    sums.num_vars = nv;
    sums.cross_products.assign(at(nv * nv), 0.0);
    for (const CellKey& cell : key.cells) {
        sums.cell_n.push_back(cell.n);
        std::vector<double> means;
        for (int v = 0; v < nv; ++v) {
            const CellVariableKey& figures = cell.variables[at(v)];
            // An empty cell has no mean; 0 holds its place, and its size of 0 tells the tests
            // about it.
            means.push_back(figures.achieved_mean.value_or(0.0));
            // A cell with one case has no SD and adds nothing, which is exact, because its only
            // deviation is zero.
            if (figures.achieved_sd)
                sums.cross_products[at(v * nv + v)] += *figures.achieved_sd * *figures.achieved_sd * (cell.n - 1);
        }
        sums.cell_means.push_back(std::move(means));
    }
    // This has to follow the loop over the cells: it scales by the diagonal entries, which are
    // complete only after the last cell.
    for (const CorrelationKey& pair : key.correlations) {
        const int v = pair.first - 1;
        const int w = pair.second - 1;
        // A pair without a correlation has a variable whose sum of squares is zero, so its
        // cross-product is zero as well and the 0.0 loses nothing.
        const double product = pair.achieved.value_or(0.0) *
                               std::sqrt(sums.cross_products[at(v * nv + v)] * sums.cross_products[at(w * nv + w)]);
        // Both halves are filled, because CrossProduct may be asked for v and w in either order.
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
    // An infinite or undefined figure, such as a ratio over a zero variance, prints as a dash like
    // a missing one. The result is width + 1 characters long, which the headings allow for by
    // being padded one wider.
    if (!x || !std::isfinite(*x))
        return " " + RightAligned("-", width);
    // The text is copied into a string here, since the field it is viewed through ends with this
    // statement.
    return " " + std::string(std::string_view(FastField(*x, width, decimals)));
}

// `text` filled with blanks to `width` characters, as it is when longer. Characters,
// not bytes: a name may hold UTF-8 sequences ("Lärm").
std::string AtLeast(const std::string& text, int width) {
    return text + std::string(static_cast<std::size_t>(std::max<int>(0, width - CharacterCount(text))), ' ');
}

// Unlike AtLeast this leaves at least one blank after the text: a name of 12 characters in a
// column of 9 becomes 13 long and pushes the rest of its line to the right, but does not touch it.
std::string LeftField(const std::string& text, int width) {
    return text + std::string(static_cast<std::size_t>(std::max<int>(1, width - CharacterCount(text))), ' ');
}

// Takes the place of the table row that a left-out test would have had, with the reason instead of
// figures. An empty list writes nothing.
void WriteLeftOut(PieceWriter& out, const std::string& where, const std::vector<LeftOutTest>& left_out) {
    for (const LeftOutTest& test : left_out)
        out << "  " << LeftField(where, 9) << LeftField(test.effect, 10) << "left out: " << test.reason << kLineEnd;
}

// Writes up to three sections: population effects with power, observed ANOVA, and regression. Each
// appears when it has something to show, so a design with one cell gets no ANOVA table, and one
// with a single variable gets no regression.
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
        // The headings are one wider than the widths passed to TestField below, for the space it
        // puts first: "Lambda" in 13 stands over a field of 12. A change to one of them needs the
        // same change to the other.
        out << "  Variable Effect      df1   df2" << Padded("Lambda", 13) << Padded("f", 11) << Padded("Eta2", 11)
            << Padded("Power .05", 11) << Padded("Power .01", 11) << kLineEnd;
        for (const VariableEffects& figures : effects.variables) {
            // The mark becomes part of the name, so the lines of left-out tests carry it too.
            const std::string where = KeyVariableName(design, figures.variable) + (figures.approximate ? "~" : "");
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
            const std::string where = KeyVariableName(design, table.variable);
            // Sums of squares and mean squares are in the variable's own squared units and so
            // follow its decimals; F, p and Eta2 have no unit and get the fixed four.
            const int decimals = FigureDecimals(design, table.variable);
            // The residual row has no F, and its line ends after the mean square. F therefore
            // decides for p and Eta2 as well.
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
    // The heading appears even when both regressions are left out, so that the reasons have a
    // place to stand.
    if (effects.regression || effects.regression_left_out || tests.regression || tests.regression_left_out) {
        const int y = effects.criterion;
        out << kLineEnd << "Regression of " << KeyVariableName(design, y) << " on the Other Variables"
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
        // One regression is enough for the table. The columns of the other are then filled with
        // dashes.
        if (effects.regression || tests.regression)
            out << "  Predictor" << Padded("Pop Beta", 11) << Padded("Pop b", 13) << Padded("Data Beta", 11)
                << Padded("Data b", 13) << Padded("SE", 13) << Padded("t", 11) << Padded("p", 9) << kLineEnd;
        // Runs over the design's variables and looks up each one's coefficients by predictor
        // number, so that the population and observed slopes meet on one line without having to be
        // stored in the same order.
        for (int v = 1; v <= design.NumVars && (effects.regression || tests.regression); ++v) {
            if (v == y)
                continue;
            // Reset for each predictor; what neither lookup sets stays empty and prints as a dash.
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
            out << "  " << LeftField(KeyVariableName(design, v), 9) << TestField(pop_beta, 10, kTestDecimals)
                << TestField(pop_b, 12, kTestDecimals) << TestField(beta, 10, kTestDecimals)
                << TestField(b, 12, kTestDecimals) << TestField(se, 12, kTestDecimals)
                << TestField(t, 10, kTestDecimals) << TestField(p, 8, kTestDecimals) << kLineEnd;
        }
        // Width 0 writes the number with no blanks before it, as part of a sentence.
        if (effects.regression)
            out << "  Pop R squared: " << FastField(effects.regression->r_squared, 0, kTestDecimals) << kLineEnd;
        if (tests.regression)
            out << "  Data R squared: " << FastField(tests.regression->r_squared, 0, kTestDecimals) << ", adjusted "
                << FastField(tests.regression->adjusted_r_squared, 0, kTestDecimals) << ", residual df "
                << tests.regression->df_residual << kLineEnd;
    }
}

// The repeated-measures ANOVA of a design with declared within factors: which cells
// of the within factors the variables are, the population figures, then the observed.
void WriteRepeatedTests(PieceWriter& out, const DesignState& design, const PopulationRepeatedEffects& population,
                        const std::optional<ObservedRepeatedTests>& observed) {
    const WithinDesign& within = design.Extensions.within;
    // The name column fits the longest effect of the design, left-out ones included, so both
    // tables and their reasons line up. A longest name of 14 characters gives a column of 15;
    // names up to 9 give the minimum of 10.
    int longest = 0;
    for (const RepeatedEffect& effect : RepeatedEffects(design))
        longest = std::max(longest, CharacterCount(effect.name));
    const int name_width = std::max(10, longest + 1);
    const auto left_out = [&](const std::vector<LeftOutTest>& tests) {
        for (const LeftOutTest& test : tests)
            out << "  " << LeftField(test.effect, name_width) << "left out: " << test.reason << kLineEnd;
    };
    // An effect here draws on several variables at once, so its sums of squares take the most
    // decimals that any of them asks for: variables with 0 and 2 decimals call for 2 and 4, and
    // the table uses 4.
    int decimals = 2;
    for (int v = 1; v <= design.NumVars; ++v)
        decimals = std::max(decimals, FigureDecimals(design, v));

    out << kLineEnd << "Repeated Measures: Population Effects and Power" << kLineEnd;
    out << "The variables are the cells of the within factors";
    for (std::size_t w = 0; w < within.factors.size(); ++w)
        out << (w == 0 ? " " : ", ") << WithinFactorName(within, static_cast<int>(w + 1)) << " ("
            << std::to_string(within.factors[w].levels) << " levels)";
    out << ":" << kLineEnd;
    // Shows which combination of within levels each variable stands for. Factors and variables are
    // both counted from 1 here, while the vector of factors is counted from 0.
    for (int v = 1; v <= design.NumVars; ++v) {
        out << "  " << KeyVariableName(design, v);
        for (int w = 1; w <= static_cast<int>(within.factors.size()); ++w)
            out << (w == 1 ? " " : ", ") << WithinFactorName(within, w) << " = "
                << WithinLevelText(within, w, within.LevelOf(v, w));
        out << kLineEnd;
    }
    out << "The between effects test the sum of the variables, on N - cells df; a" << kLineEnd;
    out << "     within effect and its interactions test orthonormal contrasts of the" << kLineEnd;
    out << "     variables, against the effect by subjects within cells, type III with" << kLineEnd;
    out << "     sum-to-zero coding (as afex::aov_ez and car::Anova give them)." << kLineEnd;
    out << "Lambda: the effect's sum of squares of the expected cell means over the" << kLineEnd;
    out << "     contrasts' mean within-cell variance (true covariance plus error);" << kLineEnd;
    out << "     f: sqrt(Lambda / (q N)), Eta2: Lambda / (Lambda + q N), q the within df." << kLineEnd;
    out << "Eps: Box's epsilon of the contrasts' within-cell covariance (1: sphericity)." << kLineEnd;
    out << "Power at alpha .05 and .01 of the test that assumes sphericity, and GG of the" << kLineEnd;
    out << "     Greenhouse-Geisser corrected test, from the noncentral F with Eps df1," << kLineEnd;
    out << "     Eps df2 and Eps Lambda (Muller and Barton's approximation; exact with" << kLineEnd;
    out << "     Eps 1).";
    if (population.approximate)
        out << " A variable is censored at a limit: the power is approximate.";
    out << kLineEnd;
    out << "  " << LeftField("Effect", name_width) << "  df1   df2" << Padded("Lambda", 13) << Padded("f", 11)
        << Padded("Eta2", 11) << Padded("Eps", 11) << Padded("Power .05", 11) << Padded("Power .01", 11)
        << Padded("GG .05", 11) << Padded("GG .01", 11) << kLineEnd;
    // Between and within effects share this table, and TestField puts a dash wherever a row has no
    // value for a column.
    for (const RepeatedPopulationRow& row : population.rows)
        out << "  " << LeftField(row.effect, name_width) << Padded(std::to_string(row.df1), 5) << " "
            << Padded(std::to_string(row.df2), 5) << TestField(row.lambda, 12, kTestDecimals)
            << TestField(row.f, 10, kTestDecimals) << TestField(row.partial_eta_sq, 10, kTestDecimals)
            << TestField(row.epsilon, 10, kTestDecimals) << TestField(row.power_05, 10, kTestDecimals)
            << TestField(row.power_01, 10, kTestDecimals) << TestField(row.power_gg_05, 10, kTestDecimals)
            << TestField(row.power_gg_01, 10, kTestDecimals) << kLineEnd;
    left_out(population.left_out);

    // Without observed tests the section ends after the population figures and their left-out
    // tests.
    if (!observed)
        return;
    out << kLineEnd << "Observed Tests: Repeated-Measures ANOVA" << kLineEnd;
    out << "From the data file's scores. Error: the effect's error term; Eta2: SS / (SS +" << kLineEnd;
    out << "     Error SS). GG, HF: the Greenhouse-Geisser and Huynh-Feldt epsilons (HF" << kLineEnd;
    out << "     capped at 1) and the p values with both df times them." << kLineEnd;
    out << "  " << LeftField("Effect", name_width) << Padded("SS", 16) << Padded("df", 6) << Padded("Error SS", 17)
        << Padded("df", 6) << Padded("F", 13) << Padded("p", 9) << Padded("Eta2", 9) << Padded("GG", 9)
        << Padded("p GG", 9) << Padded("HF", 9) << Padded("p HF", 9) << kLineEnd;
    // There is no common residual row as in the other ANOVA: each effect is tested against an
    // error term of its own, so the error's sum of squares and df stand on the effect's line.
    for (const RepeatedTestRow& row : observed->rows)
        out << "  " << LeftField(row.effect, name_width) << TestField(row.ss, 15, decimals) << " "
            << Padded(std::to_string(row.df), 5) << TestField(row.error_ss, 16, decimals) << " "
            << Padded(std::to_string(row.error_df), 5) << TestField(row.f, 12, kTestDecimals)
            << TestField(row.p, 8, kTestDecimals) << TestField(row.partial_eta_sq, 8, kTestDecimals)
            << TestField(row.gg_epsilon, 8, kTestDecimals) << TestField(row.p_gg, 8, kTestDecimals)
            << TestField(row.hf_epsilon, 8, kTestDecimals) << TestField(row.p_hf, 8, kTestDecimals) << kLineEnd;
    left_out(observed->left_out);
}

}  // namespace

// Writes the text form from a finished key. Sections without figures are skipped, so a key from
// the overload that takes just a design and a model gives a report that ends after the
// correlations.
void WriteAnswerKey(std::ostream& stream, const DesignState& design, const AnswerKey& key) {
    PieceWriter out(stream);
    const int nf = design.NumFactors;
    const int nv = design.NumVars;
    // An expected figure, "*" after it when the requested one differs.
    const auto expected = [](double requested, double value, int decimals) {
        // A blank is appended where there is no star, so the field has the same length either way.
        // The headings have an extra space after "Exp" columns for this character.
        return FastField(value, kFieldWidth, decimals).Append(Differs(requested, value) ? '*' : ' ');
    };
    const auto optional_expected = [](const std::optional<double>& requested, const std::optional<double>& value,
                                      int decimals) {
        if (!value)
            return Field(value, kFieldWidth, decimals).Append(' ');
        // The star needs both figures: without a requested value there is nothing to differ from.
        return FastField(*value, kFieldWidth, decimals).Append(requested && Differs(*requested, *value) ? '*' : ' ');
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
    out << "     matrix gives when the generator cannot reproduce it, for the scores as" << kLineEnd;
    out << "     the data file writes them: rounded to the variable's decimals, so whole" << kLineEnd;
    out << "     numbers add 1/12 to the variance and a floor counts the scores that round" << kLineEnd;
    out << "     onto it. * marks a figure that differs from Req, if only beyond the" << kLineEnd;
    out << "     decimals shown." << kLineEnd;
    out << "Data: computed from the scores in the data file (SD with N - 1)." << kLineEnd;
    out << "Smp SD: what the SD averages over data sets of this design, c4(N) x Exp SD," << kLineEnd;
    out << "     for a variable that no limit censors; - where no closed form holds." << kLineEnd;
    out << "SE: how far Data strays from data set to data set: Exp SD / sqrt(N) for the" << kLineEnd;
    out << "     mean, Exp SD x sqrt(1 - c4(N)^2) for the SD. Data beyond two SEs from" << kLineEnd;
    out << "     Exp Mean or Smp SD is rare (1 in 20) if the generator works as stated." << kLineEnd;
    out << "Low, High: share of the cell's scores written as the variable's minimum and" << kLineEnd;
    out << "     maximum score are written; - where the variable has no such limit." << kLineEnd;

    // What a matrix the generator cannot reproduce became, as the warning said it.
    const std::vector<std::string> pairs = InexactCorrelationLines(design);
    // An empty list means that there is nothing to report about the matrix, and the second set of
    // lines is then not asked for.
    if (!pairs.empty()) {
        out << kLineEnd << "The correlation matrix is not positive definite. The generator made of it:" << kLineEnd;
        // The braced list holds copies of both sets of lines, which live until the loop ends, so
        // the temporary result of InexactMatrixLines can be walked here.
        for (const std::vector<std::string>& lines : {pairs, InexactMatrixLines(design)})
            for (const std::string& line : lines)
                out << "  " << line << kLineEnd;
    }

    for (std::size_t c = 0; c < key.cells.size(); ++c) {
        const CellKey& cell = key.cells[c];
        out << kLineEnd << "Cell " << c + 1 << ":";
        // The levels are stored from index 1, so f serves as it is, with no shift as for cells and
        // variables.
        for (int f = 1; f <= nf; ++f)
            out << " " << KeyFactorName(design, f) << " = "
                << LevelText(design, f, cell.levels[static_cast<std::size_t>(f)]) << ",";
        out << " N = " << cell.n << kLineEnd;
        // The columns must match the row below one by one. The single spaces after "Exp Mean" and
        // "Exp SD" stand over the star, and the last heading is one wider for the space written
        // before the last share.
        out << "  Variable" << Padded("Req Mean", kFieldWidth) << Padded("Exp Mean", kFieldWidth) << " "
            << Padded("Data Mean", kFieldWidth) << Padded("SE Mean", kFieldWidth) << Padded("Req SD", kFieldWidth)
            << Padded("Exp SD", kFieldWidth) << " " << Padded("Smp SD", kFieldWidth) << Padded("Data SD", kFieldWidth)
            << Padded("SE SD", kFieldWidth) << Padded("Exp Low", kShareWidth) << Padded("Data Low", kShareWidth)
            << Padded("Exp High", kShareWidth) << Padded("Data High", kShareWidth + 1) << kLineEnd;
        // Bounded by the design and by the cell's own list, so a key with fewer variables than the
        // design prints those it has.
        for (int v = 1; v <= nv && v <= static_cast<int>(cell.variables.size()); ++v) {
            const CellVariableKey& figures = cell.variables[static_cast<std::size_t>(v - 1)];
            const int decimals = FigureDecimals(design, v);
            // Five characters for the name and three blanks make the 8 of the heading "Variable".
            // A longer name shifts its own line and is not cut.
            out << "  " << AtLeast(KeyVariableName(design, v), 5) << "   "
                << FastField(figures.population_mean, kFieldWidth, decimals)
                << expected(figures.population_mean, figures.expected_mean, decimals)
                << Field(figures.achieved_mean, kFieldWidth, decimals) << Field(figures.mean_se, kFieldWidth, decimals)
                << FastField(figures.population_sd, kFieldWidth, decimals)
                << expected(figures.population_sd, figures.expected_sd, decimals)
                << Field(SampleMean(figures.sample_sd), kFieldWidth, decimals)
                << Field(figures.achieved_sd, kFieldWidth, decimals)
                << Field(SampleSe(figures.sample_sd), kFieldWidth, decimals) << ShareField(figures.expected_low)
                << ShareField(figures.censored_low) << ShareField(figures.expected_high) << " "
                << ShareField(figures.censored_high) << kLineEnd;
        }
    }

    // With a single variable there are no pairs, and the section is left out.
    if (!key.correlations.empty()) {
        out << kLineEnd << "Pooled Within-Cell Correlations" << kLineEnd;
        out << "Req: the correlation times the square root of the two reliabilities." << kLineEnd;
        out << "Exp: what the scores as written (censored, rounded) correlate at, pooled" << kLineEnd;
        out << "     over the cells with weights N - 1. * marks a figure that differs from" << kLineEnd;
        out << "     Req." << kLineEnd;
        out << "Data: from the data file's scores, each taken from its own cell's mean." << kLineEnd;
        out << "Smp, SE: what r averages over data sets of this design and how far it strays" << kLineEnd;
        out << "     from one to the next (Olkin and Pratt's expectation for normal scores," << kLineEnd;
        out << "     N - cells + 1 pairs); - for a pair that a limit censors." << kLineEnd;
        out << "  Variables  " << Padded("Req", kFieldWidth) << Padded("Exp", kFieldWidth) << " "
            << Padded("Smp", kFieldWidth) << Padded("Data", kFieldWidth) << Padded("SE", kFieldWidth) << kLineEnd;
        // The name pair gets 11 characters after the indent, as the heading does. Just the Exp
        // column carries a mark, hence the one extra space behind its heading.
        for (const CorrelationKey& pair : key.correlations) {
            out << "  " << AtLeast(KeyVariableName(design, pair.first) + "-" + KeyVariableName(design, pair.second), 11)
                << FastField(pair.population, kFieldWidth, kCorrDecimals)
                << optional_expected(pair.population, pair.expected, kCorrDecimals)
                << Field(SampleMean(pair.sample), kFieldWidth, kCorrDecimals)
                << Field(pair.achieved, kFieldWidth, kCorrDecimals)
                << Field(SampleSe(pair.sample), kFieldWidth, kCorrDecimals) << kLineEnd;
        }
    }
    // Both halves are needed, since the sections set population and observed figures against each
    // other. They come together from the overload that also takes the effects.
    if (key.effects && key.tests)
        WriteTests(out, design, *key.effects, *key.tests);
    if (key.effects && key.effects->repeated)
        WriteRepeatedTests(out, design, *key.effects->repeated, key.repeated_tests);
    out.Flush();
}

namespace {

// The repeated-measures rows of the CSV key, "statistic,,,,,,EFFECT" and the figures
// through `figures` (requested, expected, observed): the test reads all the variables,
// so the variable column is blank.
template <typename Figures>
void WriteRepeatedCsv(const DesignState& design, const PopulationRepeatedEffects& population,
                      const std::optional<ObservedRepeatedTests>& observed, PieceWriter& text, const Figures& figures) {
    const std::optional<double> none;
    // The design's list of effects sets the order, and both sides are matched to it by name, so an
    // effect tested on one side alone still gets its lines.
    for (const RepeatedEffect& effect : RepeatedEffects(design)) {
        const RepeatedPopulationRow* pop = nullptr;
        const RepeatedTestRow* data = nullptr;
        // The pointer goes into population.rows and is good for as long as the caller's key is
        // unchanged. An effect without a row leaves it null.
        for (const RepeatedPopulationRow& row : population.rows)
            pop = row.effect == effect.name ? &row : pop;
        if (observed)
            for (const RepeatedTestRow& row : observed->rows)
                data = row.effect == effect.name ? &row : data;
        // Left out on both sides: the CSV has no line for the effect, and the reason is found in
        // the text form alone.
        if (pop == nullptr && data == nullptr)
            continue;
        // Writes one whole line. The six commas pass over the cell, the three levels and the
        // variable, so the effect's name lands in the variable2 column; figures then adds the
        // three numbers and the line end.
        const auto row = [&](const char* statistic, const std::optional<double>& expected,
                             const std::optional<double>& value) {
            text << statistic << ",,,,,," << effect.name;
            figures(none, expected, value);
        };
        // Picks a figure by a pointer to member and gives nothing when the row is missing. The
        // conversion to double lets integer df and real figures go through the same helper.
        const auto from_pop = [pop](auto member) -> std::optional<double> {
            return pop != nullptr ? std::optional<double>(pop->*member) : std::nullopt;
        };
        const auto from_data = [data](auto member) -> std::optional<double> {
            return data != nullptr ? std::optional<double>(data->*member) : std::nullopt;
        };
        row("effect_df1", from_pop(&RepeatedPopulationRow::df1), from_data(&RepeatedTestRow::df));
        // The observed df2 is that of the effect's own error term, not of one residual for the
        // table.
        row("effect_df2", from_pop(&RepeatedPopulationRow::df2), from_data(&RepeatedTestRow::error_df));
        row("lambda", from_pop(&RepeatedPopulationRow::lambda), none);
        row("f", from_pop(&RepeatedPopulationRow::f), none);
        row("partial_eta_sq", from_pop(&RepeatedPopulationRow::partial_eta_sq),
            from_data(&RepeatedTestRow::partial_eta_sq));
        row("power_05", from_pop(&RepeatedPopulationRow::power_05), none);
        row("power_01", from_pop(&RepeatedPopulationRow::power_01), none);
        // An effect that involves no within factor has no sphericity to correct for, so its
        // epsilon, GG and HF lines are not written at all.
        const bool within = !effect.within.empty();
        if (within) {
            // The population epsilon and the observed Greenhouse-Geisser estimate are of the same
            // quantity and share a line. Huynh-Feldt has a value just on the observed side.
            row("epsilon_gg", pop != nullptr ? pop->epsilon : none, data != nullptr ? data->gg_epsilon : none);
            row("epsilon_hf", none, data != nullptr ? data->hf_epsilon : none);
            row("power_gg_05", pop != nullptr ? pop->power_gg_05 : none, none);
            row("power_gg_01", pop != nullptr ? pop->power_gg_01 : none, none);
        }
        // The lines from here on have figures in the observed column alone and would be empty
        // without a row.
        if (data == nullptr)
            continue;
        row("F", none, data->f);
        row("p", none, data->p);
        if (within) {
            row("p_gg", none, data->p_gg);
            row("p_hf", none, data->p_hf);
        }
        row("ss", none, data->ss);
        row("error_ss", none, data->error_ss);
    }
}

}  // namespace

std::string CsvNumber(double x) {
    char text[kCsvNumberRoom];
    // The string is made from the buffer and what the writer returns, so the number needs no
    // terminating zero.
    return {text, WriteCsvNumber(text, x)};
}

// Writes one figure set per line: seven columns that say what it is, then requested, expected and
// observed. The helpers named start write the first part without ending the line, and figures
// writes the rest, so each start has to be followed by exactly one figures.
void WriteAnswerKeyCsv(std::ostream& stream, const DesignState& design, const AnswerKey& key) {
    const int nf = design.NumFactors;
    PieceWriter text(stream);
    text << "statistic,cell,level1,level2,level3,variable,variable2,requested,expected,observed\n";
    // The variables as the data file's header names them ("score1," .. "scoreN," without
    // names); a name never holds a comma or a quote, so it needs no quoting.
    std::vector<std::string> names(static_cast<std::size_t>(design.NumVars) + 1);
    // The comma is stored with the name so that a line with no second variable is complete as it
    // stands. Code that needs the bare name cuts the last character. Index 0 is unused.
    for (int v = 1; v <= design.NumVars; ++v)
        names[static_cast<std::size_t>(v)] = VariableName(design, v) + ",";
    // Room for three numbers with a comma each and the line end, asked for in one piece so that
    // the row is written without further checks.
    constexpr std::size_t kRowRoom = 3 * (kCsvNumberRoom + 1) + 1;
    const auto figures = [&text](const std::optional<double>& requested, const std::optional<double>& expected,
                                 const std::optional<double>& observed) {
        // The innermost call runs first, so the order is requested, expected, observed. Each call
        // returns the place where the next one goes on, and begins with the comma that closes the
        // column before it.
        char* end = WriteCsvField(WriteCsvField(WriteCsvField(text.Room(kRowRoom), requested), expected), observed);
        *end++ = '\n';
        // Tells the writer how much of the room was used. Nothing else may be written to text
        // between Room and End.
        text.End(end);
    };

    for (std::size_t c = 0; c < key.cells.size(); ++c) {
        const CellKey& cell = key.cells[c];
        // ",cell,level1,level2,level3,"
        std::string where = "," + std::to_string(c + 1);
        // The three level columns are there whatever the number of factors, with blanks for those
        // the design lacks. Cell 2 with levels 1 and 2 of two factors gives ",2,1,2,,".
        for (int f = 1; f <= kMaxFactors; ++f)
            where += "," + (f <= nf ? std::to_string(cell.levels[static_cast<std::size_t>(f)]) : std::string());
        where += ",";
        // The comma after the position leaves both variable columns blank, as the size belongs to
        // the cell and not to a variable.
        text << "n" << where << ",";
        // The size generated is fixed by the design, so the expected and the observed figure are
        // the same number.
        figures(cell.requested_n, cell.n, cell.n);
        for (std::size_t v = 0; v < cell.variables.size(); ++v) {
            const CellVariableKey& f = cell.variables[v];
            // The cell's list counts from 0 and the names from 1.
            const std::string& variable = names[v + 1];
            const auto start = [&](const char* statistic) { text << statistic << where << variable; };
            // A figure over data sets of the design: in the expected column alone.
            const auto sample = [&](const char* statistic, const std::optional<double>& value) {
                start(statistic);
                figures(std::nullopt, value, std::nullopt);
            };
            start("mean");
            figures(f.population_mean, f.expected_mean, f.achieved_mean);
            sample("mean_se", f.mean_se);
            start("sd");
            figures(f.population_sd, f.expected_sd, f.achieved_sd);
            sample("sd_sample_mean", SampleMean(f.sample_sd));
            sample("sd_se", SampleSe(f.sample_sd));
            // Either figure shows that the variable has a minimum: an empty cell has just the
            // expected share, and a cell outside the model just the observed one. Without a limit
            // no line is written.
            if (f.expected_low || f.censored_low) {
                start("share_at_min");
                figures(std::nullopt, f.expected_low, f.censored_low);
                sample("share_at_min_se", f.low_se);
            }
            if (f.expected_high || f.censored_high) {
                start("share_at_max");
                figures(std::nullopt, f.expected_high, f.censored_high);
                sample("share_at_max_se", f.high_se);
            }
        }
    }
    for (const CorrelationKey& pair : key.correlations) {
        // A view into names, which outlives this loop. The name's stored comma is cut below
        // because here it fills the last naming column, and figures brings the next comma itself.
        const std::string_view second = names[static_cast<std::size_t>(pair.second)];
        const auto start = [&](const char* statistic) {
            text << statistic << ",,,,," << names[static_cast<std::size_t>(pair.first)]
                 << second.substr(0, second.size() - 1);
        };
        start("r");
        figures(pair.population, pair.expected, pair.achieved);
        start("r_sample_mean");
        figures(std::nullopt, SampleMean(pair.sample), std::nullopt);
        start("r_se");
        figures(std::nullopt, SampleSe(pair.sample), std::nullopt);
    }
    if (key.effects && key.tests) {
        // "statistic,,,,,scoreV,EFFECT"
        const auto start = [&text, &names](const char* statistic, int variable, const std::string& second) {
            text << statistic << ",,,,," << names[static_cast<std::size_t>(variable)] << second;
        };
        // The observed table is found by position, so both lists must hold the variables in the
        // same order. With one cell the ANOVA list is empty and the pointer is null.
        for (std::size_t v = 0; v < key.effects->variables.size(); ++v) {
            const VariableEffects& population = key.effects->variables[v];
            const VariableAnova* observed = v < key.tests->anova.size() ? &key.tests->anova[v] : nullptr;
            // Looks an effect up by name, because testable effects can differ between the two
            // sides. Null stands for a test that was left out or a table that does not exist.
            const auto observed_row = [observed](const std::string& effect) -> const AnovaRow* {
                if (observed != nullptr)
                    for (const AnovaRow& row : observed->rows)
                        if (row.effect == effect)
                            return &row;
                return nullptr;
            };
            const AnovaRow* const residual = observed_row("Residual");
            // The population effects lead here, unlike in the repeated-measures lines: an observed
            // row is written when its effect also has population figures.
            for (const PopulationEffect& e : population.effects) {
                const AnovaRow* const row = observed_row(e.effect);
                const int variable = population.variable;
                start("effect_df1", variable, e.effect);
                figures(std::nullopt, e.df1, row != nullptr ? std::optional<double>(row->df) : std::nullopt);
                start("effect_df2", variable, e.effect);
                // The error df of an observed effect is not on its own row but on the variable's
                // residual row, which serves all its effects.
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
            // Once per variable, after its effects: the residual's own sum of squares and df, from
            // which a reader can rebuild the mean squares and F.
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
            // Gives the bare name, without the stored comma, because it goes into the variable2
            // column.
            const auto predictor_name = [&names](int v) {
                const std::string& name = names[static_cast<std::size_t>(v)];
                return name.substr(0, name.size() - 1);
            };
            for (int v = 1; v <= design.NumVars; ++v) {
                if (v == y)
                    continue;
                // Both stay null when the regression is missing on that side, and pick then gives
                // an empty field.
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
                // The criterion stands in the variable column and the predictor in variable2, so
                // the lines of one regression share their first name.
                start("beta", y, predictor);
                figures(std::nullopt, pick(pop, &PopulationCoefficient::beta),
                        pick(data, &RegressionCoefficient::beta));
                start("b", y, predictor);
                figures(std::nullopt, pick(pop, &PopulationCoefficient::b), pick(data, &RegressionCoefficient::b));
                // Standard errors and tests belong to the slopes estimated from the data; the
                // population slopes have no such lines.
                if (data != nullptr) {
                    start("se", y, predictor);
                    figures(std::nullopt, std::nullopt, data->se);
                    start("t", y, predictor);
                    figures(std::nullopt, std::nullopt, data->t);
                    start("p", y, predictor);
                    figures(std::nullopt, std::nullopt, data->p);
                }
            }
            // The fit belongs to the whole regression, so the predictor column is left blank.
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
    // These lines come last and use the same writer and the same figures helper, so they share the
    // columns of the rest.
    if (key.effects && key.effects->repeated)
        WriteRepeatedCsv(design, *key.effects->repeated, key.repeated_tests, text, figures);
    text.Flush();
}

// Computes the whole key, population model and tests included, on each call. A caller who wants
// both the text and the CSV can compute the key once and pass it to the two writers.
void WriteAnswerKey(std::ostream& out, const DesignState& design) {
    WriteAnswerKey(out, design, ComputeAnswerKey(design));
}

}  // namespace vorn
