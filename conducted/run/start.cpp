// The way into a conducted run: START and Abort of cmdExec, the checks of the chosen instruments,
// their ranges and the level table, the test-information dialog's two call-backs, the trace and the
// start delay, and StartScan, which links the generator and hands over to the sweep.
#include "charts/graphlib.h"
#include "charts/windowchart.h"
#include "conducted/panel/condpanel.h"
#include "conducted/run/conductedrun.h"
#include "driverlink/storesettings.h"
#include "driverlink/windowadapter.h"
#include "model/levelling.h"
#include "model/leveltables.h"
#include "model/numtext.h"
#include "model/runsteps.h"
#include "model/textfiles.h"
#include "model/tracefile.h"
#include "platform/files/vbnum.h"
#include "runcore/benchfree.h"
#include "runcore/eutwatch.h"
#include "runcore/rowchecks.h"
#include "runcore/runcontrols.h"
#include "runcore/runend.h"
#include "runcore/runfiles.h"
#include "runcore/runresults.h"
#include "runcore/saturationstage.h"
#include "runcore/startquestions.h"
#include "runcore/takegenerator.h"
#include "shell/eventlog.h"
#include "shell/infodialog.h"
#include "shell/progresswindow.h"
#include "store/store.h"
#include "windows/breakpointrows.h"

namespace tarvo::conducted {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The run controls that stay usable while a run owns the window.
const QStringList& runControlNames() {
    static const QStringList names{
        "cmdExec",        "cmdPause",       "cmdRF",       "cmdMeasures",  "cmdFreqSpinUp", "cmdFreqSpinDw",
        "cmdLevelSpinUp", "cmdLevelSpinDw", "lbTemp",      "frSelMeasure", "frStatusMis",   "frMonitor",
        "lbMonitorMeas",  "frRvs",          "lbRevMeas",   "frFwd",        "lbFwdMeas",     "lbCurrLevel",
        "lbCurrFreq",     "frSetupTable",   "frGrid",      "shDot",        "lbDot",         "frMakeData",
        "tbMakeMonitor",  "tbMakeLevel",    "tbMakeFreq",  "cmdMakeExec",  "cmdMakePause",  "pctGraph",
        "pctGrLin",       "lbGrY",          "lbGrX",       "lbGrVmY",      "pctUnitChart",  "pctLinMarker",
        "lnLinBreak",     "lnReference",    "lnLinCursor", "SSTMain",      "lbStatus",      "cmdMakeChart",
        "lbMrkr",         "cmdMod",         "mnuViewRoot", "mnuView",      "tbMakePM",
    };
    return names;
}

// The points of a sweep from start to stop as the run steps it (the last at the stop); a CW sweep has one.
int sweepPoints(const model::TestSettings& s) {
    if (s.CWOn || !(s.StopFreq > s.StartFreq)) return 1;
    int points = 1;
    for (float f = s.StartFreq; f < s.StopFreq && points < model::TablePoints; ++points)
        f = model::nextSweepFreq(f, s.CondStepInPercent != 0, s.StepPercent, s.StepFreq);
    return points;
}

runcore::ProgressPass sweepPass(const model::TestSettings& s, float dwellMs) {
    return {sweepPoints(s), qint64(dwellMs)};
}

// A multi-scan row's pass: its sweep, or a CW row held its CW time.
runcore::ProgressPass rowPass(const model::TestSettings& row) {
    if (row.CWOn) return {1, qint64(model::cwRowSeconds(row)) * 1000};
    return sweepPass(row, row.Dwell);
}

bool visibleControl(Form& w, const char* name) {
    const forms::Control* c = w.find(QLatin1String(name));
    return c && c->visible();
}

}  // namespace

// ---- cmdExec ----------------------------------------------------------------------------------------------

void RunStart::execClick() {
    if (ctx_.isOn())
        abortTest();
    else
        startTest();
}

void RunStart::execGotFocus() {
    GlobalStore& g = ctx_.store();
    if (!isSet(g.MakingTable) || !isSet(g.MakeTableStart)) return;
    g.MakeTableStart = kFalse;
    execClick();
}

void RunStart::abortTest() {
    const runcore::AbortAnswer answer = runcore::askToFinish(ctx_, run_);
    // in the saturation test of a finished calibration only the test stops: the calibration has ended
    if (answer == runcore::AbortAnswer::Finish && runcore::finishSaturationTest(ctx_)) return;
    if (answer == runcore::AbortAnswer::Finish) {
        run_.parts().pauseEnd.CondEndRun();  // what was measured is kept, in the report and the results
        return;
    }
    // declined: a run the question paused goes on; one paused before keeps its pause
    if (answer != runcore::AbortAnswer::Declined || ctx_.isPaused() || ctx_.runEnded()) return;
    runcore::showFreqSpin(w_, false);
    runcore::showLevelSpin(w_, false);
    for (const char* name : {"cmdRF", "cmdMod"})
        if (auto* c = w_.find(QLatin1String(name))) c->setEnabled(false);
    runcore::ShowRFState(w_);
    runcore::ShowModState(w_);
    if (auto* m = w_.find(QStringLiteral("cmdMeasures"))) m->setEnabled(false);
}

