// The point of a finished test step (chart, stored trace, text line of readings), the set-up frames a
// running sweep disables and the numbers the read-out labels show.
#include "charts/graphlib.h"
#include "conducted/run/conductedrun.h"
#include "platform/forms/form.h"
#include "driverlink/procedures.h"
#include "model/instruments.h"
#include "model/numtext.h"
#include "model/tracefile.h"
#include "platform/files/vbnum.h"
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
    GlobalStore& g = store();
    runcore::RecordedPoint point{freq, level};
    if (g.CalMeterKind >= 1) {
        const runcore::RunContext::StepMark endings = ctx_.mark();
        // The read-outs are cleared before the reading: a reply without a number leaves them empty.
        forms::Control* fwdLabel = w_.find(QStringLiteral("lbFwdMeas"));
        forms::Control* revLabel = g.CalMeterKind == 2 ? w_.find(QStringLiteral("lbRevMeas")) : nullptr;
        const QString fwdShown = fwdLabel ? fwdLabel->caption() : QString();
        const QString revShown = revLabel ? revLabel->caption() : QString();
        const bool checked = isTableLevelRun() && fwdLabel;
        if (checked) {
            fwdLabel->setCaption(QString());
            if (revLabel) revLabel->setCaption(QString());
        }
        driverlink::CondReadPowerMeter(false);
        if (ctx_.runEnded(endings)) return true;
        if (checked && (fwdLabel->caption().isEmpty() || (revLabel && revLabel->caption().isEmpty()))) {
            if (fwdLabel->caption().isEmpty()) fwdLabel->setCaption(fwdShown);
            if (revLabel && revLabel->caption().isEmpty()) revLabel->setCaption(revShown);
            return false;
        }
        point.forward = captionNumber(QStringLiteral("lbFwdMeas"), QStringLiteral(" dBm"));
    }
    if (g.CalMeterKind == 2) point.reverse = captionNumber(QStringLiteral("lbRevMeas"), QStringLiteral(" dBm"));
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
    how.powers = store().CalMeterKind;
    how.units = {QStringLiteral("dBm"), QStringLiteral("dBm"), QString()};
    return how;
}

void ConductedRun::pauseForUnreadableMeter() {
    GlobalStore& g = store();
    const runcore::RunContext::StepMark endings = ctx_.mark();
    if (runcore::ended(driverlink::CondRFOFF()) || ctx_.runEnded(endings)) return;
    const model::InstrumentPtr& meter = model::instruments().SelPowerMeter;
    const QString name = meter ? meter->InstrName.trimmed() : QStringLiteral("power meter");
    MsgBox(QStringLiteral("The meter \"") + name + QStringLiteral("\" gave a reading the test cannot take: \"") +
               g.MeterReplyText.trimmed() + QStringLiteral("\"\r\nThe test is paused; Continue measures the point again."),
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
