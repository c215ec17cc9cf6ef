// The set-up drawing of each test method and the attenuators.
#include "autotest.h"

#include <QPixmap>

#include <cmath>

using namespace tarvo;
using namespace tarvo::automotive;
using tarvo::automotive::testing::AutomotiveWindowTest;

namespace {

// The shown state of the drawing's elements that table B decides, as one text.
QString shownElements(VurizorMainUi& w) {
    // An index of -1 marks a control that stands alone, while 0 and up pick one member of a
    // control array.
    struct E {
        const char* name;
        int index;
    };
    // The order here fixes what each letter of the result means, so adding or moving an entry
    // means rewriting every expected text. For method 2, "SSHHHSSSHHH" reads as shClampCon(2) and
    // pctDevice(0) shown, the next three hidden, pctAE_EUT(0), shEUTCon and lbDevName shown, and
    // the last three hidden.
    const E elements[] = {{"shClampCon", 2}, {"pctDevice", 0}, {"pctDevice", 1}, {"pctAdapter", 1},
                          {"pctAdapter", 2}, {"pctAE_EUT", 0}, {"shEUTCon", -1}, {"lbDevName", -1},
                          {"lbCPName", -1},  {"pctDevice", 2}, {"pctDevice", 3}};
    QString s;
    for (const E& e : elements)
        s += w.find(QLatin1String(e.name), e.index)->visible() ? QLatin1Char('S') : QLatin1Char('H');
    return s;
}

}  // namespace

// One window is taken through all the methods in turn, so a drawing passes only if it also hides
// what the one before it showed.
TEST_F(AutomotiveWindowTest, automotive_EachMethodDrawsItsSetUp) {
    VurizorMainUi& w = open();
    // With no power meter selected, the pctPM boxes have to stay hidden in every method, which the
    // inner loop below checks. The next test selects a meter and expects boxes 1 and 3.
    model::instruments().SelPowerMeter.reset();
    struct Case {
        int method;
        const char* shown;  // see shownElements
        bool stripLine, fieldProbe;
    };
    const Case cases[] = {
        {2, "SSHHHSSSHHH", false, false}, {3, "SHSHHSSSSHH", false, false}, {4, "SSHSSHHSHHH", false, false},
        {5, "HHHHHSSHHSS", true, false},  {6, "HHHHHHHHHSH", true, true},
    };
    for (const Case& c : cases) {
        store().TestMethod = c.method;
        w.SetTestType(c.method);
        EXPECT_EQ(shownElements(w), QString::fromLatin1(c.shown)) << c.method;
        EXPECT_EQ(w.drawStripLine(), c.stripLine) << c.method;
        EXPECT_EQ(w.drawFieldProbe(), c.fieldProbe) << c.method;
        for (int pm : {0, 1, 2, 3}) EXPECT_FALSE(w.canvas("pctPM", pm)->visible()) << c.method << " pctPM " << pm;
    }
    // the BCI drawings place and caption their devices
    w.SetTestType(3);
    // Method 6 was drawn last in the loop, so the caption and the positions must hold after coming
    // back from a stripline drawing.
    EXPECT_EQ(w.label("lbDevice", 7)->caption(), "BCI");
    EXPECT_EQ(w.label("lbDevName")->left(), 4660);
    EXPECT_EQ(w.canvas("pctDevice", 1)->left(), 4770);
}

// The instrument list is written before the window opens, and the meter is then looked up by name.
// Every method must show the forward and reverse boxes, but only methods 3 and 4 a monitor box.
TEST_F(AutomotiveWindowTest, automotive_PowerMeterBoxesOfEachMethod) {
    writeInstrumentList();
    VurizorMainUi& w = open();
    model::instruments().SelPowerMeter = model::instruments().PowerMeters.Item("PM TER");
    struct Case {
        int method;
        bool monitorBox;  // pctPM(0) in the closed loop, pctPM(2) in the BCI table making
        int monitorIndex;
    };
    for (const Case& c :
         {Case{2, false, 0}, Case{3, true, 0}, Case{4, true, 2}, Case{5, false, 0}, Case{6, false, 2}}) {
        store().TestMethod = c.method;
        w.SetTestType(c.method);
        EXPECT_TRUE(w.canvas("pctPM", 3)->visible()) << c.method;  // forward
        EXPECT_TRUE(w.canvas("pctPM", 1)->visible()) << c.method;  // reverse
        EXPECT_EQ(w.canvas("pctPM", c.monitorIndex)->visible(), c.monitorBox) << c.method;
        EXPECT_TRUE(w.canvas("pctCoupler", 0)->visible()) << c.method;
        EXPECT_FALSE(w.canvas("pctCoupler", 1)->visible()) << c.method;
    }
    // Read after the loop, so these are the captions as method 6 leaves them.
    EXPECT_EQ(w.label("lbPM", 7)->caption(), "PM TER");
    EXPECT_EQ(w.label("lbPM", 5)->caption(), "SN2");
    EXPECT_EQ(w.label("lbPM", 6)->caption(), "SN3");
}

