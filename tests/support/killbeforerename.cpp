// Loaded into a program under test before the C library (LD_PRELOAD): the program's renames put each file
// it writes in place, and the one that would put in place a file whose path holds TARVO_KILL_BEFORE kills
// the program there instead (SIGKILL), as a kill or a power cut at that moment does: the file stays as it
// was, its temporary beside it. With TARVO_KILL_AFTER too, only such a rename after one that put a file
// whose path holds TARVO_KILL_AFTER in place ("the facts after the counter"). Without TARVO_KILL_BEFORE
// every rename is the C library's.
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool holds(const char* path, const char* variable) {
    const char* part = std::getenv(variable);
    return part && *part && std::strstr(path, part);
}

}  // namespace

extern "C" int rename(const char* from, const char* to) noexcept {
    static bool armed = false;
    const char* after = std::getenv("TARVO_KILL_AFTER");
    if (!after || !*after) armed = true;
    if (armed && holds(to, "TARVO_KILL_BEFORE")) ::raise(SIGKILL);
    const int done = ::renameat(AT_FDCWD, from, AT_FDCWD, to);
    if (done == 0 && holds(to, "TARVO_KILL_AFTER")) armed = true;
    return done;
}
