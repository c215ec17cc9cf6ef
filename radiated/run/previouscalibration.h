#pragma once
// The lab's previous calibration of the same name: the vector a finished radiated calibration leaves in
// Temp (tab_<test level>.VEC, with its levels), read once at a paced calibration's start so the computed
// levelling can predict a point that nothing of the run predicts (the first point of a calibration, the
// first after a break point).
#include "model/calvector.h"
#include "model/computedlevel.h"
#include "model/testsettings.h"

#include <QString>

namespace tarvo::radiated {

// The vector file a calibration of these settings leaves (and a later one of the same name replaces).
QString calibrationVectorPath(const model::TestSettings& settings);

// The points of a constant-field vector made on the grid of `settings` (the same start, step and step
// unit), per position the vector measured: the level (the vector's block) and the field reached there
// (the level file's block), where both are set. Empty for a constant-power vector or another grid.
model::PriorCalibration priorOfVector(const model::RadCalVector& vector, const model::RadCalLevels& levels,
                                      const model::TestSettings& settings);

// The previous calibration of the settings' name, from its vector file; empty where there is none.
model::PriorCalibration readPreviousCalibration(const model::TestSettings& settings);

}  // namespace tarvo::radiated
