// The conducted sweep engine: the start of a sweep, the dwell and step timers, break points, CW mode,
// multi-scan rows, a calibration's points, the level sent with its range check and the end of a run,
// which every path of the run leaves through.
#include "charts/graphlib.h"
#include "charts/windowchart.h"
#include "conducted/run/condrun.h"
#include "conducted/run/conductedrun.h"
#include "conducted/run/levelsteps.h"
#include "driverlink/procedures.h"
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
#include "runcore/firstdwell.h"
#include "runcore/interlock.h"
#include "runcore/recordpoint.h"
#include "runcore/runend.h"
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

// The level of table point k in dB (an empty point: the generator's minimum).
float tableLevelAt(int k) {
    GlobalStore& g = store();
    if (k < 0 || k >= model::TablePoints) return g.CondSettings.GenMinLevel;
    qint16 flag = 0;
    return float(model::CondUnpackTableWord(g.CondTableData.Levels[std::size_t(k)], flag, g.CondSettings.GenMinLevel)) /
           10.0f;
}

void setEnabled(Form& w, const QString& name, bool on, int index = -1) {
    if (forms::Control* c = w.find(name, index)) c->setEnabled(on);
}

void setCaption(Form& w, const QString& name, const QString& text) {
    if (forms::Control* c = w.find(name)) c->setCaption(text);
}

int msgBoxTitled(const QString& text, int style, const QString& title) {
    return MsgBox(text, style, title.isEmpty() ? DefaultMsgTitle : title);
}

}  // namespace

// ---- the start of a sweep ----------------------------------------------------------------------------------

