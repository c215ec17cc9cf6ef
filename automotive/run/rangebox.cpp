// The range boxes of the automotive levellings: a level a levelling took out of the generator's range is told
// in "Level out of RANGE" with RF off; Abort ends the run, Retry starts the step again from the start level,
// Ignore dwells at a bound.
#include "automotive/run/parts.h"
#include "model/levelling.h"
#include "platform/forms/clock.h"
#include "platform/forms/dialogs.h"
#include "runcore/outcome.h"

namespace tarvo::automotive {

// RF off, then the operator's answer to a level out of range; Abort ends the run. Ended when the run
// has ended either way.
LevelRangeBox::Answer LevelRangeBox::ask() {
    if (runcore::ended(ctx_.link().rfOff())) return Answer::Ended;
    // the box names the meters whose readings took the level there, with their last readings
    const int answer = MsgBox(ctx_.link().withReadings(QStringLiteral("Level out of RANGE")),
                              vbAbortRetryIgnore | vbExclamation, run_.parts().steps.runTitle());
    if (ctx_.runEnded()) return Answer::Ended;
    if (answer == vbAbort) {
        runcore::noteFaultEnd(ctx_, ctx_.link().withReadings(QStringLiteral("Level out of RANGE")));
        run_.endRun();
        return Answer::Ended;
    }
    return answer == vbRetry ? Answer::Retry : Answer::Ignore;
}

// The step ignores the range and dwells at `level`: sent, RF on, the levelling stopped, the dwell armed.
void LevelRangeBox::dwellAtLevel(float level) {
    GlobalStore& g = ctx_.store();
    st_.Levelling = model::LevellingOutcome::GeneratorLimit;
    run_.parts().computed.drop(false);  // nothing to predict from a level the generator could not give
    g.CurLevel = level;
    if (runcore::ended(ctx_.link().setLevel(g.CurLevel))) return;
    if (runcore::ended(ctx_.link().rfOn())) return;
    ctx_.arm(runcore::StepTimer::Probe, false);
    ctx_.arm(runcore::StepTimer::Dwell);
}

void LevelRangeBox::currentOutOfRange() {
    GlobalStore& g = ctx_.store();
    const model::TestSettings& s = ctx_.settings();
    const Answer answer = ask();
    if (answer == Answer::Ended) return;
    if (answer == Answer::Retry) {
        g.CurLevel = ctx_.link().startLevel();
        if (runcore::ended(ctx_.link().setLevel(g.CurLevel))) return;
        if (runcore::ended(ctx_.link().rfOn())) return;
        w_.timer(QStringLiteral("TimerProbe"))->setInterval(1500);
        return;
    }
    // Ignore: the step dwells at the bound it passed
    dwellAtLevel(g.CurLevel > s.GenMaxLevel ? s.GenMaxLevel : s.GenMinLevel);
}

void LevelRangeBox::fieldOutOfRange() {
    GlobalStore& g = ctx_.store();
    const model::TestSettings& s = ctx_.settings();
    DoEventsOnce();
    const Answer answer = ask();
    if (answer == Answer::Ended) return;
    if (answer == Answer::Retry) {
        g.CurLevel = ctx_.link().startLevel();
        if (runcore::ended(ctx_.link().setLevel(g.CurLevel))) return;
        w_.timer(QStringLiteral("TimerProbe"))->setInterval(1500);
        if (runcore::ended(ctx_.link().rfOn())) return;
        ctx_.startCwHoldTime();
        return;
    }
    // Ignore: the step dwells at the generator's minimum, whichever bound the level passed
    dwellAtLevel(s.GenMinLevel);
}

}  // namespace tarvo::automotive
