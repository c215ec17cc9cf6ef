#pragma once
// The folder a calibration writes its level table in (with the table's history beside it), asked about
// before anything is written when it lies in another program folder than the running one: a program
// folder copied from another still names the other's table folder in its settings, and a second station
// made so would calibrate into the first station's tables. Each calibration's start calls it in one line,
// before it looks whether its files can be written.
//
//   const QString table = runcore::calibrationTablePath(ctx_, name, model::RadTableExt);
//   if (table.isEmpty()) return refuse();
#include "runcore/runcontext.h"

#include <QString>

namespace tarvo::runcore {

// The table the calibration writes: `tablePath` when its folder lies in this program's folder or in no
// program folder. In another program folder, one question: Yes writes there; No writes the table of that
// name in this program's Calibrations folder, made the settings' table folder; Cancel (as an unattended
// plan answers) gives an empty path, and the calibration does not start.
QString agreedCalibrationTable(const RunContext& ctx, const QString& tablePath);
// The table a calibration of the table named `name` (as the settings keep it, without the extension `ext`)
// writes: the one file its name names (model::takeTableFile) in the folder agreed above. Empty when the
// calibration does not start: Cancel, or a name that matches two files there (told in one box naming them).
QString calibrationTablePath(const RunContext& ctx, const QString& name, const QString& ext);

}  // namespace tarvo::runcore
