// The pause and the end of an automotive run: the Pause button and setPause (the shared pause and
// continue with the automotive PauseRules: RF off in every pause, the table level of the frequency in
// force sent again before RF on), the Abort of a test, the exit's abort, and the end of every run.
#include "automotive/panel/autopanel.h"
#include "automotive/run/parts.h"
#include "charts/graphlib.h"
#include "charts/windowchart.h"
#include "model/leveltables.h"
#include "platform/forms/controls.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/units.h"
#include "runcore/interlock.h"
#include "runcore/labsettings.h"
#include "runcore/outcome.h"
#include "runcore/runcontrols.h"
#include "runcore/runend.h"
#include "shell/eventlog.h"
#include "shell/progresswindow.h"

namespace tarvo::automotive {

namespace {

const QString kBlanks20 = QString(20, QLatin1Char(' '));

}  // namespace

// ---- pause ---------------------------------------------------------------------------------------------

void PauseAndEnd::cmdPauseClick() { runcore::pressPause(ctx_, run_); }

runcore::PauseRules PauseAndEnd::pauseRules() {
    Form& w = w_;
    runcore::PauseRules rules;
    rules.link = &ctx_.link();
    rules.rfOffInEveryPause = true;     // also while the abort question is asked, and in a calibration
    rules.measureWhilePaused = false;   // no manual reading in an automotive pause
    rules.rfOnRightAfterClear = false;  // the table level of the frequency in force goes first
    rules.continueStatus = QStringLiteral("R U N    (continue) ") + kBlanks20;
    rules.setStatus = [this](const QString& text) { run_.parts().steps.SetStatus(text); };
    rules.beforePause = [] { shell::closeWaitingUi(); };  // the space bar's notice
    rules.prepareEventLog = [&w] { shell::LogUi()->InitLogginAuto(&w, QString()); };
    rules.showEventLog = [] { shell::LogUi()->showForm(false); };
    rules.resumeBeforeRf = [this] { resendTableLevel(); };
    return rules;
}

void PauseAndEnd::setPause() {
    if (ctx_.isPaused())
        resume();
    else
        pause();
}

void PauseAndEnd::pause() {
    const runcore::RunContext::StepMark step = ctx_.mark();
    const RunPhase from = ctx_.phase();
    runcore::pauseRun(ctx_, pauseRules());
    if (ctx_.runEnded(step)) return;
    ctx_.pausedFrom = from;
    ctx_.setPhase(RunPhase::Paused);
    ctx_.notePause();
    // A CW hold has one frequency: a step would leave it (and send the sweep's start or a multi-scan CW
    // row's unset range instead). The level steps stay.
    if (isSet(ctx_.settings().CWOn)) run_.parts().controls.ShowFreqSpin(false);
}

void PauseAndEnd::resume() {
    const runcore::RunContext::StepMark step = ctx_.mark();
    const bool continued = runcore::continueRun(ctx_, pauseRules());
    if (ctx_.runEnded(step)) return;
    if (!continued) {
        runcore::offerContinueOnPauseButton(ctx_);  // refused by the open interlock
        return;
    }
    if (runcore::levelHeldPointAgain(ctx_)) return;
    ctx_.setPhase(RunPhase::Stepping);  // the continue armed the step timer
    // the step in force is played again in every case (a pause is taken before a step records)
    (void)runcore::replayAtContinue(ctx_);
    if (isSet(ctx_.settings().CWOn)) ctx_.giveCwPausedTimeBack();
}

void PauseAndEnd::resendTableLevel() {
    GlobalStore& g = ctx_.store();
    const model::TestMethod method = g.testMethod();
    if (!run_.isTableLevelRun() && method != model::TestMethod::Stripline) return;
    const float freq = run_.parts().steps.freqInForce();  // a CW run's point, not the sweep's start
    g.TableIndex = model::AutoTableIndexOf(g.AutoTableData, freq);
    g.CurLevel = run_.parts().steps.nextLevelAt(g.TableIndex);
    if (runcore::ended(ctx_.link().setFreq(freq))) return;
    // the step timer the continue arms sets the step going again: nothing of it runs before RF is on
    ctx_.arm(runcore::StepTimer::Dwell, false);
    ctx_.arm(runcore::StepTimer::Probe, false);
    if (runcore::ended(ctx_.link().setLevel(g.CurLevel))) return;
    // the stripline test's next step takes this point's level from the table again
    if (method != model::TestMethod::Stripline) ++g.TableIndex;
}

// ---- Abort ---------------------------------------------------------------------------------------------------

void PauseAndEnd::abortTest() {
    // Abort: the run pauses (RF off), then the operator confirms.
    const runcore::AbortAnswer answer = runcore::askToFinish(ctx_, run_);
    ManualControls& controls = run_.parts().controls;
    if (answer == runcore::AbortAnswer::Finish) {
        controls.ShowFreqSpin(false);
        controls.ShowLevelSpin(false);
        if (ctx_.isOn()) AutoEndRun();
        return;
    }
    // declined: a run the question paused goes on; one paused before keeps its pause
    if (answer != runcore::AbortAnswer::Declined || ctx_.isPaused() || !ctx_.isOn()) return;
    controls.ShowFreqSpin(false);
    controls.ShowLevelSpin(false);
    w_.check(QStringLiteral("cmdRF"))->setEnabled(false);
    w_.check(QStringLiteral("cmdMod"))->setEnabled(false);
    controls.ShowRFState();
    controls.ShowModState();
}

void PauseAndEnd::abortForExit() {
    // As the Abort does: the run's timers stop, RF goes off (confirmed by its status; a failure takes
    // the communication-error path, which ends the run), and the run ends with the window unlocked.
    // A calibration keeps what Abort Cal keeps: the "_Aborted" table of its points and its report,
    // written once RF is off.
    ctx_.store().AbortRequest = kTrue;
    runcore::noteOperatorAbort(ctx_);
    for (runcore::StepTimer t : {runcore::StepTimer::Dwell, runcore::StepTimer::Probe, runcore::StepTimer::Continue})
        ctx_.arm(t, false);
    if (runcore::ended(ctx_.link().rfOff())) return;
    if (!ctx_.isOn()) return;
    if (run_.parts().steps.calibrating())
        run_.parts().calibration.keepAbortedTable(
            runcore::abortedTableUnasked(run_.parts().calibration.measuredAPoint()));
    AutoEndRun();
}

// ---- the end of a run ------------------------------------------------------------------------------------------

void PauseAndEnd::AutoEndRun() {
    if (ending_) return;  // the end of a run never runs inside itself
    ending_ = true;
    ctx_.setPhase(RunPhase::Ending);
    const runcore::TestEnd how = runcore::takeTestEnd(ctx_);
    GlobalStore& g = ctx_.store();
    const model::TestMethod method = g.testMethod();
    runcore::goesOn(runcore::fieldOffFirst(ctx_));
    runcore::takeBackReportOfTestNeverOn(ctx_);
    runcore::clearProgressTitle(w_);
    for (const char* t : {"TimerProbe", "TimerDwell", "TimerFieldMeter", "TimerContinue"})
        w_.setEnabled(QLatin1String(t), false);
    run_.parts().rows.AutoSelectScanParams(ScanRows::Row::Restore);
    runcore::giveLabSettingsBack(ctx_);  // a calibration's own settings go, the lab's come back (shown below)
    st_.TestStartTimeSaved = g.TestStartTime;
    runcore::endRunTime(ctx_);
    st_.AutoCalibrating = 0;
    if (ctx_.display().autoOption() == model::AutoMethodOption::Bci &&
        (method == model::TestMethod::BciClosedLoop || method == model::TestMethod::MakeTable))
        if (auto* c = run_.parts().steps.chart()) c->ApplyLimit();
    showRunEnded();
    g.MultiScanRunning = kFalse;
    g.MeasureActive = kFalse;
    g.FirstSweepDone = kFalse;
    g.TestPaused = kFalse;
    g.CurrentProbeRun = kFalse;
    ctx_.endSweep();
    g.PauseRequest = kFalse;
    ctx_.holdsCw = false;
    st_.CwPoint = -1;
    // an abort or a fault ends the test here; a finished one closes its report after its question
    if (how.kind != runcore::TestEndKind::Finished) run_.parts().reports.closeTest(how);
    ctx_.link().exitDrivers();
    ctx_.setPhase(RunPhase::Idle);
    ending_ = false;
}

// The window after a run: START and MAKE offered again, the manual controls off, the status, the lock and
// set-up panels given back, the pause buttons off, the scan panel refreshed.
void PauseAndEnd::showRunEnded() {
    GlobalStore& g = ctx_.store();
    runcore::runControlsAfterEnd(w_);
    run_.parts().steps.SetStatus(isSet(g.MakingTable) ? QStringLiteral("End Of Calibration")
                                                      : QStringLiteral("   End Of TEST"));
    g.MakingTable = kFalse;
    g.MakeTableStart = kFalse;
    run_.parts().lock.AutoLockFormControls(true, g.KeepEnabledNames);
    AutoEnableSetupPanels(w_, true);
    w_.button(QStringLiteral("cmdMakePause"))->setEnabled(false);
    w_.check(QStringLiteral("cmdCW"))->setEnabled(true);
    w_.label(QStringLiteral("lbFwdMeas"))->setForeColor(vbWhite);
    AutoShowScanParameters(w_, run_.isRunOn());
    w_.setEnabled(QStringLiteral("TimerLoggin"), false);
}

}  // namespace tarvo::automotive
