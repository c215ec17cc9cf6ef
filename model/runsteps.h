#pragma once
// The step arithmetic the conducted and automotive sweeps share: the next frequency of a sweep, the
// break-point test and the multi-scan rows (the eleven values of a sweep set-up that a row holds,
// copied between the set-up and a row slot). Each application keeps its own step procedure; only
// the arithmetic is here.
#include "model/testsettings.h"

namespace tarvo::model {

// The slot of the multi-scan row arrays that keeps the single-scan set-up while a run lasts.
inline constexpr int SingleScanSlot = TestSettings::MsSlots - 1;

// The frequency after `freq` (MHz, single precision as the sweep stores it): `freq` + `stepPercent` %
// of it in a percent sweep, else `freq` + `stepMHz`.
float nextSweepFreq(float freq, bool percent, float stepPercent, float stepMHz);

// A break point stops the sweep before the step that would reach its frequency: true when
// `predictedFreq` lies at or above `breakFreq` and that frequency is set (above 0).
bool breakPointDue(float predictedFreq, float breakFreq);

// The multi-scan rows: the single-scan set-up saved into SingleScanSlot, restored from it, and a row
// loaded into the set-up. The eleven values: start, stop, linear step, dwell, test level, CW
// frequency, CW flag, modulation index, depth, percent step and table name.
void saveSetupToRow(TestSettings& s, int slot);
void loadSetupFromRow(TestSettings& s, int slot);

}  // namespace tarvo::model
