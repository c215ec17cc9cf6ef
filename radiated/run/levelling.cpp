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
    RadRunState& r = radRun();
    QString shown;
    const float tolerance = levellingTolerance(s, &shown);
    if (!shown.isEmpty()) setText(QStringLiteral("tbToller"), shown);
    timer(QStringLiteral("TimerProbe"), false);
    // a late tick, or one the saturation test's commands armed: nothing to level
    if (!isSet(g.SweepActive) || pausedCaption() || isSet(g.SatTestRunning) || phase() == RunPhase::Ending) return;
    setPhase(RunPhase::Levelling);
    const int endings = driverlink::rad().runEndings();
    if (driverlink::RadCheckILok()) {
        setPause();
        return;
    }
    if (driverlink::rad().runEndings() != endings) return;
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
    if (!isSet(g.SweepActive)) return;
    if (m == driverlink::OverRange) {
        g.CurLevel = std::max(g.CurLevel - 40.0f, s.GenMinLevel);
        g.CoarseStep = -1;
        setInterval(QStringLiteral("TimerProbe"), ProbeCoarseMs);
        (void)driverlink::RadSetLevel(g.CurLevel);  // the tick's last act: a failure ended the run itself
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
        (void)driverlink::RadSetLevel(send);  // the tick's last act: a failure ended the run itself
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
    (void)driverlink::RadSetLevel(g.CurLevel);  // the tick's last act: a failure ended the run itself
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
    driverlink::services().yield();
    if (driverlink::RadRFOFF() == driverlink::Outcome::RunEnded) return;
    const int answer = MsgBox(QStringLiteral("Level out of RANGE"), vbAbortRetryIgnore | vbExclamation, g.RunMsgTitle);
    if (!isSet(g.SweepActive)) return;
    if (answer == vbAbort) {
        unlock();
        RadEndRun(true);
        return;
    }
    if (answer == vbRetry) {
        g.CurLevel = model::RadStartLevel(s, g.LastCalLevel);
        if (driverlink::RadSetLevel(g.CurLevel) == driverlink::Outcome::RunEnded) return;
        setInterval(QStringLiteral("TimerProbe"), ProbeCoarseMs);
        if (driverlink::RadRFON() == driverlink::Outcome::RunEnded) return;
        cwDeadlineMs_ = Clock::instance().nowMs() + qint64(s.CWTime) * 1000;
        return;
    }
    // Ignore: the step goes on at the generator's lower limit, held there for the dwell.
    g.CurLevel = s.GenMinLevel;
    if (driverlink::RadSetLevel(g.CurLevel) == driverlink::Outcome::RunEnded) return;
    timer(QStringLiteral("TimerProbe"), false);  // the level command armed it: it must not level the dwell
    if (driverlink::RadRFON() == driverlink::Outcome::RunEnded) return;
    timer(QStringLiteral("TimerDwell"), true);
    setPhase(RunPhase::Dwelling);
}

}  // namespace tarvo::radiated
