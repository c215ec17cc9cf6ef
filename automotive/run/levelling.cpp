// The levelling timer of the automotive window: each tick goes to the levelling of the method (the bulk
// current injection's, currentlevelling.cpp; the stripline's, fieldlevelling.cpp), and the steps those
// levellings share.
#include "model/levelling.h"
#include "automotive/run/parts.h"
#include "platform/forms/controls.h"
#include "platform/forms/units.h"
#include "runcore/outcome.h"

namespace tarvo::automotive {

void Levelling::TimerProbe() {
    ++st_.Ticks;
    foreColor("lbCurrLevel", vbWhite);
    const model::AutoMethodOption option = ctx_.display().autoOption();
    if (option == model::AutoMethodOption::Stripline)
        run_.parts().field.tick();
    else if (option == model::AutoMethodOption::Bci)
        run_.parts().current.tick();
}

// ---- what the levellings share ---------------------------------------------------------------------------------

void LevelTickPart::foreColor(const char* name, qint64 color) {
    if (auto* c = w_.find(QLatin1String(name))) c->setForeColor(color);
}

void LevelTickPart::applyStep(const LevelStep& step) {
    foreColor("lbMonitorMeas", vbRed);
    foreColor("tbMakeMonitor", vbRed);
    if (!step.coarse) return;
    ctx_.store().CoarseStep = kTrue;
    w_.timer(QStringLiteral("TimerProbe"))->setInterval(ctx_.link().settledIntervalMs(1500));
}

// The levelling timer's period between fine steps: the settings' (300 ms as the defaults give it); a
// settings file without one keeps the timer going at 300 ms.
int LevelTickPart::fineTickMs() const {
    const model::TestSettings& s = ctx_.settings();
    return s.ProbeInterval > 0 ? s.ProbeInterval : 300;
}

bool LevelTickPart::settle(float level, float* highest) { return model::PushLevelReading(level, highest); }

// The level of a levelling tick, which asked the interlock before it read the probe: the level's RF on
// does not ask it again (one question a tick, not two).
driverlink::Outcome LevelTickPart::sendTickLevel(float level) { return ctx_.link().setLevelInterlockAsked(level); }

// The level 40 dB down after a reading over range, a coarse step: the stepped levelling takes the point on.
void LevelTickPart::levelDownForOverRange(float level) {
    GlobalStore& g = ctx_.store();
    run_.parts().computed.drop(true);
    applyStep({level - g.CurLevel, true});
    g.CurLevel = level;
    runcore::lastCommand(sendTickLevel(level));
}

}  // namespace tarvo::automotive