// The steps build on each other: each click flips its check box from the state left before it, and
// the stored 6 dB is still relied on near the end. Reordering them changes what a click means.
TEST_F(AutomotiveWindowTest, automotive_Attenuators) {
    VurizorMainUi& w = open();
    model::TestSettings& s = store().AutoSettings;
    store().TestMethod = 2;
    w.check("chkAtten")->setValue(0);
    w.textBox("tbAtt")->setText("10");  // typed, not left: the drawing takes it over
    w.SetTestType(2);
    EXPECT_FALSE(w.canvas("pctAtt", 0)->visible());
    // The hidden attenuator lies 110000 below its shown place: 3840 + 110000 = 113840. Ticking the
    // box brings it back to 3840.
    EXPECT_EQ(w.canvas("pctAtt", 0)->top(), 113840);
    // Without the attenuator this element is 1000 taller, 1225 against 225.
    EXPECT_EQ(w.shape("shClampCon", 2)->height(), 1225);
    EXPECT_TRUE(w.shape("shClampCon", 0)->visible());
    EXPECT_FALSE(isSet(s.AttOn));
    // The typed value is stored even while the attenuator is switched off, so the value and the
    // switch are independent.
    EXPECT_EQ(s.Attenuation, 10.0f);
    w.check("chkAtten")->operatorClick();
    EXPECT_TRUE(w.canvas("pctAtt", 0)->visible());
    EXPECT_EQ(w.canvas("pctAtt", 0)->top(), 3840);
    EXPECT_EQ(w.shape("shClampCon", 2)->height(), 225);
    EXPECT_TRUE(w.textBox("tbAtt")->enabled());
    EXPECT_TRUE(isSet(s.AttOn));

    // the power-meter attenuator: its whole dB kept when cleared, its factor when ticked
    w.check("chkPMAtt")->setValue(1);
    w.textBox("tbPMAtt")->setText("6");
    w.check("chkPMAtt")->operatorClick();
    EXPECT_EQ(s.PmAttenuation, 6);
    EXPECT_EQ(store().PmAttFactor, 1.0f);
    EXPECT_FALSE(w.textBox("tbPMAtt")->enabled());
    EXPECT_EQ(w.canvas("pctPM", 0)->height(), 885);
    w.check("chkPMAtt")->operatorClick();
    // The factor is a power ratio, 10^(dB/10): 6 dB gives 10^0.6, about 3.98. While the box is
    // cleared the factor is 1, so it has no effect in a multiplication.
    EXPECT_FLOAT_EQ(store().PmAttFactor, float(std::pow(10.0, 0.6)));
    EXPECT_EQ(w.canvas("pctPM", 0)->top(), 2955);
    EXPECT_EQ(w.canvas("pctPM", 0)->height(), 1485);
    // text that is no number, or out of the box's range, keeps the stored value when cleared
    for (const char* text : {"abc", "95"}) {
        w.textBox("tbPMAtt")->setText(text);
        // Each pass must start ticked so that the click clears the box; the pass before left it
        // cleared.
        w.check("chkPMAtt")->setValue(1);
        w.check("chkPMAtt")->operatorClick();
        EXPECT_EQ(s.PmAttenuation, 6) << text;
    }
    // the BCI table making moves the monitor power meter in its adapter
    store().TestMethod = 4;
    // Called directly, without touching the check box: the argument alone moves pctPM(2) from 315
    // to 880 and back.
    w.DrawPMAttenuator(true);
    EXPECT_EQ(w.canvas("pctPM", 2)->left(), 880);
    EXPECT_EQ(w.shape("shCablePM", 1)->width(), 5750);
    w.DrawPMAttenuator(false);
    EXPECT_EQ(w.canvas("pctPM", 2)->left(), 315);
    EXPECT_EQ(w.label("lbPM", 8)->left(), 6790);
}

