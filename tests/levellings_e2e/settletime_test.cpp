// A closed-loop test on the confirmed settling, at any settle time the levelling choices take, records a
// point only where RF was on at a level the generator held while its meter read it, its levelled reading
// a field (never "0 V/m, in tolerance"), and the run ends: no tick of the run's step chain runs between
// two of its steps inside a settle wait, so none stalls the run with RF on or lets a frequency pass
// without its field. One table over the three applications' closed loops and the settle times, run end
// to end on the simulated bench.
#include "levellingbench.h"

#include "store/store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvo::levellings {
namespace {

using runcore::RunPhase;

struct SettleCase {
    const char* name;
    App app;
    int settleMs;
};

std::vector<SettleCase> settleCases() {
    const std::pair<const char*, App> apps[] = {
        {"Radiated", App::Radiated}, {"Conducted", App::Conducted}, {"Automotive", App::Automotive}};
    std::vector<SettleCase> out;
    for (const auto& [name, app] : apps)
        for (int ms : {0, 100, 500, 1000, 5000}) out.push_back({name, app, ms});
    return out;
}

// The reading a closed loop levels on: the field, the current (its forward and reverse beside it).
std::optional<float> levelledReading(const model::ResultPoint& p) {
    for (const model::ResultReading& r : p.readings)
        if (r.name != QLatin1String("Forward") && r.name != QLatin1String("Reverse")) return r.value;
    return std::nullopt;
}

class SettleTime : public OnBench<SettleCase> {};

TEST_P(SettleTime, AClosedLoopRecordsEveryPointWithItsFieldAndEnds) {
    const SettleCase& c = GetParam();
    model::LevellingChoices choices;
    choices.settling = model::SettlingMethod::Confirmed;
    choices.settleMs = c.settleMs;
    testsupport::RowWatch rows(bench->testBench());
    ASSERT_TRUE(bench->start(Kind::ClosedLoop, choices)) << boxes();
    rows.clear();  // a calibration the start made first is not this test's

    ASSERT_TRUE(bench->runUntil([&] { return bench->phase() == RunPhase::Idle; }, 12LL * 3600 * 1000))
        << "the run stalled: " << runcore::phaseName(bench->phase()) << ", RF "
        << (bench->testBench().generatorState()->rfOn ? "on" : "off") << "; " << boxes() << " CMDS "
        << bench->testBench().simulatorCommands().mid(0, 40).join(' ').toStdString();
    EXPECT_FALSE(bench->testBench().generatorState()->rfOn);
    EXPECT_TRUE(bench->messages().filter(QStringLiteral("comunication error")).isEmpty()) << boxes();
    EXPECT_TRUE(rows.agree(bench->closedLoopColumns()));
    int levelled = 0;
    for (const testsupport::WatchedRow& row : rows.rows()) {
        const std::optional<float> reading = levelledReading(row.point);
        if (!reading) continue;
        ++levelled;
        EXPECT_GT(*reading, 0) << "a point at " << row.point.freq << " MHz recorded without its field ("
                               << model::levellingText(row.point.levelling).toStdString() << ")";
    }
    EXPECT_GT(levelled, 0) << "no levelled point recorded";
}

INSTANTIATE_TEST_SUITE_P(ClosedLoops, SettleTime, ::testing::ValuesIn(settleCases()),
                         [](const ::testing::TestParamInfo<SettleCase>& info) {
                             return std::string(info.param.name) + std::to_string(info.param.settleMs) + "ms";
                         });

}  // namespace
}  // namespace tarvo::levellings
