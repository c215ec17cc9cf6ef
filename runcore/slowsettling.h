#pragma once
// A probe that has not settled is not trusted. With the computed levelling on confirmed settling no level is
// set and no point recorded on a reading that the next one, a settle time on, has not confirmed
// (model::PointLevelling::confirmSettling), whatever the probe did earlier in the run. Where the second
// reading moved the instruments settle slower than the settle time: it is doubled for the rest of the run,
// the results record it ("settling slower than set: 100 ms -> 200 ms"), and the point reads once more the
// new settle time on. A reading taken across RF off is no evidence of settling: a reading the point holds
// is dropped when RF went off since (a pause, an interlock opening), and a reading that lost its value or
// moved is first checked against the interlock, asked anew: open, the step is taken back for the continue
// and nothing is lengthened.
//   runcore::confirmSettling(ctx, point);  // as a point opens (calibrationpace.h openComputedPoint)
//   const std::optional<model::LevelDecision> d = runcore::pointTakes(ctx_, run_, *point_, reading);
#include "driverlink/hooks.h"
#include "runcore/runcontext.h"

#include <optional>

namespace tarvo::runcore {

// The run's computed levelling confirms its points' settling: computed levelling on confirmed settling.
bool confirmsSettling(const RunContext& ctx);
// A point of the run's computed levelling confirms its settling as the run does.
void confirmSettling(RunContext& ctx, model::PointLevelling& point);
// The point takes its levelling's reading (and the forward power read with it): RF gone off since the
// point's last reading drops the reading it holds; a reading with no value where the point had one is
// first checked against the interlock (readingStopsForInterlock). Nothing when the step stopped there.
std::optional<model::LevelDecision> pointTakes(RunContext& ctx, driverlink::RunHooks& run, model::PointLevelling& point,
                                               float reading, std::optional<float> forwardDbm = std::nullopt);
// The levelling read `reading` of its quantity (0: no value) at the frequency and level in force: what the
// probe shows, and what it showed before that frequency and level (RunContext::shownBeforeSetting), which the
// confirmed settling does not take for a reading of them (model::PointLevelling::probeShowed).
void noteLevelledReading(RunContext& ctx, float reading);
// The levelling reads again, with no new setting, a whole settle time from now.
void readAfterSettleTime(RunContext& ctx, StepTimer timer);
// The setting of the generator in force (the frequency and level the link sent last, its count of RF offs);
// nothing before a level went out.
std::optional<RunContext::AcceptedAt> settingInForce(const RunContext& ctx);
// The stepped levelling's turn with its reading `reading` (0: no value) of a point accepted in `band`: with
// the computed levelling on the confirmed settling (where it gave the point to the steps) the steps act on
// no reading that the next, a settle time on at the same setting, has not confirmed, nor on one that shows
// nothing of the setting (model::SteppedSettling); the reading the computed levelling gave the point back on
// is confirmed already. False when the tick stops here: the levelling reads again a settle time on, or a
// longer one (settleSlower), or the step stopped for the interlock.
bool steppedReadingSettled(RunContext& ctx, driverlink::RunHooks& run, float reading, const model::Band& band,
                           StepTimer timer);
// A second reading moved: unless the interlock, asked anew, was open (the step then stops for it), the
// settle time doubled (at least 100 ms, at most model::LevellingChoices::MostSettleMs) for the rest of the
// run, the event in the results, and the levelling's next reading a whole new settle time from now. A settle
// time at that most is not lengthened: the event says the instruments need more than the program gives
// (model::settlingBeyondLongestText), and the next reading comes that settle time on.
void settleSlower(RunContext& ctx, driverlink::RunHooks& run, StepTimer timer);
// The levelling choices a calibration's report ends with (model::levellingReportLines), its settle time the
// one the run ended with, said lengthened when its instruments settled slower, and said too short when they
// needed more than the longest.
QStringList calibrationChoicesLines(const RunContext& ctx);

}  // namespace tarvo::runcore
