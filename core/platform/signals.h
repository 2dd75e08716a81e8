#pragma once

#include <string>

namespace vorn {

// Makes SIGINT and SIGTERM stop the process's file writes (RequestWriteStop) so that the
// program can finish cleanly: the file being written is dropped and its temporary file
// removed. A second such signal removes the pending temporary files and ends the process
// at once by that signal.
void InstallGracefulStopSignals();

// For a program that handles no signal itself: SIGINT, SIGTERM, SIGHUP and SIGQUIT
// remove the pending temporary files of WholeFileWriter, then end the process by that
// signal as they would have.
void RemoveTemporaryFilesOnSignals();

// A write to a pipe whose reader has gone (vorn-batch ... | head) fails with EPIPE
// instead of ending the process by SIGPIPE, so that the program reports it and exits as
// for any other failed write. Does nothing on Windows, which has no SIGPIPE.
void IgnoreBrokenPipes();

// "SIGINT", "SIGTERM", or "signal N".
[[nodiscard]] std::string SignalName(int signal);

}  // namespace vorn
