// The chart component as the automotive window carries it, the drawing's links to the grids, and an
// exit while a run is on.
#include "autotest.h"

#include "charts/windowchart.h"
#include "driverlink/driverlink.h"
#include "model/limitrecord.h"
#include "model/tracefile.h"

using namespace tarvo;
using namespace tarvo::automotive;
using tarvo::automotive::testing::AutomotiveWindowTest;

TEST_F(AutomotiveWindowTest, automotive_ChartOfTheWindow) {
    VurizorMainUi& w = open();
    ASSERT_NE(charts::WindowChart::of(w), nullptr);
    EXPECT_EQ(w.timer("TimerMarker")->interval(), 2000);
    EXPECT_FALSE(w.frame("frSettingsDisplay", 5)->visible());  // no voltage scale here
    EXPECT_TRUE(w.option("optLog")->value());
    for (const char* method : {"ChangeFrequency", "ApplyLimit", "SetLimit", "SetLimitsOnSweep", "ReDrawGraph",
                               "SetCursorOnPoint", "AutoShowScanParameters"})
        EXPECT_TRUE(w.hasMethod(QLatin1String(method))) << method;

    // the sweep files of the File menu are the automotive ones
    w.textBox("tbMakeFile")->setText("run1");
    dialogs.queueFileCancel();
    w.menu("mnuFileChilds", 8)->click();
    EXPECT_EQ(dialogs.recordsOf("Open").last().filter, "Sweep Files (*.Swa)|*.Swa");
    EXPECT_EQ(dialogs.recordsOf("Open").last().defaultText, "run1.Swa");

    // a limit handed over by name is taken into the window
    model::LimitRecord limit = model::defaultLimitRecord();
    limit.LimitName.set("ISO_A");
    limit.MaxLevel = 300;
    store().LimitData = limit;
    w.callMethod("SetLimit");
    EXPECT_EQ(w.textBox("tbLimit")->text(), "ISO_A");
    EXPECT_EQ(store().AutoSettings.LimitFile.trimmed(), "ISO_A");

    // "View Data" shows the measures of a table-making run, "View Chart" the chart again
    w.ShowView(1);
    w.button("cmdMakeChart")->click();
    EXPECT_TRUE(w.canvas("pctSetupTable")->visible());
    EXPECT_EQ(w.button("cmdMakeChart")->caption(), "View Chart");
    w.button("cmdMakeChart")->click();
    EXPECT_TRUE(w.canvas("pctGraph")->visible());
}

TEST_F(AutomotiveWindowTest, automotive_ClicksOnTheDrawingLeadToTheirGrids) {
    VurizorMainUi& w = open();
    struct Case {
        const char* control;
        int index;
        int page;
    };
    const Case cases[] = {{"pctGenerator", -1, 0}, {"lbGenName", -1, 0}, {"pctPM", 3, 1},      {"lbPM", 7, 1},
                          {"pctDevice", 1, 3},     {"lbDevice", 5, 3},   {"lbDevName", -1, 3}, {"lbCPName", -1, 4},
                          {"pctCurrProbe", -1, 4}, {"pctAdapter", 2, 5}};
    for (const Case& c : cases) {
        w.tabStrip("SSTConfig")->setTab(0);
        w.tabStrip("SSTComp")->setTab(2);
        w.find(QLatin1String(c.control), c.index)->fire(Event::Click);
        EXPECT_EQ(w.tabStrip("SSTConfig")->tab(), 1) << c.control;
        EXPECT_EQ(w.tabStrip("SSTComp")->tab(), c.page) << c.control;
    }
    // a name shown as given, an empty one empties the label
    w.ShowDevice("");
    EXPECT_EQ(w.label("lbDevName")->caption(), "");
    w.callMethod("ShowCurrentProbe", {"CP9"});
    EXPECT_EQ(w.label("lbCPName")->caption(), "CP9");
}

namespace {

// A run that is on until the exit ends it; the order of what happens is kept.
struct RunningRun : driverlink::RunHooks {
    QStringList* events;
    bool on = true;
    explicit RunningRun(QStringList* e) : events(e) {}
    bool isRunOn() const override { return on; }
    bool holdsSettings() const override { return on; }
    bool isPaused() const override { return false; }
    void holdForExitQuestion() override {}
    void abortForExit() override {
        *events << "abort";
        on = false;
    }
    bool isTableLevelRun() const override { return false; }
    void endRun() override { on = false; }
    void unlockControls() override {}
    void setPause() override {}
    void setDWell2StepEnabled(bool) override {}
    void makeTableAnyway() override {}
    void showReverseFrame(bool) override {}
    bool takesRefusedReading() const override { return false; }
};

}  // namespace

TEST_F(AutomotiveWindowTest, automotive_ExitDuringARunEndsItFirst) {
    VurizorMainUi& w = open();
    QStringList events;
    RunningRun run(&events);
    w.link().setRun(&run);
    dialogs.queueAnswer(vbCancel);
    w.ExitWindow();
    EXPECT_TRUE(events.isEmpty());  // kept open: the run goes on
    dialogs.queueAnswer(vbOK);
    w.ExitWindow();
    QApplication::processEvents();
    EXPECT_EQ(events, QStringList{"abort"});
    EXPECT_EQ(launcher->childWindow("VurizorMainUi"), nullptr);
}

TEST_F(AutomotiveWindowTest, automotive_LauncherExitEndsTheRunOfTheWindow) {
    VurizorMainUi& w = open();
    QStringList events;
    RunningRun run(&events);
    w.link().setRun(&run);
    dialogs.queueAnswer(vbYes);  // "Would you like to exit to the Fendra?"
    EXPECT_TRUE(launcher->close());
    EXPECT_EQ(events, QStringList{"abort"});
    EXPECT_EQ(dialogs.count("MsgBox"), 1);  // the window closed without its own question
    launcher.release()->deleteLater();
    QApplication::processEvents();
}
