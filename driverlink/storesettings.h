#pragma once
// The driver link's view of the open application's records and chosen instruments, read from the global
// store: what a main window's FormLinkWindow returns from LinkWindow::settings().
#include "driverlink/apptraits.h"
#include "driverlink/hooks.h"

namespace tarvo::model {
class Instrument;
}

namespace tarvo::driverlink {

// The fields of RadSettings/CondSettings/AutoSettings (the radiated second power meter from RunSettings),
// the couplings of the application's display record and the chosen instruments.
LinkSettings linkSettingsFromStore(App app);

// A chosen instrument as the link procedures read it; not chosen when null.
InstrumentView viewOf(const model::Instrument* instrument);

}  // namespace tarvo::driverlink