void ConductedRun::CondStartSweep() {
    GlobalStore& g = store();
    model::TestSettings& s = g.CondSettings;
    const bool calibrating = g.CondCalibrating != 0;
    setPhase(RunPhase::Stepping);
    ctx_.holdsCw = false;
    const runcore::RunContext::StepMark endings = ctx_.mark();
    // 1. the level table of the run, and the start on its grid
    if (!calibrating) {
        if (g.TestMethod == 0 || g.TestMethod == 2 || isSet(g.CurrentProbeRun)) {
            w_.setCursor(Qt::WaitCursor);
            // a CW row of a multi-scan test has no range of its own: its table is searched at its frequency
            const bool found = s.MultiScan && s.CWOn ? model::CondFindCwTable(s, g.CondTableData)
                                                     : model::CondFindMatchingTable(s, g.CondTableData);
            w_.unsetCursor();
            if (!found) {
                CondEndRun();
                return;
            }
        }
        g.TableIndex = model::CondTableIndexOf(g.CondTableData, s.StartFreq);
        s.StartFreq = tablePointFreq(g.CondTableData, g.TableIndex);
    }
    // 2. - 4.
    g.MeterUnitFault = kFalse;
    setCaption(w_, QStringLiteral("cmdExec"), QStringLiteral("Abort Test"));
    if (isSet(g.MakingTable)) setCaption(w_, QStringLiteral("cmdMakeExec"), QStringLiteral("Abort Cal"));
    EnableSetupPanels(false);
    DoEventsOnce();
    setEnabled(w_, QStringLiteral("cmdPause"), true);
    if (!isSet(g.MakingTable)) {
        if (forms::Control* pause = w_.find(QStringLiteral("cmdPause")); pause && pause->enabled()) pause->setFocus();
        setEnabled(w_, QStringLiteral("TimerLoggin"), true);
    }
    CondShowScanParameters(w_, state_.CondScanRow);
    driverlink::LockFormControls(w_, false, g.KeepEnabledNames);
    // 5. - 6. the first step's level and frequency
    if (calibrating) {
        g.CurLevel = static_cast<float>(double(driverlink::CondStartLevel()) + 1.0);
    } else {
        g.TableLevel = tableLevelAt(g.TableIndex);
        g.CurLevel = g.TableLevel;
        if (g.TestMethod == 1 && !isSet(g.SecondSweep)) {
            g.CurLevel = ApplyCPMode(g.CondDisplay.CPMode, g.CondDisplay.CPModeStep, g.TableLevel,
                                     static_cast<float>(double(g.TableLevel) - 6.0));
        }
        ++g.TableIndex;
    }
    g.CurFreq = s.StartFreq;
    // 7. CW: the run stays on the table point of the CW frequency
    if (s.CWOn && !calibrating) {
        const model::CondTable& t = g.CondTableData;
        if (!(t.StartFreq <= s.CWFreq && s.CWFreq <= t.StopFreq)) {
            CondEndRun();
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
        if (runcore::ended(driverlink::CondSetLevel(level))) return;
        if (runcore::ended(driverlink::CondSetFreq(tablePointFreq(t, k), false))) return;
        runcore::holdFirstDwell(ctx_, true);
        if (runcore::ended(driverlink::Condsetmodul(-1))) return;
        if (runcore::ended(driverlink::CondRFON())) return;
        setEnabled(w_, QStringLiteral("cmdPause"), false);
        SetStatus(QStringLiteral("CW MODE"));
        // the hold sends nothing: the dwell timer asks about the interlock at each tick
        runcore::beginFirstStep(ctx_, true);
        return;
    }
    // 8. modulation: off for a closed-loop first sweep
    setEnabled(w_, QStringLiteral("TimerDwell"), false);
    if (isSet(g.CurrentProbeRun)) {
        if (!s.MultiScan || state_.CondScanRow < 1)
            MsgBox(QStringLiteral("Modulation OFF during this step."), vbInformation, DefaultMsgTitle);
        if (runcore::ended(driverlink::CondMODOFF())) return;
        g.TableIndex =
            qint16(model::CondTableIndexOf(g.CondTableData, model::CondTableFreqAt(g.CondTableData, s.StartFreq)) + 1);
    } else if (runcore::ended(driverlink::Condsetmodul(s.ModIndex))) {
        return;
    }
    // 9. level, frequency, RF
    if (runcore::ended(driverlink::CondSetLevel(g.CurLevel))) return;
    if (ctx_.runEnded(endings)) return;
    if (runcore::ended(driverlink::CondSetFreq(g.CurFreq, false))) return;
    runcore::holdFirstDwell(ctx_, isTableLevelRun());
    if (!isTableLevelRun()) model::ResetLevelWindow();  // the settle rule looks at this step's levels only
    if (runcore::ended(driverlink::CondRFON())) return;
    if (ctx_.runEnded(endings)) return;
    // 10. who runs the step: the levelling timer, or the dwell
    if (!isTableLevelRun()) {
        if (!calibrating) g.CondTableCopy = g.CondTableData;
    } else {
        setEnabled(w_, QStringLiteral("cmdCW"), false);
    }
    runcore::beginFirstStep(ctx_, isTableLevelRun());
}

// ---- the end of a dwell --------------------------------------------------------------------------------------

void ConductedRun::dwellTick() {
    forms::Timer* dwell = w_.timer(QStringLiteral("TimerDwell"));
    if (dwell) dwell->setEnabled(false);
    if (phase() == RunPhase::CwHold) {
        cwHoldTick();
        return;
    }
    if (phase() != RunPhase::Dwelling) return;  // no step of a run to end
    if (auto* level = w_.find(QStringLiteral("lbCurrLevel"))) level->setBackColor(vbWhite);
    if (isSet(store().PauseRequest)) {
        setPause();
        return;
    }
    setPhase(RunPhase::Stepping);
    setEnabled(w_, QStringLiteral("TimerContinue"), true);
}

// A CW hold sends nothing while it holds, so a door opened during it would leave the test running on
// with no field: the interlock is asked at each dwell tick, and an open one pauses the hold (RF off,
// the operator told once). The continue takes the hold up again on its frequency.
void ConductedRun::cwHoldTick() {
    if (!runcore::cwHoldGoesOn(ctx_, *this) || phase() != RunPhase::CwHold) return;
    setEnabled(w_, QStringLiteral("TimerDwell"), true);
}

// ---- the next step ---------------------------------------------------------------------------------------------

void ConductedRun::continueTick() {
    setEnabled(w_, QStringLiteral("TimerContinue"), false);
    if (phase() != RunPhase::Stepping) return;
    GlobalStore& g = store();
    model::TestSettings& s = g.CondSettings;
    const runcore::RunContext::StepMark endings = ctx_.mark();
    DoEventsOnce();
    if (ctx_.runEnded(endings) || phase() != RunPhase::Stepping) return;
    const bool calibrating = g.CondCalibrating != 0;
    const float finished = g.CurLevel;
    finishedLevel_ = finished;
    // 2. a test step: its point, the next level, a break point
    if (!calibrating) {
        if (!isSet(g.CurrentProbeRun) && !ShowFwdRevReadouts(g.CurFreq, finished)) {
            if (!ctx_.runEnded(endings)) pauseForUnreadableMeter();
            return;
        }
        if (ctx_.runEnded(endings)) return;
        g.TableLevel = tableLevelAt(g.TableIndex);
        g.CurLevel = g.TableLevel;
        if (isSet(g.CurrentProbeRun))
            g.CurLevel = ApplyCPMode(g.CondDisplay.CPMode, g.CondDisplay.CPModeStep, g.TableLevel, finished);
        ++g.TableIndex;
        breakPoint(false);
        if (ctx_.runEnded(endings)) return;
        if (g.CurFreq < s.StopFreq && runcore::ended(driverlink::CondSetLevel(g.CurLevel))) return;
        if (ctx_.runEnded(endings)) return;
        if (runcore::interlockReported(ctx_) && isTableLevelRun()) {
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
            driverlink::CondReadPowerMeter(false);
            if (ctx_.runEnded(endings)) return;
            first = captionNumber(QStringLiteral("lbFwdMeas"), QStringLiteral(" dBm"));
            if (g.CalMeterKind == 2) second = captionNumber(QStringLiteral("lbRevMeas"), QStringLiteral(" dBm"));
        }
        CondPlotMeasuredPoint(g.NextFreq, finished, first, second);
    } else if (isSet(g.CurrentProbeRun)) {
        CondStoreMeasuredLevel(finished);
    }
    // 6. a calibration's break point, tested on the advanced frequency
    if (calibrating) {
        breakPoint(true);
        if (ctx_.runEnded(endings)) return;
    }
    // 7. the last step stands on the stop
    if (g.CurFreq > s.StopFreq) g.CurFreq = s.StopFreq;
    // 8. - 9.
    if (g.NextFreq < s.StopFreq) {
        if (!isSet(g.CurrentProbeRun) && runcore::ended(driverlink::Condsetmodul(0))) return;
        if (ctx_.runEnded(endings)) return;
        const float f = s.CWOn ? s.CWFreq : g.CurFreq;
        if (runcore::ended(driverlink::CondSetFreq(f, false))) return;
        if (ctx_.runEnded(endings)) return;
        if (!isTableLevelRun()) model::ResetLevelWindow();  // the settle rule looks at this step's levels only
        ctx_.followSend(isTableLevelRun());                 // the frequency send armed the dwell or the levelling
        return;
    }
    endOfSweep(isSet(g.CurrentProbeRun));
}

// The level of the next step found the interlock open: the step just ended had no field for some of
// its dwell (or all of it), so its point is taken back and the run pauses at once, RF off, on its
// frequency; the continue tests the step again (runcore::replayAtContinue) before the sweep moves on.
void ConductedRun::retakeStepAfterInterlock(float finished) {
    GlobalStore& g = store();
    std::vector<model::TracePoint>& points = model::theTrace().Points;
    if (!points.empty() && !points.back().isBreak() && points.back().GenFreq == g.CurFreq) points.pop_back();
    g.CurLevel = finished;
    --g.TableIndex;
    runcore::pauseStepForInterlock(ctx_, *this);
}

void ConductedRun::repeatStep() {
    setEnabled(w_, QStringLiteral("TimerContinue"), false);
    GlobalStore& g = store();
    setPhase(RunPhase::Stepping);
    if (runcore::ended(driverlink::CondSetLevel(g.CurLevel))) return;
    if (runcore::ended(driverlink::CondSetFreq(g.CurFreq, false))) return;
    if (!isTableLevelRun()) model::ResetLevelWindow();  // the settle rule looks at this step's levels only
    ctx_.followSend(isTableLevelRun());                 // the frequency send armed the dwell or the levelling
}

void ConductedRun::breakPoint(bool calibrating) {
    GlobalStore& g = store();
    const model::TestSettings& s = g.CondSettings;
    qint16& index = ctx_.breakIndex;
    const float predicted = calibrating ? g.CurFreq : model::predictedPercentFreq(g.CurFreq, s.StepPercent);
    if (!model::breakPointReached(s, index, predicted)) return;
    // the break point's last act: its callers look at the run's end right after it
    (void)runcore::stopAtBreakPoint(ctx_, calibrating ? std::function<float()>(driverlink::CondStartLevel) : nullptr);
}

void ConductedRun::endOfSweep(bool currentProbeRun) {
    GlobalStore& g = store();
    model::TestSettings& s = g.CondSettings;
    if (g.CondCalibrating != 0) {
        CondNextPosition();
        return;
    }
    auto nextRow = [this, &g, &s] {
        if (!s.MultiScan || state_.CondScanRow >= model::scanRowsInUse(s)) return false;
        CondSelectScanParams(0);
        if (state_.CondScanRow != 0) {
            model::AddTraceBreak(model::theTrace());
            charts::ClearTraces();
        }
        CondStartSweep();
        return true;
    };
    if (nextRow()) return;
    auto askSave = [this] {
        if (MsgBox(QStringLiteral("Would you like to save this sweep?"), vbYesNo, QStringLiteral("Conducted")) == vbYes)
            if (charts::WindowChart* chart = charts::WindowChart::of(w_)) chart->SaveSweepFile();
    };
    if (currentProbeRun) {
        CondEndRun();
        g.CurrentProbeRun = kFalse;
        g.FirstSweepDone = kTrue;
        askSave();
        AskSecondSweep();
        return;
    }
    CondEndRun();
    askSave();
    shell::LogUi()->EndTestLog(&w_);
    msgBoxTitled(QStringLiteral("Test Finished"), vbInformation, g.RunMsgTitle);
    if (g.TestMethod == 1 || g.TestMethod == 3) {
        calls_.ShowMainPanel(2);
        calls_.SetPosGridsTable(0);
        calls_.FillMakeTableGrid(1500);
    }
}

// ---- multi-scan rows -----------------------------------------------------------------------------------------

void ConductedRun::CondSelectScanParams(int mode) {
    model::TestSettings& s = store().CondSettings;
    CondRunState& r = state_;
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
            store().NewScanRow = kTrue;
            ++r.CondScanRow;
            break;
    }
}

