// The chosen instruments on the set-up drawing: the names of the generator, device and current probe,
// the power meter's channels with their serial numbers and the directional coupler; a click on a part
// of the drawing brings the grid of that instrument kind to the front.
#include "automotive/vurizormainui.h"
#include "model/instruments.h"
#include "store/store.h"

namespace tarvo::automotive {

namespace {

// An index for which the window has no control is skipped, so a list may name more parts than
// exist.
void showAll(Form& w, const char* name, std::initializer_list<int> indices, bool on) {
    for (int i : indices)
        if (auto* c = w.find(QLatin1String(name), i)) c->setVisible(on);
}

void enableAll(Form& w, const char* name, std::initializer_list<int> indices, bool on) {
    for (int i : indices)
        if (auto* c = w.find(QLatin1String(name), i)) c->setEnabled(on);
}

// The serial number of a channel as the drawing shows it ("Null" shows nothing).
QString channelText(const QString& serial) { return serial == QLatin1String("Null") ? QString() : serial; }

}  // namespace

// Wires the drawing once, from the window's constructor, after the controls have been built. The
// click handlers ignore the index they receive, so each element of a control array such as pctPM
// leads to the same page.
void VurizorMainUi::attachDisplays() {
    struct Pick {
        const char* control;
        int page;
    };
    // Each part of the drawing leads to the grid of its kind on the Components tab.
    const Pick picks[] = {{"pctGenerator", 0}, {"lbGenName", 0}, {"pctPM", 1},    {"lbPM", 1},
                          {"pctDevice", 3},    {"lbDevName", 3}, {"lbDevice", 3}, {"lbCPName", 4},
                          {"pctCurrProbe", 4}, {"pctAdapter", 5}};
    for (const Pick& p : picks) {
        // The page is copied into the handler because the table of picks is gone by the time a
        // click arrives.
        const int page = p.page;
        onClick(QLatin1String(p.control), [this, page](int) {
            tabStrip(QStringLiteral("SSTConfig"))->setTab(1);
            tabStrip(QStringLiteral("SSTComp"))->setTab(page);
        });
    }
    for (const char* name : {"ShowGenerator", "ShowDevice", "ShowCurrentProbe"}) {
        const QString method = QLatin1String(name);
        // One handler serves the three names and picks the method by the name it captured. A call
        // without an argument passes an empty text, which clears the caption.
        registerMethod(method, [this, method](const QVariantList& args) {
            const QString text = args.value(0).toString();
            if (method == QLatin1String("ShowGenerator"))
                ShowGenerator(text);
            else if (method == QLatin1String("ShowDevice"))
                ShowDevice(text);
            else
                ShowCurrentProbe(text);
            return QVariant();
        });
    }
}

void VurizorMainUi::ShowGenerator(const QString& name) { label(QStringLiteral("lbGenName"))->setCaption(name); }
void VurizorMainUi::ShowDevice(const QString& name) { label(QStringLiteral("lbDevName"))->setCaption(name); }
void VurizorMainUi::ShowCurrentProbe(const QString& name) { label(QStringLiteral("lbCPName"))->setCaption(name); }

// Changes visibility only: captions and the enabled state of the coupling entries stay as the last
// Show call left them.
void VurizorMainUi::HidePowerMeters() {
    showAll(*this, "pctPM", {0, 1, 2, 3}, false);
    showAll(*this, "pctCoupler", {0}, false);
    showAll(*this, "shCablePM", {0, 1, 2}, false);
    showAll(*this, "shWirePMRev", {0, 1, 2}, false);
    showAll(*this, "shWirePMFwd", {0, 1, 2}, false);
    showAll(*this, "lbPM", {0, 5, 6, 7, 8}, false);
}

// The coupler frame, its labels and lbPM 7 are shared with ShowReverseMeter, so when both are
// called the later call decides their state. The captions are written even when the parts are
// being hidden.
void VurizorMainUi::ShowForwardMeter(bool visible) {
    showAll(*this, "pctPM", {3}, visible);
    showAll(*this, "shWirePMFwd", {0, 1, 2}, visible);
    showAll(*this, "pctCoupler", {1}, visible);
    showAll(*this, "lbPM", {7, 5}, visible);
    frame(QStringLiteral("frCoupler"))->setEnabled(visible);
    enableAll(*this, "lbCoupler", {0, 1, 2, 3}, visible);
    textBox(QStringLiteral("tbFwdCoupling"))->setEnabled(visible);
    // Without a selected meter the captions keep their old text; visibility and enabling have
    // already been set by then.
    const model::InstrumentPtr& pm = model::instruments().SelPowerMeter;
    if (!pm) return;
    // A channel with the serial number "Null" blanks the meter's name as well as the number, so no
    // name stands beside an unused channel.
    const bool shown = pm->ForwardSN() != QLatin1String("Null");
    label(QStringLiteral("lbPM"), 5)->setCaption(shown ? pm->ForwardSN() : QString());
    label(QStringLiteral("lbPM"), 7)->setCaption(shown ? pm->InstrName : QString());
}

// Draws the coupler with picture 0 and hides picture 1, whichever way visible is set. Called after
// ShowForwardMeter(true), it therefore swaps the forward-only coupler for its own. The meter's
// name in lbPM 7 is not written here; that text comes from ShowForwardMeter.
void VurizorMainUi::ShowReverseMeter(bool visible) {
    showAll(*this, "pctPM", {1}, visible);
    showAll(*this, "shWirePMRev", {0, 1, 2}, visible);
    showAll(*this, "pctCoupler", {0}, visible);
    showAll(*this, "pctCoupler", {1}, false);
    showAll(*this, "lbPM", {7, 6}, visible);
    frame(QStringLiteral("frCoupler"))->setEnabled(visible);
    enableAll(*this, "lbCoupler", {0, 1, 2, 3}, visible);
    textBox(QStringLiteral("tbRevCoupling"))->setEnabled(visible);
    if (const model::InstrumentPtr& pm = model::instruments().SelPowerMeter)
        label(QStringLiteral("lbPM"), 6)->setCaption(channelText(pm->ReverseSN()));
}

void VurizorMainUi::ShowMonitorMeter(bool visible) {
    if (!visible) {
        showAll(*this, "pctPM", {2, 0}, false);
        showAll(*this, "shCablePM", {0, 1, 2}, false);
        showAll(*this, "lbPM", {8, 0}, false);
    } else {
        // The monitor channel has two places on the drawing: picture 0 for method 3 and picture 2
        // for method 4, with the other one hidden. Method 0 hides both pictures and their labels
        // although visible is true, and the remaining methods leave the parts as they are.
        switch (store().TestMethod) {
            case 3:
                showAll(*this, "pctPM", {0}, true);
                showAll(*this, "pctPM", {2}, false);
                showAll(*this, "shCablePM", {0, 1, 2}, true);
                showAll(*this, "lbPM", {8, 0}, true);
                break;
            case 4:
                showAll(*this, "pctPM", {0}, false);
                showAll(*this, "pctPM", {2}, true);
                showAll(*this, "shCablePM", {0, 1, 2}, true);
                showAll(*this, "lbPM", {8, 0}, true);
                break;
            case 0:
                showAll(*this, "pctPM", {0, 2}, false);
                showAll(*this, "lbPM", {8, 0}, false);
                break;
            default: break;
        }
    }
    // The captions follow the selected meter whatever was shown or hidden above; "Null" clears
    // both the serial number and the name.
    const model::InstrumentPtr& pm = model::instruments().SelPowerMeter;
    if (!pm) return;
    const bool shown = pm->MonitorSN() != QLatin1String("Null");
    label(QStringLiteral("lbPM"), 0)->setCaption(shown ? pm->MonitorSN() : QString());
    label(QStringLiteral("lbPM"), 8)->setCaption(shown ? pm->InstrName : QString());
}

}  // namespace tarvo::automotive