void RunStart::startTest() {
    GlobalStore& g = ctx_.store();
    model::TestSettings& s = ctx_.settings();
    model::InstrumentSet& set = model::instruments();
    if (!isSet(g.MakingTable) && !runcore::runFilesWritable(ctx_, runcore::testFiles(ctx_))) return;
    if (!isSet(g.MakingTable) && !runcore::benchFree(ctx_, false)) return;
    setPhase(RunPhase::Starting);
    ctx_.loadChoices();  // the levelling and settling choices beside the settings file in use
    // 1.
    g.SweepFilePath.clear();
    g.SweepFileTitle.clear();
    g.AbortRequest = kFalse;
    // A closed-loop flag never outlives the START that set it: a start that ends early clears it.
    g.CurrentProbeRun = kFalse;
    auto endEarly = [this, &g] {
        g.CurrentProbeRun = kFalse;
        setPhase(RunPhase::Idle);
    };
    // 2. the current-monitoring probe of a closed-loop test
    if (g.testMethod() == model::TestMethod::ConductedProbe && g.CondCalibrating == 0) {
        if (!set.SelCurrentProbe) {
            MsgBox(QStringLiteral("No Current probe selected"), vbOKOnly, DefaultMsgTitle);
            return endEarly();
        }
        if (!model::LoadCurrentProbe(set.SelCurrentProbe->FileName, g.ProbeData)) return endEarly();
        g.CurrentProbeRun = kTrue;
        g.TableCorrected = kFalse;
        ArrangeMeasureFrames(w_, model::TestMethod::ConductedProbe);
    }
    // a test runs a scan unmodulated only when the operator says so (a calibration sweeps unmodulated)
    if (g.CondCalibrating == 0) {
        if (!runcore::unmodulatedTestGoesOn(s, QStringLiteral("IEC 61000-4-6"))) return endEarly();
        if (s.ModIndex == 0)
            if (auto* mod = w_.combo(QStringLiteral("cbModName"))) mod->setListIndex(s.ModIndex);
    }
    // 3. the chart in view
    showChartForSweep();
    // 4. the limit: one segment per multi-scan row of a closed-loop test, else the test level
    if (g.testMethod() == model::TestMethod::ConductedProbe && s.MultiScan) {
        const bool log = w_.option(QStringLiteral("optLog")) && w_.option(QStringLiteral("optLog"))->value();
        for (int i = 0; i < model::scanRowsInUse(s); ++i) {
            const auto k = std::size_t(i);
            const float current = static_cast<float>(double(s.MsTestLevel[k]) / 150.0);
            if (log)
                charts::DrawALimitLog(w_, s.MsStartFreq[k], current, s.MsStopFreq[k], current, false);
            else
                charts::DrawALimitLin(w_, s.MsStartFreq[k], current, s.MsStopFreq[k], current, false);
        }
    } else if (charts::WindowChart* chart = charts::WindowChart::of(w_)) {
        chart->SetLimitOnGraph();
    }
    // 5. - 7.
    InitRunControlsList();
    calls().SaveDefaultSettings();
    run_.parts().controls.disableManualControls();
    charts::HideLinMarkers(w_);
    charts::HideLogMarkers(w_);
    // 8.
    shell::beginTestTime();
    // 9. a calibration made its own checks
    if (isSet(g.MakingTable)) {
        EseguiScansione();
        return;
    }
    // 10. - 12.
    if (!CheckInstrumentsSelected(w_, g.testMethod())) return endEarly();
    if (!CheckInstrumentsRange()) return endEarly();
    state().CondTestRunning = true;
    // 13. the level table
    const bool tableNeeded = s.StandardMode != 0 && s.MultiScan == 0;
    const QString tableName = s.TableName.trimmed();
    if (tableNeeded && (tableName.isEmpty() || tableName.toUpper() == QLatin1String("NONE"))) {
        MsgBox(QStringLiteral("No Calibration Table selected, please select it before to continue."), vbOKOnly,
               DefaultMsgTitle);
        // the test goes on in the test information the browse opens; a table refused or none chosen: no test
        if (!calls().loadTableFile(true) || !runcore::testInformationOpen()) endEarly();
        return;
    }
    if (!s.MultiScan) {
        const int answer = MsgBox(QStringLiteral("Selected Calibration Table is \"") + tableName +
                                      QStringLiteral("\", would you like to change it?"),
                                  vbYesNo, DefaultMsgTitle);
        if (answer == vbYes) {
            if (!calls().loadTableFile(true) || !runcore::testInformationOpen()) endEarly();
            return;
        }
        if (!calls().loadTableFile(false)) return endEarly();
    }
    // 14.
    shell::InfoDialog* info = shell::InfoUi();
    info->InitInfo(&w_, model::App::Conducted);
    info->showForm();
}

