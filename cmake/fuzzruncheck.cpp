// Stand-in targets for the bounded fuzz run's own check (scripts/fuzz.sh --check-guard): one program, linked
// as every target is (libFuzzer, the CPU-time bound of cmake/fuzzcpulimit.cpp in front of its entry point),
// that does what its name says:
//   ..._waits_...   every input waits 10 ms on the wall and takes next to no CPU time: a target on a loaded
//                   machine, whose inputs take longer on the wall and no more work;
//   ..._works_...   every input runs 20 ms of CPU time: a target whose inputs all take more work than they
//                   should, none of them a hang;
//   ..._crashes_... an input that begins "crash" aborts;
//   ..._hangs_...   an input that begins "spin" never ends.
#include <time.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

enum class Kind { Waits, Works, Crashes, Hangs };
Kind kind = Kind::Waits;

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

bool begins(const uint8_t* data, size_t size, const char* word) {
    const size_t n = std::strlen(word);
    return size >= n && std::memcmp(data, word, n) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    const char* name = *argc > 0 ? (*argv)[0] : "";
    if (std::strstr(name, "_works_")) kind = Kind::Works;
    if (std::strstr(name, "_crashes_")) kind = Kind::Crashes;
    if (std::strstr(name, "_hangs_")) kind = Kind::Hangs;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static volatile unsigned long turns = 0;
    switch (kind) {
        case Kind::Waits: ::usleep(10000); break;
        case Kind::Works:
            for (const double start = cpuSeconds(); cpuSeconds() - start < 0.02;) turns = turns + 1;
            break;
        case Kind::Crashes:
            if (begins(data, size, "crash")) std::abort();
            break;
        case Kind::Hangs:
            if (begins(data, size, "spin"))
                for (;;) turns = turns + 1;
            break;
    }
    return 0;
}
