// The automotive window's layout: the display area (set-up drawing, chart or level-table area), the
// configuration tab strip below it and the main tab strip along the right edge follow the window's size;
// the two table frames are arranged by mode; the View menu and the four tab strips switch what is shown.
#include "automotive/panel/autopanel.h"
#include "automotive/window/parts.h"
#include "automotive/window/vurizormainui.h"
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
// In twips, like the sizes it is combined with. Both table frames use it, and the centring and
// right-alignment sums in SetPosGridsTable depend on it.
constexpr double kTableFrameWidth = 3225;

}  // namespace

WindowLayout::WindowLayout(VurizorMainUi& w) : w_(w) {
    w_.onResize([this] { Form_Resize(); });
    w_.onTabClick(QStringLiteral("SSTMain"), [this](int, int) { SSTMainClick(); });
    // A click and a focus change on the same strip run the same method, and the flag tells them
    // apart because they refresh different things.
    w_.onTabClick(QStringLiteral("SSTConfig"), [this](int, int) { SSTConfigClick(false); });
    w_.on(QStringLiteral("SSTConfig"), Event::GotFocus, [this](EventArgs&) { SSTConfigClick(true); });
    w_.onClick(QStringLiteral("mnuView"), [this](int index) { ShowView(index); });
    w_.onTabClick(QStringLiteral("SSTComp"), [this](int, int) { SSTCompClick(); });
    w_.onTabClick(QStringLiteral("SSTSettings"), [this](int, int) { SSTSettingsClick(); });
}

// The main and configuration strips are placed first, since the areas that follow are measured
// from their sizes. Inside the launcher the frame's pixel size is converted to twips, so both
// cases calculate in one unit.
void WindowLayout::Form_Resize() {
    // The window's state and outer size: those of its frame when it sits in the launcher.
    const auto* outer = qobject_cast<QMdiSubWindow*>(w_.parentWidget());
    const bool minimised = outer ? outer->isMinimized() : w_.isMinimized();
    const bool maximised = outer ? outer->isMaximized() : w_.isMaximized();
    // Leaving here keeps the caption and the layout of the last normal size, as a minimised window
    // gives no useful measurements.
    if (minimised) return;
    w_.setCaption(maximised ? QStringLiteral("Automotive") : QStringLiteral("Tarvo Fendra - Automotive"));
    const double W = outer ? pixelsToTwips(outer->width()) : w_.widthTwips();
    const double H = outer ? pixelsToTwips(outer->height()) : w_.heightTwips();
    // One side that is too small stops the whole layout: 15000 by 9000 changes nothing, because
    // 9000 is below 9615. The caption has been updated by then.
    if (W < kLayoutMinWidth || H < kLayoutMinHeight) return;

    GlobalStore& g = store();
    const double C = g.FormWidthCorrection;
    auto* main = w_.tabStrip(QStringLiteral("SSTMain"));
    auto* config = w_.tabStrip(QStringLiteral("SSTConfig"));
    // With W 15000, a main strip 3000 wide and C 0, the strip starts at 11900, the configuration
    // strip becomes 11870 wide, the component area 11850 and the component grids 11690.
    main->setLeft(W - (main->width() + C + 100));
    main->setHeight(H - 500);
    config->setWidth(W - (main->width() + C + 130));
    // The strip keeps its height and moves with the bottom edge. With H 10000 and a height of 3000
    // its top is 6500, and the areas above it become 6450 high.
    config->setTop(H - (config->height() + 500));
    w_.tabStrip(QStringLiteral("SSTSettings"))->setWidth(config->width());
    auto* comp = w_.tabStrip(QStringLiteral("SSTComp"));
    comp->setWidth(config->width());
    for (forms::Control* grid : w_.array(QStringLiteral("GridComps"))) grid->setWidth(comp->width() - 180);

    auto* components = w_.canvas(QStringLiteral("pctComponents"));
    components->setWidth(W - (main->width() + C + 150));
    components->setHeight(H - (config->height() + 550));
    auto* drawing = w_.frame(QStringLiteral("frComponents"));
    // The drawing keeps its size and is only centred. A drawing 9600 wide in an area of 11850
    // starts at 5925 - 4800 = 1125.
    drawing->setLeft(components->width() / 2 - drawing->width() / 2);
    drawing->setTop(components->height() / 2 - drawing->height() / 2);
    // The cover follows the drawing's size: with the 9600 by 5700 frame from Form_Load it becomes
    // 9599 by 5699.
    w_.canvas(QStringLiteral("pctCover"))->move(1, 1, drawing->width() - 1, drawing->height() - 1);
    auto* tableArea = w_.canvas(QStringLiteral("pctSetupTable"));
    tableArea->setWidth(components->width());
    tableArea->setHeight(components->height());
    // Has to come after the table area is resized, because the frames are placed from that area's
    // new width and height.
    SetPosGridsTable(w_.state().tableLayoutMode);

    // The chart size goes into the store as whole numbers. Under the default rounding mode halves
    // go to the even neighbour, so 8764.5 becomes 8764. FormWidthCorrection is not part of this
    // width.
    g.ChartWidth = qint32(std::nearbyint(W - (main->width() + 150)));
    g.ChartHeight = qint32(std::nearbyint(H - (config->height() + 550)));
    auto* graph = w_.canvas(QStringLiteral("pctGraph"));
    graph->setWidth(g.ChartWidth);
    graph->setHeight(g.ChartHeight);
    // Form_Load attaches the chart late, so a resize before that can find none. The loaded sweep
    // is replayed after the redraw, so that it is drawn on the chart at its new size.
    if (auto* chart = charts::WindowChart::of(w_)) {
        chart->redrawChart();
        chart->replayLoadedSweep();
    }
}

