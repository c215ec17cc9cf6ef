// The automotive window's layout: the display area (set-up drawing, chart or level-table area), the
// configuration tab strip below it and the main tab strip along the right edge follow the window's size;
// the two table frames are arranged by mode; the View menu and the four tab strips switch what is shown.
#include "automotive/panel.h"
#include "automotive/vurizormainui.h"
#include "charts/windowchart.h"
#include "platform/forms/units.h"
#include "store/store.h"

#include <QMdiSubWindow>

#include <cmath>

namespace tarvo::automotive {

namespace {

// Below this size the window keeps every control where it is.
constexpr double kLayoutMinWidth = 14190;
constexpr double kLayoutMinHeight = 9615;
// In twips, like the other sizes here. SetPosGridsTable uses it both to size the frames and to
// work out their left edges, so the two stay in step.
constexpr double kTableFrameWidth = 3225;

}  // namespace

// SSTConfig reports both clicks and focus, and the flag passed to SSTConfigClick tells them apart
// because the two do different work.
void VurizorMainUi::attachLayout() {
    onResize([this] { Form_Resize(); });
    onTabClick(QStringLiteral("SSTMain"), [this](int, int) { SSTMainClick(); });
    onTabClick(QStringLiteral("SSTConfig"), [this](int, int) { SSTConfigClick(false); });
    on(QStringLiteral("SSTConfig"), Event::GotFocus, [this](EventArgs&) { SSTConfigClick(true); });
    onClick(QStringLiteral("mnuView"), [this](int index) { ShowView(index); });
    onTabClick(QStringLiteral("SSTComp"), [this](int, int) { SSTCompClick(); });
    onTabClick(QStringLiteral("SSTSettings"), [this](int, int) { SSTSettingsClick(); });
    // SetPosGridsTable and ShowView can also be called by name; a missing argument counts as 0.
    registerMethod(QStringLiteral("SetPosGridsTable"), [this](const QVariantList& args) {
        SetPosGridsTable(args.value(0).toInt());
        return QVariant();
    });
    registerMethod(QStringLiteral("ShowView"), [this](const QVariantList& args) {
        ShowView(args.value(0).toInt());
        return QVariant();
    });
}

void VurizorMainUi::Form_Resize() {
    // The window's state and outer size: those of its frame when it sits in the launcher.
    const auto* outer = qobject_cast<QMdiSubWindow*>(parentWidget());
    const bool minimised = outer ? outer->isMinimized() : isMinimized();
    const bool maximised = outer ? outer->isMaximized() : isMaximized();
    // Leaves before anything is measured, so a minimised window keeps the layout and caption it
    // had.
    if (minimised) return;
    setCaption(maximised ? QStringLiteral("Automotive") : QStringLiteral("Tarvo Fendra - Automotive"));
    const double W = outer ? pixelsToTwips(outer->width()) : widthTwips();
    const double H = outer ? pixelsToTwips(outer->height()) : heightTwips();
    // Width and height must both reach the minimum; otherwise no control moves, though the caption
    // above has already been set.
    if (W < kLayoutMinWidth || H < kLayoutMinHeight) return;

    GlobalStore& g = store();
    const double C = g.FormWidthCorrection;
    auto* main = tabStrip(QStringLiteral("SSTMain"));
    auto* config = tabStrip(QStringLiteral("SSTConfig"));
    // With W 15000, a main strip 4000 wide and C 0, the strip starts at 10900 and ends 100 short
    // of W. The configuration strip below then gets a width of 10870.
    main->setLeft(W - (main->width() + C + 100));
    main->setHeight(H - 500);
    config->setWidth(W - (main->width() + C + 130));
    // Its bottom edge falls at H - 500, level with the main strip: H 10000 and a strip height of
    // 3000 give top 6500 and bottom 9500.
    config->setTop(H - (config->height() + 500));
    tabStrip(QStringLiteral("SSTSettings"))->setWidth(config->width());
    auto* comp = tabStrip(QStringLiteral("SSTComp"));
    comp->setWidth(config->width());
    for (forms::Control* grid : array(QStringLiteral("GridComps"))) grid->setWidth(comp->width() - 180);

    auto* components = canvas(QStringLiteral("pctComponents"));
    components->setWidth(W - (main->width() + C + 150));
    components->setHeight(H - (config->height() + 550));
    auto* drawing = frame(QStringLiteral("frComponents"));
    // Centred in the canvas, so the canvas must have its new size first.
    drawing->setLeft(components->width() / 2 - drawing->width() / 2);
    drawing->setTop(components->height() / 2 - drawing->height() / 2);
    canvas(QStringLiteral("pctCover"))->move(1, 1, drawing->width() - 1, drawing->height() - 1);
    auto* tableArea = canvas(QStringLiteral("pctSetupTable"));
    tableArea->setWidth(components->width());
    tableArea->setHeight(components->height());
    // Arranges the tables again in the mode last asked for. It reads the size of pctSetupTable, so
    // it has to follow the two lines that set it.
    SetPosGridsTable(tableLayoutMode_);

    // The chart's size goes into the shared store as whole numbers, and the canvas is then sized
    // from those same values so that the two agree.
    g.ChartWidth = qint32(std::nearbyint(W - (main->width() + 150)));
    g.ChartHeight = qint32(std::nearbyint(H - (config->height() + 550)));
    auto* graph = canvas(QStringLiteral("pctGraph"));
    graph->setWidth(g.ChartWidth);
    graph->setHeight(g.ChartHeight);
    // Redrawing comes after the store and the canvas have the new size, and the loaded sweep is
    // replayed last, on top of the fresh chart.
    if (auto* chart = charts::WindowChart::of(*this)) {
        chart->redrawChart();
        chart->replayLoadedSweep();
    }
}

void VurizorMainUi::SetPosGridsTable(int mode) {
    // The mode is remembered for the next resize. A value outside 0 to 2 is remembered too, but
    // leaves the frames as they are.
    tableLayoutMode_ = mode;
    if (mode < 0 || mode > 2) return;
    const auto* area = canvas(QStringLiteral("pctSetupTable"));
    const double width = area->width();
    const double height = area->height();
    auto* measures = frame(QStringLiteral("frTable"), 0);
    auto* result = frame(QStringLiteral("frTable"), 1);
    auto place = [&](forms::Frame* f, int gridIndex, double left) {
        f->setVisible(true);
        f->move(left, 0, kTableFrameWidth, height - 120);
        grid(QStringLiteral("gridMakeTable"), gridIndex)->setHeight(height - 600);
    };
    // For an area 9765 wide the centred left edge is 4882.5 - 1612.5 = 3270. Mode 2 puts the
    // measures at 60 and the result at 9765 - 3225 - 100 = 6440, which leaves 100 free on the
    // right.
    const double centred = width / 2 - kTableFrameWidth / 2;
    switch (mode) {
        case 0:
            measures->setVisible(false);
            place(result, 1, centred);
            break;
        case 1:
            place(measures, 0, centred);
            result->setVisible(false);
            break;
        case 2:
            place(measures, 0, 60);
            place(result, 1, width - kTableFrameWidth - 100);
            break;
    }
}

void VurizorMainUi::ShowView(int index) {
    if (auto* chart = charts::WindowChart::of(*this)) chart->ShowView(index);
}

void VurizorMainUi::SSTMainClick() {
    GlobalStore& g = store();
    // While a table is being made, a click on the main strip changes none of the views or options
    // below.
    if (isSet(g.MakingTable)) return;
    const int tab = tabStrip(QStringLiteral("SSTMain"))->tab();
    if (tab == 0) {
        ShowView(1);
        return;
    }
    if (tab != 1) return;
    // Both table options are cleared before the configuration tab is switched, because
    // SSTConfigClick reads optTable 1 to decide whether to draw a set-up table.
    option(QStringLiteral("optTable"), 0)->setValue(false);
    option(QStringLiteral("optTable"), 1)->setValue(false);
    frame(QStringLiteral("frSetupTable"), 0)->setVisible(false);
    frame(QStringLiteral("frSetupTable"), 1)->setVisible(false);
    frame(QStringLiteral("frSetupTable"), 2)->setVisible(true);
    ShowView(0);
    tabStrip(QStringLiteral("SSTConfig"))->setTab(2);
    tabStrip(QStringLiteral("SSTSettings"))->setTab(0);
    // Options 2 and 3 count only under method option 0, and option 5 only under 1. If no pair
    // matches, the test type stays as it was.
    const bool iso4 = g.AutoDisplay.MethodOption == 0;
    if (option(QStringLiteral("optVurizor"), 2)->value() && iso4)
        SetTestType(2);
    else if (option(QStringLiteral("optVurizor"), 3)->value() && iso4)
        SetTestType(3);
    else if (option(QStringLiteral("optVurizor"), 5)->value() && g.AutoDisplay.MethodOption == 1)
        SetTestType(5);
    label(QStringLiteral("lbMonitorMeas"))->setBackColor(RGB(255, 255, 255));
}

// Tab 2 shows the chart and every other tab the set-up drawing. A click and a focus change share
// that switch but differ in what they refresh afterwards.
void VurizorMainUi::SSTConfigClick(bool byFocus) {
    const int tab = tabStrip(QStringLiteral("SSTConfig"))->tab();
    if (tab == 2) {
        canvas(QStringLiteral("pctSetupTable"))->setVisible(false);
        canvas(QStringLiteral("pctComponents"))->setVisible(false);
        canvas(QStringLiteral("pctGraph"))->setVisible(true);
        if (byFocus) {
            // On focus the axes are redrawn only while the button still offers a start, judged by
            // its caption in any case. A new wording of that caption must keep "START" in it.
            if (button(QStringLiteral("cmdExec"))->caption().toUpper().contains(QLatin1String("START"))) {
                SetGraphYScale();
                ChangeFrequency();
            }
        } else if (tabStrip(QStringLiteral("SSTSettings"))
                       ->tabCaption(tabStrip(QStringLiteral("SSTSettings"))->tab()) == QLatin1String("Break points")) {
            ShowBreakPoints(*this);
        }
        return;
    }
    canvas(QStringLiteral("pctSetupTable"))->setVisible(false);
    canvas(QStringLiteral("pctComponents"))->setVisible(true);
    canvas(QStringLiteral("pctGraph"))->setVisible(false);
    // With the second table option set, methods 4 and 6 draw their set-up table and other methods
    // draw nothing; the chart axes are refreshed only when the option is off.
    if (option(QStringLiteral("optTable"), 1)->value()) {
        const int method = store().TestMethod;
        if (method == 4)
            DrawSetupBciTable();
        else if (method == 6)
            DrawSetupStripLineTable();
    } else {
        SetGraphYScale();
        ChangeFrequency();
    }
    // Attenuators are applied on a click on tab 1, not each time the strip gains focus.
    if (tab == 1 && !byFocus) ApplyAttenuators();
}

void VurizorMainUi::SSTCompClick() {
    const int tab = tabStrip(QStringLiteral("SSTComp"))->tab();
    // Only pages 0 to 4 stand for a grid kind; page 5, which the adapter on the drawing opens,
    // leaves the current kind and choice alone.
    if (tab < 0 || tab > 4) return;
    GlobalStore& g = store();
    g.GridInstrKind = tab;
    // The chosen instrument belongs to the page just left, so it is dropped together with the old
    // kind.
    g.GridInstrument.reset();
}

void VurizorMainUi::SSTSettingsClick() {
    auto* settings = tabStrip(QStringLiteral("SSTSettings"));
    // The page is recognised by its caption, not its index, so renaming the tab means changing
    // this text and the one in SSTConfigClick.
    if (settings->tabCaption(settings->tab()) == QLatin1String("Break points")) ShowBreakPoints(*this);
}

}  // namespace tarvo::automotive
