#include "design_state.h"

namespace vorn {

bool IsNoLimit(double x) {
    // Compare in extended precision, as the stored bounds are extended constants.
    const long double lower = -5.162L;
    const long double upper = -5.161L;
    const long double value = x;
    return value > lower && value < upper;
}

DesignState::DesignState()
    : GeneratedData(kMaxCases, kTableColumns), Deviates(kMaxCases, kTableColumns) {}

}  // namespace vorn
