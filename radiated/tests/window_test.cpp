// The radiated window as it opens from the launcher: its control table, the controls the driver link,
// the chart and the instrument grids need, and the panels and tabs.
#include "charts/chartpanel.h"
#include "driverlink/windowadapter.h"
#include "instrdialogs/gridlib.h"
#include "radiated/tests/radtest.h"
#include "radiated/window/radlayout.h"

namespace tarvo::radiated::testing {
namespace {

TEST(RadLayout, TableBuildsWithoutProblems) {
    ensureApplication();
    const ControlTable table = aerixWindowTable();
    const QStringList problems = table.check();
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

TEST_F(RadWindowTest, OpensFromTheLauncherWithEveryControlItsPartnersNeed) {
    AerixMainUi& w = open();
    EXPECT_TRUE(w.buildProblems().isEmpty()) << w.buildProblems().join('\n').toStdString();
    EXPECT_EQ(driverlink::checkLinkControls(w, model::App::Radiated), QStringList());
    EXPECT_EQ(charts::missingChartControls(w, model::App::Radiated), QStringList());
    EXPECT_EQ(instrdialogs::checkGridControls(w, model::App::Radiated), QStringList());
    EXPECT_TRUE(w.state().FormInitDone);
    EXPECT_TRUE(w.state().FormReady);
    EXPECT_TRUE(w.link().hasRun()) << "the window holds its run";
}

TEST_F(RadWindowTest, RunStripTabsChooseTheWorkPanel) {
    AerixMainUi& w = open();
    auto* main = w.tabStrip("SSTMain");
    main->setTab(0);
    EXPECT_TRUE(visible(w, "pctComponents")) << "no table option chosen: the drawing";
    EXPECT_EQ(w.tabStrip("SSTConfig")->tab(), 1);
    EXPECT_TRUE(visible(w, "frSetupTable", 2));
    click(w, "optTable", 0);
    EXPECT_TRUE(visible(w, "pctSetupTable"));
    main->setTab(1);
    EXPECT_TRUE(visible(w, "pctGraph"));
    EXPECT_EQ(w.tabStrip("SSTConfig")->tab(), 2);
    // the "Settings" tab keeps the panel shown
    clickMenu(w, "mnuView", 2);
    w.tabStrip("SSTConfig")->setTab(0);
    w.tabStrip("SSTConfig")->setTab(2);
    EXPECT_TRUE(visible(w, "pctComponents")) << "\"Setups\" on the measure tab shows the drawing";
    // a calibration run keeps the table tab in front
    main->setTab(0);
    store().MakingTable = kTrue;
    main->setTab(1);
    EXPECT_EQ(main->tab(), 0);
    store().MakingTable = kFalse;
    // a component tab names the grid kind and forgets the noted row
    showComponents(w, 2);
    EXPECT_EQ(store().GridInstrKind, 2);
    EXPECT_EQ(store().GridInstrument, nullptr);
    showComponents(w, 3);
    EXPECT_EQ(store().GridInstrKind, 2) << "\"Others\" keeps it";
    // a click on the drawing brings up the instrument's grid
    click(w, "pctFieldMeter");
    EXPECT_EQ(w.tabStrip("SSTConfig")->tab(), 1);
    EXPECT_EQ(w.tabStrip("SSTComp")->tab(), 2);
    click(w, "pctGenerator");
    EXPECT_EQ(w.tabStrip("SSTComp")->tab(), 0);
}

TEST_F(RadWindowTest, ResizeRulesPlaceTheRegions) {
    AerixMainUi& w = open();
    store().FormWidthCorrection = 140;
    if (QWidget* frame = w.parentWidget()) frame->showNormal();
    w.moveTwips(0, 0, 15000, 10000);
    QApplication::processEvents();
    EXPECT_EQ(w.find("SSTMain")->left(), 15000 - 4260 - 240);
    EXPECT_EQ(w.find("pctComponents")->width(), 15000 - (4260 + 140 + 150));
    EXPECT_EQ(store().ChartWidth, 15000 - (4260 + 150));
    EXPECT_EQ(w.grid("GridComps", 2)->width(), w.find("SSTComp")->width() - 180);
    EXPECT_EQ(w.caption(), "Tarvo Fendra - Radiated");
}

TEST_F(RadWindowTest, Screenshots) {
    AerixMainUi& w = open();
    showSettings(w, 0);
    screenshot(w, "radiated-settings.png");
    w.tabStrip("SSTMain")->setTab(0);
    click(w, "optTable", 1);
    clickMenu(w, "mnuView", 2);
    EXPECT_EQ(w.grid("gridMakeTable", 0)->cols(), 17);
    screenshot(w, "radiated-setup-table.png");
}

}  // namespace
}  // namespace tarvo::radiated::testing
