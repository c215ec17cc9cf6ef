/*
 * Turns a monitor reading into a level correction in dB, without keeping state or touching the
 * instruments. The levelling tick adds the returned step to the current level, and the coarse flag
 * lengthens its next wait. Both step rules share one logarithmic formula, positive when the
 * reading is under the test level.
 */
#include "conducted/run/levelsteps.h"

#include <algorithm>
#include <cmath>

namespace tarvo::conducted {

namespace {

// 20 x ln(T/m) / 2.3: 20 log10 enlarged by 0.11 %, in single precision.
float coarseDb(float reading, float testLevel) {
    return static_cast<float>(20.0 * std::log(double(testLevel) / double(reading)) / 2.3);
}

float ratio(float a, float b) { return static_cast<float>(double(a) / double(b)); }

}  // namespace

LevelStep CondLevelStep(float reading, float testLevel) {
    // Returning here keeps a zero reading out of the division and the logarithm below.
    if (reading <= 0) return {NoReadingRiseDb, true};
    const float r1 = ratio(testLevel, reading), r2 = ratio(reading, testLevel);
    // Both ratios must pass, since one is below 1 on either side; equality steps down 0.1 dB.
    if (r1 < 1.4125f && r2 < 1.4125f) return {testLevel > reading ? 0.1f : -0.1f, false};
    return {std::min(coarseDb(reading, testLevel), 10.0f), true};
}

LevelStep CondLevelStepGraded(float reading, float testLevel, float level, float tableLevel, qint16 sdValue) {
    if (reading <= 0) return {NoReadingRiseDb, true};
    const float r1 = ratio(testLevel, reading), r2 = ratio(reading, testLevel);
    const bool up = testLevel > reading;
    // the windows in their order: below 1, 3 and 6 dB under the test level
    const std::pair<float, float> windows[] = {{1.122f, 0.1f}, {1.4125f, 0.5f}, {1.9953f, 1.0f}};
    for (const auto& [limit, step] : windows) {
        // A reading above the test level always enters the first window, so it falls 0.1 dB or
        // goes coarse.
        if (r1 < limit) {
            if (r2 < limit) return {up ? step : -step, false};
            break;  // a reading at least that far above the test level: coarse
        }
    }
    const float n = clampedSdValue(sdValue);
    const float s = coarseDb(reading, testLevel);
    // Downward steps are negative and n is at least 0, so they leave here uncapped.
    if (s < n) return {s, true};
    const float room = static_cast<float>(double(tableLevel) - double(level));
    return {room < n ? room : n, true};
}

float currentProbeTarget(float testLevel, qint16 overshoots) {
    // The result is the accepting window's lower edge: for 10 V, two overshoots give 9.5 and four
    // give 9.
    if (overshoots <= 0) return testLevel;
    const double percent = overshoots <= 3 ? 5.0 : 10.0;
    return static_cast<float>(double(testLevel) - percent * double(testLevel) / 100.0);
}

float ApplyCPMode(qint16 mode, qint16 sdValue, float level, float alternative) {
    switch (mode) {
        case 0: return level;
        case 1: return static_cast<float>(double(level) - clampedSdValue(sdValue));
        case 2: return std::min(alternative, level);
        default: return 0;
    }
}

qint16 clampedSdValue(qint16 sdValue) { return std::clamp<qint16>(sdValue, 0, MostProbeModeOffsetDb); }

bool saturationPointPasses(float atTableLevel, float fiveAbove) {
    // Zero and values down from -10000 count as no reading.
    auto taken = [](float dbm) { return dbm != 0 && dbm > -10000; };
    if (!taken(atTableLevel) || !taken(fiveAbove)) return false;
    const float d = static_cast<float>(double(fiveAbove) - double(atTableLevel));
    return d >= 3.1f && d <= 7.1f;
}

}  // namespace tarvo::conducted
