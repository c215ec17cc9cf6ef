#pragma once
// The dialogs the automotive window opens beside itself and reaches by their public method names: the
// current-limit editor SetLimitsUI ("InitLimitForm" with mode 0 new or 1 open, "FormActivated") and the
// automotive multi-scan dialog AutoMultiSForm. The program's main installs their makers; a window
// without one opens nothing.

#include "platform/forms/form.h"

#include <functional>

namespace tarvo::automotive {

struct AutomotiveDialogs {
    // Each returns the dialog for `window` (the limit editor is one shared instance, made on first use)
    // or nullptr. The window shows it modeless.
    std::function<Form*(Form& window)> limitEditor;
    std::function<Form*(Form& window)> multiScan;
};

// The makers in use (reset with the process state).
AutomotiveDialogs& automotiveDialogs();

}  // namespace tarvo::automotive
