// The bulk-current-injection sweep of the automotive window (test methods 2, 3 and 4): the start of a
// sweep, the dwell timer that measures the finished step, picks and sends the next level and moves
// the frequency on, the step timer that sends the next frequency or ends the sweep, the multi-scan
// rows with their limit files, the calibration point and the end of every run.
#include "automotive/panel/autopanel.h"
#include "automotive/run/autorun.h"
#include "automotive/run/levelrules.h"
#include "charts/graphlib.h"
#include "charts/windowchart.h"
#include "driverlink/procedures.h"
#include "instrdialogs/formops.h"
#include "model/conversions.h"
#include "model/levelling.h"
#include "model/limitrecord.h"
#include "model/numtext.h"
#include "model/runsteps.h"
#include "model/tracefile.h"
#include "platform/files/vbnum.h"
#include "platform/forms/clock.h"
#include "platform/forms/controls.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/units.h"
#include "runcore/firstdwell.h"
#include "runcore/recordpoint.h"
#include "runcore/runend.h"
#include "shell/eventlog.h"
#include "shell/infodialog.h"

namespace tarvo::automotive {

using namespace driverlink;

namespace {

constexpr int kMeasureGrid = 0;

void enableTimer(Form& w, const char* name, bool on) {
    if (auto* t = w.timer(QLatin1String(name))) t->setEnabled(on);
}

// The sweep's next frequency by the automotive step unit (the percent flag alone decides).
float steppedFreq(float freq) {
    const model::TestSettings& s = store().AutoSettings;
    return model::nextSweepFreq(freq, s.StepInPercent != 0, s.StepPercent, s.StepFreq);
}

// The frequency a break-point test expects next: the linear step when the linear-step flag is set and
// the percent flag is not, else the percent step.
float predictedFreq(float freq) {
    const model::TestSettings& s = store().AutoSettings;
    const bool linear = s.CondStepInPercent != 0 && s.StepInPercent == 0;
    return linear ? model::nextSweepFreq(freq, false, s.StepPercent, s.StepFreq)
                  : model::predictedPercentFreq(freq, s.StepPercent);
}

// Takes the limit file of a multi-scan row (or the single-scan one) into LimitData.
void loadLimit(const QString& name) {
    QString trimmed = name;
    trimmed.remove(QChar(0));
    trimmed = trimmed.trimmed();
    if (trimmed.isEmpty() || !model::isSafeFileStem(trimmed)) return;
    model::LoadLimitFile(model::limitFilePath(trimmed), store().LimitData);
}

}  // namespace

// ---- the start of a sweep ---------------------------------------------------------------------------------

void AutoRun::AutoStartSweep() {
    Form& w = *w_;
    GlobalStore& g = store();
    model::TestSettings& s = g.AutoSettings;
    const model::TestMethod method = g.testMethod();
    resetRunPosition();

    // 1: the level table that fits the set-up, and the start on one of its points
    if (!calibrating()) {
        if ((method == model::TestMethod::Bci || isSet(g.CurrentProbeRun)) && !findMatchingTable()) return;
        startOnTablePoint();
    }
    // 2-4: the captions, the set-up panels, the lock; the run is on from here (an exit ends it)
    showRunOn();
    AutoEnableSetupPanels(w, false);
    offerPause();
    if (!isSet(g.MakingTable)) {
        w.button(QStringLiteral("cmdPause"))->setFocus();
        enableTimer(w, "TimerLoggin", true);
    }
    AutoShowScanParameters(w);
    AutoLockFormControls(false, g.KeepEnabledNames);

    // 5: the level of the first step
    if (calibrating()) {
        g.CurLevel = AutoStartLevel() + 1.0f;
    } else if (method == model::TestMethod::BciClosedLoop) {
        g.TableLevel = nextLevelAt(g.TableIndex);
        if (!isSet(g.SecondSweep)) setForwardPowerLimit(g.TableIndex);
        g.CurLevel = g.TableLevel - 6.0f;
        // each row's records follow those of the rows before it
        st_.RecordBase = g.MultiScanRow > 1 ? int(g.BciTestValues.size()) : 0;
        g.BciTestValues.resize(std::size_t(st_.RecordBase + g.TableIndex + 1));
        if (st_.RecordBase == 0) std::fill(g.BciTestValues.begin(), g.BciTestValues.end(), BciTestValue{});
    } else if (method == model::TestMethod::Bci) {
        g.CurLevel = nextLevelAt(g.TableIndex);
    }
    if (!calibrating()) ++g.TableIndex;
    // 6
    g.CurFreq = s.StartFreq;

    // 7: CW, held at the table point of the CW frequency
    if (isSet(s.CWOn) && !calibrating()) {
        const model::TableGrid grid = model::gridOf(g.AutoTableData);
        if (!(s.CWFreq >= grid.Start && s.CWFreq <= grid.Stop && grid.Start > 0)) {
            AutoEndRun();
            MsgBox(QStringLiteral("Cannot find related level"), vbCritical, DefaultMsgTitle);
            return;
        }
        const qint16 k = grid.indexOf(s.CWFreq);
        // every dwell of the CW run takes this point's level and limits (the step in force is TableIndex - 1)
        cwPoint_ = k;
        cwFreq_ = grid.freqAt(s.CWFreq);
        g.TableIndex = qint16(k + 1);
        if (method == model::TestMethod::BciClosedLoop) {
            g.TableLevel = nextLevelAt(k);
            setForwardPowerLimit(k);
        }
        if (runcore::ended(AutoSetFreq(cwFreq_))) return;
        runcore::holdFirstDwell(ctx_, true);  // no dwell steps on while the CW point is set up
        g.CurLevel = nextLevelAt(k);
        if (runcore::ended(AutoSetLevel(g.CurLevel))) return;
        if (runcore::ended(Autosetmodul(s.ModIndex))) return;
        if (runcore::ended(AutoRFON())) return;
        // a hold from the table watches the interlock at each dwell tick; a levelled one at each levelling tick
        ctx_.holdsCw = true;
        runcore::beginFirstStep(ctx_, isTableLevelRun());
        w.button(QStringLiteral("cmdPause"))->setEnabled(false);
        SetStatus(QStringLiteral("CW MODE"));
        return;
    }

    // 8-9: frequency, level, modulation, RF (their sends let the chain's timers run)
    const quint64 ticks = ticks_;
    if (!(calibrating() && isSet(s.CWOn)))
        if (runcore::ended(AutoSetFreq(g.CurFreq))) return;
    runcore::holdFirstDwell(ctx_, true);
    if (runcore::ended(AutoSetLevel(g.CurLevel))) return;
    if (isSet(g.CurrentProbeRun) && !calibrating()) {
        if (runcore::ended(AutoMODOFF())) return;
        g.TableIndex =
            model::AutoTableIndexOf(g.AutoTableData, model::AutoTableFreqAt(g.AutoTableData, s.StartFreq)) + 1;
    } else if (runcore::ended(Autosetmodul(s.ModIndex))) {
        return;
    }
    if (runcore::ended(AutoRFON())) return;

    // 10: a table-level run dwells now; a levelled one waits for the levelling timer
    if (isTableLevelRun()) {
        w.check(QStringLiteral("cmdCW"))->setEnabled(false);
    } else if (!calibrating()) {
        st_.AutoTableCopy = g.AutoTableData;
    }
    // no dwell before the levelling has accepted a step (unless it already has, meanwhile)
    if (isTableLevelRun() || ticks_ == ticks) runcore::beginFirstStep(ctx_, isTableLevelRun());
}

// ---- the end of a dwell -----------------------------------------------------------------------------------

void AutoRun::TimerDwell() {
    ++ticks_;
    Form& w = *w_;
    GlobalStore& g = store();
    const model::TestSettings& s = g.AutoSettings;
    const model::TestMethod method = g.testMethod();
    w.label(QStringLiteral("lbCurrLevel"))->setForeColor(vbWhite);
    if (ctx_.runEnded()) {  // a late tick after the run ended
        ctx_.arm(runcore::StepTimer::Dwell, false);
        return;
    }
    if (method == model::TestMethod::Stripline || method == model::TestMethod::MakeStriplineTable) {
        NextStep();
        return;
    }
    if (isTableLevelRun()) {
        // nothing is read without a field; the step is played again at the continue
        if (stopsForInterlock()) return;
        // a CW hold sends nothing while it holds: its dwell ticks watch the interlock and take a pause
        // request (the space bar, or the pause button after a continue)
        if (ctx_.holdsCw) {
            if (isSet(g.PauseRequest)) setPause();
            return;
        }
    }
    if (method == model::TestMethod::Bci && !PlotCurrentPoint()) {
        // nothing is stored of a reply the test cannot take; the step is played again at the continue
        if (!ctx_.runEnded()) pauseForUnreadableMeter();
        return;
    }
    if (ctx_.runEnded()) return;
    ctx_.arm(runcore::StepTimer::Dwell, false);
    const float finishedLevel = g.CurLevel;

    // a CW run stays on its point; a sweep goes on to the next one
    const bool cw = cwPoint_ >= 0;
    const int next = cw ? cwPoint_ : g.TableIndex;
    if (!calibrating()) {
        if (method == model::TestMethod::BciClosedLoop) {
            g.TableLevel = nextLevelAt(next);
            setForwardPowerLimit(next);
            w.label(QStringLiteral("lbFwdMeas"))->setForeColor(vbWhite);
            g.CurLevel = g.TableLevel - 6.0f;
            const std::size_t wanted = std::size_t(st_.RecordBase + g.TableIndex + 1);
            if (g.BciTestValues.size() < wanted) g.BciTestValues.resize(wanted);
        } else if (method == model::TestMethod::Bci) {
            g.CurLevel = nextLevelAt(next);
        }
        if (!cw) ++g.TableIndex;
        if (model::breakPointReached(s, ctx_.breakIndex, predictedFreq(g.CurFreq)))
            if (!breakPoint(false)) return;
        if (g.CurFreq < s.StopFreq)
            if (runcore::ended(AutoSetLevel(g.CurLevel))) return;
    }

    g.NextFreq = g.CurFreq;
    if (!isSet(s.CWOn)) {
        g.CurFreq = steppedFreq(g.CurFreq);
        ++g.PointIndex;
    }
    DoEventsOnce();
    if (ctx_.runEnded()) return;
    if (calibrating())
        AutoPlotMeasuredPoint(g.NextFreq, finishedLevel);
    else if (isSet(g.CurrentProbeRun) && !cw)
        AutoStoreMeasuredLevel(finishedLevel);

    if (calibrating() && model::breakPointReached(s, ctx_.breakIndex, g.CurFreq))
        if (!breakPoint(true)) return;
    if (g.CurFreq > s.StopFreq) g.CurFreq = s.StopFreq;
    if (isSet(g.PauseRequest))
        setPause();
    else
        ctx_.arm(runcore::StepTimer::Continue);
}

// ---- the next step ----------------------------------------------------------------------------------------

void AutoRun::TimerContinue() {
    ++ticks_;
    Form& w = *w_;
    GlobalStore& g = store();
    model::TestSettings& s = g.AutoSettings;
    ctx_.arm(runcore::StepTimer::Continue, false);
    if (ctx_.runEnded()) return;
    if (g.NextFreq < s.StopFreq) {
        if (!isSet(g.CurrentProbeRun))
            if (runcore::ended(Autosetmodul(0))) return;
        // the frequency held (the table point of a CW run from its table), or the next one
        const float freq = isSet(s.CWOn) ? (cwPoint_ >= 0 ? cwFreq_ : s.CWFreq) : g.CurFreq;
        if (runcore::ended(AutoSetFreq(freq))) return;
        ctx_.followSend(isTableLevelRun());  // the send armed the dwell or the levelling
        if (!isSet(s.CWOn) && g.testMethod() == model::TestMethod::Stripline) striplineLevelStep();
        return;
    }

    // the sweep has ended
    if (calibrating()) {
        AutoNextPosition();
        return;
    }
    if (isSet(s.MultiScan) && g.MultiScanRow < model::scanRowsInUse(s)) {
        AutoSelectScanParams(ScanRow::Load);
        if (g.testMethod() == model::TestMethod::Stripline || g.testMethod() == model::TestMethod::MakeStriplineTable)
            StartTest();
        else
            AutoStartSweep();
        return;
    }
    if (runcore::ended(runcore::fieldOffFirst(ctx_))) return;
    if (MsgBox(QStringLiteral("Would you like to save this sweep?"), vbYesNo | vbQuestion,
               QStringLiteral("Automotive")) == vbYes)
        w.runClick(QStringLiteral("mnuFileChilds"), 7);
    if (auto* chart = charts::WindowChart::of(w)) chart->ReDrawGraph();
    const model::TestMethod method = g.testMethod();
    AutoEndRun();
    shell::LogUi()->printVurizorTestData();
    shell::LogUi()->EndTestLog(&w);
    MsgBox(QStringLiteral("Test Finished"), vbInformation, runTitle());
    if (!isSet(g.CurrentProbeRun) && method == model::TestMethod::BciClosedLoop) {
        w.canvas(QStringLiteral("pctSetupTable"))->setVisible(true);
        w.canvas(QStringLiteral("pctComponents"))->setVisible(false);
        w.canvas(QStringLiteral("pctGraph"))->setVisible(false);
        calls_.SetPosGridsTable(0);
        calls_.FillMakeTableGrid(1, 1500);
    }
}

// ---- multi-scan rows ---------------------------------------------------------------------------------------

void AutoRun::AutoSelectScanParams(ScanRow mode) {
    GlobalStore& g = store();
    model::TestSettings& s = g.AutoSettings;
    auto& names = g.AutoDisplay.MsLimitFile;
    switch (mode) {
        case ScanRow::Save:
            g.MultiScanRow = 0;
            model::saveSingleScan(s);
            names[model::SingleScanSlot].set(s.LimitFile.value());
            setupSaved_ = true;
            break;
        case ScanRow::Restore:
            if (!setupSaved_) return;  // nothing of this run to give back
            g.MultiScanRow = 0;
            model::restoreSingleScan(s);
            s.LimitFile.set(names[model::SingleScanSlot].value());
            // the single-scan limit comes back when a row had taken another one in its place
            if (rowsLoaded_) loadLimit(s.LimitFile.value());
            setupSaved_ = false;
            rowsLoaded_ = false;
            break;
        case ScanRow::Load: {
            const int row = std::clamp<int>(g.MultiScanRow, 0, model::SingleScanSlot - 1);
            model::loadScanRow(s, row);
            s.LimitFile.set(names[std::size_t(row)].value());
            loadLimit(s.LimitFile.value());
            rowsLoaded_ = true;
            g.NewScanRow = kTrue;
            ++g.MultiScanRow;
            break;
        }
    }
}

// ---- a calibration point ------------------------------------------------------------------------------------

void AutoRun::AutoPlotMeasuredPoint(float freq, float level) {
    Form& w = *w_;
    GlobalStore& g = store();
    const int p = g.PointIndex - 1;
    if (p < 0 || p >= model::TablePoints) return;
    const float fwd = autom().autoFwdDbm();
    const float rev = autom().autoRevDbm();
    model::AutoCalVector& v = st_.AutoCalVectorData;
    v.Readings[std::size_t(p)] = model::tenthsOf(level);
    v.ForwardDbm[std::size_t(p)] = fwd;
    v.ReverseDbm[std::size_t(p)] = rev;
    st_.LastPointIndex = qint16(p);
    runcore::RecordedPoint point{freq, level, fwd, rev};
    runcore::PointRecording how;
    if (g.testMethod() == model::TestMethod::MakeStriplineTable) {
        how.chart = runcore::PointChart::LevelFieldFwdRev;
    } else {
        g.MeasuredValue = g.MeasuredValue / 50.0f * 1000.0f;  // the probe reading as a current in mA
        const float unit = g.AutoUnitFactor != 0 ? g.AutoUnitFactor : 1.0f;
        how.chart = runcore::PointChart::LevelCurrentFwdRev;
        point.monitorOnChart = g.MeasuredValue / 1000.0f / unit;
    }
    point.monitor = g.MeasuredValue;
    how.units = {QStringLiteral("dBm"), QStringLiteral("dBm"),
                 model::UnitPrefixOf(g.MeasuredValue * g.AutoUnitFactor) + QStringLiteral("A")};
    runcore::recordPoint(ctx_, point, how);
    instrdialogs::SetGridCell(w.grid(QStringLiteral("gridMakeTable"), kMeasureGrid), g.MeasuredValue, 1, p + 1);
    if (freq >= g.AutoSettings.StopFreq) {
        charts::ClearTrace(2);
        charts::ClearTrace(1);
    }
}

// ---- the end of a run ------------------------------------------------------------------------------------------

void AutoRun::AutoEndRun() {
    if (ending_) return;  // the end of a run never runs inside itself
    ending_ = true;
    ctx_.setPhase(RunPhase::Ending);
    Form& w = *w_;
    GlobalStore& g = store();
    const model::TestMethod method = g.testMethod();
    charts::ClearTraces();
    runcore::goesOn(runcore::fieldOffFirst(ctx_));
    shell::takeBackReportHeader();  // a test that never switched RF on leaves no report
    for (const char* t : {"TimerProbe", "TimerDwell", "TimerFieldMeter", "TimerContinue"}) enableTimer(w, t, false);
    AutoSelectScanParams(ScanRow::Restore);
    st_.TestStartTimeSaved = g.TestStartTime;
    g.TestStartTime = elapsedSeconds();
    st_.AutoCalibrating = 0;
    if (g.AutoDisplay.autoOption() == model::AutoMethodOption::Bci &&
        (method == model::TestMethod::BciClosedLoop || method == model::TestMethod::MakeTable))
        if (auto* c = chart()) c->ApplyLimit();
    w.button(QStringLiteral("cmdExec"))->setCaption(QStringLiteral("Start Test"));
    w.button(QStringLiteral("cmdMakeExec"))->setCaption(QStringLiteral("Start Cal"));
    SetStatus(isSet(g.MakingTable) ? QStringLiteral("End Of Calibration") : QStringLiteral("   End Of TEST"));
    g.MakingTable = kFalse;
    g.MakeTableStart = kFalse;
    w.button(QStringLiteral("cmdPause"))->setEnabled(false);
    AutoLockFormControls(true, g.KeepEnabledNames);
    AutoEnableSetupPanels(w, true);
    for (const char* name : {"cmdPause", "cmdMakePause"}) {
        w.button(QLatin1String(name))->setCaption(QStringLiteral("Pause"));
        w.button(QLatin1String(name))->setEnabled(false);
    }
    w.check(QStringLiteral("cmdCW"))->setEnabled(true);
    w.label(QStringLiteral("lbFwdMeas"))->setForeColor(vbWhite);
    ShowFreqSpin(false);
    ShowLevelSpin(false);
    AutoShowScanParameters(w);
    enableTimer(w, "TimerLoggin", false);
    g.MultiScanRunning = kFalse;
    g.MeasureActive = kFalse;
    g.FirstSweepDone = kFalse;
    g.TestPaused = kFalse;
    g.CurrentProbeRun = kFalse;
    ctx_.endSweep();
    g.PauseRequest = kFalse;
    ctx_.holdsCw = false;
    cwPoint_ = -1;
    AutoExitDrivers();
    ctx_.setPhase(RunPhase::Idle);
    ending_ = false;
}

}  // namespace tarvo::automotive