// Stores the mode so that Form_Resize can repeat the arrangement. It is stored before the range
// check, so a mode outside 0 to 2 is remembered as well, and later resizes then leave the frames
// where they are.
void WindowLayout::SetPosGridsTable(int mode) {
    w_.state().tableLayoutMode = mode;
    if (mode < 0 || mode > 2) return;
    const auto* area = w_.canvas(QStringLiteral("pctSetupTable"));
    const double width = area->width();
    const double height = area->height();
    auto* measures = w_.frame(QStringLiteral("frTable"), 0);
    auto* result = w_.frame(QStringLiteral("frTable"), 1);
    // Shows a frame and fits it to the area's height, with its grid shorter to leave room inside:
    // a height of 6000 gives a frame of 5880 and a grid of 5400.
    auto place = [&](forms::Frame* f, int gridIndex, double left) {
        f->setVisible(true);
        f->move(left, 0, kTableFrameWidth, height - 120);
        w_.grid(QStringLiteral("gridMakeTable"), gridIndex)->setHeight(height - 600);
    };
    // For an area 9765 wide this is 4882.5 - 1612.5 = 3270.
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
        // Both frames side by side need an area at least 60 + 3225 + 3225 + 100 = 6610 wide to
        // stay clear of each other. At 9765 the right one starts at 6440.
        case 2:
            place(measures, 0, 60);
            place(result, 1, width - kTableFrameWidth - 100);
            break;
    }
}

void WindowLayout::ShowView(int index) {
    if (auto* chart = charts::WindowChart::of(w_)) chart->ShowView(index);
}

