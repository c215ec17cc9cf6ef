// The driver link's waits after a setting, by the settling choice (settling.h): with the default every
// wait keeps its prescribed length.
#include "driverlink/driverlink_p.h"

namespace tarvo::driverlink {

bool DriverLink::generatorConfirms() const { return driverConfirmsSettings(window_->settings().generator.driverName); }

void DriverLink::noteSetting(bool confirmed) {
    if (!settle_.onConfirmation()) return;
    settle_.noteSetting(confirmed && generatorConfirms(), services().nowMs());
}

void DriverLink::settleWait(int prescribedMs) { waitMs(settledWaitMs(prescribedMs)); }

void DriverLink::settleAfterPoke(int prescribedMs) {
    if (!settle_.onConfirmation() || !generatorConfirms()) {
        waitMs(prescribedMs);
        return;
    }
    noteSetting(generatorAcknowledged());
    settleWait(prescribedMs);
}

int DriverLink::settledWaitMs(int prescribedMs) const { return settle_.waitMs(prescribedMs, services().nowMs()); }

int DriverLink::settledIntervalMs(int prescribedMs) const {
    return settle_.intervalMs(prescribedMs, services().nowMs());
}

void DriverLink::waitSettled(int prescribedMs) { settleWait(prescribedMs); }

}  // namespace tarvo::driverlink
