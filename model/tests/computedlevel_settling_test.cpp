// Where the computed levelling may put RF and which readings it takes on trust: a position's first point
// comes on under its band by at least 6 dB or the spread the positions so far showed, and a long climb
// on a slope measured elsewhere comes short of the band rather than over it; the run's record of its
// instruments' settling holds only over the readings it was shown at, and a reading outside them that
// came a short way is taken again from under, where a probe slower in that range shows itself.
#include "model/computedlevel.h"
#include "model/tests/pointactions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

using namespace tarvo::model;

namespace {

const Band kBand{18.0f, 19.0f};  // V/m
const AcceptanceRule kRule = AcceptanceRule::fixed(kBand);
constexpr float kSteppedStart = -40.0f;  // a position's stepped start, 20 dB under

float fieldAt(float levelDbm, float gainDb) { return std::pow(10.0f, (levelDbm + gainDb) / 20.0f); }

// A position's points 0-2 levelled at a bench gain of `gainDb` (accepted at 18.4 V/m, slope 1).
void levelPosition(LevelMemory& memory, int position, float gainDb) {
    for (int point = 0; point < 3; ++point)
        memory.remember(position, point, {readingDb(18.4f) - gainDb, readingDb(18.4f), 1.0f, std::nullopt});
}

PointLevelling pointAt(const LevelMemory& memory, int position, int point, float steppedStart = kSteppedStart) {
    return PointLevelling(Levelled::RadiatedField, kRule, LevelLimits{}, memory, position, point, steppedStart);
}

}  // namespace

// Position 1 took a gain of 50 dB, position 2 of 57 dB (7 dB apart); each next position's first level lies
// under the band's lower edge, at the positions' gain before it, by 6 dB or the 7 dB spread; a later point
// of the position is predicted from its own previous point and aims into the band.
TEST(model_ComputedLevel, APositionsFirstPointIsPredictedUnderTheBandByAtLeastTheSpreadSoFar) {
    LevelMemory memory;
    levelPosition(memory, 1, 50.0f);
    struct Row {
        const char* name;
        int position, point;
        float gainDb;         // the gain of the position the prediction comes from
        float underEdgeDb;    // at least this under the lower edge
        bool inBand = false;  // predicted into the band instead
    };
    const Row rows[] = {
        {"position 2 after one position", 2, 0, 50.0f, 6.0f},
        {"position 3 after positions 7 dB apart", 3, 0, 57.0f, 7.0f},
        {"position 3, its second point", 3, 1, 57.0f, 0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.position == 3) {
            levelPosition(memory, 2, 57.0f);
            if (row.point == 1) memory.remember(3, 0, {readingDb(18.4f) - 57.0f, readingDb(18.4f), 1.0f, std::nullopt});
        }
        const PointLevelling point = pointAt(memory, row.position, row.point);
        ASSERT_TRUE(point.predicted());
        const float predictedField = point.firstLevel() + row.gainDb;
        if (row.inBand) {
            EXPECT_TRUE(kBand.holds(fieldAt(point.firstLevel(), row.gainDb))) << predictedField;
        } else {
            EXPECT_LE(predictedField, readingDb(kBand.lower) - row.underEdgeDb + 0.05f);
            EXPECT_GT(point.firstLevel(), kSteppedStart);  // still above the stepped start's climb
        }
    }
}

// A position that needs 2.3 dB less than the one before (its gain 2.3 dB higher), a bench whose slope is
// 1 where the slope measured at the positions before was 0.7: the point comes on under the band and
// climbs into it, no reading over the band's top on the way.
TEST(model_ComputedLevel, APositionNeedingLessComesOnUnderTheBandAndClimbsIntoIt) {
    LevelMemory memory;
    for (int point = 0; point < 3; ++point)
        memory.remember(1, point, {readingDb(18.4f) - 50.0f, readingDb(18.4f), 0.7f, std::nullopt});
    PointLevelling point = pointAt(memory, 2, 0);
    float level = point.firstLevel();
    float highest = 0;
    for (int i = 0; i < 12 && !point.done(); ++i) {
        const float field = fieldAt(level, 52.3f);
        highest = std::max(highest, field);
        const LevelDecision d = point.take(field);
        if (d.action == LevelAction::Set) level = d.level;
    }
    ASSERT_TRUE(point.done());
    EXPECT_TRUE(kBand.holds(fieldAt(point.figure().levelDbm, 52.3f))) << point.figure().levelDbm;
    EXPECT_LE(highest, kBand.upper) << "a level sent over the band's top";
    EXPECT_GE(point.settings(), 2) << "the first level was not under the band";
}

