#pragma once
// The instrument grids' fillers and the instrument dialogs as the automotive window reaches them.

#include "model/instruments.h"
#include "platform/forms/form.h"

namespace tarvo::automotive {

// Refills GridComps(kind) from the automotive instrument collection of that kind (column 0 empty,
// column 1 the name; the power-meter grid only the meters whose driver holds "TER" or "DUAL").
void fillInstrumentGrid(Form& window, int kind);
// The role of a power-meter position word: "Monitor" 0, "Forward" 1, "Reverse" 2, else -1.
int powerMeterRole(const QString& word);
// Modify and Remove of the pop-up menu of a grid kind, enabled or greyed.
void enableInstrumentMenus(Form& window, int kind, bool enabled);
// Shows the instrument dialog (kinds 0-2) or the device dialog (3, 4) modeless, for a new entry or
// for `instrument`; the dialog calls initComponentsGrid or initDevCPGrid back when it saves.
void openInstrumentDialog(Form& window, bool device, int kind, const model::InstrumentPtr& instrument);

}  // namespace tarvo::automotive
