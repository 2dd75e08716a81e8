#pragma once

#include <cmath>

#include "base/errors.h"
#include "numeric/extended.h"

namespace vorn {

// The runtime's texts for the floating-point faults a run can meet.
inline constexpr const char* kDivisionByZero = "Floating point division by zero";
inline constexpr const char* kInvalidOperation = "Invalid floating point operation";
inline constexpr const char* kOverflow = "Floating point overflow";

[[noreturn]] inline void Fault(const char* message) { throw FloatingFault(message); }

// Rounds an extended-precision result to the double it is stored as. A NaN is an
// invalid operation; a result that is (or rounds to) infinity is an overflow.
inline double Store(Extended value) {
    if (IsNaN(value))
        Fault(kInvalidOperation);
    const double stored = static_cast<double>(value);
    if (std::isinf(stored))
        Fault(kOverflow);
    return stored;
}

}  // namespace vorn
