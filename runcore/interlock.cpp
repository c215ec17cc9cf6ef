/*
 * Turns the state of the generator's interlock into what a run does next: go on, stop its step or
 * pause. Functions that put the question go through askInterlock, whose three-way answer keeps a
 * run that ended meanwhile from being noted or paused as well. An open interlock found by a step
 * or a hold files a result event before the pause. Steps also set replayStep, which
 * replayAtContinue later hands over and clears.
 */
#include "runcore/interlock.h"

#include "runcore/calibrationpace.h"
#include "runcore/runcontrols.h"
#include "runcore/runresults.h"
#include "store/store.h"

namespace tarvo::runcore {

namespace {

// What the interlock question says: open (told by the question, or reported already), shut, or the
// run ended while it was asked.
enum class Answer { Shut, Open, RunEnded };

Answer askInterlock(const RunContext& ctx, bool reportedAlready) {
    const RunContext::StepMark asked = ctx.mark();
    // A trip already reported short-circuits the question, so checkILok is not called and the
    // operator is not told again.
    const bool open = reportedAlready || ctx.link().checkILok();
    // The end is tested before the answer: even an open interlock gives RunEnded here, and callers
    // then add neither event nor pause.
    if (ctx.runEnded(asked)) return Answer::RunEnded;
    return open ? Answer::Open : Answer::Shut;
}

// The pause the interlock takes; a run paused already (a calibration's report pauses it at once) is
// not toggled back on.
void pauseUnlessPaused(driverlink::RunHooks& run) {
    if (!isSet(store().TestPaused)) run.setPause();
}

void noteInterlockOpen(RunContext& ctx) {
    addResultEvent(ctx, QStringLiteral("Interlock"), QStringLiteral("interlock open"));
}

}  // namespace

bool interlockReported(const RunContext& ctx) { return ctx.link().interlockReported(); }

bool stepStopsForInterlock(RunContext& ctx, driverlink::RunHooks& run) {
    switch (askInterlock(ctx, interlockReported(ctx))) {
        case Answer::Shut: return false;
        case Answer::RunEnded: return true;
        case Answer::Open: break;
    }
    if (ctx.holdsCw) {
        noteInterlockOpen(ctx);
        pauseUnlessPaused(run);  // a CW hold has no step to take back
    } else {
        pauseStepForInterlock(ctx, run);
    }
    return true;
}

void pauseStepForInterlock(RunContext& ctx, driverlink::RunHooks& run) {
    noteInterlockOpen(ctx);
    ctx.replayStep = true;
    pauseUnlessPaused(run);
}

bool pointTakenBack(RunContext& ctx, driverlink::RunHooks& run) {
    if (interlockReported(ctx)) {
        pauseStepForInterlock(ctx, run);
        return true;
    }
    // A pause from another cause needs only the replay mark: no interlock event is filed, because
    // none was reported.
    if (!ctx.isPaused()) return false;
    ctx.replayStep = true;
    return true;
}

void askStepPauseForInterlock(RunContext& ctx) {
    addResultEventAtGenerator(ctx, QStringLiteral("Interlock"), QStringLiteral("interlock open"));
    ctx.store().PauseRequest = kTrue;
}

bool readingStopsForInterlock(RunContext& ctx, driverlink::RunHooks& run) {
    ctx.link().forgetInterlockAnswer();
    return stepStopsForInterlock(ctx, run);
}

bool pacedPointStopsForInterlock(RunContext& ctx, driverlink::RunHooks& run) {
    endPacedWait(ctx);
    // The && matters: without a question asked ahead, the tick asks nothing new and goes on to
    // record its point.
    return ctx.link().interlockAskedAhead() && stepStopsForInterlock(ctx, run);
}

bool replayAtContinue(RunContext& ctx) {
    const bool replay = ctx.replayStep;
    ctx.replayStep = false;
    return replay;
}

// The return value runs opposite to the step functions: true means carry on. False covers both a
// pause and an ended run.
bool cwHoldGoesOn(RunContext& ctx, driverlink::RunHooks& run, bool reportedAlready) {
    switch (askInterlock(ctx, reportedAlready)) {
        case Answer::Shut: return true;
        case Answer::RunEnded: return false;
        case Answer::Open: break;
    }
    noteInterlockOpen(ctx);
    pauseUnlessPaused(run);
    return false;
}

bool interlockRefusesContinue(RunContext& ctx) {
    // Passing false forces a fresh question. Counting the earlier report as the answer would
    // refuse the continue even after the interlock was shut.
    switch (askInterlock(ctx, false)) {
        case Answer::Shut: return false;
        case Answer::RunEnded: return true;
        case Answer::Open: break;
    }
    offerContinueOnPauseButton(ctx);
    return true;
}

}  // namespace tarvo::runcore
