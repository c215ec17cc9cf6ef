#pragma once
// A break point, alike in the three runs: where the sweep reaches one of the set-up's six break
// frequencies the run stops with RF off and tells the operator the break point's comment; after OK a
// levelled run starts again from the sweep's start level, and RF goes on again. Which frequency reaches
// the break point is each run's own (the conducted and automotive tests look ahead to the predicted
// next frequency; the calibrations and the radiated run look at the frequency stepped to); the stop
// itself is one procedure.
//
//   if (model::breakPointReached(s, ctx_.breakIndex, g.CurFreq))
//       if (!runcore::stopAtBreakPoint(ctx_, [] { return AutoStartLevel(); })) return;
#include "runcore/runcontext.h"

#include <functional>

namespace tarvo::runcore {

// The stop at break point ctx.breakIndex: RF off; the box with the break point's comment, titled
// "Break point  n" (the data-log timer rests while it is open); when `startLevel` is given the sweep's
// start level is sent again (the store's CurLevel with it); the break index moves on; RF on.
// False when the run ended on the way (a generator failure, an exit while the box was open).
bool stopAtBreakPoint(RunContext& ctx, const std::function<float()>& startLevel = {});

}  // namespace tarvo::runcore
