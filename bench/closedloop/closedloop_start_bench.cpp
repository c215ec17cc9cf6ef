// What the start of each point under its level costs a closed-loop test on the simulated bench (the real
// window, the real TarvoQ51 on the generator simulator, the fake clock): the radiated one (801-3-84, 80-100
// MHz in 1 % steps, 1 s dwell, the field probe TarvoHx75), the conducted one on the current probe (10-30
// MHz in 1 % steps, 1 s dwell, its table calibrated first, the EUT's loop of 10 ohm) and the automotive one
// on the monitoring probe (1-400 MHz in 10 % steps, 0.5 s dwell, the flat 100 mA limit). With the EUT
// watched (an EUT that always works) each new frequency comes in under the level of the point before
// (never over the run's own start) and the levelling climbs to its own level; without monitoring it comes in
// where the run's own method starts it (the radiated: the level of the point before; the conducted: its
// table level; the automotive: 6 dB under it). For the stepped and the computed levelling, the counters
// give the clock time a point takes after the first (its levelling and its dwell), the level commands it
// sends and the meter's readings it takes (with the EUT watched, one of them at once at its new frequency),
// and the clock time from the START to the first point's row (with the EUT watched the first point comes
// in at the generator's least level); the iteration time is the real time of the whole run.
#include "model/levellingchoices.h"
#include "model/results.h"
#include "runcore/eutwatch.h"
#include "tests/eut_e2e/fakeeut.h"
#include "tests/levellings_e2e/levellingbench.h"
#include "tests/support/wholerunbench.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <memory>

using namespace tarvo;

namespace {

struct PointCost {
    double clockSeconds = 0;  // a point after the first, its levelling and its dwell
    double levels = 0;        // the level commands a point after the first sends
    double readings = 0;      // the probe's readings a point after the first takes
    double firstSeconds = 0;  // the first point, from the START to its row
    int points = 0;
    bool ended = false;
};

// One closed-loop test of `app` on a fresh bench: the first point levelled from the run's start level, then
// the rest.
PointCost closedLoopTest(model::App app, bool computed, bool eutWatched) {
    PointCost cost;
    std::unique_ptr<levellings::LevellingBench> b = levellings::makeBench(app);
    b->setUp();
    eut::FakeEut working(b->testBench());  // weak nowhere: it works at every check
    runcore::EutWatch::setCheckerFactory([&working](const model::MonitorChannel&) { return working.checker(); });
    if (eutWatched) b->monitoring = eut::supplyWatched(model::OnNogo::Record);
    model::LevellingChoices choices;
    if (computed) choices.levelling = model::LevellingMethod::Computed;
    qint64 startAt = b->nowMs();
    const bool started = b->start(levellings::Kind::ClosedLoop, choices);
    if (b->commandsBeforeRun > 0) startAt = b->nowMs();  // its table calibrated first: the test's START is now
    if (started && b->runUntil([] { return !model::theResults().points().empty(); })) {
        const qint64 firstAt = b->nowMs();
        cost.firstSeconds = double(firstAt - startAt) / 1000.0;
        const qsizetype firstLevels =
            b->testBench().simulatorCommands().mid(b->commandsBeforeRun).filter(QStringLiteral("#SCLV ")).size();
        const QString probe = b->meterProgram(levellings::Kind::ClosedLoop);
        const qsizetype firstReadings = b->testBench().meterReadings(probe).size();
        cost.ended = b->runUntil([&b] { return b->phase() == runcore::RunPhase::Idle; });
        cost.points = int(model::theResults().points().size());
        const qsizetype levels =
            b->testBench().simulatorCommands().mid(b->commandsBeforeRun).filter(QStringLiteral("#SCLV ")).size();
        const qsizetype readings = b->testBench().meterReadings(probe).size();
        if (cost.points > 1) {
            cost.clockSeconds = double(b->nowMs() - firstAt) / 1000.0 / (cost.points - 1);
            cost.levels = double(levels - firstLevels) / (cost.points - 1);
            cost.readings = double(readings - firstReadings) / (cost.points - 1);
        }
    }
    runcore::EutWatch::setCheckerFactory({});
    b->tearDown();
    return cost;
}

// One closed-loop test of `app`, its point's cost in the counters.
void closedLoopPoint(benchmark::State& state, model::App app) {
    testsupport::ensureApplication();
    PointCost cost;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        cost = closedLoopTest(app, state.range(0) != 0, state.range(1) != 0);
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
    }
    if (!cost.ended || cost.points < 2) state.SkipWithError("the closed-loop test did not run to its end");
    state.counters["points"] = cost.points;
    state.counters["clock_s_per_point"] = cost.clockSeconds;
    state.counters["levels_per_point"] = cost.levels;
    state.counters["readings_per_point"] = cost.readings;
    state.counters["first_point_clock_s"] = cost.firstSeconds;
}
void BM_RadiatedClosedLoopPoint(benchmark::State& state) { closedLoopPoint(state, model::App::Radiated); }
void BM_ConductedClosedLoopPoint(benchmark::State& state) { closedLoopPoint(state, model::App::Conducted); }
void BM_AutomotiveClosedLoopPoint(benchmark::State& state) { closedLoopPoint(state, model::App::Automotive); }

// Args: the computed levelling (0: stepped), the EUT watched (0: no monitoring); each run once, on the fake
// clock: the iteration time is the run's real time.
void closedLoopRuns(benchmark::internal::Benchmark* b) {
    b->ArgNames({"computed", "eut"})
        ->ArgsProduct({{0, 1}, {0, 1}})
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_RadiatedClosedLoopPoint)->Apply(closedLoopRuns);
BENCHMARK(BM_ConductedClosedLoopPoint)->Apply(closedLoopRuns);
BENCHMARK(BM_AutomotiveClosedLoopPoint)->Apply(closedLoopRuns);

}  // namespace

BENCHMARK_MAIN();
