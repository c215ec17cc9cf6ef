// Closed-loop levelling on the monitor: each tick of TimerProbe reads the monitor, corrects the level
// by the calibration's or the current-probe run's rule and accepts the step in its window or when the
// last levels alternate; the range boxes of a level the levelling took out of the generator's range.
#include "model/levelling.h"
#include "charts/graphlib.h"
#include "charts/windowchart.h"
#include "conducted/panel/condpanel.h"
#include "conducted/run/conductedrun.h"
#include "conducted/run/levelsteps.h"
#include "model/leveltables.h"
#include "model/numtext.h"
#include "model/tracefile.h"
#include "platform/files/programfolder.h"
#include "platform/files/vbnum.h"
#include "platform/forms/units.h"
#include "runcore/interlock.h"
#include "runcore/recordpoint.h"
#include "shell/eventlog.h"
#include "store/store.h"

#include <algorithm>

namespace tarvo::conducted {

namespace {

void setBack(Form& w, const char* name, qint64 colour) {
    if (forms::Control* c = w.find(QLatin1String(name))) c->setBackColor(colour);
}

void monitorColour(Form& w, qint64 colour) {
    setBack(w, "lbMonitorMeas", colour);
    setBack(w, "tbMakeMonitor", colour);
}

// The title of the run's boxes: the test's own, or the program's.
QString runTitle(const GlobalStore& g) { return g.RunMsgTitle.isEmpty() ? DefaultMsgTitle : g.RunMsgTitle; }

}  // namespace

// ---- the tick -------------------------------------------------------------------------------------------------

void Levelling::probeTick() {
    forms::Timer* probe = w_.timer(QStringLiteral("TimerProbe"));
    if (probe) probe->setEnabled(false);
    if (phase() != RunPhase::Levelling) return;  // a late tick of no levelling switches itself off
    GlobalStore& g = ctx_.store();
    const model::TestSettings& s = ctx_.settings();
    const runcore::RunContext::StepMark endings = ctx_.mark();
    DoEventsOnce();
    if (phase() != RunPhase::Levelling || ctx_.runEnded(endings)) return;
    // 2. the interlock pauses the run; the continue levels the step again
    if (runcore::stepStopsForInterlock(ctx_, run_)) return;
    if (ctx_.runEnded(endings) || phase() != RunPhase::Levelling) return;
    // 3. the level the last tick computed must lie in the generator's range
    if (g.CurLevel > s.GenMaxLevel || g.CurLevel < s.GenMinLevel) {
        rangeBox();
        return;
    }
    // 4. - 5.
    if (g.CoarseStep != 0) {
        g.CoarseStep = 0;
        if (probe) probe->setInterval(300);
    }
    DoEventsOnce();
    if (phase() != RunPhase::Levelling || ctx_.runEnded(endings)) return;
    g.MeasuredValue = ctx_.link().powerMeterReading(false).legacy();
    DoEventsOnce();
    if (phase() != RunPhase::Levelling || ctx_.runEnded(endings)) return;
    if (g.MeasuredValue == driverlink::ReadFailed) {
        // no reading: the next tick reads again, while the run lasts
        if (probe) probe->setEnabled(true);
        return;
    }
    if (g.CondCalibrating != 0)
        calibrationTick(g.MeasuredValue);
    else if (isSet(g.CurrentProbeRun))
        currentProbeTick(g.MeasuredValue);
}

void Levelling::acceptStep(bool settled) {
    forms::Timer* probe = w_.timer(QStringLiteral("TimerProbe"));
    if (probe) probe->setEnabled(false);  // the dwell alone ends the step
    if (settled) setBack(w_, "lbCurrLevel", vbYellow);
    monitorColour(w_, vbWhite);
    setPhase(RunPhase::Dwelling);
    if (auto* dwell = w_.timer(QStringLiteral("TimerDwell"))) dwell->setEnabled(true);
}

bool Levelling::settle() {
    float higher = 0;
    if (!model::PushLevelReading(ctx_.store().CurLevel, &higher)) return false;
    ctx_.store().CurLevel = higher;
    return true;
}

void Levelling::applyStep(const LevelStep& step) {
    GlobalStore& g = ctx_.store();
    monitorColour(w_, vbRed);
    if (step.coarse) {
        g.CoarseStep = kTrue;
        if (auto* probe = w_.timer(QStringLiteral("TimerProbe"))) probe->setInterval(1500);
    }
    g.CurLevel = static_cast<float>(double(g.CurLevel) + double(step.db));
}

void Levelling::calibrationTick(float reading) {
    GlobalStore& g = ctx_.store();
    const float t = ctx_.settings().TestLevel;
    const float upper = static_cast<float>(double(t) + double(ctx_.settings().Toller));
    auto step = [&] { applyStep(CondLevelStep(reading, t)); };
    if (reading < t) {
        step();
        if (settle())
            acceptStep(true);
        else
            SetNextLevel(g.CurLevel);
    } else if (reading > upper) {
        step();
        const runcore::RunContext::StepMark endings = ctx_.mark();
        // a level too high comes down at once
        if (runcore::ended(ctx_.link().setLevel(g.CurLevel)) || ctx_.runEnded(endings)) return;
        if (settle())
            acceptStep(true);
        else
            SetNextLevel(g.CurLevel);
    } else {
        acceptStep(false);
    }
}

void Levelling::currentProbeTick(float reading) {
    GlobalStore& g = ctx_.store();
    const float t = ctx_.settings().TestLevel;
    const float target = currentProbeTarget(t, g.OvershootCount);
    auto graded = [&] {
        applyStep(CondLevelStepGraded(reading, t, g.CurLevel, g.TableLevel, ctx_.display().CPModeStep));
    };
    auto settledOrNext = [&] {
        if (settle()) {
            acceptStep(true);
            g.OvershootCount = 0;
            return true;
        }
        SetNextLevel(g.CurLevel);
        return false;
    };
    auto acceptInWindow = [&] {
        acceptStep(false);
        g.OvershootCount = 0;
        run_.parts().readouts.UpdateReadouts();
    };
    if (reading < target) {
        if (g.CurLevel < g.TableLevel) {
            graded();
            settledOrNext();
        } else if (g.CurLevel > g.TableLevel) {
            g.CurLevel = g.TableLevel;
            settledOrNext();
        } else {
            acceptInWindow();  // the table level is the ceiling
        }
    } else if (reading > t) {
        graded();
        if (!settledOrNext() && g.OvershootCount < 32767) ++g.OvershootCount;
    } else {
        acceptInWindow();
    }
}

// ---- the range box ---------------------------------------------------------------------------------------------

void Levelling::rangeBox() {
    GlobalStore& g = ctx_.store();
    const model::TestSettings& s = ctx_.settings();
    const runcore::RunContext::StepMark endings = ctx_.mark();
    if (runcore::ended(ctx_.link().rfOff())) return;
    // the box names the meter whose readings took the level there, with its last reading
    const int answer = MsgBox(ctx_.link().withReadings(QStringLiteral("Level out of RANGE")),
                              vbAbortRetryIgnore | vbExclamation, runTitle(g));
    if (ctx_.runEnded(endings)) return;
    if (answer == vbAbort) {
        run_.parts().pauseEnd.CondEndRun();
        return;
    }
    if (runcore::ended(ctx_.link().rfOn())) return;
    if (answer == vbRetry) {
        g.CurLevel = ctx_.link().startLevel();
        if (runcore::ended(ctx_.link().setLevel(g.CurLevel))) return;
        if (auto* probe = w_.timer(QStringLiteral("TimerProbe"))) probe->setInterval(1500);
        return;
    }
    // Ignore: the step is dwelt at the bound the level went past
    g.CurLevel = g.CurLevel < s.GenMinLevel ? s.GenMinLevel : s.GenMaxLevel;
    if (runcore::ended(ctx_.link().setLevel(g.CurLevel))) return;
    if (ctx_.runEnded(endings) || ctx_.isPaused()) return;
    acceptStep(false);
}

// ---- a level with its range check ----------------------------------------------------------------------------------

void Levelling::SetNextLevel(float level) {
    GlobalStore& g = ctx_.store();
    const model::TestSettings& s = ctx_.settings();
    if (level >= s.GenMinLevel && level <= s.GenMaxLevel) {
        runcore::lastCommand(ctx_.link().setLevel(level));
        return;
    }
    const runcore::RunContext::StepMark endings = ctx_.mark();
    if (runcore::ended(ctx_.link().rfOff())) return;
    const int answer =
        MsgBox(ctx_.link().withReadings(QStringLiteral("Next level ") + vb::StrSingle(level) + QStringLiteral(" dBm.") +
                                        QStringLiteral("\r\n") + QStringLiteral("Level out of RANGE")),
               vbAbortRetryIgnore | vbExclamation, runTitle(g));
    if (ctx_.runEnded(endings)) return;
    if (answer == vbAbort) {
        run_.parts().pauseEnd.CondEndRun();
        return;
    }
    if (answer == vbRetry) {
        if (runcore::ended(ctx_.link().setLevel(ctx_.link().startLevel()))) return;
        if (runcore::ended(ctx_.link().rfOn())) return;
        if (auto* probe = w_.timer(QStringLiteral("TimerProbe"))) probe->setInterval(1500);
        return;
    }
    // Ignore: the step is dwelt at the bound it went past, and that is the level it records
    g.CurLevel = level > s.GenMaxLevel ? s.GenMaxLevel : s.GenMinLevel;
    if (runcore::ended(ctx_.link().setLevel(g.CurLevel))) return;
    if (runcore::ended(ctx_.link().rfOn())) return;
    g.OvershootCount = 0;
    w_.setEnabled(QStringLiteral("TimerProbe"), false);
    if (ctx_.runEnded(endings) || ctx_.isPaused()) return;
    setPhase(RunPhase::Dwelling);
    w_.setEnabled(QStringLiteral("TimerDwell"), true);
}

}  // namespace tarvo::conducted
