#pragma once

#include <QProcess>

#include <csignal>
#include <sys/resource.h>

// A full disk without a full disk: a file size limit (RLIMIT_FSIZE) makes every write that would take a file
// past the limit fail (EFBIG), through the same error paths as ENOSPC. SIGXFSZ, which the kernel sends with
// the failure, is ignored so that the write fails instead of the process ending.
namespace FileSizeLimit {

// For a companion run: the limit is set in the child between fork and exec.
inline void apply(QProcess& process, rlim_t bytes) {
    process.setChildProcessModifier([bytes] {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    });
}

// For the test process itself, while the object lives: only the soft limit is lowered, so it can be raised
// again afterwards.
class Scope {
public:
    explicit Scope(rlim_t bytes) {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~Scope() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = SIG_DFL;
};

} // namespace FileSizeLimit
