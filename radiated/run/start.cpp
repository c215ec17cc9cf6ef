// The radiated window's entry into a run: START and Abort of cmdExec, the list of run controls, the
// questions before the test-information dialog, the scan preparation (EseguiScansione) and the
// pending calibration start.
#include "charts/graphlib.h"
#include "charts/windowchart.h"
#include "driverlink/procedures.h"
#include "driverlink/windowadapter.h"
#include "model/numtext.h"
#include "model/tracefile.h"
#include "platform/files/vbnum.h"
#include "platform/forms/form.h"
#include "platform/forms/units.h"
#include "radiated/run/radiatedrun.h"
#include "radiated/run/runrules.h"
#include "runcore/runcontrols.h"
#include "shell/infodialog.h"
#include "shell/progresswindow.h"
#include "store/store.h"

#include <QTime>

namespace tarvo::radiated {

namespace {

float timeOfDaySeconds() { return float(QTime::currentTime().msecsSinceStartOfDay() / 1000.0); }

bool isNoTable(const model::TestSettings& s) {
    const QString name = s.TableName.trimmed();
    return name.isEmpty() || name.toUpper() == QLatin1String("NONE");
}

}  // namespace

void RadRun::InitRunControlsList() { store().KeepEnabledNames = radRunControlNames(); }

void RadRun::cmdExecClick() {
    if (ctx_.isOn())
        abortRun();
    else
        startRun();
}

void RadRun::startRun() {
    GlobalStore& g = store();
    model::TestSettings& s = g.RadSettings;
    g.SweepFilePath.clear();
    g.SweepFileTitle.clear();
    g.AbortRequest = kFalse;
    setPhase(RunPhase::Starting);
    InitRunControlsList();
    driverlink::LockFormControls(w_, false, g.KeepEnabledNames);
    charts::HideLinMarkers(w_);
    charts::HideLogMarkers(w_);
    charts::ClearTraces();
    calls_.SaveDefaultSettings();
    g.TestStartTime = timeOfDaySeconds();
    if (isSet(g.MakingTable)) {
        EseguiScansione();
        return;
    }
    auto refuse = [this] {
        unlock();
        setPhase(RunPhase::Idle);
    };
    if (!instrumentsChosen()) {
        refuse();
        return;
    }
    if (s.ModIndex == 0) {
        const int answer = MsgBox(QStringLiteral("Warning, the modulation is off.") + QChar(13) +
                                      QString(13, QLatin1Char(' ')) + QStringLiteral("Continue?"),
                                  vbYesNo | vbExclamation, QStringLiteral("IEC 61000-4-3"));
        if (answer != vbYes) {
            refuse();
            RadShowScanParameters(w_);
            return;
        }
        if (auto* list = w_.combo(QStringLiteral("cbModName"))) list->setListIndex(0);
    }
    if (s.StandardMode && !s.MultiScan) {
        if (isNoTable(s)) {
            MsgBox(QStringLiteral("No Calibration Table selected, please select it before to continue."), vbOKOnly,
                   DefaultMsgTitle);
            if (!calls_.loadTableFile(true)) refuse();
            return;
        }
        const int answer = MsgBox(QStringLiteral("Selected Calibration Table is \"") + s.TableName.trimmed() +
                                      QStringLiteral("\", would you like to change it?"),
                                  vbYesNo, DefaultMsgTitle);
        if (answer == vbYes) {
            if (!calls_.loadTableFile(true)) refuse();
            return;
        }
        if (!calls_.loadTableFile(false)) {
            refuse();
            return;
        }
    }
    // A closed-loop test takes no table: it goes to the test information at once.
    shell::InfoDialog* info = shell::InfoUi();
    info->InitInfo(&w_, model::App::Radiated);
    info->showForm();
}

void RadRun::abortRun() {
    GlobalStore& g = store();
    g.AbortRequest = kTrue;
    setPause();
    runcore::goesOn(driverlink::RadRFOFF());  // the question follows either way
    const int answer = MsgBox(QStringLiteral("Sure you want ") + QChar(13) + QStringLiteral("   to FINISH?"),
                              vbOKCancel | vbQuestion, DefaultMsgTitle);
    if (answer == vbOK) {
        timer(QStringLiteral("TimerFieldMeter"), false);
        unlock();
        RadEndRun(true);
        setEnabled(QStringLiteral("cmdExec"), true);
        return;
    }
    g.AbortRequest = kFalse;
    setPause();
    manualControlsOff();
}

void RadRun::cmdExecGotFocus() {
    GlobalStore& g = store();
    if (!isSet(g.MakingTable) || !isSet(g.MakeTableStart)) return;
    g.MakeTableStart = kFalse;
    setEnabled(QStringLiteral("frSettingsMeasure"), true, 5);
    cmdExecClick();
}

bool RadRun::startDelay() {
    // chkStartDelay(0) and tbStartDelay(0) (single controls in a window that has no array of them)
    const forms::CheckBox* box = w_.check(QStringLiteral("chkStartDelay"), 0);
    if (!box) box = w_.check(QStringLiteral("chkStartDelay"));
    const QString delay = w_.textBox(QStringLiteral("tbStartDelay"), 0) ? text(QStringLiteral("tbStartDelay"), 0)
                                                                        : text(QStringLiteral("tbStartDelay"));
    const qint32 seconds = runcore::startDelaySeconds(box && box->value() == 1, delay);
    if (seconds <= 0) return false;
    shell::ProgressWindow* progress = shell::WaitingUi();
    progress->SetLimit(0, int(std::min<qint32>(seconds, 32767)));
    progress->showForm();
    progress->SetLabel(QStringLiteral("Start delay..."));
    driverlink::services().yield();
    int value = 0;
    for (qint32 i = 0; i < seconds; ++i) {
        driverlink::services().wait(1000);
        progress->SetValue(std::min(++value, 32767));
    }
    shell::closeWaitingUi();
    return true;
}

void RadRun::EseguiScansione() {
    GlobalStore& g = store();
    model::TestSettings& s = g.RadSettings;
    RadRunState& r = state_;
    setPhase(RunPhase::Starting);
    // 1. the chart
    calls_.ShowMainPanel(1);
    charts::WindowChart* chart = charts::WindowChart::of(w_);
    if (chart) chart->ChangeFrequency();
    // 2. manual controls off
    manualControlsOff();
    timer(QStringLiteral("TimerFieldMeter"), false);
    if (auto* first = w_.find(QStringLiteral("frSelMeasure"), 0)) first->setFocus();
    // 3. the copy the end of the run restores, the data log
    g.RadSettingsSaved = s;
    ctx_.beginSweep();
    r.RunDataLines = {QStringLiteral("Gen.Freq.(MHz)\tGen.Level(dBm)\tForward(dBm)\tReverse(dBm)\tE Field(Vm)"),
                      QStringLiteral("Gen.Freq.(MHz)\tGen.Level(dBm)\tForward(V/m)\tReverse(dBm)\tE Field(Vm)")};
    // 4. read-out frames
    const qint64 grey = 0xE0E0E0;
    auto frameState = [this](const char* frame, const char* label, bool on, qint64 back) {
        setEnabled(QLatin1String(frame), on);
        setEnabled(QLatin1String(label), on);
        if (back >= 0)
            if (auto* l = w_.find(QLatin1String(label))) l->setBackColor(back);
    };
    if (s.StandardMode && !isSet(g.MakingTable)) {
        s.MeterKind = 1;
        frameState("frFwd", "lbFwdMeas", false, grey);
        frameState("frMonitor", "lbMonitorMeas", false, grey);
    }
    const model::InstrumentSet& set = model::instruments();
    if (set.SelPowerMeter && s.MeterKind == 1) {
        frameState("frFwd", "lbFwdMeas", true, g.RadDisplay.TraceStyles[1].Color);
        frameState("frMonitor", "lbMonitorMeas", false, grey);
    } else if (set.SelFieldMeter && s.MeterKind == 0) {
        if (auto* dbm = w_.option(QStringLiteral("optdBm"), 0)) {
            dbm->setEnabled(false);
            dbm->setValue(false);
        }
        if (auto* vm = w_.option(QStringLiteral("optdBm"), 1)) {
            vm->setEnabled(true);
            vm->setValue(true);
        }
        if (chart) chart->setoptdBm();
        frameState("frMonitor", "lbMonitorMeas", true, -1);
        frameState("frFwd", "lbFwdMeas", false, grey);
    }
    // 5. and 6. the stored trace
    model::RunTrace& trace = model::theTrace();
    model::ClearTracePoints(trace);
    model::ClearTraceEvents(trace);
    model::ClearTraceLimits(trace);
    float first = s.StartFreq, last = s.StopFreq;
    if (s.MultiScan && chart) {
        first = chart->GetMinStartFreq();
        last = chart->GetMaxStopFreq();
    }
    const bool vm = w_.option(QStringLiteral("optdBm"), 1) && w_.option(QStringLiteral("optdBm"), 1)->value();
    const int unitKind = r.CalPosition > 0 ? 4 : (vm ? 1 : 0);
    model::BeginTrace(trace, s, g.RadDisplay, first, last, unitKind);
    if (r.CalPosition > 0) trace.Header.VMRef = g.RadDisplay.VMRef * 1.8f;
    model::SetTraceInfo(trace, -1, QString(), 0);
    model::AddTraceLimit(trace, s.StartFreq, s.StopFreq, s.TestLevel, s.TestLevel);
    auto labelOn = [this](const char* name) {
        const auto* c = w_.find(QLatin1String(name));
        return qint16(c && c->enabled() ? -1 : 0);
    };
    trace.Header.TraceHasLevel = labelOn("lbCurrLevel");
    trace.Header.TraceHasForward = r.CalPosition > 0 ? 0 : labelOn("lbFwdMeas");
    trace.Header.TraceHasReverse = r.CalPosition > 0 ? 0 : labelOn("lbRevMeas");
    trace.Header.TraceHasMonitor = labelOn("lbMonitorMeas");
    g.TraceHasLevel = trace.Header.TraceHasLevel;
    g.TraceHasForward = trace.Header.TraceHasForward;
    g.TraceHasReverse = trace.Header.TraceHasReverse;
    g.TraceHasMonitor = trace.Header.TraceHasMonitor;
    if (r.CalPosition == 0)
        if (auto* tabs = w_.tabStrip(QStringLiteral("SSTMain"))) tabs->setTab(1);
    // 7. the calibration position
    if (r.CalPosition > 0) {
        SetDots(w_, r.CalPosition - 1, s.Positions);
        setPhase(RunPhase::WaitingMove);
        const int answer = MsgBox(QStringLiteral("Move to position ") + vb::Str(r.CalPosition),
                                  vbOKCancel | vbInformation, QStringLiteral("Calibrate"));
        if (answer != vbOK) {
            unlock();
            setText(QStringLiteral("cbLimit"),
                    model::fixedDecimal(vb::FormatSingle(s.TestLevel, QStringLiteral("##0"))));
            RadEndRun(true);
            InitGridEUT(w_, s.Positions);
            return;
        }
        setPhase(RunPhase::Starting);
    }
    // 8. start delay
    startDelay();
    // 9. the scan or the first multi-scan row
    g.MeasureActive = kTrue;
    if (s.MultiScan) {
        g.MultiScanRunning = kTrue;
        if (isTableLevelRun() && !CheckMultiscanTables()) {
            // nothing was started: the run's flags and settings go back as they were, the report away
            shell::takeBackReportHeader();
            g.MeasureActive = kFalse;
            ctx_.endSweep();
            g.MultiScanRunning = kFalse;
            g.RadSettings = g.RadSettingsSaved;
            setPhase(RunPhase::Idle);
            return;
        }
        timer(QStringLiteral("TimerStart"), true);
        return;
    }
    StartScan();
}

}  // namespace tarvo::radiated
