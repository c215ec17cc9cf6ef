/*
 * Works out how long a wait after a setting still lasts: the prescribed time, or what is left of
 * the settle time since the driver's confirmation. noteSetting keeps or forgets that moment, and
 * the waits are measured from it, so callers must pass times from one clock.
 */
#include "driverlink/settling.h"

#include "driverlink/startline.h"

#include <algorithm>

namespace tarvo::driverlink {

bool driverConfirmsSettings(const QString& driverName) { return hasModelWord(driverName, QStringLiteral("Tarvo")); }

void SettleClock::setSettling(const Settling& settling) {
    settling_ = settling;
    confirmedAtMs_.reset();
}

void SettleClock::noteSetting(bool confirmed, qint64 nowMs) {
    if (confirmed)
        confirmedAtMs_ = nowMs;
    else
        confirmedAtMs_.reset();
}

int SettleClock::waitMs(int prescribedMs, qint64 nowMs) const {
    if (!onConfirmation() || !confirmedAtMs_) return prescribedMs;
    // Confirmed at 1000 with a settle time of 40, a wait at 1015 lasts 25 ms; at 1100 the -60
    // becomes 0.
    const qint64 left = *confirmedAtMs_ + *settling_.settleMs - nowMs;
    return int(std::clamp<qint64>(left, 0, *settling_.settleMs));
}

int SettleClock::intervalMs(int prescribedMs, qint64 nowMs) const { return std::max(1, waitMs(prescribedMs, nowMs)); }

int SettleClock::replyWaitMs(int prescribedMs, bool confirmingDriver) const {
    return onConfirmation() && confirmingDriver ? 0 : prescribedMs;
}

}  // namespace tarvo::driverlink
