#pragma once

#include <string>
#include <vector>

#include "design/design_state.h"
#include "truth/answer_key.h"
#include "truth/results_figures.h"

namespace vorn {

// The Results window's Key table: the rows of KeyRows followed by one row per pair of
// variables (statistic "r", cell 0), as the CSV key lists them, with the filters the
// window offers over them and the text that explains the three figures.

struct KeyTableRow {
    KeyRow figures;     // for "r": cell 0, variable the pair's first variable
    int variable2 = 0;  // the pair's second variable; 0 on every other row
};
// `total_cases` decides the correlations' standard errors (CorrelationBeyondTwoSe).
[[nodiscard]] std::vector<KeyTableRow> KeyTableRows(const AnswerKey& key, int total_cases);

// The factor levels of cell `cell` (1..) of `design` as "F1=2 F2=1", what the data
// file's factor columns hold for its cases, each factor by its key name and each level
// by its label where it has one ("method=seminar F2=1"); "pooled" for 0, the
// correlations' rows.
[[nodiscard]] std::string KeyCellLevels(const DesignState& design, const AnswerKey& key, int cell);

// Which rows to show: each field at its default lets every row through.
struct KeyFilter {
    int cell = -1;          // -1 any; a cell number shows that cell's rows, 0 the correlations
    int variable = 0;       // 0 any; v shows v's rows and those of the pairs that include v
    std::string statistic;  // empty any; else n, mean, sd, share_at_min, share_at_max or r
};
[[nodiscard]] bool KeyRowPasses(const KeyTableRow& row, const KeyFilter& filter);
[[nodiscard]] std::vector<KeyTableRow> FilterKeyRows(const std::vector<KeyTableRow>& rows, const KeyFilter& filter);

// What the Expected figures leave out, one sentence; the Key's explanation and nothing
// else phrases it, so that it changes in one place when Expected takes rounding in.
[[nodiscard]] std::string ExpectedScopeNote();

// The paragraphs above the Key table saying what Requested, Expected and Observed mean,
// worked through with the design's own typed values: the first variable whose
// reliability is below 1 (else variable 1) for the SD, the first pair with such a
// variable (else 1 and 2) for the correlation; no correlation sentence for one variable.
// The requested figures are the key's own, so the text agrees with the table.
[[nodiscard]] std::vector<std::string> KeyExplanation(const DesignState& design, const AnswerKey& key);

}  // namespace vorn
