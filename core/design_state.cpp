/*
 * Tests a value against a narrow band and gives case tables their storage and deep copies.
 */
#include "design_state.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "extended.h"

namespace vorn {

// Both ends are excluded: -5.1615 passes, while a NaN fails both comparisons.
bool IsNoLimit(double x) {
    // Compare in extended precision, as the stored bounds are extended constants.
    static const Extended lower = Extended(-5162.0) / Extended(1000.0);
    static const Extended upper = Extended(-5161.0) / Extended(1000.0);
    const Extended value = x;
    return value > lower && value < upper;
}

// One spare row and column let indices run from 0 to the given counts: 2 by 3 takes 3 * 4 = 12
// cells.
CaseTable::CaseTable(int rows, int columns)
    : columns_(columns + 1),
      size_(static_cast<std::size_t>(rows + 1) * (columns + 1)),
      memory_(size_ * sizeof(double)) {}

CaseTable::CaseTable(const CaseTable& other)
    : columns_(other.columns_), size_(other.size_), memory_(size_ * sizeof(double)) {
    std::memcpy(Cells(), other.Cells(), size_ * sizeof(double));
}

CaseTable& CaseTable::operator=(const CaseTable& other) {
    if (this != &other) {
        if (size_ != other.size_) {
            memory_ = PageMemory(other.size_ * sizeof(double));
            size_ = other.size_;
        }
        // Equal sizes can hide different shapes (3 * 4 and 4 * 3), so this is copied even when the
        // memory is kept.
        columns_ = other.columns_;
        std::memcpy(Cells(), other.Cells(), size_ * sizeof(double));
    }
    return *this;
}

DesignState::DesignState() : GeneratedData(kMaxCases, kTableColumns), Deviates(kMaxCases, kTableColumns) {}

}  // namespace vorn
