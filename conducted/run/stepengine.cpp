// The conducted sweep engine: the start of a sweep, the dwell and step timers, break points, CW mode,
// multi-scan rows, a calibration's points, the level sent with its range check and the end of a run,
// which every path of the run leaves through.
#include "charts/graphlib.h"
#include "charts/windowchart.h"
#include "conducted/panel/condpanel.h"
#include "conducted/run/conductedrun.h"
#include "conducted/run/levelsteps.h"
#include "driverlink/windowadapter.h"
#include "instrdialogs/formops.h"
#include "model/levelling.h"
#include "model/leveltables.h"
#include "model/numtext.h"
#include "model/runsteps.h"
#include "model/tablesearch.h"
#include "model/tracefile.h"
#include "platform/files/vbnum.h"
#include "platform/forms/units.h"
#include "runcore/breakpoint.h"
#include "runcore/calibrationpace.h"
#include "runcore/firstdwell.h"
#include "runcore/interlock.h"
#include "runcore/newfrequency.h"
#include "runcore/recordpoint.h"
#include "runcore/rowchecks.h"
#include "runcore/runcontrols.h"
#include "runcore/runend.h"
#include "runcore/unusablereading.h"
#include "shell/eventlog.h"
#include "shell/infodialog.h"
#include "store/store.h"

#include <QTime>
#include <cmath>