// ---- a calibration's point ---------------------------------------------------------------------------------------

void ConductedRun::CondPlotMeasuredPoint(float freq, float level, float first, float second) {
    GlobalStore& g = store();
    const int p = g.PointIndex - 1;
    const int n = g.CondCalibrating;
    if (p < 0 || p >= model::TablePoints || n < 1 || n > model::CalPositionsMax) return;
    const auto i = std::size_t(p);
    model::CalBlocks& r = g.CondCalVectorData.Readings;
    const bool one = g.CalMeterKind == 1 || g.CalMeterKind == 2, two = g.CalMeterKind == 2;
    r[std::size_t(n - 1)][i] = model::tenthsOf(level);
    if (one) r[14][i] = model::tenthsOf(first);
    if (two) r[15][i] = model::tenthsOf(second);
    g.LastPointIndex = qint16(p);
    instrdialogs::SetGridCell(w_.grid(QStringLiteral("gridMakeTable"), 0), g.MeasuredValue, n, p + 1);
    runcore::RecordedPoint point{freq, level};
    if (one) point.forward = first;
    if (two) point.reverse = second;
    point.monitor = g.MeasuredValue;
    runcore::PointRecording how;
    how.chart = runcore::PointChart::LevelVoltagePowers;
    how.powers = g.CalMeterKind;
    how.units = {QString(), QString(), QStringLiteral("V")};
    runcore::recordPoint(ctx_, point, how);
    if (freq >= g.CondSettings.StopFreq)
        for (int trace : {1, 2, 3}) charts::ClearTrace(trace);
}

