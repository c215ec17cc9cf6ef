#pragma once
// How a calibration that did not run to its end ended, alike in the three runs: its report, its results and
// its progress say so as a test's do (runend.h closeTestReport). The report's last lines before its
// levelling choices name who ended it and where, with the sweep as it was set, and the part of the sweep it
// did not calibrate; the results take the same as their events "Not calibrated" and "End" (the PDF's "How
// the calibration ended" and its deviation, model/testending.h); the progress stops short of its total, so
// the read-out and the chart's picture keep the points measured ("Point 3 of 57   5%"), never the total.
//
//   lines << runcore::calibrationReportEnd(ctx_, end);   // the report's end, Aborted or Completed
//   ...
//   runcore::finishResults(ctx_, reportPath, table);      // takes the ending noted
#include "model/calhistory.h"
#include "runcore/runcontext.h"

#include <QStringList>

namespace tarvo::runcore {

// The lines a calibration's report ends with: for one that did not run to its end (`end` Aborted) how and
// where it ended with the sweep as set ("Calibration aborted by the operator at 10.303 MHz (the sweep set
// from 10.000 MHz to 30.000 MHz)") and "Not calibrated: 10.303 MHz to 30.000 MHz", the ending noted for its
// results; then the levelling choices it ran with (calibrationChoicesLines).
QStringList calibrationReportEnd(RunContext& ctx, model::CalibrationEnd end);

// A calibration that ends without the report its table is made with (Abort Cal before its first point, no
// table wanted, the window or the program closed, a fault) closes its results all the same, saying how and
// where it ended as its report would: the events "Not calibrated" and "End", written whole beside the report
// its table would have had ("Reports/CAL4 12_17_2026 15_02_46.csv"), so the next start finds no run left
// open. Nothing when its results are written already (its table made) or the run is a test's.
void closeCalibrationResults(RunContext& ctx, const TestEnd& how);

// The ending a calibration's report noted, taken into its results: the events "Not calibrated" and "End",
// at the moment the run's time stopped. False when none was noted (the calibration ran to its end).
bool takeCalibrationEnding(RunContext& ctx);

}  // namespace tarvo::runcore
