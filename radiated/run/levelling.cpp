// The field levelling of a calibration and of a closed-loop test: one tick of TimerProbe is one reading
// and at most one level correction, until the field lies in the window above the target or the level
// oscillates between two values; then the dwell starts.
#include "model/levelling.h"
#include "driverlink/procedures.h"
#include "model/conversions.h"
#include "platform/files/vbnum.h"
#include "platform/forms/form.h"
#include "platform/forms/units.h"
#include "radiated/run/radiatedrun.h"
#include "radiated/run/runrules.h"
#include "runcore/interlock.h"
#include "store/store.h"

namespace tarvo::radiated {

namespace {

constexpr int ProbeFineMs = 300;
constexpr int ProbeCoarseMs = 1500;
constexpr qint64 Yellow = 0x00FFFF;  // RGB(255, 255, 0)

}  // namespace

void RadRun::timerProbeTick() {
    GlobalStore& g = store();
    model::TestSettings& s = g.RadSettings;
    RadRunState& r = state_;
    QString shown;
    const float tolerance = levellingTolerance(s, &shown);
    if (!shown.isEmpty()) setText(QStringLiteral("tbToller"), shown);
    timer(QStringLiteral("TimerProbe"), false);
    // a late tick, or one the saturation test's commands armed: nothing to level
    if (ctx_.runEnded() || pausedCaption() || isSet(g.SatTestRunning)) return;
    setPhase(RunPhase::Levelling);
    if (runcore::stepStopsForInterlock(ctx_, *this)) return;
    const runcore::RunContext::StepMark step = ctx_.mark();
    if (g.CurLevel > s.GenMaxLevel || g.CurLevel < s.GenMinLevel) {
        levelOutOfRange();
        return;
    }
    if (g.CoarseStep != 0) {
        if (driverlink::RadReadFieldMeter() == driverlink::ReadFailed) return;
        g.CoarseStep = 0;
        setInterval(QStringLiteral("TimerProbe"), ProbeFineMs);
    }
    const float m = driverlink::RadReadFieldMeter();
    if (m == driverlink::ReadFailed) return;  // the communication-error routine has ended the run
    if (m != driverlink::OverRange) g.MeasuredValue = m;
    // A constant-power calibration keeps the level of its first position.
    if (!s.CalMethod && r.CalPosition > 1) {
        settleAt(g.CurLevel, false);
        return;
    }
    driverlink::services().yield();
    if (ctx_.runEnded(step)) return;
    if (m == driverlink::OverRange) {
        g.CurLevel = std::max(g.CurLevel - 40.0f, s.GenMinLevel);
        g.CoarseStep = -1;
        setInterval(QStringLiteral("TimerProbe"), ProbeCoarseMs);
        runcore::lastCommand(driverlink::RadSetLevel(g.CurLevel));
        return;
    }
    const float target = levellingTarget(s, isSet(g.MakingTable));
    auto correct = [&](float reading) {
        if (auto* monitor = w_.find(QStringLiteral("tbMakeMonitor"))) monitor->setBackColor(tarvo::QBColor(12));
        const LevelStep step = RadLevelStep(reading, target);
        if (reading > 0) g.TargetLevel = target;
        if (step.coarse) {
            g.CoarseStep = -1;
            setInterval(QStringLiteral("TimerProbe"), ProbeCoarseMs);
        }
        return step.db;
    };
    float settled = 0;
    if (m < g.TargetLevel) {
        g.CurLevel = g.CurLevel + correct(m);
        const float send = model::MinOf(g.CurLevel, s.GenMaxLevel);
        if (model::PushLevelReading(send, &settled)) {
            settleAt(settled, true);
            return;
        }
        runcore::lastCommand(driverlink::RadSetLevel(send));
        return;
    }
    if (withinWindow(m, g.TargetLevel, tolerance)) {
        settleAt(g.CurLevel, false);
        return;
    }
    g.CurLevel = g.CurLevel + correct(m);
    if (model::PushLevelReading(g.CurLevel, &settled)) {
        settleAt(settled, true);
        return;
    }
    runcore::lastCommand(driverlink::RadSetLevel(g.CurLevel));
}

// The frequency is levelled: its level is kept and the dwell begins (the levelling timer stays off).
void RadRun::settleAt(float level, bool oscillation) {
    GlobalStore& g = store();
    g.LastCalLevel = level;
    if (oscillation)
        if (auto* label = w_.find(QStringLiteral("lbCurrLevel"))) label->setBackColor(Yellow);
    if (auto* monitor = w_.find(QStringLiteral("tbMakeMonitor"))) monitor->setBackColor(tarvo::QBColor(15));
    timer(QStringLiteral("TimerProbe"), false);
    timer(QStringLiteral("TimerDwell"), true);
    setPhase(RunPhase::Dwelling);
}

void RadRun::levelOutOfRange() {
    GlobalStore& g = store();
    model::TestSettings& s = g.RadSettings;
    const runcore::RunContext::StepMark step = ctx_.mark();
    driverlink::services().yield();
    if (runcore::ended(driverlink::RadRFOFF())) return;
    // the box names the meter whose readings took the level there, with its last reading
    const int answer = MsgBox(ctx_.link().withReadings(QStringLiteral("Level out of RANGE")),
                              vbAbortRetryIgnore | vbExclamation, g.RunMsgTitle);
    if (ctx_.runEnded(step)) return;
    if (answer == vbAbort) {
        unlock();
        RadEndRun(true);
        return;
    }
    if (answer == vbRetry) {
        g.CurLevel = model::RadStartLevel(s, g.LastCalLevel);
        if (runcore::ended(driverlink::RadSetLevel(g.CurLevel))) return;
        setInterval(QStringLiteral("TimerProbe"), ProbeCoarseMs);
        if (runcore::ended(driverlink::RadRFON())) return;
        ctx_.startCwTime(s.CWTime);
        return;
    }
    // Ignore: the step goes on at the generator's lower limit, held there for the dwell.
    g.CurLevel = s.GenMinLevel;
    if (runcore::ended(driverlink::RadSetLevel(g.CurLevel))) return;
    timer(QStringLiteral("TimerProbe"), false);  // the level command armed it: it must not level the dwell
    if (runcore::ended(driverlink::RadRFON())) return;
    timer(QStringLiteral("TimerDwell"), true);
    setPhase(RunPhase::Dwelling);
}

}  // namespace tarvo::radiated
