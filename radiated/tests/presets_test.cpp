// The radiated standards and their calibration-positions presets, the calibration method, the step
// unit and SetNorma, clicked by the operator.
#include "radiated/panel/radpanel.h"
#include "radiated/tests/radtest.h"

namespace tarvo::radiated::testing {
namespace {

// What a positions option writes (the preset's column).
struct PresetColumn {
    const char* name;
    // The index in the optRad array. It is also the value expected in PresetOption and
    // RadPositionsOption.
    int option;
    // Zero means that the option does not write a number of positions, and the one set before the
    // click must remain.
    qint16 positions;
    qint16 tableMode;
    const char* standardName;
    float stop;
    qint16 modIndex;
    qint16 stepInPercent;
    float depth;
    qint16 methodOption;
};

class RadPresetClick : public RadWindowTest, public ::testing::WithParamInterface<PresetColumn> {};

// The record is first filled with values that no preset uses. A field the preset forgets to write
// keeps its odd value and fails the test: 150 has to become 80, a dwell of 300 has to become 1000.
TEST_P(RadPresetClick, WritesItsColumnAndReleasesTheTable) {
    const PresetColumn& p = GetParam();
    AerixMainUi& w = open();
    model::TestSettings& s = store().RadSettings;
    s.StartFreq = 150;
    s.TestLevel = 3;
    s.Dwell = 300;
    s.Toller = 0.5f;
    s.Positions = 7;
    // The table gets a sweep of its own, so the check of its stop frequency can only pass if the
    // table was rebuilt.
    store().RadTableData.StartFreq = 99;
    store().RadTableData.StopFreq = 555;
    if (p.option == 4) {
        // the 801-3-84 frame is never shown: its option is reached by code only
        w.option("optRad", 4)->setValue(true);
        w.runClick("optRad", 4);
    } else {
        w.tabStrip("SSTConfig")->setTab(0);
        // The nine-point option is disabled until No Compliance is the chosen standard, so a click
        // on it alone would do nothing.
        if (p.option == 3) click(w, "optNoComplMain");
        click(w, "optRad", p.option);
    }
    // The one-point column has 0 here, so the 7 set above is expected to be still there.
    EXPECT_EQ(s.Positions, p.positions ? p.positions : 7);
    EXPECT_EQ(s.StandardMode, p.tableMode);
    // The name is stored in a field of fixed length: "EN 61000-04-03" has 14 characters and is
    // followed by 6 spaces.
    EXPECT_EQ(s.StandardName.value(), QString(QLatin1String(p.standardName)).leftJustified(20, ' '));
    EXPECT_EQ(s.StartFreq, 80.0f);
    EXPECT_EQ(s.StopFreq, p.stop);
    EXPECT_EQ(s.ModIndex, p.modIndex);
    EXPECT_EQ(s.StepInPercent, p.stepInPercent);
    EXPECT_EQ(s.StepPercent, 1.0f);
    EXPECT_EQ(s.Depth, p.depth);
    EXPECT_EQ(s.TestLevel, 10.0f);
    EXPECT_EQ(s.Toller, 1.0f);
    EXPECT_EQ(s.Dwell, 1000.0f);
    EXPECT_EQ(store().RadDisplay.MethodOption, p.methodOption);
    EXPECT_EQ(store().RadDisplay.PresetOption, p.option);
    EXPECT_EQ(w.state().RadPositionsOption, p.option);
    // the table in use is released and rebuilt from the preset's sweep
    EXPECT_EQ(store().RadTableData.StopFreq, p.stop);
    EXPECT_EQ(text(w, "tbFreqStop"), p.stop == 90 ? "90.000" : "1000.000");
    int shown = 0;
    // The dots in view are counted over the whole array, so one left over from a larger layout is
    // noticed too. Nothing is asked of them when the preset sets no positions.
    for (int k = 0; k < 16; ++k) shown += visible(w, "pctDot", k) ? 1 : 0;
    if (p.positions) {
        EXPECT_EQ(shown, p.positions);
    }
}

INSTANTIATE_TEST_SUITE_P(Options, RadPresetClick,
                         ::testing::Values(PresetColumn{"SixteenPoints", 0, 16, -1, "EN 61000-04-03", 1000, 1, 1, 80,
                                                        0},
                                           PresetColumn{"FourPoints", 1, 4, -1, "EN 61000-04-03", 1000, 1, 1, 80, 0},
                                           PresetColumn{"NinePoints", 3, 9, -1, "No Compliance", 1000, 1, 1, 80, 2},
                                           PresetColumn{"OnePoint", 4, 0, 0, "801-03-84", 90, 0, 0, 0, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RadWindowTest, FourPointsLaysOutTwoByTwoDotsFromTheMiddle) {
    AerixMainUi& w = open();
    w.tabStrip("SSTConfig")->setTab(0);
    click(w, "optRad", 1);
    // Dots are indexed row by row but numbered clockwise. The lower left dot has index 2 and
    // number 4, and the lower right has index 3 and number 3.
    const char* numbers[] = {"1", "2", "4", "3"};
    for (int k = 0; k < 4; ++k) {
        EXPECT_TRUE(visible(w, "pctDot", k));
        EXPECT_EQ(caption(w, "lbDot", k), numbers[k]);
    }
    EXPECT_FALSE(visible(w, "pctDot", 4));
    // cells of 2565 / 2 x 2430 / 2 twips, each dot centred in its cell
    EXPECT_EQ(w.find("pctDot", 1)->left(), 641 - 250 + 1282);
    // Half a cell of 1215 is 608, less 250 for half a dot, plus one full cell for the second row:
    // 1573.
    EXPECT_EQ(w.find("pctDot", 2)->top(), 608 - 250 + 1215);
}

TEST_F(RadWindowTest, TheDotsTellDoneMeasuringAndNext) {
    AerixMainUi& w = open();
    // With 16 positions the numbers run outward from the middle, so number and index differ: 1 is
    // at index 5, 2 at 6, 3 at 10, 7 at 0 and 16 at 12.
    w.InitGridEUT(16);
    // The first argument counts from zero here and in SetDoneDot, where 15 means position 16.
    // SetLoadedDot takes the position itself, so 3 means position 3. Mixing them up colours the
    // neighbouring dot.
    w.SetDots(0, 16);  // position 1 begins
    EXPECT_EQ(w.shape("shDot", 5)->fillColor(), 0x0080FF) << "position 1 (index 5) measuring";
    EXPECT_EQ(w.shape("shDot", 6)->fillColor(), 0x80FFFF) << "position 2 next";
    w.SetDoneDot(15, 16);  // position 16 ends
    EXPECT_EQ(w.shape("shDot", 12)->fillColor(), 0x00C000) << "position 16 (index 12) done";
    w.SetLoadedDot(3, 16);  // resume at position 3
    // Resuming at 3 marks the positions before it as done, which turns position 1 from measuring
    // to done.
    EXPECT_EQ(w.shape("shDot", 5)->fillColor(), 0x00C000);
    EXPECT_EQ(w.shape("shDot", 10)->fillColor(), 0x80FFFF) << "position 3 (index 10) to measure";
    w.ResetDot(16);
    // With the high bit set the value names a system colour and is not a mix of red, green and
    // blue.
    EXPECT_EQ(w.shape("shDot", 5)->fillColor(), 0x8000000BLL);
    // The caption 7 at index 0 belongs to the layout of 16. A new layout would have changed it.
    const QVariant none = w.callMethod("InitGridEUT", {1});
    EXPECT_EQ(caption(w, "lbDot", 0), "7") << "one position leaves the grid as it was";
}

TEST_F(RadWindowTest, NoCompliantOffersOnlyItsNinePoints) {
    AerixMainUi& w = open();
    w.tabStrip("SSTConfig")->setTab(0);
    click(w, "optNoComplMain");
    EXPECT_TRUE(enabled(w, "optRad", 3));
    for (int other : {0, 1, 4}) EXPECT_FALSE(enabled(w, "optRad", other)) << other;
    EXPECT_TRUE(w.option("optNoComplMain")->value());
    EXPECT_FALSE(w.option("optRadMain")->value());
    EXPECT_EQ(store().RadSettings.StandardName.value().trimmed(), "No Compliance");
    EXPECT_EQ(store().RunMsgTitle, "N.C. - 9 Points");
    // Going back to the other standard swaps the offer: 0 and 1 open up and 3 is closed.
    click(w, "optRadMain");
    EXPECT_TRUE(enabled(w, "optRad", 0));
    EXPECT_TRUE(enabled(w, "optRad", 1));
    EXPECT_FALSE(enabled(w, "optRad", 3));
}

TEST_F(RadWindowTest, OnePointShowsTheMeasureTabAndTheField) {
    AerixMainUi& w = open();
    // The test starts on the other tab, so the move to tab 1 is caused by the preset.
    w.tabStrip("SSTMain")->setTab(0);
    w.option("optRad", 4)->setValue(true);
    w.runClick("optRad", 4);
    EXPECT_EQ(w.tabStrip("SSTMain")->tab(), 1);
    EXPECT_EQ(store().RadSettings.MeterKind, 0);
    EXPECT_EQ(w.find("frComponents")->toolTipText(), "801.3.84 - Double click for change setup");
    EXPECT_EQ(store().RunMsgTitle, "N.C. - 801.3.84");
    // the set-up table cannot be chosen with one position
    w.tabStrip("SSTMain")->setTab(0);
    // The change to tab 0 is turned down and the strip stays at 1.
    EXPECT_EQ(w.tabStrip("SSTMain")->tab(), 1);
    EXPECT_TRUE(visible(w, "pctGraph"));
}

TEST_F(RadWindowTest, SetNormaShowsTheOptionsOnly) {
    AerixMainUi& w = open();
    w.tabStrip("SSTConfig")->setTab(0);
    click(w, "optNoComplMain");
    // The copies are taken after the click on No Compliance, which writes settings itself. Only
    // what SetNorma changes could make them differ.
    const model::TestSettings before = store().RadSettings;
    const model::DisplaySetting display = store().RadDisplay;
    EXPECT_TRUE(w.callMethod("SetNorma", {1}).isNull());
    EXPECT_TRUE(w.option("optRad", 1)->value());
    EXPECT_TRUE(w.option("optRadMain")->value());
    EXPECT_FALSE(w.option("optNoComplMain")->value());
    EXPECT_EQ(store().RadSettings, before);
    EXPECT_EQ(store().RadDisplay, display);
    // The buttons now show option 1 while the preset in force is still 3: SetNorma moves the
    // display and does not apply the preset.
    EXPECT_EQ(w.state().RadPositionsOption, 3);
}

TEST_F(RadWindowTest, CalibrationMethodAndStepUnit) {
    AerixMainUi& w = open();
    w.tabStrip("SSTMain")->setTab(0);
    click(w, "optTable", 1);
    click(w, "optMakeMethod", 1);
    // The two options are stored as a truth value, 0 for the second and -1 for the first.
    EXPECT_EQ(store().RadSettings.CalMethod, 0);
    click(w, "optMakeMethod", 0);
    EXPECT_EQ(store().RadSettings.CalMethod, -1);
    showSettings(w);
    click(w, "chkStep");
    // The number format follows the unit: three decimals for an absolute step, one for a
    // percentage.
    EXPECT_EQ(text(w, "tbFreqStep"), "1.000");
    click(w, "chkStep");
    EXPECT_EQ(text(w, "tbFreqStep"), "1.0");
    EXPECT_EQ(caption(w, "lbFreqU", 2), "%");
    click(w, "chkSatTest");
    EXPECT_NE(store().RadDisplay.SatTest, 0);
}

TEST_F(RadWindowTest, ModulationPickedIsStoredAndDepthFollows) {
    AerixMainUi& w = open();
    showSettings(w);
    w.combo("cbModName")->setListIndex(6);
    EXPECT_EQ(store().RadSettings.ModIndex, 6);
    EXPECT_EQ(text(w, "tbDepth"), "0") << "a pulse modulation has no depth";
    EXPECT_FALSE(enabled(w, "tbDepth"));
    w.combo("cbModName")->setListIndex(2);
    EXPECT_TRUE(enabled(w, "tbDepth"));
    // The text is padded on the left to three characters, so the space belongs to the expected
    // value.
    EXPECT_EQ(text(w, "tbDepth"), " 80");
}

TEST_F(RadWindowTest, MultiscanSwitchClearsTheSingleScanBoxesAndShowsTheRows) {
    // Two rows that meet at 200 are put in the default file before the window opens. The count of
    // 2 set after the loop is the number that later appears in the caption.
    writeSettings("Var/RadDefault.tst", [](model::TestSettings& s) {
        const float rows[2][2] = {{80, 200}, {200, 1000}};
        for (int r = 0; r < 2; ++r) {
            s.MsStartFreq[std::size_t(r)] = rows[r][0];
            s.MsStopFreq[std::size_t(r)] = rows[r][1];
            s.MsStepFreq[std::size_t(r)] = 1;
            s.MsDwell[std::size_t(r)] = 2000;
            s.MsTestLevel[std::size_t(r)] = 3;
            s.MsCWOn[std::size_t(r)] = 0;
        }
        s.MsRowCount = 2;
    });
    AerixMainUi& w = open();
    showSettings(w);
    // The switch can be used here because the file already holds rows.
    EXPECT_TRUE(enabled(w, "optMultiscan"));
    click(w, "optMultiscan");
    EXPECT_NE(store().RadSettings.MultiScan, 0);
    EXPECT_TRUE(visible(w, "lbNewMultiscan"));
    EXPECT_EQ(caption(w, "lbNewMultiscan"), "MultiScan Parameters ( 2 )");
    EXPECT_FALSE(visible(w, "frSettingsMeasure", 0)) << "the single-scan boxes are not offered";
    EXPECT_FALSE(enabled(w, "optTable", 1)) << "no table is made over several rows";
    // The second click is the way back: the single-scan boxes return with the start frequency of
    // 80 they had before.
    click(w, "optMultiscan");
    EXPECT_EQ(store().RadSettings.MultiScan, 0);
    EXPECT_TRUE(visible(w, "frSettingsMeasure", 0));
    EXPECT_TRUE(enabled(w, "tbFreqStart"));
    EXPECT_EQ(text(w, "tbFreqStart"), "80.000");
    EXPECT_FALSE(visible(w, "lbNewMultiscan"));
}

}  // namespace
}  // namespace tarvo::radiated::testing
