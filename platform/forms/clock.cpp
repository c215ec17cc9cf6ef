#include "platform/forms/clock.h"

#include "platform/forms/paintpacing.h"
#include "platform/forms/timers.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace tarvo {

namespace {

Clock* g_override = nullptr;

Clock& realClock() {
    static Clock clock;
    return clock;
}

const QElapsedTimer& monotonic() {
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer;
}

}  // namespace

Clock& Clock::instance() { return g_override ? *g_override : realClock(); }

qint64 Clock::nowMs() const { return monotonic().elapsed(); }

qint64 Clock::nowNs() const { return monotonic().nsecsElapsed(); }

void Clock::sleepMs(qint64 ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

qint64 Clock::wallMs() const { return QDateTime::currentMSecsSinceEpoch(); }

FakeClock::FakeClock(qint64 startMs) : now_(startMs), wallAtZeroMs_(QDateTime::currentMSecsSinceEpoch() - startMs) {}

void FakeClock::sleepMs(qint64 ms) {
    if (ms > 0) now_ += ms;
    moved();
}

void FakeClock::advance(qint64 ms) {
    if (ms > 0) now_ += ms;
    moved();
    forms::TimerScheduler::instance().rearm();
}

void FakeClock::setNow(qint64 ms) {
    now_ = ms;
    moved();
    forms::TimerScheduler::instance().rearm();
}

void setClock(Clock* clock) {
    const qint64 before = Clock::instance().nowMs();
    g_override = clock;
    // Armed timers keep the time they had left, on the new clock's time line.
    forms::TimerScheduler::instance().shiftDueTimes(Clock::instance().nowMs() - before);
}

void Wait(double ms) {
    if (!(ms > 0)) return;
    Clock& clock = Clock::instance();
    const double capped = std::min(ms, 1e9);  // beyond eleven days a delay is a fault, not a wait
    const qint64 end = clock.nowNs() + qint64(std::ceil(capped * 1e6));
    for (qint64 left = end - clock.nowNs(); left > 0; left = end - clock.nowNs())
        clock.sleepMs((left + 999999) / 1000000);
}

void DoEventsOnce() {
    auto& scheduler = forms::TimerScheduler::instance();
    scheduler.beginPass();
    if (QCoreApplication::instance()) {
        // repaints asked for by passes that follow each other quickly are paced (paintpacing.h)
        forms::PaintPacer& pacer = forms::PaintPacer::instance();
        pacer.beginPass();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        pacer.endPass();
    }
    // The timers that are due but whose wake-up was not delivered in this pass.
    scheduler.fireDue();
    scheduler.endPass();
    scheduler.rearm();
}

}  // namespace tarvo
