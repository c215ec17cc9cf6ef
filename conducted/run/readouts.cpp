// The point of a finished test step (chart, stored trace, text line of readings), the set-up frames a
// running sweep disables and the numbers the read-out labels show.
#include "charts/graphlib.h"
#include "conducted/run/conductedrun.h"
#include "platform/forms/form.h"
#include "driverlink/procedures.h"
#include "model/numtext.h"
#include "model/tracefile.h"
#include "platform/files/vbnum.h"
#include "store/store.h"

namespace tarvo::conducted {

float ConductedRun::captionNumber(const QString& label, const QString& unit) const {
    const forms::Control* c = w_.find(label);
    if (!c) return 0;
    QString text = c->caption();
    text.remove(unit);
    return float(vb::Val(model::FixDecimal(text)));
}

void ConductedRun::ShowFwdRevReadouts(float freq, float level) {
    GlobalStore& g = store();
    float fwd = model::TraceBreakValue, rev = model::TraceBreakValue;
    float fwdLine = model::NoReading, revLine = model::NoReading;
    if (g.CalMeterKind >= 1) {
        const runcore::RunContext::StepMark endings = ctx_.mark();
        driverlink::CondReadPowerMeter(false);
        if (ctx_.runEnded(endings)) return;
        fwd = fwdLine = captionNumber(QStringLiteral("lbFwdMeas"), QStringLiteral(" dBm"));
    }
    if (g.CalMeterKind == 2) rev = revLine = captionNumber(QStringLiteral("lbRevMeas"), QStringLiteral(" dBm"));
    const bool plain = !isSet(g.MakingTable) && !isSet(g.CurrentProbeRun);
    if (plain || isSet(g.FirstSweepDone)) charts::PlotPointN(w_, freq, level, g.CalMeterKind, fwd, rev);
    if (plain) {
        model::AddTracePoint(model::theTrace(), freq, level, fwd, rev, model::TraceBreakValue);
        model::FormatFreqLevelLine(freq, level, fwdLine, revLine, model::NoReading, QStringLiteral("dBm"),
                                   QStringLiteral("dBm"), QString());
    }
}

void ConductedRun::EnableSetupPanels(bool enable) {
    runcore::enableControls(w_,
                            {{QStringLiteral("frSetupTable"), 3},
                             {QStringLiteral("frSetupTable"), 0},
                             {QStringLiteral("frSettingsMeasure"), 5}},
                            enable);
}

}  // namespace tarvo::conducted
