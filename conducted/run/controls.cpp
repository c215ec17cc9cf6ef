// The operator's controls of a conducted run: the Measure button, RF and MOD, the manual frequency and
// level steps of a paused run, and the controls a run takes out of the operator's hands.
#include "conducted/panel/condpanel.h"
#include "conducted/run/conductedrun.h"
#include "model/runsteps.h"
#include "platform/forms/form.h"
#include "store/store.h"

namespace tarvo::conducted {

void ManualControls::measuresClick() {
    GlobalStore& g = ctx_.store();
    model::TestSettings& s = ctx_.settings();
    model::InstrumentSet& set = model::instruments();
    g.ManualMeasure = toFlag(!isSet(g.MeasureActive));
    if (!isSet(g.MeasureActive)) {
        if (!set.SelPowerMeter) {
            MsgBox(QStringLiteral("Power Meter is not selected"), vbOKOnly, DefaultMsgTitle);
            return;
        }
        CondTakePowerMeter(s, *set.SelPowerMeter);
        if (!set.SelGenerator) {
            MsgBox(QStringLiteral("Generator is not selected"), vbOKOnly, DefaultMsgTitle);
            return;
        }
        CondTakeGenerator(s, *set.SelGenerator);
        g.MeasureActive = kTrue;
    }
    (void)ctx_.link().powerMeterReading(false);  // shown on the read-outs
    if (isSet(g.ManualMeasure)) g.MeasureActive = kFalse;
    g.RunSettings = s;
    g.RunDisplay = ctx_.display();
}

void ManualControls::rfClick() {
    const forms::CheckBox* rf = w_.check(QStringLiteral("cmdRF"));
    // the operator's button
    if (rf && rf->value() == 1)
        runcore::lastCommand(ctx_.link().rfOn());
    else
        runcore::lastCommand(ctx_.link().rfOff());
}

void ManualControls::modClick() {
    forms::CheckBox* mod = w_.check(QStringLiteral("cmdMod"));
    if (!mod) return;
    if (mod->value() == 1) {
        mod->setCaption(QStringLiteral("MOD ON"));
        runcore::lastCommand(ctx_.link().modOn());  // the operator's button
    } else {
        mod->setCaption(QStringLiteral("MOD OFF"));
        runcore::lastCommand(ctx_.link().modOff());  // the operator's button
    }
}

void ManualControls::freqSpin(int direction) {
    if (phase() == RunPhase::Paused && ctx_.pausedFrom == RunPhase::CwHold) return;  // a CW hold keeps its frequency
    GlobalStore& g = ctx_.store();
    const model::TestSettings& s = ctx_.settings();
    g.CurFreq = model::stepFrequencyByHand(g.CurFreq, direction, s.CondStepInPercent != 0, s.StepPercent, s.StepFreq,
                                           s.StartFreq, s.StopFreq);
    runcore::lastCommand(ctx_.link().setFreq(g.CurFreq, false));  // the operator's button
}

void ManualControls::levelSpin(int direction) {
    GlobalStore& g = ctx_.store();
    const model::TestSettings& s = ctx_.settings();
    g.CurLevel = model::stepLevelByHand(g.CurLevel, direction, s.GenMinLevel, s.GenMaxLevel);
    runcore::lastCommand(ctx_.link().setLevel(g.CurLevel));  // the operator's button
}

void ManualControls::disableManualControls() {
    runcore::manualControlsOff(w_);
    w_.setEnabled(QStringLiteral("TimerFieldMeter"), false);
}

}  // namespace tarvo::conducted
