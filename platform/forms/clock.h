#pragma once
// The one replaceable clock. Waits, deadlines, timer ticks and exchange
// time-outs all read it, so a test can install a FakeClock and run a whole
// calibration (a chain of timers) in a moment.

#include <QtGlobal>

#include <functional>

namespace tarvo {

class Clock {
public:
    virtual ~Clock() = default;
    // The clock in use (the real monotonic clock unless a test set another).
    static Clock& instance();
    // Monotonic milliseconds; never jumps at midnight.
    virtual qint64 nowMs() const;
    // The same time line in nanoseconds (waits measure with it, so they never end early).
    virtual qint64 nowNs() const;
    // Sleeps without processing any event.
    virtual void sleepMs(qint64 ms);
    virtual bool isFake() const { return false; }
    // The wall clock's time now, milliseconds since the epoch (what a report states as the time of day).
    virtual qint64 wallMs() const;
};

// Time moves only when somebody sleeps on it or a test advances it; its wall clock moves with it, from the
// wall clock's time as it was made.
class FakeClock : public Clock {
public:
    explicit FakeClock(qint64 startMs = 1000000);
    qint64 nowMs() const override { return now_; }
    qint64 nowNs() const override { return now_ * 1000000; }
    void sleepMs(qint64 ms) override;  // advances at once
    bool isFake() const override { return true; }
    qint64 wallMs() const override { return wallAtZeroMs_ + now_; }
    void advance(qint64 ms);  // moves time on; due timers fire on the next event pass
    void setNow(qint64 ms);
    // Told the time after each move (a test showing its clock to the bench's processes); empty: nobody.
    void onMove(std::function<void(qint64 nowMs)> moved) { moved_ = std::move(moved); }

private:
    void moved() const {
        if (moved_) moved_(now_);
    }
    qint64 now_;
    qint64 wallAtZeroMs_;  // the wall clock's time, less the start
    std::function<void(qint64)> moved_;
};

// Installs a clock (nullptr: back to the real one). The caller keeps ownership.
void setClock(Clock* clock);

// The fixed delay: sleeps `ms` milliseconds by the clock, never processes
// events (no timer fires, no operator action is taken), never ends early.
// 0 or less returns at once.
void Wait(double ms);

// One pass of event processing ("let the event loop run once"), including the
// timers that are due by the clock.
void DoEventsOnce();

}  // namespace tarvo
