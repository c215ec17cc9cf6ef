// The automotive run-time controls: the pause request (button and space bar) and setPause, which
// pauses with RF off and continues with the table level of the frequency in force; the RF and MOD
// buttons, the manual reading, the manual frequency and level steps, the CW button and the
// break-point entries.
#include "platform/forms/controls.h"
#include "automotive/panel/autopanel.h"
#include "automotive/run/autorun.h"
#include "automotive/run/levelrules.h"
#include "driverlink/driverlink.h"
#include "model/leveltables.h"
#include "model/numtext.h"
#include "model/runsteps.h"
#include "platform/files/vbnum.h"
#include "platform/forms/clock.h"
#include "platform/forms/dialogs.h"
#include "runcore/interlock.h"
#include "runcore/runcontrols.h"
#include "shell/eventlog.h"
#include "shell/progresswindow.h"

namespace tarvo::automotive {

using namespace driverlink;

namespace {

const QString kBlanks20 = QString(20, QLatin1Char(' '));

void enableTimer(Form& w, const char* name, bool on) {
    if (auto* t = w.timer(QLatin1String(name))) t->setEnabled(on);
}

}  // namespace

// ---- pause ---------------------------------------------------------------------------------------------

void AutoRun::cmdPauseClick() { runcore::pressPause(ctx_, *this); }

void AutoRun::spaceBar() {
    if (!isSet(ctx_.store().MeasureActive)) return;
    shell::ProgressWindow* notice = shell::WaitingUi();
    notice->showForm(false);
    notice->SetLabel(QStringLiteral("Pause is incoming....."));
    if (auto* pause = w_->button(QStringLiteral("cmdPause")); pause && pause->enabled()) pause->setFocus();
    ctx_.store().PauseRequest = kTrue;
}

void AutoRun::setPause() {
    Form& w = *w_;
    runcore::PauseRules rules;
    rules.link = &ctx_.link();
    rules.rfOffInEveryPause = true;     // also while the abort question is asked, and in a calibration
    rules.measureWhilePaused = false;   // no manual reading in an automotive pause
    rules.rfOnRightAfterClear = false;  // the table level of the frequency in force goes first
    rules.continueStatus = QStringLiteral("R U N    (continue) ") + kBlanks20;
    rules.setStatus = [this](const QString& text) { SetStatus(text); };
    rules.beforePause = [&w] {
        shell::closeWaitingUi();  // the space bar's notice
        // no step of the run goes on while the pause switches RF off: a levelling tick would read no
        // current and raise the level, and a step already taken must not run while the run is paused
        for (const char* timer : {"TimerContinue", "TimerDwell", "TimerProbe"}) enableTimer(w, timer, false);
    };
    rules.prepareEventLog = [&w] { shell::LogUi()->InitLogginAuto(&w, QString()); };
    rules.showEventLog = [] { shell::LogUi()->showForm(false); };
    rules.resumeBeforeRf = [this] { resendTableLevel(); };
    const bool cw = isSet(ctx_.settings().CWOn);
    const runcore::RunContext::StepMark step = ctx_.mark();
    if (!ctx_.isPaused()) {
        const RunPhase from = ctx_.phase();
        runcore::pauseRun(ctx_, rules);
        if (ctx_.runEnded(step)) return;
        ctx_.pausedFrom = from;
        ctx_.setPhase(RunPhase::Paused);
        ctx_.notePause();
        // A CW hold has one frequency: a step would leave it (and send the sweep's start or a
        // multi-scan CW row's unset range instead). The level steps stay.
        if (cw) ShowFreqSpin(false);
        return;
    }
    const bool continued = runcore::continueRun(ctx_, rules);
    if (ctx_.runEnded(step)) return;
    if (continued) {
        ctx_.setPhase(RunPhase::Stepping);  // the continue armed the step timer
        // the step in force is played again in every case (a pause is taken before a step records)
        (void)runcore::replayAtContinue(ctx_);
        if (cw) ctx_.giveCwPausedTimeBack();
    } else {
        runcore::offerContinueOnPauseButton(ctx_);  // refused by the open interlock
    }
}

// A run that replays the table takes the table level of the frequency in force again at a continue (a
// level stepped by hand goes, a frequency stepped by hand stays).
void AutoRun::resendTableLevel() {
    GlobalStore& g = ctx_.store();
    const model::TestMethod method = g.testMethod();
    if (!isTableLevelRun() && method != model::TestMethod::Stripline) return;
    const float freq = freqInForce();  // a CW run's point, not the sweep's start
    g.TableIndex = model::AutoTableIndexOf(g.AutoTableData, freq);
    g.CurLevel = nextLevelAt(g.TableIndex);
    if (runcore::ended(ctx_.link().setFreq(freq))) return;
    // the step timer the continue arms sets the step going again: nothing of it runs before RF is on
    ctx_.arm(runcore::StepTimer::Dwell, false);
    ctx_.arm(runcore::StepTimer::Probe, false);
    if (runcore::ended(ctx_.link().setLevel(g.CurLevel))) return;
    // the stripline test's next step takes this point's level from the table again
    if (method != model::TestMethod::Stripline) ++g.TableIndex;
}

// ---- RF, MOD and the manual reading ------------------------------------------------------------------------

void AutoRun::ShowRFState() { runcore::ShowRFState(*w_); }

void AutoRun::ShowModState() { runcore::ShowModState(*w_); }

void AutoRun::cmdRFClick() {
    if (w_->check(QStringLiteral("cmdRF"))->value() == 1)
        runcore::lastCommand(ctx_.link().rfOn());
    else
        runcore::lastCommand(ctx_.link().rfOff());
}

void AutoRun::cmdModClick() {
    auto* mod = w_->check(QStringLiteral("cmdMod"));
    if (mod->value() == 1) {
        mod->setCaption(QStringLiteral("MOD ON"));
        runcore::lastCommand(ctx_.link().modOn());
    } else {
        mod->setCaption(QStringLiteral("MOD OFF"));
        runcore::lastCommand(ctx_.link().modOff());
    }
}

void AutoRun::cmdMeasuresClick() {
    GlobalStore& g = ctx_.store();
    model::TestSettings& s = ctx_.settings();
    const model::InstrumentSet& set = model::instruments();
    g.ManualMeasure = toFlag(!isSet(g.MeasureActive));
    if (!isSet(g.MeasureActive)) {
        if (!set.SelGenerator) {
            MsgBox(QStringLiteral("Generator is not selected"));
            return;
        }
        takeInstrument(*set.SelGenerator, {&s.GenDriver, &s.GenName, &s.GenBusType, &s.GenComPort, &s.GenBusAddr});
        if (!set.SelPowerMeter) {
            MsgBox(QStringLiteral("Monitor Power Meter is not selected"));
            return;
        }
        takeInstrument(*set.SelPowerMeter, {&s.PmDriver, &s.PmName, &s.PmBusType, &s.PmComPort, &s.PmBusAddr});
        g.MeasureActive = kTrue;
    }
    readPowerMeter();
    if (isSet(g.ManualMeasure)) g.MeasureActive = kFalse;
    g.RunSettings = s;
    g.RunDisplay = ctx_.display();
}

// ---- manual steps ------------------------------------------------------------------------------------------

void AutoRun::AutoStepFrequency(int direction) {
    GlobalStore& g = ctx_.store();
    const model::TestSettings& s = ctx_.settings();
    g.CurFreq = model::stepFrequencyByHand(g.CurFreq, direction, percentStep(), s.StepPercent, s.StepFreq, s.StartFreq,
                                           s.StopFreq);
}

void AutoRun::AutoStepLevel(int direction) {
    GlobalStore& g = ctx_.store();
    const model::TestSettings& s = ctx_.settings();
    g.CurLevel = model::stepLevelByHand(g.CurLevel, direction, s.GenMinLevel, s.GenMaxLevel);
}

// ---- CW and break points -------------------------------------------------------------------------------------

void AutoRun::cmdCWClick() {
    model::TestSettings& s = ctx_.settings();
    s.CWOn = qint16(~s.CWOn);
    w_->check(QStringLiteral("cmdCW"))->setCaption(s.CWOn != 0 ? QStringLiteral("CW ON") : QStringLiteral("CW OFF"));
    calls_.leaveEntry(QStringLiteral("tbCW"));
    AutoShowScanParameters(*w_);
}

}  // namespace tarvo::automotive
