// The computed levelling's prediction from the lab's previous calibration: a point that nothing of the
// run predicts (the first of a calibration, the first after a break point) takes the gain the previous
// calibration measured there (at its nearest measured position where it did not measure this one), aims
// under the band and comes up into it from below; the run's own figures always come first; the
// generator's limits hold; clear() forgets it.
#include "model/computedlevel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

using namespace tarvo::model;

namespace {

const Band kBand{18.0f, 18.6f};  // V/m
const AcceptanceRule kRule = AcceptanceRule::fixed(kBand);
// The stepped start of a calibration's first point, 20 dB under the level it was levelled at before.
constexpr float kSteppedStart = -40.0f;

// The previous calibration: positions 1 and 2 measured points 0 and 1, each with a gain of its own.
PriorCalibration previous() {
    PriorCalibration p;
    p.add(1, 0, -20.0f, readingDb(18.3f));
    p.add(1, 1, -21.0f, readingDb(18.3f));
    p.add(2, 0, -23.0f, readingDb(18.3f));
    p.add(2, 1, -24.0f, readingDb(18.3f));
    return p;
}

float gainAt(float levelDbm) { return readingDb(18.3f) - levelDbm; }

PointLevelling pointAt(const LevelMemory& memory, int position, int point, const LevelLimits& limits = {},
                       float steppedStart = kSteppedStart) {
    return PointLevelling(Levelled::RadiatedField, kRule, limits, memory, position, point, steppedStart);
}

// What a point did on a bench of the gain `gainDb` (reading dB less level dBm).
struct Walk {
    LevelAction ending = LevelAction::Set;
    int settings = 0;
    float firstReading = 0;
    float highestReading = 0;
    float level = 0;
};

Walk levelOn(PointLevelling& point, float gainDb) {
    Walk l;
    float level = point.firstLevel();
    for (int i = 0; i < 20 && !point.done(); ++i) {
        const float reading = std::pow(10.0f, (level + gainDb) / 20.0f);
        if (i == 0) l.firstReading = reading;
        l.highestReading = std::max(l.highestReading, reading);
        const LevelDecision d = point.take(reading);
        l.ending = d.action;
        l.level = d.level;
        if (d.action == LevelAction::Set) level = d.level;
    }
    l.settings = point.settings();
    return l;
}

struct PriorCase {
    const char* name;
    int position, point;
    std::optional<float> gainDb;  // the gain the prediction takes; none: nothing predicts the point
};
void PrintTo(const PriorCase& c, std::ostream* os) { *os << c.name; }

class PriorPrediction : public ::testing::TestWithParam<PriorCase> {};

TEST_P(PriorPrediction, APointNothingElsePredictsTakesThePreviousCalibrationsGain) {
    const PriorCase& c = GetParam();
    LevelMemory memory;
    memory.takePrior(previous());
    PointLevelling point = pointAt(memory, c.position, c.point);
    EXPECT_EQ(point.predicted(), c.gainDb.has_value());
    if (!c.gainDb) {
        EXPECT_FLOAT_EQ(point.firstLevel(), kSteppedStart);
        return;
    }
    // under the band by PriorUnderDb, as the generator takes levels
    const float aimed = point.firstLevel() + *c.gainDb;
    EXPECT_LE(aimed, readingDb(kBand.lower) - PointLevelling::PriorUnderDb + 1e-3f);
    EXPECT_GT(aimed, readingDb(kBand.lower) - PointLevelling::PriorUnderDb - 0.1f);
}

INSTANTIATE_TEST_SUITE_P(model_ComputedLevel, PriorPrediction,
                         ::testing::Values(PriorCase{"AtItsPosition", 1, 0, gainAt(-20.0f)},
                                           PriorCase{"AtTheSecondPosition", 2, 1, gainAt(-24.0f)},
                                           PriorCase{"APositionNotMeasuredTakesTheNearest", 4, 0, gainAt(-23.0f)},
                                           PriorCase{"APointNotMeasured", 1, 7, std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(model_ComputedLevel, ThePreviousCalibrationNeverPredictsAPointTheRunsOwnFiguresPredict) {
    LevelMemory own, both;
    both.takePrior(previous());
    for (LevelMemory* m : {&own, &both}) m->remember(1, 0, {-10.0f, readingDb(18.2f), 1.0f, std::nullopt});
    // along the sweep (1, 1) and at a new position (2, 0) the run's own point 0 predicts
    for (const auto& [position, point] : {std::pair{1, 1}, std::pair{2, 0}}) {
        EXPECT_FALSE(both.priorGainDb(position, point).has_value()) << position << "/" << point;
        const PointLevelling fromOwn = pointAt(own, position, point);
        const PointLevelling withPrior = pointAt(both, position, point);
        ASSERT_TRUE(withPrior.predicted());
        EXPECT_FLOAT_EQ(withPrior.firstLevel(), fromOwn.firstLevel()) << position << "/" << point;
    }
    // a point the run's figures say nothing of is still the previous calibration's; without one, nothing
    EXPECT_TRUE(both.priorGainDb(2, 1).has_value());
    EXPECT_FALSE(own.priorGainDb(2, 1).has_value());
}

// However the bench changed since (a cable, an amplifier), a point predicted from the previous calibration
// never reads above the band on its way: its first level reads under the band unless the gain rose by the
// margin, and the first reading's correction brings it in from below.
TEST(model_ComputedLevel, AFirstLevelFromThePreviousCalibrationComesUpIntoTheBandFromBelow) {
    LevelMemory memory;
    memory.takePrior(previous());
    for (const float changeDb : {-6.0f, -1.0f, 0.0f, 0.5f, 0.9f}) {
        PointLevelling point = pointAt(memory, 1, 0);
        ASSERT_TRUE(point.predicted());
        const Walk l = levelOn(point, gainAt(-20.0f) + changeDb);
        EXPECT_LT(l.firstReading, kBand.lower) << changeDb << " dB";
        EXPECT_LE(l.highestReading, kBand.upper) << changeDb << " dB";
        EXPECT_EQ(l.ending, LevelAction::Accept) << changeDb << " dB: " << actionName(l.ending);
        EXPECT_LE(l.settings, 3) << changeDb << " dB";
    }
    // without it the same point climbs from the stepped start level, its first reading 20 dB under
    PointLevelling unpredicted = pointAt(LevelMemory{}, 1, 0);
    EXPECT_FALSE(unpredicted.predicted());
    EXPECT_LT(levelOn(unpredicted, gainAt(-20.0f)).firstReading, kBand.lower / 5);
}

TEST(model_ComputedLevel, AFirstLevelFromThePreviousCalibrationStaysWithinTheGeneratorsLimits) {
    LevelMemory memory;
    memory.takePrior(previous());
    const float wanted = pointAt(memory, 1, 0).firstLevel();  // about -21 dBm
    struct Case {
        LevelLimits limits;
        float first;
    };
    const Case cases[] = {
        {{-100.0f, -25.0f, std::nullopt, std::nullopt, std::nullopt}, -25.0f},        // the generator's top
        {{-15.0f, 10.0f, std::nullopt, std::nullopt, std::nullopt}, -15.0f},          // its bottom
        {{-100.0f, 10.0f, std::nullopt, std::nullopt, -30.05f}, -30.1f},              // a first level's bound
        {{-100.0f, 10.0f, std::nullopt, std::nullopt, std::nullopt}, wanted},         // within them all
        {{-100.0f, 10.0f, std::optional<float>(-50.0f), std::nullopt, std::nullopt},  // a ceiling: the stepped start
         kSteppedStart},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(pointAt(memory, 1, 0, c.limits).firstLevel(), c.first);
}

// A previous calibration that says less of the bench's gain than it has (a damaged file, or one made
// through the faulty cable the change check exists to catch) predicts no more than the largest rise one
// computed setting makes above the stepped start, nor beyond the generator.
TEST(model_ComputedLevel, AFirstLevelFromThePreviousCalibrationStaysWithinAClimbOfTheSteppedStart) {
    const float climb = profileOf(Levelled::RadiatedField).largestRiseDb;
    struct Case {
        const char* name;
        float priorLevel, priorField;  // what the file says: this level gave this field
        float steppedStart;
        float genMax;
        float first;
    } cases[] = {
        {"a damaged file: -20 dBm gave 0.1 V/m", -20.0f, 0.1f, -40.0f, 10.0f, -40.0f + climb},
        {"and the generator's top under the climb", -20.0f, 0.1f, -40.0f, -25.0f, -25.0f},
        {"a start far under the level the file says", -20.0f, 18.3f, -99.0f, 10.0f, -99.0f + climb},
        {"a sound file within the climb", -20.0f, 18.3f, -40.0f, 10.0f, -21.2f},
    };
    for (const Case& c : cases) {
        PriorCalibration prior;
        prior.add(1, 0, c.priorLevel, readingDb(c.priorField));
        LevelMemory memory;
        memory.takePrior(prior);
        const LevelLimits limits{-107.0f, c.genMax, std::nullopt, std::nullopt, std::nullopt};
        const PointLevelling point = pointAt(memory, 1, 0, limits, c.steppedStart);
        EXPECT_TRUE(point.predicted()) << c.name;
        EXPECT_NEAR(point.firstLevel(), c.first, 1e-4f) << c.name;
    }
}

// The first reading with a value of a point predicted from the previous calibration tells whether that
// calibration is of this bench: more than PriorAgreementDb from what its gain says (or over range), and
// the run drops it. A reading with no value tells nothing yet; a point the run predicts never disagrees.
TEST(model_ComputedLevel, APreviousCalibrationTheFirstReadingDisagreesWithIsToldOf) {
    const float agreeing = gainAt(-20.0f);  // the gain the previous calibration measured at point 0
    struct Case {
        const char* name;
        std::vector<float> benchGainsDb;  // the bench's gain at each reading (NaN: no value; +inf: over range)
        bool fromPrior;
        bool disagrees;
    } cases[] = {
        {"the same bench", {agreeing}, true, false},
        {"2.5 dB less", {agreeing - 2.5f}, true, false},
        {"4 dB less", {agreeing - 4.0f}, true, true},
        {"4 dB more", {agreeing + 4.0f}, true, true},
        {"40 dB more: the damaged file", {agreeing + 40.0f}, true, true},
        {"over range", {INFINITY}, true, true},
        {"no value, then the same bench", {NAN, agreeing}, true, false},
        {"no value, then 6 dB less", {NAN, agreeing - 6.0f}, true, true},
        {"a point the run predicts", {agreeing + 40.0f}, false, false},
    };
    for (const Case& c : cases) {
        LevelMemory memory;
        memory.takePrior(previous());
        if (!c.fromPrior) memory.remember(1, 0, {-20.0f, readingDb(18.3f), 1.0f, std::nullopt});
        PointLevelling point = pointAt(memory, 1, c.fromPrior ? 0 : 1);
        ASSERT_TRUE(point.predicted()) << c.name;
        float level = point.firstLevel();
        for (float gain : c.benchGainsDb) {
            EXPECT_FALSE(point.priorDisagrees()) << c.name << ": told before its reading";
            const float reading = std::isnan(gain)   ? 0.0f
                                  : std::isinf(gain) ? -10000.0f
                                                     : std::pow(10.0f, (level + gain) / 20.0f);
            const LevelDecision d = point.take(reading);
            if (d.action == LevelAction::Set) level = d.level;
        }
        EXPECT_EQ(point.priorDisagrees(), c.disagrees) << c.name;
    }
}

TEST(model_ComputedLevel, ClearForgetsThePreviousCalibration) {
    LevelMemory memory;
    memory.takePrior(previous());
    ASSERT_TRUE(memory.priorGainDb(1, 0).has_value());
    memory.clear();
    EXPECT_FALSE(memory.priorGainDb(1, 0).has_value());
    const PointLevelling point = pointAt(memory, 1, 0);
    EXPECT_FALSE(point.predicted());
    EXPECT_FLOAT_EQ(point.firstLevel(), kSteppedStart);
}

}  // namespace
