// The operator's controls of a paused radiated run: the step buttons, RF and modulation toggles, the
// Measures button and the meter timer of a pause.
#include "driverlink/driverlink.h"
#include "platform/forms/form.h"
#include "radiated/run/parts.h"
#include "radiated/run/runrules.h"
#include "runcore/outcome.h"
#include "runcore/runcontrols.h"
#include "store/store.h"

namespace tarvo::radiated {

void ManualControls::cmdRFClick() {
    const auto* rf = w_.check(QStringLiteral("cmdRF"));
    // the operator's button
    if (rf && rf->value() == 1)
        runcore::lastCommand(ctx_.link().rfOn());
    else
        runcore::lastCommand(ctx_.link().rfOff());
}

void ManualControls::cmdModClick() {
    const auto* mod = w_.check(QStringLiteral("cmdMod"));
    // the operator's button
    if (mod && mod->value() == 1)
        runcore::lastCommand(ctx_.link().modOn());
    else
        runcore::lastCommand(ctx_.link().modOff());
}

void ManualControls::manualControlsOff() { runcore::manualControlsOff(w_); }

void ManualControls::cmdMeasuresClick() {
    GlobalStore& g = ctx_.store();
    model::TestSettings& s = ctx_.settings();
    const model::InstrumentSet& set = model::instruments();
    g.ManualMeasure = toFlag(!isSet(g.SweepActive));
    if (isSet(g.ManualMeasure)) {
        if (!set.SelGenerator) {
            MsgBox(QStringLiteral("Generator is not selected"), vbOKOnly, DefaultMsgTitle);
            return;
        }
        copyInstrument(*set.SelGenerator, s, InstrumentRole::Generator);
        if (!set.SelPowerMeter && !set.SelFieldMeter) return;
        if (set.SelFieldMeter) {
            copyInstrument(*set.SelFieldMeter, s, InstrumentRole::Meter);
            s.MeterKind = 0;
            g.RunSettings = s;  // the readers take the instruments from the run's snapshot
            g.RunDisplay = ctx_.display();
            (void)ctx_.link().fieldMeterReading();  // shown on the read-outs
        }
        if (set.SelPowerMeter) {
            copyInstrument(*set.SelPowerMeter, s, InstrumentRole::PowerMeter2);
            g.RunSettings = s;
            g.RunDisplay = ctx_.display();
            (void)ctx_.link().powerMeter2Reading();  // shown on the read-outs
        }
    }
    g.RunSettings = s;
    g.RunDisplay = ctx_.display();
}

void ManualControls::timerFieldMeterTick() {
    const auto* rf = w_.check(QStringLiteral("cmdRF"));
    if (rf && rf->value() == 1) {
        if (runcore::ended(ctx_.link().rfOn())) return;
        ctx_.store().MeasuredValue = ctx_.link().fieldMeterReading().legacy();
    } else {
        runcore::lastCommand(ctx_.link().rfOff());
    }
}

void ManualControls::freqSpin(int direction) {
    GlobalStore& g = ctx_.store();
    g.CurFreq = manualFreqStep(g.CurFreq, direction, ctx_.settings());
    runcore::lastCommand(ctx_.link().setFreq(g.CurFreq));  // the operator's button
}

void ManualControls::levelSpin(int direction) {
    GlobalStore& g = ctx_.store();
    g.CurLevel = manualLevelStep(g.CurLevel, direction, ctx_.settings());
    runcore::lastCommand(ctx_.link().setLevel(g.CurLevel));  // the operator's button
}

}  // namespace tarvo::radiated
