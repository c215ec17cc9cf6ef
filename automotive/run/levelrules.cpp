/*
 * Turns a reading, a limit and the forward power into an acceptance window and the next level
 * step, keeping no state between calls. A levelling tick first gets its window from the limit
 * current and the overshoots so far, and asks for a step only when the reading lies outside it.
 * Small errors give fine steps, larger ones a computed coarse step. In the closed loop the rise is
 * then cut at the forward-power limit before the caller stores and sends the level.
 */
#include "automotive/run/levelrules.h"

#include "model/conversions.h"

#include <algorithm>
#include <cmath>

namespace tarvo::automotive {

namespace {

// The windows of the step rules, about 1, 3 and 6 dB, compared in single precision.
constexpr float k1dB = 1.122f;
constexpr float k3dB = 1.4125f;
constexpr float k6dB = 1.9953f;

// The coarse correction: 20 ln(T/m) / 2.3 in single precision, at most +10 dB.
LevelStep coarse(float reading, float target) {
    // Callers rule out readings of zero or less first, as the logarithm needs a positive ratio.
    // Reading 10 for target 50 gives 14.0, cut to 10 dB; reading 100 gives -6.0 dB, and falls are
    // not cut.
    const float s = float(20.0 * std::log(double(target) / double(reading)) / 2.3);
    return {std::min(s, 10.0f), true};
}

}  // namespace

TargetWindow targetWindow(float limitAmperes, qint16 overshoots, float tolerancePercent, qint16 toleranceOption) {
    const float l = limitAmperes * 50.0f;
    // Before the first overshoot the window has no width, so only a reading exactly on the limit
    // fits. Afterwards, 0.1 A (5 on the reading's scale) with 10 % gives 4.75 to 5.25, 5 to 5.5 or
    // 4.5 to 5.
    if (overshoots == 0) return {l, l};
    const float t = tolerancePercent;
    switch (toleranceOption) {
        case 0: return {l - l / 100 * t / 2, l + l / 100 * t / 2};
        case 1: return {l, l + l / 100 * t};
        default: return {l - l / 100 * t, l};  // -1, and any option the record should not hold
    }
}

qint16 toleranceOptionOf(const model::LimitRecord& limit) {
    switch (limit.TolerancePosition) {
        case 0: return 0;    // "Boundary": centred
        case 1: return 1;    // "Above"
        default: return -1;  // "Below"
    }
}

LevelStep levelStepTo(float reading, float target) {
    if (reading <= 0) return {NoReadingRiseDb, true};
    const float r1 = target / reading;
    const float r2 = reading / target;
    // Both ratios are tested so that neither a low nor a high reading passes as near. For target
    // 5, reading 4 gives +0.1 dB, while reading 3 gives a coarse 4.4 dB.
    if (r1 < k3dB && r2 < k3dB) return {target > reading ? 0.1f : -0.1f, false};
    return coarse(reading, target);
}

LevelStep levelStepPower(float reading, float target, float fwdLimitWatts, float fwdDbm) {
    if (reading <= 0) return {NoReadingRiseDb, true};
    const float a = float(std::sqrt(double(fwdLimitWatts) * 50.0));
    const float b = float(std::sqrt(double(model::DbmToWatt(fwdDbm)) * 50.0));
    // Near the power limit the level creeps, whatever the current reads. With a 10 W limit, 8 W
    // forward gives 0.1 dB; 5 W is just outside the 3 dB window and goes on to the reading's
    // ratios.
    if (a / b < k3dB && b / a < k3dB) return {a > b ? 0.1f : 0.0f, false};
    if (b / a >= k3dB) return coarse(reading, target);
    const float r1 = target / reading;
    const float r2 = reading / target;
    const float sign = target > reading ? 1.0f : -1.0f;
    if (r1 < k1dB) return r2 < k1dB ? LevelStep{0.1f * sign, false} : coarse(reading, target);
    if (r1 < k3dB) return r2 < k3dB ? LevelStep{0.5f * sign, false} : coarse(reading, target);
    if (r1 < k6dB) return r2 < k6dB ? LevelStep{1.0f * sign, false} : coarse(reading, target);
    return coarse(reading, target);
}

float capRiseAtPowerLimit(float stepDb, float fwdLimitDbm, float fwdDbm) {
    if (stepDb <= 0) return stepDb;
    return std::max(0.0f, std::min(stepDb, fwdLimitDbm - fwdDbm));
}

float levelAfterCappedRise(float level, float stepDb, float fwdLimitDbm, float fwdDbm) {
    if (stepDb <= 0) return level + stepDb;
    const float rise = capRiseAtPowerLimit(stepDb, fwdLimitDbm, fwdDbm);
    const double sent = std::round(double(level) * 10.0) / 10.0;
    // Rounded down to a whole tenth so the sent level cannot round up past the limit: level 10.0
    // with 0.25 dB of room ends at 10.2. The small addend keeps a full tenth from being lost to
    // floating-point error.
    const double ceiling = std::floor((sent + double(fwdLimitDbm - fwdDbm)) * 10.0 + 1e-3) / 10.0;
    const float next = level + rise;
    if (double(next) <= ceiling) return next;
    return std::max(level, float(ceiling));
}

float forwardPowerLimitWatts(const model::TestSettings& s, float tableForwardDbm) {
    if (s.PowerLimitInWatt != 0) return float(s.PowerLimit);
    return model::DbmToWatt(tableForwardDbm) * float(s.PowerLimitFactor);
}

float AutoNextLevel(float levelDbm, bool peakConservation, int modIndex, float depthPercent) {
    if (!peakConservation || modIndex == 0) return levelDbm;
    // Only indexes 1 to 4 use depthPercent; other nonzero ones take the fixed reduction below.
    if (modIndex >= 1 && modIndex <= 4) return model::LevelDownByPercent(levelDbm, depthPercent);
    return model::LevelMinus6dB(levelDbm);
}

}  // namespace tarvo::automotive