// ---- a level with its range check ----------------------------------------------------------------------------------

void ConductedRun::SetNextLevel(float level) {
    GlobalStore& g = store();
    const model::TestSettings& s = g.CondSettings;
    if (level >= s.GenMinLevel && level <= s.GenMaxLevel) {
        runcore::lastCommand(driverlink::CondSetLevel(level));
        return;
    }
    const runcore::RunContext::StepMark endings = ctx_.mark();
    if (runcore::ended(driverlink::CondRFOFF())) return;
    const int answer = msgBoxTitled(
        link().withReadings(QStringLiteral("Next level ") + vb::StrSingle(level) + QStringLiteral(" dBm.") +
                            QStringLiteral("\r\n") + QStringLiteral("Level out of RANGE")),
        vbAbortRetryIgnore | vbExclamation, g.RunMsgTitle);
    if (ctx_.runEnded(endings)) return;
    if (answer == vbAbort) {
        CondEndRun();
        return;
    }
    if (answer == vbRetry) {
        if (runcore::ended(driverlink::CondSetLevel(driverlink::CondStartLevel()))) return;
        if (runcore::ended(driverlink::CondRFON())) return;
        if (auto* probe = w_.timer(QStringLiteral("TimerProbe"))) probe->setInterval(1500);
        return;
    }
    // Ignore: the step is dwelt at the bound it went past, and that is the level it records
    g.CurLevel = level > s.GenMaxLevel ? s.GenMaxLevel : s.GenMinLevel;
    if (runcore::ended(driverlink::CondSetLevel(g.CurLevel))) return;
    if (runcore::ended(driverlink::CondRFON())) return;
    g.OvershootCount = 0;
    setEnabled(w_, QStringLiteral("TimerProbe"), false);
    if (ctx_.runEnded(endings) || isSet(g.TestPaused)) return;
    setPhase(RunPhase::Dwelling);
    setEnabled(w_, QStringLiteral("TimerDwell"), true);
}

