// Bounds each input of a fuzz target by the work it does, not by the clock on the wall. Linked into every
// target of the fuzz build in front of its LLVMFuzzerTestOneInput (the link wraps the symbol): an input
// that runs TARVO_FUZZ_CPU_SECONDS of the process's CPU time is a hang, said so in one line, and then
// aborted, so that libFuzzer keeps it as the failing input (crash-...) as for any other failure. A loaded
// machine stretches an input's time on the wall, never its CPU time, so a fixed set of inputs gets one
// verdict however busy the machine is. At the end the target says the most CPU time one input took
// (scripts/fuzz.sh writes it into the target's log). Without TARVO_FUZZ_CPU_SECONDS (a target run by
// hand) no input is bounded here. Built without coverage: the bound adds no feature to the fuzzer's.
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" int __real_LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

struct CpuBound {
    bool ready = false;
    timer_t timer{};
    long limitSeconds = 0;  // 0: no bound
    double slowestSeconds = 0;
    char hangLine[200] = "";
};
CpuBound bound;

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void hang(int) {
    (void)!::write(STDERR_FILENO, bound.hangLine, std::strlen(bound.hangLine));
    std::abort();
}

void sayTheSlowest() {
    std::fprintf(stderr, "==tarvo-fuzz== slowest input: %.3f s of CPU time\n", bound.slowestSeconds);
}

void makeReady() {
    bound.ready = true;
    std::atexit(sayTheSlowest);
    const char* given = std::getenv("TARVO_FUZZ_CPU_SECONDS");
    bound.limitSeconds = given ? std::strtol(given, nullptr, 10) : 0;
    if (bound.limitSeconds <= 0) return;
    std::snprintf(bound.hangLine, sizeof bound.hangLine,
                  "==tarvo-fuzz== HANG: an input ran %ld s of CPU time (TARVO_FUZZ_CPU_SECONDS) without ending\n",
                  bound.limitSeconds);
    struct sigaction action {};
    action.sa_handler = hang;
    sigaction(SIGXCPU, &action, nullptr);
    sigevent event{};
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = SIGXCPU;
    if (timer_create(CLOCK_PROCESS_CPUTIME_ID, &event, &bound.timer) != 0) {
        std::perror("==tarvo-fuzz== no CPU-time bound on the inputs: timer_create");
        bound.limitSeconds = 0;
    }
}

void arm(long seconds) {
    itimerspec spec{};
    spec.it_value.tv_sec = seconds;
    timer_settime(bound.timer, 0, &spec, nullptr);
}

}  // namespace

extern "C" int __wrap_LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!bound.ready) makeReady();
    if (bound.limitSeconds > 0) arm(bound.limitSeconds);
    const double start = cpuSeconds();
    const int result = __real_LLVMFuzzerTestOneInput(data, size);
    const double took = cpuSeconds() - start;
    if (bound.limitSeconds > 0) arm(0);
    if (took > bound.slowestSeconds) bound.slowestSeconds = took;
    return result;
}
