#pragma once
// The arithmetic of a radiated run that needs no window: the level correction of the field
// levelling and its acceptance window, the frequency steps in single precision with the stop clamp,
// the dwell timer of long dwells, break points, the manual steps, the number of points a sweep takes
// and the start delay. The run (radiatedrun.h) applies them to the window and the bench.
#include "model/instruments.h"
#include "model/testsettings.h"
#include "runcore/runprogress.h"

#include <QString>

#include <optional>

namespace tarvo::radiated {

// ---- field levelling ----------------------------------------------------------------------------

// The field ratio of 3 dB: a reading this far from the target (either way) gets a coarse step.
inline constexpr double CoarseRatio = 1.4125;
// A coarse step is at most this many dB either way.
inline constexpr float CoarseLimitDb = 5.0f;
inline constexpr float FineStepDb = 0.1f;
// A calibration drives the field to this many times the test level.
inline constexpr float CalFieldFactor = 1.8f;

// One level correction for a reading.
struct LevelStep {
    float db = 0;         // to add to the generator level
    bool coarse = false;  // the next tick discards one reading; the levelling timer runs at 1500 ms
};
// The correction for a measured field `measured` (V/m) towards `target` (V/m). A reading of 0 or below
// (no value) asks for +5 dB. Within 3 dB of the target the step is 0.1 dB up or down (a reading on the
// target steps down); farther away it is 20 ln(target / reading) / 2.3 dB, limited to +-5 dB.
LevelStep RadLevelStep(float measured, float target);

// The levelling target: a calibration always levels to 1.8 x the test level (so does a test of a
// table standard, which never levels); a closed-loop test to the test level itself.
float levellingTarget(const model::TestSettings& s, bool calibrating);

// The acceptance window above the target. A table standard takes 6 % of the test level (a "K81" probe
// at 10 V/m or less keeps the set tolerance); closed loop keeps the set tolerance. `shown` gets the
// text the tolerance box shows when the levelling sets it, else stays as it was.
float levellingTolerance(const model::TestSettings& s, QString* shown = nullptr);
// The reading lies within target .. target + tolerance (the sum in double precision, stored as a
// Single).
bool withinWindow(float measured, float target, float tolerance);

// ---- frequency steps ----------------------------------------------------------------------------

// The points a sweep from start to stop takes, the last one clamped onto the stop frequency; more than
// `cap` points answer cap + 1. A step of 0 or below answers cap + 1.
int sweepPointCount(const model::TestSettings& s, int cap = 1701);
// A sweep's grid fits the 1701 points of a table and calibration vector.
bool sweepFitsTable(const model::TestSettings& s);

// The dwell timer: dwells up to 60 s run on an interval of the dwell; longer ones on 1000 ms ticks, a
// step taking `ticks` + 1 of them.
struct DwellTimerSetting {
    int intervalMs = 1000;
    qint16 ticks = 0;
};
DwellTimerSetting dwellTimerSetting(float dwellMs);

// A break point is reached at the step that brings the frequency to it or past it; a break point at 0,
// or outside start..stop, is never reached (and holds back the ones after it).
bool breakPointReached(const model::TestSettings& s, int breakIndex, float newFreq);

// The manual step buttons: one run step up or down, kept within start..stop.
float manualFreqStep(float freq, int direction, const model::TestSettings& s);
// One 0.1 dB step, taken only while the level lies within the generator's limits (so it may pass a
// limit by one step and then stays).
float manualLevelStep(float level, int direction, const model::TestSettings& s);

// ---- multi-scan rows --------------------------------------------------------------------------------

// Copies multi-scan row `row` (0-based) into the single-scan fields: a CW row takes -1 for the sweep
// values and keeps the dwell; the level table's name only in a run that takes its levels from tables
// (multiscan.cpp).
void LoadMultiscanRow(model::TestSettings& s, int row);

// ---- how far a run has come --------------------------------------------------------------------------

// The passes of a run for its progress: a calibration's positions, each the sweep; a multi-scan test's
// rows (a CW row one point held for its time); a single test's sweep or CW hold.
std::vector<runcore::ProgressPass> runPasses(const model::TestSettings& s, bool calibrating);

// ---- the instruments chosen ------------------------------------------------------------------------

// Where a chosen instrument goes in the settings: the generator, meter 1 (the field meter or the power
// meter on the coupler), the second power meter.
enum class InstrumentRole { Generator, Meter, PowerMeter2 };
// The instrument's driver, name, bus, port and address into the settings of its role.
void copyInstrument(const model::Instrument& i, model::TestSettings& s, InstrumentRole role);

}  // namespace tarvo::radiated