// The first call must clear and disable the boxes without writing that state back, because the
// second call has to restore 12 dB and 3 dB from the same settings.
TEST_F(AutomotiveWindowTest, automotive_AttenuatorsOfTheTwoStandards) {
    VurizorMainUi& w = open();
    model::TestSettings& s = store().AutoSettings;
    s.AttOn = kTrue;
    s.Attenuation = 12;
    s.PmAttOn = kTrue;
    s.PmAttenuation = 3;
    store().AutoDisplay.MethodOption = 1;
    w.ApplyAttenuators();
    EXPECT_EQ(w.check("chkAtten")->value(), 0);
    EXPECT_FALSE(w.check("chkAtten")->enabled());
    EXPECT_FALSE(w.check("chkPMAtt")->enabled());
    EXPECT_TRUE(isSet(s.AttOn));  // kept for the bulk-current-injection tests
    store().AutoDisplay.MethodOption = 0;
    w.ApplyAttenuators();
    EXPECT_EQ(w.check("chkAtten")->value(), 1);
    EXPECT_TRUE(w.check("chkAtten")->enabled());
    EXPECT_EQ(w.textBox("tbAtt")->text(), "12");
    EXPECT_EQ(w.label("lbAtt", 0)->caption(), "12 dB");
    EXPECT_EQ(w.textBox("tbPMAtt")->text(), "3");
    EXPECT_EQ(w.check("chkPMAtt")->value(), 1);
}

TEST_F(AutomotiveWindowTest, automotive_FieldProbeOfTheStriplineCalibration) {
    writeInstrumentList();
    VurizorMainUi& w = open();
    store().TestMethod = 6;
    struct Case {
        const char* meter;
        bool large;
    };
    // The null entry stands for no field meter selected, which draws the same picture as "PROBE
    // K". Exactly one of the two pictures is visible in each case.
    for (const Case& c : {Case{"PROBE HX", true}, Case{"PROBE K", false}, Case{nullptr, false}}) {
        model::instruments().SelFieldMeter = c.meter ? model::instruments().FieldMeters.Item(c.meter) : nullptr;
        w.SetTestType(6);
        EXPECT_EQ(w.canvas("pctHx750")->visible(), c.large) << (c.meter ? c.meter : "none");
        EXPECT_EQ(w.canvas("pctLzc")->visible(), !c.large) << (c.meter ? c.meter : "none");
        EXPECT_TRUE(w.shape("shLzc", 0)->visible());
    }
}

TEST_F(AutomotiveWindowTest, automotive_NoDrawingBeforeTheFirstActivation) {
    VurizorMainUi w;  // loaded, never activated
    // The checks below mean something only while the form is still loading, hence the assertion.
    // The drawing call must then leave the controls as they were loaded.
    ASSERT_TRUE(w.formLoading());
    w.DrawSetupBciMonitor();
    EXPECT_FALSE(w.canvas("pctDevice", 1)->visible());
    EXPECT_TRUE(w.canvas("pctDevice", 0)->visible());
    EXPECT_TRUE(w.canvas("pctCover")->visible());
}

// Screenshots of the components view of each method, on a bench whose instruments are chosen.
TEST_F(AutomotiveWindowTest, automotive_ComponentsViewOfEachMethod) {
    writeInstrumentList();
    VurizorMainUi& w = open();
    model::InstrumentSet& set = model::instruments();
    set.SelGenerator = set.Generators.Item("GEN Q51");
    set.SelPowerMeter = set.PowerMeters.Item("PM TER");
    set.SelFieldMeter = set.FieldMeters.Item("PROBE HX");
    set.SelDevice = set.Devices.Item("BCI PROBE");
    set.SelCurrentProbe = set.CurrentProbes.Item("CP1");
    // The instruments were put straight into the set, not chosen in the window, so their names are
    // put on the drawing here.
    w.ShowGenerator("GEN Q51");
    w.ShowCurrentProbe("CP1");
    w.label("lbHx750")->setCaption("PROBE HX");
    store().AutoSettings.AttOn = kTrue;  // the Components tab shows the stored attenuators
    store().AutoSettings.PmAttOn = kTrue;
    store().AutoSettings.PmAttenuation = 10;
    w.tabStrip("SSTConfig")->operatorSelect(1);
    w.tabStrip("SSTComp")->operatorSelect(0);
    QApplication::processEvents();
    // Indexed by method - 2, so the five names must stay in step with the loop bounds: method 4
    // takes names[2], "bci-table".
    const char* names[] = {"bci", "bci-current-probe", "bci-table", "stripline", "stripline-table"};
    for (int method = 2; method <= 6; ++method) {
        store().TestMethod = method;
        w.SetTestType(method);
        // Pending events are handled before the grab so that the picture shows the method just
        // drawn.
        QApplication::processEvents();
        const QImage shot = w.grab().toImage();
        // Only an empty picture fails the test; the images are saved for viewing and not compared
        // with anything.
        EXPECT_FALSE(shot.isNull());
        saveArtifact(shot, QStringLiteral("automotive-components-method%1-%2").arg(method).arg(names[method - 2]));
    }
}
