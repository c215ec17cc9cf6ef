// The EUT watched on the simulated bench's own EUT (testbench/benchmodel/eut.h), through a real channel: its
// check program, started at every check as a lab's command channel would start it. Its susceptibility
// curve dips under what the test gives it over part of the sweep; each test reports NOGO at exactly the
// points where the curve lies under what reaches the EUT, and every searched threshold lies within one fine
// step under the curve there. A radiated table and closed-loop test, a conducted test from the table and an
// automotive BCI test from the table, each through its window.
#include "model/results.h"
#include "store/store.h"
#include "testbench/benchmodel/benchmodel.h"
#include "testbench/benchmodel/eut.h"
#include "tests/levellings_e2e/levellingbench.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace tarvo::eut {
namespace {

using levellings::Kind;
using model::App;
using runcore::RunPhase;
using testbench::EutQuantity;

struct SimCase {
    const char* name;
    App app;
    Kind kind;
    const char* quantity;  // the bench file's word
    EutQuantity what;
    // the curve: high at the sweep's ends, a dip in between (MHz: threshold in the quantity's unit)
    const char* curve;
};

const SimCase kSims[] = {
    {"RadiatedTable", App::Radiated, Kind::TableTest, "field", EutQuantity::Field, "80:40, 86:0.3, 91:0.3, 100:40"},
    {"RadiatedClosedLoop", App::Radiated, Kind::ClosedLoop, "field", EutQuantity::Field, "80:40, 88:4, 100:40"},
    {"ConductedTable", App::Conducted, Kind::TableTest, "voltage", EutQuantity::Voltage, "10:400, 18:0.5, 30:400"},
    {"AutomotiveBciTable", App::Automotive, Kind::TableTest, "current", EutQuantity::Current,
     "1:2000, 30:40, 400:2000"},
};

constexpr double kFineDb = 0.5;

class SimulatedEut : public levellings::OnBench<SimCase> {};

TEST_P(SimulatedEut, NogoExactlyWhereTheCurveLiesUnderAndEachThresholdWithinAFineStep) {
    const SimCase& c = GetParam();
    testbench::TestBench& b = bench->testBench();
    ASSERT_TRUE(b.set(QStringLiteral("eut.quantity"), QLatin1String(c.quantity)));
    ASSERT_TRUE(b.set(QStringLiteral("eut.susceptibility"), QLatin1String(c.curve)));
    ASSERT_TRUE(b.set(QStringLiteral("eut.recovery-ms"), QStringLiteral("0")));  // the run's clock is not real time
    model::MonitorChannel check;
    check.name = QStringLiteral("EUT");
    check.kind = model::ChannelKind::Command;
    check.program = b.eutCheckProgram();
    bench->monitoring.channels = {check};
    bench->monitoring.onNogo = model::OnNogo::ThresholdSearch;
    bench->monitoring.fineStepDb = kFineDb;
    bench->monitoring.recoveryMs = 0;
    ASSERT_TRUE(bench->start(c.kind, {})) << boxes();
    ASSERT_TRUE(bench->runUntil([&] { return bench->phase() == RunPhase::Idle; })) << boxes();
    EXPECT_TRUE(bench->messages().filter(QStringLiteral("The EUT monitor")).isEmpty()) << boxes();

    const testbench::BenchModel model = b.model();
    ASSERT_TRUE(b.config().eut);
    const testbench::FreqTable curve = b.config().eut->susceptibility;
    int nogo = 0, go = 0;
    for (const model::ResultPoint& row : model::theResults().points()) {
        ASSERT_TRUE(row.eut) << row.freq << " MHz: a row without the EUT's verdict";
        const double reaching = testbench::eutExposure(model, c.what, row.freq, row.level);
        const double under = curve.at(row.freq);
        const bool over = reaching > under;
        EXPECT_EQ(row.eut->verdict, over ? QStringLiteral("NOGO") : QStringLiteral("GO"))
            << row.freq << " MHz: " << reaching << " against the curve's " << under;
        if (!over) {
            ++go;
            continue;
        }
        ++nogo;
        ASSERT_TRUE(row.eut->thresholdDbm) << row.freq << " MHz";
        // at the threshold the EUT works; a fine step above it, it would not
        const double atThreshold = testbench::eutExposure(model, c.what, row.freq, *row.eut->thresholdDbm);
        EXPECT_LE(atThreshold, under * (1 + 1e-6)) << row.freq << " MHz";
        EXPECT_GT(testbench::eutExposure(model, c.what, row.freq, *row.eut->thresholdDbm + kFineDb + 0.05), under)
            << row.freq << " MHz: the threshold more than a fine step under the curve";
    }
    EXPECT_GT(nogo, 0) << "the curve's dip was never reached";
    EXPECT_GT(go, 0) << "no point passed";
}

INSTANTIATE_TEST_SUITE_P(Tests, SimulatedEut, ::testing::ValuesIn(kSims),
                         [](const ::testing::TestParamInfo<SimCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvo::eut
