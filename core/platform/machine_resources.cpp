#include "platform/machine_resources.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#include <unistd.h>
#endif
#ifdef __linux__
#include <sched.h>
#endif

namespace vorn {

namespace {

#ifdef __linux__
// A file's text, empty when it cannot be read (a file of /proc or /sys that this system
// does not have).
std::string TextOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
#endif

// The first whole number of `text`, nothing when it starts with none ("max" included).
std::optional<std::uint64_t> LeadingNumber(const std::string& text) {
    std::istringstream in(text);
    std::uint64_t value = 0;
    if (in >> value)
        return value;
    return std::nullopt;
}

void KeepLeast(std::optional<std::uint64_t>& least, std::optional<std::uint64_t> candidate) {
    if (candidate && (!least || *candidate < *least))
        least = candidate;
}

#ifdef __linux__
// The folder of this process's cgroup v2 group under /sys/fs/cgroup ("0::/path").
std::string CgroupFolder() {
    const std::string text = TextOf("/proc/self/cgroup");
    const std::size_t at = text.find("0::");
    if (at == std::string::npos)
        return {};
    const std::size_t end = text.find('\n', at);
    return "/sys/fs/cgroup" + text.substr(at + 3, end == std::string::npos ? std::string::npos : end - at - 3);
}
#endif

#ifndef _WIN32
// The room left under RLIMIT_AS: the limit less the address space already mapped.
std::optional<std::uint64_t> AddressSpaceRoom() {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::nullopt;
    std::uint64_t mapped = 0;
#ifdef __linux__
    if (const std::optional<std::uint64_t> pages = LeadingNumber(TextOf("/proc/self/statm")))
        mapped = *pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
#endif
    const auto cap = static_cast<std::uint64_t>(limit.rlim_cur);
    return cap > mapped ? cap - mapped : 0;
}
#endif

}  // namespace

int UsableProcessors() {
#ifdef __linux__
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
#endif
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

std::optional<std::uint64_t> AvailableFromTexts(const std::string& meminfo, const std::string& cgroup_max,
                                                const std::string& cgroup_current) {
    std::optional<std::uint64_t> least;
    const std::size_t at = meminfo.find("MemAvailable:");
    if (at != std::string::npos)
        if (const std::optional<std::uint64_t> kib = LeadingNumber(meminfo.substr(at + 13)))
            KeepLeast(least, *kib * 1024);
    const std::optional<std::uint64_t> group_max = LeadingNumber(cgroup_max);
    if (group_max) {
        const std::uint64_t used = LeadingNumber(cgroup_current).value_or(0);
        KeepLeast(least, *group_max > used ? *group_max - used : 0);
    }
    return least;
}

std::optional<std::uint64_t> AvailableMemoryBytes() {
    std::optional<std::uint64_t> least;
#ifdef _WIN32
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (GlobalMemoryStatusEx(&status) != 0) {
        // What an allocation may still commit, and the address space left for it.
        KeepLeast(least, status.ullAvailPageFile);
        KeepLeast(least, status.ullAvailVirtual);
    }
#else
#ifdef __linux__
    const std::string group = CgroupFolder();
    least = AvailableFromTexts(TextOf("/proc/meminfo"), group.empty() ? "" : TextOf(group + "/memory.max"),
                               group.empty() ? "" : TextOf(group + "/memory.current"));
#elif defined(_SC_AVPHYS_PAGES)
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    if (pages > 0)
        least = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
#endif
    KeepLeast(least, AddressSpaceRoom());
#endif
    return least;
}

}  // namespace vorn
