#include "gendriver/timing.h"

#include "gendriver/buslayer.h"

#include <chrono>
#include <thread>

namespace tarvo::gendriver {

qint64 SteadyTiming::nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void SteadyTiming::sleepMs(qint64 ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SteadyTiming::waitForInput(BusLayer& bus, qint64 ms) {
    if (ms <= 0) return;
    const qint64 start = nowMs();
    if (bus.waitForInput(int(ms))) return;
    // A bus that cannot be waited on (a closed port) returns at once: sleep a little so the
    // caller's deadline loop does not spin.
    const qint64 left = ms - (nowMs() - start);
    if (left > 0) sleepMs(qMin<qint64>(left, 5));
}

}  // namespace tarvo::gendriver
