// The radiated window's entry into a run: START and Abort of cmdExec, the questions before the
// test-information dialog, the scan preparation (EseguiScansione) and the pending calibration start.
#include "charts/graphlib.h"
#include "charts/windowchart.h"
#include "driverlink/windowadapter.h"
#include "model/numtext.h"
#include "model/tracefile.h"
#include "platform/files/vbnum.h"
#include "platform/forms/form.h"
#include "platform/forms/units.h"
#include "radiated/panel/radpanel.h"
#include "radiated/run/parts.h"
#include "radiated/run/runrules.h"
#include "runcore/benchfree.h"
#include "runcore/eutwatch.h"
#include "runcore/outcome.h"
#include "runcore/runcontrols.h"
#include "runcore/runend.h"
#include "runcore/runfiles.h"
#include "runcore/runresults.h"
#include "runcore/saturationstage.h"
#include "runcore/startquestions.h"
#include "shell/eventlog.h"
#include "shell/infodialog.h"
#include "shell/progresswindow.h"
#include "store/store.h"

namespace tarvo::radiated {

namespace {

bool isNoTable(const model::TestSettings& s) {
    const QString name = s.TableName.trimmed();
    return name.isEmpty() || name.toUpper() == QLatin1String("NONE");
}

}  // namespace

void RunStart::cmdExecClick() {
    if (ctx_.isOn())
        abortRun();
    else
        startRun();
}

void RunStart::startRun() {
    GlobalStore& g = ctx_.store();
    model::TestSettings& s = ctx_.settings();
    if (!isSet(g.MakingTable) && !runcore::runFilesWritable(ctx_, runcore::testFiles(ctx_))) return;
    if (!isSet(g.MakingTable) && !runcore::benchFree(ctx_, false)) return;
    g.SweepFilePath.clear();
    g.SweepFileTitle.clear();
    g.AbortRequest = kFalse;
    setPhase(RunPhase::Starting);
    ctx_.loadChoices();  // the levelling choices of this run, the link's settling with them
    g.KeepEnabledNames = radRunControlNames() + runcore::EutWatch::controlNames();
    driverlink::LockFormControls(w_, false, g.KeepEnabledNames);
    charts::HideLinMarkers(w_);
    charts::HideLogMarkers(w_);
    charts::ClearTraces();
    run_.calls().SaveDefaultSettings();
    shell::beginTestTime();
    if (isSet(g.MakingTable)) {
        EseguiScansione();
        return;
    }
    auto refuse = [this] {
        unlock();
        setPhase(RunPhase::Idle);
    };
    if (!parts().scan.instrumentsChosen()) {
        refuse();
        return;
    }
    if (!runcore::unmodulatedTestGoesOn(s, QStringLiteral("IEC 61000-4-3"))) {
        refuse();
        RadShowScanParameters(w_);
        return;
    }
    if (s.ModIndex == 0)
        if (auto* list = w_.combo(QStringLiteral("cbModName"))) list->setListIndex(0);
    if (s.StandardMode && !s.MultiScan && !tableChosen()) return;
    // A closed-loop test takes no table: it goes to the test information at once.
    shell::InfoDialog* info = shell::InfoUi();
    info->InitInfo(&w_, model::App::Radiated);
    info->showForm();
}

// The table of a test that takes its levels from a table: the one the settings name, or one chosen in
// the dialog. False when the start goes no further here: refused (the window given back), or a table
// chosen in the dialog, which goes on to the test information itself.
bool RunStart::tableChosen() {
    const model::TestSettings& s = ctx_.settings();
    RadWindowCalls& calls = run_.calls();
    auto refuse = [this] {
        unlock();
        setPhase(RunPhase::Idle);
        return false;
    };
    bool inDialog = isNoTable(s);
    if (inDialog) {
        MsgBox(QStringLiteral("No Calibration Table selected, please select it before to continue."), vbOKOnly,
               DefaultMsgTitle);
    } else {
        inDialog = MsgBox(QStringLiteral("Selected Calibration Table is \"") + s.TableName.trimmed() +
                              QStringLiteral("\", would you like to change it?"),
                          vbYesNo, DefaultMsgTitle) == vbYes;
    }
    if (inDialog) return calls.loadTableFile(true) ? false : refuse();
    return calls.loadTableFile(false) ? true : refuse();
}

void RunStart::abortRun() {
    const runcore::AbortAnswer answer = runcore::askToFinish(ctx_, run_);
    // in the saturation test of a finished calibration only the test stops: the calibration has ended
    if (answer == runcore::AbortAnswer::Finish && runcore::finishSaturationTest(ctx_)) return;
    if (answer == runcore::AbortAnswer::Finish) {
        setTimer("TimerFieldMeter", false);
        unlock();
        parts().pauseEnd.RadEndRun(true);
        return;
    }
    // declined: a run the question paused goes on; one paused before keeps its pause
    if (answer == runcore::AbortAnswer::Declined && !ctx_.isPaused()) parts().manual.manualControlsOff();
}

void RunStart::cmdExecGotFocus() {
    GlobalStore& g = ctx_.store();
    if (!isSet(g.MakingTable) || !isSet(g.MakeTableStart)) return;
    g.MakeTableStart = kFalse;
    w_.setEnabled(QStringLiteral("frSettingsMeasure"), true, 5);
    cmdExecClick();
}

bool RunStart::startDelay() {
    // chkStartDelay(0) and tbStartDelay(0) (single controls in a window that has no array of them)
    const forms::CheckBox* box = w_.check(QStringLiteral("chkStartDelay"), 0);
    if (!box) box = w_.check(QStringLiteral("chkStartDelay"));
    const QString delay = w_.textBox(QStringLiteral("tbStartDelay"), 0) ? w_.text(QStringLiteral("tbStartDelay"), 0)
                                                                        : w_.text(QStringLiteral("tbStartDelay"));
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

void RunStart::EseguiScansione() {
    GlobalStore& g = ctx_.store();
    setPhase(RunPhase::Starting);
    // 1. the chart
    run_.calls().ShowMainPanel(1);
    if (charts::WindowChart* chart = charts::WindowChart::of(w_)) chart->drawForRun();
    // 2. manual controls off
    parts().manual.manualControlsOff();
    setTimer("TimerFieldMeter", false);
    if (auto* first = w_.find(QStringLiteral("frSelMeasure"), 0)) first->setFocus();
    // 3. the copy the end of the run restores, the data log
    g.RadSettingsSaved = ctx_.settings();
    ctx_.beginSweep();
    state().RunDataLines = {QStringLiteral("Gen.Freq.(MHz)\tGen.Level(dBm)\tForward(dBm)\tReverse(dBm)\tE Field(Vm)"),
                            QStringLiteral("Gen.Freq.(MHz)\tGen.Level(dBm)\tForward(V/m)\tReverse(dBm)\tE Field(Vm)")};
    // 4.-6. the read-out frames and the stored trace
    showReadoutFrames();
    beginTrace();
    if (state().CalPosition == 0)
        if (auto* tabs = w_.tabStrip(QStringLiteral("SSTMain"))) tabs->setTab(1);
    // 7. the calibration position
    if (state().CalPosition > 0 && !askMovePosition()) return;
    beginRunResults();
    // the EUT watched: it must work before any disturbance
    if (state().CalPosition == 0 && !isSet(g.MakingTable) && !ctx_.eut().startTest(ctx_)) {
        parts().scan.abandonScan(runcore::EutWatch::notWorkingText());
        return;
    }
    // 8. start delay
    startDelay();
    // 9. the scan or the first multi-scan row
    startScanOrRows();
}

// The read-outs the run fills enabled, in their traces' colours; the others greyed.
void RunStart::showReadoutFrames() {
    const GlobalStore& g = ctx_.store();
    model::TestSettings& s = ctx_.settings();
    const qint64 grey = 0xE0E0E0;
    auto frameState = [this](const char* frame, const char* label, bool on, qint64 back) {
        w_.setEnabled(QLatin1String(frame), on);
        w_.setEnabled(QLatin1String(label), on);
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
        frameState("frFwd", "lbFwdMeas", true, ctx_.display().TraceStyles[1].Color);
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
        if (charts::WindowChart* chart = charts::WindowChart::of(w_)) chart->setoptdBm();
        frameState("frMonitor", "lbMonitorMeas", true, -1);
        frameState("frFwd", "lbFwdMeas", false, grey);
    }
}

// The stored trace begun over the run's range, with the read-outs it keeps.
void RunStart::beginTrace() {
    GlobalStore& g = ctx_.store();
    const model::TestSettings& s = ctx_.settings();
    const qint16 position = state().CalPosition;
    model::RunTrace& trace = model::theTrace();
    model::ClearTracePoints(trace);
    model::ClearTraceEvents(trace);
    model::ClearTraceLimits(trace);
    float first = s.StartFreq, last = s.StopFreq;
    charts::WindowChart* chart = charts::WindowChart::of(w_);
    if (s.MultiScan && chart) {
        first = chart->GetMinStartFreq();
        last = chart->GetMaxStopFreq();
    }
    const bool vm = w_.option(QStringLiteral("optdBm"), 1) && w_.option(QStringLiteral("optdBm"), 1)->value();
    const int unitKind = position > 0 ? 4 : (vm ? 1 : 0);
    model::BeginTrace(trace, s, ctx_.display(), first, last, unitKind);
    if (position > 0) trace.Header.VMRef = ctx_.display().VMRef * 1.8f;
    model::SetTraceInfo(trace, -1, QString(), 0);
    model::AddTraceLimit(trace, s.StartFreq, s.StopFreq, s.TestLevel, s.TestLevel);
    auto labelOn = [this](const char* name) { return qint16(w_.isEnabled(QLatin1String(name)) ? -1 : 0); };
    trace.Header.TraceHasLevel = labelOn("lbCurrLevel");
    trace.Header.TraceHasForward = position > 0 ? 0 : labelOn("lbFwdMeas");
    trace.Header.TraceHasReverse = position > 0 ? 0 : labelOn("lbRevMeas");
    trace.Header.TraceHasMonitor = labelOn("lbMonitorMeas");
    g.TraceHasLevel = trace.Header.TraceHasLevel;
    g.TraceHasForward = trace.Header.TraceHasForward;
    g.TraceHasReverse = trace.Header.TraceHasReverse;
    g.TraceHasMonitor = trace.Header.TraceHasMonitor;
}

// A calibration's position: the operator moves the probe there. False when the run ended instead.
bool RunStart::askMovePosition() {
    const model::TestSettings& s = ctx_.settings();
    const qint16 position = state().CalPosition;
    SetDots(w_, position - 1, s.Positions);
    setPhase(RunPhase::WaitingMove);
    const int answer = MsgBox(QStringLiteral("Move to position ") + vb::Str(position), vbOKCancel | vbInformation,
                              QStringLiteral("Calibrate"));
    if (answer != vbOK) {
        unlock();
        w_.setText(QStringLiteral("cbLimit"),
                   model::fixedDecimal(vb::FormatSingle(s.TestLevel, QStringLiteral("##0"))));
        parts().pauseEnd.RadEndRun(true);
        InitGridEUT(w_, s.Positions);
        return false;
    }
    setPhase(RunPhase::Starting);
    return true;
}

// The results and the progress begin: a test over its sweep or its multi-scan rows, a calibration over
// its positions (a resumed one at its first position not done).
void RunStart::beginRunResults() {
    const model::TestSettings& s = ctx_.settings();
    const qint16 position = state().CalPosition;
    const runcore::PassKind kind = position > 0  ? runcore::PassKind::Position
                                   : s.MultiScan ? runcore::PassKind::Row
                                                 : runcore::PassKind::Sweep;
    runcore::beginResults(ctx_, kind, runPasses(s, position > 0));
    if (position > 1) runcore::nextResultPass(ctx_, position - 1);
}

void RunStart::startScanOrRows() {
    GlobalStore& g = ctx_.store();
    g.MeasureActive = kTrue;
    if (!ctx_.settings().MultiScan) {
        parts().scan.StartScan();
        return;
    }
    g.MultiScanRunning = kTrue;
    if (run_.isTableLevelRun() && !parts().scan.CheckMultiscanTables()) {
        // nothing was started: the run's flags and settings go back as they were, the report away
        runcore::takeBackReportOfTestNeverOn(ctx_);
        g.MeasureActive = kFalse;
        ctx_.endSweep();
        g.MultiScanRunning = kFalse;
        ctx_.settings() = g.RadSettingsSaved;
        setPhase(RunPhase::Idle);
        return;
    }
    // the run is on from here, its first row due on the start timer (as each next row is): an exit, or a
    // plan looking for its run, finds it on
    setTimer("TimerStart", true);
    setPhase(RunPhase::Stepping);
}

}  // namespace tarvo::radiated
