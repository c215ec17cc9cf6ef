#pragma once
// The set-up boxes of a test window in multi-scan mode: they show what the rows in use have in common.
#include "model/settingsload.h"
#include "platform/forms/form.h"

namespace tarvo::windows {

// Writes the summary into the set-up boxes tbFreqStart, tbFreqStop, tbFreqStep, tbDwell, tbCW and the
// level list cbLimit; a box the window lacks is passed over. The limit name is the window's own affair.
void showScanSummary(Form& window, const model::MultiScanSummary& summary);

}  // namespace tarvo::windows
