// The automotive window's layout on resizing, the table frames by mode, the View menu and the tab strips.
#include "automotive/run/autorun.h"
#include "autotest.h"

#include "model/tracefile.h"
#include "platform/forms/units.h"

using namespace tarvo;
using namespace tarvo::automotive;
using tarvo::automotive::testing::AutomotiveWindowTest;

namespace {

// Where the resize puts things, read back in twips.
struct Layout {
    double mainLeft, mainHeight, configWidth, configTop, gridWidth, componentsWidth, componentsHeight, drawingLeft,
        drawingTop;
    bool operator==(const Layout&) const = default;
};

Layout layoutOf(VurizorMainUi& w) {
    return {w.tabStrip("SSTMain")->left(),       w.tabStrip("SSTMain")->height(), w.tabStrip("SSTConfig")->width(),
            w.tabStrip("SSTConfig")->top(),      w.grid("GridComps", 4)->width(), w.canvas("pctComponents")->width(),
            w.canvas("pctComponents")->height(), w.frame("frComponents")->left(), w.frame("frComponents")->top()};
}

void PrintTo(const Layout& l, std::ostream* os) {
    *os << "SSTMain " << l.mainLeft << "/" << l.mainHeight << ", SSTConfig " << l.configWidth << "/" << l.configTop
        << ", grids " << l.gridWidth << ", pctComponents " << l.componentsWidth << "x" << l.componentsHeight
        << ", frComponents " << l.drawingLeft << "," << l.drawingTop;
}

}  // namespace

TEST_F(AutomotiveWindowTest, automotive_ResizeLaysOutFromTheMinimumSizeOn) {
    VurizorMainUi& w = open();
    QMdiSubWindow* frame = frameOf(w);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(w.caption(), "Automotive");  // the launcher opens it maximised
    frame->showNormal();
    QApplication::processEvents();
    EXPECT_EQ(w.caption(), "Tarvo Fendra - Automotive");

    frame->resize(twipsToPixels(15000), twipsToPixels(9900));
    QApplication::processEvents();
    const Layout laidOut = layoutOf(w);
    EXPECT_EQ(laidOut, (Layout{10500, 9400, 10470, 6520, 10290, 10450, 6470, 425, 385}));
    EXPECT_EQ(w.tabStrip("SSTComp")->width(), 10470);
    EXPECT_EQ(w.tabStrip("SSTSettings")->width(), 10470);
    EXPECT_EQ(store().ChartWidth, 10590);
    EXPECT_EQ(store().ChartHeight, 6470);
    EXPECT_EQ(w.canvas("pctGraph")->width(), 10590);
    EXPECT_EQ(w.canvas("pctCover")->width(), 9599);
    // the table frames of the last mode (0 after load): the result table alone, centred
    EXPECT_EQ(w.tableLayoutMode(), 0);
    EXPECT_FALSE(w.frame("frTable", 0)->visible());
    EXPECT_EQ(w.frame("frTable", 1)->left(), 3612.5);
    EXPECT_EQ(w.frame("frTable", 1)->height(), 6350);
    EXPECT_EQ(w.grid("gridMakeTable", 1)->height(), 5870);

    // one pixel short of the minimum in either direction: the caption follows, nothing moves
    for (const QSize& tooSmall : {QSize(945, 641), QSize(946, 640)}) {
        frame->resize(tooSmall);
        QApplication::processEvents();
        EXPECT_EQ(layoutOf(w), laidOut) << tooSmall.width() << "x" << tooSmall.height();
    }
    frame->resize(946, 641);  // 14190 x 9615 twips
    QApplication::processEvents();
    EXPECT_EQ(w.tabStrip("SSTMain")->left(), 14190 - (4260 + 140 + 100));

    // minimised: not even the caption changes
    frame->showMinimized();
    QApplication::processEvents();
    EXPECT_EQ(w.caption(), "Tarvo Fendra - Automotive");
}

