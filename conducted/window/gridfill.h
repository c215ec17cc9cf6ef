#pragma once
// What the conducted instrument grids use of the instrument model's window helpers and of the driver
// link: the grid fillers, the power-meter read-out frames, the pop-up menu items, the property
// dialogs and the device check of a chosen instrument.
#include "model/instruments.h"
#include "platform/forms/form.h"

namespace tarvo::conducted {

class WirixMainUi;

// Empties GridComps(kind) to its header row and lists the kind's collection (power meters: all).
void fillInstrumentGrid(Form& w, forms::Grid& grid, model::InstrKind kind);
// The read-out frame of a power-meter role (0 monitor, 1 forward, 2 reverse) switched on or greyed.
void showReadoutFrame(WirixMainUi& w, int role, bool on);
// Modify and Remove of the grid kind's pop-up menu.
void enableInstrMenus(Form& w, int kind, bool enabled);
// The instrument dialog (kinds 0, 1) and the device dialog (kinds 3, 4), to add (no instrument) or to
// modify one; on saving they call initComponentsGrid or initDevCPGrid back by name.
void showInstrumentDialog(WirixMainUi& w, int kind, const model::InstrumentPtr& instrument);
void showDeviceDialog(WirixMainUi& w, int kind, const model::InstrumentPtr& instrument);
// The device test of the chosen instrument ("No instrument chosen." without one).
void checkChosenInstrument(const model::InstrumentPtr& instrument);

}  // namespace tarvo::conducted
