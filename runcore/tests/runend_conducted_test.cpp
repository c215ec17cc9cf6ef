// The end of a conducted calibration: RF and modulation off before its table, its report and
// "Calibration Finished".
#include "runcore/tests/fieldatboxes.h"
#include "tests/conducted_e2e/benchrun.h"

namespace tarvo::conducted::testing {
namespace {

using runcore::testing::expectFieldOffFrom;
using runcore::testing::expectRunTimersOff;
using runcore::testing::FieldAtBoxes;

using ConductedEnd = CondBench;

TEST_F(ConductedEnd, CalibrationSwitchesTheFieldOffBeforeItsTableAndItsBox) {
    stop = 30;
    openOnBench();
    FieldAtBoxes watch(dialogs, *bench);
    calibrate();
    EXPECT_TRUE(idle());
    EXPECT_TRUE(QFileInfo(path("Calibrations/tabc_10.FCT")).isFile());
    expectFieldOffFrom(watch, QStringLiteral("Calibration Finished"));
}

// The window closed while a break point's box waits: the run ends with RF off and no timer of the run,
// the data log's included, goes on after the box.
class ConductedBreakEnd : public ConductedEnd {
protected:
    void adjust(model::TestSettings& s, model::DisplaySetting& d) override {
        CondBench::adjust(s, d);
        s.BreakFreq[0] = 20;
        s.BreakComment[0].set(QStringLiteral("change the clamp"));
    }
};

TEST_F(ConductedBreakEnd, ExitWhileABreakPointWaitsLeavesNoTimerRunning) {
    bool rfAtBox = true;
    dialogs.whenText(QStringLiteral("change the clamp")).whileOpen([&] {
        const auto state = bench->generatorState();
        rfAtBox = state && state->rfOn;
        run().abortForExit();
    });
    startOnBench(false);
    ASSERT_FALSE(idle()) << messages().join(" / ").toStdString();
    ASSERT_TRUE(runUntil([&] { return idle(); }));
    EXPECT_EQ(count(QStringLiteral("change the clamp")), 1);
    EXPECT_FALSE(rfAtBox);
    const auto state = bench->generatorState();
    EXPECT_FALSE(state && state->rfOn);
    expectRunTimersOff(*window);
}

}  // namespace
}  // namespace tarvo::conducted::testing
