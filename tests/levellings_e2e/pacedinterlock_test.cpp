// The interlock of a calibration at the instruments' pace, through the windows of the three applications
// on the simulated bench: its question goes out with each frequency and its answer is taken once the
// settle time has passed, so its wait overlaps the settling instead of coming on top of it; it is never
// skipped (every point of the calibration asked the generator's interlock before its reading was
// used), and an interlock opened mid-calibration still stops the point where it opened, as at the
// prescribed pace: RF off, the operator told, nothing recorded there.
#include "levellingbench.h"

#include "model/results.h"
#include "platform/forms/clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace tarvo::levellings {
namespace {

using runcore::RunPhase;

constexpr int kSettleMs = 100;
// The prescribed wait between the interlock question and its answer of the radiated and automotive runs.
constexpr qint64 kInterlockWaitMs = 300;

model::LevellingChoices paced() {
    model::LevellingChoices c;
    c.levelling = model::LevellingMethod::Computed;
    c.settling = model::SettlingMethod::Confirmed;
    c.settleMs = kSettleMs;
    c.pace = model::CalibrationPace::Instruments;
    return c;
}

struct InterlockCase {
    const char* name;
    App app;
    Kind kind = Kind::Calibration;
    bool waitsForTheAnswer = true;  // the application's question has a prescribed wait
};

bool isFrequency(const QString& command) { return command.startsWith(QLatin1String("#SCFR ")); }
// The maker's generator asked for its user port, whose bit 3 is the interlock.
bool isInterlockQuestion(const QString& command) { return command.startsWith(QLatin1String("#?UPP")); }

class PacedInterlock : public OnBench<InterlockCase> {
protected:
    bool startPaced() { return bench->start(GetParam().kind, paced()); }
    bool runToRest() {
        return bench->runUntil([&] { return atRest(); }, 12LL * 3600 * 1000);
    }
    QStringList commands() const { return bench->testBench().simulatorCommands(); }
    int readings() const { return int(bench->testBench().meterReadings(bench->meterProgram(GetParam().kind)).size()); }
};

TEST_P(PacedInterlock, EveryPointAsksTheInterlockAndItsWaitOverlapsTheSettling) {
    const qint64 from = Clock::instance().nowMs();
    ASSERT_TRUE(startPaced()) << boxes();
    ASSERT_TRUE(runToRest()) << "the calibration stalled: " << boxes();
    ASSERT_EQ(bench->phase(), RunPhase::Idle) << boxes();
    const qint64 clockMs = Clock::instance().nowMs() - from;

    // each frequency's point asked the interlock before the next frequency went out
    const QStringList sent = commands();
    int points = 0, unasked = 0;
    bool asked = true;
    for (const QString& c : sent) {
        if (isFrequency(c)) {
            if (!asked) ++unasked;
            asked = false;
            ++points;
        } else if (isInterlockQuestion(c)) {
            asked = true;
        }
    }
    if (!asked) ++unasked;
    ASSERT_GT(points, 0);
    EXPECT_EQ(unasked, 0) << "points whose interlock was never asked, of " << points;
    // asked at every reading's check, answered without its prescribed wait: every check waited it, the
    // calibration would take that long for its readings alone
    if (GetParam().waitsForTheAnswer) {
        EXPECT_LT(clockMs, readings() * kInterlockWaitMs) << readings() << " readings";
    }
    EXPECT_FALSE(bench->testBench().generatorState()->rfOn);
}

TEST_P(PacedInterlock, AnInterlockOpenedMidCalibrationStopsThePointWhereItOpened) {
    ASSERT_TRUE(startPaced()) << boxes();
    // the interlock opens with the third frequency from here
    const QStringList before = commands();
    const int sentSoFar = int(std::count_if(before.begin(), before.end(), isFrequency));
    const int opensAt = sentSoFar + 3;
    ASSERT_TRUE(bench->testBench().set(QStringLiteral("generator.interlock-at-step"), QString::number(opensAt)));
    ASSERT_TRUE(runToRest()) << boxes();

    EXPECT_EQ(bench->phase(), RunPhase::Paused) << "the calibration did not stop: " << boxes();
    EXPECT_FALSE(bench->testBench().generatorState()->rfOn);
    EXPECT_FALSE(bench->messages().filter(QStringLiteral("Interlock was activated")).isEmpty()) << boxes();
    // the frequency the interlock opened with, and the points recorded: none at it or after it
    const QStringList sent = commands();
    QString openedWith;
    int n = 0;
    for (const QString& c : sent)
        if (isFrequency(c) && ++n == opensAt) openedWith = c;
    ASSERT_FALSE(openedWith.isEmpty()) << "the interlock's frequency never went out";
    const int recorded = int(model::theResults().points().size());
    EXPECT_LE(recorded, opensAt - 1) << "a point recorded with the interlock open (" << openedWith.toStdString() << ")";
}

INSTANTIATE_TEST_SUITE_P(Calibrations, PacedInterlock,
                         ::testing::Values(InterlockCase{"Radiated", App::Radiated},
                                           InterlockCase{"Conducted", App::Conducted, Kind::Calibration, false},
                                           InterlockCase{"Automotive", App::Automotive}),
                         [](const ::testing::TestParamInfo<InterlockCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace tarvo::levellings
