#pragma once
// Shared by the driver link's sources only.
#include "driverlink/driverlink.h"
#include "shell/store/store.h"

namespace tarvo::driverlink {

// The text without its trailing blanks.
QString trimRight(const QString& s);

}  // namespace tarvo::driverlink
