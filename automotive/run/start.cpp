// The way into an automotive run: the START button, the checks of each test method's instruments, of
// the limit and of the level table, the test-information dialog and its two call-backs,
// EseguiScansione with the trace limits of each method, and StartScan with the generator link and the
// dispatch to the bulk-current-injection sweep or the stripline run.
#include "automotive/panel/autopanel.h"
#include "automotive/run/parts.h"
#include "charts/graphlib.h"
#include "charts/windowchart.h"
#include "driverlink/storesettings.h"
#include "model/levelling.h"
#include "model/textfiles.h"
#include "model/tracefile.h"
#include "platform/forms/clock.h"
#include "platform/forms/controls.h"
#include "platform/forms/dialogs.h"
#include "runcore/benchfree.h"
#include "runcore/labsettings.h"
#include "runcore/runfiles.h"
#include "runcore/startquestions.h"
#include "runcore/takegenerator.h"
#include "shell/eventlog.h"
#include "shell/infodialog.h"
#include "shell/progresswindow.h"

#include <algorithm>

namespace tarvo::automotive {

namespace {

QString trimmedName(const files::FixedText& text) {
    QString name = text.value();
    name.remove(QChar(0));
    return name.trimmed();
}

}  // namespace

void RunStart::InitRunControlsList() {
    ctx_.store().KeepEnabledNames = automotiveRunControls() + runcore::EutWatch::controlNames();
}

// ---- the button ---------------------------------------------------------------------------------------

void RunStart::cmdExecClick() {
    ctx_.store().CursorOnTracePoint = kFalse;
    if (ctx_.isOn())
        run_.parts().pauseEnd.abortTest();
    else
        startTest();
}

// The checks a START makes before the test-information dialog: the limit, the step unit, the current
// probe of a closed loop, the modulation (off, or set and not applied), an EUT its method does not watch. False when one refuses the start.
bool RunStart::checksBeforeStart(model::TestMethod method) {
    GlobalStore& g = ctx_.store();
    model::TestSettings& s = ctx_.settings();
    const bool calibrating = run_.parts().steps.calibrating();
    auto* limitBox = w_.textBox(QStringLiteral("tbLimit"));
    if (isSet(s.MultiScan)) limitBox->setText(trimmedName(ctx_.display().MsLimitFile[0]));
    if (limitBox->text().trimmed().isEmpty() && method != model::TestMethod::Stripline &&
        method != model::TestMethod::MakeStriplineTable) {
        MsgBox(QStringLiteral("The limit is not selected."), vbExclamation, DefaultMsgTitle);
        return false;
    }
    if (unsavedLimitRefused(method)) return false;
    // A level table is a grid in percent that a test replays point after point: stepped in MHz, each
    // step would be played at another frequency's level (a single-scan CW test does not step).
    const bool replaysTable = method == model::TestMethod::Bci || method == model::TestMethod::BciClosedLoop ||
                              method == model::TestMethod::Stripline;
    if (replaysTable && s.StepInPercent == 0 && (!isSet(s.CWOn) || isSet(s.MultiScan))) {
        MsgBox(QStringLiteral("Test needs the frequency step in %"), vbExclamation, DefaultMsgTitle);
        return false;
    }
    if (method == model::TestMethod::BciClosedLoop && !calibrating) {
        g.BciTestValues.assign(1, BciTestValue{});
        const model::InstrumentPtr& probe = model::instruments().SelCurrentProbe;
        if (!probe) {
            MsgBox(QStringLiteral("No Current probe selected"), vbOKOnly);
            return false;
        }
        if (!model::LoadCurrentProbe(probe->FileName, g.ProbeData)) return false;
        g.CurrentProbeRun = kTrue;
        st_.TableCorrected = kFalse;
    }
    if (method == model::TestMethod::Stripline) g.StripTestValues.assign(1, StripTestValue{});
    if (method == model::TestMethod::Bci || method == model::TestMethod::Stripline ||
        (method == model::TestMethod::BciClosedLoop && !calibrating)) {
        if (!runcore::unmodulatedTestGoesOn(s, DefaultMsgTitle)) {
            g.CurrentProbeRun = kFalse;
            return false;
        }
        // a closed loop that levels and dwells on the carrier says the EUT gets no modulation
        if (!runcore::carrierOnlyTestGoesOn(ctx_, method, calibrating)) {
            g.CurrentProbeRun = kFalse;
            return false;
        }
        if (s.ModIndex == 0) w_.combo(QStringLiteral("cbModName"))->setListIndex(s.ModIndex);
    }
    // a method whose run does not watch the EUT says so when its monitoring is set up
    const model::BudgetMethod followed =
        model::budgetMethodOf(model::App::Automotive, method, ctx_.display().MethodOption);
    if (!calibrating && !isSet(g.MakingTable) && !runcore::unwatchedEutGoesOn(ctx_, followed)) {
        g.CurrentProbeRun = kFalse;
        return false;
    }
    return true;
}

// A bulk-current-injection test of one sweep runs at the limit in use from a table made at a limit's file: a
// limit applied and not saved (other currents than its file's) is refused here, before the test information
// and before anything is sent. Multi-scan rows each take their own limit's file at their start.
bool RunStart::unsavedLimitRefused(model::TestMethod method) {
    const bool bciTest = method == model::TestMethod::Bci || method == model::TestMethod::BciClosedLoop;
    if (!bciTest || run_.parts().steps.calibrating() || isSet(ctx_.settings().MultiScan)) return false;
    return run_.parts().steps.limitInUseNotSaved(
        QStringLiteral("Save the limit in the limit editor, or apply the saved one again, before the test."));
}

void RunStart::startTest() {
    if (!isSet(ctx_.store().MakingTable) && !runcore::runFilesWritable(ctx_, runcore::testFiles(ctx_))) return;
    if (!isSet(ctx_.store().MakingTable) && !runcore::benchFree(ctx_, false)) return;
    // the run holds its settings from the first question on: a set-up dialog beside the window changes nothing
    ctx_.setPhase(RunPhase::Starting);
    if (!startGoesOn() && ctx_.phase() == RunPhase::Starting) ctx_.setPhase(RunPhase::Idle);
}

bool RunStart::startGoesOn() {
    GlobalStore& g = ctx_.store();
    model::TestSettings& s = ctx_.settings();
    const model::TestMethod method = g.testMethod();
    g.AbortRequest = kFalse;
    // A START refused earlier leaves no closed loop behind (the next method may replay a table).
    if (!run_.parts().steps.calibrating()) g.CurrentProbeRun = kFalse;
    if (!checksBeforeStart(method)) {
        runcore::giveLabSettingsBack(ctx_);  // a calibration refused here keeps the lab's settings
        return false;
    }
    if (auto* monitor = w_.label(QStringLiteral("lbMonitorMeas")); monitor && !monitor->visible())
        UpdateMonitorReadout(w_, method);
    InitRunControlsList();
    charts::HideLinMarkers(w_);
    charts::HideLogMarkers(w_);
    if (auto* c = run_.parts().steps.chart()) c->ShowView(0);
    run_.calls().SaveDefaultSettings();
    if (!isSet(g.MakingTable)) run_.parts().steps.redrawChart();
    w_.button(QStringLiteral("cmdMeasures"))->setEnabled(false);
    w_.timer(QStringLiteral("TimerFieldMeter"))->setEnabled(false);
    shell::beginTestTime();
    w_.unsetCursor();
    if (isSet(g.MakingTable)) {
        EseguiScansione();
        return true;
    }
    auto refuse = [&g] {
        g.CurrentProbeRun = kFalse;
        return false;
    };
    if (!CheckInstrumentsSelected(w_, method) || !CheckInstrumentsRange(method)) return refuse();

    // The level table.
    const bool needsTable = isSet(s.StandardMode) && !isSet(s.MultiScan);
    const QString table = trimmedName(s.TableName);
    if (needsTable && (table.isEmpty() || table.toUpper() == QLatin1String("NONE"))) {
        MsgBox(QStringLiteral("No Calibration Table selected, please select it before to continue."), vbOKOnly);
        run_.calls().loadTableFile(true);  // goes on to the test-information dialog itself
        return runcore::testInformationOpen();
    }
    if (isSet(s.MultiScan)) {
        run_.parts().steps.redrawChart();
    } else {
        const int answer = MsgBox(QStringLiteral("Selected Calibration Table is \"") + table +
                                      QStringLiteral("\", would you like to change it?"),
                                  vbYesNo);
        if (answer == vbYes) {
            run_.calls().loadTableFile(true);
            return runcore::testInformationOpen();
        }
        if (!run_.calls().loadTableFile(false)) return refuse();
    }
    ShowBreakPoints(w_);
    AutoShowScanParameters(w_, run_.isRunOn());
    shell::InfoDialog* info = shell::InfoUi();
    info->InitInfo(&w_, model::App::Automotive);
    info->showForm(false);
    return true;
}

void RunStart::cmdExecGotFocus() {
    GlobalStore& g = ctx_.store();
    if (isSet(g.MakingTable) && isSet(g.MakeTableStart)) {
        g.MakeTableStart = kFalse;
        cmdExecClick();
    }
}

void RunStart::AbilitaControlliAttuali() {
    if (ctx_.phase() == RunPhase::Starting) ctx_.setPhase(RunPhase::Idle);
    ctx_.store().CurrentProbeRun = kFalse;
    run_.parts().lock.AutoLockFormControls(true, ctx_.store().KeepEnabledNames);
}

// ---- instrument ranges ----------------------------------------------------------------------------------

bool RunStart::CheckInstrumentsRange(model::TestMethod method) {
    GlobalStore& g = ctx_.store();
    model::TestSettings& s = ctx_.settings();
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
        const driverlink::InstrumentView view = driverlink::viewOf(inst.get());
        const QString problem = ctx_.link().checkChosenInstrument(&view, false);
        if (!problem.isEmpty()) report += QStringLiteral("\r\n") + problem;
    }
    if (!report.isEmpty()) {
        ctx_.link().communicationError(QStringLiteral("Instruments error report"),
                                       report + QStringLiteral("\r\n\r\n") +
                                           QStringLiteral("Check your instruments setup.") + QStringLiteral("\r\n") +
                                           QStringLiteral("Test will be stoped now."));
        return false;
    }
    if (set.SelDevice) s.DeviceName.set(set.SelDevice->InstrName);
    if (set.SelCurrentProbe) s.CurrentProbeName.set(set.SelCurrentProbe->InstrName);
    g.RunSettings = s;
    g.RunDisplay = ctx_.display();
    return true;
}

