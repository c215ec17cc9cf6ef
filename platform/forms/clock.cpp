#include "platform/forms/clock.h"

#include "platform/forms/timers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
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

// The window painting of the passes a run takes between its commands. A display shows at most some
// sixty pictures a second, and a run may let the event loop run several times for every step it
// takes; so a pass that comes within PaintIntervalMs of real time after the last painting one keeps
// the windows' update requests back. They are never dropped: a real-time timer hands them in again
// when the interval is over, or the next pass after it paints. Only the passes of DoEventsOnce are
// paced; the program's own event loop paints as Qt does.
class PaintPacer : public QObject {
public:
    static constexpr int PaintIntervalMs = 16;

    static PaintPacer& instance() {
        static PaintPacer* pacer = new PaintPacer;  // lives as long as the application
        return *pacer;
    }

    void beginPass() {
        if (depth_++ > 0) return;
        holding_ = sincePaint_.isValid() && sincePaint_.elapsed() < PaintIntervalMs;
        if (holding_) {
            QCoreApplication::instance()->installEventFilter(this);
        } else {
            releaseHeld();  // what was held back is painted in this pass
            sincePaint_.restart();
        }
    }
    void endPass() {
        if (--depth_ > 0) return;
        if (holding_) QCoreApplication::instance()->removeEventFilter(this);
        holding_ = false;
    }

protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        if (!holding_ || event->type() != QEvent::UpdateRequest) return false;
        auto* widget = qobject_cast<QWidget*>(target);
        if (!widget) return false;
        if (!held_.contains(widget)) held_.append(widget);
        if (!timer_.isActive()) timer_.start(PaintIntervalMs);
        return true;
    }

private:
    PaintPacer() {
        timer_.setSingleShot(true);
        connect(&timer_, &QTimer::timeout, this, [this] {
            if (holding_) {
                timer_.start(PaintIntervalMs);
                return;
            }
            releaseHeld();
        });
    }
    void releaseHeld() {
        const QList<QPointer<QWidget>> held = std::exchange(held_, {});
        for (const QPointer<QWidget>& w : held)
            if (w) QCoreApplication::postEvent(w, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
    }

    int depth_ = 0;
    bool holding_ = false;
    QElapsedTimer sincePaint_;
    QList<QPointer<QWidget>> held_;
    QTimer timer_;
};

}  // namespace

Clock& Clock::instance() { return g_override ? *g_override : realClock(); }

qint64 Clock::nowMs() const { return monotonic().elapsed(); }

qint64 Clock::nowNs() const { return monotonic().nsecsElapsed(); }

void Clock::sleepMs(qint64 ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void FakeClock::sleepMs(qint64 ms) {
    if (ms > 0) now_ += ms;
}

void FakeClock::advance(qint64 ms) {
    if (ms > 0) now_ += ms;
    forms::TimerScheduler::instance().rearm();
}

void FakeClock::setNow(qint64 ms) {
    now_ = ms;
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
        PaintPacer& pacer = PaintPacer::instance();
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
