// Standards, test methods and their defaults; the settings panel's two looks; peak conservation and the
// environment impedance.
#include "autotest.h"

using namespace tarvo;
using namespace tarvo::automotive;
using tarvo::automotive::testing::AutomotiveWindowTest;

// The stripline standard is chosen first so that the second standard has to replace values that
// differ from its own defaults. Both clicks go to one window, so what the first leaves behind is
// part of the test.
TEST_F(AutomotiveWindowTest, automotive_StandardAndMethodWriteTheDefaultsAndShowThem) {
    VurizorMainUi& w = open();
    GlobalStore& g = store();
    w.option("optStripLineAuto")->operatorClick();
    EXPECT_EQ(g.TestMethod, 5);
    EXPECT_EQ(g.TableExt, "A5T");
    EXPECT_EQ(g.AutoDisplay.MethodOption, 1);
    EXPECT_EQ(g.AutoStandardTitle, "ISO 11452_5");
    EXPECT_FALSE(w.option("optVurizor", 2)->enabled());
    EXPECT_TRUE(w.option("optVurizor", 5)->value());

    // the operator has changed the sweep meanwhile
    typeAndLeave(w, "tbFreqStart", "1");
    typeAndLeave(w, "tbDwell", "500");
    typeAndLeave(w, "tbToller", "1.2");
    // The typed start must already be in the store here. Otherwise the default of 0.090 found
    // later would prove nothing about overwriting.
    ASSERT_EQ(g.AutoSettings.StartFreq, 1.0f);

    w.option("optAuto06")->operatorClick();  // "B C I" of the pair is still selected
    EXPECT_EQ(g.TestMethod, 2);
    EXPECT_EQ(g.TableExt, "A4T");
    EXPECT_EQ(g.AutoDisplay.PresetOption, 2);
    EXPECT_EQ(g.ChartUnitKind, 0);
    const QStringList boxes{w.textBox("tbFreqStart")->text(), w.textBox("tbFreqStop")->text(),
                            w.textBox("tbDwell")->text(), w.textBox("tbToller")->text(),
                            w.textBox("tbFreqStep")->text()};
    // Text is compared rather than numbers, so the formatting counts too: the start typed as 1
    // comes back as 0.090, the dwell typed as 500 as 1000.
    EXPECT_EQ(boxes, (QStringList{"0.090", "400.000", "1000", "2.5", "1.0"}));
    EXPECT_EQ(w.combo("cbModName")->listIndex(), 1);
    EXPECT_EQ(g.AutoSettings.ModIndex, 1);
    EXPECT_EQ(g.AutoSettings.Depth, 80);

    // what a START writes is what the boxes show
    w.SaveDefaultSettings();
    const QByteArray record = readFile("Var/AutoDefault.TSA");
    ASSERT_EQ(record.size(), 1865);
    // The title is a fixed field of 20 bytes from offset 1276, here 11 characters and 9 blanks of
    // padding. The asserted record size comes first, since a shorter record would cut or shift
    // this slice.
    EXPECT_EQ(record.mid(1276, 20), QByteArray("ISO 11452-4") + QByteArray(9, ' '));
    model::TestSettings saved;
    ASSERT_EQ(model::readSettingsFile(model::App::Automotive, path("Var/AutoDefault.TSA"), saved),
              model::SettingsRead::Ok);
    EXPECT_EQ(saved.StartFreq, 0.09f);
    EXPECT_EQ(saved.StopFreq, 400.0f);
    EXPECT_EQ(saved.Dwell, 1000.0f);
    EXPECT_EQ(saved.Toller, 2.5f);
    EXPECT_EQ(saved.StepPercent, 1.0f);
    EXPECT_EQ(saved.DisplayFile.trimmed(), "\\Var\\AutoDisplaySetting.aid");
    EXPECT_EQ(readFile("Var/AutoDisplaySetting.aid").size(), 1244);
}

TEST_F(AutomotiveWindowTest, automotive_MethodOfTheStandardFamily) {
    VurizorMainUi& w = open();
    GlobalStore& g = store();
    struct Case {
        const char* standard;
        int pairChoice;  // the option of the BCI pair selected before the standard click
        int method;
        qint32 chartUnitKind;
        bool secondDwell;
    };
    // One standard button leads to two methods: with option 2 of the pair selected it gives method
    // 2, with option 3 it gives method 3, chart unit kind 3 and a second dwell entry. The
    // stripline button gives method 5 even though option 3 is selected.
    const Case cases[] = {
        {"optAuto06", 2, 2, 0, false},
        {"optAuto06", 3, 3, 3, true},
        {"optStripLineAuto", 3, 5, 0, false},
    };
    // The stripline case must stay last, because the checks after the loop read the pair as that
    // case leaves it: option 3 still selected, but disabled.
    for (const Case& c : cases) {
        w.option("optVurizor", c.pairChoice)->setValue(true);
        w.option(c.standard)->operatorClick();
        EXPECT_EQ(g.TestMethod, c.method) << c.standard << c.pairChoice;
        EXPECT_EQ(g.ChartUnitKind, c.chartUnitKind) << c.standard << c.pairChoice;
        EXPECT_EQ(w.textBox("tbDwell2Step")->enabled(), c.secondDwell) << c.standard << c.pairChoice;
        EXPECT_FALSE(w.option("optTable", 0)->value());
        EXPECT_TRUE(w.frame("frSetupTable", 2)->visible());
    }
    // the pair keeps its state while it is disabled under ISO 11452-5
    EXPECT_TRUE(w.option("optVurizor", 3)->value());
    EXPECT_FALSE(w.option("optVurizor", 3)->enabled());
}

