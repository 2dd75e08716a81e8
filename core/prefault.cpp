#include "prefault.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace vorn {

void PrefaultForWriting(void* begin, std::size_t bytes) noexcept {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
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

}  // namespace vorn
