// Bulk current injection levelled on the current probe: each tick reads the current and levels it against
// the current limit and the forward-power limit (method 3, the closed loop) or on the limit's current (method
// 4, its table making); with the EUT watched a closed-loop test's frequency climbs from under its level.
#include "automotive/run/parts.h"
#include "model/conversions.h"
#include "model/levelling.h"
#include "platform/forms/clock.h"
#include "platform/forms/controls.h"
#include "platform/forms/units.h"
#include "runcore/calibrationpace.h"
#include "runcore/newfrequency.h"
#include "runcore/outcome.h"
#include "runcore/slowsettling.h"
#include "runcore/unusablereading.h"

#include <cmath>

namespace tarvo::automotive {

namespace {

// A level as the generator takes it, in whole tenths of a dB.
long tenths(float level) { return std::lround(double(level) * 10.0); }

}  // namespace

void CurrentLevelling::tick() {
    GlobalStore& g = ctx_.store();
    const model::TestSettings& s = ctx_.settings();
    ctx_.arm(runcore::StepTimer::Probe, false);
    if (ctx_.runEnded() || ctx_.isPaused()) return;                 // a late tick levels nothing
    if (ctx_.tickBeforeSettled(runcore::StepTimer::Probe)) return;  // the last setting still settles
    // with the interlock open no current is read: the level would climb to the power limit
    if (run_.parts().steps.stopsForInterlock()) return;
    if (g.CoarseStep != 0) {
        g.CoarseStep = 0;
        w_.timer(QStringLiteral("TimerProbe"))->setInterval(ctx_.link().settledIntervalMs(fineTickMs()));
    }
    const driverlink::MeterReading reading = run_.parts().steps.readPowerMeter();
    if (ctx_.runEnded()) return;
    if (g.CurLevel > s.GenMaxLevel || g.CurLevel < s.GenMinLevel) {
        run_.parts().rangeBox.currentOutOfRange();
        return;
    }
    DoEventsOnce();
    if (ctx_.runEnded() || ctx_.isPaused()) return;
    const float limitAmperes = model::LimitAt(g.LimitData, run_.parts().steps.freqInForce()) / 1000.0f;
    const bool closedLoop = g.testMethod() == model::TestMethod::BciClosedLoop;
    if (!closedLoop && !(g.testMethod() == model::TestMethod::MakeTable && run_.parts().steps.calibrating())) return;
    const TargetWindow win = currentWindow(limitAmperes);
    DoEventsOnce();
    if (ctx_.runEnded() || ctx_.isPaused()) return;
    if (!takeReading(reading)) return;
    if (run_.parts().computed.levelComputed(g.MeasuredValue, run_.parts().steps.forwardDbm())) return;
    if (!runcore::steppedReadingSettled(ctx_, run_, g.MeasuredValue, {win.lower, win.upper}, runcore::StepTimer::Probe))
        return;
    if (closedLoop)
        closedLoopBranch(limitAmperes, win);
    else
        calibrationBranch(limitAmperes, win);
}

// A current the levelling can level on goes into MeasuredValue. Over range the level comes down 40 dB (a
// coarse step, the stepped levelling's from there); a reading with no value stops the step (a test
// pauses, a calibration stops). False when the tick ends here.
bool CurrentLevelling::takeReading(const driverlink::MeterReading& reading) {
    const runcore::LevellingReading taken =
        runcore::takeLevellingReading(ctx_, run_, reading, run_.parts().steps.calibrating());
    if (taken.next == runcore::LevellingReading::Next::LevelDown) levelDownForOverRange(taken.lowerDbm);
    if (taken.next != runcore::LevellingReading::Next::Level) return false;
    ctx_.store().MeasuredValue = reading.legacy();
    return true;
}

// The level a current levelling steps to, under the levels the point read over range at; none when
// nothing under them reaches the limit (the step stopped).
std::optional<float> CurrentLevelling::underOverRange(float level, float limitAmperes) {
    return runcore::levelUnderOverRange(ctx_, run_, level, {limitAmperes * 1000.0f, QStringLiteral("mA")},
                                        run_.parts().steps.calibrating());
}

void CurrentLevelling::acceptStep(bool settled, float highest) {
    GlobalStore& g = ctx_.store();
    // in the window, or settled on the higher level of a pair across it
    st_.Levelling = settled ? model::LevellingOutcome::OutOfTolerance : model::LevellingOutcome::InTolerance;
    if (settled) {
        g.CurLevel = highest;
        foreColor("lbCurrLevel", vbYellow);
    }
    foreColor("lbMonitorMeas", vbWhite);
    foreColor("tbMakeMonitor", vbWhite);
    ctx_.arm(runcore::StepTimer::Probe, false);
    runcore::paceCalibrationWait(ctx_, run_.parts().steps.calibrating());
    ctx_.arm(runcore::StepTimer::Dwell);
    g.OvershootCount = 0;
    run_.parts().computed.rememberPoint(g.CurLevel, g.MeasuredValue, run_.parts().steps.forwardDbm());
    modulateForDwell();
}

void CurrentLevelling::modulateForDwell() {
    if (!ctx_.choices().carrierLevelling || ctx_.store().testMethod() != model::TestMethod::BciClosedLoop ||
        run_.parts().steps.calibrating())
        return;
    runcore::goesOn(ctx_.link().setModul(1));  // the modulation sent again whole: on, its type and depth
}

void CurrentLevelling::closedLoopBranch(float limitAmperes, const TargetWindow& win) {
    GlobalStore& g = ctx_.store();
    const float m = g.MeasuredValue;
    const float target = limitAmperes * 50.0f;
    const float fwd = run_.parts().steps.forwardDbm();
    float highest = 0;
    if (m < win.lower) {
        // The rise is cut where the forward power would pass its limit; a forward power so near its
        // limit that no rise of a sent tenth is left has reached it.
        const LevelStep step = fwd >= st_.FwdPowerLimitDbm ? LevelStep{}
                               : climbsFromUnder()         ? stepFromUnder(m, win)
                                                           : levelStepPower(m, target, st_.FwdPowerLimitW, fwd);
        const float next = levelAfterCappedRise(g.CurLevel, step.db, st_.FwdPowerLimitDbm, fwd);
        const bool room = fwd < st_.FwdPowerLimitDbm && (step.db <= 0 || tenths(next) > tenths(g.CurLevel));
        if (!room) {
            stopAtPowerLimit();
            return;
        }
        const std::optional<float> kept = underOverRange(next, limitAmperes);
        if (!kept) return;
        applyStep(step);
        g.CurLevel = *kept;
        if (settle(g.CurLevel, &highest)) {
            acceptStep(true, highest);
            run_.parts().points.recordClosedLoopPoint();
        } else {
            runcore::lastCommand(sendTickLevel(g.CurLevel));
        }
        return;
    }
    if (m > win.upper) {
        const LevelStep step = climbsFromUnder() ? stepFromUnder(m, win) : levelStepTo(m, target);
        applyStep(step);
        g.CurLevel += step.db;
        if (settle(g.CurLevel, &highest)) {
            acceptStep(true, highest);
            run_.parts().points.recordClosedLoopPoint();
        } else {
            if (runcore::ended(sendTickLevel(g.CurLevel))) return;
            ++g.OvershootCount;
        }
        return;
    }
    acceptStep(false, 0);
    run_.parts().points.recordClosedLoopPoint();
}

// ---- a closed-loop test with the EUT watched ------------------------------------------------------------------

bool CurrentLevelling::climbsFromUnder() const {
    return ctx_.store().testMethod() == model::TestMethod::BciClosedLoop && !run_.parts().steps.calibrating() &&
           runcore::climbsFromUnder(ctx_);
}

// The limit's current window at the frequency in force, by the overshoots so far (with the EUT watched,
// from the start, the one the first overshoot opens).
TargetWindow CurrentLevelling::currentWindow(float limitAmperes) const {
    const GlobalStore& g = ctx_.store();
    const qint16 overshoots = climbsFromUnder() ? runcore::windowOvershoots(ctx_, g.OvershootCount) : g.OvershootCount;
    return targetWindow(limitAmperes, overshoots, g.LimitData.Tolerance, toleranceOptionOf(g.LimitData));
}

// A step computed from the reading (runcore::stepFromReading): a climb toward the window (the caller caps
// it at the forward-power limit), or down at once from a reading over it.
LevelStep CurrentLevelling::stepFromUnder(float m, const TargetWindow& win) const {
    const runcore::StartStep step =
        runcore::stepFromReading(ctx_.store().CurLevel, m, {win.lower, win.upper}, NoReadingRiseDb);
    return {step.db, step.large};
}

driverlink::Outcome CurrentLevelling::readAtArrival() {
    if (!climbsFromUnder()) return driverlink::Outcome::Done;
    const float limitAmperes = model::LimitAt(ctx_.store().LimitData, run_.parts().steps.freqInForce()) / 1000.0f;
    const TargetWindow win = currentWindow(limitAmperes);
    return runcore::levelDownAtArrival(ctx_, run_, run_.parts().steps.readPowerMeter(), {win.lower, win.upper});
}

// The forward power has reached its limit: the step ends at this level (forward read-out light red).
void CurrentLevelling::stopAtPowerLimit() {
    st_.Levelling = model::LevellingOutcome::PowerLimit;
    foreColor("lbCurrLevel", vbWhite);
    foreColor("lbMonitorMeas", vbWhite);
    foreColor("tbMakeMonitor", vbWhite);
    foreColor("lbFwdMeas", QBColor(12));
    ctx_.arm(runcore::StepTimer::Probe, false);
    ctx_.arm(runcore::StepTimer::Dwell);
    ctx_.store().OvershootCount = 0;
    run_.parts().computed.rememberPoint(ctx_.store().CurLevel, ctx_.store().MeasuredValue,
                                        run_.parts().steps.forwardDbm());
    modulateForDwell();
    run_.parts().points.recordClosedLoopPoint();
}

void CurrentLevelling::calibrationBranch(float limitAmperes, const TargetWindow& win) {
    GlobalStore& g = ctx_.store();
    const float m = g.MeasuredValue;
    if (m >= win.lower && m <= win.upper) {
        acceptStep(false, 0);
        return;
    }
    const LevelStep step = levelStepTo(m, limitAmperes * 50.0f);
    const std::optional<float> kept = underOverRange(g.CurLevel + step.db, limitAmperes);
    if (!kept) return;
    applyStep(step);
    g.CurLevel = *kept;
    float highest = 0;
    if (settle(g.CurLevel, &highest)) {
        acceptStep(true, highest);
        return;
    }
    if (runcore::ended(sendTickLevel(g.CurLevel))) return;
    if (m > win.upper) ++g.OvershootCount;
}

}  // namespace tarvo::automotive
