/*
 * Holds the arithmetic and decisions of the radiated run as free functions: levelling steps and
 * windows, sweep length, dwell timing, break points, manual steps and the passes for the progress
 * display. They work from the settings and values passed in and keep no state, so the same input
 * gives the same answer. Many intermediate results are computed in double and narrowed to float at
 * the end, which decides comparisons at a limit.
 */
#include "radiated/run/runrules.h"

#include "model/numtext.h"
#include "model/runsteps.h"
#include "platform/files/vbnum.h"

#include <cmath>

namespace tarvo::radiated {

LevelStep RadLevelStep(float measured, float target) {
    // Written as a negation so that a NaN reading is caught together with zero and negative ones.
    // Without a usable reading the level goes up by the full coarse limit.
    if (!(measured > 0)) return {CoarseLimitDb, true};
    const float up = target / measured;
    const float down = measured / target;
    // Both ratios are tested so that a reading slightly above the target counts as near, just like
    // one slightly below. A reading equal to the target gives a step down.
    if (double(up) < CoarseRatio && double(down) < CoarseRatio)
        return {target > measured ? FineStepDb : -FineStepDb, false};
    // Dividing the natural logarithm by 2.3 approximates 20 log10 of the ratio: target 10 and
    // reading 5 give about 6.03 dB. A target of 0 gives minus infinity, which the limits below
    // turn into a finite step.
    float step = float(20.0 * std::log(double(up)) / 2.3);
    if (step > CoarseLimitDb) step = CoarseLimitDb;
    if (step < -CoarseLimitDb) step = -CoarseLimitDb;
    return {step, true};
}

float levellingTarget(const model::TestSettings& s, bool calibrating) {
    if (calibrating || s.StandardMode != 0) return float(double(s.TestLevel) * double(CalFieldFactor));
    return s.TestLevel;
}

// The tolerance is the set one, or 6 % of the test level in a standard mode: 20 V/m gives 1.2. Up
// to 10 V/m a K81 meter keeps the set one. The text in shown is written only in the 6 % case, so
// the caller's string otherwise stays unchanged.
float levellingTolerance(const model::TestSettings& s, QString* shown) {
    if (s.StandardMode == 0) return s.Toller;
    if (s.TestLevel <= 10.0f && s.MeterDriver.value().contains(QLatin1String("K81"), Qt::CaseInsensitive))
        return s.Toller;
    const float tolerance = float(double(s.TestLevel) * 0.06);
    if (shown) *shown = model::fixedDecimal(vb::FormatSingle(tolerance, QStringLiteral("###0.0")));
    return tolerance;
}

bool withinWindow(float measured, float target, float tolerance) {
    // The window lies only above the target: with target 10 and tolerance 0.6, 10.5 passes and 9.9
    // does not.
    return measured >= target && measured <= float(double(target) + double(tolerance));
}

// Walks the sweep step by step, counting the start as the first point: 80 to 100 MHz by 10 MHz
// gives 3. The result cap + 1 stands for both too many points and settings that make no sweep.
int sweepPointCount(const model::TestSettings& s, int cap) {
    const float step = s.StepInPercent ? s.StepPercent : s.StepFreq;
    if (!(step > 0) || !(s.StartFreq > 0) || !std::isfinite(s.StopFreq)) return cap + 1;
    float f = s.StartFreq;
    int points = 1;
    while (f < s.StopFreq) {
        const float next =
            model::nextSweepFreq(f, s.StepInPercent != 0, s.StepPercent, s.StepFreq, model::PercentStep::Added);
        // Without this check a step lost in float rounding would leave the frequency in place and
        // the loop would never end.
        if (!(next > f)) return cap + 1;  // a step too small to move a Single
        f = next;
        if (++points > cap) return cap + 1;
    }
    return points;
}

// Settings that make no sweep are refused too, as they count as cap + 1. This relies on a default
// cap of at least 1701.
bool sweepFitsTable(const model::TestSettings& s) { return sweepPointCount(s) <= 1701; }

DwellTimerSetting dwellTimerSetting(float dwellMs) {
    // Up to 60000 ms one interval covers the whole dwell and the count is 0. A longer dwell
    // becomes ticks of one second: 90000 ms gives 1000 and 90.
    if (dwellMs <= 60000.0f) return {int(vb::CLng(double(dwellMs))), 0};
    return {1000, vb::CInt(double(dwellMs) / 1000.0)};
}

bool breakPointReached(const model::TestSettings& s, int breakIndex, float newFreq) {
    if (breakIndex < 0 || breakIndex >= int(s.BreakFreq.size())) return false;
    const float b = s.BreakFreq[std::size_t(breakIndex)];
    // A break frequency of 0 or outside the sweep is ignored. The result stays true for every
    // later frequency of a rising sweep, so the caller must move on to the next index once a break
    // is handled.
    return b > 0 && newFreq >= b && s.StartFreq <= b && b <= s.StopFreq;
}

float manualFreqStep(float freq, int direction, const model::TestSettings& s) {
    // The percentage is taken from the present frequency, so up and down do not cancel: 100 MHz
    // goes to 101 by 1 % and back to 99.99.
    float f = s.StepInPercent ? float(double(freq) + double(direction) * double(freq) * double(s.StepPercent) * 0.01)
                              : float(double(freq) + double(direction) * double(s.StepFreq));
    if (f > s.StopFreq) f = s.StopFreq;
    if (f < s.StartFreq) f = s.StartFreq;
    return f;
}

float manualLevelStep(float level, int direction, const model::TestSettings& s) {
    // A level outside the generator's range is returned unchanged instead of being pulled back
    // into it.
    if (level < s.GenMinLevel || level > s.GenMaxLevel) return level;
    return float(double(level) + double(direction) * 0.1);
}

void copyInstrument(const model::Instrument& i, model::TestSettings& s, InstrumentRole role) {
    switch (role) {
        case InstrumentRole::Generator:
            s.GenDriver.set(i.FileName);
            s.GenName.set(i.InstrName);
            s.GenBusType.set(i.BusType);
            s.GenComPort = i.ComPNum;
            s.GenBusAddr = i.BusAddr;
            return;
        case InstrumentRole::Meter:
            s.MeterDriver.set(i.FileName);
            s.MeterName.set(i.InstrName);
            s.MeterBusType.set(i.BusType);
            s.MeterComPort = i.ComPNum;
            s.MeterBusAddr = i.BusAddr;
            return;
        case InstrumentRole::PowerMeter2:
            s.PmDriver.set(i.FileName);
            s.PmName.set(i.InstrName);
            s.PmBusType.set(i.BusType);
            s.PmComPort = i.ComPNum;
            s.PmBusAddr = i.BusAddr;
            return;
    }
}

std::vector<runcore::ProgressPass> runPasses(const model::TestSettings& s, bool calibrating) {
    auto pass = [](const model::TestSettings& scan) {
        // A CW pass is one point held for CWTime seconds. The widening to qint64 comes before the
        // multiplication, so the milliseconds cannot overflow an int.
        if (scan.CWOn) return runcore::ProgressPass{1, qint64(scan.CWTime) * 1000};
        return runcore::ProgressPass{std::min(sweepPointCount(scan), 1701), qint64(scan.Dwell)};
    };
    // Each position repeats the whole sweep, so 4 positions give 4 equal passes. A count of 0 or
    // less still gives one.
    if (calibrating) return std::vector<runcore::ProgressPass>(std::size_t(std::max<int>(s.Positions, 1)), pass(s));
    if (!s.MultiScan) return {pass(s)};
    std::vector<runcore::ProgressPass> rows;
    for (int row = 0; row < s.msRowCountClamped(); ++row) {
        // Each row is loaded into a fresh copy, so the caller's settings stay untouched and
        // nothing carries over from the row before.
        model::TestSettings scan = s;
        LoadMultiscanRow(scan, row);
        rows.push_back(pass(scan));
    }
    return rows;
}

}  // namespace tarvo::radiated
