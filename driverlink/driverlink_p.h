#pragma once
// Shared by the driver link's sources only.
#include "driverlink/driverlink.h"
#include "store/store.h"

namespace tarvo::driverlink {

// A fixed delay that never processes events (none for 0).
inline void waitMs(double ms) {
    if (ms > 0) services().wait(ms);
}

// The text without its trailing blanks.
QString trimRight(const QString& s);

}  // namespace tarvo::driverlink