TEST_F(AutomotiveWindowTest, automotive_OpenedSettingsKeepTheirValues) {
    VurizorMainUi& w = open();
    GlobalStore& g = store();
    g.AutoSettings.StartFreq = 5;
    // While this flag is set, choosing a method changes TestMethod but writes neither the method's
    // defaults nor the stored choice. So the start stays at 5 and PresetOption at 2, although
    // method 3 was asked for. The flag is cleared again before the next call, which does store its
    // choice.
    g.LoadingSettings = kTrue;
    w.optVurizorClick(3);
    g.LoadingSettings = kFalse;
    EXPECT_EQ(g.TestMethod, 3);
    EXPECT_EQ(g.AutoSettings.StartFreq, 5.0f);
    EXPECT_EQ(g.AutoDisplay.PresetOption, 2);  // the method chosen last is not stored either

    // a method index that is no option: only the stored choice and the panel follow
    w.optVurizorClick(0);
    EXPECT_EQ(g.AutoDisplay.PresetOption, 0);
    EXPECT_EQ(g.TestMethod, 3);
    w.reSetSetup();
}

TEST_F(AutomotiveWindowTest, automotive_PanelLooksOfTheTwoStandards) {
    VurizorMainUi& w = open();
    // A control counts as shown only if it is both visible and enabled, so a negative check passes
    // when either is off. The index -1 stands for a control that is not part of an array, and the
    // name must exist in the window because the result is used at once.
    auto shown = [&w](const QString& name, int index = -1) {
        const forms::Control* c = w.find(name, index);
        return c->visible() && c->enabled();
    };
    w.option("optStripLineAuto")->operatorClick();
    EXPECT_FALSE(w.menu("mnuFileChilds", 5)->enabled());
    EXPECT_EQ(w.frame("frSettingsMeasure", 1)->caption(), "Limit");
    EXPECT_TRUE(shown("cbLimit") && shown("tbToller") && shown("lbLimit", 0));
    EXPECT_FALSE(shown("tbLimit") || shown("cmdShowLimit") || shown("tbPWMulti") || shown("lbLimit", 4));
    EXPECT_TRUE(w.frame("frWarning", 0)->visible());
    EXPECT_FALSE(w.frame("frOther", 2)->enabled());

    // Going back in the same window proves that the stripline look is undone, not just that a
    // fresh window starts with the other one.
    w.option("optAuto06")->operatorClick();
    EXPECT_TRUE(w.menu("mnuFileChilds", 5)->enabled());
    EXPECT_EQ(w.frame("frSettingsMeasure", 1)->caption(), "Limit name");
    EXPECT_FALSE(shown("cbLimit") || shown("tbToller") || shown("lbLimit", 3));
    EXPECT_TRUE(shown("tbLimit") && shown("cmdShowLimit") && shown("tbPWMulti") && shown("lbLimit", 5));
    EXPECT_FALSE(w.frame("frWarning", 1)->visible());
    EXPECT_TRUE(w.frame("frOther", 3)->enabled());
    EXPECT_EQ(w.frame("frSettingsMeasure", 1)->height(), 1365);
    EXPECT_TRUE(shown("optPeakConservation"));
}

TEST_F(AutomotiveWindowTest, automotive_PeakConservationAndEnvironmentImpedance) {
    VurizorMainUi& w = open();
    GlobalStore& g = store();
    w.check("optPeakConservation")->operatorClick();
    EXPECT_TRUE(isSet(g.AutoSettings.PeakConservation));
    w.check("optPeakConservation")->operatorClick();
    EXPECT_FALSE(isSet(g.AutoSettings.PeakConservation));
    // The flag is set behind the check box's back, so only SetPeakConservation can bring the box
    // to 1.
    g.AutoSettings.PeakConservation = kTrue;
    w.SetPeakConservation();
    EXPECT_EQ(w.check("optPeakConservation")->value(), 1);

    struct Case {
        int option;
        bool impedance150;
    };
    // The index runs against the flag: option 0 sets it and option 1 clears it, in the test
    // settings and the display settings alike.
    for (const Case& c : {Case{1, false}, Case{0, true}}) {
        w.option("optEnvImp", c.option)->operatorClick();
        EXPECT_EQ(isSet(g.AutoSettings.EnvImpedance), c.impedance150) << c.option;
        EXPECT_EQ(isSet(g.AutoDisplay.EnvImpOption), c.impedance150) << c.option;
    }
}

TEST_F(AutomotiveWindowTest, automotive_MonitorReadoutFollowsMethodAndPowerMeter) {
    writeInstrumentList();
    VurizorMainUi& w = open();
    // With no meter chosen, method 3 leaves the readout disabled; the same method is the first
    // case below with a meter chosen, so the meter alone makes the difference.
    model::instruments().SelPowerMeter.reset();
    w.SetTestType(3);
    EXPECT_FALSE(w.frame("frMonitor")->enabled());  // no power meter chosen
    model::instruments().SelPowerMeter = model::instruments().PowerMeters.Item("PM TER");
    struct Case {
        int method;
        bool enabled;
    };
    // The expected state flips from each case to the next, so a call that left the frame as it was
    // would fail.
    for (const Case& c : {Case{3, true}, Case{2, false}, Case{4, true}, Case{5, false}, Case{6, true}}) {
        w.SetTestType(c.method);
        EXPECT_EQ(w.frame("frMonitor")->enabled(), c.enabled) << c.method;
    }
}
