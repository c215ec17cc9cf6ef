// The bulk-current-injection sweep of the automotive window (test methods 2, 3 and 4): the start of a
// sweep, the dwell timer that measures the finished step, picks and sends the next level and moves
// the frequency on, the step timer that sends the next frequency or ends the sweep, and the end of a
// test.
#include "automotive/panel/autopanel.h"
#include "automotive/run/parts.h"
#include "charts/windowchart.h"
#include "model/conversions.h"
#include "model/levelling.h"
#include "model/runsteps.h"
#include "platform/forms/clock.h"
#include "platform/forms/controls.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/units.h"
#include "runcore/calibrationpace.h"
#include "runcore/firstdwell.h"
#include "runcore/newfrequency.h"
#include "runcore/outcome.h"
#include "runcore/rowchecks.h"
#include "runcore/runcontrols.h"
#include "runcore/runend.h"

namespace tarvo::automotive {

namespace {

// The sweep's next frequency by the automotive step unit (the percent flag alone decides).
float steppedFreq(const model::TestSettings& s, float freq) {
    return model::nextSweepFreq(freq, s.StepInPercent != 0, s.StepPercent, s.StepFreq);
}

// The frequency a break-point test expects next: the linear step when the linear-step flag is set and
// the percent flag is not, else the percent step.
float predictedFreq(const model::TestSettings& s, float freq) {
    const bool linear = s.CondStepInPercent != 0 && s.StepInPercent == 0;
    return linear ? model::nextSweepFreq(freq, false, s.StepPercent, s.StepFreq)
                  : model::predictedPercentFreq(freq, s.StepPercent);
}

}  // namespace

// ---- the start of a sweep ---------------------------------------------------------------------------------

void BciSweep::AutoStartSweep() {
    GlobalStore& g = ctx_.store();
    model::TestSettings& s = ctx_.settings();
    RunSteps& steps = run_.parts().steps;
    const model::TestMethod method = g.testMethod();
    steps.resetRunPosition();

    // 1: the level table that fits the set-up, and the start on one of its points
    if (!steps.calibrating()) {
        if ((method == model::TestMethod::Bci || isSet(g.CurrentProbeRun)) && !steps.findMatchingTable()) return;
        steps.startOnTablePoint();
    }
    // 2-4: the captions, the set-up panels, the lock; the run is on from here (an exit ends it)
    steps.showRunOn();
    AutoEnableSetupPanels(w_, false);
    steps.offerPause();
    if (!isSet(g.MakingTable)) {
        w_.button(QStringLiteral("cmdPause"))->setFocus();
        w_.setEnabled(QStringLiteral("TimerLoggin"), true);
    }
    AutoShowScanParameters(w_, run_.isRunOn());
    run_.parts().lock.AutoLockFormControls(false, g.KeepEnabledNames);

    // 5-6: the level of the first step, the start frequency
    firstStepLevel();
    if (!steps.calibrating()) ++g.TableIndex;
    g.CurFreq = s.StartFreq;

    // 7: CW, held at the table point of the CW frequency
    if (isSet(s.CWOn) && !steps.calibrating()) {
        holdCwPoint();
        return;
    }

    // 8-9: modulation (off for a closed loop's levelling), frequency, level, then RF (their sends let the
    // chain's timers run)
    const quint64 ticks = st_.Ticks;
    const bool closedLoopTest = isSet(g.CurrentProbeRun) && !steps.calibrating();
    if (closedLoopTest)
        g.TableIndex =
            model::AutoTableIndexOf(g.AutoTableData, model::AutoTableFreqAt(g.AutoTableData, s.StartFreq)) + 1;
    runcore::FirstPoint first{
        .freqMhz = std::nullopt,
        .levelDbm = g.CurLevel,
        .modulation = closedLoopTest ? runcore::StartModulation::Off : runcore::StartModulation::Settings,
        .tableRun = true};
    if (!(steps.calibrating() && isSet(s.CWOn))) first.freqMhz = g.CurFreq;
    if (runcore::ended(runcore::setUpFirstPoint(ctx_, first))) return;

    // 10: a table-level run dwells now; a levelled one waits for the levelling timer
    if (run_.isTableLevelRun()) {
        w_.check(QStringLiteral("cmdCW"))->setEnabled(false);
    } else if (!steps.calibrating()) {
        st_.AutoTableCopy = g.AutoTableData;
    }
    // no dwell before the levelling has accepted a step (unless it already has, meanwhile)
    if (run_.isTableLevelRun() || st_.Ticks == ticks) runcore::beginFirstStep(ctx_, run_.isTableLevelRun());
}

// The level of the sweep's first step: above the start level for a calibration, 6 dB under the table
// level for a closed loop (with its forward-power limit and its test values begun), the table level.
void BciSweep::firstStepLevel() {
    GlobalStore& g = ctx_.store();
    RunSteps& steps = run_.parts().steps;
    const model::TestMethod method = g.testMethod();
    if (steps.calibrating()) {
        g.CurLevel = ctx_.link().startLevel() + 1.0f;
    } else if (method == model::TestMethod::BciClosedLoop) {
        g.TableLevel = steps.nextLevelAt(g.TableIndex);
        if (!isSet(g.SecondSweep)) steps.setForwardPowerLimit(g.TableIndex);
        g.CurLevel = runcore::firstPointStartDbm(ctx_, g.TableLevel - 6.0f);
        // each row's records follow those of the rows before it
        st_.RecordBase = g.MultiScanRow > 1 ? int(g.BciTestValues.size()) : 0;
        g.BciTestValues.resize(std::size_t(st_.RecordBase + g.TableIndex + 1));
        if (st_.RecordBase == 0) std::fill(g.BciTestValues.begin(), g.BciTestValues.end(), BciTestValue{});
    } else if (method == model::TestMethod::Bci) {
        g.CurLevel = steps.nextLevelAt(g.TableIndex);
    }
}

// A CW test holds the table point of the CW frequency: its frequency, level, modulation and RF on; its
// dwell ticks watch the interlock (a levelled hold: its levelling ticks).
void BciSweep::holdCwPoint() {
    GlobalStore& g = ctx_.store();
    const model::TestSettings& s = ctx_.settings();
    RunSteps& steps = run_.parts().steps;
    const model::TableGrid grid = model::gridOf(g.AutoTableData);
    if (!hasLevelAt(g.AutoTableData, s.CWFreq)) {
        const runcore::RowChecks checks(ctx_);  // a multi-scan row's refusal and its box name the row
        runcore::noteFaultEnd(ctx_, QStringLiteral("Cannot find related level"));
        run_.endRun();
        MsgBox(QStringLiteral("Cannot find related level"), vbCritical, DefaultMsgTitle);
        return;
    }
    ctx_.startCwHoldTime();  // a multi-scan row is held its CW time
    const qint16 k = grid.indexOf(s.CWFreq);
    // every dwell of the CW run takes this point's level and limits (the step in force is TableIndex - 1)
    st_.CwPoint = k;
    st_.CwFreq = grid.freqAt(s.CWFreq);
    g.TableIndex = qint16(k + 1);
    if (g.testMethod() == model::TestMethod::BciClosedLoop) {
        g.TableLevel = steps.nextLevelAt(k);
        steps.setForwardPowerLimit(k);
    }
    g.CurLevel = steps.nextLevelAt(k);
    // no dwell steps on while the CW point is set up
    if (runcore::ended(
            runcore::setUpFirstPoint(ctx_, {st_.CwFreq, g.CurLevel, runcore::StartModulation::Settings, true})))
        return;
    ctx_.holdsCw = true;
    runcore::beginFirstStep(ctx_, run_.isTableLevelRun());
    w_.button(QStringLiteral("cmdPause"))->setEnabled(false);
    steps.SetStatus(QStringLiteral("CW MODE"));
}

// ---- the end of a dwell -----------------------------------------------------------------------------------

void BciSweep::TimerDwell() {
    ++st_.Ticks;
    GlobalStore& g = ctx_.store();
    const model::TestSettings& s = ctx_.settings();
    RunSteps& steps = run_.parts().steps;
    const model::TestMethod method = g.testMethod();
    w_.label(QStringLiteral("lbCurrLevel"))->setForeColor(vbWhite);
    if (ctx_.runEnded()) {  // a late tick after the run ended
        ctx_.arm(runcore::StepTimer::Dwell, false);
        return;
    }
    if (method == model::TestMethod::Stripline || method == model::TestMethod::MakeStriplineTable) {
        run_.parts().stripline.NextStep();
        return;
    }
    // a CW row whose time is up ends as a sweep ends: the next row (RF off before it sets anything), or the
    // test's end with RF off
    if (ctx_.holdsCw && ctx_.cwRowTimeUp()) {
        ctx_.arm(runcore::StepTimer::Dwell, false);
        sweepEnded();
        return;
    }
    if (run_.isTableLevelRun()) {
        // nothing is read without a field; the step is played again at the continue
        if (steps.stopsForInterlock()) return;
        // a CW hold sends nothing while it holds: its dwell ticks watch the interlock and take a pause
        // request (the space bar, or the pause button after a continue)
        if (ctx_.holdsCw) {
            if (isSet(g.PauseRequest))
                run_.setPause();
            else
                ctx_.setCwHoldTick(s.Dwell);  // a timed row's hold ends on its time
            return;
        }
    }
    if (!eutChecked()) return;
    if (method == model::TestMethod::Bci && !run_.parts().points.PlotCurrentPoint()) {
        // nothing is stored of a reply the test cannot take; the step is played again at the continue
        if (!ctx_.runEnded()) run_.parts().points.pauseForUnreadableMeter();
        return;
    }
    if (ctx_.runEnded() || !ctx_.eut().afterPointRead(ctx_, run_)) return;
    ctx_.arm(runcore::StepTimer::Dwell, false);
    const float finishedLevel = g.CurLevel;

    // a CW run stays on its point; a sweep goes on to the next one
    const bool cw = st_.CwPoint >= 0;
    if (!steps.calibrating()) {
        if (!nextTableStep(cw, cw ? st_.CwPoint : g.TableIndex)) return;
    }

    g.NextFreq = g.CurFreq;
    if (!isSet(s.CWOn)) {
        g.CurFreq = steppedFreq(s, g.CurFreq);
        ++g.PointIndex;
    }
    DoEventsOnce();
    if (ctx_.runEnded()) return;
    if (steps.calibrating())
        run_.parts().points.AutoPlotMeasuredPoint(g.NextFreq, finishedLevel);
    else if (isSet(g.CurrentProbeRun) && !cw)
        run_.parts().points.AutoStoreMeasuredLevel(finishedLevel);

    if (steps.calibrating() && model::breakPointReached(s, ctx_.breakIndex, g.CurFreq))
        if (!steps.breakPoint(true)) return;
    if (g.CurFreq > s.StopFreq) g.CurFreq = s.StopFreq;
    if (!isSet(g.PauseRequest))
        ctx_.arm(runcore::StepTimer::Continue);
    else if (steps.calibrating())
        run_.setPause();
    else
        runcore::pauseWithPointRead(ctx_, run_);  // a test's point is read: RF comes back with the next point
}

// The EUT checked at the point held, before the point is read and the next level goes out (a test's
// points of bulk current injection). False when the step stops there.
bool BciSweep::eutChecked() {
    const GlobalStore& g = ctx_.store();
    const model::TestMethod method = g.testMethod();
    if (run_.parts().steps.calibrating() ||
        (method != model::TestMethod::Bci && method != model::TestMethod::BciClosedLoop))
        return true;
    // what the level gives the EUT: the current the table was made for, or the current levelled (mA)
    const float freq = run_.parts().steps.freqInForce();
    const bool closedLoop = method == model::TestMethod::BciClosedLoop;
    const auto milliamperes = [](float probeReading) { return float(double(probeReading) / 50.0 * 1000.0); };
    const float current = closedLoop ? milliamperes(g.MeasuredValue) : model::LimitAt(st_.TableLimit, freq);
    runcore::HeldPoint point{freq, g.CurLevel, current, QStringLiteral("mA")};
    if (closedLoop)
        point.readQuantity = [this, milliamperes] {
            return runcore::valueOf(run_.parts().steps.readPowerMeter(), milliamperes);
        };
    return ctx_.eut().pointChecked(ctx_, point);
}

// A test's next step from the table (point `next`): its level (a closed loop's 6 dB under the table
// level, with its forward-power limit), a break point before it, the level sent. False when the run
// ended on the way.
bool BciSweep::nextTableStep(bool cw, int next) {
    GlobalStore& g = ctx_.store();
    const model::TestSettings& s = ctx_.settings();
    RunSteps& steps = run_.parts().steps;
    const model::TestMethod method = g.testMethod();
    if (method == model::TestMethod::BciClosedLoop) {
        g.TableLevel = steps.nextLevelAt(next);
        steps.setForwardPowerLimit(next);
        w_.label(QStringLiteral("lbFwdMeas"))->setForeColor(vbWhite);
        g.CurLevel = runcore::closedLoopStartDbm(ctx_, g.CurLevel, g.TableLevel - 6.0f);
        const std::size_t wanted = std::size_t(st_.RecordBase + g.TableIndex + 1);
        if (g.BciTestValues.size() < wanted) g.BciTestValues.resize(wanted);
    } else if (method == model::TestMethod::Bci) {
        g.CurLevel = steps.nextLevelAt(next);
    }
    if (!cw) ++g.TableIndex;
    if (model::breakPointReached(s, ctx_.breakIndex, predictedFreq(s, g.CurFreq)))
        if (!steps.breakPoint(false)) return false;
    return !(g.CurFreq < s.StopFreq && runcore::ended(ctx_.eut().nextPointLevel(ctx_, g.CurLevel)));
}

// ---- the next step ----------------------------------------------------------------------------------------

void BciSweep::TimerContinue() {
    ++st_.Ticks;
    GlobalStore& g = ctx_.store();
    const model::TestSettings& s = ctx_.settings();
    ctx_.arm(runcore::StepTimer::Continue, false);
    if (ctx_.runEnded()) return;
    if (g.NextFreq < s.StopFreq) {
        if (!isSet(g.CurrentProbeRun)) {
            if (runcore::ended(ctx_.link().setModul(0))) return;
        } else if (ctx_.choices().carrierLevelling) {
            if (runcore::ended(ctx_.link().modOff())) return;  // the next point is levelled on the carrier
        }
        // the frequency held (the table point of a CW run from its table), or the next one
        const float freq = isSet(s.CWOn) ? (st_.CwPoint >= 0 ? st_.CwFreq : s.CWFreq) : g.CurFreq;
        const std::optional<float> start = run_.parts().computed.calibrationPointStart();
        if (runcore::ended(runcore::sendPointWithStart(ctx_, freq, start))) return;
        if (runcore::ended(run_.parts().current.readAtArrival())) return;
        ctx_.followSend(run_.isTableLevelRun());  // the send armed the dwell or the levelling
        run_.parts().computed.predictNextPoint();
        if (!isSet(s.CWOn) && g.testMethod() == model::TestMethod::Stripline)
            run_.parts().stripline.striplineLevelStep();
        ctx_.settleFirstTick();
        return;
    }
    sweepEnded();
}

// The sweep (or a CW row's hold) has ended: a calibration's next position, the next multi-scan row (RF and
// modulation off first, before anything of its start), or the test's end.
void BciSweep::sweepEnded() {
    GlobalStore& g = ctx_.store();
    const model::TestSettings& s = ctx_.settings();
    if (run_.parts().steps.calibrating()) {
        run_.parts().calibration.AutoNextPosition();
        return;
    }
    if (isSet(s.MultiScan) && g.MultiScanRow < model::scanRowsInUse(s)) {
        if (runcore::ended(runcore::endRowFieldOff(ctx_))) return;
        if (!run_.parts().rows.AutoSelectScanParams(ScanRows::Row::Load)) return;
        if (g.testMethod() == model::TestMethod::Stripline || g.testMethod() == model::TestMethod::MakeStriplineTable)
            run_.parts().stripline.StartTest();
        else
            AutoStartSweep();
        return;
    }
    finishTest();
}

// The test's end: RF off first, the sweep offered for saving, the run ended, its event log and report
// closed, "Test Finished"; a closed loop that corrected the table shows the table made.
void BciSweep::finishTest() {
    GlobalStore& g = ctx_.store();
    if (runcore::ended(runcore::fieldOffFirst(ctx_))) return;
    if (MsgBox(QStringLiteral("Would you like to save this sweep?"), vbYesNo | vbQuestion,
               QStringLiteral("Automotive")) == vbYes)
        w_.runClick(QStringLiteral("mnuFileChilds"), 7);
    if (auto* chart = run_.parts().steps.chart()) chart->ReDrawGraph();
    const model::TestMethod method = g.testMethod();
    run_.endRun();
    run_.parts().reports.closeTest({});
    MsgBox(QStringLiteral("Test Finished"), vbInformation, run_.parts().steps.runTitle());
    if (!isSet(g.CurrentProbeRun) && method == model::TestMethod::BciClosedLoop) {
        w_.canvas(QStringLiteral("pctSetupTable"))->setVisible(true);
        w_.canvas(QStringLiteral("pctComponents"))->setVisible(false);
        w_.canvas(QStringLiteral("pctGraph"))->setVisible(false);
        run_.calls().SetPosGridsTable(0);
        run_.calls().FillMakeTableGrid(1, 1500);
    }
}

}  // namespace tarvo::automotive
