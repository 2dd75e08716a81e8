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
    // The block below must come from the heap, not a mapping of its own, and freeing it
    // must not give the huge page back to the system.
    if (mallopt(M_MMAP_THRESHOLD, 4 << 20) == 0 || mallopt(M_TRIM_THRESHOLD, 32 << 20) == 0)
        return;
    void* const end = sbrk(0);
    if (end == reinterpret_cast<void*>(-1))
        return;
    const auto top = reinterpret_cast<std::uintptr_t>(end);
    const std::uintptr_t boundary = (top + page + kHuge - 1) / kHuge * kHuge;
    // The break moves to a page below the boundary. The allocator finds its heap no
    // longer ends where it left it, so it continues from the new break: its bookkeeping
    // on that page, the blocks after it above the boundary. The pages skipped are never
    // written and cost nothing.
    if (sbrk(static_cast<std::intptr_t>(boundary - page - top)) == reinterpret_cast<void*>(-1))
        return;
    // A block across the whole huge page makes the allocator extend the heap over it
    // while writing only below it (the block's header) and above it (the rest's header);
    // once the block is freed the heap hands out memory from the page below the boundary
    // upward. The advice goes only to memory that is certainly this block's.
    const std::size_t bytes = kHuge + 2 * page;
    void* const block = std::malloc(bytes);
    if (block == nullptr)
        return;
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    if (start <= boundary && start + bytes >= boundary + kHuge)
        static_cast<void>(madvise(reinterpret_cast<void*>(boundary), kHuge, MADV_HUGEPAGE));
    std::free(block);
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
