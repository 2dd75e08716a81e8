#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vorn {

// The processors this process may run on (its affinity, as under taskset or a Slurm
// allocation), at least 1.
[[nodiscard]] int UsableProcessors();

// The bytes this process could still allocate without the system refusing or killing
// it: the least of the memory the system reports available, the room left under the
// process's memory control group (cgroup v2 memory.max) and the room left under its
// address-space limit (RLIMIT_AS). Nothing when the system reports none of them.
[[nodiscard]] std::optional<std::uint64_t> AvailableMemoryBytes();

// The figures AvailableMemoryBytes reads, from the texts of the files that hold them on
// Linux (an empty text where the file could not be read), so that the arithmetic is
// tested without the machine's own figures. `meminfo` is /proc/meminfo; `cgroup_max`
// and `cgroup_current` the group's memory.max and memory.current.
[[nodiscard]] std::optional<std::uint64_t> AvailableFromTexts(const std::string& meminfo, const std::string& cgroup_max,
                                                              const std::string& cgroup_current);

}  // namespace vorn
