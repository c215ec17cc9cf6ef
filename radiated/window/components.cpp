// The radiated set-up drawing: the generator name, the field meter in its three forms, the forward and
// reverse power meters with the single or dual coupler, and the read-out frames of the run panel.
#include "charts/readoutframes.h"
#include "platform/files/vbnum.h"
#include "radiated/window/aerixmainui.h"
#include "radiated/window/parts.h"
#include "store/store.h"

namespace tarvo::radiated {

namespace {

constexpr double kCouplerCableShort = 1095;  // the amplifier cable ends at a coupler
constexpr double kCouplerCableLong = 4015;   // no coupler: it runs on to the test environment
// A serial number with this text, in upper or lower case, is shown as an empty caption.
const QString kNull = QStringLiteral("Null");

// The field-meter model a driver name shows.
enum class FieldForm { LargeProbe, OpticalLink, CableMeter, None, Other, Unchanged };

// The tests run from the most specific to the catch-all, and "Hx7" may stand anywhere in the name.
// "Hx750" leaves "750", which is at least 600, so it is the large probe. "Hx71" leaves 71 and
// "Hx750 B" leaves text that is no number; both give Unchanged, not Other.
FieldForm formOf(const QString& model) {
    const int at = int(model.indexOf(QLatin1String("Hx7"), 0, Qt::CaseInsensitive));
    if (at >= 0) {
        // the number is the whole rest after the first "Hx"
        const int hx = int(model.indexOf(QLatin1String("Hx"), 0, Qt::CaseInsensitive));
        bool ok = false;
        const int n = model.mid(hx + 2).trimmed().toInt(&ok);
        return ok && n >= 600 ? FieldForm::LargeProbe : FieldForm::Unchanged;
    }
    if (model.compare(QLatin1String("TarvoLzc"), Qt::CaseInsensitive) == 0) return FieldForm::OpticalLink;
    if (model.compare(QLatin1String("TarvoK77"), Qt::CaseInsensitive) == 0) return FieldForm::CableMeter;
    if (model.isEmpty()) return FieldForm::None;
    return FieldForm::Other;
}

}  // namespace

Components::Components(AerixMainUi& w) : w_(w) {}

// A control the window does not have is passed over; the lookups in the methods below are guarded
// in the same way.
void Components::ShowGenerator(const QString& name) {
    if (auto* l = w_.label("lbGenName")) l->setCaption(name);
}

// Turns the model into one of the forms and sets all the pictures and cables together, so nothing
// of the previously shown meter stays behind. The caption is written to lbFieldMeterName whatever
// the form is.
void Components::ShowFieldMeter(const QString& caption, const QString& model) {
    // The default index -1 is for controls that are not in an array; the two cable pieces pass 0
    // or 1.
    auto show = [this](const char* name, bool on, int index = -1) {
        if (auto* c = w_.find(QLatin1String(name), index)) c->setVisible(on);
    };
    // which pictures: the large probe, the optical-link unit, the meter with its probe cable
    auto forms = [&](bool hx750, bool lzc, bool meter, bool optik, bool cable, bool plug) {
        show("pctHx750", hx750);
        show("pctLzc", lzc);
        show("pctFieldMeter", meter);
        show("shOptik", optik);
        show("shCableK77", cable, 0);
        show("shCableK77", plug, 1);
    };
    switch (formOf(model)) {
        case FieldForm::LargeProbe:
            // The large probe has a label of its own, so the caption goes there as well as to the
            // common label below.
            if (auto* l = w_.label("lbHx750")) l->setCaption(caption);
            forms(true, false, false, true, false, true);
            break;
        case FieldForm::OpticalLink: forms(false, true, false, true, false, true); break;
        case FieldForm::CableMeter: forms(false, false, true, false, true, true); break;
        case FieldForm::None: forms(false, false, false, false, false, false); break;
        // A model not known by name is drawn like the cable meter, so some meter is still seen.
        case FieldForm::Other: forms(false, false, true, false, true, true); break;
        // The pictures stay as the last call left them; only the name label changes.
        case FieldForm::Unchanged: break;
    }
    if (auto* l = w_.label("lbFieldMeterName")) l->setCaption(caption);
}

// Works from what is visible now, so it has to be called after the couplers have been switched.
// With either coupler showing, the cable is 1095 wide and the three connectors appear; with
// neither, it is 4015 wide and they are hidden.
void Components::couplerCable() {
    const auto* single = w_.find("pctCoupler");
    const auto* dual = w_.find("pctCouplerDual");
    const bool coupler = (single && single->visible()) || (dual && dual->visible());
    if (auto* cable = w_.find("shSinCoupler")) cable->setWidth(coupler ? kCouplerCableShort : kCouplerCableLong);
    for (int i = 0; i < 3; ++i)
        if (auto* c = w_.find("shConCoupler", i)) c->setVisible(coupler);
}

// Puts the whole power-meter drawing into one state without asking which coupler fits.
// ShowPowerMeter uses it with false to clear the drawing before it turns on the pieces a name
// calls for.
void Components::ShowPowerMeterPair(bool visible) {
    for (const char* name : {"pctPMReverse", "pctPMForward", "pctCouplerDual", "pctCoupler", "lbHPM"})
        if (auto* c = w_.find(QLatin1String(name))) c->setVisible(visible);
    // These names are control arrays, so each element is switched; the names above are looked up
    // as single controls.
    for (const char* array : {"shWirePMFwd", "shWirePMRev", "shConCoupler", "lbPM"})
        for (forms::Control* c : w_.array(QLatin1String(array))) c->setVisible(visible);
    if (auto* cable = w_.find("shSinCoupler")) cable->setWidth(visible ? kCouplerCableShort : kCouplerCableLong);
}

void Components::ShowForwardPM(bool visible) {
    if (auto* c = w_.find("pctPMForward")) c->setVisible(visible);
    const auto* dual = w_.find("pctCouplerDual");
    // The single coupler follows the forward meter only while the dual one is hidden. A visible
    // dual coupler already serves both meters, so the single one is left as it is.
    if (auto* single = w_.find("pctCoupler"); single && dual && !dual->visible()) single->setVisible(visible);
    if (auto* c = w_.find("lbHPM")) c->setVisible(visible);
    couplerCable();
    for (forms::Control* c : w_.array("shWirePMFwd")) c->setVisible(visible);
    if (auto* c = w_.find("lbPM", 0)) c->setVisible(visible);
    // The captions follow the selected meter even when the drawing is being hidden. With no meter
    // selected the old texts stay.
    if (const model::InstrumentPtr& meter = model::instruments().SelPowerMeter) {
        const QString serial = meter->ForwardSN();
        if (serial.compare(kNull, Qt::CaseInsensitive) == 0) {
            if (auto* c = w_.find("lbPM", 0)) c->setCaption(QString());
            if (auto* c = w_.find("lbHPM")) c->setCaption(QString());
        } else {
            if (auto* c = w_.find("lbPM", 0)) c->setCaption(serial);
            if (auto* c = w_.find("lbHPM")) c->setCaption(meter->InstrName);
        }
    }
}

// The dual coupler goes with the reverse meter. Calling this with true and ShowForwardPM with true
// gives the dual coupler alone in either order.
void Components::ShowReversePM(bool visible) {
    for (const char* name : {"pctPMReverse", "pctCouplerDual"})
        if (auto* c = w_.find(QLatin1String(name))) c->setVisible(visible);
    const auto* forward = w_.find("pctPMForward");
    // Showing the reverse meter always takes the single coupler away; hiding it brings the single
    // one back if the forward meter is still drawn.
    if (auto* single = w_.find("pctCoupler")) single->setVisible(!visible && forward && forward->visible());
    if (auto* c = w_.find("lbHPM")) c->setVisible(visible);
    couplerCable();
    for (forms::Control* c : w_.array("shWirePMRev")) c->setVisible(visible);
    if (auto* c = w_.find("lbPM", 1)) c->setVisible(visible);
    const model::InstrumentPtr& meter = model::instruments().SelPowerMeter;
    // The caption is renewed only when the meter is shown; a hidden label keeps its last text.
    if (visible && meter)
        if (auto* c = w_.find("lbPM", 1))
            c->setCaption(meter->ReverseSN().compare(kNull, Qt::CaseInsensitive) == 0 ? QString() : meter->ReverseSN());
}

void Components::ShowPowerMeter(const QString& name) {
    if (name.isEmpty()) {
        ShowPowerMeterPair(true);
    } else {
        ShowPowerMeterPair(false);
        // "DUAL" counts anywhere in the name and in any case: "xy dual 2" shows the reverse meter,
        // its wires and the dual coupler, and hides the single one.
        const bool dual = name.contains(QLatin1String("DUAL"), Qt::CaseInsensitive);
        for (const char* c : {"pctPMReverse", "pctCouplerDual"})
            if (auto* control = w_.find(QLatin1String(c))) control->setVisible(dual);
        if (auto* single = w_.find("pctCoupler")) single->setVisible(!dual);
        for (forms::Control* c : w_.array("shWirePMRev")) c->setVisible(dual);
    }
    // Done for both branches, so an empty name also clears the label.
    if (auto* c = w_.find("lbPM", 0)) c->setCaption(name);
}

// Roles are 0 for the monitor frame, 1 for forward and 2 for reverse power; other numbers do
// nothing.
void Components::showReadoutFrame(int role, bool on) {
    const model::DisplaySetting& display = store().RadDisplay;
    switch (role) {
        case 0: charts::ShowMonitorFrame(w_, display, on); break;
        case 1: charts::ShowForwardFrame(w_, display, on); break;
        case 2: charts::ShowReverseFrame(w_, display, on); break;
        default: break;
    }
}

// Chooses between the power frames and the monitor frame. The side not wanted is switched off
// explicitly, so changing the mode leaves no old frame up. Frames of an instrument that is not
// selected are not touched.
void Components::SelectReadoutFrames(bool powerMode) {
    const model::InstrumentSet& set = model::instruments();
    if (set.SelPowerMeter) {
        showReadoutFrame(1, powerMode && set.SelPowerMeter->ForwardOK());
        showReadoutFrame(2, powerMode && set.SelPowerMeter->ReverseOK());
    }
    if (set.SelFieldMeter) showReadoutFrame(0, !powerMode);
}

// Unlike SelectReadoutFrames, this can show the power and monitor frames together. A power frame
// still needs its own direction to be OK, while hiding works whatever that answer is.
void Components::ShowReadoutFrames(bool visible) {
    const model::InstrumentSet& set = model::instruments();
    if (set.SelPowerMeter) {
        showReadoutFrame(1, visible && set.SelPowerMeter->ForwardOK());
        showReadoutFrame(2, visible && set.SelPowerMeter->ReverseOK());
    }
    if (set.SelFieldMeter) showReadoutFrame(0, visible);
}

}  // namespace tarvo::radiated
