#pragma once
// The arithmetic of the automotive levelling, without windows: the window a current must reach, the
// step rules on a current or a field, the forward-power limit and the modulation correction of a
// table level. The levellings (currentlevelling.cpp, fieldlevelling.cpp) apply them.
#include "model/limitrecord.h"
#include "model/testsettings.h"

namespace tarvo::automotive {

// The current window of a step, on the scale of the probe reading (current x 50 ohm): the single
// value L until the step first overshoots, then the limit record's tolerance below (-1), centred
// (0) or above (1) the limit. Any other option is taken as below.
struct TargetWindow {
    float lower = 0;
    float upper = 0;
};
TargetWindow targetWindow(float limitAmperes, qint16 overshoots, float tolerancePercent, qint16 toleranceOption);

// The tolerance option of a limit record in the run's terms: -1 below, 0 centred, 1 above.
qint16 toleranceOptionOf(const model::LimitRecord& limit);

// A level correction: the step in dB and whether it was coarse (the next tick then waits 1500 ms).
struct LevelStep {
    float db = 0;
    bool coarse = false;
};

// The rise of a step on a reading of no current (the probe's floor lies far under any test level).
inline constexpr float NoReadingRiseDb = 10.0f;

// The calibration rule on a target: +10 dB coarse for no reading; +-0.1 dB within about 3 dB both
// ways; otherwise coarse 20 ln(T/m) / 2.3, at most +10 dB. AutoLevelStepTo (target I x 50) and
// AutoLevelStep (target the field) are this rule.
LevelStep levelStepTo(float reading, float target);

// The closed-loop rule while the forward power is below its limit: within about 3 dB of the limit
// +0.1 dB (0 dB once at it); otherwise the graded windows on the current (+-0.1, +-0.5, +-1 dB within
// 1, 3 and 6 dB) or coarse as above.
LevelStep levelStepPower(float reading, float target, float fwdLimitWatts, float fwdDbm);

// A rise never takes the forward power past its limit: a positive step is cut to the headroom
// `fwdLimitDbm` - `fwdDbm` (never below 0); a fall is kept.
float capRiseAtPowerLimit(float stepDb, float fwdLimitDbm, float fwdDbm);

// The level after a step from `level` with the rise capped at the forward-power headroom: the generator
// takes levels in tenths of a dB, so a capped level is a whole tenth that, sent, stays within the
// headroom above the level sent now (`level` in tenths). A fall is taken as it is.
float levelAfterCappedRise(float level, float stepDb, float fwdLimitDbm, float fwdDbm);

// The forward-power limit of a closed-loop step, in W: the fixed limit of the settings when their
// in-watt flag is set, else the table's forward power at the point times the limit factor.
float forwardPowerLimitWatts(const model::TestSettings& s, float tableForwardDbm);

// The level played for a table level: lowered by 20 log10(1 + depth/100) for the AM modulations (1 to
// 4) and by 6 dB for the others while peak conservation is on; unchanged without modulation.
float AutoNextLevel(float levelDbm, bool peakConservation, int modIndex, float depthPercent);

}  // namespace tarvo::automotive
