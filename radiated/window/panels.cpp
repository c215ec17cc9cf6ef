// Resize rules, the three work panels, the tab strips and the clicks on the set-up drawing.
#include "charts/windowchart.h"
#include "radiated/window/aerixmainui.h"
#include "radiated/window/parts.h"
#include "store/store.h"
#include "windows/drawingtabs.h"
#include "windows/resize.h"

namespace tarvo::radiated {

namespace {

// Built at the first call and kept for the rest of the program, so the returned reference stays
// valid.
const windows::MainResizeRules& resizeRules() {
    static const windows::MainResizeRules rules{
        .maximizedCaption = QStringLiteral("Radiated"),
        .normalCaption = QStringLiteral("Tarvo Fendra - Radiated"),
        .resizedGrids = {0, 1, 2},
    };
    return rules;
}

constexpr int kMeasureTab = 1;
constexpr int kSetupTableTab = 0;
// Used both as a value of RadPositionsOption and as an index of the optRad options, so the two
// numberings must stay the same.
constexpr int kOnePointOption = 4;

// Which component tab a click on the drawing brings up.
constexpr windows::DrawingClick kDrawingClicks[] = {
    {"pctGenerator", 0},     {"lbGenName", 0},     {"Label10", 0},
    {"pctPMForward", 1},     {"pctPMReverse", 1},  {"lbPMFwd", 1},
    {"lbPMRev", 1},          {"lbHPM", 1},         {"lbPM", 1},
    {"pctFieldMeter", 2},    {"pctHx750", 2},      {"pctLzc", 2},
    {"lbFieldMeterName", 2}, {"lbHx750", 2},       {"lbLzc", 2},
    {"pctAmplifer", 3},      {"pctCoupler", 3},    {"pctCouplerDual", 3},
    {"lbAmpliGain", 3},      {"Label5", 3},        {"Label7", 3},
    {"Label11", 3},          {"lbFwdCoupling", 3}, {"lbRevCoupling", 3},
};

bool chosen(AerixMainUi& w, const char* option, int index = -1) {
    auto* o = w.option(QLatin1String(option), index);
    return o && o->value();
}

}  // namespace

Panels::Panels(AerixMainUi& w) : w_(w) {
    w.onResize([this] { resize(); });
    w.onTabClick("SSTMain", [this](int, int) { mainTabChanged(); });
    // Focus runs the same handler as a tab click, so returning to the strip brings its panel back
    // even when the tab did not change.
    w.onGotFocus("SSTMain", [this](int) { mainTabChanged(); });
    w.onTabClick("SSTConfig", [this](int, int) { configTabChanged(w_.tabStrip("SSTConfig")->tab()); });
    w.onTabClick("SSTComp", [this](int, int) { componentTabChanged(w_.tabStrip("SSTComp")->tab()); });
    windows::attachBreakPointsTab(w, [this] { w_.ShowBreakPoints(); });
    windows::attachDrawingClicks(w, kDrawingClicks);
}

// Shows one of the three panels and hides the other two: 1 shows pctGraph and hides pctComponents
// and pctSetupTable. A number outside 0 to 2 leaves them as they are.
void Panels::ShowMainPanel(int panel) {
    if (panel < 0 || panel > 2) return;
    if (auto* c = w_.find("pctComponents")) c->setVisible(panel == 0);
    if (auto* c = w_.find("pctGraph")) c->setVisible(panel == 1);
    if (auto* c = w_.find("pctSetupTable")) c->setVisible(panel == 2);
}

void Panels::resize() {
    if (windows::applyMainResize(w_, resizeRules(), store().FormWidthCorrection) != windows::ResizeOutcome::Placed)
        return;
    // Reached only when the resize rules report the window as placed. The chart is redone before
    // the loaded sweep is replayed, so the sweep goes onto the chart in its new size.
    w_.SetPosGridsTable(w_.state().GridLayoutMode);
    if (auto* chart = charts::WindowChart::of(w_)) {
        chart->ChangeFrequency();
        chart->replayLoadedSweep();
    }
}

void Panels::mainTabChanged() {
    // The strip's own tab changes below run this handler again; they are made here, so the
    // handler runs once per change.
    RadWindowState& st = w_.state();
    if (st.inMainTabChange) return;
    // Cleared only in the last line of the method. A return added in between would leave it set,
    // and the strip would no longer react.
    st.inMainTabChange = true;
    auto* main = w_.tabStrip("SSTMain");
    // a calibration run keeps the table tab in front
    if (isSet(store().MakingTable) && main) main->setTab(kSetupTableTab);
    // Without the strip the method acts as if the measuring tab were in front.
    int tab = main ? main->tab() : kMeasureTab;
    // With option 4 and no calibration running, a click on tab 0 ends on tab 1 with the graph
    // shown. During a calibration the table tab is allowed even for one position.
    if (tab == kSetupTableTab && st.RadPositionsOption == kOnePointOption && !isSet(store().MakingTable)) {
        // one calibration position: there is no table to set up
        if (main) main->setTab(kMeasureTab);
        tab = kMeasureTab;
    }
    if (tab == kMeasureTab) {
        ShowMainPanel(1);
        // Tab 2 is the one for which configTabChanged does not call ShowMainPanel, so the graph
        // stays in front; tabs 0 and 1 could bring the drawing back over it.
        if (auto* config = w_.tabStrip("SSTConfig")) config->setTab(2);
    } else if (tab == kSetupTableTab) {
        // The first option shows the table and the second the graph. With neither set, the drawing
        // appears with frame 2 in place of frames 0 and 1.
        if (chosen(w_, "optTable", 0)) {
            ShowMainPanel(2);
        } else if (chosen(w_, "optTable", 1)) {
            ShowMainPanel(1);
        } else {
            for (int i : {0, 1})
                if (auto* f = w_.frame("frSetupTable", i)) f->setVisible(false);
            if (auto* f = w_.frame("frSetupTable", 2)) f->setVisible(true);
            ShowMainPanel(0);
            if (auto* config = w_.tabStrip("SSTConfig")) config->setTab(1);
        }
        for (int i : {0, 1, 2})
            if (auto* f = w_.frame("frSetupTable", i)) f->move(90, 1005);
    }
    st.inMainTabChange = false;
}

void Panels::configTabChanged(int tab) {
    GlobalStore& g = store();
    if (tab == 0) {
        auto* main = w_.tabStrip("SSTMain");
        // On the table tab the panel was picked by mainTabChanged and must not be replaced by the
        // drawing.
        if (!main || main->tab() != kMeasureTab) return;
        ShowMainPanel(0);
        if (chosen(w_, "opt801Main") && chosen(w_, "optRad", kOnePointOption)) {
            // Starts this preset with the field meter, so the next click on the drawing, handled
            // by InstrumentGrids::meterSwitch, goes to the power meter.
            g.RadSettings.MeterKind = 0;
            const model::InstrumentPtr& meter = model::instruments().SelPowerMeter;
            w_.ShowForwardPM(meter && meter->ForwardOK());
            w_.ShowReversePM(meter && meter->ReverseOK());
        }
    } else if (tab == 1) {
        ShowMainPanel(0);
        // Refilled at each opening, so the grids show the instrument list as it is now.
        w_.initComponentsGrid();
    } else if (tab == 2) {
        auto* settings = w_.tabStrip("SSTSettings");
        // The tab is recognised by its caption, not its number, so a changed caption must be
        // changed here too.
        if (settings && settings->tabCaption(settings->tab()) == QLatin1String("Break points")) w_.ShowBreakPoints();
    }
}

void Panels::componentTabChanged(int tab) {
    if (tab < 0 || tab > 2) return;  // "Others" keeps the grid choice
    store().GridInstrKind = tab;
    // Drops the instrument noted in the former grid, so the pop-up menu has nothing to act on
    // until a row of the new one is clicked.
    store().GridInstrument.reset();
}

}  // namespace tarvo::radiated
