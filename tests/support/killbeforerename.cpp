// Loaded into a program under test before the C library (LD_PRELOAD, or linked into a test program ahead of
// it): the program's renames put each file it writes in place, and the one that would put in place a file
// whose path holds TARVO_KILL_BEFORE kills the program there instead (SIGKILL), as a kill or a power cut at
// that moment does: the file stays as it was, its temporary beside it. With TARVO_KILL_AFTER too, only such
// a rename after one that put a file whose path holds TARVO_KILL_AFTER in place ("the facts after the
// counter"). With TARVO_SLOW_RENAME_MS each rename takes that long first (a slow or network disk). A rename
// relative to a folder's descriptor (renameat) is seen by the whole path of that folder. Without these
// every rename is the C library's.
//
// With TARVO_KILL_BEFORE_REMOVE, the removal (unlink, unlinkat) of a file whose path holds it kills the
// program there instead, the file still there. With TARVO_RECORD_FILES naming a file, the program records
// there, in the order it makes them, what a power cut's loss depends on: each write to a regular file whose
// path holds TARVO_RECORD_UNDER, each fsync and fdatasync (of a file or a folder), rename and removal, and each
// message sent on a socket (to the bench's drivers), a line each: "<pid> write <path>", "<pid> fsync <path>",
// "<pid> fdatasync <path>", "<pid> rename <from> -> <to>", "<pid> remove <path>", "<pid> send".
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool holds(const std::string& path, const char* variable) {
    const char* part = std::getenv(variable);
    return part && *part && path.find(part) != std::string::npos;
}

// The whole path of `name` taken relative to the folder `folder` (AT_FDCWD: the working folder).
std::string wholePath(int folder, const char* name) {
    if (name[0] == '/') return name;
    char link[64];
    char buffer[PATH_MAX];
    if (folder == AT_FDCWD)
        std::snprintf(link, sizeof link, "/proc/self/cwd");
    else
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", folder);
    const ssize_t n = ::readlink(link, buffer, sizeof buffer - 1);
    if (n <= 0) return name;
    return std::string(buffer, std::size_t(n)) + '/' + name;
}

template <typename F>
F realOf(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

using WriteFn = ssize_t (*)(int, const void*, size_t);

// The file the records go to, opened once (-1: none asked for).
int recordFile() {
    static const int fd = [] {
        const char* path = std::getenv("TARVO_RECORD_FILES");
        return path && *path ? ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644) : -1;
    }();
    return fd;
}

void record(const std::string& what) {
    const int fd = recordFile();
    if (fd < 0) return;
    static const auto realWrite = realOf<WriteFn>("write");
    const std::string line = std::to_string(::getpid()) + ' ' + what + '\n';
    realWrite(fd, line.data(), line.size());  // one write: lines of several threads never mix
}

// The path of an open descriptor.
std::string pathOf(int fd) {
    std::string path = wholePath(fd, "");
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

bool recorded(const std::string& path) { return holds(path, "TARVO_RECORD_UNDER"); }

int killingRename(int fromFolder, const char* from, int toFolder, const char* to) {
    using RenameAt = int (*)(int, const char*, int, const char*);
    static const auto real = reinterpret_cast<RenameAt>(::dlsym(RTLD_NEXT, "renameat"));
    static bool armed = false;
    const char* after = std::getenv("TARVO_KILL_AFTER");
    if (!after || !*after) armed = true;
    const std::string target = wholePath(toFolder, to);
    if (armed && holds(target, "TARVO_KILL_BEFORE")) ::raise(SIGKILL);
    if (const char* slow = std::getenv("TARVO_SLOW_RENAME_MS")) ::usleep(useconds_t(std::atoi(slow)) * 1000);
    const int done = real(fromFolder, from, toFolder, to);
    if (done == 0 && holds(target, "TARVO_KILL_AFTER")) armed = true;
    if (done == 0 && recordFile() >= 0) record("rename " + wholePath(fromFolder, from) + " -> " + target);
    return done;
}

int killingRemove(int folder, const char* name, int flags) {
    using UnlinkAt = int (*)(int, const char*, int);
    static const auto real = realOf<UnlinkAt>("unlinkat");
    const std::string path = wholePath(folder, name);
    if (holds(path, "TARVO_KILL_BEFORE_REMOVE")) ::raise(SIGKILL);
    const int done = real(folder, name, flags);
    if (done == 0 && recordFile() >= 0) record("remove " + path);
    return done;
}

template <typename Sync>
int recordedSync(const char* name, Sync real, int fd) {
    const int done = real(fd);
    if (done == 0 && recordFile() >= 0) record(std::string(name) + ' ' + pathOf(fd));
    return done;
}

}  // namespace

extern "C" int rename(const char* from, const char* to) noexcept { return killingRename(AT_FDCWD, from, AT_FDCWD, to); }

extern "C" int renameat(int fromFolder, const char* from, int toFolder, const char* to) noexcept {
    return killingRename(fromFolder, from, toFolder, to);
}

extern "C" int unlink(const char* path) noexcept { return killingRemove(AT_FDCWD, path, 0); }

extern "C" int unlinkat(int folder, const char* name, int flags) noexcept { return killingRemove(folder, name, flags); }

extern "C" int fsync(int fd) {
    static const auto real = realOf<int (*)(int)>("fsync");
    return recordedSync("fsync", real, fd);
}

extern "C" int fdatasync(int fd) {
    static const auto real = realOf<int (*)(int)>("fdatasync");
    return recordedSync("fdatasync", real, fd);
}

extern "C" ssize_t write(int fd, const void* bytes, size_t count) {
    static const auto real = realOf<WriteFn>("write");
    if (recordFile() >= 0 && fd != recordFile()) {
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            const std::string path = pathOf(fd);
            if (recorded(path)) record("write " + path);
        }
    }
    return real(fd, bytes, count);
}

extern "C" ssize_t send(int fd, const void* bytes, size_t count, int flags) {
    using SendFn = ssize_t (*)(int, const void*, size_t, int);
    static const auto real = realOf<SendFn>("send");
    if (recordFile() >= 0) record("send");
    return real(fd, bytes, count, flags);
}
