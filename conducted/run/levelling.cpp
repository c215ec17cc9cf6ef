// Closed-loop levelling on the monitor: each tick of TimerProbe reads the monitor, corrects the level
// by the calibration's or the current-probe run's rule and accepts the step in its window or when the
// last levels alternate; the range box; the read-outs of an accepted current-probe step; and the end
// of the first current-probe sweep with its corrected table and the second sweep.
#include "model/levelling.h"
#include "charts/graphlib.h"
#include "charts/windowchart.h"
#include "conducted/run/condrun.h"
#include "conducted/run/conductedrun.h"
#include "conducted/run/levelsteps.h"
#include "driverlink/procedures.h"
#include "model/leveltables.h"
#include "model/numtext.h"
#include "model/tracefile.h"
#include "platform/files/programfolder.h"
#include "platform/files/vbnum.h"
#include "platform/forms/units.h"
#include "runcore/interlock.h"
#include "runcore/recordpoint.h"
#include "shell/eventlog.h"
#include "store/store.h"

#include <algorithm>

namespace tarvo::conducted {

namespace {

void setBack(Form& w, const char* name, qint64 colour) {
    if (forms::Control* c = w.find(QLatin1String(name))) c->setBackColor(colour);
}

void monitorColour(Form& w, qint64 colour) {
    setBack(w, "lbMonitorMeas", colour);
    setBack(w, "tbMakeMonitor", colour);
}

}  // namespace

// ---- the tick -------------------------------------------------------------------------------------------------

void ConductedRun::probeTick() {
    forms::Timer* probe = w_.timer(QStringLiteral("TimerProbe"));
    if (probe) probe->setEnabled(false);
    if (phase() != RunPhase::Levelling) return;  // a late tick of no levelling switches itself off
    GlobalStore& g = store();
    const model::TestSettings& s = g.CondSettings;
    const runcore::RunContext::StepMark endings = ctx_.mark();
    DoEventsOnce();
    if (phase() != RunPhase::Levelling || ctx_.runEnded(endings)) return;
    // 2. the interlock pauses the run; the continue levels the step again
    if (runcore::stepStopsForInterlock(ctx_, *this)) return;
    if (ctx_.runEnded(endings) || phase() != RunPhase::Levelling) return;
    // 3. the level the last tick computed must lie in the generator's range
    if (g.CurLevel > s.GenMaxLevel || g.CurLevel < s.GenMinLevel) {
        rangeBox();
        return;
    }
    // 4. - 5.
    if (g.CoarseStep != 0) {
        g.CoarseStep = 0;
        if (probe) probe->setInterval(300);
    }
    DoEventsOnce();
    if (phase() != RunPhase::Levelling || ctx_.runEnded(endings)) return;
    g.MeasuredValue = driverlink::CondReadPowerMeter(false);
    DoEventsOnce();
    if (phase() != RunPhase::Levelling || ctx_.runEnded(endings)) return;
    if (g.MeasuredValue == driverlink::ReadFailed) {
        // no reading: the next tick reads again, while the run lasts
        if (probe) probe->setEnabled(true);
        return;
    }
    if (g.CondCalibrating != 0)
        calibrationTick(g.MeasuredValue);
    else if (isSet(g.CurrentProbeRun))
        currentProbeTick(g.MeasuredValue);
}

void ConductedRun::acceptStep(bool settled) {
    forms::Timer* probe = w_.timer(QStringLiteral("TimerProbe"));
    if (probe) probe->setEnabled(false);  // the dwell alone ends the step
    if (settled) setBack(w_, "lbCurrLevel", vbYellow);
    monitorColour(w_, vbWhite);
    setPhase(RunPhase::Dwelling);
    if (auto* dwell = w_.timer(QStringLiteral("TimerDwell"))) dwell->setEnabled(true);
}

bool ConductedRun::settle() {
    float higher = 0;
    if (!model::PushLevelReading(store().CurLevel, &higher)) return false;
    store().CurLevel = higher;
    return true;
}

void ConductedRun::calibrationTick(float reading) {
    GlobalStore& g = store();
    const float t = g.CondSettings.TestLevel;
    const float upper = static_cast<float>(double(t) + double(g.CondSettings.Toller));
    auto step = [&] {
        const LevelStep st = CondLevelStep(reading, t);
        monitorColour(w_, vbRed);
        if (st.coarse) {
            g.CoarseStep = kTrue;
            if (auto* probe = w_.timer(QStringLiteral("TimerProbe"))) probe->setInterval(1500);
        }
        g.CurLevel = static_cast<float>(double(g.CurLevel) + double(st.db));
    };
    if (reading < t) {
        step();
        if (settle())
            acceptStep(true);
        else
            SetNextLevel(g.CurLevel);
    } else if (reading > upper) {
        step();
        const runcore::RunContext::StepMark endings = ctx_.mark();
        // a level too high comes down at once
        if (runcore::ended(driverlink::CondSetLevel(g.CurLevel)) || ctx_.runEnded(endings)) return;
        if (settle())
            acceptStep(true);
        else
            SetNextLevel(g.CurLevel);
    } else {
        acceptStep(false);
    }
}

void ConductedRun::currentProbeTick(float reading) {
    GlobalStore& g = store();
    const float t = g.CondSettings.TestLevel;
    const float target = currentProbeTarget(t, g.OvershootCount);
    auto graded = [&] {
        const LevelStep st = CondLevelStepGraded(reading, t, g.CurLevel, g.TableLevel, g.CondDisplay.CPModeStep);
        monitorColour(w_, vbRed);
        if (st.coarse) {
            g.CoarseStep = kTrue;
            if (auto* probe = w_.timer(QStringLiteral("TimerProbe"))) probe->setInterval(1500);
        }
        g.CurLevel = static_cast<float>(double(g.CurLevel) + double(st.db));
    };
    auto settledOrNext = [&] {
        if (settle()) {
            acceptStep(true);
            g.OvershootCount = 0;
            return true;
        }
        SetNextLevel(g.CurLevel);
        return false;
    };
    auto acceptInWindow = [&] {
        acceptStep(false);
        g.OvershootCount = 0;
        UpdateReadouts();
    };
    if (reading < target) {
        if (g.CurLevel < g.TableLevel) {
            graded();
            settledOrNext();
        } else if (g.CurLevel > g.TableLevel) {
            g.CurLevel = g.TableLevel;
            settledOrNext();
        } else {
            acceptInWindow();  // the table level is the ceiling
        }
    } else if (reading > t) {
        graded();
        if (!settledOrNext() && g.OvershootCount < 32767) ++g.OvershootCount;
    } else {
        acceptInWindow();
    }
}

// ---- the range box ---------------------------------------------------------------------------------------------

void ConductedRun::rangeBox() {
    GlobalStore& g = store();
    const model::TestSettings& s = g.CondSettings;
    const runcore::RunContext::StepMark endings = ctx_.mark();
    if (runcore::ended(driverlink::CondRFOFF())) return;
    const QString title = g.RunMsgTitle.isEmpty() ? DefaultMsgTitle : g.RunMsgTitle;
    // the box names the meter whose readings took the level there, with its last reading
    const int answer =
        MsgBox(link().withReadings(QStringLiteral("Level out of RANGE")), vbAbortRetryIgnore | vbExclamation, title);
    if (ctx_.runEnded(endings)) return;
    if (answer == vbAbort) {
        CondEndRun();
        return;
    }
    if (runcore::ended(driverlink::CondRFON())) return;
    if (answer == vbRetry) {
        g.CurLevel = driverlink::CondStartLevel();
        if (runcore::ended(driverlink::CondSetLevel(g.CurLevel))) return;
        if (auto* probe = w_.timer(QStringLiteral("TimerProbe"))) probe->setInterval(1500);
        return;
    }
    // Ignore: the step is dwelt at the bound the level went past
    g.CurLevel = g.CurLevel < s.GenMinLevel ? s.GenMinLevel : s.GenMaxLevel;
    if (runcore::ended(driverlink::CondSetLevel(g.CurLevel))) return;
    if (ctx_.runEnded(endings) || isSet(g.TestPaused)) return;
    acceptStep(false);
}

// ---- the read-outs of an accepted current-probe step -----------------------------------------------------------

void ConductedRun::UpdateReadouts() {
    GlobalStore& g = store();
    if (!isSet(g.MeasureActive)) return;
    const forms::Control* monitor = w_.find(QStringLiteral("lbMonitorMeas"));
    if (!monitor) return;
    const QString c = monitor->caption();
    if (c == QLatin1String("-----")) return;
    QString number = c;
    const float v = float(vb::Val(model::FixDecimal(number)));
    const float p = model::UnitFactorIn(c);
    const charts::WindowChart* chart = charts::WindowChart::of(w_);
    const float rangeFactor = chart ? chart->currentRangeFactor() : 1.0f;
    const float k = rangeFactor / p;
    if (c.contains(QLatin1Char('V')) || isSet(g.TestPaused)) return;
    runcore::RecordedPoint point;
    const runcore::RunContext::StepMark endings = ctx_.mark();
    if (g.CalMeterKind >= 1) {
        driverlink::CondReadPowerMeter(false);
        if (ctx_.runEnded(endings)) return;
        point.forward = captionNumber(QStringLiteral("lbFwdMeas"), QStringLiteral(" dBm"));
        if (g.CalMeterKind == 2) point.reverse = captionNumber(QStringLiteral("lbRevMeas"), QStringLiteral(" dBm"));
    }
    point.monitor = static_cast<float>(double(v) / double(k));
    point.freq = captionNumber(QStringLiteral("lbCurrFreq"), QStringLiteral(" MHz"));
    point.level = captionNumber(QStringLiteral("lbCurrLevel"), QStringLiteral(" dBm"));
    runcore::PointRecording how;
    how.chart = runcore::PointChart::LevelCurrentPowers;
    how.powers = g.CalMeterKind;
    // the value is in the unit of the current range: so is the unit of the line
    how.units = {QStringLiteral("dBm"), QStringLiteral("dBm"), model::UnitPrefixOf(rangeFactor) + QStringLiteral("A")};
    runcore::recordPoint(ctx_, point, how);
}

// ---- the corrected table and the second sweep ---------------------------------------------------------------------

void ConductedRun::AskSecondSweep() {
    GlobalStore& g = store();
    model::TestSettings& s = g.CondSettings;
    QString tableShown;
    if (isSet(g.TableCorrected)) {
        QString source = s.TableName.value();
        source.remove(QChar(0));
        s.TableName.set(source);
        source = source.trimmed();
        QString name = askTableFileName(QString()).trimmed();
        // a cancelled dialog, or a name that cannot be a table file's, saves it beside its source
        const QString modified = source + QStringLiteral("_Modified");
        bool recovery = name.isEmpty() || !model::isSafeFileStem(name);
        if (!recovery && !CondWriteTableReport(name, source)) recovery = true;
        if (recovery) {
            name = modified;
            CondWriteTableReport(name, source);
            if (auto* frame = w_.frame(QStringLiteral("frTable"), 1)) frame->setCaption(name);
        }
        correctedName_ = name;
        tableShown = name;
    }
    // a multi-scan run replayed row by row would take every row's levels from the last row's table
    if (s.MultiScan) {
        g.FirstSweepDone = kFalse;
        return;
    }
    if (MsgBox(QStringLiteral("Would you like to start the second sweep"), vbYesNo, QStringLiteral("?")) != vbYes) {
        g.FirstSweepDone = kFalse;
        return;
    }
    g.SecondSweep = kTrue;
    g.TestStartTime = g.TestStartTimeSaved;
    showChartForSweep();
    InitRunControlsList();
    model::ResetTrace(model::theTrace());
    charts::HideMarkers(w_);
    if (auto* dwell = w_.timer(QStringLiteral("TimerDwell"))) dwell->setInterval(vb::CLng(s.Dwell2Step));
    if (isSet(g.TableCorrected)) shell::LogUi()->PrintTableCond(tableShown);
    ArrangeMeasureFrames(w_, 0);
    auto shown = [this](const char* name) {
        const forms::Control* c = w_.find(QLatin1String(name));
        return toFlag(c && c->visible());
    };
    g.TraceHasLevel = shown("lbCurrLevel");
    g.TraceHasForward = shown("lbFwdMeas");
    g.TraceHasReverse = shown("lbRevMeas");
    g.TraceHasMonitor = kFalse;
    setPhase(RunPhase::Starting);
    StartScan();
}

}  // namespace tarvo::conducted
