// The point of a finished test step (chart, stored trace, text line of readings), the set-up frames a
// running sweep disables and the numbers the read-out labels show.
#include "charts/graphlib.h"
#include "conducted/run/conductedrun.h"
#include "model/instruments.h"
#include "model/numtext.h"
#include "model/tracefile.h"
#include "platform/files/vbnum.h"
#include "platform/forms/form.h"
#include "runcore/recordpoint.h"
#include "store/store.h"

namespace tarvo::conducted {

float ConductedRun::captionNumber(const QString& label, const QString& unit) const {
    const forms::Control* c = w_.find(label);
    if (!c) return 0;
    QString text = c->caption();
    text.remove(unit);
    return float(vb::Val(model::FixDecimal(text)));
}

bool ConductedRun::ShowFwdRevReadouts(float freq, float level) {
    GlobalStore& g = ctx_.store();
    runcore::RecordedPoint point{freq, level};
    driverlink::DriverLink& link = ctx_.link();
    if (g.CalMeterKind >= 1) {
        const runcore::RunContext::StepMark endings = ctx_.mark();
        // A table run takes a point only with both its read-outs in the reading: a reply without a
        // number leaves the read-outs as they were, and the point untaken.
        const driverlink::MeterReading reading = link.powerMeterReading(false);
        if (ctx_.runEnded(endings)) return true;
        if (isTableLevelRun() && (!reading.forward.isShown() || (g.CalMeterKind == 2 && !reading.reverse.isShown())))
            return false;
    }
    // what the read-outs show (a read-out the reading did not reach shows its last reading)
    if (g.CalMeterKind >= 1) point.forward = link.readouts().forward.shown;
    if (g.CalMeterKind == 2) point.reverse = link.readouts().reverse.shown;
    // a closed-loop sweep draws its points from its second sweep on, and stores them as current points
    const bool plain = !isSet(g.MakingTable) && !isSet(g.CurrentProbeRun);
    runcore::PointRecording how = withPowerMeter();
    if (!plain && !isSet(g.FirstSweepDone)) how.chart = runcore::PointChart::None;
    how.toTrace = how.toReadingLine = plain;
    runcore::recordPoint(ctx_, point, how);
    return true;
}

// A test step read from the power meter: the level, and forward and reverse as the meter kind has them.
runcore::PointRecording ConductedRun::withPowerMeter() const {
    runcore::PointRecording how;
    how.chart = runcore::PointChart::LevelPowers;
    how.powers = ctx_.store().CalMeterKind;
    how.units = {QStringLiteral("dBm"), QStringLiteral("dBm"), QString()};
    return how;
}

void ConductedRun::pauseForUnreadableMeter() {
    GlobalStore& g = ctx_.store();
    const runcore::RunContext::StepMark endings = ctx_.mark();
    if (runcore::ended(ctx_.link().rfOff()) || ctx_.runEnded(endings)) return;
    const model::InstrumentPtr& meter = model::instruments().SelPowerMeter;
    const QString name = meter ? meter->InstrName.trimmed() : QStringLiteral("power meter");
    MsgBox(QStringLiteral("The meter \"") + name + QStringLiteral("\" gave a reading the test cannot take: \"") +
               g.MeterReplyText.trimmed() +
               QStringLiteral("\"\r\nThe test is paused; Continue measures the point again."),
           vbOKOnly | vbExclamation, g.RunMsgTitle.isEmpty() ? DefaultMsgTitle : g.RunMsgTitle);
    if (ctx_.runEnded(endings)) return;
    ctx_.replayStep = true;
    setPause();
}

void ConductedRun::EnableSetupPanels(bool enable) {
    runcore::enableControls(w_,
                            {{QStringLiteral("frSetupTable"), 3},
                             {QStringLiteral("frSetupTable"), 0},
                             {QStringLiteral("frSettingsMeasure"), 5}},
                            enable);
}

}  // namespace tarvo::conducted
