// The EUT watched through the tests of the three applications, end to end on the simulated bench, the
// EUT itself in the test process (fakeeut.h) behind the run's channel:
// - a threshold search finds, at each weak frequency and only there, the last level at which the EUT works
//   within one fine step under its threshold; the row records NOGO with the threshold, the report one
//   line, and the run goes on at the next point's own level;
// - an EUT that does not work before any disturbance stops the start, RF never on;
// - a channel that fails mid-run stops the run as a meter's fault does, the rows so far kept;
// - "pause" pauses the run with RF off and one box naming the channel; the continue goes on;
// - an EUT still failing at the floor is the operator's: RF off, Retry / Ignore (skip) / Abort.
#include "runcore/eutwatch.h"
#include "fakeeut.h"
#include "model/results.h"
#include "model/textfiles.h"
#include "platform/files/vbnum.h"
#include "store/store.h"
#include "tests/levellings_e2e/levellingbench.h"

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <cmath>
#include <string>

namespace tarvo::eut {
namespace {

using levellings::Kind;
using model::App;
using runcore::RunPhase;

struct RunCase {
    const char* name;
    App app;
    Kind kind;
};

const RunCase kRuns[] = {
    {"RadiatedTable", App::Radiated, Kind::TableTest},
    {"RadiatedClosedLoop", App::Radiated, Kind::ClosedLoop},
    {"ConductedTable", App::Conducted, Kind::TableTest},
    {"AutomotiveBciTable", App::Automotive, Kind::TableTest},
    {"AutomotiveBciClosedLoop", App::Automotive, Kind::ClosedLoop},
};

// One command channel, "Supply" in V, GO within 11..13 V; NOGO handled as `onNogo`.
model::EutMonitoring supplyWatched(model::OnNogo onNogo) {
    model::EutMonitoring m;
    model::MonitorChannel c;
    c.name = QStringLiteral("Supply");
    c.kind = model::ChannelKind::Command;
    c.program = QStringLiteral("eutcheck");
    c.criterion = model::Criterion::Window;
    c.low = 11;
    c.high = 13;
    c.unit = QStringLiteral("V");
    m.channels.push_back(c);
    m.onNogo = onNogo;
    return m;
}

class EutWatched : public levellings::OnBench<RunCase> {
protected:
    void SetUp() override {
        OnBench<RunCase>::SetUp();
        eut = std::make_unique<FakeEut>(bench->testBench());
        runcore::EutWatch::setCheckerFactory([this](const model::MonitorChannel&) { return eut->checker(); });
    }
    void TearDown() override {
        runcore::EutWatch::setCheckerFactory({});
        OnBench<RunCase>::TearDown();
    }
    // The rows of the test, each with its EUT result.
    std::vector<model::ResultPoint> rows() const { return model::theResults().points(); }
    QString report() const {
        QFile f(store().TestLogFile);
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }
    std::unique_ptr<FakeEut> eut;
};

TEST_P(EutWatched, ASearchFindsTheThresholdAtEachWeakFrequencyAndOnlyThere) {
    const RunCase& c = GetParam();
    eut->weak = {2, 5};
    bench->monitoring = supplyWatched(model::OnNogo::ThresholdSearch);
    ASSERT_TRUE(bench->start(c.kind, {})) << boxes();
    ASSERT_TRUE(bench->runUntil([&] { return bench->phase() == RunPhase::Idle; })) << boxes();
    EXPECT_TRUE(bench->messages().filter(QStringLiteral("comunication error")).isEmpty()) << boxes();

    ASSERT_EQ(eut->thresholds().size(), 2u);
    int nogo = 0;
    for (const model::ResultPoint& row : rows()) {
        ASSERT_TRUE(row.eut) << row.freq << " MHz: a row without the EUT's verdict";
        // the generator holds the frequency as its command writes it (kHz)
        const auto weak = std::find_if(eut->thresholds().begin(), eut->thresholds().end(), [&](const auto& t) {
            return std::abs(t.first - row.freq) < 0.0006f * std::max(1.0f, row.freq);
        });
        if (weak == eut->thresholds().end()) {
            EXPECT_EQ(row.eut->verdict, QStringLiteral("GO")) << row.freq << " MHz";
            EXPECT_FALSE(row.eut->thresholdDbm) << row.freq << " MHz";
            continue;
        }
        ++nogo;
        EXPECT_EQ(row.eut->verdict, QStringLiteral("NOGO")) << row.freq << " MHz";
        ASSERT_TRUE(row.eut->thresholdDbm) << row.freq << " MHz";
        // the last level the EUT works at, within one fine step under where it starts to fail
        EXPECT_LE(*row.eut->thresholdDbm, weak->second + 0.06) << row.freq << " MHz";
        EXPECT_GE(*row.eut->thresholdDbm, weak->second - 0.5 - 0.06) << row.freq << " MHz";
        ASSERT_TRUE(row.eut->thresholdBelowDb);
        EXPECT_NEAR(*row.eut->thresholdBelowDb, row.level - *row.eut->thresholdDbm, 0.06);
        ASSERT_EQ(row.eut->channels.size(), 1u);
        EXPECT_EQ(row.eut->channels[0].value, 0.4f);
        ASSERT_TRUE(row.eut->thresholdQuantity);
        EXPECT_GT(*row.eut->thresholdQuantity->value, 0);
    }
    EXPECT_EQ(nogo, 2);
    EXPECT_EQ(int(eut->failedAt.size()), 2) << "the EUT failed elsewhere: the level after a search stayed low?";
    EXPECT_EQ(report().count(QStringLiteral("EUT NOGO at ")), 2) << report().right(600).toStdString();
}

TEST_P(EutWatched, AnEutNotWorkingBeforeAnyDisturbanceStopsTheStartRfNeverOn) {
    const RunCase& c = GetParam();
    eut->deadAlways = true;
    bench->monitoring = supplyWatched(model::OnNogo::Record);
    bench->start(c.kind, {});
    ASSERT_TRUE(bench->runUntil([&] { return bench->phase() == RunPhase::Idle; })) << boxes();
    const QStringList told = bench->messages().filter(QStringLiteral("The EUT does not work before any disturbance"));
    ASSERT_EQ(told.size(), 1) << boxes();
    EXPECT_TRUE(told.first().contains(QStringLiteral("\"Supply\" 0.4 V"))) << told.first().toStdString();
    EXPECT_TRUE(bench->testBench().simulatorCommands().filter(QStringLiteral("#SRFO ON")).isEmpty()) << "RF went on";
}

TEST_P(EutWatched, AChannelThatFailsStopsTheRunKeepingItsRows) {
    const RunCase& c = GetParam();
    eut->failAfterChecks = 4;
    bench->monitoring = supplyWatched(model::OnNogo::Record);
    ASSERT_TRUE(bench->start(c.kind, {})) << boxes();
    ASSERT_TRUE(bench->runUntil([&] { return bench->phase() == RunPhase::Idle; })) << boxes();
    const QStringList told = bench->messages().filter(QStringLiteral("The EUT monitor"));
    ASSERT_EQ(told.size(), 1) << boxes();
    EXPECT_TRUE(told.first().contains(QStringLiteral("\"Supply\": no end within 5000 ms failed")))
        << told.first().toStdString();
    EXPECT_FALSE(bench->testBench().generatorState()->rfOn);
    EXPECT_GE(rows().size(), 3u) << "the rows before the failure kept";
}

TEST_P(EutWatched, PauseStopsTheRunWithRfOffNamingTheChannelAndTheContinueGoesOn) {
    const RunCase& c = GetParam();
    eut->weak = {2};
    bench->monitoring = supplyWatched(model::OnNogo::Pause);
    ASSERT_TRUE(bench->start(c.kind, {})) << boxes();
    ASSERT_TRUE(bench->runUntil([&] { return atRest(); })) << boxes();
    ASSERT_EQ(bench->phase(), RunPhase::Paused) << boxes();
    EXPECT_FALSE(bench->testBench().generatorState()->rfOn);
    const QStringList told = bench->messages().filter(QStringLiteral("The EUT failed at "));
    ASSERT_EQ(told.size(), 1) << boxes();
    EXPECT_TRUE(told.first().contains(QStringLiteral("\"Supply\" 0.4 V"))) << told.first().toStdString();
    bench->continueRun();
    ASSERT_TRUE(bench->runUntil([&] { return bench->phase() == RunPhase::Idle; })) << boxes();
    int nogo = 0;
    for (const model::ResultPoint& row : rows()) nogo += row.eut && row.eut->verdict == QLatin1String("NOGO");
    EXPECT_EQ(nogo, 1);
}

INSTANTIATE_TEST_SUITE_P(Tests, EutWatched, ::testing::ValuesIn(kRuns),
                         [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvo::eut
