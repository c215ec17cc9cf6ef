// The automotive run-time controls: the pause request (button and space bar) and setPause, which
// pauses with RF off and continues with the table level of the frequency in force; the RF and MOD
// buttons, the manual reading, the manual frequency and level steps, the CW button and the
// break-point entries.
#include "platform/forms/controls.h"
#include "automotive/panel.h"
#include "automotive/run/autorun.h"
#include "automotive/run/levelrules.h"
#include "automotive/vurizormainui.h"
#include "driverlink/procedures.h"
#include "model/leveltables.h"
#include "model/numtext.h"
#include "platform/files/vbnum.h"
#include "platform/forms/dialogs.h"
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

void AutoRun::cmdPauseClick() { store().PauseRequest = kTrue; }

void AutoRun::spaceBar() {
    if (!isSet(store().MeasureActive)) return;
    shell::ProgressWindow* notice = shell::WaitingUi();
    notice->showForm(false);
    notice->SetLabel(QStringLiteral("Pause is incoming....."));
    if (auto* pause = w_->button(QStringLiteral("cmdPause")); pause && pause->enabled()) pause->setFocus();
    store().PauseRequest = kTrue;
}

void AutoRun::setPause() {
    if (w_->button(QStringLiteral("cmdPause"))->caption().contains(QLatin1String("Continue")))
        continueRun();
    else
        pauseRun();
}

void AutoRun::pauseRun() {
    VurizorMainUi& w = *w_;
    GlobalStore& g = store();
    shell::closeWaitingUi();  // the space bar's notice
    if (!isSet(g.MakingTable)) {
        enableTimer(w, "TimerLoggin", false);
        if (!isSet(g.AbortRequest)) {
            shell::EventLogWindow* log = shell::LogUi();
            log->InitLogginAuto(&w, QString());
            log->showForm(false);
        }
    }
    // RF goes off in every pause, also while the abort question is asked
    AutoRFOFF();
    if (!isRunOn()) return;
    g.TestPaused = kTrue;
    SetStatus(QStringLiteral("   S T O P P E D    (pause) ") + kBlanks20);
    enableTimer(w, "TimerDwell", false);
    enableTimer(w, "TimerProbe", false);
    enableTimer(w, "TimerContinue", false);
    for (const char* name : {"cmdPause", "cmdMakePause"})
        w.button(QLatin1String(name))->setCaption(QStringLiteral("Continue"));
    w.button(QStringLiteral("cmdPause"))->setEnabled(false);
    w.button(QStringLiteral("cmdExec"))->setEnabled(false);
    ShowFreqSpin(true);
    ShowLevelSpin(true);
    w.check(QStringLiteral("cmdRF"))->setEnabled(true);
    w.check(QStringLiteral("cmdMod"))->setEnabled(true);
    w.button(QStringLiteral("cmdMeasures"))->setEnabled(false);
    ShowRFState();
    ShowModState();
}

void AutoRun::continueRun() {
    VurizorMainUi& w = *w_;
    GlobalStore& g = store();
    // With the interlock open the run stays paused (the query has told the operator once).
    if (AutoCheckILok()) return;
    if (!isRunOn()) return;
    if (ended(AutoGENCLEAR())) return;
    g.TestPaused = kFalse;
    for (const char* name : {"cmdPause", "cmdMakePause"})
        w.button(QLatin1String(name))->setCaption(QStringLiteral("Pause"));
    w.button(QStringLiteral("cmdPause"))->setEnabled(true);
    w.button(QStringLiteral("cmdExec"))->setEnabled(true);
    SetStatus(QStringLiteral("R U N    (continue) ") + kBlanks20);
    ShowFreqSpin(false);
    ShowLevelSpin(false);
    w.check(QStringLiteral("cmdRF"))->setEnabled(false);
    w.check(QStringLiteral("cmdMod"))->setEnabled(false);
    // A run that replays the table takes the table level of the frequency in force again (a level
    // stepped by hand goes, a frequency stepped by hand stays).
    const qint32 method = g.TestMethod;
    if (isTableLevelRun() || method == 5) {
        g.TableIndex = model::AutoTableIndexOf(g.AutoTableData, g.CurFreq);
        g.CurLevel = nextLevelAt(g.TableIndex);
        if (ended(AutoSetFreq(g.CurFreq))) return;
        if (ended(AutoSetLevel(g.CurLevel))) return;
        // the stripline test's next step takes this point's level again from the table
        if (method != 5) ++g.TableIndex;
    }
    if (ended(AutoRFON())) return;
    ShowRFState();
    ShowModState();
    w.button(QStringLiteral("cmdMeasures"))->setEnabled(false);
    if (!isSet(g.MakingTable)) {
        if (auto* pause = w.button(QStringLiteral("cmdPause")); pause->enabled()) pause->setFocus();
        enableTimer(w, "TimerLoggin", true);
        w.label(QStringLiteral("lbMonitorMeas"))->setCaption(QStringLiteral("-----"));
    }
    enableTimer(w, "TimerFieldMeter", false);
    enableTimer(w, "TimerContinue", true);
    g.PauseRequest = kFalse;
}

