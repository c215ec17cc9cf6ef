// The end of a conducted calibration: RF and modulation off before its table, its report and
// "Calibration Finished".
#include "runcore/tests/fieldatboxes.h"
#include "tests/conducted_e2e/benchrun.h"

namespace tarvo::conducted::testing {
namespace {

using runcore::testing::expectFieldOffFrom;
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

}  // namespace
}  // namespace tarvo::conducted::testing
