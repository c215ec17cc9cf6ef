#pragma once
// A probe that has not settled is not trusted silently. With the computed levelling on confirmed settling a
// reading a point acts on is read once more a further settle time on (model::PointLevelling::
// confirmSettling) until the run has shown that its instruments settle within the settle time at that
// reading (a probe may slow where its range changes; a reading that came a short way is taken again from
// under first), and after that where it came a long way (a position's first point, a jump) or missed its
// prediction. Where the second reading moved the instruments settle slower than the settle time: it is
// doubled for the rest of the run, the results record it ("settling slower than set: 100 ms -> 200 ms"),
// the point reads once more the new settle time on, and no level is set from readings still moving.
//   runcore::confirmSettling(ctx, point);  // as a point opens (calibrationpace.h openComputedPoint)
#include "runcore/runcontext.h"

namespace tarvo::runcore {

// The run's computed levelling confirms its points' settling: computed levelling on confirmed settling.
bool confirmsSettling(const RunContext& ctx);
// A point of the run's computed levelling confirms its settling as the run does, on the run's record of it.
void confirmSettling(RunContext& ctx, model::PointLevelling& point);
// The levelling reads again, with no new setting, a whole settle time from now.
void readAfterSettleTime(RunContext& ctx, StepTimer timer);
// The settle time doubled (at least 100 ms, at most model::LevellingChoices::MostSettleMs) for the rest of the run, the
// event in the results, and the levelling's next reading a whole new settle time from now.
void settleSlower(RunContext& ctx, StepTimer timer);
// The levelling choices a calibration's report ends with (model::levellingReportLines), its settle time the
// one the run ended with, said lengthened when its instruments settled slower.
QStringList calibrationChoicesLines(const RunContext& ctx);

}  // namespace tarvo::runcore
