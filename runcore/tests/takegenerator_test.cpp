// Every start takes the generator with RF off before it sets anything, in the three applications: a
// generator found with RF on hears RF off first, and no modulation, level or frequency of the start goes out
// before it; the start then goes on to its first point with the field on. Found on as a program killed
// mid-run with its drivers left it (a power cut of the PC leaves a powered generator: the simulator holds RF
// on at 10.824 MHz, AM 30 %, from its start), or switched on by another program while the test information
// is filled in (the conducted and automotive starts check the generator's device before that dialog, so its
// driver runs on and is not started again), or switched on at the generator's front panel meanwhile, where the
// driver saw nothing of it: its RF item still reads "OFF", and the start's RF off must reach the generator all
// the same. One row a start, judged on the generator's command log.
#include "platform/exchange/client.h"
#include "tests/runbenches/runbench.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include <ostream>
#include <string>

namespace tarvo::runcore::testing {
namespace {

using runbenches::App;
using runbenches::RunKind;

enum class Found {
    LeftOnByAKilledRun,    // the simulator holds RF on from its start
    SwitchedOnMeanwhile,   // another program switched RF on while the test information was open
    SwitchedOnAtItsPanel,  // the operator switched RF on at the generator meanwhile, the driver's item "OFF"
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
    {App::Conducted,  RunKind::Test,        Found::SwitchedOnAtItsPanel},
    {App::Automotive, RunKind::Test,        Found::SwitchedOnAtItsPanel},
};
// clang-format on

const char* foundName(Found found) {
    switch (found) {
        case Found::LeftOnByAKilledRun: return "LeftOnByAKilledRun";
        case Found::SwitchedOnMeanwhile: return "SwitchedOnMeanwhile";
        case Found::SwitchedOnAtItsPanel: break;
    }
    return "SwitchedOnAtItsPanel";
}
std::string caseName(const StartCase& c) {
    return std::string(runbenches::appName(c.app)) + (c.kind == RunKind::Test ? "Test" : "Calibration") +
           foundName(c.found);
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
    // RF switched on at the generator's front panel (the bench's simulator, no command on the line): its
    // driver saw nothing of it, and its RF item still reads "OFF"; the commands from then on.
    qsizetype switchRfOnAtThePanel() {
        exchange::Link driver;
        EXPECT_EQ(driver.open(QStringLiteral("TarvoQ51"), QStringLiteral("FORM1"), 5000), 0) << "no generator driver";
        QString item;
        EXPECT_EQ(driver.request(QStringLiteral("TxtRFOffOn"), &item), 0);
        EXPECT_EQ(item.trimmed(), QStringLiteral("OFF")) << "the driver's RF item does not read off";
        const qsizetype from = commands().size();
        EXPECT_TRUE(bench_->testBench().set(QStringLiteral("generator.front-panel-rf"), QStringLiteral("on")));
        QElapsedTimer waited;
        waited.start();
        while (!rfOnAtGenerator() && waited.elapsed() < 10000) QThread::msleep(10);
        EXPECT_TRUE(rfOnAtGenerator()) << "RF is not on at the generator";
        EXPECT_EQ(commands().size(), from) << "RF switched at the panel went through the driver";
        return from;
    }
};

TEST_P(StartWithRfOff, RfOffGoesOutBeforeAnythingIsSetAndTheFieldComesOnAfter) {
    const StartCase& c = GetParam();
    qsizetype from = 0;
    if (c.found == Found::SwitchedOnMeanwhile) {
        bench_->whileInformationOpen = [this, &from] { from = switchRfOnElsewhere(); };
    } else if (c.found == Found::SwitchedOnAtItsPanel) {
        bench_->whileInformationOpen = [this, &from] { from = switchRfOnAtThePanel(); };
    } else {
        ASSERT_TRUE(rfOnAtGenerator()) << "the simulator did not start with RF on";
    }
    ASSERT_TRUE(bench_->open(c.kind));
    ASSERT_TRUE(bench_->begin(c.kind)) << bench_->messages().join(" | ").toStdString();
    ASSERT_TRUE(bench_->runToPoint(1));
    if (c.found != Found::LeftOnByAKilledRun) {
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
