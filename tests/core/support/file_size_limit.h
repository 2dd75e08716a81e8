#pragma once

// A file size limit for the tests of full disks (POSIX only).

#include <sys/resource.h>

#include <csignal>

namespace vorn::testing {

// A file size limit of `bytes` while it lives, with SIGXFSZ ignored so that a write past
// it fails with EFBIG like a full disk's ENOSPC instead of ending the process. Applies()
// is false when the system refused the limit.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        applies_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    [[nodiscard]] bool Applies() const { return applies_; }

private:
    rlimit saved_{};
    void (*previous_handler_)(int) = nullptr;
    bool applies_ = false;
};

}  // namespace vorn::testing
