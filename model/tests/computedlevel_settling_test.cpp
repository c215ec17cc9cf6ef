// Where the computed levelling may put RF and which readings it acts on: a position's first point comes on
// 20 dB under its band by the previous position's gain, never above the stepped levelling's start, and a
// long climb on a slope measured elsewhere comes short of the band rather than over it; with the settling
// on confirmation no reading is acted on that the next, a settle time on, has not confirmed, whatever the
// probe did before and however the reading came, and a reading held across RF off is dropped.
#include "model/computedlevel.h"
#include "model/tests/pointactions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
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

// Position 1 took a gain of 50 dB, position 2 of 57 dB (7 dB apart). A next position's first level lies 20
// dB under the band's lower edge at the previous position's gain, or at the stepped start where that is
// lower; a later point of the position is predicted from its own previous point and aims into the band.
TEST(model_ComputedLevel, APositionsFirstPointComesOnWhereNoPositionPutsItOverTheBand) {
    LevelMemory memory;
    levelPosition(memory, 1, 50.0f);
    struct Row {
        const char* name;
        int position, point;
        float gainDb;             // the gain of the position the prediction comes from
        float steppedStart;       // the stepped levelling's start there
        std::optional<float> at;  // the first level where it is not the 20 dB under (dBm)
        bool inBand = false;      // predicted into the band instead
    };
    const Row rows[] = {
        {"position 2 after one position", 2, 0, 50.0f, kSteppedStart, std::nullopt},
        {"position 3 after positions 7 dB apart", 3, 0, 57.0f, kSteppedStart, std::nullopt},
        {"position 3, a stepped start lower still", 3, 0, 57.0f, -60.0f, -60.0f},
        {"position 3, its second point", 3, 1, 57.0f, kSteppedStart, std::nullopt, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.position == 3) {
            levelPosition(memory, 2, 57.0f);
            if (row.point == 1) memory.remember(3, 0, {readingDb(18.4f) - 57.0f, readingDb(18.4f), 1.0f, std::nullopt});
        }
        const PointLevelling point = pointAt(memory, row.position, row.point, row.steppedStart);
        ASSERT_TRUE(point.predicted());
        if (row.inBand) {
            EXPECT_TRUE(kBand.holds(fieldAt(point.firstLevel(), row.gainDb))) << point.firstLevel();
        } else {
            const float expected = row.at.value_or(
                wholeTenths(readingDb(kBand.lower) - PointLevelling::PositionStartUnderDb - row.gainDb));
            EXPECT_FLOAT_EQ(point.firstLevel(), expected);
            EXPECT_LE(point.firstLevel(), row.steppedStart);
        }
    }
}

// A position that needs 7.8 dB less than the one before (its gain 7.8 dB higher, more than the 7 dB the
// positions so far differed), a bench whose slope is 1 where the slope measured at the positions before
// was 0.7: the point comes on under the band and climbs into it, no reading over the band's top on the way.
TEST(model_ComputedLevel, APositionNeedingLessThanAnySoFarComesOnUnderTheBandAndClimbsIntoIt) {
    LevelMemory memory;
    for (int point = 0; point < 3; ++point) {
        memory.remember(1, point, {readingDb(18.4f) - 50.0f, readingDb(18.4f), 0.7f, std::nullopt});
        memory.remember(2, point, {readingDb(18.4f) - 57.0f, readingDb(18.4f), 0.7f, std::nullopt});
    }
    PointLevelling point = pointAt(memory, 3, 0);
    float level = point.firstLevel();
    float highest = 0;
    for (int i = 0; i < 12 && !point.done(); ++i) {
        const float field = fieldAt(level, 64.8f);
        highest = std::max(highest, field);
        const LevelDecision d = point.take(field);
        if (d.action == LevelAction::Set) level = d.level;
    }
    ASSERT_TRUE(point.done());
    EXPECT_TRUE(kBand.holds(fieldAt(point.figure().levelDbm, 64.8f))) << point.figure().levelDbm;
    EXPECT_LE(highest, kBand.upper) << "a level sent over the band's top";
    EXPECT_GE(point.settings(), 2) << "the first level was not under the band";
}

