#pragma once
// What the radiated and conducted main windows share while they open and while a run measures: the
// place at the top left, widened once per opening by the launcher's width correction, and the space
// bar that asks a measuring run to pause.
#include "platform/forms/form.h"

namespace tarvo::windows {

// Moves the window to the top left; the first time for this opening (`widthCorrected` still false) it
// also widens it by the launcher's width correction and sets `widthCorrected`.
void placeAtTopLeft(Form& window, bool& widthCorrected);

// A space bar while a run measures moves the focus to cmdPause and asks the run to pause; any other key,
// or the space bar with no run measuring, does nothing.
void pauseOnSpaceBar(Form& window, const EventArgs& key);

}  // namespace tarvo::windows
