/*
 * Converts between power, level and current, and looks up probe factors and limits by frequency.
 * The conversions are pure arithmetic done in double and mostly narrowed to float on return. The
 * look-ups find the enclosing interval or band, then interpolate; the limit look-up only reads its
 * record, while the probe look-up also writes a search hint into the table it is given.
 */
#include "model/conversions.h"

#include "platform/files/vbnum.h"

#include <cmath>

namespace tarvo::model {

namespace {
const double kLn10 = std::log(10.0);
}

float DbmToWatt(float levelDbm) { return float(std::pow(10.0, double(levelDbm) / 10.0) / 1000.0); }

float DbmDiffWatt(float a, float b) { return DbmToWatt(a) - DbmToWatt(b); }

double RadWattToDbm(double watts) { return 20.0 * Log10(std::sqrt(watts * 50.0) * 1e6) - 107.0; }

float CondDbToCurrent(float db) { return float(std::pow(10.0, double(db) / 20.0) / 150.0); }
float AutoDbToCurrent(float db) { return float(std::pow(10.0, double(db) / 20.0) / 50.0); }

float AutoCurrentFromPower(float watts, float divisor) {
    return float(std::sqrt(double(watts) * 50.0) / double(divisor));
}

double Log10(double x) { return std::log(x) / kLn10; }

// The fabs makes a negative percent lower the level too: from 0 dB, 10 gives about -0.83 and -10
// about -0.92.
float LevelDownByPercent(float levelDb, float percent) {
    const float p = float(std::pow(10.0, double(levelDb) / 10.0));
    const double g = double(percent) * 0.01 + 1.0;
    const float q = float(g * g * double(p));
    const float d = float(std::fabs(double(levelDb) - 10.0 * Log10(double(q))));
    return levelDb - d;
}

float CondProbeFactorAt(ProbeTable& t, float freqMHz) {
    const float f = float(double(freqMHz) * 1e6);
    if (t.Freq[0] < 1000.0f) return 0.0f;
    constexpr int last = ProbeTable::Points - 1;
    // The hint is the upper index of the last interval used; clamping keeps both i - 1 and i
    // inside the table.
    int i = std::clamp(int(t.Factor[last]), 1, last);
    if (!(t.Freq[i - 1] <= f && f <= t.Freq[i])) {
        i = -1;
        for (int k = 0; k <= last; ++k) {
            if (f <= t.Freq[k]) {
                i = k;
                break;
            }
        }
        if (i < 0) return 0.0f;
    }
    // Index 0 has no lower neighbour, so only an exact match with the first frequency yields a
    // factor.
    if (i == 0) return f == t.Freq[0] ? float(t.Factor[0]) / 10.0f : 0.0f;
    const double ln1 = std::log(double(t.Freq[i - 1]));
    const double ln2 = std::log(double(t.Freq[i]));
    const float slope = float((double(t.Factor[i]) - double(t.Factor[i - 1])) / (ln2 - ln1));
    const float intercept = float(double(t.Factor[i]) - double(slope) * ln2);
    // Rounds to whole tenths of a dB: factors 100 at 1 MHz and 200 at 100 MHz give 150 at 10 MHz,
    // returned as 15.0.
    const double y = std::nearbyint(double(slope) * std::log(double(f)) + double(intercept));
    // Changes the caller's table, so threads sharing one need a lock, and equal tables may compare
    // unequal afterwards.
    t.Factor[last] = qint16(i);
    return float(y / 10.0);
}

int LimitBandIndex(const LimitRecord& limit, float f) {
    for (int b = 0; b < LimitBandCount; ++b) {
        const LimitBand& band = limit.Bands[b];
        // A zero start ends the list; later bands are ignored.
        if (band.StartFreq == 0) return -1;
        const bool lastBand = b == LimitBandCount - 1 || limit.Bands[b + 1].StartFreq == 0;
        const bool holds =
            lastBand ? (band.StartFreq <= f && f <= band.StopFreq) : (band.StartFreq <= f && f < band.StopFreq);
        if (holds) return b;
    }
    return -1;
}

float LimitAt(const LimitRecord& limit, float f) {
    const int b = LimitBandIndex(limit, f);
    if (b < 0) return NoLimit;
    const LimitBand& band = limit.Bands[b];
    const double f1 = band.StartFreq, f2 = band.StopFreq, l1 = band.StartLevel, l2 = band.StopLevel;
    // From 40 at 1 MHz to 20 at 100 MHz, 10 MHz gives 30 here but about 38.2 on the linear path.
    if (limit.LogScale) {
        const float slope = float((l2 - l1) / (Log10(f2) - Log10(f1)));
        return float((Log10(f) - Log10(f1)) * double(slope) + l1);
    }
    const float slope = float((l2 - l1) / (f2 - f1));
    return float((double(f) - f1) * double(slope) + l1);
}

}  // namespace tarvo::model
