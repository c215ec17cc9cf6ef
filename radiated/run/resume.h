#pragma once
// Continuing an unfinished radiated calibration: the vector saved after each finished position
// (Temp/OLDVECT.OVT) is offered at the next calibration start, with the differences between its
// settings and the present ones.
#include "model/calvector.h"
#include "model/testsettings.h"

#include <QString>

namespace tarvo::radiated {

// The lines telling how the vector's settings differ from the present ones, each as CR, the line, CR;
// empty when nothing differs. The step is shown in the unit each of them uses.
struct VectorDifferences {
    QString text;
    bool changed = false;
};
VectorDifferences unfinishedTableDifferences(const model::RadCalVector& v, const model::TestSettings& s);

// The present settings take the vector's: range, step in the vector's unit, test level, positions and
// method.
void takeVectorSettings(const model::RadCalVector& v, model::TestSettings& s);

}  // namespace tarvo::radiated
