// The chosen instruments on the set-up drawing: the names of the generator, device and current probe,
// the power meter's channels with their serial numbers and the directional coupler; a click on a part
// of the drawing brings the grid of that instrument kind to the front.
#include "automotive/window/parts.h"
#include "automotive/window/vurizormainui.h"
#include "model/instruments.h"
#include "store/store.h"

namespace tarvo::automotive {

namespace {

// An index for which the form has no control is skipped, because find then returns null, so a list
// may name more parts than the form holds.
void showAll(Form& w, const char* name, std::initializer_list<int> indices, bool on) {
    for (int i : indices)
        if (auto* c = w.find(QLatin1String(name), i)) c->setVisible(on);
}

// Enabling leaves visibility alone; the coupling fields are greyed out this way while they stay on
// the form. Indices without a control are skipped, as in showAll.
void enableAll(Form& w, const char* name, std::initializer_list<int> indices, bool on) {
    for (int i : indices)
        if (auto* c = w.find(QLatin1String(name), i)) c->setEnabled(on);
}

// The serial number of a channel as the drawing shows it ("Null" shows nothing).
QString channelText(const QString& serial) { return serial == QLatin1String("Null") ? QString() : serial; }

}  // namespace

// Each handler keeps this, so the object has to live as long as the window can still deliver
// clicks. No part in the list leads to page 2.
InstrumentDisplays::InstrumentDisplays(VurizorMainUi& w) : w_(w) {
    struct Pick {
        const char* control;
        int page;
    };
    // Each part of the drawing leads to the grid of its kind on the Components tab.
    const Pick picks[] = {{"pctGenerator", 0}, {"lbGenName", 0}, {"pctPM", 1},    {"lbPM", 1},
                          {"pctDevice", 3},    {"lbDevName", 3}, {"lbDevice", 3}, {"lbCPName", 4},
                          {"pctCurrProbe", 4}, {"pctAdapter", 5}};
    for (const Pick& p : picks) {
        // The page number is copied into the handler because the picks array is gone once the
        // constructor returns.
        const int page = p.page;
        // The handler ignores its index argument, so the control's number makes no difference to
        // the page. A click on lbDevice, for example, sets SSTConfig to tab 1 and then SSTComp to
        // page 3.
        w_.onClick(QLatin1String(p.control), [this, page](int) {
            w_.tabStrip(QStringLiteral("SSTConfig"))->setTab(1);
            w_.tabStrip(QStringLiteral("SSTComp"))->setTab(page);
        });
    }
}

void InstrumentDisplays::ShowGenerator(const QString& name) { w_.label(QStringLiteral("lbGenName"))->setCaption(name); }
void InstrumentDisplays::ShowDevice(const QString& name) { w_.label(QStringLiteral("lbDevName"))->setCaption(name); }
void InstrumentDisplays::ShowCurrentProbe(const QString& name) {
    w_.label(QStringLiteral("lbCPName"))->setCaption(name);
}

// Clears the drawing before single channels are shown again. Captions and enabled states stay as
// they are, since only visibility is written here.
void InstrumentDisplays::HidePowerMeters() {
    showAll(w_, "pctPM", {0, 1, 2, 3}, false);
    showAll(w_, "pctCoupler", {0}, false);
    showAll(w_, "shCablePM", {0, 1, 2}, false);
    showAll(w_, "shWirePMRev", {0, 1, 2}, false);
    showAll(w_, "shWirePMFwd", {0, 1, 2}, false);
    showAll(w_, "lbPM", {0, 5, 6, 7, 8}, false);
}

// Visibility and enabled states follow the argument even when no power meter is selected; the
// captions need a selected meter. ShowReverseMeter writes some of the same controls (pctCoupler 1,
// lbPM 7, frCoupler and lbCoupler), so whichever of the two runs later decides how those look.
void InstrumentDisplays::ShowForwardMeter(bool visible) {
    showAll(w_, "pctPM", {3}, visible);
    showAll(w_, "shWirePMFwd", {0, 1, 2}, visible);
    showAll(w_, "pctCoupler", {1}, visible);
    showAll(w_, "lbPM", {7, 5}, visible);
    w_.frame(QStringLiteral("frCoupler"))->setEnabled(visible);
    enableAll(w_, "lbCoupler", {0, 1, 2, 3}, visible);
    w_.textBox(QStringLiteral("tbFwdCoupling"))->setEnabled(visible);
    const model::InstrumentPtr& pm = model::instruments().SelPowerMeter;
    // Without a selected meter the labels keep their earlier captions.
    if (!pm) return;
    // A serial number of "Null" marks a channel that is not there. It blanks the instrument name
    // as well as the number, so no name stands beside an empty channel.
    const bool shown = pm->ForwardSN() != QLatin1String("Null");
    w_.label(QStringLiteral("lbPM"), 5)->setCaption(shown ? pm->ForwardSN() : QString());
    w_.label(QStringLiteral("lbPM"), 7)->setCaption(shown ? pm->InstrName : QString());
}

// Swaps the coupler picture: after ShowForwardMeter(true), a call with true shows pctCoupler 0 in
// place of pctCoupler 1. The instrument name in lbPM 7 is only shown or hidden here; its text
// comes from ShowForwardMeter.
void InstrumentDisplays::ShowReverseMeter(bool visible) {
    showAll(w_, "pctPM", {1}, visible);
    showAll(w_, "shWirePMRev", {0, 1, 2}, visible);
    showAll(w_, "pctCoupler", {0}, visible);
    // Picture 1 goes in both cases, whatever the argument says, so the two coupler pictures are
    // not left on top of each other.
    showAll(w_, "pctCoupler", {1}, false);
    showAll(w_, "lbPM", {7, 6}, visible);
    w_.frame(QStringLiteral("frCoupler"))->setEnabled(visible);
    enableAll(w_, "lbCoupler", {0, 1, 2, 3}, visible);
    w_.textBox(QStringLiteral("tbRevCoupling"))->setEnabled(visible);
    if (const model::InstrumentPtr& pm = model::instruments().SelPowerMeter)
        w_.label(QStringLiteral("lbPM"), 6)->setCaption(channelText(pm->ReverseSN()));
}

// With true, the test method still decides what appears, so the method in the store has to be
// current before the call.
void InstrumentDisplays::ShowMonitorMeter(bool visible) {
    if (!visible) {
        showAll(w_, "pctPM", {2, 0}, false);
        showAll(w_, "shCablePM", {0, 1, 2}, false);
        showAll(w_, "lbPM", {8, 0}, false);
    } else {
        // The monitor meter has two pictures, and each case that shows one hides the other:
        // closed-loop BCI uses pctPM 0, table making uses pctPM 2. Conducted shows neither,
        // although the argument is true.
        switch (store().testMethod()) {
            case model::TestMethod::BciClosedLoop:
                showAll(w_, "pctPM", {0}, true);
                showAll(w_, "pctPM", {2}, false);
                showAll(w_, "shCablePM", {0, 1, 2}, true);
                showAll(w_, "lbPM", {8, 0}, true);
                break;
            case model::TestMethod::MakeTable:
                showAll(w_, "pctPM", {0}, false);
                showAll(w_, "pctPM", {2}, true);
                showAll(w_, "shCablePM", {0, 1, 2}, true);
                showAll(w_, "lbPM", {8, 0}, true);
                break;
            case model::TestMethod::Conducted:
                showAll(w_, "pctPM", {0, 2}, false);
                showAll(w_, "lbPM", {8, 0}, false);
                break;
            // Other methods leave the meter's parts as the previous call set them.
            default: break;
        }
    }
    // The captions are refreshed after hiding too, so they already match the selected meter when
    // the labels are shown again.
    const model::InstrumentPtr& pm = model::instruments().SelPowerMeter;
    if (!pm) return;
    const bool shown = pm->MonitorSN() != QLatin1String("Null");
    w_.label(QStringLiteral("lbPM"), 0)->setCaption(shown ? pm->MonitorSN() : QString());
    w_.label(QStringLiteral("lbPM"), 8)->setCaption(shown ? pm->InstrName : QString());
}

}  // namespace tarvo::automotive
