// The way into an automotive run: the START/Abort button, the checks of each test method's
// instruments, of the limit and of the level table, the test-information dialog and its two
// call-backs, EseguiScansione with the trace limits of each method, and StartScan with the generator
// link and the dispatch to the bulk-current-injection sweep or the stripline run.
#include "automotive/panel/autopanel.h"
#include "automotive/run/autorun.h"
#include "charts/graphlib.h"
#include "charts/windowchart.h"
#include "driverlink/procedures.h"
#include "driverlink/storesettings.h"
#include "model/levelling.h"
#include "model/leveltables.h"
#include "model/numtext.h"
#include "model/textfiles.h"
#include "model/tracefile.h"
#include "platform/files/vbnum.h"
#include "platform/forms/clock.h"
#include "platform/forms/controls.h"
#include "platform/forms/dialogs.h"
#include "runcore/runcontrols.h"
#include "shell/infodialog.h"
#include "shell/progresswindow.h"

#include <QTime>

#include <algorithm>

namespace tarvo::automotive {

using namespace driverlink;

namespace {

QString trimmedName(const files::FixedText& text) {
    QString name = text.value();
    name.remove(QChar(0));
    return name.trimmed();
}

}  // namespace

void AutoRun::SetStatus(const QString& text) { link_.setStatus(text); }

void AutoRun::ShowFreqSpin(bool shown) { runcore::showFreqSpin(*w_, shown); }

void AutoRun::ShowLevelSpin(bool shown) { runcore::showLevelSpin(*w_, shown); }

void AutoRun::InitRunControlsList() { store().KeepEnabledNames = automotiveRunControls(); }

// ---- the button ---------------------------------------------------------------------------------------

void AutoRun::cmdExecClick() {
    GlobalStore& g = store();
    g.CursorOnTracePoint = kFalse;
    if (ctx_.isOn()) {
        // Abort: the run pauses (RF off), then the operator confirms.
        g.AbortRequest = kTrue;
        // a run paused already stays paused (setPause would continue it while the question is asked)
        const bool pausedHere = !ctx_.isPaused();
        if (pausedHere) setPause();
        // a run the pause's or the RF off's commands ended is over already: nothing left to confirm
        if (runcore::ended(AutoRFOFF()) || ctx_.runEnded()) {
            g.AbortRequest = kFalse;
            return;
        }
        if (MsgBox(QStringLiteral("Sure you want \r   to FINISH?"), vbOKCancel | vbQuestion, DefaultMsgTitle) == vbOK) {
            ShowFreqSpin(false);
            ShowLevelSpin(false);
            if (ctx_.isOn()) AutoEndRun();
            return;
        }
        g.AbortRequest = kFalse;
        if (!pausedHere) return;
        if (ctx_.isOn()) setPause();
        ShowFreqSpin(false);
        ShowLevelSpin(false);
        w_->check(QStringLiteral("cmdRF"))->setEnabled(false);
        w_->check(QStringLiteral("cmdMod"))->setEnabled(false);
        ShowRFState();
        ShowModState();
        return;
    }
    // ---- START
    model::TestSettings& s = g.AutoSettings;
    const model::TestMethod method = g.testMethod();
    g.AbortRequest = kFalse;
    // A START refused earlier leaves no closed loop behind (the next method may replay a table).
    if (!calibrating()) g.CurrentProbeRun = kFalse;
    auto* limitBox = w_->textBox(QStringLiteral("tbLimit"));
    if (isSet(s.MultiScan)) limitBox->setText(trimmedName(g.AutoDisplay.MsLimitFile[0]));
    if (limitBox->text().trimmed().isEmpty() && method != model::TestMethod::Stripline &&
        method != model::TestMethod::MakeStriplineTable) {
        MsgBox(QStringLiteral("The limit is not selected."), vbExclamation, DefaultMsgTitle);
        return;
    }
    // A level table is a grid in percent that a test replays point after point: stepped in MHz, each
    // step would be played at another frequency's level (a single-scan CW test does not step).
    const bool replaysTable = method == model::TestMethod::Bci || method == model::TestMethod::BciClosedLoop ||
                              method == model::TestMethod::Stripline;
    if (replaysTable && s.StepInPercent == 0 && (!isSet(s.CWOn) || isSet(s.MultiScan))) {
        MsgBox(QStringLiteral("Test needs the frequency step in %"), vbExclamation, DefaultMsgTitle);
        return;
    }
    if (method == model::TestMethod::BciClosedLoop && !calibrating()) {
        g.BciTestValues.assign(1, BciTestValue{});
        const model::InstrumentPtr& probe = model::instruments().SelCurrentProbe;
        if (!probe) {
            MsgBox(QStringLiteral("No Current probe selected"), vbOKOnly);
            return;
        }
        if (!model::LoadCurrentProbe(probe->FileName, g.ProbeData)) return;
        g.CurrentProbeRun = kTrue;
        st_.TableCorrected = kFalse;
    }
    if (method == model::TestMethod::Stripline) g.StripTestValues.assign(1, StripTestValue{});
    if (s.ModIndex == 0 && (method == model::TestMethod::Bci || method == model::TestMethod::Stripline ||
                            (method == model::TestMethod::BciClosedLoop && !calibrating()))) {
        if (MsgBox(QStringLiteral("Warning, the modulation is off.\r             Continue?"), vbYesNo | vbExclamation,
                   DefaultMsgTitle) != vbYes) {
            g.CurrentProbeRun = kFalse;
            return;
        }
        w_->combo(QStringLiteral("cbModName"))->setListIndex(s.ModIndex);
    }
    if (auto* monitor = w_->label(QStringLiteral("lbMonitorMeas")); monitor && !monitor->visible())
        UpdateMonitorReadout(*w_, method);
    InitRunControlsList();
    charts::HideLinMarkers(*w_);
    charts::HideLogMarkers(*w_);
    if (auto* c = chart()) c->ShowView(0);
    calls_.SaveDefaultSettings();
    if (!isSet(g.MakingTable)) {
        redrawChart();
    }
    w_->button(QStringLiteral("cmdMeasures"))->setEnabled(false);
    w_->timer(QStringLiteral("TimerFieldMeter"))->setEnabled(false);
    g.TestStartTime = float(QTime::currentTime().msecsSinceStartOfDay()) / 1000.0f;
    beginRunClock();
    w_->unsetCursor();
    if (isSet(g.MakingTable)) {
        EseguiScansione();
        return;
    }
    auto refuse = [&g] { g.CurrentProbeRun = kFalse; };
    if (!CheckInstrumentsSelected(*w_, method) || !CheckInstrumentsRange(method)) {
        refuse();
        return;
    }

    // The level table.
    const bool needsTable = isSet(s.StandardMode) && !isSet(s.MultiScan);
    const QString table = trimmedName(s.TableName);
    if (needsTable && (table.isEmpty() || table.toUpper() == QLatin1String("NONE"))) {
        MsgBox(QStringLiteral("No Calibration Table selected, please select it before to continue."), vbOKOnly);
        calls_.loadTableFile(true);  // goes on to the test-information dialog itself
        return;
    }
    if (isSet(s.MultiScan)) {
        redrawChart();
    } else {
        const int answer = MsgBox(QStringLiteral("Selected Calibration Table is \"") + table +
                                      QStringLiteral("\", would you like to change it?"),
                                  vbYesNo);
        if (answer == vbYes) {
            calls_.loadTableFile(true);
            return;
        }
        if (!calls_.loadTableFile(false)) {
            refuse();
            return;
        }
    }
    ShowBreakPoints(*w_);
    AutoShowScanParameters(*w_);
    shell::InfoDialog* info = shell::InfoUi();
    info->InitInfo(w_, model::App::Automotive);
    info->showForm(false);
}

void AutoRun::cmdExecGotFocus() {
    GlobalStore& g = store();
    if (isSet(g.MakingTable) && isSet(g.MakeTableStart)) {
        g.MakeTableStart = kFalse;
        cmdExecClick();
    }
}

void AutoRun::AbilitaControlliAttuali() {
    if (ctx_.phase() == RunPhase::Starting) ctx_.setPhase(RunPhase::Idle);
    store().CurrentProbeRun = kFalse;
    AutoLockFormControls(true, store().KeepEnabledNames);
}

// ---- instrument ranges ----------------------------------------------------------------------------------

bool AutoRun::CheckInstrumentsRange(model::TestMethod method) {
    GlobalStore& g = store();
    model::TestSettings& s = g.AutoSettings;
    const model::InstrumentSet& set = model::instruments();
    QString report;
    // Each instrument: the range question, its data into the settings, its driver and device tests.
    struct Role {
        const model::InstrumentPtr* instrument;
        InstrumentFields fields;
    };
    std::vector<Role> roles{
        {&set.SelGenerator, {&s.GenDriver, &s.GenName, &s.GenBusType, &s.GenComPort, &s.GenBusAddr}}};
    if (method == model::TestMethod::MakeStriplineTable)
        roles.push_back(
            {&set.SelFieldMeter, {&s.MeterDriver, &s.MeterName, &s.MeterBusType, &s.MeterComPort, &s.MeterBusAddr}});
    roles.push_back({&set.SelPowerMeter, {&s.PmDriver, &s.PmName, &s.PmBusType, &s.PmComPort, &s.PmBusAddr}});
    for (const Role& r : roles) {
        const model::InstrumentPtr& inst = *r.instrument;
        if (!inst) continue;
        if (!model::CheckInstrumentRange(*inst, s)) {
            const int answer = MsgBox(inst->InstrName + QStringLiteral(" not support the frequency range selected.") +
                                          QStringLiteral("\r\n") + QStringLiteral("do you want to continue however?"),
                                      vbYesNo | vbInformation);
            if (answer == vbNo) return false;
        }
        takeInstrument(*inst, r.fields);
        const InstrumentView view = viewOf(inst.get());
        const QString problem = autom().checkChosenInstrument(&view, false);
        if (!problem.isEmpty()) report += QStringLiteral("\r\n") + problem;
    }
    if (!report.isEmpty()) {
        AutoCommunicationError(QStringLiteral("Instruments error report"),
                               report + QStringLiteral("\r\n\r\n") + QStringLiteral("Check your instruments setup.") +
                                   QStringLiteral("\r\n") + QStringLiteral("Test will be stoped now."));
        return false;
    }
    if (set.SelDevice) s.DeviceName.set(set.SelDevice->InstrName);
    if (set.SelCurrentProbe) s.CurrentProbeName.set(set.SelCurrentProbe->InstrName);
    g.RunSettings = g.AutoSettings;
    g.RunDisplay = g.AutoDisplay;
    return true;
}

// ---- the dialog's Done -------------------------------------------------------------------------------------

void AutoRun::EseguiScansione() {
    GlobalStore& g = store();
    const model::TestSettings& s = g.AutoSettings;
    const model::TestMethod method = g.testMethod();
    ctx_.setPhase(RunPhase::Starting);
    w_->tabStrip(QStringLiteral("SSTMain"))->setTab(isSet(g.MakingTable) ? 0 : 1);
    ctx_.beginSweep();

    float start = s.StartFreq, stop = s.StopFreq;
    if (isSet(s.MultiScan)) AutoMultiScanSpan(s, start, stop);
    model::RunTrace& trace = model::theTrace();
    model::BeginTrace(trace, s, g.AutoDisplay, start, stop, g.ChartUnitKind);
    auto visible = [this](const char* name) {
        const auto* c = w_->find(QLatin1String(name));
        return toFlag(c && c->visible());
    };
    g.TraceHasLevel = visible("lbCurrLevel");
    g.TraceHasForward = visible("lbFwdMeas");
    g.TraceHasReverse = visible("lbRevMeas");
    g.TraceHasMonitor = visible("lbMonitorMeas");
    if (method == model::TestMethod::Stripline || method == model::TestMethod::MakeStriplineTable) {
        trace.Header.LevelLineLimits = kTrue;
        model::AddTraceLimit(trace, s.StartFreq, s.StopFreq, s.TestLevel, s.TestLevel);
    } else if (method == model::TestMethod::BciClosedLoop || method == model::TestMethod::MakeTable) {
        trace.Header.LevelLineLimits = kFalse;
        trace.Header.LimitLogScale = g.LimitData.LogScale;
        for (const model::LimitBand& band : g.LimitData.Bands)
            if (band.StartFreq > 0)
                model::AddTraceLimit(trace, band.StartFreq, band.StopFreq, band.StartLevel, band.StopLevel);
    }
    trace.Header.AUnitFactor = g.AutoUnitFactor;
    if (method == model::TestMethod::MakeStriplineTable) {
        trace.Header.UnitKind = 1;
        g.TraceHasMonitor = kTrue;
    }
    trace.Header.TraceHasLevel = g.TraceHasLevel;
    trace.Header.TraceHasForward = g.TraceHasForward;
    trace.Header.TraceHasReverse = g.TraceHasReverse;
    trace.Header.TraceHasMonitor = g.TraceHasMonitor;

    // The start delay, counted in whole seconds (never for a calibration).
    const auto* delayOn = w_->check(QStringLiteral("chkStartDelay"));
    const qint32 seconds = runcore::startDelaySeconds(delayOn && delayOn->value() == 1,
                                                      w_->textBox(QStringLiteral("tbStartDelay"))->text());
    if (seconds > 0 && !isSet(g.MakingTable)) {
        shell::ProgressWindow* wait = shell::WaitingUi();
        wait->SetLimit(0, int(std::min<qint32>(seconds, 32767)));
        wait->showForm(false);
        wait->SetLabel(QStringLiteral("Start delay..."));
        DoEventsOnce();
        int counted = 0;
        model::CountdownWait(
            [wait, &counted] {
                if (wait) wait->SetValue(std::min(++counted, 32767));
            },
            seconds);
        shell::closeWaitingUi();
    }
    StartScan();
}

void AutoRun::StartScan() {
    GlobalStore& g = store();
    const model::TestSettings& s = g.AutoSettings;
    ctx_.setPhase(RunPhase::Starting);
    g.MeasureActive = kTrue;
    w_->label(QStringLiteral("lbCurrLevel"))->setCaption(QStringLiteral("-----"));
    AutoSelectScanParams(ScanRow::Save);
    g.GenDriverOk = toFlag(AutoLinkGenerator() != 0);
    if (isSet(g.GenDriverOk)) g.GenDriverOk = toFlag(AutoChkDev() != 0);
    if (!isSet(g.GenDriverOk)) {
        AutoEndRun();
        return;
    }
    if (isSet(s.MultiScan)) {
        g.MultiScanRunning = kTrue;
        AutoSelectScanParams(ScanRow::Load);
    }
    ctx_.breakIndex = 0;
    if (g.testMethod() == model::TestMethod::Stripline || g.testMethod() == model::TestMethod::MakeStriplineTable)
        StartTest();
    else
        AutoStartSweep();
}

}  // namespace tarvo::automotive
