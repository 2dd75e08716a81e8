/*
 * Obtains zeroed memory as a mapping or from calloc, and gives it back the way it was obtained.
 * The constructor chooses by size, and mapped_ records the choice for Release: a length means
 * munmap, 0 means free. A move hands over both fields together and leaves the source empty, so
 * that a block has one owner.
 */
#include "platform/page_memory.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>

#include "platform/tricks.h"

#if defined(VORN_HUGE_PAGE_MEMORY)
#include <sys/mman.h>
#endif

namespace vorn {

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
        // Rounds up to the next boundary. With 3 MiB asked for, length is 4 MiB and 6 MiB are
        // mapped; if they start at 3 MiB, aligned is 4 MiB, and the parts from 3 to 4 and from 8
        // to 9 MiB go back.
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
    // calloc may answer a size of 0 with null, which the test below would take for a lack of
    // memory.
    data_ = std::calloc(bytes == 0 ? 1 : bytes, 1);
    if (data_ == nullptr)
        throw std::bad_alloc();
}

PageMemory::~PageMemory() { Release(); }

PageMemory::PageMemory(PageMemory&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), mapped_(std::exchange(other.mapped_, 0)) {}

PageMemory& PageMemory::operator=(PageMemory&& other) noexcept {
    // On self-assignment Release would free the very block that is to be kept.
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
        // mapped_ keeps its old value: the move assignment overwrites it next, and the destructor
        // has no more use for it.
        data_ = nullptr;
        return;
    }
#endif
    std::free(data_);
    data_ = nullptr;
}

}  // namespace vorn
