#include "platform/page_memory.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>

#include "platform/tricks.h"

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif
#if defined(VORN_HEAP_ON_HUGE_PAGE)
#include <malloc.h>
#endif

namespace vorn {

void PrefaultForWriting(void* begin, std::size_t bytes) noexcept {
#if defined(VORN_POPULATE_PAGES)
    constexpr std::size_t kMinBytes = std::size_t{64} * 1024;
    static const long page = sysconf(_SC_PAGESIZE);
    if (bytes < kMinBytes || page <= 0)
        return;
    // The page that holds the first byte belongs to the same mapping; the system rounds
    // the length up to whole pages.
    const auto first = reinterpret_cast<std::uintptr_t>(begin);
    const std::uintptr_t start = first - first % static_cast<std::uintptr_t>(page);
    static_cast<void>(madvise(reinterpret_cast<void*>(start), bytes + (first - start), MADV_POPULATE_WRITE));
#else
    static_cast<void>(begin);
    static_cast<void>(bytes);
#endif
}

#if defined(VORN_HEAP_ON_HUGE_PAGE)

void PlaceHeapOnHugePage() noexcept {
    constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
    const long page_size = sysconf(_SC_PAGESIZE);
    if (page_size <= 0 || kHuge % static_cast<std::uintptr_t>(page_size) != 0)
        return;
    const auto page = static_cast<std::uintptr_t>(page_size);
    // Blocks of up to 4 MiB come from the heap, its free top is not given back, and each
    // growth of the heap asks for 4 MiB more than it needs (all mallopt(3) parameters).
    if (mallopt(M_MMAP_THRESHOLD, 4 << 20) == 0 || mallopt(M_TRIM_THRESHOLD, 32 << 20) == 0 ||
        mallopt(M_TOP_PAD, 4 << 20) == 0)
        return;
    void* const end = sbrk(0);
    if (end == reinterpret_cast<void*>(-1))
        return;
    // The heap's free top (mallinfo2's keepcost) ends at the break; a block the size of
    // the rest of its 2 MiB frame, less a page, is carved from it, so that the blocks
    // after it start a page below the boundary. The block is never written nor freed, and
    // its pages cost nothing.
    const std::uintptr_t top = reinterpret_cast<std::uintptr_t>(end) - mallinfo2().keepcost;
    const std::uintptr_t boundary = (top + 2 * page + kHuge - 1) / kHuge * kHuge;
    const std::size_t bytes = boundary - page - top;
    static void* filler = nullptr;
    filler = std::malloc(bytes);
    if (filler == nullptr)
        return;
    // Advised only when the block did come from the free top and the heap has grown past
    // the huge page; otherwise the allocator placed it elsewhere, and the advice would go
    // to memory other blocks may not use.
    const auto start = reinterpret_cast<std::uintptr_t>(filler);
    const auto grown = reinterpret_cast<std::uintptr_t>(sbrk(0));
    if (start < top || start > top + page || start + bytes > boundary || grown < boundary + kHuge) {
        std::free(filler);
        filler = nullptr;
        return;
    }
    static_cast<void>(madvise(reinterpret_cast<void*>(boundary), kHuge, MADV_HUGEPAGE));
}

#else

void PlaceHeapOnHugePage() noexcept {}

#endif

#if defined(VORN_HUGE_PAGE_MEMORY)

namespace {

constexpr std::size_t kMapFrom = std::size_t{256} * 1024;
constexpr std::size_t kHugePage = std::size_t{2} * 1024 * 1024;

}  // namespace
#endif

PageMemory::PageMemory(std::size_t bytes) {
#if defined(VORN_HUGE_PAGE_MEMORY)
    if (bytes >= kMapFrom) {
        // Map one huge page more than needed and trim to a 2 MiB boundary on both sides.
        const std::size_t length = (bytes + kHugePage - 1) / kHugePage * kHugePage;
        void* raw = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED)
            throw std::bad_alloc();
        const auto start = reinterpret_cast<std::uintptr_t>(raw);
        const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
        if (aligned > start)
            munmap(raw, aligned - start);
        if (const std::uintptr_t end = start + length + kHugePage; end > aligned + length)
            munmap(reinterpret_cast<void*>(aligned + length), end - (aligned + length));
        data_ = reinterpret_cast<void*>(aligned);
        mapped_ = length;
        // Without huge pages (the setting "never", or none free) the mapping works as any.
        static_cast<void>(madvise(data_, mapped_, MADV_HUGEPAGE));
        return;
    }
#endif
    data_ = std::calloc(bytes == 0 ? 1 : bytes, 1);
    if (data_ == nullptr)
        throw std::bad_alloc();
}

PageMemory::~PageMemory() { Release(); }

PageMemory::PageMemory(PageMemory&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), mapped_(std::exchange(other.mapped_, 0)) {}

PageMemory& PageMemory::operator=(PageMemory&& other) noexcept {
    if (this != &other) {
        Release();
        data_ = std::exchange(other.data_, nullptr);
        mapped_ = std::exchange(other.mapped_, 0);
    }
    return *this;
}

void PageMemory::Release() noexcept {
    if (data_ == nullptr)
        return;
#if defined(VORN_HUGE_PAGE_MEMORY)
    if (mapped_ != 0) {
        munmap(data_, mapped_);
        data_ = nullptr;
        return;
    }
#endif
    std::free(data_);
    data_ = nullptr;
}

}  // namespace vorn
