// The generator's interlock opening during a conducted run on the simulated bench, through the window:
// RF off, the operator told once, the run paused and the window's pause controls his; once the
// interlock is closed again the run goes on to its end.
#include "shell/eventlog.h"
#include "tests/conducted_e2e/benchrun.h"

namespace tarvo::conducted::testing {
namespace {

struct InterlockCase {
    const char* name;
    bool calibration;  // a calibration levels every step; a test dwells on the table's levels
};

class CondInterlock : public CondBench, public ::testing::WithParamInterface<InterlockCase> {
protected:
    CondInterlock() {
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

INSTANTIATE_TEST_SUITE_P(Bench, CondInterlock,
                         ::testing::Values(InterlockCase{"Test", false}, InterlockCase{"Calibration", true}),
                         [](const ::testing::TestParamInfo<InterlockCase>& i) { return i.param.name; });

}  // namespace
}  // namespace tarvo::conducted::testing
