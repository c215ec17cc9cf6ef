// The end of a radiated calibration: RF and modulation off before its boxes, also when the operator
// switched RF on by hand in a pause and then aborts ("Make a table anyway?" waits with RF off).
#include "runcore/tests/fieldatboxes.h"
#include "tests/radiated_e2e/radbench.h"

namespace tarvo::radiated::e2e {
namespace {

using runcore::testing::expectFieldOffFrom;
using runcore::testing::expectRunTimersOff;
using runcore::testing::FieldAtBoxes;

using RadiatedEnd = RadBench;

RadSetup fivePointsFourPositions() {
    RadSetup r;
    r.stop = 84;
    r.positions = 4;
    return r;
}

TEST_F(RadiatedEnd, CalibrationSwitchesTheFieldOffBeforeItsBoxes) {
    writeSettings(fivePointsFourPositions());
    open();
    chooseBench(false);
    openCalibrationPanel();
    setText(QStringLiteral("tbMakeFile"), QStringLiteral("ENDS"));
    FieldAtBoxes watch(dialogs, *bench);
    click(QStringLiteral("cmdMakeExec"));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_TRUE(exists(QStringLiteral("Calibrations/ENDS.FAC"))) << watch.texts().join(" | ").toStdString();
    expectFieldOffFrom(watch, QStringLiteral("Test Finished"));
}

TEST_F(RadiatedEnd, AbortAfterRfSwitchedOnInThePauseAsksForTheTableWithRfOff) {
    writeSettings(fivePointsFourPositions());
    open();
    chooseBench(false);
    openCalibrationPanel();
    setText(QStringLiteral("tbMakeFile"), QStringLiteral("ABORTED"));
    click(QStringLiteral("cmdMakeExec"));
    ASSERT_TRUE(runToPosition(2));
    run().setPause();
    ASSERT_EQ(phase(), RunPhase::Paused);
    window->check(QStringLiteral("cmdRF"))->operatorClick();  // the operator's RF on, in the pause
    ASSERT_FALSE(rfLastOff());
    dialogs.whenText(QStringLiteral("Sure you want ")).answer(vbOK);
    dialogs.whenText(QStringLiteral("Make a table anyway?")).answer(vbOK);
    FieldAtBoxes watch(dialogs, *bench);
    click(QStringLiteral("cmdMakeExec"));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(sizeOf(QStringLiteral("Calibrations/ABORTED.FAC")), 3503);
    expectFieldOffFrom(watch, QStringLiteral("Make a table anyway?"));
}

// The window closed while a break point's box waits: the run ends with RF off and no timer of the run,
// the data log's included, goes on after the box.
TEST_F(RadiatedEnd, ExitWhileABreakPointWaitsLeavesNoTimerRunning) {
    RadSetup r;
    r.tableStandard = false;  // a levelled test: no table to write first
    writeSettings(r);
    open();
    chooseBench(false);
    store().RadSettings.BreakFreq[0] = 100;
    store().RadSettings.BreakComment[0].set(QStringLiteral("Look at the EUT"));
    bool rfOffAtBox = false;
    dialogs.whenText(QStringLiteral("Look at the EUT")).whileOpen([&] {
        rfOffAtBox = rfLastOff();
        run().abortForExit();
    });
    click(QStringLiteral("cmdExec"));
    infoDone();
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(count(QStringLiteral("Look at the EUT")), 1);
    EXPECT_TRUE(rfOffAtBox);
    EXPECT_TRUE(rfLastOff());
    expectRunTimersOff(*window);
}

}  // namespace
}  // namespace tarvo::radiated::e2e
