#pragma once
// The resize rules the radiated and conducted main windows share: captions by window state, the
// run strip kept at the right edge, the configuration strips and the three work panels stretched
// over the rest, the drawing centred, and the chart size.
#include "platform/forms/form.h"

#include <vector>

namespace tarvo::windows {

struct MainResizeRules {
    QString maximizedCaption;       // "Conducted"
    QString normalCaption;          // "Tarvo Fendra - Conducted"
    std::vector<int> resizedGrids;  // members of GridComps widened with SSTComp
    double minWidth = 14190;        // twips: below, nothing moves
    double minHeight = 9615;
};

enum class ResizeOutcome {
    Minimized,  // nothing changed
    TooSmall,   // only the caption changed
    Placed,     // the controls were placed and ChartWidth, ChartHeight set
};

// Applies the rules to the window at its present size (twips) with the width correction C.
ResizeOutcome applyMainResize(Form& w, const MainResizeRules& rules, double widthCorrection);

// The window's state as the resize rules see it (the window frame of a hosted window).
bool isMinimized(const Form& w);
bool isMaximized(const Form& w);

}  // namespace tarvo::windows
