// The radiated step engine: the dwell timer records the point held and steps to the next frequency;
// timed CW holds, the data-log line of the read-outs, the manual meter timer and the manual steps.
#include "charts/graphlib.h"
#include "driverlink/procedures.h"
#include "model/levelling.h"
#include "model/leveltables.h"
#include "model/numtext.h"
#include "model/runsteps.h"
#include "model/tracefile.h"
#include "platform/files/vbnum.h"
#include "platform/forms/form.h"
#include "radiated/run/radiatedrun.h"
#include "radiated/run/runrules.h"
#include "runcore/breakpoint.h"
#include "runcore/interlock.h"
#include "runcore/recordpoint.h"
#include "store/store.h"

namespace tarvo::radiated {

namespace {

bool missing(const QString& readout) { return readout.isEmpty() || readout == QLatin1String("-----"); }

}  // namespace

QString RadRun::InstrDataToString() const {
    auto field = [](QString t, const QString& unit) {
        t.remove(unit);
        return vb::RSetK(t.trimmed(), 20);
    };
    auto reading = [&](const QString& label, const QString& unit) {
        const QString t = caption(label);
        if (missing(t.trimmed())) return vb::RSetK(QStringLiteral("---"), 20);
        if (unit.isEmpty())
            return field(t, t.contains(QLatin1String("dBm")) ? QStringLiteral("dBm") : QStringLiteral("V/m"));
        return field(t, unit);
    };
    const QString tab = QStringLiteral("\t");
    return field(caption(QStringLiteral("lbCurrFreq")), QStringLiteral("MHz")) + tab +
           field(caption(QStringLiteral("lbCurrLevel")), QStringLiteral("dBm")) + tab +
           reading(QStringLiteral("lbFwdMeas"), QString()) + tab + reading(QStringLiteral("lbRevMeas"), QString()) +
           tab + reading(QStringLiteral("lbMonitorMeas"), QStringLiteral("V/m"));
}

void RadRun::timerDwellTick() {
    GlobalStore& g = store();
    model::TestSettings& s = g.RadSettings;
    RadRunState& r = state_;
    if (isSet(g.SatTestRunning)) {  // the saturation test's frequency commands arm no step
        timer(QStringLiteral("TimerDwell"), false);
        return;
    }
    if (auto* level = w_.find(QStringLiteral("lbCurrLevel"))) level->setBackColor(0xFFFFFF);
    // a long dwell counts its seconds
    if (g.DwellTicksLeft > 0) {
        --g.DwellTicksLeft;
        return;
    }
    g.DwellTicksLeft = g.DwellTicks;
    timer(QStringLiteral("TimerDwell"), false);
    timer(QStringLiteral("TimerContinue"), false);
    if (ctx_.runEnded()) return;  // a late tick: the run ends or ended
    const runcore::RunContext::StepMark step = ctx_.mark();
    if (s.CWOn) {
        CheckCWTime();
        return;
    }
    if (r.ClearTracesPending) {
        charts::ClearTraces();
        r.ClearTracesPending = false;
    }
    r.RunDataLines.append(QString());
    g.LogFreqText = caption(QStringLiteral("lbCurrFreq"));
    g.LogLevelText = caption(QStringLiteral("lbCurrLevel"));
    const bool tableRun = isTableLevelRun();
    const bool withPowerMeter = model::instruments().SelPowerMeter != nullptr;
    if (tableRun) {
        driverlink::services().yield();
        if (ctx_.runEnded(step)) return;
        const float held = g.CurLevel;
        const int i = std::clamp<int>(g.TableIndex, 0, model::TablePoints - 1);
        qint16 flag = 0;
        g.CurLevel =
            float(model::RadUnpackTableWord(g.RadTableData.Words[std::size_t(i)], flag, s.GenMinLevel)) / 10.0f;
        g.TableIndex = qint16(i + 1);
        // the next point's level goes out before the meter reads the point held
        if (g.CurFreq < s.StopFreq && runcore::ended(driverlink::RadSetLevel(g.CurLevel))) return;
        if (runcore::interlockReported(ctx_)) {
            // the point held had no field: it is not recorded, and the continue plays it again
            g.CurLevel = held;
            g.TableIndex = qint16(i);
            runcore::pauseStepForInterlock(ctx_, *this);
            return;
        }
        if (r.NewRowTrace) {
            charts::ClearTrace(0);
            r.NewRowTrace = false;
        }
        if (s.MeterKind == 1) {
            if (!withPowerMeter) {
                runcore::recordPoint(ctx_, {g.CurFreq, held}, levelOnly(true));
            } else {
                recordWithPowerMeter(held);
                if (ctx_.runEnded(step)) return;
            }
        }
    } else if (r.CalPosition == 0) {
        driverlink::services().yield();
        if (ctx_.runEnded(step)) return;
        if (s.MeterKind == 1) {
            if (!withPowerMeter)
                runcore::recordPoint(ctx_, {g.CurFreq, g.CurLevel}, levelOnly(false));
            else
                recordWithPowerMeter(g.CurLevel);
            if (ctx_.runEnded(step)) return;
        } else {
            const float field = readoutNumber(QStringLiteral("lbMonitorMeas"), QStringLiteral("V/m"));
            runcore::RecordedPoint point{g.CurFreq, g.CurLevel};
            point.monitor = field;
            runcore::recordPoint(ctx_, point, withFieldProbe());
        }
    }
    // the next frequency
    g.NextFreq = g.CurFreq;
    g.CurFreq =
        model::nextSweepFreq(g.CurFreq, s.StepInPercent != 0, s.StepPercent, s.StepFreq, model::PercentStep::Added);
    ++g.PointIndex;
    if (r.CalPosition != 0) RadStoreCalPoint(g.NextFreq);
    if (tableRun && g.CurFreq <= s.StopFreq) {
        if (runcore::ended(driverlink::RadSetFreq(g.CurFreq))) return;
        timer(QStringLiteral("TimerDwell"), false);
        timer(QStringLiteral("TimerContinue"), false);
    }
    // a break point
    if (radiated::breakPointReached(s, ctx_.breakIndex, g.CurFreq)) {
        driverlink::services().yield();
        if (ctx_.runEnded(step)) return;
        std::function<float()> startLevel;  // a levelled run starts again from the start level
        if (!tableRun) startLevel = [&s, &g] { return model::RadStartLevel(s, g.LastCalLevel); };
        if (!runcore::stopAtBreakPoint(ctx_, startLevel)) return;
    }
    if (g.CurFreq > s.StopFreq) g.CurFreq = s.StopFreq;
    if (isSet(g.FwdRevTooLow) || isSet(g.PauseRequest)) {
        setPause();
        return;
    }
    timer(QStringLiteral("TimerContinue"), true);
}

// A point recorded from the power meter's read-outs, with the level of the point held.
void RadRun::recordWithPowerMeter(float level) {
    GlobalStore& g = store();
    if (driverlink::RadReadFieldMeter() == driverlink::ReadFailed) return;
    const bool dbm = w_.option(QStringLiteral("optdBm"), 0) && w_.option(QStringLiteral("optdBm"), 0)->value();
    const float fwd = readoutNumber(QStringLiteral("lbFwdMeas"), dbm ? QStringLiteral("dBm") : QStringLiteral("V/m"));
    const QString revText = caption(QStringLiteral("lbRevMeas")).trimmed();
    const bool hasRev = !missing(revText);
    runcore::RecordedPoint point{g.CurFreq, level, fwd};
    if (hasRev) point.reverse = readoutNumber(QStringLiteral("lbRevMeas"), QStringLiteral("dBm"));
    runcore::recordPoint(ctx_, point, withCouplerPair(dbm));
}

// A point of a run that levels by the power meter, or takes its levels from the table, without a
// power meter chosen: the level alone on the chart; a table run keeps it in its trace.
runcore::PointRecording RadRun::levelOnly(bool tableRun) {
    runcore::PointRecording how;
    how.chart = runcore::PointChart::Level;
    how.toTrace = tableRun;
    how.toReadingLine = false;
    return how;
}

// A point read from the field probe: the level and the field, the field in the reading line and the
// data log.
runcore::PointRecording RadRun::withFieldProbe() {
    runcore::PointRecording how;
    how.chart = runcore::PointChart::LevelField;
    how.units = {QString(), QString(), QStringLiteral("V/m")};
    how.dataLog = &state_.RunDataLines;
    how.dataLogLine = [this] { return InstrDataToString(); };
    return how;
}

// A point read from the coupler pair: forward and reverse in dBm, or the forward as a field in V/m; a
// reverse not read is drawn at 0.
runcore::PointRecording RadRun::withCouplerPair(bool dbm) {
    runcore::PointRecording how;
    how.chart = dbm ? runcore::PointChart::LevelFwdRev : runcore::PointChart::LevelFieldRev;
    how.notReadOnChart = 0.0f;
    how.units = {dbm ? QStringLiteral("dBm") : QStringLiteral("V/m"), QStringLiteral("dBm"), QString()};
    how.dataLog = &state_.RunDataLines;
    how.dataLogLine = [this] { return InstrDataToString(); };
    return how;
}

void RadRun::CheckCWTime() {
    const model::TestSettings& s = store().RadSettings;
    if (s.MultiScan && ctx_.cwTimeUp()) {
        unlock();
        RadEndRun(false);
        return;
    }
    if (!isTableLevelRun()) {
        timer(QStringLiteral("TimerProbe"), true);  // the levelling asks about the interlock at each tick
        return;
    }
    // A table hold sends nothing while it holds: the interlock is asked here, so a door opened during
    // the hold pauses it (RF off, the operator told) rather than letting it run on without a field.
    if (!runcore::cwHoldGoesOn(ctx_, *this)) return;
    timer(QStringLiteral("TimerDwell"), true);
}

void RadRun::timerFieldMeterTick() {
    const auto* rf = w_.check(QStringLiteral("cmdRF"));
    if (rf && rf->value() == 1) {
        if (runcore::ended(driverlink::RadRFON())) return;
        store().MeasuredValue = driverlink::RadReadFieldMeter();
    } else {
        runcore::lastCommand(driverlink::RadRFOFF());
    }
}

void RadRun::freqSpin(int direction) {
    GlobalStore& g = store();
    g.CurFreq = manualFreqStep(g.CurFreq, direction, g.RadSettings);
    runcore::lastCommand(driverlink::RadSetFreq(g.CurFreq));  // the operator's button
}

void RadRun::levelSpin(int direction) {
    GlobalStore& g = store();
    g.CurLevel = manualLevelStep(g.CurLevel, direction, g.RadSettings);
    runcore::lastCommand(driverlink::RadSetLevel(g.CurLevel));  // the operator's button
}

}  // namespace tarvo::radiated