// Ignored while a table is being made, so the view and test type stay put during that work. Tab 0
// only changes the view; tab 1 also brings the window back from table set-up to a test.
void WindowLayout::SSTMainClick() {
    GlobalStore& g = store();
    if (isSet(g.MakingTable)) return;
    const int tab = w_.tabStrip(QStringLiteral("SSTMain"))->tab();
    if (tab == 0) {
        ShowView(1);
        return;
    }
    if (tab != 1) return;
    // SSTConfigClick reads optTable 1 to choose between a table drawing and the graph refresh, so
    // clearing both options returns it to the refresh.
    w_.option(QStringLiteral("optTable"), 0)->setValue(false);
    w_.option(QStringLiteral("optTable"), 1)->setValue(false);
    w_.frame(QStringLiteral("frSetupTable"), 0)->setVisible(false);
    w_.frame(QStringLiteral("frSetupTable"), 1)->setVisible(false);
    w_.frame(QStringLiteral("frSetupTable"), 2)->setVisible(true);
    ShowView(0);
    w_.tabStrip(QStringLiteral("SSTConfig"))->setTab(2);
    w_.tabStrip(QStringLiteral("SSTSettings"))->setTab(0);
    const bool iso4 = g.AutoDisplay.autoOption() == model::AutoMethodOption::Bci;
    // The test type is set only when the selected option and the store's method family agree. With
    // option 2 selected but Stripline in the store, none of the branches runs.
    if (w_.option(QStringLiteral("optVurizor"), 2)->value() && iso4)
        w_.SetTestType(2);
    else if (w_.option(QStringLiteral("optVurizor"), 3)->value() && iso4)
        w_.SetTestType(3);
    else if (w_.option(QStringLiteral("optVurizor"), 5)->value() &&
             g.AutoDisplay.autoOption() == model::AutoMethodOption::Stripline)
        w_.SetTestType(5);
    w_.label(QStringLiteral("lbMonitorMeas"))->setBackColor(RGB(255, 255, 255));
}

// Tab 2 shows the graph; the other tabs show the set-up drawing. The table area is hidden in both
// cases.
void WindowLayout::SSTConfigClick(bool byFocus) {
    const int tab = w_.tabStrip(QStringLiteral("SSTConfig"))->tab();
    if (tab == 2) {
        w_.canvas(QStringLiteral("pctSetupTable"))->setVisible(false);
        w_.canvas(QStringLiteral("pctComponents"))->setVisible(false);
        w_.canvas(QStringLiteral("pctGraph"))->setVisible(true);
        // Focus refreshes the scale and frequency, but not during a run. A click instead updates
        // the break points, and only when their tab is the one in front in SSTSettings.
        if (byFocus) {
            if (!w_.isRunOn()) {
                w_.SetGraphYScale();
                w_.ChangeFrequency();
            }
        } else if (w_.tabStrip(QStringLiteral("SSTSettings"))
                       ->tabCaption(w_.tabStrip(QStringLiteral("SSTSettings"))->tab()) ==
                   QLatin1String("Break points")) {
            ShowBreakPoints(w_);
        }
        return;
    }
    w_.canvas(QStringLiteral("pctSetupTable"))->setVisible(false);
    w_.canvas(QStringLiteral("pctComponents"))->setVisible(true);
    w_.canvas(QStringLiteral("pctGraph"))->setVisible(false);
    // With the table option on, only the two table-making methods have a drawing here; under
    // another method the existing drawing stays.
    if (w_.option(QStringLiteral("optTable"), 1)->value()) {
        const model::TestMethod method = store().testMethod();
        if (method == model::TestMethod::MakeTable)
            w_.setupDiagrams().DrawSetupBciTable();
        else if (method == model::TestMethod::MakeStriplineTable)
            w_.setupDiagrams().DrawSetupStripLineTable();
    } else {
        w_.SetGraphYScale();
        w_.ChangeFrequency();
    }
    // Attenuators are applied on a click only, so merely returning focus to the strip does not
    // apply them again.
    if (tab == 1 && !byFocus) w_.ApplyAttenuators();
}

// Clears the instrument picked earlier, as it belongs to the kind that was in front before. Page
// 5, where pctAdapter leads, changes neither field.
void WindowLayout::SSTCompClick() {
    const int tab = w_.tabStrip(QStringLiteral("SSTComp"))->tab();
    if (tab < 0 || tab > 4) return;
    GlobalStore& g = store();
    g.GridInstrKind = tab;
    g.GridInstrument.reset();
}

void WindowLayout::SSTSettingsClick() {
    auto* settings = w_.tabStrip(QStringLiteral("SSTSettings"));
    // The tab is recognised by its caption, so renaming it on the form would stop this update.
    if (settings->tabCaption(settings->tab()) == QLatin1String("Break points")) ShowBreakPoints(w_);
}

}  // namespace tarvo::automotive
