/*
 * Keeps one process-wide set of dialog makers, created at the first call, and registers once a
 * state reset that empties both.
 */
#include "automotive/window/autodialogs.h"

#include "store/processstate.h"

namespace tarvo::automotive {

AutomotiveDialogs& automotiveDialogs() {
    static AutomotiveDialogs dialogs;
    static const bool registered = [] {
        registerStateReset(QStringLiteral("automotive dialogs"), [] { dialogs = AutomotiveDialogs{}; });
        return true;
    }();
    (void)registered;
    return dialogs;
}

}  // namespace tarvo::automotive
