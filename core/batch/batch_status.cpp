#include "batch/batch_status.h"

#include <csignal>

namespace vorn {

BatchStatus StatusOf(ErrorKind kind, int stop_signal) {
    switch (kind) {
        case ErrorKind::Input:
        case ErrorKind::Floating: return BatchStatus::InvalidDesign;
        case ErrorKind::File: return BatchStatus::FileFailure;
        case ErrorKind::Stopped: return stop_signal == SIGTERM ? BatchStatus::Terminated : BatchStatus::Interrupted;
    }
    return BatchStatus::FileFailure;
}

}  // namespace vorn
