// The set-up side of the conducted window: the three set-up drawings and their power meters, the
// options and check boxes, the tab strips and panels, and the break points.
#include "conducted/run/conductedrun.h"
#include "conducted/tests/condtest.h"
#include "conducted/window/parts.h"

namespace tarvo::conducted::testing {
namespace {

// Puts the set-up side of the window through its options, tabs and break points, and checks which
// pieces of the drawing are visible and what reaches the store. What is drawn depends on three
// inputs: the test method, the selected instruments, and the serial numbers that tell which
// channels a power meter has. This helper supplies the last of these as one text holding the
// monitor, forward and reverse serials in that order, where NULL stands for a channel without a
// meter. Many checks depend on the state left by the step before, so the order of steps within a
// test matters.
model::InstrumentPtr powerMeter(const QString& serials) {
    auto m = std::make_shared<model::Instrument>();
    m->InstrName = "PM1";
    m->InstrType = "power meter";
    m->FileName = "DUALTarvoM42";
    m->setSerialNumber(serials);
    return m;
}

// A missing control records a failure as well as returning false; otherwise a misspelt name would
// pass unnoticed wherever a piece is expected to be hidden. An index of -1 means a control that is
// not in an array.
bool shown(WirixMainUi& w, const char* name, int index = -1) {
    auto* c = w.find(name, index);
    EXPECT_NE(c, nullptr) << name;
    return c && c->visible();
}

TEST_F(CondWindowTest, EachTestMethodDrawsItsSetUp) {
    struct Case {
        const char* name;
        qint32 method;
        std::vector<std::pair<const char*, int>> on, off;
    };
    // The order of the cases counts: each later one lists among its hidden pieces some that the
    // case before it has just shown, such as pctDevice 0 and then pctDevice 1, so leftovers from
    // the previous drawing are caught.
    const Case cases[] = {
        {"CdnOrClamp",
         0,
         {{"pctDevice", 0}, {"pctAE_EUT", 0}, {"pctAE_EUT", 1}, {"shEUTCon", -1}, {"pctAtt", 0}},
         {{"pctDevice", 1}, {"pctAdapter", 1}, {"pctAdapter", 2}, {"lbCPName", -1}, {"shCablePM", 0}, {"pctPM", 0}}},
        {"ClampAndCurrentProbe",
         1,
         {{"pctDevice", 1}, {"pctAE_EUT", 0}, {"pctAE_EUT", 1}, {"shEUTCon", -1}, {"lbCPName", -1}, {"pctPM", 0}},
         {{"pctDevice", 0}, {"pctAdapter", 1}, {"pctAdapter", 2}, {"pctPM", 2}}},
        {"TableMaking",
         4,
         {{"pctAdapter", 1}, {"pctAdapter", 2}, {"pctDevice", 0}, {"pctPM", 2}, {"shCablePM", 0}},
         {{"pctDevice", 1}, {"pctAE_EUT", 0}, {"pctAE_EUT", 1}, {"shEUTCon", -1}, {"lbCPName", -1}, {"pctPM", 0}}},
    };
    WirixMainUi& w = open();
    // All three channels have a serial, so the coupler is expected in every drawing.
    model::instruments().SelPowerMeter = powerMeter("M1 F1 R1");
    for (const Case& c : cases) {
        store().TestMethod = c.method;  // as the table options and the run strip do before they pass 4
        w.SetTestType(c.method);
        EXPECT_EQ(store().TestMethod, c.method) << c.name;
        for (const auto& [name, index] : c.on) EXPECT_TRUE(shown(w, name, index)) << c.name << ": " << name << index;
        for (const auto& [name, index] : c.off) EXPECT_FALSE(shown(w, name, index)) << c.name << ": " << name << index;
        EXPECT_TRUE(shown(w, "pctCoupler")) << c.name << ": the meter has a forward channel";
        EXPECT_TRUE(w.find("frCoupler")->enabled()) << c.name;
    }
    EXPECT_EQ(w.label("lbDevice", 4)->caption(), "Coupling");
    // switching back to the test drawing takes the table-making pieces away again
    w.SetTestType(0);
    EXPECT_EQ(w.label("lbDevice", 4)->caption(), "CDN or Clamp");
    EXPECT_FALSE(shown(w, "pctAdapter", 1));
    EXPECT_TRUE(shown(w, "shEUTCon"));
}

TEST_F(CondWindowTest, PowerMeterChannelsDrawTheirBranches) {
    WirixMainUi& w = open();
    Diagrams& d = w.diagrams();
    // The monitor serial is NULL while forward and reverse are present, so the monitor labels must
    // stay empty even when the monitor meter is switched on below.
    model::instruments().SelPowerMeter = powerMeter("NULL F1 R1");
    store().TestMethod = 1;
    d.ShowReverseMeter(true);
    // Reverse is switched on before forward goes off, which shows that the coupler stays as long
    // as one of the two needs it; it disappears when reverse goes off too.
    d.ShowForwardMeter(false);
    EXPECT_TRUE(shown(w, "pctCoupler")) << "the reverse meter still uses the coupler";
    EXPECT_FALSE(shown(w, "shNConCoupler", 0)) << "the forward branch is neither shown nor hidden by it";
    EXPECT_FALSE(w.find("frCoupler")->enabled()) << "the forward meter decides the coupler group";
    d.ShowReverseMeter(false);
    EXPECT_FALSE(shown(w, "pctCoupler"));
    d.ShowMonitorMeter(true);
    EXPECT_EQ(w.label("lbPM", 0)->caption(), "") << "a \"Null\" monitor serial is never shown";
    EXPECT_EQ(w.label("lbPM", 8)->caption(), "");
    d.ShowForwardMeter(true);
    EXPECT_EQ(w.label("lbPM", 5)->caption(), "F1");
    EXPECT_EQ(w.label("lbPM", 7)->caption(), "PM1");
    // method 0 hides the monitor pictures but leaves the cables
    store().TestMethod = 4;
    d.ShowMonitorMeter(true);
    ASSERT_TRUE(shown(w, "shCablePM", 0));
    store().TestMethod = 0;
    d.ShowMonitorMeter(true);
    EXPECT_FALSE(shown(w, "pctPM", 0));
    EXPECT_TRUE(shown(w, "shCablePM", 0));
}

TEST_F(CondWindowTest, ClampDrawingNamesTheDevice) {
    WirixMainUi& w = open();
    auto device = std::make_shared<model::Instrument>();
    device->InstrName = "DEV1";
    const struct {
        const char* bus;
        const char* shows;
    } cases[] = {{"CDN", ""}, {"C.D.N.", "DEV1"}, {"Clamp", "DEV1"}};
    // The bus type is matched as written: plain CDN leaves the name blank in the clamp drawing,
    // while the dotted C.D.N. lets it through.
    for (const auto& c : cases) {
        device->BusType = c.bus;
        model::instruments().SelDevice = device;
        w.SetTestType(1);
        EXPECT_EQ(w.label("lbDevName")->caption(), c.shows) << c.bus;
    }
}

TEST_F(CondWindowTest, PowerMeterAttenuatorMovesTheMonitorMeter) {
    WirixMainUi& w = open();
    showComponents(w, 4);
    // 6 dB gives 10^(6/10), about 3.981, as the power factor; switched off, the factor is 1, which
    // is 0 dB.
    store().CondSettings.PmAttenuation = 6;
    w.check("chkPMAtt")->operatorClick();
    EXPECT_NEAR(store().PmAttFactor, 3.981f, 0.001f);
    EXPECT_TRUE(w.find("tbPMAtt")->enabled());
    // With the attenuator the picture starts 585 higher and is 600 taller, so it grows upwards and
    // its lower edge hardly moves.
    EXPECT_EQ(w.find("pctPM", 0)->top(), 2955);
    EXPECT_EQ(w.find("pctPM", 0)->height(), 1485);
    w.check("chkPMAtt")->operatorClick();
    EXPECT_EQ(store().PmAttFactor, 1.0f);
    EXPECT_EQ(w.find("pctPM", 0)->top(), 3540);
    EXPECT_EQ(w.find("pctPM", 0)->height(), 885);
    // the table-making drawing moves the adapter's meter instead
    store().TestMethod = 4;
    // The second click switched the attenuator off, so this third one switches it on again, now
    // under method 4.
    w.check("chkPMAtt")->operatorClick();
    EXPECT_EQ(w.find("pctPM", 2)->left(), 880);
    EXPECT_TRUE(w.find("pctAtt", 2)->visible());
    EXPECT_EQ(w.find("shCablePM", 0)->width(), 5750);
}

TEST_F(CondWindowTest, StepUnitAndCwAndImpedance) {
    WirixMainUi& w = open();
    showSettings(w);
    model::TestSettings& s = store().CondSettings;
    // The two steps live in separate fields, so switching the unit shows the other value, 0.5 MHz
    // or 2 %, and converts nothing.
    s.StepFreq = 0.5f;
    s.StepPercent = 2;
    w.check("chkStep")->operatorClick();  // off: the MHz step, stored apart
    EXPECT_EQ(s.CondStepInPercent, 0);
    EXPECT_EQ(text(w, "tbFreqStep"), "0.500");
    EXPECT_EQ(w.label("lbFreqU", 2)->caption(), "MHz");
    w.check("chkStep")->operatorClick();
    EXPECT_EQ(s.CondStepInPercent, 1);
    EXPECT_EQ(text(w, "tbFreqStep"), "2.0");
    EXPECT_EQ(w.label("lbFreqU", 2)->caption(), "%");
    // CW: the button tells the new state (the panel does not offer it afterwards)
    const qint16 before = s.CWOn;
    w.button("cmdCW")->click();
    EXPECT_NE(s.CWOn, before);
    EXPECT_EQ(w.button("cmdCW")->caption(), s.CWOn ? "CW ON" : "CW OFF");
    // impedance
    showComponents(w, 4);
    // The stored value runs opposite to the option index: option 1 stores 0, option 0 stores
    // something other than 0.
    w.option("optEnvImp", 1)->operatorClick();
    EXPECT_EQ(s.EnvImpedance, 0);
    EXPECT_EQ(store().CondDisplay.EnvImpOption, 0);
    w.option("optEnvImp", 0)->operatorClick();
    EXPECT_NE(s.EnvImpedance, 0);
}

TEST_F(CondWindowTest, StandardOptionsAndStoredCouplingOptions) {
    WirixMainUi& w = open();
    // a stored option without an action of its own keeps the test method
    store().TestMethod = 0;
    w.runClick("optCond", 4);
    EXPECT_EQ(store().TestMethod, 0);
    EXPECT_EQ(store().CondDisplay.PresetOption, 0);
    // the second standard switches the options it offers and writes no defaults
    store().CondSettings.StartFreq = 5;
    w.runClick("optCondAuto");
    EXPECT_FALSE(w.option("optCond", 0)->enabled());
    EXPECT_TRUE(w.option("optCond", 3)->enabled());
    EXPECT_EQ(store().CondSettings.StartFreq, 5.0f);
    w.runClick("optCond06");
    EXPECT_TRUE(w.option("optCond", 0)->enabled());
    EXPECT_FALSE(w.option("optCond", 2)->enabled());
    EXPECT_EQ(store().CondSettings.StartFreq, 0.15f) << "CDN/Clamp writes the IEC 61000-4-6 parameters";
}

TEST_F(CondWindowTest, TabsChooseThePanelAndTheTestMethod) {
    WirixMainUi& w = open();
    w.tabStrip("SSTMain")->setTab(0);
    EXPECT_EQ(store().TestMethod, 4);
    EXPECT_TRUE(shown(w, "pctComponents"));
    w.tabStrip("SSTMain")->setTab(1);
    EXPECT_EQ(store().TestMethod, 0);
    EXPECT_TRUE(shown(w, "pctGraph"));
    EXPECT_EQ(w.tabStrip("SSTConfig")->tab(), 2);
    // while a test runs the set-up table tab changes neither panel nor method
    w.run().state().CondTestRunning = true;
    w.tabStrip("SSTMain")->setTab(0);
    EXPECT_EQ(store().TestMethod, 0);
    EXPECT_TRUE(shown(w, "pctGraph"));
    w.run().state().CondTestRunning = false;
    // a click on the drawing brings up the component's grid
    struct Click {
        const char* control;
        int index;
        int tab;
        qint32 kind;
    };
    // Tab and kind are numbered differently: kind 2 has no tab here, so devices are kind 3 on tab
    // 2 and current probes kind 4 on tab 3.
    const Click clicks[] = {{"lbGenName", -1, 0, 0}, {"pctPM", 3, 1, 1}, {"lbDevice", 5, 2, 3}, {"lbCPName", -1, 3, 4}};
    for (const Click& c : clicks) {
        // Going back to tab 0 before each click makes sure that tab 1 is the work of that click
        // and not of the previous one.
        w.tabStrip("SSTConfig")->setTab(0);
        w.runClick(c.control, c.index);
        EXPECT_EQ(w.tabStrip("SSTConfig")->tab(), 1) << c.control;
        EXPECT_EQ(w.tabStrip("SSTComp")->tab(), c.tab) << c.control;
        EXPECT_EQ(store().GridInstrKind, c.kind) << c.control;
        EXPECT_TRUE(shown(w, "pctComponents")) << c.control;
    }
    // The kind of 4 expected here is left over from lbCPName, the last entry of the table;
    // reordering the table would change it.
    w.runClick("pctAdapter", 1);
    EXPECT_EQ(w.tabStrip("SSTComp")->tab(), 4);
    EXPECT_EQ(store().GridInstrKind, 4) << "the \"Others\" tab keeps the kind";
}

TEST_F(CondWindowTest, BreakPointsStaySortedWithTheirComments) {
    WirixMainUi& w = open();
    showSettings(w, 1);
    for (int k = 0; k < 5; ++k) ASSERT_EQ(text(w, "TxtStop", k), "---") << k;
    EXPECT_EQ(w.label("lbBrkStop", 0)->caption(), "Stop  1");
    // The comment goes into row 2 before its frequency. Enter then sorts the rows, and the comment
    // has to move to row 0 together with 150.
    typeInto(w, "TxtCommentStop", "cable", 2);
    typeInto(w, "TxtStop", "150", 2);
    pressEnter(w, "TxtStop", 2);
    EXPECT_EQ(text(w, "TxtStop", 0), " 150");
    EXPECT_EQ(text(w, "TxtCommentStop", 0), "cable               ");
    for (int k = 1; k < 5; ++k) EXPECT_EQ(text(w, "TxtStop", k), "---") << k;
    // Typed out of order beside the 150 in row 0; after sorting the rows read .5, 30 and 150, and
    // the cable comment has moved on to row 2.
    typeInto(w, "TxtStop", "30", 1);
    typeInto(w, "TxtStop", "0.5", 2);
    focusOn(w, "cmdExec");
    EXPECT_EQ(text(w, "TxtStop", 0), " .5");
    EXPECT_EQ(text(w, "TxtStop", 1), " 30");
    EXPECT_EQ(text(w, "TxtStop", 2), " 150");
    EXPECT_EQ(text(w, "TxtCommentStop", 2), "cable               ");
    const auto& f = store().CondSettings.BreakFreq;
    // Unused rows are stored as 1.1e10, which keeps them behind the real frequencies when sorting
    // and above the limit from which a row shows \"---\".
    EXPECT_EQ(f[3], 1.1e10f);
    EXPECT_EQ(f[4], 1.1e10f);
    // a comment of 25 characters keeps 20; a frequency of 1e10 or more is kept but not shown
    typeInto(w, "TxtCommentStop", "0123456789abcdefghijKLMNO", 0);
    typeInto(w, "TxtStop", "2e10", 3);
    focusOn(w, "cmdExec");
    EXPECT_EQ(text(w, "TxtCommentStop", 0), "0123456789abcdefghij");
    EXPECT_EQ(text(w, "TxtStop", 3), "---");
}

}  // namespace
}  // namespace tarvo::conducted::testing
