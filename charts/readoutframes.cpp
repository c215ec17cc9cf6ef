/*
 * Switches the power read-outs through one shared routine, fed by a small table of control names
 * and trace slots. Each public function picks its table row and passes two flags, one for the
 * controls and one for the dot. The two flags can differ only for the monitor, whose dot also
 * depends on the test method in the store.
 */
#include "charts/readoutframes.h"

#include "platform/forms/form.h"
#include "store/store.h"

namespace tarvo::charts {

namespace {

struct Readout {
    const char* frame;
    const char* label;
    const char* makeBox;  // nullptr: none
    int slot;             // trace slot and dot index
};

constexpr Readout kForward{"frFwd", "lbFwdMeas", nullptr, 1};
constexpr Readout kReverse{"frRvs", "lbRevMeas", nullptr, 2};
constexpr Readout kMonitor{"frMonitor", "lbMonitorMeas", "tbMakeMonitor", 3};

void enable(Form& w, const char* name, bool on) {
    // Forward and reverse have no such box, so the null name must be caught before the lookup.
    if (!name) return;
    if (auto* c = w.find(QLatin1String(name))) c->setEnabled(on);
}

void setDot(Form& w, int index, qint32 color) {
    if (auto* dot = w.shape(QStringLiteral("shDotCol"), index)) dot->setFillColor(color);
}

// `coloured`: the dot takes its trace's colour; otherwise it turns grey and the label shows dashes.
void show(Form& w, const Readout& r, const model::DisplaySetting& display, bool enabled, bool coloured) {
    enable(w, r.frame, enabled);
    enable(w, r.label, enabled);
    enable(w, r.makeBox, enabled);
    if (coloured) {
        setDot(w, r.slot, display.TraceStyles[std::size_t(r.slot)].Color);
        // The caption is left alone here, so the last reading stays on display.
        return;
    }
    setDot(w, r.slot, kUnusedDotColor);
    if (auto* label = w.find(QLatin1String(r.label))) label->setCaption(kNoReading);
}

}  // namespace

void ShowForwardFrame(Form& window, const model::DisplaySetting& display, bool enabled) {
    show(window, kForward, display, enabled, enabled);
}

void ShowReverseFrame(Form& window, const model::DisplaySetting& display, bool enabled) {
    show(window, kReverse, display, enabled, enabled);
}

void ShowMonitorFrame(Form& window, const model::DisplaySetting& display, bool enabled) {
    // In a conducted run the monitor controls can be enabled while the dot is grey and the label
    // shows dashes.
    show(window, kMonitor, display, enabled, enabled && store().testMethod() != model::TestMethod::Conducted);
}

}  // namespace tarvo::charts
