// Loaded into a program under test before the C library (LD_PRELOAD, or linked into a test program ahead of
// it): the program's renames put each file it writes in place, and the one that would put in place a file
// whose path holds TARVO_KILL_BEFORE kills the program there instead (SIGKILL), as a kill or a power cut at
// that moment does: the file stays as it was, its temporary beside it. With TARVO_KILL_AFTER too, only such
// a rename after one that put a file whose path holds TARVO_KILL_AFTER in place ("the facts after the
// counter"). With TARVO_SLOW_RENAME_MS each rename takes that long first (a slow or network disk). A rename
// relative to a folder's descriptor (renameat) is seen by the whole path of that folder. Without these
// every rename is the C library's.
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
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
    return done;
}

}  // namespace

extern "C" int rename(const char* from, const char* to) noexcept { return killingRename(AT_FDCWD, from, AT_FDCWD, to); }

extern "C" int renameat(int fromFolder, const char* from, int toFolder, const char* to) noexcept {
    return killingRename(fromFolder, from, toFolder, to);
}
