#pragma once

#include <vector>

#include "design/design_state.h"

namespace vorn {

// The Distributions tab's histogram of the scores as the data file writes them. The
// written scores lie on a grid of step 10^-Decimals, so the bins follow it: one bin
// per written value where they fit in `max_bins`, otherwise one per 2, 5, 10, 20, ...
// values, each bin centred on the written values it holds and bounded half a step
// beyond them. Bins of 0.5 for whole numbers would leave every other bin empty.
struct WrittenHistogram {
    double step = 1;   // the data file's step between written values
    double low = 0;    // the left edge of the first bin
    double width = 1;  // each bin's width, a whole number of steps
    std::vector<int> counts;
    int at_min = 0;  // written scores equal to MinScore as written, not in the bins
    int at_max = 0;  // written scores equal to MaxScore as written, likewise
    int total = 0;   // all scores, at the limits included
};
// Over the scores of `variable` in cell `cell` (0 for all cells); no bins when every
// score is at a limit or there is none. Decimals above 12 are taken as 12, and fewer
// where the scores' magnitude would leave no whole step count.
[[nodiscard]] WrittenHistogram MakeWrittenHistogram(const DesignState& design, int variable, int cell, int max_bins);

// Ticks for an axis: from `low` to `high` every `interval`.
struct AxisTicks {
    double low = 0;
    double high = 1;
    double interval = 1;
};
// A count axis from 0 to at least `top`: the interval is 1, 2 or 5 times a power of ten,
// at least 1, so that at most `max_ticks` intervals cover it, and the axis ends on a
// tick.
[[nodiscard]] AxisTicks CountAxis(double top, int max_ticks);
// The smallest interval of 1, 2 or 5 times a power of ten that covers `range` in at
// most `max_ticks` intervals and is a whole number of `step`s (no finer than it).
[[nodiscard]] double NiceInterval(double range, int max_ticks, double step);

}  // namespace vorn
