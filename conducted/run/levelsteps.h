#pragma once
// The arithmetic of the conducted closed-loop levelling: the level step of a calibration, the graded
// step of a test levelled on the current-monitoring probe, its lowered target after overshoots, and
// the start level of each frequency by the probe mode. Ratios are taken to single precision and
// compared with single-precision constants, as the levelling always did.
#include <QtGlobal>

namespace tarvo::conducted {

struct LevelStep {
    float db = 0;         // the correction, dB
    bool coarse = false;  // a coarse step: the next tick waits 1500 ms
};

// The rise of a step on a reading of no current or voltage (the probe's floor lies far under any test level).
inline constexpr float NoReadingRiseDb = 10.0f;

// Calibration: +10 dB without a reading; +-0.1 dB within about 3 dB of the test level; otherwise
// 20 ln(T/m) / 2.3, at most +10 dB and unlimited downward.
LevelStep CondLevelStep(float reading, float testLevel);
// Current-probe run: +-0.1 dB within 1 dB, +-0.5 dB within 3 dB, +-1 dB within 6 dB below the test
// level; otherwise coarse, upward at most the probe mode's offset and the distance to the table
// level, downward unlimited. `sdValue` is held within 0..100 dB.
LevelStep CondLevelStepGraded(float reading, float testLevel, float level, float tableLevel, qint16 sdValue);
// The target of the current-probe levelling: the test level, 5 % lower after one to three
// overshoots, 10 % lower after four or more.
float currentProbeTarget(float testLevel, qint16 overshoots);
// The start level of a frequency: mode 0 the level, 1 the level less the offset (0..100 dB), 2 the
// smaller of the alternative and the level; another mode 0.
float ApplyCPMode(qint16 mode, qint16 sdValue, float level, float alternative);
// The probe mode's offset as the run uses it: 0..100 dB.
inline constexpr qint16 MostProbeModeOffsetDb = 100;
qint16 clampedSdValue(qint16 sdValue);

// A saturation point passes when the forward power rose by 3.1 to 7.1 dB (both included, in single
// precision) from the table level to 5.1 dB above it; a reading that could not be taken (none, over
// range, a failure) fails it.
bool saturationPointPasses(float atTableLevel, float fiveAbove);

}  // namespace tarvo::conducted
