#pragma once

#include <array>
#include <iosfwd>
#include <optional>
#include <vector>

#include "design_state.h"

namespace vorn {

// The answer key of one generated data set: what each cell was drawn from against
// what the data file holds, so a teacher can mark an exercise on it.
//
// Achieved figures are computed from the scores as the data file writes them (rounded
// to the variable's Decimals), since those are the numbers a student analyses. The
// censoring shares are counted on the generated scores before that rounding: a score
// counts as censored when it equals the limit exactly, which a drawn score never does.

// Variable v in one cell.
struct CellVariableKey {
    double population_mean = 0;  // the cell's mean of v
    double population_sd = 0;    // PopSD / sqrt(Reliability), the observed SD before censoring
    std::optional<double> achieved_mean;  // nothing in an empty cell
    std::optional<double> achieved_sd;    // N - 1 divisor; nothing below two cases
    // Shares 0..1 of the cell's scores at MinScore and MaxScore; nothing when the
    // variable has no such limit or the cell has no cases.
    std::optional<double> censored_low;
    std::optional<double> censored_high;
};

struct CellKey {
    std::array<Int32, kMaxFactors + 1> levels{};  // 1..NumFactors
    Int32 n = 0;                                  // cases generated in the cell
    std::vector<CellVariableKey> variables;       // variable v at [v - 1]
};

// One pair of variables, first < second.
struct CorrelationKey {
    int first = 0;
    int second = 0;
    // The correlation the generator used (GenCorrMatrix below the diagonal) times
    // sqrt(Reliability[first] * Reliability[second]): what observed scores correlate at.
    double population = 0;
    // Pooled within-cell correlation of the data file's scores: cross-products of the
    // deviations from each cell's own mean, summed over the cells. Nothing when a
    // variable does not vary within the cells.
    std::optional<double> achieved;
};

struct AnswerKey {
    std::vector<CellKey> cells;                // cell c at [c - 1]
    std::vector<CorrelationKey> correlations;  // (1,2), (1,3), ..., (1,n), (2,3), ...
};

// Reads the design and rows 1..TotalCases of GeneratedData as the last run left them.
[[nodiscard]] AnswerKey ComputeAnswerKey(const DesignState& design);

// The answer key as plain text for printing: a heading with the title, data file, seed
// and size, one table per cell, then the correlations. Lines end with CR LF like the
// program's other files; every fixed text is ASCII.
void WriteAnswerKey(std::ostream& out, const DesignState& design, const AnswerKey& key);

// ComputeAnswerKey and WriteAnswerKey in one.
void WriteAnswerKey(std::ostream& out, const DesignState& design);

}  // namespace vorn
