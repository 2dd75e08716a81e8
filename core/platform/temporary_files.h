#pragma once

#include <string>

namespace vorn {

// The temporary files of this process that a handler of a fatal signal removes: a fixed
// table of 256 names, since a signal handler can neither allocate nor lock. A
// WholeFileWriter registers each temporary file it creates until the file is renamed or
// removed.

// Registers `path`, a temporary file that exists or is about to, and returns its slot
// for UnregisterTemporary; -1 when the table is full or the path is 4096 bytes or
// longer, in which case only the writer's own cleanup removes the file. Thread-safe.
[[nodiscard]] int RegisterTemporary(const std::string& path) noexcept;
// Forgets the file of `slot`; nothing for -1. Thread-safe.
void UnregisterTemporary(int slot) noexcept;

// Removes every temporary file that a WholeFileWriter of this process has created and
// not yet renamed or removed. Async-signal-safe: meant for a handler of a fatal signal.
void RemovePendingTemporaryFiles() noexcept;

}  // namespace vorn
