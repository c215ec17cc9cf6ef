#pragma once
// Huge files for the readers' size tests: a sparse file of any size costs no disk, and a reader run
// in a child process with a memory cap shows whether it tries to hold the whole file (it dies there)
// or reads only what it needs.
#include <QFile>
#include <QString>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

namespace tarvo::testing {

constexpr qint64 FortyGigabytes = qint64(40) << 30;

// A file of `size` bytes (zeros, sparse) that starts with `start`.
inline bool makeSparseFile(const QString& path, qint64 size, const QByteArray& start = {}) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    if (!start.isEmpty() && f.write(start) != start.size()) return false;
    return f.resize(size);
}

// Runs `body` in a child process whose address space is capped at `capBytes`: true when it returned
// (and answered true) within `seconds`; false when it died (out of memory), answered false, or ran over.
inline bool runsWithinMemory(const std::function<bool()>& body, qint64 capBytes = qint64(2) << 30, int seconds = 60) {
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        const rlimit cap{rlim_t(capBytes), rlim_t(capBytes)};
        ::setrlimit(RLIMIT_AS, &cap);
        ::_exit(body() ? 0 : 1);
    }
    int status = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace tarvo::testing
