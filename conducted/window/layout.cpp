// Resize rules, tab strips, the three work panels and the clicks on the set-up drawing.
#include "conducted/run/conductedrun.h"
#include "conducted/window/condchart.h"
#include "conducted/window/parts.h"
#include "conducted/window/wirixmainui.h"
#include "store/store.h"
#include "windows/drawingtabs.h"
#include "windows/resize.h"

namespace tarvo::conducted {

namespace {

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid. The grid numbers are the instrument kinds that have a grid here.
const windows::MainResizeRules& resizeRules() {
    static const windows::MainResizeRules rules{
        .maximizedCaption = QStringLiteral("Conducted"),
        .normalCaption = QStringLiteral("Tarvo Fendra - Conducted"),
        .resizedGrids = {0, 1, 3, 4},
    };
    return rules;
}

// Which component tab a click on the drawing brings up.
constexpr windows::DrawingClick kDrawingClicks[] = {
    {"pctGenerator", 0}, {"lbGenName", 0}, {"pctPM", 1},    {"lbPM", 1},         {"pctDevice", 2},
    {"lbDevName", 2},    {"lbDevice", 2},  {"lbCPName", 3}, {"pctCurrProbe", 3}, {"pctAdapter", 4},
};

}  // namespace

// The tab handlers ignore the event's arguments and ask the strip for its current tab, so they act
// on the tab that is now in front.
Panels::Panels(WirixMainUi& w) : w_(w) {
    w.onResize([this] { resize(); });
    w.onTabClick("SSTMain", [this](int, int) { mainTabChanged(w_.tabStrip("SSTMain")->tab()); });
    w.onTabClick("SSTConfig", [this](int, int) { configTabChanged(w_.tabStrip("SSTConfig")->tab()); });
    w.onTabClick("SSTComp", [this](int, int) { componentTabChanged(w_.tabStrip("SSTComp")->tab()); });
    windows::attachBreakPointsTab(w, [this] { w_.ShowBreakPoints(); });
    windows::attachDrawingClicks(w, kDrawingClicks);
}

// Sets all three panels in one call, so a caller cannot leave an earlier one showing over the new
// one. A panel that does not exist is skipped.
void Panels::show(bool components, bool setupTable, bool graph) {
    if (auto* c = w_.find("pctComponents")) c->setVisible(components);
    if (auto* c = w_.find("pctSetupTable")) c->setVisible(setupTable);
    if (auto* c = w_.find("pctGraph")) c->setVisible(graph);
}

void Panels::resize() {
    // Any outcome other than Placed leaves the grids and the chart untouched.
    if (windows::applyMainResize(w_, resizeRules(), store().FormWidthCorrection) != windows::ResizeOutcome::Placed)
        return;
    // The loaded sweep is replayed last, once the frequency axis and the limit have been drawn for
    // the new size.
    w_.SetPosGridsTable(w_.state().GridLayoutMode);
    w_.chart().ChangeFrequency();
    w_.chart().SetLimitOnGraph();
    w_.chart().replayLoadedSweep();
}

void Panels::mainTabChanged(int tab) {
    GlobalStore& g = store();
    if (tab == 1) {
        // While a table is being made, its options and frames stay as they are. Otherwise both
        // options are cleared and frame 2 takes the place of frames 0 and 1.
        if (!isSet(g.MakingTable)) {
            for (int i : {0, 1})
                if (auto* opt = w_.option("optTable", i)) opt->setValue(false);
            for (int i : {0, 1})
                if (auto* frame = w_.frame("frSetupTable", i)) frame->setVisible(false);
            if (auto* frame = w_.frame("frSetupTable", 2)) frame->setVisible(true);
        }
        show(false, false, true);
        if (auto* config = w_.tabStrip("SSTConfig")) config->setTab(2);
        if (auto* settings = w_.tabStrip("SSTSettings")) settings->setTab(0);
        // The test method follows the coupling option that is set: entry 0 gives Conducted, entry
        // 1 ConductedProbe. With neither set, the method in the store is passed on unchanged.
        if (w_.option("optCond", 0) && w_.option("optCond", 0)->value())
            g.setTestMethod(model::TestMethod::Conducted);
        else if (w_.option("optCond", 1) && w_.option("optCond", 1)->value())
            g.setTestMethod(model::TestMethod::ConductedProbe);
        w_.SetTestType(g.TestMethod);
        if (auto* monitor = w_.label("lbMonitorMeas")) monitor->setBackColor(0xFFFFFF);
    } else if (tab == 0 && !w_.run().state().CondTestRunning) {
        // Reached only when no test is running. During a run, tab 0 changes neither the method nor
        // the panels, and just the chart call at the end is made.
        g.setTestMethod(model::TestMethod::MakeTable);
        w_.SetTestType(4);
        show(true, false, false);
    }
    w_.chart().ChangeFrequency();
}

void Panels::configTabChanged(int tab) {
    if (tab == 0 || tab == 1) {
        show(true, false, false);
        if (w_.option("optTable", 1) && w_.option("optTable", 1)->value()) w_.diagrams().DrawSetupCoupling();
    } else if (tab == 2) {
        show(false, false, true);
        auto* settings = w_.tabStrip("SSTSettings");
        // The tab is recognised by its caption, so the check does not depend on its position in
        // the strip.
        if (settings && settings->tabCaption(settings->tab()) == QLatin1String("Break points")) w_.ShowBreakPoints();
    }
}

void Panels::componentTabChanged(int tab) {
    // Tabs and kinds part after the second entry: tab 2 is kind 3 and tab 3 is kind 4, as kind 2
    // has no grid. The range check below also keeps the index inside these four entries.
    static constexpr int kKindOfTab[] = {0, 1, 3, 4};
    if (tab < 0 || tab > 3) return;  // "Others" keeps the grid choice
    store().GridInstrKind = kKindOfTab[tab];
    // The noted instrument may belong to the grid just left. Once it is cleared, Modify reports
    // that none is selected until a row is clicked.
    store().GridInstrument.reset();
}

}  // namespace tarvo::conducted
