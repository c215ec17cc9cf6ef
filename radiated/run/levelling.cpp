// The field levelling of a calibration and of a closed-loop test: one tick of TimerProbe is one reading
// and at most one level correction, until the field lies in the window above the target or the level
// oscillates between two values; then the dwell starts.
#include "model/levelling.h"
#include "model/conversions.h"
#include "platform/forms/form.h"
#include "platform/forms/units.h"
#include "radiated/run/parts.h"
#include "radiated/run/runrules.h"
#include "runcore/calibrationpace.h"
#include "runcore/interlock.h"
#include "runcore/newfrequency.h"
#include "runcore/outcome.h"
#include "runcore/slowsettling.h"
#include "runcore/unusablereading.h"
#include "store/store.h"

#include <algorithm>

namespace tarvo::radiated {

namespace {

constexpr int ProbeFineMs = 300;
constexpr int ProbeCoarseMs = 1500;
constexpr qint64 Yellow = 0x00FFFF;  // RGB(255, 255, 0)

}  // namespace

void FieldLevelling::timerProbeTick() {
    GlobalStore& g = ctx_.store();
    const model::TestSettings& s = ctx_.settings();
    driverlink::DriverLink& link = ctx_.link();
    QString shown;
    const float tolerance = levellingTolerance(s, &shown);
    if (!shown.isEmpty()) w_.setText(QStringLiteral("tbToller"), shown);
    setTimer("TimerProbe", false);
    // a late tick, or one the saturation test's commands armed: nothing to level
    if (ctx_.runEnded() || ctx_.isPaused() || isSet(g.SatTestRunning)) return;
    if (ctx_.tickBeforeSettled(runcore::StepTimer::Probe)) return;  // the last setting still settles
    setPhase(RunPhase::Levelling);
    if (runcore::stepStopsForInterlock(ctx_, run_)) return;
    const runcore::RunContext::StepMark step = ctx_.mark();
    if (g.CurLevel > s.GenMaxLevel || g.CurLevel < s.GenMinLevel) {
        levelOutOfRange();
        return;
    }
    if (g.CoarseStep != 0) {
        const bool counts = runcore::firstReadingCounts(ctx_, state().CalPosition > 0);
        if (!counts && link.fieldMeterReading().failed()) return;  // the reading after a change thrown away
        g.CoarseStep = 0;
        setTimerInterval("TimerProbe", ctx_.link().settledIntervalMs(ProbeFineMs));
    }
    const driverlink::MeterReading reading = link.fieldMeterReading();
    // A constant-power calibration keeps the level of its first position.
    const bool keepsLevel = !s.CalMethod && state().CalPosition > 1;
    const runcore::LevellingReading taken =
        runcore::takeLevellingReading(ctx_, run_, reading, isSet(g.MakingTable), keepsLevel);
    if (taken.next == runcore::LevellingReading::Next::Stop) return;  // the step stopped, or the run ended
    const float m = reading.legacy();
    if (taken.next == runcore::LevellingReading::Next::Level) g.MeasuredValue = m;
    if (keepsLevel) {
        settleAt(g.CurLevel, model::LevellingOutcome::None);
        return;
    }
    driverlink::services().yield();
    if (ctx_.runEnded(step)) return;
    if (taken.next == runcore::LevellingReading::Next::LevelDown) {
        handedBack_ = true;  // the stepped tick's own path: 40 dB down
        g.CurLevel = taken.lowerDbm;
        g.CoarseStep = -1;
        setTimerInterval("TimerProbe", ctx_.link().settledIntervalMs(ProbeCoarseMs));
        runcore::lastCommand(link.setLevel(g.CurLevel));
        return;
    }
    if (computedTick(m)) return;
    const float target = levellingTarget(s, isSet(g.MakingTable));
    const model::Band window{target, float(double(target) + double(tolerance))};
    // a point that climbs from under takes no reading under its window for the window (none set it yet)
    if (climbsFromUnder()) g.TargetLevel = target;
    if (!runcore::steppedReadingSettled(ctx_, run_, m, window, runcore::StepTimer::Probe)) return;
    float settled = 0;
    if (m < g.TargetLevel) {
        const std::optional<float> next = runcore::levelUnderOverRange(
            ctx_, run_, g.CurLevel + correction(m, target), {target, QStringLiteral("V/m")}, isSet(g.MakingTable));
        if (!next) return;  // nothing under the level read over range reaches the target: the step stopped
        g.CurLevel = *next;
        const float send = model::MinOf(g.CurLevel, s.GenMaxLevel);
        if (model::PushLevelReading(send, &settled)) {
            settleAt(settled, model::LevellingOutcome::OutOfTolerance);
            return;
        }
        runcore::lastCommand(link.setLevel(send));
        return;
    }
    if (withinWindow(m, g.TargetLevel, tolerance)) {
        settleAt(g.CurLevel, model::LevellingOutcome::InTolerance);
        return;
    }
    g.CurLevel = g.CurLevel + correction(m, target);
    if (model::PushLevelReading(g.CurLevel, &settled)) {
        settleAt(settled, model::LevellingOutcome::OutOfTolerance);
        return;
    }
    runcore::lastCommand(link.setLevel(g.CurLevel));
}

// With the EUT watched a test point's new frequency is read at once, before anything else goes out (no
// wait, no reading thrown away): a field over the point's window there takes the level down at once
// (runcore::levelDownAtArrival). A reading in or under the window, or one the levelling cannot take, is
// the levelling's: it reads the point as ever.
driverlink::Outcome FieldLevelling::readAtArrival() {
    if (!levelsTestPoints() || !ctx_.eut().on()) return driverlink::Outcome::Done;
    return runcore::levelDownAtArrival(ctx_, run_, ctx_.link().fieldMeterReading(), pointWindow());
}

float FieldLevelling::correction(float reading, float target) {
    GlobalStore& g = ctx_.store();
    if (auto* monitor = w_.find(QStringLiteral("tbMakeMonitor"))) monitor->setBackColor(tarvo::QBColor(12));
    LevelStep step = RadLevelStep(reading, target);
    if (climbsFromUnder()) {
        const runcore::StartStep computed = runcore::stepFromReading(g.CurLevel, reading, pointWindow(), CoarseLimitDb);
        step = {computed.db, computed.large};
    }
    if (reading > 0) g.TargetLevel = target;
    if (step.coarse) {
        g.CoarseStep = -1;
        setTimerInterval("TimerProbe", ctx_.link().settledIntervalMs(ProbeCoarseMs));
    }
    return step.db;
}

// The window a test point's field is accepted in: the test level to the tolerance over it.
model::Band FieldLevelling::pointWindow() const {
    const model::TestSettings& s = ctx_.settings();
    const float target = levellingTarget(s, false);
    return {target, float(double(target) + double(levellingTolerance(s)))};
}

// The frequency is levelled (the level oscillating between two values: out of tolerance): its level is
// kept and the dwell begins (the levelling timer stays off).
void FieldLevelling::settleAt(float level, model::LevellingOutcome outcome) {
    ctx_.store().LastCalLevel = level;
    state().PointLevelling = outcome;
    rememberPoint(level, ctx_.store().MeasuredValue);
    if (outcome == model::LevellingOutcome::OutOfTolerance)
        if (auto* label = w_.find(QStringLiteral("lbCurrLevel"))) label->setBackColor(Yellow);
    if (auto* monitor = w_.find(QStringLiteral("tbMakeMonitor"))) monitor->setBackColor(tarvo::QBColor(15));
    setTimer("TimerProbe", false);
    if (!modulateForDwell()) return;
    runcore::paceCalibrationWait(ctx_, state().CalPosition > 0);
    setTimer("TimerDwell", true);
    setPhase(RunPhase::Dwelling);
}

// A point levelled on the carrier dwells with the modulation on (sent again whole: on, its type and
// depth). False when the run ended.
bool FieldLevelling::modulateForDwell() {
    if (!levelsOnCarrier()) return true;
    const runcore::RunContext::StepMark step = ctx_.mark();
    return !runcore::ended(ctx_.link().setModul(1)) && !ctx_.runEnded(step);
}

void FieldLevelling::levelOutOfRange() {
    GlobalStore& g = ctx_.store();
    const model::TestSettings& s = ctx_.settings();
    driverlink::DriverLink& link = ctx_.link();
    const runcore::RunContext::StepMark step = ctx_.mark();
    driverlink::services().yield();
    if (runcore::ended(link.rfOff())) return;
    // the box names the meter whose readings took the level there, with its last reading
    const int answer = MsgBox(link.withReadings(QStringLiteral("Level out of RANGE")),
                              vbAbortRetryIgnore | vbExclamation, g.RunMsgTitle);
    if (ctx_.runEnded(step)) return;
    if (answer == vbAbort) {
        runcore::noteFaultEnd(ctx_, link.withReadings(QStringLiteral("Level out of RANGE")));
        unlock();
        parts().pauseEnd.RadEndRun(true);
        return;
    }
    if (answer == vbRetry) {
        g.CurLevel = model::RadStartLevel(s, g.LastCalLevel);
        if (runcore::ended(link.setLevel(g.CurLevel))) return;
        setTimerInterval("TimerProbe", ctx_.link().settledIntervalMs(ProbeCoarseMs));
        if (runcore::ended(link.rfOn())) return;
        ctx_.startCwHoldTime();
        return;
    }
    // Ignore: the step goes on at the generator's lower limit, held there for the dwell.
    g.CurLevel = s.GenMinLevel;
    state().PointLevelling = model::LevellingOutcome::GeneratorLimit;
    if (runcore::ended(link.setLevel(g.CurLevel))) return;
    setTimer("TimerProbe", false);  // the level command armed it: it must not level the dwell
    if (runcore::ended(link.rfOn())) return;
    if (!modulateForDwell()) return;
    setTimer("TimerDwell", true);
    setPhase(RunPhase::Dwelling);
}

}  // namespace tarvo::radiated
