// The conducted run on its window: the handlers of the run controls and timers, the window's public
// methods of the run, and the run hooks of the driver link.
#include "conducted/run/conductedrun.h"
#include "runcore/interlock.h"
#include "runcore/runend.h"

#include "charts/readoutframes.h"
#include "charts/windowchart.h"
#include "conducted/panel/condpanel.h"
#include "driverlink/procedures.h"
#include "driverlink/windowadapter.h"
#include "model/levelling.h"
#include "shell/eventlog.h"
#include "store/store.h"
#include "windows/breakpointrows.h"

namespace tarvo::conducted {

ConductedRun::ConductedRun(Form& window, CondWindowCalls& calls)
    : w_(window), calls_(calls), ctx_(window, model::App::Conducted) {}

void ConductedRun::attach() {
    attachHandlers();
    registerMethods();
}

driverlink::DriverLink& ConductedRun::link() const { return driverlink::cond(); }

void ConductedRun::attachHandlers() {
    w_.onClick("cmdExec", [this] { execClick(); });
    w_.onGotFocus("cmdExec", [this](int) { execGotFocus(); });
    w_.onClick("cmdPause", [this] { pauseClick(); });
    w_.onClick("cmdMakePause", [this] { makePauseClick(); });
    w_.onClick("cmdMakeExec", [this] { makeExecClick(); });
    w_.onClick("cmdMakeFile", [this] { makeFileClick(); });
    w_.onClick("cmdMeasures", [this] { measuresClick(); });
    w_.onClick("cmdRF", [this] { rfClick(); });
    w_.onClick("cmdMod", [this] { modClick(); });
    w_.onClick("cmdFreqSpinUp", [this] { freqSpin(1); });
    w_.onClick("cmdFreqSpinDw", [this] { freqSpin(-1); });
    w_.onClick("cmdLevelSpinUp", [this] { levelSpin(1); });
    w_.onClick("cmdLevelSpinDw", [this] { levelSpin(-1); });
    w_.onTimer("TimerDwell", [this] { dwellTick(); });
    w_.onTimer("TimerContinue", [this] { continueTick(); });
    w_.onTimer("TimerProbe", [this] { probeTick(); });
    w_.onTimer("TimerLoggin", [] {});  // its Enabled state is the logging flag
}

void ConductedRun::registerMethods() {
    auto method = [this](const char* name, std::function<void()> fn) {
        w_.registerMethod(QLatin1String(name), [fn](const QVariantList&) {
            fn();
            return QVariant();
        });
    };
    method("EseguiScansione", [this] { EseguiScansione(); });
    method("AbilitaControlliAttuali", [this] { AbilitaControlliAttuali(); });
    method("setPause", [this] { setPause(); });
    method("AbortTest", [this] { AbortTest(); });
    w_.registerMethod(QStringLiteral("SetStatus"), [this](const QVariantList& a) {
        SetStatus(a.isEmpty() ? QString() : a.first().toString());
        return QVariant();
    });
}

void ConductedRun::SetStatus(const QString& text) {
    for (int i : {0, 1})
        if (auto* l = w_.label(QStringLiteral("lbStatus"), i)) l->setCaption(text);
}

void ConductedRun::AbortTest() { w_.runClick(QStringLiteral("cmdExec")); }

void ConductedRun::SetUpTable() { conducted::SetUpTable(w_); }

void ConductedRun::ShowFreqSpin(bool show) { runcore::showFreqSpin(w_, show); }
void ConductedRun::ShowLevelSpin(bool show) { runcore::showLevelSpin(w_, show); }

void ConductedRun::showChartForSweep() {
    calls_.ShowMainPanel(1);
    if (charts::WindowChart* chart = charts::WindowChart::of(w_)) {
        chart->SetGraphYScale();
        chart->ChangeFrequency();
    }
    windows::ShowBreakPoints(w_, store().CondSettings);
}

void ConductedRun::disableManualControls() {
    ShowFreqSpin(false);
    ShowLevelSpin(false);
    for (const char* name : {"cmdRF", "cmdMod", "cmdMeasures", "TimerFieldMeter"})
        if (auto* c = w_.find(QLatin1String(name))) c->setEnabled(false);
    runcore::ShowRFState(w_);
    runcore::ShowModState(w_);
}

// ---- run hooks -------------------------------------------------------------------------------------------

bool ConductedRun::isRunOn() const { return ctx_.isOn(); }

bool ConductedRun::isTableLevelRun() const {
    return model::CondIsTableLevelRun(store().CondCalibrating != 0, isSet(store().CurrentProbeRun));
}

void ConductedRun::unlockControls() { driverlink::LockFormControls(w_, true, store().KeepEnabledNames); }

void ConductedRun::setDWell2StepEnabled(bool on) { calls_.setDWell2StepEnabled(on); }

void ConductedRun::showReverseFrame(bool shown) { charts::ShowReverseFrame(w_, store().CondDisplay, shown); }

void ConductedRun::abortForExit() {
    if (!isRunOn()) return;
    GlobalStore& g = store();
    if (phase() == RunPhase::MakingTable) {
        // the run has ended already; a saturation test stops at its next point, RF off
        g.SatTestRunning = kFalse;
        return;
    }
    // A window or program that goes ends its run as Abort does: a calibration keeps what it measured
    // in a table of its own.
    g.AbortRequest = kTrue;
    const bool calibrating = isSet(g.MakingTable) && g.testMethod() == model::TestMethod::MakeTable;
    // before the table of the points so far and its report; a failure has ended the run already
    const bool failed = runcore::ended(runcore::fieldOffFirst(ctx_));
    if (calibrating) makeAbortedTable();
    if (!failed) CondEndRun();
    if (calibrating) rememberMadeTable();
}

// ---- pause ------------------------------------------------------------------------------------------------

runcore::PauseRules ConductedRun::pauseRules() {
    runcore::PauseRules r;
    r.link = &link();
    r.rfOffInEveryPause = false;
    r.measureWhilePaused = true;
    r.rfOnRightAfterClear = true;
    r.setStatus = [this](const QString& text) { SetStatus(text); };
    r.prepareEventLog = [this] { shell::LogUi()->InitLogginCond(&w_, QString()); };
    r.showEventLog = [] { shell::LogUi()->showForm(); };
    r.resumeAfterStates = [] {
        // the continue's last command: continueRun looks at the run's end right after this
        if (isSet(store().SecondSweep)) runcore::lastCommand(driverlink::Condsetmodul(store().CondSettings.ModIndex));
    };
    return r;
}

void ConductedRun::setPause() {
    if (phase() == RunPhase::Idle || phase() == RunPhase::Ending || phase() == RunPhase::MakingTable) return;
    if (!ctx_.isPaused()) {
        ctx_.pausedFrom = phase();
        runcore::pauseRun(ctx_, pauseRules());
        if (phase() != RunPhase::Idle && phase() != RunPhase::Ending) setPhase(RunPhase::Paused);
        // a CW hold has one frequency: no frequency steps (a CW row has no range to step in)
        if (ctx_.pausedFrom == RunPhase::CwHold) runcore::showFreqSpin(w_, false);
        return;
    }
    if (!runcore::continueRun(ctx_, pauseRules())) {
        runcore::offerContinueOnPauseButton(ctx_);
        return;
    }
    if (ctx_.pausedFrom == RunPhase::CwHold) {
        // a CW run goes back to its frequency, without stepping; its dwell timer asks about the interlock
        if (auto* t = w_.timer(QStringLiteral("TimerContinue"))) t->setEnabled(false);
        setPhase(RunPhase::CwHold);
        ctx_.arm(runcore::StepTimer::Dwell);
        return;
    }
    if (runcore::replayAtContinue(ctx_)) {
        repeatStep();
        return;
    }
    setPhase(RunPhase::Stepping);
}

}  // namespace tarvo::conducted