// ---- RF, MOD and the manual reading ------------------------------------------------------------------------

void AutoRun::ShowRFState() {
    const bool on = autom().boxes().box(QStringLiteral("TxtRFOnOFF")).text().contains(QLatin1String("ON"));
    auto* rf = w_->check(QStringLiteral("cmdRF"));
    rf->setValue(on ? 1 : 0);
    rf->setCaption(on ? QStringLiteral("RF ON") : QStringLiteral("RF OFF"));
}

void AutoRun::ShowModState() {
    const bool on = autom().boxes().box(QStringLiteral("TxtModOnOff")).text().contains(QLatin1String("ON"));
    auto* mod = w_->check(QStringLiteral("cmdMod"));
    mod->setValue(on ? 1 : 0);
    mod->setCaption(on ? QStringLiteral("MOD ON") : QStringLiteral("MOD OFF"));
}

void AutoRun::cmdRFClick() {
    if (w_->check(QStringLiteral("cmdRF"))->value() == 1)
        AutoRFON();
    else
        AutoRFOFF();
}

void AutoRun::cmdModClick() {
    auto* mod = w_->check(QStringLiteral("cmdMod"));
    if (mod->value() == 1) {
        mod->setCaption(QStringLiteral("MOD ON"));
        AutoMODON();
    } else {
        mod->setCaption(QStringLiteral("MOD OFF"));
        AutoMODOFF();
    }
}

void AutoRun::cmdMeasuresClick() {
    GlobalStore& g = store();
    model::TestSettings& s = g.AutoSettings;
    const model::InstrumentSet& set = model::instruments();
    g.ManualMeasure = toFlag(!isSet(g.MeasureActive));
    if (!isSet(g.MeasureActive)) {
        if (!set.SelGenerator) {
            MsgBox(QStringLiteral("Generator is not selected"));
            return;
        }
        s.GenDriver.set(set.SelGenerator->FileName);
        s.GenName.set(set.SelGenerator->InstrName);
        s.GenBusType.set(set.SelGenerator->BusType);
        s.GenComPort = set.SelGenerator->ComPNum;
        s.GenBusAddr = float(set.SelGenerator->BusAddr);
        if (!set.SelPowerMeter) {
            MsgBox(QStringLiteral("Monitor Power Meter is not selected"));
            return;
        }
        s.PmDriver.set(set.SelPowerMeter->FileName);
        s.PmName.set(set.SelPowerMeter->InstrName);
        s.PmBusType.set(set.SelPowerMeter->BusType);
        s.PmComPort = set.SelPowerMeter->ComPNum;
        s.PmBusAddr = float(set.SelPowerMeter->BusAddr);
        g.MeasureActive = kTrue;
    }
    readPowerMeter();
    if (isSet(g.ManualMeasure)) g.MeasureActive = kFalse;
    g.RunSettings = g.AutoSettings;
    g.RunDisplay = g.AutoDisplay;
}

// ---- manual steps ------------------------------------------------------------------------------------------

void AutoRun::AutoStepFrequency(int direction) {
    GlobalStore& g = store();
    const model::TestSettings& s = g.AutoSettings;
    if (percentStep())
        g.CurFreq = g.CurFreq + float(direction) * g.CurFreq * s.StepPercent * 0.01f;
    else
        g.CurFreq = g.CurFreq + float(direction) * s.StepFreq;
    if (g.CurFreq > s.StopFreq)
        g.CurFreq = s.StopFreq;
    else if (g.CurFreq < s.StartFreq)
        g.CurFreq = s.StartFreq;
}

void AutoRun::AutoStepLevel(int direction) {
    GlobalStore& g = store();
    const model::TestSettings& s = g.AutoSettings;
    const float level = g.CurLevel + float(direction) * 0.1f;
    if (level >= s.GenMinLevel && level <= s.GenMaxLevel) g.CurLevel = level;
}

// ---- CW and break points -------------------------------------------------------------------------------------

void AutoRun::cmdCWClick() {
    model::TestSettings& s = store().AutoSettings;
    s.CWOn = qint16(~s.CWOn);
    w_->check(QStringLiteral("cmdCW"))->setCaption(s.CWOn != 0 ? QStringLiteral("CW ON") : QStringLiteral("CW OFF"));
    w_->leaveEntry(QStringLiteral("tbCW"));
    AutoShowScanParameters(*w_);
}

void AutoRun::breakFreqEntered(int index) {
    if (index < 0 || index > 5) return;
    const auto* box = w_->textBox(QStringLiteral("TxtStop"), index);
    if (!box) return;
    store().AutoSettings.BreakFreq[std::size_t(index)] = float(vb::Val(model::fixedDecimal(box->text())));
    ShowBreakPoints(*w_);
    AutoShowScanParameters(*w_);
}

void AutoRun::breakCommentEntered(int index) {
    if (index < 0 || index > 5) return;
    const auto* box = w_->textBox(QStringLiteral("TxtCommentStop"), index);
    if (!box) return;
    store().AutoSettings.BreakComment[std::size_t(index)].set(box->text());
    ShowBreakPoints(*w_);
}

}  // namespace tarvo::automotive
