#pragma once

#include <memory>
#include <vector>

#include "design/design_state.h"

namespace vorn::testing {

// A between-subjects design filled in by hand as the editors would leave it: factors
// with these levels (one to three), cells in the cell editor's order (factor 1 varying
// slowest) with these sizes, `num_vars` variables of PopSD 1, reliability 1, 6
// decimals, no limits, uncorrelated, every cell mean 0. A test sets what it needs
// beside that.
inline std::unique_ptr<DesignState> FactorialDesign(const std::vector<int>& levels, const std::vector<int>& sizes,
                                                    int num_vars) {
    auto design = std::make_unique<DesignState>();
    DesignState& d = *design;
    d.NumFactors = static_cast<Int32>(levels.size());
    d.NumVars = num_vars;
    d.Levels = {0, 1, 1, 1};
    int cells = 1;
    for (std::size_t f = 0; f < levels.size(); ++f) {
        d.Levels[f + 1] = levels[f];
        cells *= levels[f];
    }
    d.TotalRows = cells + 1;
    d.TotalColumns = d.NumFactors + num_vars + 1;
    d.FirstScoreColumn = d.NumFactors + 1;
    for (int v = 1; v <= num_vars; ++v) {
        d.VarParams.PopSD[v] = 1;
        d.VarParams.Reliability[v] = 1;
        d.VarParams.Decimals[v] = 6;
        d.VarParams.MinScore[v] = NoLimit;
        d.VarParams.MaxScore[v] = NoLimit;
        d.GenCorrMatrix[v][v] = 1;
    }
    int total = 0;
    for (int c = 1; c <= cells; ++c) {
        int rest = c - 1;
        for (int f = d.NumFactors; f >= 1; --f) {
            d.CellTable[c][f] = rest % d.Levels[f] + 1;
            rest /= d.Levels[f];
        }
        d.CellTable[c][d.NumFactors + 1] = sizes[static_cast<std::size_t>(c - 1)];
        d.CellN[c] = sizes[static_cast<std::size_t>(c - 1)];
        total += sizes[static_cast<std::size_t>(c - 1)];
    }
    d.TotalCases = total;
    return design;
}

// Cell c's mean of variable v.
inline void SetCellMean(DesignState& d, int c, int v, double mean) { d.CellTable[c][d.NumFactors + 1 + v] = mean; }

// Rows of scores (one entry per variable), written into GeneratedData from case 1 on
// with each case's factor levels taken from the cells' sizes, as the generator lays
// the cases out cell by cell.
inline void SetCases(DesignState& d, const std::vector<std::vector<double>>& rows) {
    int row = 0;
    for (int c = 1; c <= d.NumCells(); ++c)
        for (int i = 0; i < d.CellN[c]; ++i, ++row) {
            for (int f = 1; f <= d.NumFactors; ++f)
                d.GeneratedData(row + 1, f) = d.CellTable[c][f];
            for (int v = 1; v <= d.NumVars; ++v)
                d.GeneratedData(row + 1, d.NumFactors + v) =
                    rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(v - 1)];
        }
}

}  // namespace vorn::testing
