// Every start takes the generator with RF off before it sets anything, in the three applications: a
// generator found with RF on hears RF off first, and no modulation, level or frequency of the start goes out
// before it; the start then goes on to its first point with the field on. Found on as a program killed
// mid-run with its drivers left it (a power cut of the PC leaves a powered generator: the simulator holds RF
// on at 10.824 MHz, AM 30 %, from its start), or switched on by another program while the test information
// is filled in (the conducted and automotive starts check the generator's device before that dialog, so its
// driver runs on and is not started again). One row a start, judged on the generator's command log.
#include "platform/exchange/client.h"
#include "tests/runbenches/runbench.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace tarvo::runcore::testing {
namespace {

using runbenches::App;
using runbenches::RunKind;

enum class Found {
    LeftOnByAKilledRun,   // the simulator holds RF on from its start
    SwitchedOnMeanwhile,  // another program switched RF on while the test information was open
};

struct StartCase {
    App app;
    RunKind kind;
    Found found;
};

// clang-format off
const StartCase kStarts[] = {
    // application    run kind              how the generator was found
    {App::Radiated,   RunKind::Test,        Found::LeftOnByAKilledRun},
    {App::Radiated,   RunKind::Calibration, Found::LeftOnByAKilledRun},
    {App::Conducted,  RunKind::Test,        Found::LeftOnByAKilledRun},
    {App::Conducted,  RunKind::Calibration, Found::LeftOnByAKilledRun},
    {App::Automotive, RunKind::Test,        Found::LeftOnByAKilledRun},
    {App::Automotive, RunKind::Calibration, Found::LeftOnByAKilledRun},
    {App::Conducted,  RunKind::Test,        Found::SwitchedOnMeanwhile},
    {App::Automotive, RunKind::Test,        Found::SwitchedOnMeanwhile},
};
// clang-format on

std::string caseName(const StartCase& c) {
    return std::string(runbenches::appName(c.app)) + (c.kind == RunKind::Test ? "Test" : "Calibration") +
           (c.found == Found::LeftOnByAKilledRun ? "LeftOnByAKilledRun" : "SwitchedOnMeanwhile");
}
void PrintTo(const StartCase& c, std::ostream* os) { *os << caseName(c); }

// The generator's settings (frequency, level, modulation, RF: "#S..." commands) from command `from` on.
QStringList settingsFrom(const QStringList& commands, qsizetype from) {
    QStringList settings;
    for (qsizetype i = from; i < commands.size(); ++i)
        if (commands[i].startsWith(QLatin1String("#S"))) settings << commands[i];
    return settings;
}

class StartWithRfOff : public runbenches::WholeRunCases<StartCase> {
protected:
    void SetUp() override {
        bench_ = runbenches::makeBench(GetParam().app);
        if (GetParam().found == Found::LeftOnByAKilledRun)
            bench_->addSimulatorOptions(
                {QStringLiteral("--found-state"), QStringLiteral("freq=10.824 level=-20 rf=1 mod=1 type=1 depth=30")});
        bench_->setUp();
    }

    QStringList commands() { return bench_->testBench().simulatorCommands(); }
    bool rfOnAtGenerator() {
        const auto state = bench_->testBench().generatorState();
        return state && state->rfOn;
    }

    // RF switched on at the generator through its driver by a program other than this one (its link knows
    // nothing of it); the commands from then on.
    qsizetype switchRfOnElsewhere() {
        exchange::Link other;
        EXPECT_EQ(other.open(QStringLiteral("TarvoQ51"), QStringLiteral("FORM1"), 5000), 0) << "no generator driver";
        EXPECT_EQ(other.poke(QStringLiteral("TxtRFOffOn"), QStringLiteral("ON")), 0);
        EXPECT_TRUE(rfOnAtGenerator()) << "RF is not on at the generator";
        return commands().size();
    }
};

TEST_P(StartWithRfOff, RfOffGoesOutBeforeAnythingIsSetAndTheFieldComesOnAfter) {
    const StartCase& c = GetParam();
    qsizetype from = 0;
    if (c.found == Found::SwitchedOnMeanwhile) {
        bench_->whileInformationOpen = [this, &from] { from = switchRfOnElsewhere(); };
    } else {
        ASSERT_TRUE(rfOnAtGenerator()) << "the simulator did not start with RF on";
    }
    ASSERT_TRUE(bench_->open(c.kind));
    ASSERT_TRUE(bench_->begin(c.kind)) << bench_->messages().join(" | ").toStdString();
    ASSERT_TRUE(bench_->runToPoint(1));
    if (c.found == Found::SwitchedOnMeanwhile) {
        ASSERT_GT(from, 0) << "the test information was never open";
    }

    const QStringList settings = settingsFrom(commands(), from);
    ASSERT_FALSE(settings.isEmpty());
    EXPECT_EQ(settings.first(), QStringLiteral("#SRFO OFF*"))
        << "set with RF on before RF off: " << settings.mid(0, 6).join(" ").toStdString();
    EXPECT_TRUE(settings.contains(QStringLiteral("#SRFO ON*")))
        << "the start never switched the field on: " << settings.join(" ").toStdString() << " | "
        << bench_->messages().join(" | ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Starts, StartWithRfOff, ::testing::ValuesIn(kStarts),
                         [](const auto& info) { return caseName(info.param); });

}  // namespace
}  // namespace tarvo::runcore::testing
