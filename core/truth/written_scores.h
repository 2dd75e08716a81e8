#pragma once

#include <optional>

#include "truth/population_model.h"

namespace vorn {

// The scores as the data file writes them: X ~ N(mean, sd^2), censored as the generator
// censors it (CensoredNormalMoments), then rounded to `decimals` decimals half away from
// zero as WrittenScore rounds. A variable written with 0 decimals has about 1/12 more
// variance in the file than before rounding, and a floor collects the scores that round
// onto it.
//
// With h = 10^-decimals and delta = h / sd:
// - delta > kFineStep: exact sums over the written values, each with its probability
//   (the atoms at the limits and the normal mass of each rounding cell inside them),
//   over the range where the normal density is not below 1e-37 (13 SDs either side);
// - delta <= kFineStep: the censored normal's moments over the whole cells inside the
//   limits, with the Euler-Maclaurin corrections of the rounding to order h^4 (the
//   classical Sheppard correction h^2 / 12 of the variance where no limit is near),
//   the cells cut by a limit summed exactly. The first term left out is of order
//   delta^6 / 30000 relative, below 1e-12 for delta <= kFineStep.
// The mean and sd are the written scores'; share_at_min (share_at_max) is the share of
// written scores equal to MinScore (MaxScore) as written, 0 without that limit.
inline constexpr double kFineStep = 0.05;
[[nodiscard]] CensoredMoments WrittenNormalMoments(double mean, double sd, std::optional<double> min_score,
                                                   std::optional<double> max_score, int decimals);

}  // namespace vorn
