#pragma once
// An exclusive lock on a lock file (flock): held by this process until it is released or the process
// ends (a kill too), so no lock outlives its holder. Each lock opens the file anew: a second lock of the
// same file in this process waits as another program's does.
//
//     files::FileLock lock(folder + "/.x.lock", 20000);
//     if (!lock.held()) ... lock.problem()
#include "platform/files/fileio.h"

#include <QString>

namespace tarvo::files {

class FileLock {
public:
    // Takes the lock of `path` (the file made when missing, never through a symbolic link at it; a folder
    // on the way as `links` takes it, Refuse: none), waiting up to `waitMs` while another holds it.
    FileLock(const QString& path, int waitMs, Links links = Links::Refuse);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool held() const { return fd_ >= 0; }
    // Not held: another held it all the time waited (busy), or the file cannot be opened (`error`).
    bool busy() const { return busy_; }
    const FileError& error() const { return error_; }

    // Whether a FileLock of `path` is held now (by another program, or another FileLock of this one): a
    // look that takes it shared for a moment, so two looks never stand in each other's way. A lock file not
    // there is held by none; nothing is made.
    static bool heldNow(const QString& path, Links links = Links::Refuse);

private:
    int fd_ = -1;
    bool busy_ = false;
    FileError error_;
};

}  // namespace tarvo::files
