#pragma once

#include <cstddef>

namespace vorn {

// Faults in the pages of [begin, begin + bytes) for writing with one system call, before
// a run writes them, instead of one trap per page as each is first written. Ranges under
// 64 kB are left alone. Only with the platform tricks (platform/tricks.h) and where
// Linux offers it (5.14 on); elsewhere, or when it fails, the pages are faulted in as
// they are written. The memory must be mapped (allocated); its contents are not changed,
// and pages already present stay as they are.
void PrefaultForWriting(void* begin, std::size_t bytes) noexcept;

// Makes the main heap's next growth start a page below a 2 MiB boundary and offers the
// 2 MiB above it to the system's transparent huge pages, so that the first 2 MiB of
// small blocks a short process allocates after this call lie on one huge page. Blocks of
// up to 4 MiB then come from the heap, and its free top is kept up to 32 MiB instead of
// being given back. Linux with the GNU C library only, with the platform tricks, and not
// under a sanitizer, which brings its own allocator; elsewhere, and whenever a step
// fails, the heap stays as it was. Call it once, at the start of main, before any other
// thread.
void PlaceHeapOnHugePage() noexcept;

// Zeroed memory of at least `bytes` for the large tables of a run. With the platform
// tricks on Linux, from 256 kB on, a mapping of its own aligned to 2 MiB and offered to
// the system's transparent huge pages: a 2 MiB page is faulted in at once, where its 512
// small pages would each trap on their first write. Otherwise calloc, whose large blocks
// are fresh zero pages from the system as well. Throws std::bad_alloc when there is no
// memory.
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
