#pragma once
// The scheduler behind every Timer control. A timer is due at its arm time
// plus its interval by the replaceable clock; due timers fire in order of due
// time (then creation order). A tick never queues up: a timer that is still in
// its handler, that is held, or that fell behind while a Wait slept, fires once
// when it can.

#include <QObject>
#include <QTimer>
#include <functional>
#include <vector>

namespace tarvo::forms {

class Timer;

class TimerScheduler : public QObject {
    Q_OBJECT
public:
    static TimerScheduler& instance();

    // Fires every timer that is due now (each at most once). Returns how many fired.
    int fireDue();
    // Clock time of the next due timer, or -1 when no timer is armed.
    qint64 nextDueMs() const;
    // Runs the timer chain until `done` answers true, no timer is armed any
    // more, or `maxMs` of clock time have passed. With a FakeClock time jumps
    // from one due timer to the next (no real time passes); with the real clock
    // the Qt event loop runs. Returns done().
    bool runUntil(const std::function<bool()>& done, qint64 maxMs);
    // Re-computes when the next tick must be delivered (called on every change).
    void rearm();

    // Counts the passes of fireDue.
    quint64 passes() const { return passes_; }
    // One event pass (DoEventsOnce) fires each timer at most once: the pass
    // in progress, or 0 outside any.
    quint64 currentPass() const { return passStack_.empty() ? 0 : passStack_.back(); }
    void beginPass() { passStack_.push_back(++passIds_); }
    void endPass() { passStack_.pop_back(); }

    // Moves every due time by delta (the clock was replaced).
    void shiftDueTimes(qint64 delta);

    void add(Timer* timer);
    void remove(Timer* timer);

private:
    TimerScheduler();
    std::vector<Timer*> dueTimers(qint64 now) const;
    std::vector<Timer*> timers_;  // creation order
    QTimer wake_;
    quint64 passes_ = 0;
    quint64 passIds_ = 0;
    std::vector<quint64> passStack_;
};

}  // namespace tarvo::forms
