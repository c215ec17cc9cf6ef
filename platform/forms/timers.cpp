/*
 * Keeps a list of timers, works out which are due by the replaceable clock and runs their
 * handlers. One single-shot QTimer, wake_, waits for the earliest due time; its timeout calls
 * fireDue(), which ticks the due timers and sets wake_ again through rearm(). A handler may run a
 * nested event pass or change timers, so their state can shift while fireDue() is still working
 * through its list.
 */
#include "platform/forms/timers.h"

#include "platform/forms/clock.h"
#include "platform/forms/controls.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <algorithm>

namespace tarvo::forms {

TimerScheduler& TimerScheduler::instance() {
    static TimerScheduler* scheduler = new TimerScheduler;  // lives as long as the program
    return *scheduler;
}

TimerScheduler::TimerScheduler() {
    wake_.setSingleShot(true);
    wake_.setTimerType(Qt::PreciseTimer);
    connect(&wake_, &QTimer::timeout, this, [this] { fireDue(); });
}

// The list holds plain pointers and owns nothing, so a timer has to be removed before it is
// destroyed.
void TimerScheduler::add(Timer* timer) { timers_.push_back(timer); }

void TimerScheduler::remove(Timer* timer) {
    timers_.erase(std::remove(timers_.begin(), timers_.end(), timer), timers_.end());
    rearm();
}

std::vector<Timer*> TimerScheduler::dueTimers(qint64 now) const {
    std::vector<Timer*> due;
    const quint64 pass = currentPass();
    for (Timer* t : timers_)
        if (t->armed() && !t->running() && !t->held() && t->dueAtMs() <= now && (pass == 0 || t->firedInPass() != pass))
            due.push_back(t);
    // Earliest first; equal times keep creation order.
    std::stable_sort(due.begin(), due.end(),
                     [](const Timer* a, const Timer* b) { return a->dueAtMs() < b->dueAtMs(); });
    return due;
}

int TimerScheduler::fireDue() {
    ++passes_;
    const qint64 now = Clock::instance().nowMs();
    QList<QPointer<Timer>> due;
    // Handlers can destroy timers, so the due list is kept as QPointers, which turn null when that
    // happens.
    for (Timer* t : dueTimers(now)) due.append(t);
    int fired = 0;
    for (const QPointer<Timer>& t : due) {
        // An earlier handler may have disabled, re-armed or unloaded it.
        if (!t || !t->armed() || t->running() || t->held() || t->dueAtMs() > now) continue;
        t->tick();
        ++fired;
    }
    rearm();
    return fired;
}

void TimerScheduler::shiftDueTimes(qint64 delta) {
    for (Timer* t : timers_) t->shiftDueAt(delta);
    rearm();
}

qint64 TimerScheduler::nextDueMs() const {
    qint64 next = -1;
    // A running or held timer is left out; counted while overdue, it would make rearm() wake with
    // zero delay again and again without firing anything.
    for (const Timer* t : timers_)
        if (t->armed() && !t->running() && !t->held() && (next < 0 || t->dueAtMs() < next)) next = t->dueAtMs();
    return next;
}

void TimerScheduler::rearm() {
    if (!QCoreApplication::instance()) return;
    const qint64 next = nextDueMs();
    if (next < 0) {
        wake_.stop();
        return;
    }
    const Clock& clock = Clock::instance();
    const qint64 delay = std::max<qint64>(0, next - clock.nowMs());
    if (clock.isFake() && delay > 0) {
        // Fake time moves only when a test advances it; nothing to wait for.
        wake_.stop();
        return;
    }
    // The one-day cap keeps the value within int. Waking before the due time costs nothing:
    // fireDue() finds no due timer and arms again.
    wake_.start(int(std::min<qint64>(delay, 24LL * 3600 * 1000)));
}

bool TimerScheduler::runUntil(const std::function<bool()>& done, qint64 maxMs) {
    Clock& clock = Clock::instance();
    const qint64 start = clock.nowMs();
    while (!done()) {
        if (clock.isFake()) {
            DoEventsOnce();
            if (done()) break;
            const qint64 next = nextDueMs();
            // A timer due exactly at maxMs still runs; one due a millisecond later ends the loop
            // before time is moved.
            if (next < 0 || next - start > maxMs) break;
            if (next > clock.nowMs()) static_cast<FakeClock&>(clock).setNow(next);
        } else {
            const qint64 left = maxMs - (clock.nowMs() - start);
            if (left <= 0) break;
            QEventLoop loop;
            QTimer::singleShot(int(std::min<qint64>(left, 20)), &loop, &QEventLoop::quit);
            loop.exec();
        }
    }
    return done();
}

}  // namespace tarvo::forms
