#pragma once
// The new frequency's start: where a levelled test point comes in while its EUT is watched, and how it
// is brought to its own level, written once for the three runs. The quantity a level gives (the field, a voltage,
// a current: an amplitude) follows the bench's response, which may change between two points by as much
// as an antenna's or a coupling's response changes there: a closed loop's next frequency comes in
// `NewFrequencyUnderDb` under the level of the point before, so that a rise of the response of up to
// `LargestResponseRiseDb` from one point to the next still leaves it under its own level, and a sweep's
// first point (a multi-scan row's too) at the generator's least level, which no bench puts over a test
// level. The point is read there and brought to its level in steps computed from its readings, never
// over it on the way (`stepFromReading`): a large climb aims a little under its target, so that a
// reading's last digit or a response flattening near it leaves the next reading under the point's level,
// and a reading over the point's window takes the level down at once to where that reading puts the
// target. Without monitoring a closed loop comes in where its own method starts it, as prescribed. The
// three closed loops take all of it: the radiated one starts each point from the point before, the
// conducted and automotive ones from their table's level at the frequency (a start mode's, 6 dB under), and
// with the EUT watched they come in no higher than that and no higher than the radiated one would
// (closedLoopStartDbm); the conducted and automotive closed loops, whose window opens only once a reading
// passed the limit, level into the opened window from the start (windowOvershoots), so that the climb from
// under never passes the limit. The computed levelling takes its part (startsEachFrequencyUnder), as the
// paced calibrations of the three runs do: no first level predicted from the trend of the points before
// over the level the frequency came in at, and a reading over a fixed band down at once.
//   start = runcore::closedLoopStartDbm(ctx, levelBefore, ownStart);  // EutWatch::nextFrequencyFromUnder
//   first = runcore::firstPointStartDbm(ctx, steppedStart);           // a levelled test's first point
//   if (ended(runcore::levelDownAtArrival(ctx, run, reading, window))) return;  // read at once on arrival
//   const runcore::StartStep step = runcore::stepFromReading(level, reading, band, noValueRise);
#include "driverlink/hooks.h"
#include "driverlink/meterreading.h"
#include "model/computedlevel.h"

#include <QtGlobal>

#include <optional>

namespace tarvo::runcore {

class RunContext;

// The largest rise of the bench's response (dB of the levelled quantity per dBm) between two points that
// a new frequency's start stays under its own level for.
inline constexpr float LargestResponseRiseDb = 20.0f;
// How far under the level of the point before a new frequency comes in: that rise and a margin.
inline constexpr float NewFrequencyUnderDb = LargestResponseRiseDb + 5.0f;
// A climb longer than this, computed from one reading, aims `ClimbUnderDb` under the target.
inline constexpr float LargeClimbDb = 3.0f;
inline constexpr float ClimbUnderDb = 1.0f;

// The level a new frequency comes in at: NewFrequencyUnderDb under the level of the point before, to the
// tenth the generator takes, never under the generator's least.
float newFrequencyStartDbm(float levelBeforeDbm, float genMinDbm);
// A closed loop's next frequency: the level its own method starts it at (`ownStartDbm`: the level of the
// point before, the table's, a start mode's) and, with the EUT watched, no higher than
// newFrequencyStartDbm of the level the point before was levelled at (`pointBeforeDbm`).
float closedLoopStartDbm(const RunContext& ctx, float pointBeforeDbm, float ownStartDbm);
// The level a levelled test's first point comes in at: with the EUT watched the generator's least level
// (nothing is known yet of what the bench gives per dBm), else the run's own start level.
float firstPointStartDbm(const RunContext& ctx, float startLevelDbm);
// A levelled test's point comes in from under and climbs by stepFromReading: the EUT is watched.
bool climbsFromUnder(const RunContext& ctx);
// A point of the computed levelling reads its new frequency before it rises (its first level, predicted
// from the trend of the points before, no higher than the level the frequency came in at) and comes down
// at once on a reading over its band (model::PointLevelling::newFrequencyStart): a paced calibration's,
// whose predicted level goes out with its frequency, and a test's that climbs from under.
bool startsEachFrequencyUnder(const RunContext& ctx, bool calibrating);

// The overshoots a closed loop whose window opens at its first reading over the limit (the conducted
// probe's target, the automotive limit's tolerance) takes its window at: with the EUT watched the opened
// window from the start (a climb from under meets it without passing the limit), else those so far.
qint16 windowOvershoots(const RunContext& ctx, qint16 overshoots);

// A watched closed loop's new frequency, read at once where it came in (`reading`, before anything else
// goes out; the caller reads only with the EUT watched): a reading over `window` (the bench's response
// rose by more than the start's margin since the point before) takes the level in force (the store's
// CurLevel) down at once to where that reading puts the window's lower edge (over range: the levelling's
// 40 dB down), and the EUT, which stood over its point's level for that reading, is checked once its
// recovery time has passed since (EutWatch::fieldStoodOver). A reading in or under the window, or one
// the levelling cannot take, is left to the levelling, which reads the point as ever.
[[nodiscard]] driverlink::Outcome levelDownAtArrival(RunContext& ctx, driverlink::RunHooks& run,
                                                     const driverlink::MeterReading& reading,
                                                     const model::Band& window);

// The level at which a reading `measured` at `levelDbm` would read `target` (the quantity following the
// generator's level: 20 log of the ratio), to the generator's tenth at or under it.
float levelForReading(float levelDbm, float measured, float target);
// A reading over the band's top takes the level down at once to where it puts the band's lower edge;
// any other reading: none.
std::optional<float> levelDownForReading(float levelDbm, float measured, const model::Band& band);

// One step toward a point's level from a reading taken at its level in force.
struct StartStep {
    float db = 0;        // to add to the level in force (0: the reading lies in the band)
    bool large = false;  // LargeClimbDb or more: the run gives it its coarse wait
};
// The step a reading `measured` (0 or below: no value) at `levelDbm` asks of a point accepted in `band`:
// no value, `noValueRiseDb` up (the probe reads nothing yet: its floor lies far under any test level);
// under the band, up to where the reading puts the band's lower edge (levelForReading), a climb longer
// than LargeClimbDb aiming ClimbUnderDb under it, at least a tenth; over the band, down at once to where
// the reading puts the lower edge (levelDownForReading), at least a tenth.
StartStep stepFromReading(float levelDbm, float measured, const model::Band& band, float noValueRiseDb);

}  // namespace tarvo::runcore
