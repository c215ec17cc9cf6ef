// The rows of a radiated multi-scan run: each row's values go into the single-scan fields before its
// scan starts (the start timer starts each row: ScanStart::timerStartTick).
#include "radiated/run/runrules.h"

#include <algorithm>

namespace tarvo::radiated {

void LoadMultiscanRow(model::TestSettings& s, int row) {
    const std::size_t r = std::size_t(std::clamp(row, 0, model::TestSettings::MsSlots - 1));
    if (!s.MsCWOn[r]) {
        s.StartFreq = s.MsStartFreq[r];
        s.StopFreq = s.MsStopFreq[r];
        s.StepFreq = s.MsStepFreq[r];
        s.StepPercent = s.MsStepPercent[r];
        s.Dwell = s.MsDwell[r];
    } else {
        s.StartFreq = s.StopFreq = s.StepFreq = s.StepPercent = -1;
        s.CWFreq = s.MsCWFreq[r];
    }
    s.CWOn = s.MsCWOn[r];
    s.ModIndex = s.MsModIndex[r];
    s.Depth = s.MsDepth[r];
    s.TestLevel = s.MsTestLevel[r];
    if (s.StandardMode) s.TableName = s.MsTableName[r];
}

}  // namespace tarvo::radiated
