#pragma once
// The generator's interlock during a run, alike in the three runs. A step that finds it open had no
// field (or not all of its dwell): the run pauses with RF off (the operator was told once, by the
// question itself) and the step is taken back, to be played again at the continue. A CW hold sends
// nothing while it holds, so no level or RF on would ask for it: its ticks ask the interlock, and an
// opening pauses the hold, whose continue takes it up on its frequency with its time left. A continue
// asked while the interlock is still open is refused. Each run keeps its own step procedure (what
// "taking the step back" undoes is its own) and calls these where its step asks.
//
//   if (runcore::stepStopsForInterlock(ctx_, *this)) return;       // a levelling tick
//   ...
//   if (runcore::replayAtContinue(ctx_)) repeatStep();              // the continue
#include "driverlink/hooks.h"
#include "runcore/runcontext.h"

namespace tarvo::runcore {

// The run's last level or RF on found the interlock open and told the operator (the application's
// trip flag; a question that finds it shut clears it).
bool interlockReported(const RunContext& ctx);

// The step asks the interlock (a trip the link reported, and found shut by no question since, is its
// answer: the operator is not told twice): an open one takes the step back and pauses the run
// (pauseStepForInterlock; a step of a CW hold pauses it with nothing to take back). True when the step
// stops there: paused, or the run ended on the way.
bool stepStopsForInterlock(RunContext& ctx, driverlink::RunHooks& run);

// A reading the levelling would act on may have been taken across an interlock opening that the answer
// in hand, asked before it, did not know (a value went, a second reading moved): the interlock is asked
// anew (stepStopsForInterlock). True when the step stops there.
bool readingStopsForInterlock(RunContext& ctx, driverlink::RunHooks& run);

// The dwell tick of a point, before it records the point: a paced wait ends (endPacedWait), and the
// answer of the interlock question asked after the point's last setting (a calibration at the
// instruments' pace), not taken yet, is taken now: an open interlock stops the point unrecorded
// (stepStopsForInterlock). True when the tick stops there.
//   w.onTimer("TimerDwell", ctx.asStep([&] { if (!runcore::pacedPointStopsForInterlock(ctx, run)) steps.dwellTick(); }));
bool pacedPointStopsForInterlock(RunContext& ctx, driverlink::RunHooks& run);

// The step that ran without a field is taken back (the caller has undone what it recorded): the
// continue plays it again, and the run pauses with RF off unless it is paused already (a calibration's
// report may pause it at once).
void pauseStepForInterlock(RunContext& ctx, driverlink::RunHooks& run);

// The point a step has just read, before it is recorded: it may have lost its field meanwhile, the interlock
// reported open (the run pauses for it: pauseStepForInterlock), or the run paused within the step (a question
// the step's commands let in, the window's exit, switched RF off). The point is not recorded and the continue
// plays the step again (the caller undoes what it set for the next point); nothing is filed as a fault for an
// RF off the program made itself. True when the point is so taken back.
bool pointTakenBack(RunContext& ctx, driverlink::RunHooks& run);

// The interlock found open within a step that takes its own pauses (the saturation test after a calibration,
// runcontrols.h StepTakingPauses), its question having switched RF off and told the operator: the event is
// noted at the generator's frequency and the step's pause asked, which the step takes before its next send
// (pauseWithinStep); the continue plays the step's point again.
void askStepPauseForInterlock(RunContext& ctx);

// The continue: whether the interlock took the step in force back, to be played again rather than
// finished. True once; the mark is cleared.
bool replayAtContinue(RunContext& ctx);

// A tick of a CW hold asks the interlock (a trip already reported counts as open): an open one pauses
// the hold (nothing to take back: the continue keeps its frequency and its time left). True while the
// hold goes on; false when it paused or the run ended on the way.
bool cwHoldGoesOn(RunContext& ctx, driverlink::RunHooks& run, bool reportedAlready = false);

// A continue asked while the interlock is still open: told once more by the question, the run stays
// paused and its pause button continues it once the interlock is shut. True when the continue stops
// there (refused, or the run ended on the way).
bool interlockRefusesContinue(RunContext& ctx);

}  // namespace tarvo::runcore
