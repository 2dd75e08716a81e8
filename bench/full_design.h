#pragma once

#include <cmath>
#include <memory>

#include "design/design_state.h"

namespace vorn_bench {

// The largest design the tables hold: 3 factors with 8 x 4 x 2 levels (64 cells),
// 3000 cases (56 cells of 47 and 8 of 46), 36 variables with reliabilities below 1,
// limits on every variable and a positive definite correlation matrix with entries
// 0.6^|r - c| (a first-order autoregressive pattern).
inline std::unique_ptr<vorn::DesignState> FullDesign() {
    auto design = std::make_unique<vorn::DesignState>();
    vorn::DesignState& d = *design;
    d.NumFactors = 3;
    d.NumVars = vorn::kMaxVars;
    d.Levels = {0, 8, 4, 2};
    d.TotalRows = vorn::kMaxCells + 1;
    d.TotalColumns = d.NumFactors + d.NumVars + 1;
    d.FirstScoreColumn = d.NumFactors + 1;

    for (int v = 1; v <= d.NumVars; ++v) {
        d.VarParams.PopMean[v] = 50.0 + v;
        d.VarParams.PopSD[v] = 10.0;
        d.VarParams.Reliability[v] = 0.7 + 0.008 * v;
        d.VarParams.Decimals[v] = 2;
        d.VarParams.MinScore[v] = 25.0;
        d.VarParams.MaxScore[v] = 85.0;
        for (int w = 1; w <= d.NumVars; ++w)
            d.GenCorrMatrix[v][w] = std::pow(0.6, std::abs(v - w));
    }

    int cell = 0;
    for (int a = 1; a <= 8; ++a) {
        for (int b = 1; b <= 4; ++b) {
            for (int c = 1; c <= 2; ++c) {
                ++cell;
                const int size = cell <= 56 ? 47 : 46;
                d.CellTable[cell][1] = a;
                d.CellTable[cell][2] = b;
                d.CellTable[cell][3] = c;
                d.CellTable[cell][4] = size;
                d.CellN[cell] = size;
                for (int v = 1; v <= d.NumVars; ++v)
                    d.CellTable[cell][4 + v] = d.VarParams.PopMean[v] + (a - b + c);
            }
        }
    }
    d.TotalCases = vorn::kMaxCases;
    d.CellSizesRows = d.TotalRows;
    d.Seed = 12345;
    return design;
}

}  // namespace vorn_bench