void RunStart::showChartForSweep() {
    calls().ShowMainPanel(1);
    if (charts::WindowChart* chart = charts::WindowChart::of(w_)) {
        chart->SetGraphYScale();
        chart->drawForRun();
    }
    windows::ShowBreakPoints(w_, ctx_.settings());
}

void RunStart::InitRunControlsList() {
    ctx_.store().KeepEnabledNames = runControlNames() + runcore::EutWatch::controlNames();
}

bool RunStart::CheckInstrumentsRange() {
    GlobalStore& g = ctx_.store();
    model::TestSettings& s = ctx_.settings();
    model::InstrumentSet& set = model::instruments();
    QString errors;
    auto rangeQuestion = [&s](const model::Instrument& instrument) {
        if (model::CheckInstrumentRange(instrument, s)) return true;
        return MsgBox(instrument.InstrName + QStringLiteral(" not support the frequency range selected.") + kCrLf +
                          QStringLiteral("do you want to continue however?"),
                      vbYesNo | vbInformation, DefaultMsgTitle) == vbYes;
    };
    auto test = [this, &errors](const model::InstrumentPtr& instrument) {
        const driverlink::InstrumentView view = driverlink::viewOf(instrument.get());
        const QString report = ctx_.link().checkChosenInstrument(&view, false);
        if (!report.isEmpty()) errors += kCrLf + report;
    };
    if (const model::InstrumentPtr& gen = set.SelGenerator) {
        if (!rangeQuestion(*gen)) return false;
        CondTakeGenerator(s, *gen);
        test(gen);
    }
    // A chosen power meter is read by every run (the forward and reverse read-outs of a test from the
    // table too): its driver is the one the run links, and it is tested like the generator's.
    if (const model::InstrumentPtr& meter = set.SelPowerMeter) {
        if (!rangeQuestion(*meter)) return false;
        CondTakePowerMeter(s, *meter);
        test(meter);
    }
    if (!errors.isEmpty()) {
        ctx_.link().communicationError(QStringLiteral("Instruments error report"),
                                       errors + kCrLf + kCrLf + QStringLiteral("Check your instruments setup.") +
                                           kCrLf + QStringLiteral("Test will be stoped now."));
        return false;
    }
    if (set.SelDevice) s.DeviceName.set(set.SelDevice->InstrName);
    if (set.SelCurrentProbe) s.CurrentProbeName.set(set.SelCurrentProbe->InstrName);
    g.RunSettings = s;
    g.RunDisplay = ctx_.display();
    return true;
}

// ---- the test-information dialog's call-backs -----------------------------------------------------------------

void RunStart::AbilitaControlliAttuali() {
    GlobalStore& g = ctx_.store();
    driverlink::LockFormControls(w_, true, g.KeepEnabledNames);
    if (g.testMethod() == model::TestMethod::Conducted || g.testMethod() == model::TestMethod::MakeTable) {
        if (auto* limits = w_.find(QStringLiteral("cmdLimitsSetup"))) limits->setEnabled(false);
        calls().setDWell2StepEnabled(false);
    }
    // the dialog was cancelled: no test was started
    g.CurrentProbeRun = kFalse;
    state().CondTestRunning = false;
    setPhase(RunPhase::Idle);
}