// ---- the end of a run ---------------------------------------------------------------------------------------------

void ConductedRun::CondEndRun() {
    if (ending_) return;
    ending_ = true;
    setPhase(RunPhase::Ending);
    ctx_.replayStep = false;
    GlobalStore& g = store();
    // 1. - 2.
    driverlink::LockFormControls(w_, true, g.KeepEnabledNames);
    if (g.TestMethod == 0 || g.TestMethod == 4) {
        setEnabled(w_, QStringLiteral("cmdLimitsSetup"), false);
        calls_.setDWell2StepEnabled(false);
    }
    // 3. - 4.
    charts::ClearTraces();
    runcore::goesOn(runcore::fieldOffFirst(ctx_));  // a failure's end finds this one under way
    shell::takeBackReportHeader();                  // a test that never switched RF on leaves no report
    for (const char* timer : {"TimerProbe", "TimerDwell", "TimerFieldMeter", "TimerContinue"})
        setEnabled(w_, QLatin1String(timer), false);
    // 5. - 7.
    if (!isSet(g.MakingTable)) CondSelectScanParams(100);
    g.TestStartTimeSaved = g.TestStartTime;
    g.TestStartTime = shell::elapsedSinceStart(g.TestStartTime);
    g.CondCalibrating = 0;
    // 8. - 9.
    SetStatus(isSet(g.CurrentProbeRun) ? QStringLiteral("Restarting TEST") : QStringLiteral("   End Of TEST"));
    setCaption(w_, QStringLiteral("cmdExec"), QStringLiteral("Start Test"));
    setCaption(w_, QStringLiteral("cmdMakeExec"), QStringLiteral("Start Cal"));
    if (isSet(g.MakingTable)) SetStatus(QStringLiteral("End Of Calibration"));
    // 10. - 11.
    if (auto* monitor = w_.find(QStringLiteral("lbMonitorMeas"))) monitor->setBackColor(vbWhite);
    g.MakingTable = kFalse;
    g.MakeTableStart = kFalse;
    EnableSetupPanels(true);
    setCaption(w_, QStringLiteral("cmdPause"), QStringLiteral("Pause"));
    setCaption(w_, QStringLiteral("cmdMakePause"), QStringLiteral("Pause"));
    setEnabled(w_, QStringLiteral("cmdPause"), false);
    setEnabled(w_, QStringLiteral("cmdCW"), true);
    // 12. - 13.
    CondShowScanParameters(w_, state_.CondScanRow);
    g.CurrentProbeRun = kFalse;
    setEnabled(w_, QStringLiteral("TimerLoggin"), false);
    g.MultiScanRunning = kFalse;
    g.MeasureActive = kFalse;
    g.FirstSweepDone = kFalse;
    g.TestPaused = kFalse;
    g.PauseRequest = kFalse;
    state_.CondTestRunning = false;
    // the modulation a calibration put aside comes back
    if (state_.HeldModIndex >= 0) {
        g.CondSettings.ModIndex = state_.HeldModIndex;
        state_.HeldModIndex = -1;
        CondShowScanParameters(w_, state_.CondScanRow);
    }
    setPhase(RunPhase::Idle);
    ending_ = false;
}

}  // namespace tarvo::conducted