TEST_F(AutomotiveWindowTest, automotive_TableFramesByMode) {
    VurizorMainUi& w = open();
    w.canvas("pctSetupTable")->move(30, 30, 10450, 6470);
    struct Case {
        int mode;
        bool measuresShown;
        double measuresLeft;
        bool resultShown;
        double resultLeft;
    };
    const Case cases[] = {
        {1, true, 3612.5, false, -1},
        {2, true, 60, true, 10450 - 3225 - 100},
        {0, false, -1, true, 3612.5},
    };
    for (const Case& c : cases) {
        w.SetPosGridsTable(c.mode);
        EXPECT_EQ(w.frame("frTable", 0)->visible(), c.measuresShown) << c.mode;
        EXPECT_EQ(w.frame("frTable", 1)->visible(), c.resultShown) << c.mode;
        if (c.measuresShown) {
            EXPECT_EQ(w.frame("frTable", 0)->left(), c.measuresLeft) << c.mode;
            EXPECT_EQ(w.frame("frTable", 0)->height(), 6350) << c.mode;
            EXPECT_EQ(w.grid("gridMakeTable", 0)->height(), 5870) << c.mode;
        }
        if (c.resultShown) {
            EXPECT_EQ(w.frame("frTable", 1)->left(), c.resultLeft) << c.mode;
        }
    }
    // another mode is kept for the next resize but moves nothing
    w.SetPosGridsTable(3);
    EXPECT_EQ(w.tableLayoutMode(), 3);
    EXPECT_FALSE(w.frame("frTable", 0)->visible());
    EXPECT_EQ(w.frame("frTable", 1)->left(), 3612.5);
}

TEST_F(AutomotiveWindowTest, automotive_ViewsAndTabStrips) {
    VurizorMainUi& w = open();
    auto shown = [&w] {
        return QString("%1%2%3")
            .arg(w.canvas("pctComponents")->visible())
            .arg(w.canvas("pctGraph")->visible())
            .arg(w.canvas("pctSetupTable")->visible());
    };
    for (int view = 0; view < 3; ++view) {
        w.menu("mnuView", view)->click();
        EXPECT_EQ(shown(), QStringList({"010", "100", "001"})[view]) << view;
    }
    w.ShowView(3);
    EXPECT_EQ(shown(), "001");

    // the main tab strip: "Setup table" shows the drawing; "Measure" leaves table editing and making
    w.tabStrip("SSTMain")->operatorSelect(0);
    EXPECT_EQ(shown(), "100");
    w.option("optTable", 1)->setValue(true);
    w.frame("frSetupTable", 1)->setVisible(true);
    store().TestMethod = 4;
    w.label("lbMonitorMeas")->setBackColor(RGB(255, 0, 0));
    w.tabStrip("SSTMain")->operatorSelect(1);
    EXPECT_FALSE(w.option("optTable", 1)->value());
    EXPECT_FALSE(w.frame("frSetupTable", 1)->visible());
    EXPECT_TRUE(w.frame("frSetupTable", 2)->visible());
    EXPECT_EQ(shown(), "010");
    EXPECT_EQ(w.tabStrip("SSTConfig")->tab(), 2);
    EXPECT_EQ(w.tabStrip("SSTSettings")->tab(), 0);
    EXPECT_EQ(store().TestMethod, 2);  // "B C I" under ISO 11452-4
    EXPECT_EQ(w.label("lbMonitorMeas")->backColor(), RGB(255, 255, 255));

    // while a table is made the tab changes and nothing else
    store().MakingTable = kTrue;
    store().TestMethod = 4;
    w.tabStrip("SSTMain")->operatorSelect(0);
    w.tabStrip("SSTMain")->operatorSelect(1);
    EXPECT_EQ(store().TestMethod, 4);
    EXPECT_EQ(shown(), "010");
    store().MakingTable = kFalse;

    // the components tab strip: a grid page forgets the row clicked in another grid; "Others" keeps it
    store().GridInstrKind = 0;
    store().GridInstrument = std::make_shared<model::Instrument>();
    w.tabStrip("SSTComp")->operatorSelect(5);
    EXPECT_NE(store().GridInstrument, nullptr);
    w.tabStrip("SSTComp")->operatorSelect(2);
    EXPECT_EQ(store().GridInstrument, nullptr);
    EXPECT_EQ(store().GridInstrKind, 2);

    // the configuration tab strip: "Settings" shows the chart, "Components" the drawing
    w.tabStrip("SSTConfig")->operatorSelect(1);
    EXPECT_EQ(shown(), "100");
    w.tabStrip("SSTConfig")->operatorSelect(2);
    EXPECT_EQ(shown(), "010");
}

