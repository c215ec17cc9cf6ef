#pragma once
// The calibration's change against the previous one in its PDF report (model/calhistory.h): a chart of
// the change of each point over frequency with the lab's limit either side of zero, the points beyond it
// marked, and the table of those points.
#include "model/calhistory.h"
#include "shell/pdfpages.h"

#include <QImage>
#include <QStringList>

namespace tarvo::shell {

// The chart: change in dB over frequency (logarithmic), the limit as dashed lines at +/- limit, the
// points beyond it as red dots.
QImage calibrationChangeChart(const model::CalibrationChange& change);
// The points beyond the limit: frequency, before, now, change.
pdf::Table calibrationChangeTable(const model::CalibrationChange& change);
// "3 points differ from the calibration of ... by more than 1 dB: ..." or "No point differs ...".
QStringList calibrationChangeLines(const model::CalibrationChange& change);

}  // namespace tarvo::shell
