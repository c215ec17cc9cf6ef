// A radiated closed-loop test (801-3-84, 80-100 MHz in 1 % steps, 10 V/m with 1 V/m of tolerance) watching
// the simulated bench's own EUT through its check program: its curve lies just over the window the levelling
// accepts, so it works at every point's own level and fails over it, working again 5 s of the run's clock
// after the field fell. The bench's field per dBm rises 6, 8, 12 or 20 dB between two of its points, or is
// 20 dB over the default bench's at every point (the first point's case). Each new frequency comes in where
// no such rise puts it over its own level (the first point at the generator's least level), is read and
// brought to its level in steps computed from its readings: at no setting the generator was given with RF on
// is the field over the window's top (the generator's level against the bench's response), no point is
// NOGO, and the signed PDF states the EUT meets its criterion. With the stepped levelling and with the
// computed one.
#include "model/levellingchoices.h"
#include "model/results.h"
#include "model/runsteps.h"
#include "testbench/fixture/testbench.h"
#include "tests/eut_e2e/eutpassed.h"
#include "tests/eut_e2e/fieldatfrequency.h"
#include "tests/levellings_e2e/levellingbench.h"
#include "tests/support/eutchannels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace tarvo::eut {
namespace {

using levellings::Kind;
using model::App;
using runcore::RunPhase;

// The EUT's curve, just over the levelling's window (10..11 V/m).
constexpr double kCurveVm = 11.5;
constexpr double kWindowTopVm = 11.0;
constexpr int kRecoveryMs = 5000;
// The rise of the field per dBm happens between the points kRisePoint and kRisePoint + 1 of the sweep.
constexpr int kRisePoint = 10;
constexpr double kAntennaDbi = 1;  // the bench's antenna before the rise

struct StartCase {
    const char* name;
    model::LevellingMethod levelling;
    double riseDb;   // the rise of the field per dBm between the two points (0: none)
    double benchDb;  // the field per dBm over the default bench's at every point
};

const StartCase kStarts[] = {
    {"Rise6", model::LevellingMethod::Stepped, 6, 0},
    {"Rise8", model::LevellingMethod::Stepped, 8, 0},
    {"Rise12", model::LevellingMethod::Stepped, 12, 0},
    {"Rise20", model::LevellingMethod::Stepped, 20, 0},
    {"FirstPointOnA20dBBench", model::LevellingMethod::Stepped, 0, 20},
    {"Rise8Computed", model::LevellingMethod::Computed, 8, 0},
    {"Rise20Computed", model::LevellingMethod::Computed, 20, 0},
    {"FirstPointOnA20dBBenchComputed", model::LevellingMethod::Computed, 0, 20},
};

class ClosedLoopStart : public ::testing::TestWithParam<StartCase> {
protected:
    void SetUp() override {
        bench = levellings::makeBench(App::Radiated);
        bench->setUp();
    }
    void TearDown() override { bench->tearDown(); }
    std::string boxes() const { return bench->messages().join(QStringLiteral(" | ")).toStdString(); }
    // The bench's field per dBm: the antenna's gain (the field in dB follows it) flat up to the sweep's
    // point kRisePoint, riseDb more from the next one, all of it benchDb over kAntennaDbi.
    ::testing::AssertionResult fieldPerDbmSteps(double riseDb, double benchDb) {
        float f = 80;
        for (int i = 0; i < kRisePoint; ++i) f = model::nextSweepFreq(f, true, 1, 0, model::PercentStep::Added);
        const float next = model::nextSweepFreq(f, true, 1, 0, model::PercentStep::Added);
        rise = {f, next};
        const double before = kAntennaDbi + benchDb, after = before + riseDb;
        const QString gain = QStringLiteral("80:%4, %1:%4, %2:%3, 1000:%3")
                                 .arg(double(f) + 0.01, 0, 'f', 3)
                                 .arg(double(next) - 0.01, 0, 'f', 3)
                                 .arg(after)
                                 .arg(before);
        if (!bench->testBench().set(QStringLiteral("radiated.antenna-gain"), gain))
            return ::testing::AssertionFailure() << "the antenna's gain not set";
        return ::testing::AssertionSuccess();
    }
    // The bench's EUT: failing over kCurveVm, working again kRecoveryMs after the field fell (the run's clock).
    ::testing::AssertionResult eutOnTheBench() {
        testbench::TestBench& b = bench->testBench();
        if (!bench->benchOnRunClock()) return ::testing::AssertionFailure() << "the bench is not on the run's clock";
        const bool set = b.set(QStringLiteral("eut.quantity"), QStringLiteral("field")) &&
                         b.set(QStringLiteral("eut.susceptibility"), QStringLiteral("80:%1, 1000:%1").arg(kCurveVm)) &&
                         b.set(QStringLiteral("eut.recovery-ms"), QString::number(kRecoveryMs)) &&
                         b.set(QStringLiteral("eut.latch-up"), QStringLiteral("no"));
        if (!set) return ::testing::AssertionFailure() << "the EUT not laid on the bench";
        bench->monitoring.channels = {testsupport::checkProgramChannel(b)};
        bench->monitoring.onNogo = model::OnNogo::Record;
        bench->monitoring.recoveryMs = kRecoveryMs;
        return ::testing::AssertionSuccess();
    }
    std::unique_ptr<levellings::LevellingBench> bench;
    std::pair<float, float> rise;  // the points the gain rises between
};

TEST_P(ClosedLoopStart, NoSettingPutsANewFrequencyOverItsOwnLevelWhateverTheFieldPerDbmDoesBetweenPoints) {
    ASSERT_TRUE(fieldPerDbmSteps(GetParam().riseDb, GetParam().benchDb));
    ASSERT_TRUE(eutOnTheBench());
    model::LevellingChoices choices;
    choices.levelling = GetParam().levelling;
    ASSERT_TRUE(bench->start(Kind::ClosedLoop, choices)) << boxes();
    ASSERT_TRUE(bench->runUntil([&] { return bench->phase() == RunPhase::Idle; })) << boxes();
    EXPECT_TRUE(bench->messages().filter(QStringLiteral("The EUT monitor")).isEmpty()) << boxes();

    const std::vector<model::ResultPoint> rows = model::theResults().points();
    ASSERT_GT(rows.size(), std::size_t(kRisePoint + 2)) << boxes();
    ASSERT_TRUE(std::any_of(rows.begin(), rows.end(),
                            [&](const model::ResultPoint& row) { return sameFrequencyAsSent(rise.second, row.freq); }))
        << rise.second << " MHz has no row";
    // every setting the generator was given with RF on, against the bench's response there
    QStringList over;
    for (const levellings::FieldSent& sent :
         levellings::fieldsSentWithRfOn(bench->testBench().simulatorCommands(), bench->testBench().model()))
        if (sent.field > kWindowTopVm + 1e-3)
            over << QStringLiteral("%1 at %2 MHz, %3 dBm: %4 V/m")
                        .arg(sent.command.trimmed())
                        .arg(sent.mhz, 0, 'f', 3)
                        .arg(sent.dbm, 0, 'f', 1)
                        .arg(sent.field, 0, 'f', 2);
    EXPECT_TRUE(over.isEmpty()) << over.size() << " settings over the window's top: "
                                << over.mid(0, 8).join(QStringLiteral("; ")).toStdString();
    // the EUT works at every point's own level: no point is NOGO
    EXPECT_TRUE(everyRowGo(rows));
    // the signed PDF: a pass, no NOGO point
    if (!pdfreadback::havePoppler()) GTEST_SKIP() << "poppler-utils is not installed (scripts/setup.sh installs it)";
    EXPECT_TRUE(lastRunPdfPasses()) << boxes();
}

INSTANTIATE_TEST_SUITE_P(Tests, ClosedLoopStart, ::testing::ValuesIn(kStarts),
                         [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvo::eut