TEST_F(AutomotiveWindowTest, automotive_BreakPointsTabShowsTheSortedList) {
    VurizorMainUi& w = open();
    model::TestSettings& s = store().AutoSettings;
    s.BreakFreq = {300, 0, 80, 150, 0, 500};
    for (int i = 0; i < 6; ++i) s.BreakComment[std::size_t(i)].set(QStringLiteral("c%1").arg(i));
    w.tabStrip("SSTConfig")->operatorSelect(2);
    w.tabStrip("SSTSettings")->operatorSelect(1);
    QStringList rows;
    for (int i = 0; i < 5; ++i)
        rows << w.label("lbBrkStop", i)->caption() + "|" + w.textBox("TxtStop", i)->text() + "|" +
                    w.textBox("TxtCommentStop", i)->text().trimmed();
    EXPECT_EQ(rows, (QStringList{"Stop  1| 80|c2", "Stop  2| 150|c3", "Stop  3| 300|c0", "Stop  4|---|---",
                                 "Stop  5|---|---"}));
    EXPECT_EQ(s.BreakFreq[5], 500);  // the sixth break point is neither shown nor sorted
}

// The sweep file last loaded is read again and replayed at each resize the layout follows.
TEST_F(AutomotiveWindowTest, automotive_ResizeReplaysTheLoadedSweep) {
    VurizorMainUi& w = open();
    model::RunTrace t;
    model::BeginTrace(t, store().AutoSettings, store().AutoDisplay, 1, 400, 3);
    for (int i = 0; i < 50; ++i) model::AddTracePoint(t, 1 + 8.0f * i, -20, -10, -30, 5);
    QDir().mkpath(path("Sweeps"));
    ASSERT_TRUE(model::SaveSweep(path("Sweeps/run1.Swa"), t));
    store().SweepFilePath = path("Sweeps/run1.Swa");
    model::ResetTrace(model::theTrace());
    QMdiSubWindow* frame = frameOf(w);
    frame->showNormal();
    frame->resize(900, 600);  // below the minimum: no replay
    QApplication::processEvents();
    EXPECT_EQ(model::theTrace().Points.size(), 0u);
    frame->resize(1000, 660);
    QApplication::processEvents();
    EXPECT_EQ(model::theTrace().Points.size(), 50u);
}

// The configuration tab strip getting the focus on its "Settings" page rescales the chart while no run is on.
TEST_F(AutomotiveWindowTest, automotive_ConfigurationStripFocus) {
    VurizorMainUi& w = open();
    w.tabStrip("SSTConfig")->setTab(2);
    w.ShowView(1);
    w.tabStrip("SSTConfig")->fire(Event::GotFocus);
    EXPECT_TRUE(w.canvas("pctGraph")->visible());
    EXPECT_FALSE(w.canvas("pctComponents")->visible());
    w.tabStrip("SSTConfig")->setTab(0);
    w.tabStrip("SSTConfig")->fire(Event::GotFocus);
    EXPECT_TRUE(w.canvas("pctComponents")->visible());

    // the rescale on the "Settings" page rewrites the axis entries from the display settings, but not
    // while a run is on (its phase decides, whatever the START button's caption reads)
    store().AutoDisplay.RefLevel = -20;
    struct Case {
        runcore::RunPhase phase;
        const char* exec;
        const char* reference;
    };
    for (const Case& c :
         {Case{runcore::RunPhase::Stepping, "START", "typed"}, Case{runcore::RunPhase::Idle, "ABORT", "-20"}}) {
        w.run().context().setPhase(c.phase);
        w.button("cmdExec")->setCaption(c.exec);
        w.textBox("tbReference")->setText("typed");
        w.tabStrip("SSTConfig")->setTab(2);
        w.tabStrip("SSTConfig")->fire(Event::GotFocus);
        EXPECT_EQ(w.textBox("tbReference")->text(), c.reference) << runcore::phaseName(c.phase);
    }
}
