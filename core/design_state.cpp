#include "design_state.h"

#include "extended.h"

namespace vorn {

bool IsNoLimit(double x) {
    // Compare in extended precision, as the stored bounds are extended constants.
    static const Extended lower = Extended(-5162.0) / Extended(1000.0);
    static const Extended upper = Extended(-5161.0) / Extended(1000.0);
    const Extended value = x;
    return value > lower && value < upper;
}

DesignState::DesignState()
    : GeneratedData(kMaxCases, kTableColumns), Deviates(kMaxCases, kTableColumns) {}

}  // namespace vorn
