// The set-up drawings of the three conducted test methods and the power-meter part of them.
#include "conducted/window/parts.h"
#include "conducted/window/wirixmainui.h"
#include "model/instruments.h"
#include "store/store.h"

namespace tarvo::conducted {

namespace {

// One property change of a drawing element.
struct Place {
    const char* control;
    int index;
    enum What { Left, Top, Width, Height } what;
    double value;
};

// Applies the changes in list order. A control the window lacks is passed over and the rest still
// take effect, so a misspelt name gives no error, just an element that stays put.
void apply(WirixMainUi& w, std::initializer_list<Place> places) {
    for (const Place& p : places) {
        forms::Control* c = w.find(QLatin1String(p.control), p.index);
        if (!c) continue;
        switch (p.what) {
            case Place::Left: c->setLeft(p.value); break;
            case Place::Top: c->setTop(p.value); break;
            case Place::Width: c->setWidth(p.value); break;
            case Place::Height: c->setHeight(p.value); break;
        }
    }
}

struct Named {
    const char* control;
    // Left at -1 for a control that is no array element, so the lists below can give the name
    // alone.
    int index = -1;
};

void setVisible(WirixMainUi& w, std::initializer_list<Named> controls, bool on) {
    for (const Named& n : controls)
        if (auto* c = w.find(QLatin1String(n.control), n.index)) c->setVisible(on);
}

void setEnabled(WirixMainUi& w, std::initializer_list<Named> controls, bool on) {
    for (const Named& n : controls)
        if (auto* c = w.find(QLatin1String(n.control), n.index)) c->setEnabled(on);
}


// A channel serial number "Null" (in any case) is never shown.
QString shownSerial(const QString& serial) {
    // For the monitor and forward meters an empty result is also the sign to leave the instrument
    // name blank.
    return serial.compare(QLatin1String("Null"), Qt::CaseInsensitive) == 0 ? QString() : serial;
}

bool attenuatorOn() { return store().CondSettings.PmAttOn != 0; }

}  // namespace

Diagrams::Diagrams(WirixMainUi& w) : w_(w) {}

// Run by each of the three drawings before it places its own parts, since they share the same
// controls and another drawing may have been up before.
void Diagrams::commonSteps() {
    apply(w_, {{"shAmpliCon", 1, Place::Width, 2670},
               {"shClampCon", 2, Place::Top, 3495},
               {"shClampCon", 2, Place::Left, 4965},
               {"shClampCon", 2, Place::Height, 225},
               {"shClampCon", 3, Place::Top, 3720},
               {"shClampCon", 3, Place::Left, 4905},
               {"pctAtt", 0, Place::Left, 4830}});
    setVisible(w_, {{"pctAtt", 0}}, true);
}

// The order matters. ShowReverseMeter sets the coupler by its own meter alone, while
// ShowForwardMeter first looks whether the reverse meter is visible. For a meter with just the
// forward channel, the reverse step hides the coupler and the forward step shows it again; the
// other way round it would end up hidden. With no meter selected all three are turned off.
void Diagrams::meters(bool monitorAlwaysOff) {
    const model::InstrumentPtr& meter = model::instruments().SelPowerMeter;
    ShowMonitorMeter(meter && !monitorAlwaysOff && meter->MonitorOK());
    ShowReverseMeter(meter && meter->ReverseOK());
    ShowForwardMeter(meter && meter->ForwardOK());
}

void Diagrams::layoutPmAttenuator(bool on) {
    // Unless a table is being made, the attenuator makes the meter box grow upwards: its top goes
    // from 3540 to 2955 and its height from 885 to 1485, so the lower edge hardly moves (4425
    // against 4440). Both labels rise by 600.
    if (store().testMethod() != model::TestMethod::MakeTable) {
        apply(w_, {{"pctPM", 0, Place::Top, on ? 2955.0 : 3540.0},
                   {"pctPM", 0, Place::Height, on ? 1485.0 : 885.0},
                   {"lbPM", 8, Place::Top, on ? 2085.0 : 2685.0},
                   {"lbPM", 0, Place::Top, on ? 2340.0 : 2940.0}});
        return;
    }
    apply(w_, {{"pctAtt", 2, Place::Left, 315}, {"pctAtt", 2, Place::Top, 165}, {"pctPM", 2, Place::Top, -90}});
    // The attenuator pushes the meter box right by 565 and the labels by 570. Cable 0 grows by 570
    // and cable 2 moves by the same, so the two stay joined.
    apply(w_, {{"pctPM", 2, Place::Left, on ? 880.0 : 315.0},
               {"lbPM", 8, Place::Left, on ? 7360.0 : 6790.0},
               {"lbPM", 0, Place::Left, on ? 7360.0 : 6790.0},
               {"shCablePM", 0, Place::Width, on ? 5750.0 : 5180.0},
               {"shCablePM", 2, Place::Left, on ? 7935.0 : 7365.0}});
    setVisible(w_, {{"pctAtt", 2}}, on);
}

// The three drawings work on one set of controls, so each shows its own parts and also hides those
// another may have left, here the adapters and pctDevice 1.
void Diagrams::DrawSetupCdnOrClamp() {
    w_.setCaption("lbDevice", QStringLiteral("CDN or Clamp"), 4);
    if (auto* s = w_.shape("shDevice0")) s->setBorderColor(0xC0C0C0);
    if (auto* l = w_.line("lnDevice")) l->setBorderColor(0xFFFFFF);
    commonSteps();
    const bool on = attenuatorOn();
    apply(w_, {{"pctPM", 0, Place::Top, on ? 2955.0 : 3540.0}, {"pctPM", 0, Place::Height, on ? 1485.0 : 885.0}});
    apply(w_, {{"pctDevice", 0, Place::Top, 4425},
               {"pctDevice", 0, Place::Left, 4800},
               {"lbDevName", -1, Place::Left, 4860},
               {"lbCPName", -1, Place::Left, 6135}});
    setVisible(w_, {{"pctDevice", 0}, {"pctAE_EUT", 0}, {"pctAE_EUT", 1}, {"shEUTCon"}}, true);
    setVisible(w_, {{"pctAdapter", 1}, {"pctAdapter", 2}}, false);
    // The monitor meter stays off even where the selected meter has that channel; the reverse and
    // forward meters still follow the meter.
    meters(true);
    setVisible(w_,
               {{"shCablePM", 0},
                {"shCablePM", 1},
                {"shCablePM", 2},
                {"pctDevice", 1},
                {"pctAdapter", 1},
                {"pctAdapter", 2},
                {"lbCPName"}},
               false);
}

void Diagrams::DrawSetupClamp() {
    if (auto* s = w_.shape("shDevice1")) s->setFillColor(0xFF8080);
    w_.setCaption("lbDevice", QStringLiteral("Clamp"), 7);
    commonSteps();
    const bool on = attenuatorOn();
    // Cable 0 runs from 2220 to 6120 and cable 2 starts at 6075, an overlap of 45 that keeps the
    // corner closed, so a change to one needs a change to the other.
    apply(w_, {{"pctPM", 0, Place::Top, on ? 2955.0 : 3540.0},
               {"pctPM", 0, Place::Height, on ? 1485.0 : 885.0},
               {"lbPM", 8, Place::Top, on ? 2085.0 : 2685.0},
               {"lbPM", 0, Place::Top, on ? 2340.0 : 2940.0},
               {"lbPM", 8, Place::Left, 5520},
               {"lbPM", 0, Place::Left, 5520},
               {"pctDevice", 1, Place::Top, 4425},
               {"pctDevice", 1, Place::Left, 4770},
               {"shCablePM", 0, Place::Top, 1455},
               {"shCablePM", 0, Place::Left, 2220},
               {"shCablePM", 0, Place::Width, 3900},
               {"shCablePM", 2, Place::Top, 1455},
               {"shCablePM", 2, Place::Left, 6075},
               {"shCablePM", 2, Place::Height, 2160},
               {"lbDevName", -1, Place::Left, 4660},
               {"lbCPName", -1, Place::Left, 5935}});
    setVisible(w_, {{"pctDevice", 1}, {"pctAE_EUT", 0}, {"pctAE_EUT", 1}, {"shEUTCon"}, {"lbCPName"}}, true);
    meters(false);
    // A device with the bus type "CDN" leaves the name blank; with no device selected the caption
    // keeps its last text.
    if (const model::InstrumentPtr& device = model::instruments().SelDevice)
        w_.setCaption("lbDevName", device->BusType == QLatin1String("CDN") ? QString() : device->InstrName);
    setVisible(w_, {{"pctDevice", 0}, {"pctAdapter", 1}, {"pctAdapter", 2}}, false);
    setVisible(w_, {{"pctAE_EUT", 0}, {"pctAE_EUT", 1}, {"shEUTCon"}, {"lbCPName"}}, true);
}

void Diagrams::DrawSetupCoupling() {
    w_.setCaption("lbDevice", QStringLiteral("Coupling"), 4);
    if (auto* s = w_.shape("shDevice0")) s->setBorderColor(0xC0C0C0);
    if (auto* l = w_.line("lnDevice")) l->setBorderColor(0xFFFFFF);
    commonSteps();
    apply(w_, {{"pctAdapter", 2, Place::Top, 4410},
               {"pctAdapter", 2, Place::Left, 3495},
               {"pctAdapter", 1, Place::Top, 4425},
               {"pctAdapter", 1, Place::Left, 6045},
               {"pctDevice", 0, Place::Top, 4425},
               {"pctDevice", 0, Place::Left, 4800},
               {"shCablePM", 0, Place::Top, 1455},
               {"shCablePM", 0, Place::Left, 2220},
               {"shCablePM", 2, Place::Top, 1455},
               {"shCablePM", 2, Place::Height, 3215},
               {"lbPM", 8, Place::Top, 3765},
               {"lbPM", 0, Place::Top, 4080}});
    const bool on = attenuatorOn();
    // These repeat the figures of layoutPmAttenuator for boxes 0 and 2, so a change there has to
    // be made here as well. With cable 0 starting at 2220, its end falls at 7970 or 7400, in both
    // cases 35 past the left edge of cable 2.
    apply(w_, {{"pctPM", 0, Place::Top, on ? 2955.0 : 3540.0},
               {"pctPM", 0, Place::Height, on ? 1485.0 : 885.0},
               {"pctPM", 2, Place::Left, on ? 880.0 : 315.0},
               {"lbPM", 8, Place::Left, on ? 7360.0 : 6790.0},
               {"lbPM", 0, Place::Left, on ? 7360.0 : 6790.0},
               {"shCablePM", 0, Place::Width, on ? 5750.0 : 5180.0},
               {"shCablePM", 2, Place::Left, on ? 7935.0 : 7365.0}});
    setVisible(w_, {{"pctAtt", 2}}, on);
    apply(w_, {{"lbDevName", -1, Place::Left, 4860}, {"lbCPName", -1, Place::Left, 6135}});
    setVisible(w_, {{"pctAdapter", 2}, {"pctAdapter", 1}, {"pctDevice", 0}}, true);
    meters(false);
    setVisible(w_, {{"pctDevice", 1}, {"pctAE_EUT", 0}, {"pctAE_EUT", 1}, {"shEUTCon"}, {"lbCPName"}}, false);
}

void Diagrams::HidePowerMeters() {
    setVisible(w_, {{"pctPM", 0}, {"pctPM", 1}, {"pctPM", 2}, {"pctPM", 3}}, false);
    // Branch -1 matches neither coupler line, so just the pctCoupler box is hidden by this call.
    ShowCouplerBranch(false, -1);
    setVisible(w_,
               {{"shCablePM", 0},
                {"shCablePM", 1},
                {"shCablePM", 2},
                {"shWirePMRev", 0},
                {"shWirePMRev", 1},
                {"shWirePMRev", 2},
                {"shWirePMFwd", 0},
                {"shWirePMFwd", 1},
                {"shWirePMFwd", 2},
                {"lbPM", 8},
                {"lbPM", 0},
                {"lbPM", 7},
                {"lbPM", 5}},
               false);
}

void Diagrams::ShowMonitorMeter(bool visible) {
    // The test method decides which box stands for the monitor: pctPM 2 when making a table, pctPM
    // 0 for the probe and closed-loop methods, and none for Conducted even when visible is true.
    // Where one is switched on, the other is switched off.
    const model::TestMethod method = store().testMethod();
    // The array behind a list declared this way lives as long as the list itself, so it can be
    // passed more than once here but must not be kept beyond this call.
    const std::initializer_list<Named> cables = {{"shCablePM", 0}, {"shCablePM", 1}, {"shCablePM", 2}};
    if (visible) {
        if (method == model::TestMethod::MakeTable) {
            setVisible(w_, {{"pctPM", 2}, {"lbPM", 8}}, true);
            setVisible(w_, {{"pctPM", 0}, {"lbPM", 0}}, false);
            setVisible(w_, cables, true);
        } else if (method == model::TestMethod::Conducted) {
            setVisible(w_, {{"pctPM", 0}, {"pctPM", 2}, {"lbPM", 8}, {"lbPM", 0}}, false);
        } else if (method == model::TestMethod::ConductedProbe || method == model::TestMethod::BciClosedLoop) {
            setVisible(w_, {{"pctPM", 0}, {"lbPM", 8}, {"lbPM", 0}}, true);
            setVisible(w_, {{"pctPM", 2}}, false);
            setVisible(w_, cables, true);
        }
    } else {
        setVisible(w_, {{"pctPM", 2}, {"pctPM", 0}, {"lbPM", 8}, {"lbPM", 0}}, false);
        setVisible(w_, cables, false);
    }
    // In meters() this comes before the reverse and forward steps, which can still bring the
    // coupler back.
    if (store().CalMeterKind == 0 && store().CondDisplay.SatTest) ShowCouplerBranch(false, 0);
    // The captions are set for a hidden meter too, so they are right when it is next shown; with
    // no meter selected they keep their last text.
    if (const model::InstrumentPtr& meter = model::instruments().SelPowerMeter) {
        const QString serial = shownSerial(meter->MonitorSN());
        w_.setCaption("lbPM", serial, 0);
        w_.setCaption("lbPM", serial.isEmpty() ? QString() : meter->InstrName, 8);
    }
}

void Diagrams::ShowForwardMeter(bool visible) {
    setVisible(w_, {{"pctPM", 3}, {"shWirePMFwd", 0}, {"shWirePMFwd", 1}, {"shWirePMFwd", 2}}, visible);
    // Both meters share the coupler box, so losing the forward meter hides it only while the
    // reverse meter is not showing. A window without pctPM 1 counts as not showing it.
    const auto* reverse = w_.find("pctPM", 1);
    if (visible)
        ShowCouplerBranch(true, 0);
    else if (!reverse || !reverse->visible())
        ShowCouplerBranch(false, 0);
    setVisible(w_, {{"lbPM", 7}, {"lbPM", 5}}, visible);
    setEnabled(
        w_, {{"frCoupler"}, {"lbCoupler", 0}, {"lbCoupler", 1}, {"lbCoupler", 2}, {"lbCoupler", 3}, {"tbFwdCoupling"}},
        visible);
    if (const model::InstrumentPtr& meter = model::instruments().SelPowerMeter) {
        const QString serial = shownSerial(meter->ForwardSN());
        w_.setCaption("lbPM", serial, 5);
        w_.setCaption("lbPM", serial.isEmpty() ? QString() : meter->InstrName, 7);
    }
}

void Diagrams::ShowReverseMeter(bool visible) {
    setVisible(w_, {{"pctPM", 1}, {"shWirePMRev", 0}, {"shWirePMRev", 1}, {"shWirePMRev", 2}}, visible);
    // Hides the shared box without asking about the forward meter, hence the place of this method
    // before ShowForwardMeter in meters().
    ShowCouplerBranch(visible, 1);
    setVisible(w_, {{"lbPM", 7}, {"lbPM", 6}}, visible);
    setEnabled(
        w_, {{"frCoupler"}, {"lbCoupler", 0}, {"lbCoupler", 1}, {"lbCoupler", 2}, {"lbCoupler", 3}, {"tbRevCoupling"}},
        visible);
    if (const model::InstrumentPtr& meter = model::instruments().SelPowerMeter)
        w_.setCaption("lbPM", shownSerial(meter->ReverseSN()), 6);
}

// The branch picks the line and label, 0 for forward and 1 for reverse, but the box follows
// visible whatever branch is given.
void Diagrams::ShowCouplerBranch(bool visible, int branch) {
    if (branch == 0) setVisible(w_, {{"shNConCoupler", 0}, {"lbFwdCoupling"}}, visible);
    if (branch == 1) setVisible(w_, {{"shNConCoupler", 1}, {"lbRevCoupling"}}, visible);
    setVisible(w_, {{"pctCoupler"}}, visible);
}

}  // namespace tarvo::conducted