// ---- the dialog's Done -------------------------------------------------------------------------------------

// The run's trace: its span, the read-outs it holds, and the limits of each method.
void RunStart::beginTrace() {
    GlobalStore& g = ctx_.store();
    const model::TestSettings& s = ctx_.settings();
    const model::TestMethod method = g.testMethod();
    float start = s.StartFreq, stop = s.StopFreq;
    if (isSet(s.MultiScan)) AutoMultiScanSpan(s, start, stop);
    model::RunTrace& trace = model::theTrace();
    model::BeginTrace(trace, s, ctx_.display(), start, stop, g.ChartUnitKind);
    auto visible = [this](const char* name) {
        const auto* c = w_.find(QLatin1String(name));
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
}

// The start delay, counted in whole seconds (never for a calibration).
void RunStart::waitStartDelay() {
    const auto* delayOn = w_.check(QStringLiteral("chkStartDelay"));
    const qint32 seconds = runcore::startDelaySeconds(delayOn && delayOn->value() == 1,
                                                      w_.textBox(QStringLiteral("tbStartDelay"))->text());
    if (seconds <= 0 || isSet(ctx_.store().MakingTable)) return;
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

void RunStart::EseguiScansione() {
    ctx_.setPhase(RunPhase::Starting);
    w_.tabStrip(QStringLiteral("SSTMain"))->setTab(isSet(ctx_.store().MakingTable) ? 0 : 1);
    ctx_.beginSweep();
    beginTrace();
    waitStartDelay();
    if (!run_.parts().rows.rowsFitAtStart()) return;  // a multi-scan test's rows, before the generator is taken
    StartScan();
}

void RunStart::StartScan() {
    GlobalStore& g = ctx_.store();
    const model::TestSettings& s = ctx_.settings();
    ctx_.setPhase(RunPhase::Starting);
    g.MeasureActive = kTrue;
    w_.label(QStringLiteral("lbCurrLevel"))->setCaption(QStringLiteral("-----"));
    charts::ClearTraces();  // the chart's lines begin afresh; the last run's picture stayed until now
    st_.Levelling = model::LevellingOutcome::None;
    ctx_.loadChoices();
    run_.parts().computed.beginRun();
    run_.parts().reports.beginRun();
    run_.parts().rows.AutoSelectScanParams(ScanRows::Row::Save);
    if (!runcore::takeGenerator(ctx_)) {
        run_.endRun();
        return;
    }
    if (isSet(s.MultiScan)) {
        g.MultiScanRunning = kTrue;
        if (!run_.parts().rows.AutoSelectScanParams(ScanRows::Row::Load)) return;
    }
    ctx_.breakIndex = 0;
    // the EUT watched: it must work before any disturbance
    if (!run_.parts().steps.calibrating() && !ctx_.eut().startTest(ctx_)) {
        run_.endRun();
        return;
    }
    if (g.testMethod() == model::TestMethod::Stripline || g.testMethod() == model::TestMethod::MakeStriplineTable)
        run_.parts().stripline.StartTest();
    else
        run_.parts().sweep.AutoStartSweep();
}

}  // namespace tarvo::automotive
