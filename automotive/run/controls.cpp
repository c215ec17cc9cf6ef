// The automotive run-time controls: the space bar's pause request, the RF and MOD buttons, the manual
// reading, the manual frequency and level steps, the CW button, and the spin buttons and RF and MOD
// states they show.
#include "platform/forms/controls.h"
#include "automotive/panel/autopanel.h"
#include "automotive/run/parts.h"
#include "model/runsteps.h"
#include "platform/forms/dialogs.h"
#include "runcore/outcome.h"
#include "runcore/runcontrols.h"
#include "shell/progresswindow.h"

namespace tarvo::automotive {

// This only raises PauseRequest and shows the notice; the pause itself is not made here. With no
// measurement active the key does nothing.
void ManualControls::spaceBar() {
    if (!isSet(ctx_.store().MeasureActive)) return;
    shell::ProgressWindow* notice = shell::WaitingUi();
    notice->showForm(false);
    notice->SetLabel(QStringLiteral("Pause is incoming....."));
    // The focus moves only when the button exists and is enabled. The request below is raised
    // either way.
    if (auto* pause = w_.button(QStringLiteral("cmdPause")); pause && pause->enabled()) pause->setFocus();
    ctx_.store().PauseRequest = kTrue;
}

// ---- RF, MOD and the manual reading ------------------------------------------------------------------------

void ManualControls::ShowRFState() { runcore::ShowRFState(w_); }

void ManualControls::ShowModState() { runcore::ShowModState(w_); }

void ManualControls::ShowFreqSpin(bool shown) { runcore::showFreqSpin(w_, shown); }

void ManualControls::ShowLevelSpin(bool shown) { runcore::showLevelSpin(w_, shown); }

void ManualControls::cmdRFClick() {
    if (w_.check(QStringLiteral("cmdRF"))->value() == 1)
        runcore::lastCommand(ctx_.link().rfOn());
    else
        runcore::lastCommand(ctx_.link().rfOff());
}

// The button's value picks the command, and the caption changes before the command goes out, so it
// shows the state asked for and not the link's answer.
void ManualControls::cmdModClick() {
    auto* mod = w_.check(QStringLiteral("cmdMod"));
    if (mod->value() == 1) {
        mod->setCaption(QStringLiteral("MOD ON"));
        runcore::lastCommand(ctx_.link().modOn());
    } else {
        mod->setCaption(QStringLiteral("MOD OFF"));
        runcore::lastCommand(ctx_.link().modOff());
    }
}

// One click takes one reading. With no measurement active it first takes the selected instruments
// into the settings and raises MeasureActive for the length of the reading. During a run it skips
// both and just reads the power meter.
void ManualControls::cmdMeasuresClick() {
    GlobalStore& g = ctx_.store();
    model::TestSettings& s = ctx_.settings();
    const model::InstrumentSet& set = model::instruments();
    // Must be set before MeasureActive changes below, since it records whether this click opened
    // the measurement itself.
    g.ManualMeasure = toFlag(!isSet(g.MeasureActive));
    if (!isSet(g.MeasureActive)) {
        if (!set.SelGenerator) {
            MsgBox(QStringLiteral("Generator is not selected"));
            return;
        }
        takeInstrument(*set.SelGenerator, {&s.GenDriver, &s.GenName, &s.GenBusType, &s.GenComPort, &s.GenBusAddr});
        if (!set.SelPowerMeter) {
            MsgBox(QStringLiteral("Monitor Power Meter is not selected"));
            return;
        }
        takeInstrument(*set.SelPowerMeter, {&s.PmDriver, &s.PmName, &s.PmBusType, &s.PmComPort, &s.PmBusAddr});
        g.MeasureActive = kTrue;
    }
    run_.parts().steps.readPowerMeter();
    // Only a click that raised MeasureActive lowers it again; clearing it unconditionally would
    // end the active state of a run in progress.
    if (isSet(g.ManualMeasure)) g.MeasureActive = kFalse;
    g.RunSettings = s;
    g.RunDisplay = ctx_.display();
}

// ---- manual steps ------------------------------------------------------------------------------------------

void ManualControls::stepFrequency(int direction) {
    GlobalStore& g = ctx_.store();
    const model::TestSettings& s = ctx_.settings();
    // CurFreq takes the new frequency before the command is sent, so the next manual step counts
    // from it whatever the link returns.
    g.CurFreq = model::stepFrequencyByHand(g.CurFreq, direction, run_.parts().steps.percentStep(), s.StepPercent,
                                           s.StepFreq, s.StartFreq, s.StopFreq);
    runcore::lastCommand(ctx_.link().setFreq(g.CurFreq));
}

void ManualControls::stepLevel(int direction) {
    GlobalStore& g = ctx_.store();
    const model::TestSettings& s = ctx_.settings();
    // The step gets the generator's lowest and highest level because the levelling ticks treat a
    // CurLevel outside that range as out of range and level no further.
    g.CurLevel = model::stepLevelByHand(g.CurLevel, direction, s.GenMinLevel, s.GenMaxLevel);
    runcore::lastCommand(ctx_.link().setLevel(g.CurLevel));
}

// ---- CW -------------------------------------------------------------------------------------------------------

void ManualControls::cmdCWClick() {
    model::TestSettings& s = ctx_.settings();
    // The bitwise flip turns 0 into -1 and -1 into 0, so CWOn must hold one of these two. A value
    // of 1 would become -2 and still count as on.
    s.CWOn = qint16(~s.CWOn);
    w_.check(QStringLiteral("cmdCW"))->setCaption(s.CWOn != 0 ? QStringLiteral("CW ON") : QStringLiteral("CW OFF"));
    run_.calls().leaveEntry(QStringLiteral("tbCW"));
    AutoShowScanParameters(w_, run_.isRunOn());
}

}  // namespace tarvo::automotive
