#pragma once

#include <cstddef>

namespace vorn {

// Faults in the pages of [begin, begin + bytes) for writing with one system call, before
// a run writes them, instead of one trap per page as each is first written: on a
// virtual machine a trap costs several times more, and one fresh process of the full
// design writes some 560 pages of tables and text. Ranges under 64 kB are left alone.
// Only where Linux offers it (5.14 on); elsewhere, or when it fails, the pages are
// faulted in as they are written. The memory must be mapped (allocated); its contents
// are not changed, and pages already present stay as they are.
void PrefaultForWriting(void* begin, std::size_t bytes) noexcept;

}  // namespace vorn
