// A radiated calibration whose positions need levels more than a generator step apart (the bench's field
// spread per position: position 2 and position 4 need 2.3 dB less than the position before; or position
// 4 needs 7.8 dB less than position 3 after positions 1-3 spread 6.8 dB), through the window on the
// simulated bench: with the computed levelling, at either pace, a position's first point comes on where no
// position puts it over its band and climbs into it, so no level goes out with RF on whose field, at the
// probe's position then, lies over the band's top; and the table is still the stepped one.
#include "levellingbench.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace tarvo::levellings {
namespace {

using runcore::RunPhase;

// The radiated calibration levels the field of 10 V/m x 1.8 into 18-19 V/m.
constexpr double kBandTop = 19.0;
// A field over the top by less than this is the top (the bench's arithmetic against the run's).
constexpr double kTopSlack = 1.0023;  // 0.02 dB
// A table, and each level sent against the table's, agree within the generator's step.
constexpr double kStepDb = 0.1 + 1e-6;

struct Calibrated {
    std::vector<FieldSent> sent;
    std::vector<double> tableDb;
    int positions = 0;
};

Calibrated calibrate(const model::LevellingChoices& choices, const char* spread) {
    Calibrated out;
    std::unique_ptr<LevellingBench> bench = makeBench(App::Radiated);
    bench->setUp();
    EXPECT_TRUE(bench->testBench().set(QStringLiteral("radiated.spread"), QLatin1String(spread)));
    EXPECT_TRUE(bench->start(Kind::Calibration, choices)) << bench->messages().join(" | ").toStdString();
    EXPECT_TRUE(bench->runUntil([&] { return bench->phase() == RunPhase::Idle; }, 12LL * 3600 * 1000))
        << "the calibration did not end: " << bench->messages().join(" | ").toStdString();
    out.sent = fieldsSentWithRfOn(bench->testBench().simulatorCommands(), bench->testBench().model());
    for (const FieldSent& f : out.sent) out.positions = std::max(out.positions, f.position);
    out.tableDb = bench->calibrationTableDb(Kind::Calibration);
    bench->tearDown();
    return out;
}

struct PaceCase {
    const char* name;
    model::CalibrationPace pace;
    const char* spread;  // the field at positions 1-4 against the field the antenna gives, dB
};
void PrintTo(const PaceCase& c, std::ostream* os) { *os << c.name; }

class PositionStart : public ::testing::TestWithParam<PaceCase> {};

TEST_P(PositionStart, NoLevelGoesOutOverThePointsBandWhereAPositionNeedsLessThanTheOneBefore) {
    const Calibrated stepped = calibrate(model::LevellingChoices{}, GetParam().spread);
    const Calibrated computed = calibrate(fastChoices(GetParam().pace, 100), GetParam().spread);
    ASSERT_EQ(computed.positions, 4) << "the calibration did not measure its four positions";
    ASSERT_FALSE(computed.tableDb.empty());
    int over = 0;
    double highest = 0;
    for (const FieldSent& f : computed.sent) {
        highest = std::max(highest, f.field);
        if (f.field <= kBandTop * kTopSlack) continue;
        ++over;
        ADD_FAILURE() << f.command.toStdString() << " at " << f.mhz << " MHz, position " << f.position << ": "
                      << f.field << " V/m over the band's top of " << kBandTop << " V/m";
    }
    EXPECT_EQ(over, 0);
    std::printf("%s: the highest field sent with RF on %.2f V/m\n", GetParam().name, highest);
    EXPECT_LE(widestDifference(stepped.tableDb, computed.tableDb), kStepDb);
}

INSTANTIATE_TEST_SUITE_P(
    Calibrations, PositionStart,
    ::testing::Values(PaceCase{"RadiatedPaced", model::CalibrationPace::Instruments, "0, 2.3, 0.5, 2.8"},
                      PaceCase{"RadiatedPrescribed", model::CalibrationPace::Prescribed, "0, 2.3, 0.5, 2.8"},
                      // more than the spread so far: 6.8 dB, then 7.8 dB
                      PaceCase{"RadiatedPacedBeyondTheSpread", model::CalibrationPace::Instruments, "0, 6.8, 0, 7.8"}),
    [](const ::testing::TestParamInfo<PaceCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvo::levellings
