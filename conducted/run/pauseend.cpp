// Pause and continue of a conducted run, and its end, which every path of the run leaves through: the
// end of a sweep (the next multi-scan row, the sweep saved, the end of the first closed-loop sweep with
// its corrected table and the second sweep), CondEndRun, and the end of a run the window's exit asks.
#include "charts/graphlib.h"
#include "charts/windowchart.h"
#include "conducted/panel/condpanel.h"
#include "conducted/run/conductedrun.h"
#include "driverlink/windowadapter.h"
#include "model/levelling.h"
#include "model/leveltables.h"
#include "model/runsteps.h"
#include "model/tracefile.h"
#include "platform/files/vbnum.h"
#include "platform/forms/units.h"
#include "runcore/interlock.h"
#include "runcore/labsettings.h"
#include "runcore/outcome.h"
#include "runcore/runend.h"
#include "runcore/runresults.h"
#include "runcore/saturationstage.h"
#include "shell/eventlog.h"
#include "store/store.h"

namespace tarvo::conducted {

// ---- pause and continue -------------------------------------------------------------------------------------

void PauseAndEnd::pauseClick() { runcore::pressPause(ctx_, run_); }

runcore::PauseRules PauseAndEnd::pauseRules() {
    runcore::PauseRules r;
    r.link = &ctx_.link();
    r.rfOffInEveryPause = false;
    r.measureWhilePaused = true;
    r.rfOnRightAfterClear = true;
    r.setStatus = [this](const QString& text) { run_.SetStatus(text); };
    r.prepareEventLog = [this] { shell::LogUi()->InitLogginCond(&w_, QString()); };
    r.showEventLog = [] { shell::LogUi()->showForm(); };
    r.resumeAfterStates = [this] {
        // the continue's last command: continueRun looks at the run's end right after this
        if (isSet(ctx_.store().SecondSweep)) runcore::lastCommand(ctx_.link().setModul(ctx_.settings().ModIndex));
    };
    return r;
}

void PauseAndEnd::setPause() {
    if (phase() == RunPhase::Idle || phase() == RunPhase::Ending) return;
    // once its sweep has ended a calibration pauses only within its saturation test
    if (phase() == RunPhase::MakingTable && !runcore::pausedWithinStage(ctx_)) return;
    if (ctx_.isPaused()) {
        continueRun();
        return;
    }
    ctx_.pausedFrom = phase();
    ctx_.notePause();
    runcore::pauseRun(ctx_, pauseRules());
    if (phase() != RunPhase::Idle && phase() != RunPhase::Ending) setPhase(RunPhase::Paused);
    // a CW hold has one frequency: no frequency steps (a CW row has no range to step in)
    if (ctx_.pausedFrom == RunPhase::CwHold) runcore::showFreqSpin(w_, false);
}

void PauseAndEnd::continueRun() {
    if (!runcore::continueRun(ctx_, pauseRules())) {
        runcore::offerContinueOnPauseButton(ctx_);
        return;
    }
    if (runcore::levelHeldPointAgain(ctx_)) return;
    if (ctx_.pausedFrom == RunPhase::CwHold) {
        // a CW run goes back to its frequency, without stepping; its dwell timer asks about the interlock
        // (a CW row is held its whole time with RF on: the paused time is given back)
        if (auto* t = w_.timer(QStringLiteral("TimerContinue"))) t->setEnabled(false);
        ctx_.giveCwPausedTimeBack();
        setPhase(RunPhase::CwHold);
        ctx_.arm(runcore::StepTimer::Dwell);
        return;
    }
    if (runcore::replayAtContinue(ctx_)) {
        run_.parts().steps.repeatStep();
        return;
    }
    setPhase(RunPhase::Stepping);
}

// ---- the end of a sweep ---------------------------------------------------------------------------------------

void PauseAndEnd::endOfSweep() {
    GlobalStore& g = ctx_.store();
    if (g.CondCalibrating != 0) {
        run_.parts().calibration.CondNextPosition();
        return;
    }
    if (startNextRow()) return;
    if (isSet(g.CurrentProbeRun)) {
        CondEndRun();
        g.CurrentProbeRun = kFalse;
        g.FirstSweepDone = kTrue;
        askSaveSweep();
        AskSecondSweep();
        // no second sweep: the test ends with its levelled sweep
        if (!isSet(g.SecondSweep)) runcore::closeTestReport(ctx_, {});
        return;
    }
    CondEndRun();
    askSaveSweep();
    runcore::closeTestReport(ctx_, {});
    MsgBox(QStringLiteral("Test Finished"), vbInformation, g.RunMsgTitle.isEmpty() ? DefaultMsgTitle : g.RunMsgTitle);
    if (g.testMethod() == model::TestMethod::ConductedProbe || g.testMethod() == model::TestMethod::BciClosedLoop) {
        calls().ShowMainPanel(2);
        calls().SetPosGridsTable(0);
        calls().FillMakeTableGrid(1500);
    }
}

// The next row of a multi-scan test, when one is left: the row before ends with RF and modulation off, then
// the next row's parameters, a break in the trace, its sweep.
bool PauseAndEnd::startNextRow() {
    const model::TestSettings& s = ctx_.settings();
    if (!s.MultiScan || state().CondScanRow >= model::scanRowsInUse(s)) return false;
    if (runcore::ended(runcore::endRowFieldOff(ctx_))) return true;
    run_.parts().steps.CondSelectScanParams(0);
    runcore::nextResultPass(ctx_, state().CondScanRow - 1);
    if (state().CondScanRow != 0) {
        model::AddTraceBreak(model::theTrace());
        charts::ClearTraces();
    }
    run_.parts().steps.CondStartSweep();
    return true;
}

void PauseAndEnd::askSaveSweep() {
    if (MsgBox(QStringLiteral("Would you like to save this sweep?"), vbYesNo, QStringLiteral("Conducted")) == vbYes)
        if (charts::WindowChart* chart = charts::WindowChart::of(w_)) chart->SaveSweepFile();
}

// ---- the corrected table and the second sweep ---------------------------------------------------------------------

void PauseAndEnd::AskSecondSweep() {
    GlobalStore& g = ctx_.store();
    model::TestSettings& s = ctx_.settings();
    QString tableShown;
    if (isSet(g.TableCorrected)) {
        QString source = s.TableName.value();
        source.remove(QChar(0));
        s.TableName.set(source);
        source = source.trimmed();
        QString name = run_.parts().calibration.askTableFileName(QString()).trimmed();
        // a cancelled dialog, or a name that cannot be a table file's, saves it beside its source
        const QString modified = source + QStringLiteral("_Modified");
        bool recovery = name.isEmpty() || !model::isSafeFileStem(name);
        if (!recovery && !run_.parts().tables.CondWriteTableReport(name, source)) recovery = true;
        if (recovery) {
            name = modified;
            run_.parts().tables.CondWriteTableReport(name, source);
            if (auto* frame = w_.frame(QStringLiteral("frTable"), 1)) frame->setCaption(name);
        }
        tableShown = name;
    }
    // a multi-scan run replayed row by row would take every row's levels from the last row's table
    if (s.MultiScan) {
        g.FirstSweepDone = kFalse;
        return;
    }
    if (MsgBox(QStringLiteral("Would you like to start the second sweep"), vbYesNo, QStringLiteral("?")) != vbYes) {
        g.FirstSweepDone = kFalse;
        return;
    }
    g.SecondSweep = kTrue;
    runcore::runTimeGoesOn(ctx_);  // the test time keeps counting from the first START
    run_.parts().start.showChartForSweep();
    run_.parts().start.InitRunControlsList();
    model::ResetTrace(model::theTrace());
    charts::HideMarkers(w_);
    if (auto* dwell = w_.timer(QStringLiteral("TimerDwell"))) dwell->setInterval(vb::CLng(s.Dwell2Step));
    if (isSet(g.TableCorrected)) shell::LogUi()->PrintTableCond(tableShown);
    // the probe stays on the line: the monitor reads the current in this sweep too, and its read-out, its
    // trace and its rows keep it
    ArrangeMeasureFrames(w_, model::TestMethod::ConductedProbe);
    auto shown = [this](const char* name) {
        const forms::Control* c = w_.find(QLatin1String(name));
        return toFlag(c && c->visible());
    };
    g.TraceHasLevel = shown("lbCurrLevel");
    g.TraceHasForward = shown("lbFwdMeas");
    g.TraceHasReverse = shown("lbRevMeas");
    g.TraceHasMonitor = shown("lbMonitorMeas");
    setPhase(RunPhase::Starting);
    run_.parts().start.StartScan();
}

// ---- the end of a run ---------------------------------------------------------------------------------------------

void PauseAndEnd::CondEndRun() {
    if (ending_) return;
    ending_ = true;
    setPhase(RunPhase::Ending);
    const runcore::TestEnd how = runcore::takeTestEnd(ctx_);
    ctx_.replayStep = false;
    GlobalStore& g = ctx_.store();
    // 1. - 2.
    driverlink::LockFormControls(w_, true, g.KeepEnabledNames);
    if (g.testMethod() == model::TestMethod::Conducted || g.testMethod() == model::TestMethod::MakeTable) {
        w_.setEnabled(QStringLiteral("cmdLimitsSetup"), false);
        calls().setDWell2StepEnabled(false);
    }
    // 3. - 4. the chart keeps the run's picture until the next start
    runcore::goesOn(runcore::fieldOffFirst(ctx_));  // a failure's end finds this one under way
    runcore::takeBackReportOfTestNeverOn(ctx_);
    runcore::clearProgressTitle(w_);
    for (const char* timer : {"TimerProbe", "TimerDwell", "TimerFieldMeter", "TimerContinue"})
        w_.setEnabled(QLatin1String(timer), false);
    // 5. - 7.
    if (!isSet(g.MakingTable)) run_.parts().steps.CondSelectScanParams(100);
    g.TestStartTimeSaved = g.TestStartTime;
    runcore::endRunTime(ctx_);
    g.CondCalibrating = 0;
    // 8. - 9.
    run_.SetStatus(isSet(g.CurrentProbeRun) ? QStringLiteral("Restarting TEST") : QStringLiteral("   End Of TEST"));
    runcore::runControlsAfterEnd(w_);
    if (isSet(g.MakingTable)) run_.SetStatus(QStringLiteral("End Of Calibration"));
    // 10. - 11.
    if (auto* monitor = w_.find(QStringLiteral("lbMonitorMeas"))) monitor->setBackColor(vbWhite);
    g.MakingTable = kFalse;
    g.MakeTableStart = kFalse;
    run_.parts().readouts.EnableSetupPanels(true);
    w_.setEnabled(QStringLiteral("cmdCW"), true);
    // 12. - 13.
    CondShowScanParameters(w_, state().CondScanRow, ctx_.isOn());
    g.CurrentProbeRun = kFalse;
    w_.setEnabled(QStringLiteral("TimerLoggin"), false);
    g.MultiScanRunning = kFalse;
    g.MeasureActive = kFalse;
    g.FirstSweepDone = kFalse;
    g.TestPaused = kFalse;
    g.PauseRequest = kFalse;
    state().CondTestRunning = false;
    // what a calibration changed for its own sweep goes, the lab's settings come back
    if (runcore::giveLabSettingsBack(ctx_)) {
        if (auto* list = w_.combo(QStringLiteral("cbModName"))) list->selectWithoutClick(ctx_.settings().ModIndex);
        CondShowScanParameters(w_, state().CondScanRow, ctx_.isOn());
    }
    // an abort or a fault ends the test here; a finished one closes its report after its question
    if (how.kind != runcore::TestEndKind::Finished) runcore::closeTestReport(ctx_, how);
    setPhase(RunPhase::Idle);
    ending_ = false;
}

// ---- the end of a run the window's exit asks ------------------------------------------------------------------

void PauseAndEnd::abortForExit() {
    if (!ctx_.isOn()) return;
    GlobalStore& g = ctx_.store();
    // the saturation test of a finished calibration stops at once (the exit takes RF off), its table made
    if (runcore::stopSaturationTestForExit(ctx_)) return;
    if (phase() == RunPhase::MakingTable || runcore::pausedWithinStage(ctx_)) {
        // the run has ended already; a saturation test stops at its next point (at once in its pause), RF off
        runcore::stopSaturationTest(ctx_);
        return;
    }
    // A window or program that goes ends its run as Abort does: a calibration keeps what it measured
    // in a table of its own.
    g.AbortRequest = kTrue;
    runcore::noteOperatorAbort(ctx_);
    const bool calibrating = isSet(g.MakingTable) && g.testMethod() == model::TestMethod::MakeTable;
    if (calibrating) runcore::keepTableForItsMaking(ctx_);
    // before the table of the points so far and its report; a failure has ended the run already
    const bool failed = runcore::ended(runcore::fieldOffFirst(ctx_));
    if (calibrating)
        run_.parts().calibration.makeAbortedTable(
            runcore::abortedTableUnasked(run_.parts().calibration.measuredAPoint()));
    if (!failed) CondEndRun();
    if (calibrating) run_.parts().calibration.rememberMadeTable();
}

}  // namespace tarvo::conducted
