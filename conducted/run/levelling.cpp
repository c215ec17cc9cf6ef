// Closed-loop levelling on the monitor: each tick of TimerProbe reads the monitor, corrects the level
// by the calibration's or the current-probe run's rule and accepts the step in its window or when the
// last levels alternate; the range boxes of a level the levelling took out of the generator's range.
#include "model/levelling.h"
#include "charts/graphlib.h"
#include "charts/windowchart.h"
#include "conducted/panel/condpanel.h"
#include "conducted/run/conductedrun.h"
#include "conducted/run/levelsteps.h"
#include "model/computedlevel.h"
#include "model/leveltables.h"
#include "model/numtext.h"
#include "model/tracefile.h"
#include "platform/files/programfolder.h"
#include "platform/files/vbnum.h"
#include "platform/forms/units.h"
#include "runcore/calibrationpace.h"
#include "runcore/interlock.h"
#include "runcore/newfrequency.h"
#include "runcore/recordpoint.h"
#include "runcore/slowsettling.h"
#include "runcore/unusablereading.h"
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

// ---- the run's choices ------------------------------------------------------------------------------------------

void Levelling::begin() {
    computedOn_ = ctx_.choices().levelling == model::LevellingMethod::Computed;
    computed_.begin();
}

// ---- the tick -------------------------------------------------------------------------------------------------

void Levelling::probeTick() {
    forms::Timer* probe = w_.timer(QStringLiteral("TimerProbe"));
    if (probe) probe->setEnabled(false);
    if (phase() != RunPhase::Levelling) return;                     // a late tick of no levelling switches itself off
    if (ctx_.tickBeforeSettled(runcore::StepTimer::Probe)) return;  // the last setting still settles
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
        if (probe) probe->setInterval(ctx_.link().settledIntervalMs(300));
    }
    DoEventsOnce();
    if (phase() != RunPhase::Levelling || ctx_.runEnded(endings)) return;
    const driverlink::MeterReading reading = ctx_.link().powerMeterReading(false);
    DoEventsOnce();
    if (phase() != RunPhase::Levelling || ctx_.runEnded(endings)) return;
    if (!takeReading(reading)) return;
    if (computedOn_ && computedTick(g.MeasuredValue)) return;
    const float t = s.TestLevel;
    const model::Band window =
        g.CondCalibrating != 0 ? model::Band{t, float(double(t) + double(s.Toller))} : probeWindow();
    if (!runcore::steppedReadingSettled(ctx_, run_, g.MeasuredValue, window, runcore::StepTimer::Probe)) return;
    if (g.CondCalibrating != 0)
        calibrationTick(g.MeasuredValue);
    else if (isSet(g.CurrentProbeRun))
        currentProbeTick(g.MeasuredValue);
}

// A reading the levelling can level on goes into MeasuredValue. Over range the level comes down 40 dB
// (a coarse step, the steps' from there); a reading with no value stops the step (a test pauses, a
// calibration stops). False when the tick ends here.
bool Levelling::takeReading(const driverlink::MeterReading& reading) {
    GlobalStore& g = ctx_.store();
    const runcore::LevellingReading taken = runcore::takeLevellingReading(ctx_, run_, reading, g.CondCalibrating != 0);
    if (taken.next == runcore::LevellingReading::Next::LevelDown) {
        if (computedOn_) {
            startComputedPoint();
            computed_.fallBack();  // the point is the steps' from the level sent now
        }
        monitorColour(w_, vbRed);
        markCoarse();
        g.CurLevel = taken.lowerDbm;
        SetNextLevel(g.CurLevel);
    }
    if (taken.next != runcore::LevellingReading::Next::Level) return false;
    g.MeasuredValue = reading.legacy();
    return true;
}

void Levelling::acceptStep(bool settled, model::LevellingOutcome outcome) {
    state().StepLevelling = outcome;
    if (computedOn_) computed_.remember(ctx_.store().CurLevel, ctx_.store().MeasuredValue);
    forms::Timer* probe = w_.timer(QStringLiteral("TimerProbe"));
    if (probe) probe->setEnabled(false);  // the dwell alone ends the step
    if (settled) setBack(w_, "lbCurrLevel", vbYellow);
    monitorColour(w_, vbWhite);
    setPhase(RunPhase::Dwelling);
    runcore::paceCalibrationWait(ctx_, ctx_.store().CondCalibrating != 0);
    if (auto* dwell = w_.timer(QStringLiteral("TimerDwell"))) dwell->setEnabled(true);
}

bool Levelling::settle() {
    float higher = 0;
    if (!model::PushLevelReading(ctx_.store().CurLevel, &higher)) return false;
    ctx_.store().CurLevel = higher;
    return true;
}

void Levelling::markCoarse() {
    ctx_.store().CoarseStep = kTrue;
    if (auto* probe = w_.timer(QStringLiteral("TimerProbe"))) probe->setInterval(ctx_.link().settledIntervalMs(1500));
}

