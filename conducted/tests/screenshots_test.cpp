// Pictures of the conducted window for the eye, in test-artifacts/: the set-up drawing of each test
// method, the set-up table with a level table, and the whole window.
#include "conducted/tests/condtest.h"
#include "conducted/window/parts.h"
#include "model/leveltables.h"

#include <cmath>

namespace tarvo::conducted::testing {
namespace {

// Fixes the instruments and the level table that the pictures show, so that a changed picture
// comes from the window and not from its data. The first test puts its selection into the global
// instrument set and the store through this helper, then draws three test methods from that one
// selection. The second writes a level table to disk and brings it in through the window's own
// browse button.
void chooseTheBench() {
    model::InstrumentSet& set = model::instruments();
    auto meter = std::make_shared<model::Instrument>();
    meter->InstrName = "DUALTarvoM42";
    meter->FileName = "DUALTarvoM42";
    meter->setSerialNumber("M-101 F-102 R-103");
    set.SelPowerMeter = meter;
    store().CalMeterKind = 2;
    auto device = std::make_shared<model::Instrument>();
    device->InstrName = "CDN M3";
    device->BusType = "C.D.N.";
    set.SelDevice = device;
}

TEST_F(CondWindowTest, ScreenshotsOfTheSetUpDrawings) {
    WirixMainUi& w = open();
    chooseTheBench();
    w.ShowDevice("CDN M3");
    w.ShowCurrentProbe("CP F-120");
    w.ShowGenerator("TarvoQ53");
    w.panels().show(true, false, false);
    const struct {
        qint32 method;
        const char* name;
    } drawings[] = {{0, "conducted-setup-cdn-or-clamp"},
                    {1, "conducted-setup-clamp-current-probe"},
                    {4, "conducted-setup-table-making"}};
    for (const auto& d : drawings) {
        store().TestMethod = d.method;
        w.SetTestType(d.method);
        QApplication::processEvents();
        saveArtifact(w, d.name, "pctComponents");
    }
}

TEST_F(CondWindowTest, ScreenshotOfTheSetUpTable) {
    model::CondTable t;
    t.StartFreq = 0.15f;
    t.StopFreq = 230;
    t.Step = 1;
    t.TestLevel = 10;
    t.StepType = 1;
    t.EnvImpedance = -1;
    t.Kind.set("CND");
    t.Comment.set("Table Automatic DEVICE=CDN M3");
    t.Device.set("CDN M3");
    // A slow wave around -20 dBm, between -26 and -14; a full period takes about 251 points (2 pi
    // times 40), so neighbouring rows differ only slightly.
    for (int i = 0; i < model::TablePoints; ++i)
        t.Levels[std::size_t(i)] = model::encodeTableWord(-20 + 6 * std::sin(i / 40.0));
    // Set after the loop, which would overwrite them: one changed and one empty word, so the
    // picture also holds these two kinds of point.
    t.Levels[3] = model::encodeChangedTableWord(-19.5);
    t.Levels[5] = model::TableWordEmpty;
    QDir().mkpath(path("Calibrations"));
    ASSERT_TRUE(model::CondSaveTableFile(path("Calibrations/SHOT.FCT"), t));
    WirixMainUi& w = open();
    w.tabStrip("SSTMain")->setTab(0);
    w.option("optTable", 0)->operatorClick();
    // The file and the No are queued before the click, because the dialogs they answer open while
    // it is handled.
    dialogs.queueFile(path("Calibrations/SHOT.FCT"));
    dialogs.queueAnswer(vbNo);
    w.button("cmdEditLoadBrowse")->operatorClick();
    w.grid("gridMakeTable", 1)->operatorClick(3, 1);
    QApplication::processEvents();
    saveArtifact(w, "conducted-setup-table", "pctSetupTable");
    saveArtifact(w, "conducted-window-table-editor");
}

}  // namespace
}  // namespace tarvo::conducted::testing
