#pragma once
// The first step of a run, alike in the three runs: the frequency command of a table run arms the
// dwell at once, but the first point's dwell counts from the end of the start, when its level,
// modulation and RF are on. A short dwell that ran out within the start's commands would read the
// meters with RF still off and record (or pause on) a point made without a field.
//
// The first point's commands go out in one order in the three runs (setUpFirstPoint): the modulation
// the run runs with, sent whole, the frequency (the dwell it armed held), the level, then RF on, the step
// chain's timers held all along: a levelling tick that falls due while the commands wait for their replies
// (a slow machine, a slow generator) comes once RF on has gone out, never reading the point before it. The
// field thus never comes on with the modulation the generator held before (another test's AM on a CW
// test), nor before its level: the automotive level, which switches RF on after it, comes after the
// modulation too, and right after the frequency as ever (the levelling's first tick, a second after the
// frequency, finds the field on).
//
//   if (runcore::ended(runcore::setUpFirstPoint(ctx_, {f, level, StartModulation::Settings, tableRun})))
//       return;
//   runcore::beginFirstStep(ctx_, tableRun);     // the first dwell counts from here
#include "runcore/runcontext.h"

#include <optional>

namespace tarvo::runcore {

// The modulation a first point comes on with: the run's settings' (its type and depth sent whole,
// whatever the generator held), or off (a closed loop that levels on the carrier).
enum class StartModulation { Settings, Off };

struct FirstPoint {
    std::optional<float> freqMhz;  // none: no frequency goes out here (a CW calibration's, one sent before)
    float levelDbm = 0;
    StartModulation modulation = StartModulation::Settings;
    bool tableRun = false;  // the dwell (the frequency's) waits for beginFirstStep: holdFirstDwell
    // The level goes out before the frequency (the conducted run's order; RF is off for both), else after it
    // (the automotive level switches RF on after it: its frequency must be out first).
    bool levelFirst = false;
};

// A run's first point (a sweep's, a multi-scan row's, a CW hold's) set up: RF off when it is still on (a
// row's start after the row before), the modulation, its frequency (the dwell held), the level, then RF
// on; no tick of the step chain in between. Ended when one of them ended the run (the rest not sent).
[[nodiscard]] driverlink::Outcome setUpFirstPoint(RunContext& ctx, const FirstPoint& point);

// Right after the start's first frequency command: in a table run the dwell it armed, and the step
// timer, rest until beginFirstStep. A levelled run's levelling timer is left alone.
void holdFirstDwell(RunContext& ctx, bool tableRun);

// The end of the start, with level, modulation and RF on. A table run's first dwell begins now (its
// whole time with the field on); a levelled run leaves its first step to the levelling timer its
// sends armed, the dwell and step timers resting. A run paused meanwhile stays paused: no dwell is
// armed, and the phase says Paused.
void beginFirstStep(RunContext& ctx, bool tableRun);

}  // namespace tarvo::runcore
