#pragma once

namespace vorn {

// The stop of every file write of the process, requested from a signal handler so that
// a program can finish cleanly: the file being written is dropped and its temporary file
// removed. Once RequestWriteStop has been called, every WholeFileWriter's next write or
// commit throws WritesStopped(signal) (base/errors.h) until ClearWriteStop.

// Makes every WholeFileWriter of the process stop: its next write or commit throws
// WritesStopped(signal). Async-signal-safe. signal must not be 0.
void RequestWriteStop(int signal) noexcept;
// The signal given to RequestWriteStop, 0 when none was.
[[nodiscard]] int WriteStopSignal() noexcept;
// Lets writes go on again (for tests and for a program that handled the stop).
void ClearWriteStop() noexcept;
// Throws WritesStopped(signal) once a stop has been requested; nothing otherwise.
void ThrowIfWriteStopped();

}  // namespace vorn
