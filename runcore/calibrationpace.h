#pragma once
// The instruments' pace of a calibration ("CalibrationPace = instruments" in the levelling choices, taken
// only with the computed levelling on the confirmed settling): a levelled calibration point waits for its
// field the settle time after the last confirmed setting in place of the dwell, and the reading after a new
// frequency is not thrown away: it comes a settle time after the point's last confirmed setting, and the
// next reading, a settle time on, confirms it (slowsettling.h), so a point whose first computed level
// reads in the band is recorded on those two readings; its row reads nothing more. The next point's
// predicted level goes out with its frequency, before it where lower. A test keeps its dwell whatever the
// choice.
//   runcore::openComputedPoint(ctx_, *point_, calibrating);  // as a computed point opens
//   runcore::paceCalibrationWait(ctx_, calibrating);  // then the run arms its dwell timer as ever
//   if (!runcore::rowReadingInHand(ctx_, calibrating)) { ... the row reads its meter ... }
//   if (ended(runcore::sendPointWithStart(ctx_, mhz, calibrationStart))) return;  // the next point
//   w.onTimer("TimerDwell", ctx.asStep([&] { if (!runcore::pacedPointStopsForInterlock(ctx, run)) steps.dwellTick(); }));
#include "runcore/runcontext.h"

#include <optional>

namespace tarvo::runcore {

// The run paces this calibration by its instruments (false in a test).
bool pacedCalibration(const RunContext& ctx, bool calibrating);
// A levelled point opens: in a paced calibration the link asks the interlock with each setting and takes
// the answer at the step's next check, the settle time after (its wait overlaps the settling; it is never
// skipped, and an open interlock still stops the point before its reading is used); otherwise it asks
// as prescribed. True when the point is paced.
bool pacePoint(RunContext& ctx, bool calibrating);
// A point of the computed levelling opens: it confirms its settling as the run does (slowsettling.h)
// and takes the run's pace (pacePoint; model::PointLevelling::instrumentsPace, which may change its first
// level).
void openComputedPoint(RunContext& ctx, model::PointLevelling& point, bool calibrating);
// A levelled point's wait before it is recorded, right before the run arms its dwell timer: in a paced
// calibration the timer's interval becomes what is left of the settle time after the last confirmed
// setting (at least 1 ms; a long dwell's counted seconds are skipped); otherwise nothing changes.
void paceCalibrationWait(RunContext& ctx, bool calibrating);
// The first reading after a new frequency, which the levelling otherwise throws away (the driver link
// marks it: CoarseStep 1), counts in a paced calibration: it comes a settle time after the point's last
// confirmed setting, so a first level in the band is accepted once the next reading confirms it.
bool firstReadingCounts(const RunContext& ctx, bool calibrating);
// The computed levelling's decision on a reading (slowsettling.h pointTakes): a point accepted at the
// level the reading was taken at leaves that setting for its row.
void noteAcceptance(RunContext& ctx, const model::PointLevelling& point, const model::LevelDecision& decision);
// A paced calibration's point was accepted on the later of two readings that agree, and its wait after it
// is what is left of the settle time (none): a reading for its row would repeat it, a moment later at the
// same setting. True where the read-outs in hand are that reading's: the point was accepted on a reading
// at the setting in force, nothing sent and RF not off since; the row then reads nothing more. Asked once
// a row (the next row asks anew).
bool rowReadingInHand(RunContext& ctx, bool calibrating);
// The next point goes out: its frequency (EutWatch::nextFrequency) and, where a calibration's computed
// levelling starts it at another level than the one held (`startDbm`, nothing in a test), that level, in
// the store's CurLevel too: a lower one before the frequency (the point just recorded gets less, never
// more, and the level waits for nothing, the last setting having settled long since), a higher one after
// it (it waits for the frequency to settle, as a level does).
[[nodiscard]] driverlink::Outcome sendPointWithStart(RunContext& ctx, float mhz, std::optional<float> startDbm);
// The dwell timer back at its own interval after a paced wait (at its tick, and at a run's start), unless
// something set it anew meanwhile.
void endPacedWait(RunContext& ctx);

}  // namespace tarvo::runcore
