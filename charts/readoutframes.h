#pragma once
// The three power read-outs of a test window (monitor, forward, reverse): each frame with its label
// is enabled or greyed, and its colour dot takes the colour of its trace or turns light grey. The
// instrument-grid clicks, the chart read-outs and the trace replay switch them whenever the set of
// measured values changes.
#include "model/displaysetting.h"

namespace tarvo {
class Form;
}

namespace tarvo::charts {

// Fill colour of a dot whose read-out is not in use.
inline constexpr qint32 kUnusedDotColor = 224 + 256 * 224 + 65536 * 224;
inline const QString kNoReading = QStringLiteral("-----");

// frFwd, lbFwdMeas; dot shDotCol(1) in the colour of trace 1.
void ShowForwardFrame(Form& window, const model::DisplaySetting& display, bool enabled);
// frRvs, lbRevMeas; dot shDotCol(2) in the colour of trace 2.
void ShowReverseFrame(Form& window, const model::DisplaySetting& display, bool enabled);
// frMonitor, lbMonitorMeas, tbMakeMonitor; dot shDotCol(3) in the colour of trace 3. The dot takes
// its colour only when the run's test method is not 0; otherwise (and when greyed) it turns grey
// and the label reads "-----".
void ShowMonitorFrame(Form& window, const model::DisplaySetting& display, bool enabled);

}  // namespace tarvo::charts
