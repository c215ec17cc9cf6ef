// The stripline's levelling tick: the stripline test reads its powers and dwells at the table level
// (method 5); its table making levels the field the field meter reads to the test level (method 6).
#include "automotive/run/parts.h"
#include "model/levelling.h"
#include "platform/forms/clock.h"
#include "platform/forms/controls.h"
#include "platform/forms/units.h"
#include "runcore/calibrationpace.h"
#include "runcore/outcome.h"
#include "runcore/slowsettling.h"
#include "runcore/unusablereading.h"

#include <algorithm>

namespace tarvo::automotive {

void FieldLevelling::tick() {
    GlobalStore& g = ctx_.store();
    const model::TestSettings& s = ctx_.settings();
    ctx_.arm(runcore::StepTimer::Probe, false);
    if (ctx_.runEnded() || ctx_.isPaused()) return;
    if (ctx_.tickBeforeSettled(runcore::StepTimer::Probe)) return;  // the last setting still settles
    // the table making reads no field with the interlock open: the level would climb to the generator's top
    if (g.testMethod() == model::TestMethod::MakeStriplineTable && run_.parts().steps.stopsForInterlock()) return;
    if (g.CurLevel > s.GenMaxLevel || g.CurLevel < s.GenMinLevel) {
        run_.parts().rangeBox.fieldOutOfRange();
        return;
    }
    if (g.testMethod() == model::TestMethod::Stripline) {
        const driverlink::MeterReading powers = run_.parts().steps.readPowerMeter();
        if (ctx_.runEnded()) return;
        if (powers.result == driverlink::MeterReading::Result::Refused ||
            powers.result == driverlink::MeterReading::Result::OverRange) {
            runcore::pauseForUnusableReading(ctx_, run_, powers);  // no point of powers not read
            return;
        }
        g.LastCalLevel = g.CurLevel;
        foreColor("tbMakeMonitor", QBColor(15));
        ctx_.arm(runcore::StepTimer::Dwell);
        foreColor("lbFwdMeas", vbWhite);
        foreColor("lbRevMeas", vbWhite);
        return;
    }
    if (g.testMethod() != model::TestMethod::MakeStriplineTable) return;

    if (g.CoarseStep != 0) {
        if (!runcore::firstReadingCounts(ctx_, run_.parts().steps.calibrating())) run_.parts().steps.readFieldMeter();
        if (ctx_.runEnded()) return;
        g.CoarseStep = 0;
        w_.timer(QStringLiteral("TimerProbe"))->setInterval(ctx_.link().settledIntervalMs(fineTickMs()));
    }
    if (!readFieldAndPower()) return;
    DoEventsOnce();
    if (ctx_.runEnded() || ctx_.isPaused()) return;
    fieldStep(g.MeasuredValue);
}

// The field into g.MeasuredValue and the powers beside it. A field reading with no value (a reply in
// another unit than V/m, or one the meter's driver refused) stops the calibration. False when the tick
// stops.
bool FieldLevelling::readFieldAndPower() {
    GlobalStore& g = ctx_.store();
    g.MeasuredValue = run_.parts().steps.readFieldMeter();
    if (ctx_.runEnded()) return false;
    const driverlink::MeterReading field = run_.parts().steps.lastFieldReading();
    run_.parts().steps.readPowerMeter();  // the powers beside it, on their read-outs
    if (ctx_.runEnded()) return false;
    if (runcore::useOf(field) != runcore::ReadingUse::Unusable) return true;
    runcore::stopForUnusableReading(ctx_, run_, field, true);
    return false;
}

// The table making's step on the field read `m`: 40 dB down at once when over range, else the step
// rule toward the test level until it lies within the tolerance above it.
void FieldLevelling::fieldStep(float m) {
    GlobalStore& g = ctx_.store();
    const model::TestSettings& s = ctx_.settings();
    // far too much field: 40 dB down at once, never below the generator's lowest level
    const runcore::LevellingReading taken =
        runcore::takeLevellingReading(ctx_, run_, run_.parts().steps.lastFieldReading(), true);
    if (taken.next == runcore::LevellingReading::Next::LevelDown) levelDownForOverRange(taken.lowerDbm);
    if (taken.next != runcore::LevellingReading::Next::Level) return;
    const float target = g.TargetLevel;
    if (run_.parts().computed.levelComputed(m, std::nullopt)) return;
    const model::Band window{target, float(double(target) + double(s.Toller))};
    if (!runcore::steppedReadingSettled(ctx_, run_, m, window, runcore::StepTimer::Probe)) return;
    float highest = 0;
    auto accept = [&](bool settled) { acceptField(settled, settled ? highest : g.CurLevel, m); };
    if (m < target || m > target + s.Toller) {
        const LevelStep step = levelStepTo(m, target);
        const std::optional<float> kept =
            runcore::levelUnderOverRange(ctx_, run_, g.CurLevel + step.db, {target, QStringLiteral("V/m")}, true);
        if (!kept) return;
        applyStep(step);
        g.CurLevel = *kept;
        const float v = std::min(g.CurLevel, s.GenMaxLevel);
        if (settle(v, &highest)) {
            accept(true);
            return;
        }
        runcore::lastCommand(sendTickLevel(m < target ? v : g.CurLevel));
        return;
    }
    accept(false);
}

// The table making keeps `level` for the point (the stepped levelling's higher of a pair when settled)
// and dwells.
void FieldLevelling::acceptField(bool settled, float level, float m) {
    st_.Levelling = settled ? model::LevellingOutcome::OutOfTolerance : model::LevellingOutcome::InTolerance;
    ctx_.store().LastCalLevel = level;
    if (settled) foreColor("lbCurrLevel", vbYellow);
    foreColor("tbMakeMonitor", QBColor(15));
    ctx_.arm(runcore::StepTimer::Probe, false);
    runcore::paceCalibrationWait(ctx_, run_.parts().steps.calibrating());
    ctx_.arm(runcore::StepTimer::Dwell);
    run_.parts().computed.rememberPoint(level, m, std::nullopt);
}

}  // namespace tarvo::automotive
