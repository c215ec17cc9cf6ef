// The new frequency's start: where a watched closed loop's point comes in, and the steps its readings ask
// of it on the way to its level (10 V/m with 1 V/m of tolerance). The runs through the windows are in
// tests/eut_e2e/closedloopstart_test.cpp.
#include "runcore/newfrequency.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace tarvo::runcore {
namespace {

const model::Band kWindow{10.0f, 11.0f};

// The field a reading `reading` at `level` gives at `next` (the field following the level).
double fieldAt(float reading, float level, float next) { return reading * std::pow(10.0, (next - level) / 20.0); }

struct StepCase {
    const char* name;
    float level, reading;
    float db;  // the step asked
    bool large;
};

const StepCase kSteps[] = {
    {"InTheWindow", -10.0f, 10.5f, 0.0f, false},
    {"OnTheTarget", -10.0f, 10.0f, 0.0f, false},
    {"AtTheWindowsTop", -10.0f, 11.0f, 0.0f, false},
    {"NoValue", -100.0f, 0.0f, 5.0f, true},
    // 3.1 dB over: down by 20 log (14.29 / 10) = 3.1 dB, to the tenth under it
    {"OverTheWindow", -10.0f, 14.29f, -3.2f, true},
    // 8 dB over: the whole 8 dB at once, not one 5 dB coarse step
    {"FarOverTheWindow", -2.0f, 25.2f, -8.1f, true},
    {"JustOverTheWindow", 0.0f, 11.01f, -0.9f, false},
    // 25 dB under: to 1 dB under the target, in one step
    {"FarUnder", -27.0f, 0.5623f, 24.0f, true},
    // 2.9 dB under: to the target's tenth under it
    {"Under", -10.0f, 7.16f, 2.9f, false},
    // just under: a tenth at least
    {"JustUnder", -10.0f, 9.99f, 0.1f, false},
};

TEST(NewFrequencyStep, EachReadingStepsTowardThePointsLevelAndNoneOverIt) {
    for (const StepCase& c : kSteps) {
        const StartStep step = stepFromReading(c.level, c.reading, kWindow, 5.0f);
        EXPECT_NEAR(step.db, c.db, 1e-4) << c.name;
        EXPECT_EQ(step.large, c.large) << c.name;
        // with a value, the reading's field at the level it goes to lies at the window's top or under it
        if (c.reading > 0) {
            EXPECT_LE(fieldAt(c.reading, c.level, c.level + step.db), 11.0 + 1e-4) << c.name;
        }
    }
}

TEST(NewFrequencyStep, AReadingOverTheWindowComesDownToWhereItPutsTheTarget) {
    EXPECT_FALSE(levelDownForReading(-10.0f, 11.0f, kWindow));
    EXPECT_FALSE(levelDownForReading(-10.0f, 9.0f, kWindow));
    const std::optional<float> down = levelDownForReading(-10.0f, 14.29f, kWindow);
    ASSERT_TRUE(down);
    EXPECT_NEAR(*down, -13.2f, 1e-4);
    EXPECT_LE(fieldAt(14.29f, -10.0f, *down), 10.0 + 1e-4);
}

TEST(NewFrequencyStart, ARiseOfTheResponseUpToTheLargestBetweenTwoPointsLeavesTheNewFrequencyUnderItsLevel) {
    // the point before levelled at -2 dBm: the next comes in under it by more than the largest rise
    const float start = newFrequencyStartDbm(-2.0f, -100.0f);
    EXPECT_LT(start + LargestResponseRiseDb, -2.0f);
    EXPECT_NEAR(start, -27.0f, 1e-4);
    // never under the generator's least
    EXPECT_NEAR(newFrequencyStartDbm(-90.0f, -100.0f), -100.0f, 1e-4);
}

}  // namespace
}  // namespace tarvo::runcore
