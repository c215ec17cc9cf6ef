// The conducted window as it opens from the launcher: its control table, the controls the driver link
// and the chart need, the first activation on an empty program folder, and the resize rules.
#include "charts/chartpanel.h"
#include "conducted/tests/condtest.h"
#include "driverlink/windowadapter.h"
#include "instrdialogs/gridlib.h"
#include "windows/condlayout.h"

namespace tarvo::conducted::testing {
namespace {

TEST(CondLayout, TableBuildsWithoutProblems) {
    ensureApplication();
    const QStringList problems = windows::conductedWindowTable().check();
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

TEST_F(CondWindowTest, OpensFromTheLauncherOnAnEmptyProgramFolder) {
    WirixMainUi& w = open();
    EXPECT_TRUE(w.buildProblems().isEmpty()) << w.buildProblems().join('\n').toStdString();
    // Each of these three checks returns a list of problems, so an empty list means the window has
    // the controls that part needs.
    EXPECT_EQ(driverlink::checkLinkControls(w, model::App::Conducted), QStringList());
    EXPECT_EQ(charts::missingChartControls(w, model::App::Conducted), QStringList());
    EXPECT_EQ(instrdialogs::checkGridControls(w, model::App::Conducted), QStringList());
    // the first activation made the default settings file and read an empty instrument list
    EXPECT_TRUE(w.state().FormInitDone);
    EXPECT_TRUE(w.state().FormReady);
    EXPECT_EQ(read("Var/CondDefault.TSC").size(), 1865);
    EXPECT_EQ(store().ActiveModule, 1);
    EXPECT_TRUE(isSet(store().MainFormActive));
    // One row is the header alone: no instrument has been read.
    for (int k : {0, 1, 3, 4}) EXPECT_EQ(w.grid("GridComps", k)->rows(), 1) << "grid " << k;
    EXPECT_EQ(w.combo("cbLimit")->items(), QStringList({"1", "3", "10", "30"}));
}

TEST_F(CondWindowTest, ResizeRulesPlaceTheRegions) {
    WirixMainUi& w = open();
    // Set before the resize, as the positions and widths expected below go with this correction.
    store().FormWidthCorrection = 140;
    // A maximized frame would not take the size that moveTwips asks for, so it goes to its normal
    // state first.
    if (QWidget* frame = w.parentWidget()) frame->showNormal();
    w.moveTwips(0, 0, 15000, 10000);
    QApplication::processEvents();
    EXPECT_EQ(w.find("SSTMain")->left(), 10500);
    EXPECT_EQ(w.find("pctComponents")->width(), 10450);
    EXPECT_EQ(w.find("pctComponents")->height(), 6570);
    EXPECT_EQ(w.find("frComponents")->left(), 425);
    EXPECT_EQ(w.find("frComponents")->top(), 435);
    EXPECT_EQ(store().ChartWidth, 10590);
    EXPECT_EQ(store().ChartHeight, 6570);
    EXPECT_EQ(w.find("pctGraph")->width(), 10590);
    EXPECT_EQ(w.caption(), "Tarvo Fendra - Conducted");
}

TEST_F(CondWindowTest, ResizeBelowTheSmallestSizeMovesNothing) {
    WirixMainUi& w = open();
    store().FormWidthCorrection = 140;
    QWidget* frame = w.parentWidget();
    ASSERT_NE(frame, nullptr);
    frame->showNormal();
    w.moveTwips(0, 0, 15000, 10000);
    // The values of an accepted size are kept here; they must still stand after the refused ones.
    const double left = w.find("SSTMain")->left();
    const qint32 chartWidth = store().ChartWidth;
    // Each size breaks one limit and keeps the other measure of the accepted 15000 x 10000: 14189
    // is too narrow, 9614 too low.
    for (const auto& size : {std::pair{14189.0, 10000.0}, std::pair{15000.0, 9614.0}}) {
        w.moveTwips(0, 0, size.first, size.second);
        EXPECT_EQ(w.find("SSTMain")->left(), left) << size.first << " x " << size.second;
        EXPECT_EQ(store().ChartWidth, chartWidth);
        EXPECT_EQ(w.caption(), "Tarvo Fendra - Conducted");
    }
    frame->showMaximized();
    QApplication::processEvents();
    // The short caption goes with the maximized state. Minimizing comes straight after it, so
    // finding the short caption again shows that the earlier result was left alone.
    EXPECT_EQ(w.caption(), "Conducted");
    frame->showMinimized();
    QApplication::processEvents();
    EXPECT_EQ(w.caption(), "Conducted") << "a minimized window changes nothing";
}

}  // namespace
}  // namespace tarvo::conducted::testing
