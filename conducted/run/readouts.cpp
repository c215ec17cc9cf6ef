// The points a conducted test records from its readings (chart, stored trace, text line of readings):
// a finished table-level step, an accepted current-probe step; the reply a test cannot take; the
// set-up frames a running sweep disables.
#include "charts/graphlib.h"
#include "charts/windowchart.h"
#include "conducted/run/conductedrun.h"
#include "model/instruments.h"
#include "model/numtext.h"
#include "model/textfiles.h"
#include "model/tracefile.h"
#include "platform/files/vbnum.h"
#include "platform/forms/form.h"
#include "runcore/recordpoint.h"
#include "runcore/runresults.h"
#include "runcore/unusablereading.h"
#include "store/store.h"

namespace tarvo::conducted {

bool PointReadouts::ShowFwdRevReadouts(float freq, float level) {
    GlobalStore& g = ctx_.store();
    runcore::RecordedPoint point{freq, level};
    driverlink::DriverLink& link = ctx_.link();
    if (g.CalMeterKind >= 1) {
        const runcore::RunContext::StepMark endings = ctx_.mark();
        // A table run takes a point only with both its read-outs in the reading: a reply without a
        // number leaves the read-outs as they were, and the point untaken.
        const driverlink::MeterReading reading = link.powerMeterReading(false);
        if (ctx_.runEnded(endings)) return true;
        untaken_ = reading;
        if (reading.result == driverlink::MeterReading::Result::Refused) return false;
        if (run_.isTableLevelRun() &&
            (!reading.forward.isShown() || (g.CalMeterKind == 2 && !reading.reverse.isShown())))
            return false;
    }
    // what the read-outs show (a read-out the reading did not reach shows its last reading)
    if (g.CalMeterKind >= 1) point.forward = link.readouts().forward.shown;
    if (g.CalMeterKind == 2) point.reverse = link.readouts().reverse.shown;
    // a closed-loop sweep draws its points from its second sweep on, and stores them as current points
    const bool plain = !isSet(g.MakingTable) && !isSet(g.CurrentProbeRun);
    point.row = state().CondScanRow;
    runcore::PointRecording how = withPowerMeter();
    if (!plain && !isSet(g.FirstSweepDone)) how.chart = runcore::PointChart::None;
    how.toTrace = how.toReadingLine = plain;
    // the second sweep of a test on the current probe reads the current as the first did: it records it
    if (isSet(g.SecondSweep)) {
        if (const std::optional<CurrentShown> current = currentShown()) {
            point.monitor = current->value;
            how.chart = runcore::PointChart::LevelCurrentPowers;
            how.units[2] = current->unit;
        }
    }
    runcore::recordPoint(ctx_, point, how);
    return true;
}

// The current the monitor read-out shows, in the unit of the chart's current range; none when the
// monitor shows no current (not read yet, a voltage: no monitor reading).
std::optional<PointReadouts::CurrentShown> PointReadouts::currentShown() const {
    const driverlink::Readout monitor = ctx_.link().readouts().monitor;
    if (!monitor.isShown() || monitor.unit != QLatin1String("A")) return std::nullopt;
    const charts::WindowChart* chart = charts::WindowChart::of(w_);
    const float rangeFactor = chart ? chart->currentRangeFactor() : 1.0f;
    const float k = rangeFactor / model::UnitFactorIn(monitor.text);
    return CurrentShown{static_cast<float>(double(monitor.shown) / double(k)),
                        model::UnitPrefixOf(rangeFactor) + QStringLiteral("A")};
}

// A test step read from the power meter: the level, and forward and reverse as the meter kind has them.
runcore::PointRecording PointReadouts::withPowerMeter() const {
    runcore::PointRecording how;
    how.chart = runcore::PointChart::LevelPowers;
    how.powers = ctx_.store().CalMeterKind;
    how.units = {QStringLiteral("dBm"), QStringLiteral("dBm"), QString()};
    return how;
}

void PointReadouts::pauseForUnreadableMeter() { runcore::pauseForUnusableReading(ctx_, run_, untaken_); }

// ---- the read-outs of an accepted current-probe step -----------------------------------------------------------

// The point of a step the current-probe levelling accepted, as the read-outs show it: the current on the
// monitor read-out (its number in its prefixed unit, taken back to the chart's current range), forward
// and reverse read again, the frequency and level as sent.
void PointReadouts::UpdateReadouts() {
    GlobalStore& g = ctx_.store();
    if (!isSet(g.MeasureActive)) return;
    driverlink::DriverLink& link = ctx_.link();
    // a monitor not read yet, or showing a voltage (no monitor reading: "000 V"), makes no current point
    const std::optional<CurrentShown> current = currentShown();
    if (!current || ctx_.isPaused()) return;
    runcore::RecordedPoint point;
    const runcore::RunContext::StepMark endings = ctx_.mark();
    if (g.CalMeterKind >= 1) {
        const driverlink::MeterReading reading = link.powerMeterReading(false);  // shown, recorded as shown
        if (ctx_.runEnded(endings)) return;
        if (!reading.forward.isShown()) {
            // the step's forward power could not be read: no point of stale read-outs
            runcore::pauseForUnusableReading(ctx_, run_, reading);
            return;
        }
        point.forward = link.readouts().forward.shown;
        if (g.CalMeterKind == 2) point.reverse = link.readouts().reverse.shown;
    }
    point.monitor = current->value;
    point.freq = model::asShown(link.lastSentFrequency(), QStringLiteral("####0.000"));
    point.level = model::asShown(g.CurLevel, QStringLiteral("##.0"));
    point.levelling = state().StepLevelling;
    point.row = state().CondScanRow;
    runcore::PointRecording how;
    how.chart = runcore::PointChart::LevelCurrentPowers;
    how.powers = g.CalMeterKind;
    // the value is in the unit of the current range: so is the unit of the line
    how.units = {QStringLiteral("dBm"), QStringLiteral("dBm"), current->unit};
    runcore::recordPoint(ctx_, point, how);
}


void PointReadouts::EnableSetupPanels(bool enable) {
    runcore::enableControls(w_,
                            {{QStringLiteral("frSetupTable"), 3},
                             {QStringLiteral("frSetupTable"), 0},
                             {QStringLiteral("frSettingsMeasure"), 5}},
                            enable);
}

}  // namespace tarvo::conducted
