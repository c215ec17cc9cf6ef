#pragma once
// The tab strips of the radiated and conducted main windows that follow the operator: a click on a
// part of the set-up drawing opens the component tab that sets that part up, and the settings strip's
// "Break points" tab shows the break points.
#include "platform/forms/form.h"

#include <functional>
#include <span>

namespace tarvo::windows {

// Which tab of the component strip SSTComp a click on a control of the set-up drawing brings up.
struct DrawingClick {
    const char* control;
    int componentTab;
};

// A click on any control of `clicks` opens the Components tab (1) of SSTConfig and there the click's
// tab of SSTComp.
void attachDrawingClicks(Form& window, std::span<const DrawingClick> clicks);

// Choosing the tab captioned "Break points" of the settings strip SSTSettings runs `showBreakPoints`.
void attachBreakPointsTab(Form& window, std::function<void()> showBreakPoints);

}  // namespace tarvo::windows
