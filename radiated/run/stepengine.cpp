// The radiated step engine: the dwell timer records the point held and steps to the next frequency, the
// continue timer sends it or ends the sweep (a calibration position, a multi-scan row, the run); timed
// CW holds.
#include "charts/graphlib.h"
#include "model/levelling.h"
#include "model/leveltables.h"
#include "model/runsteps.h"
#include "platform/forms/form.h"
#include "radiated/panel/radpanel.h"
#include "radiated/run/parts.h"
#include "radiated/run/runrules.h"
#include "runcore/breakpoint.h"
#include "runcore/interlock.h"
#include "runcore/outcome.h"
#include "runcore/runcontrols.h"
#include "runcore/unusablereading.h"
#include "store/store.h"

namespace tarvo::radiated {

void StepEngine::timerDwellTick() {
    GlobalStore& g = ctx_.store();
    const model::TestSettings& s = ctx_.settings();
    RadRunState& r = state();
    if (isSet(g.SatTestRunning)) {  // the saturation test's frequency commands arm no step
        setTimer("TimerDwell", false);
        return;
    }
    if (auto* level = w_.find(QStringLiteral("lbCurrLevel"))) level->setBackColor(0xFFFFFF);
    // a long dwell counts its seconds
    if (g.DwellTicksLeft > 0) {
        --g.DwellTicksLeft;
        return;
    }
    g.DwellTicksLeft = g.DwellTicks;
    setTimer("TimerDwell", false);
    setTimer("TimerContinue", false);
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
    if (!eutChecked()) return;
    r.RunDataLines.append(QString());
    g.LogFreqText = w_.caption(QStringLiteral("lbCurrFreq"));
    g.LogLevelText = w_.caption(QStringLiteral("lbCurrLevel"));
    const bool tableRun = run_.isTableLevelRun();
    if (tableRun) {
        if (!recordTablePoint(step)) return;
    } else if (r.CalPosition == 0) {
        if (!recordLevelledPoint(step) || !ctx_.eut().afterPointRead(ctx_, run_)) return;
    }
    if (!stepToNextFrequency(step, tableRun)) return;
    // a question the next frequency's commands let in (the window's exit) has paused the run: its continue
    // goes on from the point sent
    if (ctx_.isPaused()) return;
    if (runcore::pauseAsked(ctx_)) {
        // a test's point is read: RF comes back with the next point
        if (r.CalPosition == 0 && !isSet(g.MakingTable))
            runcore::pauseWithPointRead(ctx_, run_);
        else
            run_.setPause();
        return;
    }
    setTimer("TimerContinue", true);
}

// The EUT checked at the point held, before the point is recorded and the next level goes out (a test's
// points only). False when the step stops there.
bool StepEngine::eutChecked() {
    const GlobalStore& g = ctx_.store();
    if (state().CalPosition != 0 || isSet(g.MakingTable)) return true;
    const bool tableRun = run_.isTableLevelRun();
    const std::optional<float> field =
        tableRun ? std::optional<float>(ctx_.settings().TestLevel) : std::optional<float>(g.MeasuredValue);
    runcore::HeldPoint point{g.CurFreq, g.CurLevel, field, QStringLiteral("V/m")};
    if (!tableRun) point.readQuantity = [this] { return runcore::valueOf(ctx_.link().fieldMeterReading()); };
    return ctx_.eut().pointChecked(ctx_, point);
}

// The point held of a table run: the meter reads the point held first, then the next point's level goes
// out (or is kept for the next frequency, which follows in stepToNextFrequency), then the point is
// recorded with its reading.
// False when the step stops here (the interlock or a question's pause took it back, or the run ended).
bool StepEngine::recordTablePoint(runcore::RunContext::StepMark step) {
    GlobalStore& g = ctx_.store();
    const model::TestSettings& s = ctx_.settings();
    driverlink::services().yield();
    if (ctx_.runEnded(step)) return false;
    const float held = g.CurLevel;
    const bool read = s.MeterKind == 1 && model::instruments().SelPowerMeter;
    const std::optional<runcore::RecordedPoint> reading = read ? readCouplerPair(held) : std::nullopt;
    if (ctx_.runEnded(step) || (read && !reading)) return false;
    if (!ctx_.eut().afterPointRead(ctx_, run_)) return false;
    const int i = std::clamp<int>(g.TableIndex, 0, model::TablePoints - 1);
    qint16 flag = 0;
    g.CurLevel = float(model::RadUnpackTableWord(g.RadTableData.Words[std::size_t(i)], flag, s.GenMinLevel)) / 10.0f;
    g.TableIndex = qint16(i + 1);
    if (g.CurFreq < s.StopFreq && runcore::ended(ctx_.eut().nextPointLevel(ctx_, g.CurLevel))) return false;
    if (runcore::pointTakenBack(ctx_, run_)) {
        // the point held had no field for some of its dwell: its reading is not recorded, and the
        // continue plays it again
        g.CurLevel = held;
        g.TableIndex = qint16(i);
        return false;
    }
    if (state().NewRowTrace) {
        charts::ClearTrace(0);
        state().NewRowTrace = false;
    }
    if (s.MeterKind != 1) return true;
    if (!read)
        runcore::recordPoint(ctx_, pointAt(held), levelOnly(true));
    else if (reading)
        runcore::recordPoint(ctx_, *reading, withCouplerPair(dbmReadouts()));
    return true;
}

// The point of a closed-loop test, levelled: on the power meter's read-outs, or the field the levelling
// read last. False when the step stops here (the interlock or a question's pause took it back: the continue
// levels it again) or the run ended.
bool StepEngine::recordLevelledPoint(runcore::RunContext::StepMark step) {
    GlobalStore& g = ctx_.store();
    driverlink::services().yield();
    if (ctx_.runEnded(step)) return false;
    std::optional<runcore::RecordedPoint> point = pointAt(g.CurLevel);
    runcore::PointRecording how = withFieldProbe();
    if (ctx_.settings().MeterKind == 1) {
        const bool read = model::instruments().SelPowerMeter != nullptr;
        point = read ? readCouplerPair(g.CurLevel) : point;
        how = read ? withCouplerPair(dbmReadouts()) : levelOnly(false);
    } else {
        point->monitor = ctx_.link().readouts().monitor.shown;
    }
    if (!point || ctx_.runEnded(step) || runcore::pointTakenBack(ctx_, run_)) return false;
    runcore::recordPoint(ctx_, *point, how);
    return !ctx_.runEnded(step);
}

// The next frequency (a table run sends it here, unless a pause is asked: the continue sends it), a
// calibration's point stored, a break point reached. False when the step stops here.
bool StepEngine::stepToNextFrequency(runcore::RunContext::StepMark step, bool tableRun) {
    GlobalStore& g = ctx_.store();
    const model::TestSettings& s = ctx_.settings();
    g.NextFreq = g.CurFreq;
    g.CurFreq =
        model::nextSweepFreq(g.CurFreq, s.StepInPercent != 0, s.StepPercent, s.StepFreq, model::PercentStep::Added);
    ++g.PointIndex;
    if (state().CalPosition != 0) parts().positions.RadStoreCalPoint(g.NextFreq);
    if (tableRun && g.CurFreq <= s.StopFreq && !runcore::pauseAsked(ctx_)) {
        if (runcore::ended(ctx_.eut().nextFrequency(ctx_, g.CurFreq))) return false;
        setTimer("TimerDwell", false);
        setTimer("TimerContinue", false);
    }
    if (radiated::breakPointReached(s, ctx_.breakIndex, g.CurFreq)) {
        driverlink::services().yield();
        if (ctx_.runEnded(step)) return false;
        std::function<float()> startLevel;  // a levelled run starts again from the start level
        if (!tableRun) startLevel = [&s, &g] { return model::RadStartLevel(s, g.LastCalLevel); };
        if (!runcore::stopAtBreakPoint(ctx_, startLevel)) return false;
        // after the operator's break the levelling climbs from the start level again, predicting nothing
        if (!tableRun) parts().levelling.forgetPoints();
    }
    if (g.CurFreq > s.StopFreq) g.CurFreq = s.StopFreq;
    return true;
}

// A test's point at the frequency held: its multi-scan row, and how its levelling ended (none for a
// point taken from the table).
runcore::RecordedPoint StepEngine::pointAt(float level) const {
    const GlobalStore& g = ctx_.store();
    runcore::RecordedPoint point{g.CurFreq, level};
    point.levelling = run_.isTableLevelRun() ? model::LevellingOutcome::None : run_.state().PointLevelling;
    point.row = ctx_.settings().MultiScan ? g.MultiScanRow + 1 : 0;
    return point;
}

// The forward and reverse read-outs are in dBm (else the forward as a field in V/m).
bool StepEngine::dbmReadouts() const {
    const auto* dbm = w_.option(QStringLiteral("optdBm"), 0);
    return dbm && dbm->value();
}

// The coupler pair read at the level of the point held, as the point its read-outs show; nothing when
// the step stops on the reading: it failed (the communication-error routine ended the run), or it holds
// no power the point can take (over range, no value, refused: the test pauses, naming the meter).
std::optional<runcore::RecordedPoint> StepEngine::readCouplerPair(float level) {
    const driverlink::MeterReading reading = ctx_.link().fieldMeterReading();
    switch (runcore::useOf(reading)) {
        case runcore::ReadingUse::Ended: return std::nullopt;
        case runcore::ReadingUse::Value: break;
        case runcore::ReadingUse::OverRange:
        case runcore::ReadingUse::Unusable: runcore::pauseForUnusableReading(ctx_, run_, reading); return std::nullopt;
    }
    runcore::RecordedPoint point = pointAt(level);
    point.forward = ctx_.link().readouts().forward.shown;
    if (reading.reverse.isShown()) point.reverse = reading.reverse.shown;  // a single channel reads none
    return point;
}

// A point of a run that levels by the power meter, or takes its levels from the table, without a
// power meter chosen: the level alone on the chart; a table run keeps it in its trace.
runcore::PointRecording StepEngine::levelOnly(bool tableRun) {
    runcore::PointRecording how;
    how.chart = runcore::PointChart::Level;
    how.toTrace = tableRun;
    how.toReadingLine = false;
    return how;
}

// A point read from the field probe: the level and the field, the field in the reading line and the
// data log.
runcore::PointRecording StepEngine::withFieldProbe() {
    runcore::PointRecording how;
    how.chart = runcore::PointChart::LevelField;
    how.units = {QString(), QString(), QStringLiteral("V/m")};
    how.dataLog = &state().RunDataLines;
    how.dataLogLine = [this] { return readoutsLogLine(w_); };
    return how;
}

// A point read from the coupler pair: forward and reverse in dBm, or the forward as a field in V/m; a
// reverse not read is drawn at 0.
runcore::PointRecording StepEngine::withCouplerPair(bool dbm) {
    runcore::PointRecording how;
    how.chart = dbm ? runcore::PointChart::LevelFwdRev : runcore::PointChart::LevelFieldRev;
    how.notReadOnChart = 0.0f;
    how.units = {dbm ? QStringLiteral("dBm") : QStringLiteral("V/m"), QStringLiteral("dBm"), QString()};
    how.dataLog = &state().RunDataLines;
    how.dataLogLine = [this] { return readoutsLogLine(w_); };
    return how;
}

void StepEngine::CheckCWTime() {
    if (ctx_.cwRowTimeUp()) {
        unlock();
        parts().pauseEnd.RadEndRun(false);
        return;
    }
    if (!run_.isTableLevelRun()) {
        setTimer("TimerProbe", true);  // the levelling asks about the interlock at each tick
        return;
    }
    // A table hold sends nothing while it holds: the interlock is asked here, so a door opened during
    // the hold pauses it (RF off, the operator told) rather than letting it run on without a field.
    if (!runcore::cwHoldGoesOn(ctx_, run_)) return;
    setTimer("TimerDwell", true);
}

// ---- the next point, or the end of a sweep -----------------------------------------------------------

void StepEngine::timerContinueTick() {
    GlobalStore& g = ctx_.store();
    const model::TestSettings& s = ctx_.settings();
    RadRunState& r = state();
    driverlink::DriverLink& link = ctx_.link();
    setTimer("TimerContinue", false);
    if (ctx_.runEnded()) return;  // a late tick
    const RunPhase stepping = run_.isTableLevelRun() ? RunPhase::Dwelling : RunPhase::Levelling;
    // A CW hold of a test has no stop frequency to reach (a multi-scan CW row holds -1 there): a
    // continue after a pause takes the hold up again at the frequency held.
    if (s.CWOn && r.CalPosition == 0) {
        if (runcore::ended(link.setModul(0))) return;
        setPhase(stepping);
        runcore::lastCommand(link.setFreq(g.CurFreq));
        return;
    }
    if (g.NextFreq < s.StopFreq) {
        // a point levelled on the carrier is levelled with the modulation off
        const bool onCarrier = parts().levelling.levelsOnCarrier();
        if (runcore::ended(onCarrier ? link.modOff() : link.setModul(0))) return;
        setPhase(stepping);
        if (s.CWOn) {
            if (runcore::ended(link.setFreq(s.CWFreq))) return;
        } else {
            ++r.CalPointCount;
            if (runcore::ended(parts().levelling.sendNextPoint(g.CurFreq))) return;
            ctx_.settleFirstTick();
        }
    } else {
        sweepEnded();
    }
    // The later positions of a constant-power calibration replay the first position's levels.
    if (!s.CalMethod && r.CalPosition > 1 && !ctx_.runEnded()) {
        const int i = std::clamp<int>(g.PointIndex, 0, model::TablePoints - 1);
        g.CurLevel = float(g.RadCalVectorData.GenLevels[std::size_t(i)]) / 10.0f;
        runcore::lastCommand(link.setLevel(g.CurLevel));
    }
}

// The sweep reached its stop: a calibration's position ends (the first of a constant-power calibration
// checks the amplifier at its highest level), a test's row or run ends.
void StepEngine::sweepEnded() {
    const model::TestSettings& s = ctx_.settings();
    const qint16 position = state().CalPosition;
    if (position == 1 && !s.CalMethod) saturationAtHighestLevel();
    if (position > 0) {
        parts().positions.CalibrationStep();
    } else {
        unlock();
        parts().pauseEnd.RadEndRun(!s.MultiScan);
    }
}

// The saturation check of a constant-power calibration at the highest level of its first position.
void StepEngine::saturationAtHighestLevel() {
    const model::RadCalVector& v = ctx_.store().RadCalVectorData;
    driverlink::services().yield();
    int highest = -10000;
    float freqAtHighest = v.StartFreq, f = v.StartFreq;
    for (int i = 0; i < model::TablePoints; ++i) {
        if (v.GenLevels[std::size_t(i)] > highest) {
            highest = v.GenLevels[std::size_t(i)];
            freqAtHighest = f;
        }
        if (f > v.StopFreq) break;
        f = v.StepInPercent ? float(double(f) + double(f) * double(v.Step) * 0.01) : float(double(f) + double(v.Step));
    }
    if (ctx_.display().SatTest && model::instruments().SelPowerMeter)
        parts().saturation.RadSaturationPoint(std::min(freqAtHighest, v.StopFreq), float(highest) / 10.0f);
}

}  // namespace tarvo::radiated
