/*
 * Keeps a fixed table of path buffers that a signal handler can walk without allocating or
 * locking. Registering claims a free slot by compare-exchange, copies the path in and only then
 * marks it held; removal acts on held slots alone, so it does not pick up a half-copied name.
 */
#include "platform/temporary_files.h"

#include <array>
#include <atomic>
#include <cstring>

#include "platform/system_files.h"

namespace vorn {

namespace {

// A slot is free, being filled, or holds the name of a temporary file that exists or is
// about to.
constexpr std::size_t kTemporarySlots = 256;
constexpr std::size_t kTemporaryPathMax = 4096;
enum SlotState : int { kFree = 0, kFilling = 1, kHeld = 2 };

struct TemporarySlot {
    std::atomic<int> state{kFree};
    std::array<char, kTemporaryPathMax> path{};
};

std::array<TemporarySlot, kTemporarySlots> g_temporaries;

}  // namespace

int RegisterTemporary(const std::string& path) noexcept {
    if (path.size() >= kTemporaryPathMax)
        return -1;
    for (std::size_t i = 0; i < g_temporaries.size(); ++i) {
        // A failed exchange overwrites `expected` with the state it found, so it must start as
        // kFree again for each slot.
        int expected = kFree;
        if (g_temporaries[i].state.compare_exchange_strong(expected, kFilling)) {
            std::memcpy(g_temporaries[i].path.data(), path.c_str(), path.size() + 1);
            g_temporaries[i].state.store(kHeld);
            return static_cast<int>(i);
        }
    }
    return -1;
}

void UnregisterTemporary(int slot) noexcept {
    if (slot >= 0)
        g_temporaries[static_cast<std::size_t>(slot)].state.store(kFree);
}

void RemovePendingTemporaryFiles() noexcept {
    for (TemporarySlot& slot : g_temporaries)
        if (slot.state.load() == kHeld)
            detail::RemoveFileWithoutAllocating(slot.path.data());
}

}  // namespace vorn
