/*
 * Checks how the memory figure is worked out from texts handed in, so those results do not depend
 * on the host, and then that the real machine reports usable figures.
 */
#include "platform/machine_resources.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace {

// The least of what the system and the memory control group leave, in bytes.
TEST(MachineResourcesTest, AvailableMemoryIsTheLeastOfWhatLimitsIt) {
    // The kB figures count 1024 bytes each: MemAvailable's 2000000 kB becomes 2048000000 bytes,
    // while MemFree would give 1024000000.
    const std::string meminfo =
        "MemTotal:       32000000 kB\nMemFree:         1000000 kB\nMemAvailable:    2000000 kB\n";
    const struct {
        const char* what;
        std::string meminfo;
        std::string cgroup_max;
        std::string cgroup_current;
        // Empty only when no text gives a figure. Zero is a real answer: 4096 used of 1000 gives
        // 0, not a wrapped unsigned difference.
        std::optional<std::uint64_t> expected;
    } cases[] = {
        {"the system's MemAvailable, not MemFree", meminfo, "", "", 2048000000ULL},
        {"a group without a limit", meminfo, "max\n", "5000\n", 2048000000ULL},
        {"the room left in a smaller group", meminfo, "1000000\n", "400000\n", 600000ULL},
        {"a group used beyond its limit", meminfo, "1000\n", "4096\n", 0ULL},
        {"a larger group", meminfo, "9000000000000\n", "0\n", 2048000000ULL},
        {"a group alone", "", "1000\n", "", 1000ULL},
        {"nothing known", "", "", "", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vorn::AvailableFromTexts(c.meminfo, c.cgroup_max, c.cgroup_current), c.expected) << c.what;
}

TEST(MachineResourcesTest, TheMachineHasProcessorsAndMemory) {
    EXPECT_GE(vorn::UsableProcessors(), 1);
#ifdef __linux__
    const std::optional<std::uint64_t> available = vorn::AvailableMemoryBytes();
    ASSERT_TRUE(available.has_value());
    EXPECT_GT(*available, 0U);
#endif
}

}  // namespace
