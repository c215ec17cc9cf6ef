/*
 * Times one run in the clock's milliseconds and dates any reading by its distance from a single
 * pair, wall time and clock time, taken in begin(). The stated times of a run therefore rest on
 * one wall reading and agree with its elapsed time.
 */
#include "model/runtimes.h"

#include "platform/forms/clock.h"

#include <algorithm>

namespace tarvo::model {

namespace {

qint64 clockNowMs() { return Clock::instance().nowMs(); }
QDateTime wallNow() { return QDateTime::fromMSecsSinceEpoch(Clock::instance().wallMs()); }

}  // namespace

void RunTimes::begin() {
    begun_ = true;
    startMs_ = clockNowMs();
    endMs_ = -1;
    anchorTime_ = wallNow();
    anchorMs_ = startMs_;
}

void RunTimes::end() {
    if (begun_ && endMs_ < 0) endMs_ = clockNowMs();
}

void RunTimes::goOn() { endMs_ = -1; }

qint64 RunTimes::startMs() const { return begun_ ? startMs_ : clockNowMs(); }

qint64 RunTimes::elapsedMs() const {
    if (!begun_) return 0;
    return std::max<qint64>(0, (ended() ? endMs_ : clockNowMs()) - startMs_);
}

// 1499 ms gives 1 and 1500 ms gives 2.
qint64 RunTimes::wholeSeconds(qint64 ms) { return std::max<qint64>(0, (ms + 500) / 1000); }

QDateTime RunTimes::endTime() const { return ended() ? timeAt(endMs_) : now(); }

QDateTime RunTimes::now() const { return timeAt(clockNowMs()); }

QDateTime RunTimes::timeAt(qint64 clockMs) const {
    // before any run the wall clock read now stands for the clock's now
    if (!begun_) return wallNow().addMSecs(clockMs - clockNowMs());
    // With the anchor 12:00:00 at 5000 ms, a reading of 8000 is 12:00:03.
    return anchorTime_.addMSecs(clockMs - anchorMs_);
}

RunTimes& runTimes() {
    static RunTimes times;
    return times;
}

}  // namespace tarvo::model
