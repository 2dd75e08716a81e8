/*
 * Checks the two steps from an exception to the batch's exit status. FailureOfCurrentException
 * turns the exception being handled into a kind and a message, and StatusOf maps that kind, with a
 * signal number, to a BatchStatus. A table takes one exception a row through both steps; the
 * checks after it cover a message without an activity and stops by other signals.
 */
#include "batch/batch_status.h"

#include <csignal>
#include <functional>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "base/errors.h"

namespace vorn {
namespace {

// Whatever reaches the batch's boundary gives one exit status from its kind: the user's
// faults 2, a file 1, a stop 128 + its signal, and a fault of the program or the machine
// 1 with a message naming the cause and what was being done.
TEST(BatchStatusTest, EachExceptionGivesTheStatusOfItsKind) {
    const struct {
        const char* what;
        std::function<void()> raise;
        ErrorKind kind;
        BatchStatus status;
        // Compared in full: only the memory and internal rows name the activity; the input,
        // floating, file and stop rows must not.
        std::string message;
    } cases[] = {
        {"a refused input", [] { throw InputError("bad cell"); }, ErrorKind::Input, BatchStatus::InvalidDesign,
         "bad cell"},
        {"a floating fault", [] { throw FloatingFault("Floating point overflow"); }, ErrorKind::Floating,
         BatchStatus::InvalidDesign, "Floating point overflow"},
        {"a file", [] { throw FileError("Cannot read file \"a\": Is a directory"); }, ErrorKind::File,
         BatchStatus::FileFailure, "Cannot read file \"a\": Is a directory"},
        {"a stop", [] { throw WritesStopped(SIGTERM); }, ErrorKind::Stopped, BatchStatus::Terminated,
         "Stopped by signal 15"},
        {"out of memory", [] { throw std::bad_alloc(); }, ErrorKind::OutOfMemory, BatchStatus::FileFailure,
         "Out of memory while making data set 7."},
        {"a logic error", [] { throw std::out_of_range("vector::at"); }, ErrorKind::Internal, BatchStatus::FileFailure,
         "Internal error while making data set 7: vector::at"},
        {"an empty optional read", [] { static_cast<void>(std::optional<int>().value()); }, ErrorKind::Internal,
         BatchStatus::FileFailure,
         "Internal error while making data set 7: " + std::string(std::bad_optional_access().what())},
        {"no std::exception", [] { throw 42; }, ErrorKind::Internal, BatchStatus::FileFailure,
         "Internal error while making data set 7: an exception of unknown type"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.raise();
            FAIL() << "nothing thrown";
        } catch (...) {
            // This has to run inside the handler, because the exception is not passed in; catch
            // (...) also lets the thrown int reach it, which has no what() to report.
            const Failure failure = FailureOfCurrentException("making data set 7");
            EXPECT_EQ(failure.kind, c.kind);
            EXPECT_EQ(failure.message, c.message);
            // SIGTERM goes with each row, so the rows other than the stop also show that a signal
            // number leaves their status alone.
            EXPECT_EQ(StatusOf(failure.kind, SIGTERM), c.status);
        }
    }

    try {
        throw std::bad_alloc();
    } catch (...) {
        EXPECT_EQ(FailureOfCurrentException().message, "Out of memory.");
    }
    // The signal decides between the stop statuses: SIGTERM gave Terminated in the table, SIGINT
    // gives Interrupted.
    EXPECT_EQ(StatusOf(ErrorKind::Stopped, SIGINT), BatchStatus::Interrupted);
    EXPECT_EQ(StatusOf(ErrorKind::Stopped, 0), BatchStatus::Interrupted);  // a cancel
}

}  // namespace
}  // namespace vorn