void RunStart::EseguiScansione() {
    GlobalStore& g = ctx_.store();
    model::TestSettings& s = ctx_.settings();
    setPhase(RunPhase::Starting);
    // 1.
    if (auto* main = w_.tabStrip(QStringLiteral("SSTMain"))) main->setTab(isSet(g.MakingTable) ? 0 : 1);
    // 2. - 4. the trace of the run
    float from = s.StartFreq, to = s.StopFreq;
    if (s.MultiScan) {
        if (charts::WindowChart* chart = charts::WindowChart::of(w_)) {
            from = chart->GetMinStartFreq();
            to = chart->GetMaxStopFreq();
        }
    }
    model::RunTrace& trace = model::theTrace();
    model::BeginTrace(trace, s, ctx_.display(), from, to, g.ChartUnitKind);
    g.TraceHasLevel = toFlag(visibleControl(w_, "lbCurrLevel"));
    g.TraceHasForward = toFlag(visibleControl(w_, "lbFwdMeas"));
    g.TraceHasReverse = toFlag(visibleControl(w_, "lbRevMeas"));
    g.TraceHasMonitor = toFlag(visibleControl(w_, "lbMonitorMeas"));
    trace.Header.LevelLineLimits = kTrue;
    trace.Header.AUnitFactor = state().CurrentDivisor;
    model::AddTraceLimit(trace, s.StartFreq, s.StopFreq, s.TestLevel, s.TestLevel);
    // 5. - 6.
    if (auto* dwell = w_.timer(QStringLiteral("TimerDwell"))) dwell->setInterval(vb::CLng(s.Dwell));
    g.SecondSweep = kFalse;
    // 7. the start delay, never before a calibration
    const auto* delayOn = w_.check(QStringLiteral("chkStartDelay"));
    QString delayText =
        w_.textBox(QStringLiteral("tbStartDelay")) ? w_.textBox(QStringLiteral("tbStartDelay"))->text() : QString();
    const double delay = vb::Val(model::FixDecimal(delayText));
    if (delayOn && delayOn->value() == 1 && delay != 0 && !isSet(g.MakingTable)) {
        const qint32 seconds = vb::CLng(delay);
        shell::ProgressWindow* waiting = shell::WaitingUi();
        waiting->SetLimit(0, seconds);
        waiting->showForm();
        waiting->SetLabel(QStringLiteral("Start delay..."));
        DoEventsOnce();
        int done = 0;
        for (qint32 i = 0; i < seconds; ++i) {
            Wait(1000);
            waiting->SetValue(++done);
        }
        shell::closeWaitingUi();
    }
    // 8. (a multi-scan test's rows checked first, before the generator is taken)
    if (!rowsFitTheirTables()) return;
    StartScan();
}

bool RunStart::rowsFitTheirTables() {
    StepEngine& steps = run_.parts().steps;
    if (isSet(ctx_.store().MakingTable) || !steps.tableSearched()) return true;
    const auto fits = [&steps](model::TestSettings& row, int) { return steps.rowFitsItsTable(row); };
    if (runcore::everyRowFits(ctx_, fits)) return true;
    runcore::takeBackReportOfTestNeverOn(ctx_);
    AbilitaControlliAttuali();
    return false;
}

void RunStart::StartScan() {
    GlobalStore& g = ctx_.store();
    // 1. - 2. the run is on from here (an exit ends it)
    setPhase(RunPhase::Stepping);
    g.MeasureActive = kTrue;
    if (auto* level = w_.label(QStringLiteral("lbCurrLevel"))) level->setCaption(QStringLiteral("-----"));
    run_.parts().steps.CondSelectScanParams(-1);
    // 3. - 5. the generator's driver, linked and checked
    if (!runcore::takeGenerator(ctx_)) {
        if (!ctx_.runEnded()) run_.parts().pauseEnd.CondEndRun();
        return;
    }
    // 6. - 7.
    if (ctx_.settings().MultiScan) {
        g.MultiScanRunning = kTrue;
        run_.parts().steps.CondSelectScanParams(0);
    }
    ctx_.breakIndex = 0;
    // the chart's traces start afresh (the last run's picture stood until now)
    charts::ClearTraces();
    if (isSet(g.SecondSweep)) {
        runcore::nextResultPass(ctx_, 1);
    } else {
        beginRunResults();
        run_.parts().levelling.begin();
        // the EUT watched: it must work before any disturbance
        if (!isSet(g.MakingTable) && !ctx_.eut().startTest(ctx_)) {
            run_.parts().pauseEnd.CondEndRun();
            return;
        }
    }
    run_.parts().steps.CondStartSweep();
}

void RunStart::beginRunResults() {
    const GlobalStore& g = ctx_.store();
    const model::TestSettings& s = ctx_.settings();
    state().StepLevelling = model::LevellingOutcome::None;
    if (isSet(g.MakingTable)) {
        runcore::beginResults(ctx_, runcore::PassKind::Position, {sweepPass(s, s.Dwell)});
    } else if (s.MultiScan) {
        std::vector<runcore::ProgressPass> rows;
        for (int i = 0; i < model::scanRowsInUse(s); ++i) {
            model::TestSettings row = s;
            model::loadScanRow(row, i);
            rows.push_back(rowPass(row));
        }
        runcore::beginResults(ctx_, runcore::PassKind::Row, rows);
    } else if (isSet(g.CurrentProbeRun)) {
        // the levelled first sweep, then the second sweep from the corrected table (when it is asked for)
        runcore::beginResults(ctx_, runcore::PassKind::Sweep, {sweepPass(s, s.Dwell), sweepPass(s, s.Dwell2Step)});
    } else {
        runcore::beginResults(ctx_, runcore::PassKind::Sweep, {sweepPass(s, s.Dwell)});
    }
}

}  // namespace tarvo::conducted
