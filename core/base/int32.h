#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace vorn {

// The 32-bit signed integer of the design's counts, seeds and random state words.
using Int32 = std::int32_t;

// Truncation toward zero into 32 bits; magnitudes beyond the range saturate, and NaN
// gives the lowest value.
[[nodiscard]] inline Int32 TruncateToInt32(double x) {
    if (!(x > static_cast<double>(std::numeric_limits<Int32>::min()) - 1.0))
        return std::numeric_limits<Int32>::min();
    if (!(x < static_cast<double>(std::numeric_limits<Int32>::max()) + 1.0))
        return std::numeric_limits<Int32>::max();
    return static_cast<Int32>(std::trunc(x));
}

}  // namespace vorn