// The record holds the readings from the lowest to the highest it was shown at, and 0.1 dB beyond.
TEST(model_ComputedLevel, TheSettlingIsShownOnlyOverTheReadingsItWasShownAt) {
    SettlingRecord record;
    EXPECT_FALSE(record.shown());
    EXPECT_FALSE(record.shownAt(readingDb(18.2f)));
    record.show(readingDb(10.0f));
    record.show(readingDb(18.2f));
    EXPECT_TRUE(record.shown());
    for (const float shownAt : {9.9f, 10.0f, 14.0f, 18.2f, 18.4f})
        EXPECT_TRUE(record.shownAt(readingDb(shownAt))) << shownAt;
    for (const float notShownAt : {9.8f, 18.5f, 18.7f})
        EXPECT_FALSE(record.shownAt(readingDb(notShownAt))) << notShownAt;
    record.forget();
    EXPECT_FALSE(record.shownAt(readingDb(14.0f)));
}

// The settling shown from 10 to 18.3 V/m; the point before read 18.3 V/m at the level this point keeps.
// A reading of 18.35 V/m where 18.7 V/m were expected (a probe slower over 18.5 V/m, gone a tenth of the
// way) is not taken: the level goes 4 dB down and is read twice there, goes back and is read twice; a
// probe settled there shows its settling up to there and the point is accepted, a probe still moving asks
// for a longer settle time. A reading where the settling was shown is taken at once.
TEST(model_ComputedLevel, AReadingWhereTheSettlingIsNotShownIsTakenAgainFromUnder) {
    using A = LevelAction;
    struct Row {
        const char* name;
        float expected;               // the field the point's level gives, V/m
        std::vector<float> readings;  // a settle time apart
        std::vector<LevelAction> actions;
        std::optional<float> shownUpTo;  // V/m, after; none: the record forgotten
    };
    const float under = 18.7f * std::pow(10.0f, -PointLevelling::LookUnderDb / 20.0f);
    const Row rows[] = {
        {"where it was shown", 18.3f, {18.3f}, {A::Accept}, 18.3f},
        {"over it, the probe settled there",
         18.7f,
         {18.35f, under, under, 18.7f, 18.7f},
         {A::Set, A::ReadAfterSettling, A::Set, A::ReadAfterSettling, A::Accept},
         18.7f},
        {"over it, the probe slower there",
         18.7f,
         {18.35f, under, under, 14.0f, 14.6f},
         {A::Set, A::ReadAfterSettling, A::Set, A::ReadAfterSettling, A::SettleSlower},
         std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SettlingRecord settling;
        settling.show(readingDb(10.0f));
        settling.show(readingDb(18.3f));
        // points 0 and 1 at -20 dBm, the gain rising so that point 2 keeps -20 dBm and expects `expected`
        LevelMemory memory;
        memory.remember(1, 0, {-20.0f, readingDb(18.3f * 18.3f / row.expected), 1.0f, std::nullopt});
        memory.remember(1, 1, {-20.0f, readingDb(18.3f), 1.0f, std::nullopt});
        PointLevelling point = pointAt(memory, 1, 2, -20.0f);
        point.confirmSettling(true);
        point.shareSettling(&settling);
        ASSERT_EQ(point.firstLevel(), -20.0f);
        pointtests::expectActions(point, row.readings, row.actions, -20.0f);
        if (row.shownUpTo) {
            EXPECT_TRUE(settling.shownAt(readingDb(*row.shownUpTo)));
        } else {
            EXPECT_FALSE(settling.shown());
        }
    }
}
