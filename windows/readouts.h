#pragma once
// The run's read-outs of a test window: the frequency and level sent, the monitor, forward and reverse
// readings, their copies on the calibration panel and the status lines. A run locks the window and
// greys the frames around them, but the operator reads them all through the run: they keep the look
// of a read-only value (their own colours), not the grey of a disabled control.
#include "platform/forms/form.h"

#include <QStringList>

namespace tarvo::windows {

// The read-outs' names in the three test windows (every member of an array is one).
const QStringList& readOutNames();

// Marks the window's read-outs (those of readOutNames it has) as read-outs.
void keepReadOutsReadable(Form& window);

}  // namespace tarvo::windows
