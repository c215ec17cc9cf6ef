#include "model/runsteps.h"

#include <algorithm>

namespace tarvo::model {

float nextSweepFreq(float freq, bool percent, float stepPercent, float stepMHz) {
    if (percent) return freq + stepPercent * 0.01f * freq;
    return freq + stepMHz;
}

bool breakPointDue(float predictedFreq, float breakFreq) { return breakFreq > 0 && predictedFreq >= breakFreq; }

namespace {

int clampedSlot(int slot) { return std::clamp(slot, 0, TestSettings::MsSlots - 1); }

}  // namespace

void saveSetupToRow(TestSettings& s, int slot) {
    const auto i = std::size_t(clampedSlot(slot));
    s.MsStartFreq[i] = s.StartFreq;
    s.MsStopFreq[i] = s.StopFreq;
    s.MsStepFreq[i] = s.StepFreq;
    s.MsDwell[i] = s.Dwell;
    s.MsTestLevel[i] = s.TestLevel;
    s.MsCWFreq[i] = s.CWFreq;
    s.MsCWOn[i] = s.CWOn;
    s.MsModIndex[i] = s.ModIndex;
    s.MsDepth[i] = s.Depth;
    s.MsStepPercent[i] = s.StepPercent;
    s.MsTableName[i] = s.TableName;
}

void loadSetupFromRow(TestSettings& s, int slot) {
    const auto i = std::size_t(clampedSlot(slot));
    s.StartFreq = s.MsStartFreq[i];
    s.StopFreq = s.MsStopFreq[i];
    s.StepFreq = s.MsStepFreq[i];
    s.Dwell = s.MsDwell[i];
    s.TestLevel = s.MsTestLevel[i];
    s.CWFreq = s.MsCWFreq[i];
    s.CWOn = s.MsCWOn[i];
    s.ModIndex = s.MsModIndex[i];
    s.Depth = s.MsDepth[i];
    s.StepPercent = s.MsStepPercent[i];
    s.TableName = s.MsTableName[i];
}

}  // namespace tarvo::model
