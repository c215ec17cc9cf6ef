// The first dwell of a run, one table over the three applications and their run kinds on the simulated
// bench: the start sends one frequency and one level before RF goes on (nothing is levelled before it
// is on), a table run records nothing within its start and its first dwell counts its whole time with
// RF on from the end of the start (however short: 100 ms is shorter than the start's own commands),
// and the run steps on to its end without a pause, every point read with its field.
#include "pointbench.h"

#include <gtest/gtest.h>

namespace tarvo::runpoints {
namespace {

using runcore::RunPhase;

struct DwellCase {
    const char* name;
    App app;
    RunKind kind;
    float dwellMs;
};

class FirstDwell : public OnBench<DwellCase> {
protected:
    QStringList commands() const { return bench->testBench().simulatorCommands(); }
};

TEST_P(FirstDwell, CountsFromTheEndOfTheStartWithRfOn) {
    const DwellCase& c = GetParam();
    // (the stripline test steps its level from the table but, as the driver link sees it, levels: its
    // levelling may take its first step while the start reads the meter once more with RF on)
    const bool tableRun = c.kind == RunKind::TableTest;
    ASSERT_TRUE(bench->start(c.kind, c.dwellMs)) << boxes();

    // the start: one frequency and one level before RF went on
    const QStringList sent = commands().mid(bench->commandsAtStart);
    const int rfOn = int(sent.indexOf(QStringLiteral("#SRFO ON*")));
    ASSERT_GE(rfOn, 0) << sent.join(' ').toStdString();
    const QStringList beforeRf = sent.mid(0, rfOn);
    EXPECT_EQ(commandsHolding(beforeRf, QStringLiteral("#SCLV")), 1) << sent.join(' ').toStdString();
    EXPECT_EQ(commandsHolding(beforeRf, QStringLiteral("#SCFR")), 1) << sent.join(' ').toStdString();

    // the start has ended: RF on, not paused; a table run has recorded nothing and dwells from here
    ASSERT_TRUE(bench->testBench().generatorState()->rfOn);
    EXPECT_NE(bench->phase(), RunPhase::Paused) << boxes();
    if (tableRun) {
        EXPECT_EQ(recordedPoints(), 0) << "a point recorded within the start";
        EXPECT_EQ(bench->phase(), RunPhase::Dwelling) << runcore::phaseName(bench->phase());

        // the first point: its dwell's whole time after the start, RF on throughout
        const qint64 startEnded = bench->nowMs();
        const int startCommands = int(commands().size());
        ASSERT_TRUE(bench->runUntil([&] {
            return recordedPoints() >= 1 || bench->phase() == RunPhase::Idle || bench->phase() == RunPhase::Paused;
        }));
        ASSERT_EQ(recordedPoints(), 1) << runcore::phaseName(bench->phase()) << ": " << boxes();
        EXPECT_GE(bench->nowMs() - startEnded, qint64(c.dwellMs));
        EXPECT_EQ(commandsHolding(commands(), QStringLiteral("#SRFO OFF"), startCommands), 0);
    }

    // the whole run, without a pause
    bool pausedOnTheWay = false;
    ASSERT_TRUE(bench->runUntil([&] {
        pausedOnTheWay = pausedOnTheWay || bench->phase() == RunPhase::Paused;
        return bench->phase() == RunPhase::Idle;
    })) << runcore::phaseName(bench->phase())
        << ": " << boxes();
    EXPECT_FALSE(pausedOnTheWay) << boxes();
    ASSERT_FALSE(bench->messages().isEmpty());
    EXPECT_EQ(bench->messages().last(), bench->finishedText(c.kind)) << boxes();
    bench->expectWholeRun(c.kind);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, FirstDwell,
    ::testing::Values(DwellCase{"RadiatedTable100ms", App::Radiated, RunKind::TableTest, 100},
                      DwellCase{"RadiatedLevelled100ms", App::Radiated, RunKind::LevelledTest, 100},
                      DwellCase{"ConductedTable100ms", App::Conducted, RunKind::TableTest, 100},
                      DwellCase{"ConductedTable1000ms", App::Conducted, RunKind::TableTest, 1000},
                      DwellCase{"AutomotiveTable100ms", App::Automotive, RunKind::TableTest, 100},
                      DwellCase{"AutomotiveClosedLoop100ms", App::Automotive, RunKind::LevelledTest, 100},
                      DwellCase{"AutomotiveStripline100ms", App::Automotive, RunKind::StriplineTest, 100}),
    [](const ::testing::TestParamInfo<DwellCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvo::runpoints