void Levelling::applyStep(const LevelStep& step) {
    GlobalStore& g = ctx_.store();
    monitorColour(w_, vbRed);
    if (step.coarse) markCoarse();
    g.CurLevel = static_cast<float>(double(g.CurLevel) + double(step.db));
}

// The level a step rose to (CurLevel) kept under the levels the point read over range at; false when
// nothing under them reaches the test level: the step stopped, the level held the one it read at.
bool Levelling::keptUnderOverRange(float held) {
    GlobalStore& g = ctx_.store();
    const std::optional<float> next = runcore::levelUnderOverRange(
        ctx_, run_, g.CurLevel, {ctx_.settings().TestLevel, QStringLiteral("V")}, g.CondCalibrating != 0);
    g.CurLevel = next.value_or(held);
    return next.has_value();
}

void Levelling::calibrationTick(float reading) {
    GlobalStore& g = ctx_.store();
    const float t = ctx_.settings().TestLevel;
    const float upper = static_cast<float>(double(t) + double(ctx_.settings().Toller));
    auto step = [&] { applyStep(CondLevelStep(reading, t)); };
    if (reading < t) {
        const float held = g.CurLevel;
        step();
        if (!keptUnderOverRange(held)) return;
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
    const float target = probeWindow().lower;
    // the climb back after a reading over range is not capped by the probe mode's offset
    const qint16 offset = runcore::pointReadOverRange(ctx_) ? MostProbeModeOffsetDb : ctx_.display().CPModeStep;
    auto graded = [&] {
        if (climbsFromUnder())
            stepFromUnder(reading);
        else
            applyStep(CondLevelStepGraded(reading, t, g.CurLevel, g.TableLevel, offset));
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
    auto acceptInWindow = [&](model::LevellingOutcome outcome = model::LevellingOutcome::InTolerance) {
        acceptStep(false, outcome);
        g.OvershootCount = 0;
        run_.parts().readouts.UpdateReadouts();
    };
    if (reading < target) {
        if (g.CurLevel < g.TableLevel) {
            const float held = g.CurLevel;
            graded();
            if (!keptUnderOverRange(held)) return;
            settledOrNext();
        } else if (g.CurLevel > g.TableLevel) {
            g.CurLevel = g.TableLevel;
            settledOrNext();
        } else {
            acceptInWindow(model::LevellingOutcome::OutOfTolerance);  // the table level is the ceiling
        }
    } else if (reading > t) {
        graded();
        if (!settledOrNext() && g.OvershootCount < 32767) ++g.OvershootCount;
    } else {
        acceptInWindow();
    }
}

// ---- a closed-loop test with the EUT watched ----------------------------------------------------------------------

bool Levelling::climbsFromUnder() const {
    const GlobalStore& g = ctx_.store();
    return g.CondCalibrating == 0 && isSet(g.CurrentProbeRun) && runcore::climbsFromUnder(ctx_);
}

// The current-probe step's window: up to the test level, from the target its overshoots lower (with the EUT
// watched, from the start, the one its first overshoot opens).
model::Band Levelling::probeWindow() const {
    const float t = ctx_.settings().TestLevel;
    const qint16 overshoots =
        climbsFromUnder() ? runcore::windowOvershoots(ctx_, ctx_.store().OvershootCount) : ctx_.store().OvershootCount;
    return {currentProbeTarget(t, overshoots), t};
}

// A step computed from the reading (runcore::stepFromReading): a climb toward the window, never past the
// table level, or down at once from a reading over it.
void Levelling::stepFromUnder(float reading) {
    GlobalStore& g = ctx_.store();
    const runcore::StartStep step = runcore::stepFromReading(g.CurLevel, reading, probeWindow(), NoReadingRiseDb);
    applyStep({step.db, step.large});
    if (step.db > 0) g.CurLevel = std::min(g.CurLevel, g.TableLevel);
}

driverlink::Outcome Levelling::readAtArrival() {
    if (!climbsFromUnder()) return driverlink::Outcome::Done;
    return runcore::levelDownAtArrival(ctx_, run_, ctx_.link().powerMeterReading(false), probeWindow());
}

// ---- the computed levelling ---------------------------------------------------------------------------------------

bool Levelling::startComputedPoint() {
    GlobalStore& g = ctx_.store();
    const model::TestSettings& s = ctx_.settings();
    const ConductedLevelling how{g.CondCalibrating == 0, s.TestLevel,  s.Toller,         s.GenMinLevel,
                                 s.GenMaxLevel,          g.TableLevel, climbsFromUnder()};
    if (!computed_.startPoint(g.PointIndex, g.CurFreq, model::wholeTenths(g.CurLevel), how)) return false;
    runcore::openComputedPoint(ctx_, *computed_.point(), g.CondCalibrating != 0);
    return true;
}

std::optional<float> Levelling::calibrationPointStart() {
    GlobalStore& g = ctx_.store();
    if (!computedOn_ || g.CondCalibrating == 0 || !startComputedPoint()) return std::nullopt;
    return computed_.point()->firstLevel();
}

bool Levelling::computedTick(float reading) {
    GlobalStore& g = ctx_.store();
    const bool probe = g.CondCalibrating == 0;
    if (startComputedPoint()) {
        const float first = computed_.point()->firstLevel();
        if (first != model::wholeTenths(g.CurLevel)) {
            // the predicted first level; this reading was taken at the stepped start
            g.CurLevel = first;
            SetNextLevel(first);
            return true;
        }
    }
    model::PointLevelling* point = computed_.point();
    if (!point) return false;
    const std::optional<model::LevelDecision> taken = runcore::pointTakes(ctx_, run_, *point, reading);
    if (!taken) return true;  // the step stopped for the interlock
    const model::LevelDecision& d = *taken;
    const auto sendAccepted = [&] {
        if (d.level == model::wholeTenths(g.CurLevel)) return true;
        g.CurLevel = d.level;
        const runcore::RunContext::StepMark endings = ctx_.mark();
        return !runcore::ended(ctx_.link().setLevel(d.level)) && !ctx_.runEnded(endings);
    };
    using model::LevelAction;
    switch (d.action) {
        case LevelAction::Set:
            monitorColour(w_, vbRed);
            if (d.large) markCoarse();
            g.CurLevel = d.level;
            SetNextLevel(d.level);
            return true;
        case LevelAction::ReadAgain: w_.setEnabled(QStringLiteral("TimerProbe"), true); return true;
        case LevelAction::ReadAfterSettling: runcore::readAfterSettleTime(ctx_, runcore::StepTimer::Probe); return true;
        case LevelAction::SettleSlower: runcore::settleSlower(ctx_, run_, runcore::StepTimer::Probe); return true;
        case LevelAction::Accept:
        case LevelAction::AcceptHigherOfPair:
        case LevelAction::AcceptAtCeiling: {
            if (!sendAccepted()) return true;
            const model::LevellingOutcome outcome = d.action == LevelAction::AcceptAtCeiling
                                                        ? model::LevellingOutcome::OutOfTolerance
                                                        : model::LevellingOutcome::InTolerance;
            acceptStep(d.action == LevelAction::AcceptHigherOfPair, outcome);
            if (probe) {
                g.OvershootCount = 0;
                run_.parts().readouts.UpdateReadouts();
            }
            return true;
        }
        case LevelAction::EndAtPowerLimit:  // no forward-power limit in a conducted run
        case LevelAction::FallBack: break;
    }
    // the stepped tick goes on from the level sent last, with the overshoots so far
    computed_.fallBack();
    g.CurLevel = point->levelSent();
    if (probe) g.OvershootCount = qint16(point->overshoots());
    return false;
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
        runcore::noteFaultEnd(ctx_, ctx_.link().withReadings(QStringLiteral("Level out of RANGE")));
        run_.parts().pauseEnd.CondEndRun();
        return;
    }
    if (runcore::ended(ctx_.link().rfOn())) return;
    if (answer == vbRetry) {
        g.CurLevel = ctx_.link().startLevel();
        if (runcore::ended(ctx_.link().setLevel(g.CurLevel))) return;
        if (auto* probe = w_.timer(QStringLiteral("TimerProbe")))
            probe->setInterval(ctx_.link().settledIntervalMs(1500));
        return;
    }
    // Ignore: the step is dwelt at the bound the level went past
    g.CurLevel = g.CurLevel < s.GenMinLevel ? s.GenMinLevel : s.GenMaxLevel;
    if (runcore::ended(ctx_.link().setLevel(g.CurLevel))) return;
    if (ctx_.runEnded(endings) || ctx_.isPaused()) return;
    acceptStep(false, model::LevellingOutcome::GeneratorLimit);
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
        runcore::noteFaultEnd(ctx_, ctx_.link().withReadings(QStringLiteral("Next level ") + vb::StrSingle(level) +
                                                             QStringLiteral(" dBm.\r\nLevel out of RANGE")));
        run_.parts().pauseEnd.CondEndRun();
        return;
    }
    if (answer == vbRetry) {
        if (runcore::ended(ctx_.link().setLevel(ctx_.link().startLevel()))) return;
        if (runcore::ended(ctx_.link().rfOn())) return;
        if (auto* probe = w_.timer(QStringLiteral("TimerProbe")))
            probe->setInterval(ctx_.link().settledIntervalMs(1500));
        return;
    }
    // Ignore: the step is dwelt at the bound it went past, and that is the level it records
    g.CurLevel = level > s.GenMaxLevel ? s.GenMaxLevel : s.GenMinLevel;
    if (runcore::ended(ctx_.link().setLevel(g.CurLevel))) return;
    if (runcore::ended(ctx_.link().rfOn())) return;
    g.OvershootCount = 0;
    state().StepLevelling = model::LevellingOutcome::GeneratorLimit;
    w_.setEnabled(QStringLiteral("TimerProbe"), false);
    if (ctx_.runEnded(endings) || ctx_.isPaused()) return;
    setPhase(RunPhase::Dwelling);
    w_.setEnabled(QStringLiteral("TimerDwell"), true);
}

}  // namespace tarvo::conducted