namespace tarvo::conducted {

namespace {

// The frequency of table point k: on its percent grid or, for a table made in MHz steps, its linear one.
float tablePointFreq(const model::CondTable& t, int k) {
    if (t.StepType == 0 && t.Kind.value() == QLatin1String("CND"))
        return static_cast<float>(double(t.StartFreq) + k * double(t.Step));
    return static_cast<float>(double(t.StartFreq) * std::pow(1.0 + double(t.Step) / 100.0, k));
}

}  // namespace

float StepEngine::tableLevelAt(int k) const {
    const GlobalStore& g = ctx_.store();
    const model::TestSettings& s = ctx_.settings();
    if (k < 0 || k >= model::TablePoints) return s.GenMinLevel;
    qint16 flag = 0;
    return float(model::CondUnpackTableWord(g.CondTableData.Levels[std::size_t(k)], flag, s.GenMinLevel)) / 10.0f;
}

// ---- the start of a sweep ----------------------------------------------------------------------------------

void StepEngine::CondStartSweep() {
    GlobalStore& g = ctx_.store();
    model::TestSettings& s = ctx_.settings();
    const bool calibrating = g.CondCalibrating != 0;
    setPhase(RunPhase::Stepping);
    ctx_.holdsCw = false;
    state().NextFrequencyDue = false;
    const runcore::RunContext::StepMark endings = ctx_.mark();
    // 1. the level table of the run, and the start on its grid
    if (!calibrating && !takeSweepTable()) return;
    // 2. - 4.
    g.MeterUnitFault = kFalse;
    w_.setCaption(QStringLiteral("cmdExec"), QStringLiteral("Abort Test"));
    if (isSet(g.MakingTable)) w_.setCaption(QStringLiteral("cmdMakeExec"), QStringLiteral("Abort Cal"));
    run_.parts().readouts.EnableSetupPanels(false);
    DoEventsOnce();
    w_.setEnabled(QStringLiteral("cmdPause"), true);
    if (!isSet(g.MakingTable)) {
        if (forms::Control* pause = w_.find(QStringLiteral("cmdPause")); pause && pause->enabled()) pause->setFocus();
        w_.setEnabled(QStringLiteral("TimerLoggin"), true);
    }
    CondShowScanParameters(w_, state().CondScanRow, ctx_.isOn());
    driverlink::LockFormControls(w_, false, g.KeepEnabledNames);
    // 5. - 6. the first step's level and frequency
    if (calibrating) {
        g.CurLevel = static_cast<float>(double(ctx_.link().startLevel()) + 1.0);
    } else {
        g.TableLevel = tableLevelAt(g.TableIndex);
        g.CurLevel = g.TableLevel;
        if (g.testMethod() == model::TestMethod::ConductedProbe && !isSet(g.SecondSweep)) {
            g.CurLevel = runcore::firstPointStartDbm(
                ctx_, ApplyCPMode(ctx_.display().CPMode, ctx_.display().CPModeStep, g.TableLevel,
                                  static_cast<float>(double(g.TableLevel) - 6.0)));
        }
        ++g.TableIndex;
    }
    g.CurFreq = s.StartFreq;
    // 7. CW: the run stays on the table point of the CW frequency
    if (s.CWOn && !calibrating) {
        startCwHold();
        return;
    }
    // 8. modulation: off for a closed-loop first sweep
    w_.setEnabled(QStringLiteral("TimerDwell"), false);
    if (isSet(g.CurrentProbeRun)) {
        if (!s.MultiScan || state().CondScanRow < 1)
            MsgBox(QStringLiteral("Modulation OFF during this step."), vbInformation, DefaultMsgTitle);
        g.TableIndex =
            qint16(model::CondTableIndexOf(g.CondTableData, model::CondTableFreqAt(g.CondTableData, s.StartFreq)) + 1);
    }
    // 9. modulation, level, frequency, then RF
    if (!run_.isTableLevelRun()) model::ResetLevelWindow();  // the settle rule looks at this step's levels only
    const runcore::StartModulation modulation =
        isSet(g.CurrentProbeRun) ? runcore::StartModulation::Off : runcore::StartModulation::Settings;
    if (runcore::ended(
            runcore::setUpFirstPoint(ctx_, {g.CurFreq, g.CurLevel, modulation, run_.isTableLevelRun(), true})))
        return;
    if (ctx_.runEnded(endings)) return;
    // 10. who runs the step: the levelling timer, or the dwell
    if (!run_.isTableLevelRun()) {
        if (!calibrating) g.CondTableCopy = g.CondTableData;
    } else {
        w_.setEnabled(QStringLiteral("cmdCW"), false);
    }
    runcore::beginFirstStep(ctx_, run_.isTableLevelRun());
}

bool StepEngine::takeSweepTable() {
    GlobalStore& g = ctx_.store();
    model::TestSettings& s = ctx_.settings();
    if (tableSearched() && !tableFound()) {
        run_.parts().pauseEnd.CondEndRun();
        return false;
    }
    g.TableIndex = model::CondTableIndexOf(g.CondTableData, s.StartFreq);
    s.StartFreq = tablePointFreq(g.CondTableData, g.TableIndex);
    return true;
}

bool StepEngine::tableFound() {
    const runcore::RowChecks checks(ctx_);  // a multi-scan row's boxes name the row
    w_.setCursor(Qt::WaitCursor);
    const bool found = findSweepTable(ctx_.settings(), ctx_.store().CondTableData);
    w_.unsetCursor();
    if (!found) runcore::noteRowRefused(ctx_);
    return found;
}

bool StepEngine::tableSearched() const {
    const GlobalStore& g = ctx_.store();
    return g.testMethod() == model::TestMethod::Conducted || g.testMethod() == model::TestMethod::Bci ||
           isSet(g.CurrentProbeRun);
}

bool StepEngine::findSweepTable(model::TestSettings& s, model::CondTable& table) const {
    // a CW row of a multi-scan test has no range of its own: its table is searched at its frequency
    return s.MultiScan && s.CWOn ? model::CondFindCwTable(s, table) : model::CondFindMatchingTable(s, table);
}

bool StepEngine::rowFitsItsTable(model::TestSettings& row) const {
    if (!tableSearched()) return true;
    model::CondTable table;
    return findSweepTable(row, table);
}

void StepEngine::startCwHold() {
    GlobalStore& g = ctx_.store();
    const model::TestSettings& s = ctx_.settings();
    const model::CondTable& t = g.CondTableData;
    if (!(t.StartFreq <= s.CWFreq && s.CWFreq <= t.StopFreq)) {
        const runcore::RowChecks checks(ctx_);  // a multi-scan row's refusal and its box name the row
        runcore::noteFaultEnd(ctx_, QStringLiteral("Cannot find related level"));
        run_.parts().pauseEnd.CondEndRun();
        MsgBox(QStringLiteral("Cannot find related level"), vbCritical, DefaultMsgTitle);
        return;
    }
    const int k = model::CondTableIndexOf(t, s.CWFreq);
    // The table level of the CW point is the one that gives the test level there, as a sweep step on
    // that point sends it; only a closed-loop first sweep starts 6 dB under it, as its sweep does.
    float level = tableLevelAt(k);
    if (isSet(g.CurrentProbeRun)) level = static_cast<float>(double(level) - 6.0);
    g.CurLevel = level;
    g.CurFreq = tablePointFreq(t, k);
    ctx_.holdsCw = true;
    setPhase(RunPhase::CwHold);
    if (runcore::ended(runcore::setUpFirstPoint(
            ctx_, {tablePointFreq(t, k), level, runcore::StartModulation::Settings, true, true})))
        return;
    w_.setEnabled(QStringLiteral("cmdPause"), false);
    run_.SetStatus(QStringLiteral("CW MODE"));
    // a CW row is held its CW time with RF on, from now; a single scan until the operator's abort
    ctx_.startCwHoldTime();
    // the hold sends nothing: the dwell timer asks about the interlock (and a row's time) at each tick
    ctx_.setCwHoldTick(holdDwellMs());
    runcore::beginFirstStep(ctx_, true);
}

float StepEngine::holdDwellMs() const {
    const model::TestSettings& s = ctx_.settings();
    return isSet(ctx_.store().SecondSweep) ? s.Dwell2Step : s.Dwell;
}

// ---- the end of a dwell --------------------------------------------------------------------------------------

void StepEngine::dwellTick() {
    forms::Timer* dwell = w_.timer(QStringLiteral("TimerDwell"));
    if (dwell) dwell->setEnabled(false);
    if (phase() == RunPhase::CwHold) {
        cwHoldTick();
        return;
    }
    if (phase() != RunPhase::Dwelling) return;  // no step of a run to end
    if (auto* level = w_.find(QStringLiteral("lbCurrLevel"))) level->setBackColor(vbWhite);
    if (!eutChecked()) return;
    // a calibration pauses at the dwell's end; a test's point, dwelt with RF on, is read and recorded
    // first (continueTick pauses once it is)
    if (ctx_.store().CondCalibrating != 0 && isSet(ctx_.store().PauseRequest)) {
        run_.setPause();
        return;
    }
    setPhase(RunPhase::Stepping);
    w_.setEnabled(QStringLiteral("TimerContinue"), true);
}

// The EUT checked at the point held, before the point is read and the next level goes out (a test's
// points only). False when the step stops there.
bool StepEngine::eutChecked() {
    const GlobalStore& g = ctx_.store();
    if (g.CondCalibrating != 0 || isSet(g.MakingTable)) return true;
    // what the level gives the EUT: the table's test level, or the current the probe levelled (mA)
    const bool probe = isSet(g.CurrentProbeRun);
    const auto milliamperes = [](float probeReading) { return float(double(probeReading) / 150.0 * 1000.0); };
    const float quantity = probe ? milliamperes(g.MeasuredValue) : ctx_.settings().TestLevel;
    runcore::HeldPoint point{g.CurFreq, g.CurLevel, quantity, probe ? QStringLiteral("mA") : QStringLiteral("V")};
    if (probe)
        point.readQuantity = [this, milliamperes] {
            return runcore::valueOf(ctx_.link().powerMeterReading(false), milliamperes);
        };
    return ctx_.eut().pointChecked(ctx_, point);
}

// A CW row whose time is up ends as a sweep ends: the next row starts (RF off before it sets anything), or
// the run ends with RF off. A CW hold sends nothing while it holds, so a door opened during it would leave
// the test running on with no field: the interlock is asked at each dwell tick, and an open one pauses the
// hold (RF off, the operator told once). The continue takes the hold up again on its frequency, with its
// time left.
void StepEngine::cwHoldTick() {
    if (ctx_.cwRowTimeUp()) {
        run_.parts().pauseEnd.endOfSweep();
        return;
    }
    if (!runcore::cwHoldGoesOn(ctx_, run_) || phase() != RunPhase::CwHold) return;
    ctx_.setCwHoldTick(holdDwellMs());
    w_.setEnabled(QStringLiteral("TimerDwell"), true);
}

// ---- the next step ---------------------------------------------------------------------------------------------

void StepEngine::continueTick() {
    w_.setEnabled(QStringLiteral("TimerContinue"), false);
    if (phase() != RunPhase::Stepping) return;
    GlobalStore& g = ctx_.store();
    model::TestSettings& s = ctx_.settings();
    const runcore::RunContext::StepMark endings = ctx_.mark();
    DoEventsOnce();
    if (ctx_.runEnded(endings) || phase() != RunPhase::Stepping) return;
    const bool calibrating = g.CondCalibrating != 0;
    // a continue after a pause the step took with its point read: on with the next frequency
    if (std::exchange(state().NextFrequencyDue, false)) {
        sendNextStep(endings);
        return;
    }
    const float finished = g.CurLevel;
    // 2. a test step: its point, the next level, a break point
    if (!calibrating) {
        if (!isSet(g.CurrentProbeRun) && !run_.parts().readouts.ShowFwdRevReadouts(g.CurFreq, finished)) {
            if (!ctx_.runEnded(endings)) run_.parts().readouts.pauseForUnreadableMeter();
            return;
        }
        if (ctx_.runEnded(endings) || !ctx_.eut().afterPointRead(ctx_, run_)) return;
        g.TableLevel = tableLevelAt(g.TableIndex);
        g.CurLevel = g.TableLevel;
        if (isSet(g.CurrentProbeRun))
            g.CurLevel = runcore::closedLoopStartDbm(
                ctx_, finished, ApplyCPMode(ctx_.display().CPMode, ctx_.display().CPModeStep, g.TableLevel, finished));
        ++g.TableIndex;
        breakPoint(false);
        if (ctx_.runEnded(endings)) return;
        if (g.CurFreq < s.StopFreq && runcore::ended(ctx_.eut().nextPointLevel(ctx_, g.CurLevel))) return;
        if (ctx_.runEnded(endings)) return;
        if (runcore::interlockReported(ctx_) && run_.isTableLevelRun()) {
            retakeStepAfterInterlock(finished);
            return;
        }
    }
    // 3. - 4. the frequency moves on
    g.NextFreq = g.CurFreq;
    DoEventsOnce();
    if (!s.CWOn) {
        g.CurFreq = model::nextSweepFreq(g.CurFreq, s.CondStepInPercent != 0, s.StepPercent, s.StepFreq);
        ++g.PointIndex;
    }
    DoEventsOnce();
    if (ctx_.runEnded(endings)) return;
    // 5. the finished step's readings
    if (calibrating) {
        float first = 0, second = 0;
        if (g.CalMeterKind == 1 || g.CalMeterKind == 2) {
            if (!runcore::rowReadingInHand(ctx_, calibrating) || !ctx_.link().readouts().forward.isShown()) {
                const driverlink::MeterReading reading = ctx_.link().powerMeterReading(false);  // recorded as shown
                if (ctx_.runEnded(endings)) return;
                if (!reading.forward.isShown()) {
                    // the step's forward power could not be read: its point is not made of stale read-outs
                    runcore::stopForUnusableReading(ctx_, run_, reading, true);
                    return;
                }
            }
            first = ctx_.link().readouts().forward.shown;
            if (g.CalMeterKind == 2) second = ctx_.link().readouts().reverse.shown;
        }
        run_.parts().calibration.CondPlotMeasuredPoint(g.NextFreq, finished, first, second);
    } else if (isSet(g.CurrentProbeRun)) {
        run_.parts().tables.CondStoreMeasuredLevel(finished);
    }
    // 6. a calibration's break point, tested on the advanced frequency
    if (calibrating) {
        breakPoint(true);
        if (ctx_.runEnded(endings)) return;
    }
    // 7. the last step stands on the stop
    if (g.CurFreq > s.StopFreq) g.CurFreq = s.StopFreq;
    // a test's pause asked: taken now, its point read and recorded, nothing of the next point sent
    if (!calibrating && runcore::pauseAsked(ctx_)) {
        state().NextFrequencyDue = true;
        runcore::pauseWithPointRead(ctx_, run_);  // RF comes back with the next point
        return;
    }
    sendNextStep(endings);
}

// 8. - 9. The next step's frequency (with its level, as the EUT watch orders them), or the sweep's end.
void StepEngine::sendNextStep(runcore::RunContext::StepMark endings) {
    GlobalStore& g = ctx_.store();
    const model::TestSettings& s = ctx_.settings();
    if (g.NextFreq < s.StopFreq) {
        if (!isSet(g.CurrentProbeRun) && runcore::ended(ctx_.link().setModul(0))) return;
        if (ctx_.runEnded(endings)) return;
        const float f = s.CWOn ? s.CWFreq : g.CurFreq;
        const std::optional<float> start = run_.parts().levelling.calibrationPointStart();
        if (runcore::ended(runcore::sendPointWithStart(ctx_, f, start)) || ctx_.runEnded(endings)) return;
        if (runcore::ended(run_.parts().levelling.readAtArrival()) || ctx_.runEnded(endings)) return;
        if (!run_.isTableLevelRun()) model::ResetLevelWindow();  // the settle rule looks at this step's levels only
        ctx_.followSend(run_.isTableLevelRun());                 // the frequency send armed the dwell or the levelling
        ctx_.settleFirstTick();
        return;
    }
    run_.parts().pauseEnd.endOfSweep();
}

// The level of the next step found the interlock open: the step just ended had no field for some of
// its dwell (or all of it), so its point is taken back and the run pauses at once, RF off, on its
// frequency; the continue tests the step again (runcore::replayAtContinue) before the sweep moves on.
void StepEngine::retakeStepAfterInterlock(float finished) {
    GlobalStore& g = ctx_.store();
    std::vector<model::TracePoint>& points = model::theTrace().Points;
    if (!points.empty() && !points.back().isBreak() && points.back().GenFreq == g.CurFreq) points.pop_back();
    g.CurLevel = finished;
    --g.TableIndex;
    runcore::pauseStepForInterlock(ctx_, run_);
}

void StepEngine::repeatStep() {
    w_.setEnabled(QStringLiteral("TimerContinue"), false);
    GlobalStore& g = ctx_.store();
    setPhase(RunPhase::Stepping);
    if (runcore::ended(ctx_.link().setLevel(g.CurLevel))) return;
    if (runcore::ended(ctx_.link().setFreq(g.CurFreq, false))) return;
    if (!run_.isTableLevelRun()) model::ResetLevelWindow();  // the settle rule looks at this step's levels only
    ctx_.followSend(run_.isTableLevelRun());                 // the frequency send armed the dwell or the levelling
}

void StepEngine::breakPoint(bool calibrating) {
    GlobalStore& g = ctx_.store();
    const model::TestSettings& s = ctx_.settings();
    qint16& index = ctx_.breakIndex;
    const float predicted = calibrating ? g.CurFreq : model::predictedPercentFreq(g.CurFreq, s.StepPercent);
    if (!model::breakPointReached(s, index, predicted)) return;
    // the break point's last act: its callers look at the run's end right after it
    (void)runcore::stopAtBreakPoint(
        ctx_, calibrating ? std::function<float()>([this] { return ctx_.link().startLevel(); }) : nullptr);
}

// ---- multi-scan rows -----------------------------------------------------------------------------------------

void StepEngine::CondSelectScanParams(int mode) {
    model::TestSettings& s = ctx_.settings();
    CondRunState& r = state();
    switch (model::scanRowModeOf(mode)) {
        case model::ScanRowMode::Save:
            r.CondScanRow = 0;
            model::saveSingleScan(s);
            break;
        case model::ScanRowMode::Restore:
            r.CondScanRow = 0;
            model::restoreSingleScan(s);
            break;
        case model::ScanRowMode::Load:
            model::loadScanRow(s, r.CondScanRow);
            ctx_.store().NewScanRow = kTrue;
            ++r.CondScanRow;
            break;
    }
}

}  // namespace tarvo::conducted
