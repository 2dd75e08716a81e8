#pragma once

#include <cstddef>

namespace vorn {

// Zeroed memory of at least `bytes` for the large tables of a run. With the platform
// tricks (platform/tricks.h) on Linux, from 256 kB on, a mapping of its own aligned to
// 2 MiB and offered to the system's transparent huge pages: a 2 MiB page is faulted in
// at once, where its 512 small pages would each trap on their first write. Otherwise
// calloc, whose large blocks are fresh zero pages from the system as well. Throws
// std::bad_alloc when there is no memory.
class PageMemory {
public:
    PageMemory() = default;
    explicit PageMemory(std::size_t bytes);
    ~PageMemory();
    PageMemory(PageMemory&& other) noexcept;
    PageMemory& operator=(PageMemory&& other) noexcept;
    PageMemory(const PageMemory&) = delete;
    PageMemory& operator=(const PageMemory&) = delete;

    [[nodiscard]] void* data() const { return data_; }

private:
    void Release() noexcept;

    void* data_ = nullptr;
    std::size_t mapped_ = 0;  // the mapping's length; 0 for memory from calloc
};

}  // namespace vorn
