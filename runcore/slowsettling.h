#pragma once
// A probe that has not settled is not trusted silently. With the computed levelling on confirmed settling a
// point accepted on a reading that missed its prediction by more than the band is read once more a further
// settle time on (model::PointLevelling::confirmSettling); where the two readings differ by more than half
// the band the instruments settle slower than the settle time: it is doubled for the rest of the run, the
// results record it ("settling slower than set: 100 ms -> 200 ms") and the point is levelled again.
#include "runcore/runcontext.h"

namespace tarvo::runcore {

// The run's computed levelling confirms its points' settling: computed levelling on confirmed settling.
bool confirmsSettling(const RunContext& ctx);
// The levelling reads again, with no new setting, a whole settle time from now.
void readAfterSettleTime(RunContext& ctx, StepTimer timer);
// The settle time doubled (at least 100 ms, at most model::LevellingChoices::MostSettleMs) for the rest of the run, the
// event in the results, and the levelling's next reading a whole new settle time from now.
void settleSlower(RunContext& ctx, StepTimer timer);
// The event's text.
QString slowerSettlingText(int fromMs, int toMs);

}  // namespace tarvo::runcore
