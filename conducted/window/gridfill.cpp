/*
 * Connects the conducted window to the shared instrument dialogs and to the driver link by turning
 * a grid kind or a role number into the matching call. Kinds double as grid indexes, and the
 * device and current-probe grids share one filler. No state is kept here: the read-out settings
 * are fetched from the store at each call.
 */
#include "conducted/window/gridfill.h"

#include "conducted/window/wirixmainui.h"
#include "driverlink/procedures.h"
#include "driverlink/storesettings.h"
#include "instrdialogs/devcpprops.h"
#include "instrdialogs/formops.h"
#include "instrdialogs/gridlib.h"
#include "instrdialogs/instrsprops.h"
#include "store/store.h"

namespace tarvo::conducted {

// Only the window reaches the fillers; the grid argument is unused. The 3 and 4 passed to
// FillDeviceGrid separate devices from current probes.
void fillInstrumentGrid(Form& w, forms::Grid&, model::InstrKind kind) {
    switch (kind) {
        case model::InstrKind::Generator: instrdialogs::FillGeneratorGrid(w); break;
        case model::InstrKind::PowerMeter: instrdialogs::FillPowerMeterGrid(w, 1); break;
        case model::InstrKind::Device: instrdialogs::FillDeviceGrid(w, 3); break;
        case model::InstrKind::CurrentProbe: instrdialogs::FillDeviceGrid(w, 4); break;
        case model::InstrKind::FieldMeter: break;  // no field-meter grid in this window
    }
}

void showReadoutFrame(WirixMainUi& w, int role, bool on) {
    const model::DisplaySetting& display = store().CondDisplay;
    switch (role) {
        case 0: instrdialogs::ShowMonitorFrame(w, display, on); break;
        case 1: instrdialogs::ShowForwardFrame(w, display, on); break;
        case 2: instrdialogs::ShowReverseFrame(w, display, on); break;
        default: break;
    }
}

void enableInstrMenus(Form& w, int kind, bool enabled) { instrdialogs::EnableInstrMenus(w, kind, enabled); }

void showInstrumentDialog(WirixMainUi& w, int kind, const model::InstrumentPtr& instrument) {
    const int app = model::appIndex(model::App::Conducted);
    if (instrument)
        instrdialogs::showInstrsPropsUi()->initModUi(&w, kind, instrument, app);
    else
        instrdialogs::showInstrsPropsUi()->initUi(&w, kind, app, false, 0);
}

void showDeviceDialog(WirixMainUi& w, int kind, const model::InstrumentPtr& instrument) {
    const int app = model::appIndex(model::App::Conducted);
    if (instrument)
        instrdialogs::showDevCPPropsUi()->initModUi(&w, kind, instrument, app);
    else
        instrdialogs::showDevCPPropsUi()->initUi(&w, kind, app);
}

void checkChosenInstrument(const model::InstrumentPtr& instrument) {
    // The view is a local object, so the pointer handed to the link is good only during the call.
    // Without an instrument the link gets a null pointer instead of a view.
    const driverlink::InstrumentView view = driverlink::viewOf(instrument.get());
    driverlink::cond().checkChosenInstrument(instrument ? &view : nullptr, true);
}

}  // namespace tarvo::conducted
