// The stripline methods (5 the test from the level table, 6 its table making): their start with its
// own instrument checks, the step at the end of every dwell, the table level of the next step and the
// timed CW row of a multi-scan run.
#include "automotive/run/parts.h"
#include "driverlink/storesettings.h"
#include "model/conversions.h"
#include "model/levelling.h"
#include "model/runsteps.h"
#include "platform/forms/clock.h"
#include "platform/forms/controls.h"
#include "platform/forms/dialogs.h"
#include "runcore/firstdwell.h"
#include "runcore/outcome.h"
#include "runcore/rowchecks.h"
#include "runcore/takegenerator.h"

namespace tarvo::automotive {

void StriplineRun::refuseStart() {
    runcore::noteRowRefused(ctx_);  // a multi-scan row refused at its start: the test ends as refused
    run_.endRun();
}

// ---- the start -------------------------------------------------------------------------------------------

// The sweep must run upwards, a CW run needs its frequency: true when the start is refused (told).
bool StriplineRun::startRefused() {
    model::TestSettings& s = ctx_.settings();
    if (!isSet(s.CWOn) && s.StartFreq >= s.StopFreq) {
        MsgBox(QStringLiteral("           Cannot Start Test:") + QStringLiteral("\r\n") +
                   QStringLiteral("START Freq. HIGHER Then STOP Freq"),
               vbExclamation, QStringLiteral("STARTING TEST"));
        refuseStart();
        return true;
    }
    if (isSet(s.CWOn)) {
        if (s.CWTime <= 0) s.CWTime = 30;
        if (s.CWFreq < 0) {
            MsgBox(QStringLiteral(" Cannot Start Test:") + QStringLiteral("\r\n") +
                       QStringLiteral("C.W. Frequency NOT Specified"),
                   vbExclamation, QStringLiteral("STARTING TEST"));
            refuseStart();
            return true;
        }
    }
    return false;
}

// The level table and the instruments of a sweep (a CW run takes what it has), then the generator,
// linked and answering: true when the start is refused (the run ended or never began).
bool StriplineRun::instrumentsRefused() {
    GlobalStore& g = ctx_.store();
    model::TestSettings& s = ctx_.settings();
    const model::TestMethod method = g.testMethod();
    QString problems;
    const model::InstrumentSet& set = model::instruments();
    struct Role {
        const model::InstrumentPtr* instrument;
        const char* missing;
        InstrumentFields fields;
    };
    if (!isSet(s.CWOn)) {
        if (!isSet(g.MakingTable) && !run_.parts().steps.findMatchingTable()) return true;
        std::vector<Role> roles{{&set.SelGenerator,
                                 "Generator is not selected",
                                 {&s.GenDriver, &s.GenName, &s.GenBusType, &s.GenComPort, &s.GenBusAddr}},
                                {&set.SelPowerMeter,
                                 "Power Meter is not selected",
                                 {&s.PmDriver, &s.PmName, &s.PmBusType, &s.PmComPort, &s.PmBusAddr}}};
        if (method == model::TestMethod::MakeStriplineTable)
            roles.push_back({&set.SelFieldMeter,
                             "Field Meter is not selected",
                             {&s.MeterDriver, &s.MeterName, &s.MeterBusType, &s.MeterComPort, &s.MeterBusAddr}});
        for (const Role& r : roles) {
            const model::InstrumentPtr& inst = *r.instrument;
            if (!inst) {
                MsgBox(QString::fromLatin1(r.missing));
                refuseStart();
                return true;
            }
            if (!model::CheckInstrumentRange(*inst, s) &&
                MsgBox(inst->InstrName + QStringLiteral(" not support the frequency range selected.") +
                           QStringLiteral("\r\n") + QStringLiteral("do you want to continue however?"),
                       vbYesNo) == vbNo) {
                refuseStart();
                return true;
            }
            takeInstrument(*inst, r.fields);
            const driverlink::InstrumentView view = driverlink::viewOf(inst.get());
            const QString problem = ctx_.link().checkChosenInstrument(&view, false);
            if (!problem.isEmpty()) problems += QStringLiteral("\r\n") + problem;
        }
        if (method == model::TestMethod::Stripline) {
            run_.parts().steps.redrawChart();
            run_.parts().steps.startOnTablePoint();
        }
        if (auto* pause = w_.button(QStringLiteral("cmdPause")); pause->enabled()) pause->setFocus();
        w_.setEnabled(QStringLiteral("TimerLoggin"), true);
    }
    if (!problems.isEmpty()) {
        ctx_.link().communicationError(QStringLiteral("Instruments error report"),
                                       problems + QStringLiteral("\r\n\r\n") +
                                           QStringLiteral("Check your instruments setup.") + QStringLiteral("\r\n") +
                                           QStringLiteral("Test will be stoped now."));
        if (ctx_.isOn() || isSet(g.MeasureActive)) refuseStart();
        return true;
    }
    const runcore::RunContext::StepMark taking = ctx_.mark();
    if (!runcore::takeGenerator(ctx_)) {
        if (!ctx_.failureToldSince(taking)) ctx_.link().communicationError(s.GenName.value().trimmed(), QString());
        if (isSet(g.MeasureActive)) refuseStart();
        return true;
    }
    return false;
}

bool StriplineRun::checksRefuse() {
    GlobalStore& g = ctx_.store();
    const runcore::RowChecks checks(ctx_);
    // 2: the sweep must run upwards, a CW run needs its frequency
    if (startRefused()) return true;
    // 3: the lock; each stripline start counts its dwell afresh
    run_.parts().lock.AutoLockFormControls(false, g.KeepEnabledNames);
    g.DwellTicks = 0;
    g.DwellTicksLeft = 0;
    // 4-6: the table, the instruments, the generator
    return instrumentsRefused();
}

void StriplineRun::StartTest() {
    GlobalStore& g = ctx_.store();
    model::TestSettings& s = ctx_.settings();
    RunSteps& steps = run_.parts().steps;
    driverlink::DriverLink& link = ctx_.link();
    const model::TestMethod method = g.testMethod();
    steps.resetRunPosition();
    g.RunSettings = s;
    g.RunDisplay = ctx_.display();

    // 2-6: the checks of the start (a multi-scan row's boxes name the row)
    if (checksRefuse()) return;
    const bool tableRun = method == model::TestMethod::Stripline || run_.isTableLevelRun();
    // 7: the run is on
    ctx_.breakIndex = 0;
    steps.showRunOn();
    steps.offerPause();
    w_.button(QStringLiteral("cmdPause"))->setFocus();

    // the test values of a stripline test: each multi-scan row's follow those of the rows before it
    if (method == model::TestMethod::Stripline) {
        st_.RecordBase = g.MultiScanRow > 1 ? int(g.StripTestValues.size()) : 0;
        if (st_.RecordBase == 0) g.StripTestValues.assign(1, StripTestValue{});
    }

    // 8-9: the first level and frequency
    if (tableRun) {
        g.CurLevel = steps.nextLevelAt(g.TableIndex);
        const auto i = std::size_t(std::clamp<int>(g.TableIndex, 0, model::TablePoints - 1));
        st_.TableNetPowerW = model::DbmDiffWatt(g.AutoTableData.ForwardDbm[i], g.AutoTableData.ReverseDbm[i]);
        ++g.TableIndex;
    } else {
        g.CurLevel = link.startLevel();
    }
    g.CurFreq = s.StartFreq;

    // 10-11: modulation, then CW at its table point or the sweep's first frequency, level, RF (the
    // sends let the chain's timers run)
    const quint64 ticks = st_.Ticks;
    float freq = g.CurFreq;
    if (isSet(s.CWOn)) {
        if (!holdCwPoint(tableRun)) return;
        freq = tableRun ? st_.CwFreq : s.CWFreq;
    }
    if (runcore::ended(
            runcore::setUpFirstPoint(ctx_, {freq, g.CurLevel, runcore::StartModulation::Settings, tableRun})))
        return;
    steps.readPowerMeter();  // shown on the read-outs
    if (ctx_.runEnded()) return;
    w_.label(QStringLiteral("lbFwdMeas"))->setCaption(QStringLiteral("-----"));
    w_.label(QStringLiteral("lbRevMeas"))->setCaption(QStringLiteral("-----"));
    ctx_.link().waitSettled(200);
    if (run_.isTableLevelRun()) w_.check(QStringLiteral("cmdCW"))->setEnabled(false);
    // the field levelling runs the first step of a levelled run (unless it has meanwhile)
    if (run_.isTableLevelRun() || st_.Ticks == ticks) runcore::beginFirstStep(ctx_, run_.isTableLevelRun());
}

// A CW run holds its frequency: a table run the level table's point of the CW frequency (the stripline
// test takes its level step from it), else the typed CW frequency; the caller sends it. False when the
// table has no point there (the run ended).
bool StriplineRun::holdCwPoint(bool tableRun) {
    GlobalStore& g = ctx_.store();
    const model::TestSettings& s = ctx_.settings();
    ctx_.startCwHoldTime();  // a multi-scan row is held its CW time
    if (tableRun) {
        const model::TableGrid grid = model::gridOf(g.AutoTableData);
        if (!hasLevelAt(g.AutoTableData, s.CWFreq)) {
            const runcore::RowChecks checks(ctx_);  // a multi-scan row's refusal and its box name the row
            runcore::noteFaultEnd(ctx_, QStringLiteral("Cannot find related level"));
            run_.endRun();
            MsgBox(QStringLiteral("Cannot find related level"), vbCritical, DefaultMsgTitle);
            w_.check(QStringLiteral("cmdCW"))->setValue(0);
            return false;
        }
        const qint16 k = grid.indexOf(s.CWFreq);
        g.TableIndex = qint16(g.testMethod() == model::TestMethod::Stripline ? k : k + 1);
        st_.CwPoint = k;
        st_.CwFreq = grid.freqAt(s.CWFreq);
        g.CurLevel = run_.parts().steps.nextLevelAt(k);
    }
    w_.button(QStringLiteral("cmdPause"))->setEnabled(false);
    run_.parts().steps.SetStatus(QStringLiteral("CW MODE"));
    ctx_.holdsCw = true;
    return true;
}

// ---- the step at the end of a dwell ------------------------------------------------------------------------

void StriplineRun::NextStep() {
    GlobalStore& g = ctx_.store();
    const model::TestSettings& s = ctx_.settings();
    RunSteps& steps = run_.parts().steps;
    if (steps.stopsForInterlock()) return;
    if (g.DwellTicksLeft > 0) {
        --g.DwellTicksLeft;
        return;
    }
    g.DwellTicksLeft = g.DwellTicks;
    ctx_.arm(runcore::StepTimer::Dwell, false);
    ctx_.arm(runcore::StepTimer::Continue, false);
    if (isSet(s.CWOn)) {
        // a pause request (the space bar, or the pause button after a continue) is taken between dwells
        if (isSet(g.PauseRequest))
            run_.setPause();
        else
            MultiscanTiming();
        return;
    }
    g.LogFreqText = w_.label(QStringLiteral("lbCurrFreq"))->caption();
    g.LogLevelText = w_.label(QStringLiteral("lbCurrLevel"))->caption();
    if (g.testMethod() == model::TestMethod::Stripline) {
        DoEventsOnce();
        run_.parts().points.recordStriplinePoint();
    }

    g.NextFreq = g.CurFreq;
    g.CurFreq = model::nextSweepFreq(g.CurFreq, steps.percentStep(), s.StepPercent, s.StepFreq);
    ++g.PointIndex;
    // the table making keeps the level the field levelling accepted
    if (steps.calibrating()) run_.parts().points.AutoPlotMeasuredPoint(g.NextFreq, g.LastCalLevel);
    if (run_.isTableLevelRun() && g.CurFreq <= s.StopFreq) {
        if (runcore::ended(ctx_.link().setFreq(g.CurFreq))) return;
        ctx_.arm(runcore::StepTimer::Dwell, false);
        ctx_.arm(runcore::StepTimer::Continue, false);
    }
    // a break point of the stripline lies within the sweep
    const qint16 b = ctx_.breakIndex;
    if (model::breakPointReached(s, b, g.CurFreq) && s.BreakFreq[std::size_t(b)] >= s.StartFreq &&
        s.BreakFreq[std::size_t(b)] <= s.StopFreq)
        if (!steps.breakPoint(!run_.isTableLevelRun())) return;
    if (g.CurFreq > s.StopFreq) g.CurFreq = s.StopFreq;
    if (isSet(g.FwdRevTooLow) || isSet(g.PauseRequest))
        run_.setPause();
    else
        ctx_.arm(runcore::StepTimer::Continue);
}

// ---- the table level of the next stripline step --------------------------------------------------------------

void StriplineRun::striplineLevelStep() {
    GlobalStore& g = ctx_.store();
    model::AutoTable& t = g.AutoTableData;
    g.TableIndex = qint16(std::clamp<int>(g.TableIndex, 0, model::TablePoints - 1));
    if (t.Levels[std::size_t(g.TableIndex)] == -18884 && g.TableIndex > 0) --g.TableIndex;
    const auto i = std::size_t(g.TableIndex);
    g.CurLevel = run_.parts().steps.nextLevelAt(g.TableIndex);
    st_.TableNetPowerW = model::DbmDiffWatt(t.ForwardDbm[i], t.ReverseDbm[i]);
    const std::size_t wanted = std::size_t(st_.RecordBase + g.TableIndex + 1);
    if (g.StripTestValues.size() < wanted) g.StripTestValues.resize(wanted);
    ++g.TableIndex;
    // the step the sweep has gone on to is played at its own level, the last one on the stop frequency too
    runcore::lastCommand(ctx_.link().setLevel(g.CurLevel));
}

// ---- the timed CW row ---------------------------------------------------------------------------------------

// A CW row whose time is up ends as a sweep ends: the next row (RF off before it sets anything), or the test's
// end with RF off.
void StriplineRun::MultiscanTiming() {
    if (ctx_.cwRowTimeUp()) {
        run_.parts().sweep.sweepEnded();
        return;
    }
    ctx_.arm(run_.isTableLevelRun() ? runcore::StepTimer::Dwell : runcore::StepTimer::Probe);
}

}  // namespace tarvo::automotive
