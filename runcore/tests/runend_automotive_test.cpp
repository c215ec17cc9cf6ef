// The end of an automotive run: RF and modulation off before any box of the end, in a BCI calibration
// (its table, its report, "Would you like to save this sweep?", "Calibration Finished") and in a test.
#include "runcore/tests/fieldatboxes.h"
#include "tests/autorun_e2e/autorunbench.h"

namespace tarvo::automotive::testing {
namespace {

using runcore::testing::expectFieldOffFrom;
using runcore::testing::expectRunTimersOff;
using runcore::testing::FieldAtBoxes;

using AutomotiveEnd = AutoRunBench;

TEST_F(AutomotiveEnd, CalibrationSwitchesTheFieldOffBeforeItsTableAndItsQuestions) {
    open();
    bciSettings();
    choose(kTerMeter);
    window->option(QStringLiteral("optTable"), 1)->operatorClick();  // table making: method 4
    ASSERT_EQ(store().TestMethod, 4);
    FieldAtBoxes watch(dialogs, *bench);
    window->button(QStringLiteral("cmdMakeExec"))->click();
    ASSERT_TRUE(run().isRunOn()) << watch.texts().join(" | ").toStdString();
    ASSERT_TRUE(runToEnd());
    ASSERT_TRUE(QFileInfo(bench->path(QStringLiteral("Calibrations/tab_FLAT100.A4T"))).isFile());
    expectFieldOffFrom(watch, QStringLiteral("Would you like to save this sweep?"));
    EXPECT_TRUE(watch.texts().contains(QStringLiteral("Calibration Finished")));
}

TEST_F(AutomotiveEnd, TestSwitchesTheFieldOffBeforeItsQuestions) {
    open();
    writeBciTable();
    bciSettings(2);
    store().AutoSettings.TableName.set(QStringLiteral("tab_FLAT100"));
    choose(kDualMeter);
    FieldAtBoxes watch(dialogs, *bench);
    startTest();
    ASSERT_TRUE(run().isRunOn()) << watch.texts().join(" | ").toStdString();
    ASSERT_TRUE(runToEnd());
    expectFieldOffFrom(watch, QStringLiteral("Would you like to save this sweep?"));
    EXPECT_EQ(watch.texts().last(), QStringLiteral("Test Finished"));
}

// The window closed while a break point's box waits: the run ends with RF off and no timer of the run,
// the data log's included, goes on after the box.
TEST_F(AutomotiveEnd, ExitWhileABreakPointWaitsLeavesNoTimerRunning) {
    open();
    writeBciTable();
    bciSettings(2);
    store().AutoSettings.TableName.set(QStringLiteral("tab_FLAT100"));
    store().AutoSettings.BreakFreq[0] = 50;
    store().AutoSettings.BreakComment[0].set(QStringLiteral("MOVE CLAMP"));
    choose(kDualMeter);
    bool rfAtBox = true;
    dialogs.whenText(QStringLiteral("MOVE CLAMP")).whileOpen([&] {
        rfAtBox = rfOnAtSimulator();
        run().abortForExit();
    });
    startTest();
    ASSERT_TRUE(run().isRunOn());
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(count(QStringLiteral("MOVE CLAMP")), 1);
    EXPECT_FALSE(rfAtBox);
    EXPECT_FALSE(rfOnAtSimulator());
    expectRunTimersOff(*window);
}

}  // namespace
}  // namespace tarvo::automotive::testing
