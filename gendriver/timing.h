#pragma once
// The clock of the generator commands. Every wait of a command is a duration on a monotonic
// clock and never lets other events run: a command in progress holds the driver.
#include <QtGlobal>

namespace tarvo::gendriver {

class BusLayer;

class Timing {
public:
    virtual ~Timing() = default;
    virtual qint64 nowMs() = 0;
    virtual void sleepMs(qint64 ms) = 0;
    // Returns when input is waiting on the bus or after ms, whichever comes first.
    virtual void waitForInput(BusLayer& bus, qint64 ms) = 0;
};

// The real clock: blocks on the port until bytes arrive, so a reply ends the wait at once.
class SteadyTiming : public Timing {
public:
    qint64 nowMs() override;
    void sleepMs(qint64 ms) override;
    void waitForInput(BusLayer& bus, qint64 ms) override;
};

}  // namespace tarvo::gendriver
