/*
 * Manages the memory of the case tables and places the design record's two tables in one block. A
 * table either owns its page memory or points into a block owned elsewhere, and cells_ holds the
 * address in both cases. Copy construction gives the new table memory of its own, while a move
 * hands on the cell pointer.
 */
#include "design/design_state.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "numeric/extended.h"

namespace vorn {

bool IsNoLimit(double x) {
    // Compare in extended precision, as the stored bounds are extended constants.
    static const Extended lower = Extended(-5162.0) / Extended(1000.0);
    static const Extended upper = Extended(-5161.0) / Extended(1000.0);
    const Extended value = x;
    return value > lower && value < upper;
}

std::size_t CaseTable::Bytes(int rows, int columns) {
    // The one added each way is the unused slot 0: 3000 x 40 takes 3001 * 41 * 8 = 984,328 bytes.
    return static_cast<std::size_t>(rows + 1) * static_cast<std::size_t>(columns + 1) * sizeof(double);
}

CaseTable::CaseTable(int rows, int columns)
    : columns_(columns + 1),
      size_(static_cast<std::size_t>(rows + 1) * (columns + 1)),
      memory_(size_ * sizeof(double)),
      cells_(static_cast<double*>(memory_.data())) {}

CaseTable::CaseTable(int rows, int columns, void* cells)
    : columns_(columns + 1),
      size_(static_cast<std::size_t>(rows + 1) * (columns + 1)),
      cells_(static_cast<double*>(cells)) {}

CaseTable::CaseTable(const CaseTable& other)
    : columns_(other.columns_),
      size_(other.size_),
      memory_(size_ * sizeof(double)),
      cells_(static_cast<double*>(memory_.data())) {
    std::memcpy(Cells(), other.Cells(), size_ * sizeof(double));
}

// The source is left with a null cells_, so its cells must not be touched afterwards.
CaseTable::CaseTable(CaseTable&& other) noexcept
    : columns_(other.columns_),
      size_(other.size_),
      memory_(std::move(other.memory_)),
      cells_(std::exchange(other.cells_, nullptr)) {}

CaseTable& CaseTable::operator=(CaseTable&& other) noexcept {
    if (this != &other) {
        columns_ = other.columns_;
        size_ = other.size_;
        memory_ = std::move(other.memory_);
        cells_ = std::exchange(other.cells_, nullptr);
    }
    return *this;
}

CaseTable& CaseTable::operator=(const CaseTable& other) {
    if (this != &other) {
        // With equal sizes the cells stay where they are, even inside a shared block.
        if (size_ != other.size_) {
            memory_ = PageMemory(other.size_ * sizeof(double));
            cells_ = static_cast<double*>(memory_.data());
            size_ = other.size_;
        }
        // Equal sizes can hide different shapes: 3 x 5 and 5 x 3 both hold 24 doubles.
        columns_ = other.columns_;
        std::memcpy(Cells(), other.Cells(), size_ * sizeof(double));
    }
    return *this;
}

// Deviates needs 37 * 3001 * 8 = 888,296 bytes, so it fits in the block's second half.
DesignState::DesignState()
    : CaseMemory(2 * CaseTable::Bytes(kMaxCases, kTableColumns)),
      GeneratedData(kMaxCases, kTableColumns, CaseMemory.data()),
      Deviates(kMaxVars, kMaxCases, CaseMemory.data() + CaseTable::Bytes(kMaxCases, kTableColumns)) {}

}  // namespace vorn
