// The arithmetic of the radiated run: level corrections and the acceptance window, the tolerance a
// table standard sets, frequency steps in single precision, long dwells, break points, manual steps,
// the point count of a sweep and the start delay.
#include <gtest/gtest.h>

#include "model/levelling.h"
#include "model/leveltables.h"
#include "model/radtable.h"
#include "model/runsteps.h"
#include "radiated/run/runrules.h"
#include "runcore/runcontrols.h"

#include <cmath>
#include <optional>
#include <string>

namespace tarvo::radiated {
namespace {

// The radiated run's step: the percent added to the frequency.
float nextSweepFreq(float f, const model::TestSettings& s) {
    // Any non-zero `StepInPercent` selects the percent step, so the -1 used for a set flag counts.
    // With 1 %, 80 becomes 80.8.
    return model::nextSweepFreq(f, s.StepInPercent != 0, s.StepPercent, s.StepFreq, model::PercentStep::Added);
}

// A percent sweep by default. `StepFreq` takes effect once a test clears `StepInPercent`, and the
// generator limits of -100 and 10 matter to the manual level steps.
model::TestSettings sweep(float start, float stop, float stepPercent) {
    model::TestSettings s;
    s.StartFreq = start;
    s.StopFreq = stop;
    s.StepPercent = stepPercent;
    s.StepInPercent = -1;
    s.StepFreq = 1;
    s.GenMinLevel = -100;
    s.GenMaxLevel = 10;
    return s;
}

// ---- level step: the worked values for a target of 18 V/m (a 10 V/m calibration) ----------------

struct StepCase {
    const char* name;
    float reading;
    // Signed correction in dB: positive raises the level, negative lowers it.
    float step;
    bool coarse;
};

class LevelStepTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(LevelStepTest, CorrectsTowardsTheTarget) {
    const StepCase& c = GetParam();
    const LevelStep s = RadLevelStep(c.reading, 18.0f);
    EXPECT_FLOAT_EQ(s.db, c.step);
    EXPECT_EQ(s.coarse, c.coarse);
}

// The coarse values equal ln(18 / reading) / 0.115, limited to 5 dB either way: ln(1.5) / 0.115 =
// 3.525783 for a reading of 12. The usual 20 log10 gives 3.5218 and would fail the float
// comparison. Near the target the step is a fixed 0.1 dB, and a reading exactly on it steps down.
// Zero and negative readings have no logarithm and take the full +5.
INSTANTIATE_TEST_SUITE_P(Target18, LevelStepTest,
                         ::testing::Values(StepCase{"Reading1_LimitedToPlus5", 1.0f, 5.0f, true},
                                           StepCase{"Reading12_Coarse", 12.0f, 3.525783f, true},
                                           StepCase{"Reading25p5_CoarseDown", 25.5f, -3.028754f, true},
                                           StepCase{"Reading13_Fine", 13.0f, 0.1f, false},
                                           StepCase{"Reading17p99_Fine", 17.99f, 0.1f, false},
                                           StepCase{"ReadingOnTarget_StepsDown", 18.0f, -0.1f, false},
                                           StepCase{"Reading0_NoValue", 0.0f, 5.0f, true},
                                           StepCase{"ReadingBelowZero_NoValue", -3.0f, 5.0f, true},
                                           StepCase{"Reading200_LimitedToMinus5", 200.0f, -5.0f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LevelStep, ThreeDecibelRatioIsTheCoarseBoundBothWays) {
    // 18 / 12.7433 and 25.425 / 18 both lie at 1.4125 and above: coarse; just inside, fine.
    EXPECT_TRUE(RadLevelStep(18.0f / 1.4125f, 18.0f).coarse);
    EXPECT_TRUE(RadLevelStep(18.0f * 1.4126f, 18.0f).coarse);
    // A ratio of 1.412 is still fine in both directions, so the bound lies between 1.412 and the
    // 1.4125 tested above.
    EXPECT_FALSE(RadLevelStep(18.0f / 1.412f, 18.0f).coarse);
    EXPECT_FALSE(RadLevelStep(18.0f * 1.412f, 18.0f).coarse);
}

// The window lies wholly above the target and includes both ends: 18.0 to 18.6 for a tolerance of
// 0.6. A reading just below the target is refused however close it is.
TEST(LevelWindow, ReadingOnTheTargetIsAcceptedAndBelowIsNot) {
    EXPECT_TRUE(withinWindow(18.0f, 18.0f, 0.6f));
    EXPECT_TRUE(withinWindow(18.6f, 18.0f, 0.6f));
    EXPECT_FALSE(withinWindow(17.99f, 18.0f, 0.6f));
    EXPECT_FALSE(withinWindow(18.61f, 18.0f, 0.6f));
}

TEST(LevelWindow, LevelsAlternatingBetweenTwoValuesSettleAtTheHigher) {
    model::LevelWindow w;
    float settled = 0;
    const float levels[] = {3.1f, 3.2f, 3.1f, 3.2f, 3.1f};
    // The window remembers earlier levels, so the order of the pushes matters. Five alternating
    // levels are not enough; the sixth completes three pairs of 3.1 and 3.2.
    for (float l : levels) EXPECT_FALSE(w.Push(l, &settled));
    EXPECT_TRUE(w.Push(3.2f, &settled));
    EXPECT_FLOAT_EQ(settled, 3.2f);
}

// ---- target and tolerance ------------------------------------------------------------------------

struct ToleranceCase {
    const char* name;
    qint16 standardMode;
    float testLevel;
    // Driver name as stored in the settings. It is matched without regard to case and may carry a
    // suffix, as "tarvok81strip" shows.
    const char* meter;
    float tolerance;
    const char* shown;  // "" when the box is left alone
};

class ToleranceTest : public ::testing::TestWithParam<ToleranceCase> {};

TEST_P(ToleranceTest, WindowAboveTheTarget) {
    const ToleranceCase& c = GetParam();
    model::TestSettings s;
    s.StandardMode = c.standardMode;
    s.TestLevel = c.testLevel;
    // The set tolerance is the same in every case, so a result of 1.0 means it was kept and
    // anything else means it was replaced.
    s.Toller = 1.0f;
    s.MeterDriver.set(QLatin1String(c.meter));
    // Starts null, which Qt compares equal to "", so a case expecting "" passes when the function
    // leaves the text alone.
    QString shown;
    EXPECT_FLOAT_EQ(levellingTolerance(s, &shown), c.tolerance);
    EXPECT_EQ(shown, QLatin1String(c.shown));
}

// Six percent is taken of the test level, not of the 1.8 times higher calibration target: 10.5 x
// 0.06 = 0.63, shown with one decimal as 0.6. The K81 exception depends on the level as well as
// the driver: it holds at 3 and 10 but not at 10.5.
INSTANTIATE_TEST_SUITE_P(
    Standards, ToleranceTest,
    ::testing::Values(ToleranceCase{"TableStandard10p5_SixPercent", -1, 10.5f, "TarvoHx75", 0.63f, "0.6"},
                      ToleranceCase{"TableStandard10_SixPercent", -1, 10.0f, "TarvoHx75", 0.6f, "0.6"},
                      ToleranceCase{"K81Probe10_SetTolerance", -1, 10.0f, "TarvoK81", 1.0f, ""},
                      ToleranceCase{"K81ProbeAnyCase_SetTolerance", -1, 3.0f, "tarvok81strip", 1.0f, ""},
                      ToleranceCase{"K81Probe10p5_SixPercent", -1, 10.5f, "TarvoK81", 0.63f, "0.6"},
                      ToleranceCase{"ClosedLoop_SetTolerance", 0, 10.5f, "TarvoHx75", 1.0f, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LevellingTarget, CalibrationAlwaysLevelsToOnePointEightTimesTheTestLevel) {
    model::TestSettings s;
    s.TestLevel = 10.0f;
    s.StandardMode = 0;  // 801-3-84: a closed-loop test levels to the test level itself ...
    // The second argument marks a calibration. When it is true, `StandardMode` no longer affects
    // the target.
    EXPECT_FLOAT_EQ(levellingTarget(s, false), 10.0f);
    EXPECT_FLOAT_EQ(levellingTarget(s, true), 18.0f);  // ... its calibration to 1.8 x
    s.StandardMode = -1;
    EXPECT_FLOAT_EQ(levellingTarget(s, true), 18.0f);
}

// ---- frequency steps and the grid ----------------------------------------------------------------

TEST(Stepping, PercentSweepEndsExactlyOnTheStopFrequency) {
    const model::TestSettings s = sweep(80, 1000, 1);
    float f = s.StartFreq, last = 0;
    // The start frequency is a point of its own, so the count begins at one before any step.
    int points = 1;
    while (f < s.StopFreq) {
        f = nextSweepFreq(f, s);
        // Without the clamp the 254th step would land near 1001.7. Clamping makes the stop
        // frequency the last point and ends the loop.
        if (f > s.StopFreq) f = s.StopFreq;
        last = f;
        ++points;
    }
    EXPECT_EQ(last, 1000.0f);
    EXPECT_EQ(points, sweepPointCount(s));
    EXPECT_EQ(sweepPointCount(sweep(80, 200, 1)), 94);  // 93 steps of 1 %, the last clamped to 200
}

TEST(Stepping, StepsInSinglePrecisionAsTheRunDoes) {
    model::TestSettings s = sweep(80, 1000, 1);
    EXPECT_EQ(nextSweepFreq(80.0f, s), 80.8f);
    s.StepInPercent = 0;
    s.StepFreq = 0.1f;
    // The step is the float nearest 0.1, widened to double, added, and rounded to float once. The
    // comparison is exact, so another order of rounding could shift the grid.
    EXPECT_EQ(nextSweepFreq(80.0f, s), float(80.0 + double(0.1f)));
}

TEST(Stepping, GridsBeyondTheTablePointsAreRefused) {
    model::TestSettings s = sweep(80, 1000, 1);
    EXPECT_TRUE(sweepFitsTable(s));
    s.StepInPercent = 0;
    s.StepFreq = 0.5f;  // 1841 points in MHz
    EXPECT_FALSE(sweepFitsTable(s));
    // 920 / 0.55 is about 1672.7, so 1673 steps plus the start give 1674 points. Together with the
    // refused 1841, this brackets the table's capacity.
    s.StepFreq = 0.55f;  // 1674 points
    EXPECT_TRUE(sweepFitsTable(s));
    // A zero step would never reach the stop frequency, so it has to be refused before anything
    // walks the grid.
    s.StepFreq = 0;  // no step at all
    EXPECT_FALSE(sweepFitsTable(s));
    EXPECT_FALSE(sweepFitsTable(sweep(0.01f, 1000, 0.5f)));  // percent: about 2300 points
}

TEST(TableGrid, HundredMegahertzInAnEightyMegahertzOnePercentTableIsIndex22) {
    model::RadTable t;
    t.StartFreq = 80;
    t.StopFreq = 1000;
    t.Step = 1;
    t.StepInPercent = -1;
    // 100 is not on the grid: point 22 lies at 99.577 and point 23 near 100.573. The lookup
    // returns the neighbouring index, so callers get that point's frequency and not the one they
    // asked for.
    const qint16 i = model::RadTableIndexOf(t, 100.0f);
    EXPECT_EQ(i, 22);
    EXPECT_NEAR(t.pointFreq(i), 99.577, 0.0005);
}

// ---- long dwells ---------------------------------------------------------------------------------

struct DwellCase {
    const char* name;
    float dwell;
    int interval;
    // Timer ticks to let pass before the one that steps; 0 means that each tick steps.
    int ticks;
    int stepEverySeconds;
};

class DwellTest : public ::testing::TestWithParam<DwellCase> {};

TEST_P(DwellTest, StepsOnTheTimerTicks) {
    const DwellCase& c = GetParam();
    const DwellTimerSetting d = dwellTimerSetting(c.dwell);
    EXPECT_EQ(d.intervalMs, c.interval);
    EXPECT_EQ(d.ticks, c.ticks);
    // The step engine's count: a tick with ticks left only counts down; the stepping tick reloads.
    int left = d.ticks, ms = 0, firstStep = -1, secondStep = -1;
    while (secondStep < 0) {
        ms += d.intervalMs;
        // With 61 ticks, the first 61 events only count down and the 62nd steps, so the real
        // period is one interval longer than the tick count suggests.
        if (left > 0) {
            --left;
            continue;
        }
        // Reloading at the step gives the next dwell the same length. Without it each later tick
        // would step.
        left = d.ticks;
        (firstStep < 0 ? firstStep : secondStep) = ms;
    }
    EXPECT_EQ(secondStep - firstStep, c.stepEverySeconds * 1000);
    EXPECT_EQ(firstStep, c.stepEverySeconds * 1000);  // a run starts with a full dwell too
}

// Dwells up to 60000 ms use the timer directly. Longer ones count one-second ticks, with the dwell
// rounded to whole seconds: 99999 gives 100 ticks and a step every 101 seconds.
INSTANTIATE_TEST_SUITE_P(Dwells, DwellTest,
                         ::testing::Values(DwellCase{"OneSecond", 1000, 1000, 0, 1},
                                           DwellCase{"SixtySeconds", 60000, 60000, 0, 60},
                                           DwellCase{"SixtyOneSecondsStepEvery62", 61000, 1000, 61, 62},
                                           DwellCase{"NinetyNineSeconds", 99999, 1000, 100, 101}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- break points and manual steps --------------------------------------------------------------

TEST(BreakPoints, ReachedByTheStepThatGetsThereOnlyInsideTheSweep) {
    model::TestSettings s = sweep(80, 1000, 1);
    // Six slots: one on the start frequency, one inside the sweep, one above the stop, and three
    // unset ones at 0.
    s.BreakFreq = {80, 150, 2000, 0, 0, 0};
    EXPECT_TRUE(radiated::breakPointReached(s, 0, 80.8f));  // at the start: announced after the first step
    EXPECT_FALSE(radiated::breakPointReached(s, 1, 149.9f));
    EXPECT_TRUE(radiated::breakPointReached(s, 1, 150.0f));
    EXPECT_FALSE(radiated::breakPointReached(s, 2, 1000.0f));  // outside start..stop: never
    EXPECT_FALSE(radiated::breakPointReached(s, 3, 1000.0f));  // none set
    // Index 6 is one past the last slot. It answers false instead of reading beyond the array, so
    // an index advanced past the final break point is allowed.
    EXPECT_FALSE(radiated::breakPointReached(s, 6, 1000.0f));
}

TEST(ManualSteps, FrequencyStaysInsideTheSweepAndLevelMayPassALimitOnce) {
    model::TestSettings s = sweep(80, 1000, 1);
    EXPECT_FLOAT_EQ(manualFreqStep(100, 1, s), 101.0f);
    // Stepping down subtracts 1 % of the current frequency, giving 99. Dividing by 1.01 would give
    // 99.0099, so a step up and a step down do not cancel exactly.
    EXPECT_FLOAT_EQ(manualFreqStep(100, -1, s), 99.0f);
    // 999 plus 1 % is 1008.99, which is held at the stop frequency; below, 80.2 less 1 % is held
    // at the start.
    EXPECT_EQ(manualFreqStep(999, 1, s), 1000.0f);
    EXPECT_EQ(manualFreqStep(80.2f, -1, s), 80.0f);
    // The limit is compared with the level before the step. 10.0 is not yet above 10, so it may
    // move to 10.1; from there the next step up is refused. The lower limit works the same way.
    EXPECT_NEAR(manualLevelStep(10.0f, 1, s), 10.1f, 1e-5);  // at the limit: one step over ...
    EXPECT_EQ(manualLevelStep(10.1f, 1, s), 10.1f);          // ... and there it stays
    EXPECT_NEAR(manualLevelStep(-100.0f, -1, s), -100.1f, 1e-4);
}

// ---- start delay ---------------------------------------------------------------------------------

TEST(StartDelay, WholeSecondsOrNone) {
    EXPECT_EQ(runcore::startDelaySeconds(true, QStringLiteral("5")), 5);
    // A decimal comma is accepted and the value is rounded, not cut: 2,6 gives 3.
    EXPECT_EQ(runcore::startDelaySeconds(true, QStringLiteral("2,6")), 3);
    EXPECT_EQ(runcore::startDelaySeconds(true, QStringLiteral("0")), 0);
    EXPECT_EQ(runcore::startDelaySeconds(true, QStringLiteral("0,0")), 0);
    EXPECT_EQ(runcore::startDelaySeconds(true, QStringLiteral("")), 0);
    // The switch decides first: when it is off, the text is ignored even if it holds a valid
    // delay.
    EXPECT_EQ(runcore::startDelaySeconds(false, QStringLiteral("5")), 0);
    // Ten hours in seconds is beyond a 16-bit integer's 32767, so the result must stay in a wider
    // type.
    EXPECT_EQ(runcore::startDelaySeconds(true, QStringLiteral("36000")), 36000);
}

}  // namespace
}  // namespace tarvo::radiated
