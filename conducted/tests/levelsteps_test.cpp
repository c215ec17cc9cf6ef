// The conducted levelling's arithmetic as tables of worked examples: the graded step of a test on the
// current-monitoring probe, the calibration's step, the lowered target after overshoots, the start
// level by probe mode, and the settle rule on the levelling window.
#include "conducted/run/levelsteps.h"
#include "model/levelling.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tarvo::conducted {
namespace {

// The graded step depends on how far the reading is from 10 V and, when it is far below, on the
// room up to the table level. Close to the target it takes small fixed steps of 0.1, 0.5 or 1 dB;
// further off it is coarse.
TEST(conducted_LevelSteps, GradedStepOfTheCurrentProbeRun) {
    struct Case {
        const char* name;
        // The reading is in volts; `level` is the generator level now and `table` the level the
        // table gives, both in dB.
        float reading, level, table;
        // The offset that caps a coarse step upwards; the room left below the table level caps it
        // as well.
        qint16 sd;
        float step;
        bool coarse;
    };
    // With 4 V, level -12 and table -10 there are 2 dB of room, less than the offset of 6, so the
    // step is 2. With level -20 the room is 10 and the offset decides: 6. In the last row the room
    // is 140 and the offset 300, so the limit of 100 applies.
    const Case cases[] = {
        {"9.95 V, within 1 dB below", 9.95f, -20, -10, 6, 0.1f, false},
        {"7 V, about 3.1 dB below", 7, -20, -10, 6, 1.0f, false},
        {"8 V, within 3 dB below", 8, -20, -10, 6, 0.5f, false},
        {"4 V, 10 dB under the table: the offset", 4, -20, -10, 6, 6.0f, true},
        {"4 V, 2 dB under the table: the room left", 4, -12, -10, 6, 2.0f, true},
        {"11 V above: a fine step down", 11, -20, -10, 6, -0.1f, false},
        {"15 V: coarse down, not limited", 15, -20, -10, 6, -3.5255f, true},
        {"offset 0 below the table: no step", 2, -20, -10, 0, 0.0f, true},
        {"no reading: +10 dB", 0, -20, -10, 6, 10.0f, true},
        {"a negative reading: +10 dB", -3, -20, -10, 0, 10.0f, true},
        {"an offset over 100 dB is held at 100", 1e-5f, -90, 50, 300, 100.0f, true},
    };
    for (const Case& c : cases) {
        const LevelStep s = CondLevelStepGraded(c.reading, 10, c.level, c.table, c.sd);
        // The wide tolerance is needed for the 15 V row: 20 ln(10/15) / 2.3 is -3.52578, written
        // in the table as -3.5255.
        EXPECT_NEAR(s.db, c.step, 0.001) << c.name;
        EXPECT_EQ(s.coarse, c.coarse) << c.name;
    }
}

// The calibration has no table level to respect, so a coarse step goes the whole way to the
// target, limited to 10 dB upwards and unlimited downwards.
TEST(conducted_LevelSteps, CalibrationStep) {
    struct Case {
        const char* name;
        float reading;
        float step;
        bool coarse;
    };
    // The divisor 2.3 stands in for ln 10. At 3 V the formula gives 10.47 dB, which is held at 10;
    // at 100 V it gives -20.02 dB, which is taken whole. 12.6 V is about 2 dB high and still gets
    // the fine step.
    const Case cases[] = {
        {"9.9 V steps up a tenth", 9.9f, 0.1f, false},
        {"12.6 V steps down a tenth", 12.6f, -0.1f, false},
        {"4 V: the whole way in one step", 4, float(20 * std::log(10.0 / 4) / 2.3), true},
        {"3 V: held at 10 dB", 3, 10, true},
        {"1 V: at most 10 dB up", 1, 10, true},
        {"100 V: the whole way down", 100, float(20 * std::log(0.1) / 2.3), true},
        {"no reading", 0, 10, true},
    };
    for (const Case& c : cases) {
        const LevelStep s = CondLevelStep(c.reading, 10);
        EXPECT_NEAR(s.db, c.step, 0.0001) << c.name;
        EXPECT_EQ(s.coarse, c.coarse) << c.name;
    }
}

TEST(conducted_LevelSteps, TargetAfterOvershoots) {
    // One to three overshoots lower the target by 0.5 V, four or more by 1 V. The largest qint16
    // shows that it sinks no further.
    const std::pair<qint16, float> cases[] = {{0, 10}, {1, 9.5f}, {3, 9.5f}, {4, 9}, {32767, 9}};
    for (const auto& [n, t] : cases) EXPECT_FLOAT_EQ(currentProbeTarget(10, n), t) << n;
    // after one overshoot a reading of 9.7 V lies in the window [9.5, 10]
    EXPECT_GE(9.7f, currentProbeTarget(10, 1));
}

// Mode 1 starts below the table level by the offset, never above it. Mode 2 takes the lower of the
// table level and the alternative: -10 and -13.5 give -13.5, while -10 and -4 give -10.
TEST(conducted_LevelSteps, StartLevelByProbeMode) {
    struct Case {
        const char* name;
        qint16 mode, sd;
        float level, alternative, start;
    };
    const Case cases[] = {
        {"N: the table level", 0, 6, -10, -16, -10},
        {"SD 10: 10 dB under the table", 1, 10, -10, -16, -20},
        {"SD below 0 is held at 0", 1, -5, -10, -16, -10},
        {"D first frequency: 6 dB under the table", 2, 0, -10, -16, -16},
        {"D later: the previous frequency's level", 2, 0, -10, -13.5f, -13.5f},
        {"D later: the table level where that is lower", 2, 0, -10, -4, -10},
        {"another mode", 7, 0, -10, -16, 0},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(ApplyCPMode(c.mode, c.sd, c.level, c.alternative), c.start) << c.name;
}

// The second reading must lie 3.1 to 7.1 dB above the first, both bounds included. The last three
// rows fail because of the readings themselves: two of them have the right difference of 5.1 dB
// but start from 0 or from -10000.
TEST(conducted_LevelSteps, SaturationBand) {
    struct Case {
        const char* name;
        float pt, pc;
        bool passes;
    };
    const Case cases[] = {
        {"5.1 dB up", 20, 25.1f, true},
        {"3.1 dB: the lower bound passes", -1, 2.1f, true},
        {"7.1 dB: the upper bound passes", -1, 6.1f, true},
        {"3.0 dB: compressed", 20, 23.0f, false},
        {"7.2 dB", 20, 27.2f, false},
        {"no reading at the table level", 0, 5.1f, false},
        {"a failed reading 5.1 dB up", -20, -10001, false},
        {"over range", -10000, -10000 + 5.1f, false},
    };
    for (const Case& c : cases) EXPECT_EQ(saturationPointPasses(c.pt, c.pc), c.passes) << c.name;
}

TEST(conducted_LevelSteps, AlternatingLevelsSettleAtTheHigherOne) {
    // The window is kept between calls, so readings left by earlier code would shift the count of
    // six below.
    model::ResetLevelWindow();
    const float levels[] = {10.0f, 10.1f, 10.0f, 10.1f, 10.0f};
    float higher = 0;
    for (float l : levels) EXPECT_FALSE(model::PushLevelReading(l, &higher)) << l;
    // The sixth reading completes three rounds of 10.0 and 10.1; the five before it must not
    // settle.
    ASSERT_TRUE(model::PushLevelReading(10.1f, &higher));
    EXPECT_FLOAT_EQ(higher, 10.1f);
    // a window emptied at a new frequency does not settle on the last frequency's levels
    model::ResetLevelWindow();
    // The same two levels as before the reset: had the old readings remained, these would continue
    // the alternation and settle at once.
    EXPECT_FALSE(model::PushLevelReading(10.1f, &higher));
    EXPECT_FALSE(model::PushLevelReading(10.0f, &higher));
}

}  // namespace
}  // namespace tarvo::conducted
