#pragma once
// The first step of a run, alike in the three runs: the frequency command of a table run arms the
// dwell at once, but the first point's dwell counts from the end of the start, when its level,
// modulation and RF are on. A short dwell that ran out within the start's commands would read the
// meters with RF still off and record (or pause on) a point made without a field.
//
//   if (runcore::ended(link.setFreq(f))) return;
//   runcore::holdFirstDwell(ctx_, tableRun);     // the dwell the frequency armed waits
//   ... level, modulation, RF on ...
//   runcore::beginFirstStep(ctx_, tableRun);     // the first dwell counts from here
#include "runcore/runcontext.h"

namespace tarvo::runcore {

// Right after the start's first frequency command: in a table run the dwell it armed, and the step
// timer, rest until beginFirstStep. A levelled run's levelling timer is left alone.
void holdFirstDwell(RunContext& ctx, bool tableRun);

// The end of the start, with level, modulation and RF on. A table run's first dwell begins now (its
// whole time with the field on); a levelled run leaves its first step to the levelling timer its
// sends armed, the dwell and step timers resting. A run paused meanwhile stays paused: no dwell is
// armed, and the phase says Paused.
void beginFirstStep(RunContext& ctx, bool tableRun);

}  // namespace tarvo::runcore
