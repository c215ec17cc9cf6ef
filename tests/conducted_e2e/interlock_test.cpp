// The generator's interlock opening during a conducted run on the simulated bench, through the window:
// RF off, the operator told once, the run paused and the window's pause controls his; once the
// interlock is closed again the run goes on to its end.
#include "shell/eventlog.h"
#include "tests/conducted_e2e/benchrun.h"

#include <QRegularExpression>

namespace tarvo::conducted::testing {
namespace {

struct InterlockCase {
    const char* name;
    bool calibration;  // a calibration levels every step; a test dwells on the table's levels
};

class CondInterlockBench : public CondBench {
protected:
    CondInterlockBench() {
        start = 10;
        stop = 30;
        // the interlock opens with the sixth frequency the generator is set to
        benchFile = QStringLiteral("[generator]\ninterlock-at-step = 6\n");
    }
    int told() const { return int(messages().filter(QStringLiteral("The Interlock was activated")).size()); }
    // The commands the generator received from the one that tripped the interlock on.
    QStringList sinceTrip() const {
        const QStringList all = bench->simulatorCommands();
        int frequencies = 0;
        for (int i = 0; i < all.size(); ++i)
            if (all[i].startsWith("#SCFR ") && ++frequencies == 6) return all.mid(i + 1);
        return {};
    }
};

class CondInterlock : public CondInterlockBench, public ::testing::WithParamInterface<InterlockCase> {};

TEST_P(CondInterlock, RfOffToldOncePausedAndGoesOnOnceClosed) {
    const InterlockCase& c = GetParam();
    startOnBench(c.calibration);
    ASSERT_TRUE(runUntil([&] { return isSet(store().TestPaused) || idle(); })) << messages().join(" / ").toStdString();
    ASSERT_EQ(phase(), RunPhase::Paused) << messages().join(" / ").toStdString();

    EXPECT_EQ(told(), 1) << messages().join(" / ").toStdString();
    EXPECT_FALSE(bench->generatorState()->rfOn);
    QStringList after = sinceTrip();
    EXPECT_TRUE(after.contains("#SRFO OFF*")) << "the program switched RF off";
    EXPECT_TRUE(after.filter("#SCLV").isEmpty()) << "no level goes out while the interlock is open";
    EXPECT_FALSE(after.contains("#SRFO ON*"));
    EXPECT_EQ(caption("cmdRF"), "RF OFF");
    EXPECT_TRUE(caption("lbStatus", 0).contains("S T O P P E D")) << caption("lbStatus", 0).toStdString();
    EXPECT_EQ(caption(c.calibration ? "cmdMakePause" : "cmdPause"), "Continue");
    EXPECT_TRUE(window->find("cmdRF")->enabled()) << "the paused run's manual controls are the operator's";
    EXPECT_TRUE(window->find("cmdFreqSpinDw")->visible());
    if (!c.calibration) {
        ASSERT_NE(shell::existingLogUi(), nullptr);
        EXPECT_TRUE(shell::existingLogUi()->isVisible()) << "the event log is offered";
    }
    // however long the operator takes, he is not told again and nothing goes to the bench
    const int commands = int(bench->simulatorCommands().size());
    runUntil([] { return false; }, 600000);
    EXPECT_EQ(told(), 1);
    EXPECT_EQ(int(bench->simulatorCommands().size()), commands);
    EXPECT_EQ(phase(), RunPhase::Paused);

    // the interlock is closed (the generator takes it at its next frequency); the operator continues
    ASSERT_TRUE(bench->set("generator.interlock-at-step", "0"));
    click("cmdFreqSpinDw");
    dialogs.whenText("Would you like to save this sweep?").answer(vbNo);
    dialogs.whenText("Calibration Finished").answer(vbOK);
    if (c.calibration)
        click("cmdMakePause");
    else
        shell::LogUi()->CloseLog();
    EXPECT_NE(phase(), RunPhase::Paused) << messages().join(" / ").toStdString();
    ASSERT_TRUE(runUntil([&] { return idle(); })) << messages().join(" / ").toStdString();
    EXPECT_EQ(told(), 1);
    EXPECT_EQ(count(c.calibration ? "Calibration Finished" : "Test Finished"), 1)
        << messages().join(" / ").toStdString();
    EXPECT_NEAR(bench->generatorState()->freqMhz, 30, 0.001) << "the sweep reached its stop";
    EXPECT_FALSE(bench->generatorState()->rfOn);
    EXPECT_EQ(caption("cmdExec"), "Start Test");
    EXPECT_TRUE(window->find("tbFreqStart")->enabled()) << "the window is unlocked";
}

// A continue asked while the interlock is still open is refused with the operator told once more; the
// run stays paused with RF off and keeps a button that continues it once the interlock is shut (the
// event-log window of a test has closed with its continue).
TEST_P(CondInterlock, ARefusedContinueLeavesAWayToContinue) {
    const InterlockCase& c = GetParam();
    startOnBench(c.calibration);
    ASSERT_TRUE(runUntil([&] { return isSet(store().TestPaused) || idle(); })) << messages().join(" / ").toStdString();
    ASSERT_EQ(phase(), RunPhase::Paused) << messages().join(" / ").toStdString();
    ASSERT_EQ(told(), 1);

    // the interlock still open: the continue is refused, told once
    if (c.calibration) {
        click("cmdMakePause");
    } else {
        ASSERT_NE(shell::existingLogUi(), nullptr);
        shell::existingLogUi()->CloseLog();
    }
    runUntil([] { return false; }, 60000);
    EXPECT_EQ(told(), 2) << messages().join(" / ").toStdString();
    EXPECT_EQ(phase(), RunPhase::Paused);
    EXPECT_FALSE(bench->generatorState()->rfOn);
    EXPECT_FALSE(sinceTrip().contains("#SRFO ON*"));

    // the way on: the run's own continue button, enabled and reading "Continue"
    const QString button = c.calibration ? "cmdMakePause" : "cmdPause";
    ASSERT_TRUE(window->find(button)->enabled()) << "the paused run is locked out";
    EXPECT_EQ(caption(button), "Continue");

    // the interlock shut: the button continues the run to its end
    ASSERT_TRUE(bench->set("generator.interlock-at-step", "0"));
    dialogs.whenText("Would you like to save this sweep?").answer(vbNo);
    dialogs.whenText("Calibration Finished").answer(vbOK);
    click(button);
    EXPECT_NE(phase(), RunPhase::Paused) << messages().join(" / ").toStdString();
    ASSERT_TRUE(runUntil([&] { return idle(); })) << messages().join(" / ").toStdString();
    EXPECT_EQ(told(), 2);
    EXPECT_EQ(count(c.calibration ? "Calibration Finished" : "Test Finished"), 1)
        << messages().join(" / ").toStdString();
    EXPECT_NEAR(bench->generatorState()->freqMhz, 30, 0.001) << "the sweep reached its stop";
    EXPECT_FALSE(bench->generatorState()->rfOn);
}

INSTANTIATE_TEST_SUITE_P(Bench, CondInterlock,
                         ::testing::Values(InterlockCase{"Test", false}, InterlockCase{"Calibration", true}),
                         [](const ::testing::TestParamInfo<InterlockCase>& i) { return i.param.name; });

// The steps the interlock left without a field (the one during which it opened, and the next, whose
// level it held back) are tested again once it is shut: the test's record holds every frequency of the
// sweep once, each measured with the field on at its table level.
TEST_F(CondInterlockBench, TheStepsWithoutFieldAreTestedAgain) {
    startOnBench(false);
    ASSERT_TRUE(runUntil([&] { return isSet(store().TestPaused) || idle(); })) << messages().join(" / ").toStdString();
    ASSERT_EQ(phase(), RunPhase::Paused);
    EXPECT_TRUE(sinceTrip().filter("#SCFR").isEmpty()) << "the sweep moved on with the interlock open";
    ASSERT_TRUE(bench->set("generator.interlock-at-step", "0"));
    dialogs.whenText("Would you like to save this sweep?").answer(vbNo);
    ASSERT_NE(shell::existingLogUi(), nullptr);
    shell::existingLogUi()->CloseLog();
    ASSERT_TRUE(runUntil([&] { return idle(); })) << messages().join(" / ").toStdString();
    ASSERT_EQ(count("Test Finished"), 1) << messages().join(" / ").toStdString();

    const std::vector<float> grid = model::CalGrid{10, 30, 1, true}.points();
    std::vector<model::TracePoint> points;
    for (const model::TracePoint& p : model::theTrace().Points)
        if (!p.isBreak()) points.push_back(p);
    ASSERT_EQ(points.size(), grid.size());
    for (std::size_t i = 0; i < grid.size(); ++i) {
        EXPECT_NEAR(points[i].GenFreq, grid[i], 0.0015) << i;
        EXPECT_NEAR(points[i].GenLevel, -22, 0.05) << grid[i];
        EXPECT_GT(points[i].Forward, 20) << grid[i] << " MHz recorded without a field";
    }
}

// A calibration that the interlock paused in the middle of levelling a step levels that step again
// after the continue: every point of the table it makes gives the test level at the port.
TEST_F(CondInterlockBench, ACalibrationLevelsThePausedStepAgain) {
    startOnBench(true);
    ASSERT_TRUE(runUntil([&] { return isSet(store().TestPaused) || idle(); })) << messages().join(" / ").toStdString();
    ASSERT_EQ(phase(), RunPhase::Paused);
    ASSERT_TRUE(bench->set("generator.interlock-at-step", "0"));
    dialogs.whenText("Calibration Finished").answer(vbOK);
    click("cmdMakePause");
    ASSERT_TRUE(runUntil([&] { return idle(); })) << messages().join(" / ").toStdString();
    ASSERT_EQ(count("Calibration Finished"), 1) << messages().join(" / ").toStdString();

    const model::CondTable table = readTable("tabc_10");
    const std::vector<float> grid = model::CalGrid{10, 30, 1, true}.points();
    const testbench::BenchModel model = bench->model();
    for (std::size_t i = 0; i < grid.size(); ++i) {
        qint16 flag = 0;
        const double dbm = model::CondUnpackTableWord(table.Levels[i], flag, -100) / 10.0;
        const double volts = model.conductedVoltage(grid[i], dbm);
        EXPECT_GE(volts, 9.99) << grid[i] << " MHz at " << dbm << " dBm";
        EXPECT_LE(volts, 12.51) << grid[i] << " MHz at " << dbm << " dBm";
    }
}

// ---- the interlock opening during a CW hold ------------------------------------------------------------

// A CW test holds its frequency until the operator aborts it, sending nothing: a door opened during the
// hold is still noticed (RF off, told once, paused), the pause offers no frequency step (the hold has
// one frequency), and the continue takes the hold up again on its frequency and level with RF on.
struct CwHoldCase {
    const char* name;
    bool multiScanRow;  // the hold is a CW row of a multi-scan test, else the single CW test
};

class CondCwInterlock : public CondBench, public ::testing::WithParamInterface<CwHoldCase> {
protected:
    CondCwInterlock() {
        start = 10;
        stop = 30;
    }
    void adjust(model::TestSettings& s, model::DisplaySetting& d) override {
        CondBench::adjust(s, d);
        if (!GetParam().multiScanRow) {
            s.CWOn = kTrue;
            s.CWFreq = 20;
            return;
        }
        // one CW row on the table of the test, its range unset
        s.MultiScan = kTrue;
        s.MsRowCount = 1;
        s.MsCWOn[0] = kTrue;
        s.MsCWFreq[0] = 20;
        s.MsStartFreq[0] = -1;
        s.MsStopFreq[0] = -1;
        s.MsStepFreq[0] = 1;
        s.MsStepPercent[0] = 1;
        s.MsDwell[0] = s.Dwell;
        s.MsTestLevel[0] = s.TestLevel;
        s.MsModIndex[0] = 0;
        s.MsDepth[0] = 80;
        s.MsTableName[0].set(QStringLiteral("tabc_10"));
    }
    int told() const { return int(messages().filter(QStringLiteral("The Interlock was activated")).size()); }
    QStringList settingsSent(qsizetype from = 0) const {
        return bench->simulatorCommands().mid(from).filter(QRegularExpression("^#S(CFR|CLV|RFO)"));
    }
};

TEST_P(CondCwInterlock, PausesTheHoldAndResumesItOnItsFrequencyAndLevel) {
    startOnBench(false);
    ASSERT_EQ(phase(), RunPhase::CwHold) << messages().join(" / ").toStdString();
    runUntil([] { return false; }, 10000);
    const testbench::GeneratorState holding = *bench->generatorState();
    ASSERT_TRUE(holding.rfOn);
    EXPECT_NEAR(holding.freqMhz, 20, 0.2);
    EXPECT_NEAR(holding.levelDbm, -22, 0.05) << "the level of the table's CW point";

    // the door opens during the hold
    ASSERT_TRUE(bench->set("generator.interlock-at-step", "1"));
    ASSERT_TRUE(runUntil([&] { return phase() != RunPhase::CwHold; }, 30000)) << "the hold never noticed the interlock";
    ASSERT_EQ(phase(), RunPhase::Paused) << messages().join(" / ").toStdString();
    EXPECT_EQ(told(), 1) << messages().join(" / ").toStdString();
    EXPECT_FALSE(bench->generatorState()->rfOn);
    const qsizetype paused = bench->simulatorCommands().size();
    runUntil([] { return false; }, 60000);
    EXPECT_EQ(told(), 1);
    EXPECT_FALSE(settingsSent(paused).contains("#SRFO ON*"));
    // one frequency: no frequency step buttons, and a step asked all the same moves nothing
    EXPECT_FALSE(window->find("cmdFreqSpinUp")->visible());
    EXPECT_FALSE(window->find("cmdFreqSpinDw")->visible());
    EXPECT_TRUE(window->find("cmdLevelSpinUp")->visible());
    click("cmdFreqSpinDw");
    EXPECT_TRUE(settingsSent(paused).filter("#SCFR").isEmpty());

    // the door shut, the entry closed: the hold goes on where it was, and is aborted by the operator
    ASSERT_TRUE(bench->set("generator.interlock-at-step", "0"));
    ASSERT_NE(shell::existingLogUi(), nullptr);
    shell::existingLogUi()->CloseLog();
    runUntil([] { return false; }, 10000);
    EXPECT_EQ(phase(), RunPhase::CwHold) << messages().join(" / ").toStdString();
    const testbench::GeneratorState resumed = *bench->generatorState();
    EXPECT_TRUE(resumed.rfOn);
    EXPECT_NEAR(resumed.freqMhz, holding.freqMhz, 0.001);
    EXPECT_NEAR(resumed.levelDbm, holding.levelDbm, 0.001);
    dialogs.whenText("to FINISH?").answer(vbOK);
    click("cmdExec");
    EXPECT_TRUE(idle());
    EXPECT_FALSE(bench->generatorState()->rfOn);
    EXPECT_EQ(told(), 1);
    for (const QString& f : settingsSent().filter("#SCFR"))
        EXPECT_NEAR(f.mid(6).remove('*').toDouble(), holding.freqMhz, 0.001) << "the hold left its frequency";
}

INSTANTIATE_TEST_SUITE_P(Bench, CondCwInterlock,
                         ::testing::Values(CwHoldCase{"SingleCw", false}, CwHoldCase{"MultiScanCwRow", true}),
                         [](const ::testing::TestParamInfo<CwHoldCase>& i) { return i.param.name; });

}  // namespace
}  // namespace tarvo::conducted::testing
