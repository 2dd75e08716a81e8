/*
 * Turns failures into exit statuses and exceptions into failures. FailureOfCurrentException gives
 * a caught exception an ErrorKind and a text, and StatusOf maps such a kind to the status; the
 * signal matters only for Stopped.
 */
#include "batch/batch_status.h"

#include <csignal>
#include <exception>
#include <new>
#include <string>

namespace vorn {

BatchStatus StatusOf(ErrorKind kind, int stop_signal) {
    switch (kind) {
        case ErrorKind::Input:
        case ErrorKind::Floating: return BatchStatus::InvalidDesign;
        case ErrorKind::File:
        case ErrorKind::OutOfMemory:
        case ErrorKind::Internal: return BatchStatus::FileFailure;
        case ErrorKind::Stopped: return stop_signal == SIGTERM ? BatchStatus::Terminated : BatchStatus::Interrupted;
    }
    return BatchStatus::FileFailure;
}

Failure FailureOfCurrentException(std::string_view doing) {
    const auto during = [doing] { return doing.empty() ? std::string() : " while " + std::string(doing); };
    try {
        // Rethrows the exception being handled so that the clauses below can sort it by type; with
        // none being handled, this ends the program. bad_alloc must precede std::exception, its
        // base.
        throw;
    } catch (const Error& error) {
        return {error.Kind(), error.what()};
    } catch (const std::bad_alloc&) {
        // Joining the text allocates and may run out of memory again.
        try {
            return {ErrorKind::OutOfMemory, "Out of memory" + during() + "."};
        } catch (const std::bad_alloc&) {
            return {ErrorKind::OutOfMemory, "Out of memory."};  // short enough to be kept without allocating
        }
    } catch (const std::exception& error) {
        return {ErrorKind::Internal, "Internal error" + during() + ": " + error.what()};
    } catch (...) {
        return {ErrorKind::Internal, "Internal error" + during() + ": an exception of unknown type"};
    }
}

}  // namespace vorn
