/*
 * Takes an exclusive flock on a file, created if absent, and holds it for as long as the object
 * keeps the descriptor. Construction ends with the descriptor kept, busy_ set or error_ filled in.
 */
#include "platform/files/filelock.h"

#include "platform/files/folderway.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

namespace tarvo::files {

namespace {

// How often a lock held by another is tried again.
constexpr auto kRetry = std::chrono::milliseconds(20);

}  // namespace

FileLock::FileLock(const QString& path, int waitMs, Links links) {
    const FileFolder place = fileFolderOf(path, links, &error_);
    if (!place.open()) return;
    // Without O_CLOEXEC a program started meanwhile would inherit the descriptor and keep the lock
    // after this object is gone.
    const int fd = ::openat(place.fd(), place.name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        error_ = errno == ELOOP ? linkRefused(place.filePath()) : fileErrorFromErrno(errno);
        return;
    }
    // The lock is tried before the deadline is checked, so a wait of 0 or less still gets one try;
    // 50 ms gives tries at about 0, 20, 40 and 60.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, waitMs));
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            fd_ = fd;
            return;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            error_ = fileErrorFromErrno(errno);
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            busy_ = true;
            break;
        }
        std::this_thread::sleep_for(kRetry);
    }
    ::close(fd);
}

bool FileLock::heldNow(const QString& path, Links links) {
    FileError err;
    const FileFolder place = fileFolderOf(path, links, &err);
    if (!place.open()) return false;
    const Descriptor fd(::openat(place.fd(), place.name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.open()) return false;
    // Shared, so that simultaneous probes do not take each other for a holder.
    if (::flock(fd.fd(), LOCK_SH | LOCK_NB) == 0) return false;  // let go as the descriptor closes
    return errno == EWOULDBLOCK;
}

FileLock::~FileLock() {
    // The file stays: unlinking it could let two holders lock different files under one name.
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace tarvo::files