// With the settling on confirmation every reading waits for the next one at its level, a settle time on,
// and the point acts on the later of two that agree; where the second moved, the settle time is longer and
// the later reading waits for its own second. A point of the band 10-11 V/m kept at -20 dBm, the previous
// point at the position read 10.3 V/m there (or, where there is none, RF came on from no field).
TEST(model_ComputedLevel, NoReadingIsActedOnThatTheNextHasNotConfirmed) {
    using A = LevelAction;
    const AcceptanceRule rule = AcceptanceRule::fixed({10.0f, 11.0f});
    struct Row {
        const char* name;
        bool previousPoint;  // the point before at the position read 10.3 V/m
        std::vector<float> readings;
        std::vector<LevelAction> actions;
    };
    const Row rows[] = {
        {"in the band, confirmed", true, {10.5f, 10.5f}, {A::ReadAfterSettling, A::Accept}},
        // a probe that turned slow: 0.03 dB on, a short way that a record of earlier settling would trust
        {"in the band, creeping a short way on",
         true,
         {10.4f, 10.43f, 10.47f, 10.47f},
         {A::ReadAfterSettling, A::SettleSlower, A::SettleSlower, A::Accept}},
        {"in the band on a reading still rising",
         true,
         {10.5f, 10.9f, 10.95f},
         {A::ReadAfterSettling, A::SettleSlower, A::Accept}},
        {"under the band, a step and the band",
         true,
         {9.0f, 9.0f, 10.5f, 10.5f},
         {A::ReadAfterSettling, A::Set, A::ReadAfterSettling, A::Accept}},
        {"a climb from no value",
         false,
         {0, 0, 10.5f, 10.5f},
         {A::ReadAfterSettling, A::Set, A::ReadAfterSettling, A::Accept}},
        // a probe of 20 ms at a settle time of 100 ms: 0.06 dB left of a way from no field
        {"the rest of a long way", false, {10.43f, 10.5f}, {A::ReadAfterSettling, A::Accept}},
        {"a value gone", true, {10.5f, 0}, {A::ReadAfterSettling, A::SettleSlower}},
        // a probe of 3 s at a settle time of 100 ms, 10.3 -> 10.4 V/m: 0.003 dB a settle time, nearly all the
        // way it had come, however small (a floor of 0.01 dB took the second for settled)
        {"a probe far slower than the settle time",
         true,
         {10.3033f, 10.3065f, 10.3125f},
         {A::ReadAfterSettling, A::SettleSlower, A::SettleSlower}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LevelMemory memory;
        if (row.previousPoint) memory.remember(1, 0, {-20.0f, readingDb(10.3f), 1.0f, std::nullopt});
        PointLevelling point(Levelled::RadiatedField, rule, LevelLimits{}, memory, 1, row.previousPoint ? 1 : 0,
                             -20.0f);
        point.confirmSettling(true);
        ASSERT_EQ(point.firstLevel(), -20.0f);
        pointtests::expectActions(point, row.readings, row.actions);
    }
}

// A probe that holds its output between updates shows the value from before a setting until it updates: a
// reading that is still what the probe showed before the setting in force (the previous point's 10.3 V/m,
// or the reading before the point's own step) is no reading of it, nor does it confirm another; the point
// reads again, and the reading that shows the setting after such readings comes later than the settle
// time (SettleSlower). Where the readings stay at that value through MostUnshownReadings the setting is
// taken to change nothing the probe shows.
TEST(model_ComputedLevel, AReadingThatStillShowsTheValueFromBeforeTheSettingIsNoReadingOfIt) {
    using A = LevelAction;
    const AcceptanceRule rule = AcceptanceRule::fixed({10.0f, 11.0f});
    constexpr int Most = PointLevelling::MostUnshownReadings;
    struct Row {
        const char* name;
        std::vector<float> readings;
        std::vector<LevelAction> actions;
    };
    const auto unshown = [](int n) { return std::vector<LevelAction>(std::size_t(n), A::ReadAfterSettling); };
    const auto concat = [](std::vector<LevelAction> a, const std::vector<LevelAction>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const Row rows[] = {
        {"held over the new frequency, then shown",
         {10.3f, 10.3f, 10.5f, 10.5f},
         concat(unshown(2), {A::SettleSlower, A::Accept})},
        {"shown at once", {10.5f, 10.5f}, {A::ReadAfterSettling, A::Accept}},
        {"under the band, its step held, then shown",
         {9.0f, 9.0f, 9.0f, 10.5f, 10.5f},
         {A::ReadAfterSettling, A::Set, A::ReadAfterSettling, A::SettleSlower, A::Accept}},
        {"the same field to the last digit", std::vector<float>(std::size_t(Most) + 2, 10.3f),
         concat(unshown(Most + 1), {A::Accept})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LevelMemory memory;
        memory.remember(1, 0, {-20.0f, readingDb(10.3f), 1.0f, std::nullopt});
        PointLevelling point(Levelled::RadiatedField, rule, LevelLimits{}, memory, 1, 1, -20.0f);
        point.confirmSettling(true);
        point.probeShowed(10.3f);
        pointtests::expectActions(point, row.readings, row.actions);
    }
}

// The stepped levelling's readings where the computed levelling gave a point to the steps: used on the later
// of two at one setting that agree, never on one that still shows the value from before the setting, and
// the reading the computed levelling gave the point back on as it is; a setting that showed late, or a
// second that moved, settles slower.
TEST(model_ComputedLevel, TheStepsActOnNoReadingTheNextHasNotConfirmed) {
    using V = SteppedSettling::Verdict;
    const Band band{10.0f, 11.0f};
    const SteppedSettling::Setting at{80.0f, -20.0f, 0}, next{80.0f, -19.9f, 0}, afterRfOff{80.0f, -19.9f, 1};
    struct Take {
        SteppedSettling::Setting setting;
        float reading;
        float shown;  // what the probe showed before the frequency and level of the setting
        V verdict;
    };
    struct Row {
        const char* name;
        std::vector<Take> takes;
    };
    const Row rows[] = {
        {"a pair that agrees", {{at, 9.5f, 0, V::ReadAgain}, {at, 9.5f, 0, V::Use}}},
        {"a second that moved", {{at, 9.5f, 0, V::ReadAgain}, {at, 9.8f, 0, V::SettleSlower}, {at, 9.8f, 0, V::Use}}},
        {"a step held, then shown",
         {{at, 9.5f, 0, V::ReadAgain},
          {at, 9.5f, 0, V::Use},
          {next, 9.5f, 9.5f, V::ReadAgain},
          {next, 9.6f, 9.5f, V::SettleSlower},
          {next, 9.6f, 9.5f, V::Use}}},
        {"RF off between the pair", {{at, 9.5f, 0, V::ReadAgain}, {afterRfOff, 9.5f, 0, V::ReadAgain}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SteppedSettling steps;
        for (std::size_t i = 0; i < row.takes.size(); ++i) {
            const Take& t = row.takes[i];
            EXPECT_EQ(steps.take(t.setting, t.reading, t.shown, band), t.verdict) << "reading " << i;
        }
    }
    SteppedSettling handedOver;
    handedOver.confirmed(at, 9.5f);
    EXPECT_EQ(handedOver.take(at, 9.5f, 0, band), V::Use) << "the reading the computed levelling confirmed";
    EXPECT_EQ(handedOver.take(next, 9.5f, 9.5f, band), V::ReadAgain) << "the step not shown yet";
}

// RF went off while a reading waited for its second (an interlock opening, a pause): the reading is dropped,
// and the next after the replay waits for its own second. A reading with no value where the point had one
// is what RF cut looks like; at a climb from no value it is not.
TEST(model_ComputedLevel, AReadingHeldAcrossRfOffIsDropped) {
    const AcceptanceRule rule = AcceptanceRule::fixed({10.0f, 11.0f});
    LevelMemory memory;
    memory.remember(1, 0, {-20.0f, readingDb(10.3f), 1.0f, std::nullopt});
    PointLevelling point(Levelled::RadiatedField, rule, LevelLimits{}, memory, 1, 1, -20.0f);
    point.confirmSettling(true);
    EXPECT_TRUE(point.valueWent(0)) << "the previous point read a value";
    EXPECT_EQ(point.take(10.5f).action, LevelAction::ReadAfterSettling);
    point.rfWentOff();
    EXPECT_FALSE(point.valueWent(0)) << "RF came on from no field";
    EXPECT_EQ(point.take(10.5f).action, LevelAction::ReadAfterSettling);
    EXPECT_TRUE(point.valueWent(0));
    EXPECT_EQ(point.take(10.5f).action, LevelAction::Accept);

    PointLevelling first(Levelled::RadiatedField, rule, LevelLimits{}, LevelMemory{}, 1, 0, -20.0f);
    first.confirmSettling(true);
    EXPECT_FALSE(first.valueWent(0)) << "a run's first point climbs from no value";
}

// At the instruments' pace a point whose stepped start should read just over the band (the previous points
// read 10.8 and 10.95 V/m at -20 dBm, rising: 11.1 V/m is predicted there, the band 10-11 V/m) starts at
// its predicted level, one tenth under, and keeps it where the confirmed reading there shows the steps end
// there too: in the band, and one step up over it. A reading deeper in the band, or under it, sends the
// point to its stepped start, read as the steps read it; a reading over the band is on the steps' own way
// down, and the point is levelled on from it. At the prescribed pace the prediction stands on any reading
// in the band.
TEST(model_ComputedLevel, AtTheInstrumentsPaceAPredictedLevelStandsWhereItsReadingShowsTheStepsEndThere) {
    using A = LevelAction;
    const AcceptanceRule rule = AcceptanceRule::fixed({10.0f, 11.0f});
    LevelMemory memory;
    memory.remember(1, 0, {-20.0f, readingDb(10.8f), 1.0f, std::nullopt});
    memory.remember(1, 1, {-20.0f, readingDb(10.95f), 1.0f, std::nullopt});
    struct Row {
        const char* name;
        bool paced;
        float reading;                    // at the predicted level, and its confirmation
        LevelAction action;               // on the confirmed reading
        std::optional<float> setTo = {};  // the level it sets (nothing: any under the predicted one)
    };
    const Row rows[] = {
        {"in the band, one step up over it", true, 10.95f, A::Accept},
        {"in the band, one step up still in it", true, 10.85f, A::Set, -20.0f},
        // one step up by the slope measured before it would just pass the top; a slope a little flatter
        // here would leave it on the top, where the steps stop
        {"in the band, one step up barely over it", true, 10.876f, A::Set, -20.0f},
        {"under the band", true, 9.9f, A::Set, -20.0f},
        {"over the band, on the steps' way down", true, 11.2f, A::Set},
        {"in the band at the prescribed pace", false, 10.85f, A::Accept},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PointLevelling point(Levelled::RadiatedField, rule, LevelLimits{}, memory, 1, 2, -20.0f);
        point.confirmSettling(true);
        point.instrumentsPace(row.paced);
        ASSERT_FLOAT_EQ(point.firstLevel(), -20.1f);
        EXPECT_EQ(point.take(row.reading).action, A::ReadAfterSettling);
        const LevelDecision d = point.take(row.reading);
        EXPECT_EQ(d.action, row.action) << actionName(d.action);
        if (d.action != A::Set) continue;
        if (row.setTo)
            EXPECT_FLOAT_EQ(d.level, *row.setTo);
        else
            EXPECT_LT(d.level, -20.1f);
    }
}

// A point that comes back to a level it read and confirmed before (under the probe current's limit of 10,
// one tenth over it, and back into the band the overshoot opened) acts at once on a reading there that
// agrees with the confirmed one: the two, at the same level and a settle time or more apart, are a
// confirmed pair. A reading that moved from it waits for its own second, and so does any after RF went off.
TEST(model_ComputedLevel, AReadingAtALevelComeBackToIsConfirmedByTheOneConfirmedThereBefore) {
    using A = LevelAction;
    const AcceptanceRule rule{{10.0f, 10.0f}, {9.5f, 10.0f}, {9.0f, 10.0f}};
    struct Row {
        const char* name;
        bool rfOffBeforeComingBack;
        std::vector<float> back;  // the readings at the level come back to
        std::vector<LevelAction> actions;
    };
    const Row rows[] = {
        {"agrees", false, {9.9f}, {A::Accept}},
        {"moved", false, {9.95f, 9.95f}, {A::ReadAfterSettling, A::Accept}},
        {"RF off since", true, {9.9f, 9.9f}, {A::ReadAfterSettling, A::Accept}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PointLevelling point(Levelled::ConductedProbeCurrent, rule, LevelLimits{}, LevelMemory{}, 1, 0, -20.0f);
        point.confirmSettling(true);
        pointtests::expectActions(point, {9.9f, 9.9f, 10.02f}, {A::ReadAfterSettling, A::Set, A::ReadAfterSettling});
        const LevelDecision down = point.take(10.02f);
        ASSERT_EQ(down.action, A::Set);
        ASSERT_FLOAT_EQ(down.level, -20.0f) << "not back at the level read first";
        if (row.rfOffBeforeComingBack) point.rfWentOff();
        pointtests::expectActions(point, row.back, row.actions);
        EXPECT_FLOAT_EQ(point.figure().levelDbm, -20.0f);
    }
}
