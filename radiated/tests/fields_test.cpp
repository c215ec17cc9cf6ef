// The radiated settings boxes, typed into by the operator: what each stores, shows and refuses.
#include "radiated/tests/radtest.h"

namespace tarvo::radiated::testing {
namespace {

// One entry into a box: what is typed, what the box shows after leaving it, and what is stored.
struct BoxEntry {
    const char* name;
    const char* box;
    int page;  // SSTSettings page 0; -1 the "Others" components tab; -2 page 0 in closed-loop levelling
    const char* typed;
    // A refused entry either stays as typed or gives way to the stored value, depending on the
    // box, so each row spells out what it expects.
    const char* shown;
    // A function rather than a value, because the setting has to be read after the entry, while
    // the table of rows is built before any window is open.
    std::function<float()> stored;
    float expected;
    const char* message;  // "" none
};

class RadBoxEntry : public RadWindowTest, public ::testing::WithParamInterface<BoxEntry> {};

// Runs one row of the table: brings up the page holding the box, types, leaves, then checks the
// text shown, the stored setting and the messages. The three are checked separately because an
// entry can be stored with a different rounding than it is shown with, or be refused with or
// without a message.
TEST_P(RadBoxEntry, StoresShowsOrRefuses) {
    const BoxEntry& e = GetParam();
    AerixMainUi& w = open();
    if (e.page == -1) {
        showComponents(w, 3);
    } else {
        if (e.page == -2) {
            // the tolerance is entered only when the field is levelled in closed loop
            store().RadSettings.StandardMode = 0;
            // The mode was written straight into the store, past the window's controls, so the
            // scan parameters are shown again before the tolerance box is typed into.
            w.RadShowScanParameters();
        }
        showSettings(w, 0);
        w.combo("cbModName")->setListIndex(1);  // a modulation with a depth
    }
    // Moving the focus to another control is what makes the window take or refuse the text; typing
    // alone would leave the entry pending.
    typeAndLeave(w, QLatin1String(e.box), QLatin1String(e.typed), "cbModName");
    EXPECT_EQ(text(w, QLatin1String(e.box)), e.shown);
    EXPECT_FLOAT_EQ(e.stored(), e.expected);
    // An expected message must be the only one since the window opened, and a row with an empty
    // message fails on any message at all.
    if (*e.message)
        EXPECT_EQ(messages(), QStringList({QLatin1String(e.message)}));
    else
        EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
}

// These readers go to the store on each call, so they return what the window holds at that moment.
float dwell() { return store().RadSettings.Dwell; }
float depth() { return store().RadSettings.Depth; }
float septum() { return store().RadSettings.SeptumDistance; }
float startFreq() { return store().RadSettings.StartFreq; }
float stopFreq() { return store().RadSettings.StopFreq; }
float stepPercent() { return store().RadSettings.StepPercent; }
float tolerance() { return store().RadSettings.Toller; }

// Compared character for character with what the window shows, so the two texts have to change
// together.
const char* const kDepthMessage = "Modulation depth mast be from 0 to 100 %.";

// Dwell is typed in milliseconds: 20000 shows as 20.0 seconds, while 2500 stays in milliseconds.
// "1000.0" therefore occurs with two meanings: 999999 is stored and shown as rounded seconds, but
// a refused 1000000 brings back the stored 1000 ms. Depth shows the typed 80.5 yet stores 80, a
// half going to the even neighbour. The septum distance is stored as rounded, 0.0755 becoming
// 0.076, whereas a tolerance of 2.54 is stored in full and only shown as 2.5. A percent step
// outside its range is clamped: 0.1 is stored as 0.15 and 7 as 5.
INSTANTIATE_TEST_SUITE_P(
    Boxes, RadBoxEntry,
    ::testing::Values(BoxEntry{"DwellInSeconds", "tbDwell", 0, "20000", "20.0", dwell, 20000, ""},
                      BoxEntry{"DwellInMilliseconds", "tbDwell", 0, "2500", "2500.0", dwell, 2500, ""},
                      BoxEntry{"DwellOfAMillionRefused", "tbDwell", 0, "1000000", "1000.0", dwell, 1000, ""},
                      BoxEntry{"DwellJustBelowAMillion", "tbDwell", 0, "999999", "1000.0", dwell, 999999, ""},
                      BoxEntry{"DwellTooShort", "tbDwell", 0, "5", "1000.0", dwell, 1000, ""},
                      BoxEntry{"DepthWithAHalfStoresTheEvenWhole", "tbDepth", 0, "80.5", "80.5", depth, 80, ""},
                      BoxEntry{"DepthRoundsUp", "tbDepth", 0, "80,6", "80.6", depth, 81, ""},
                      BoxEntry{"DepthOfAHundred", "tbDepth", 0, "100", "100.0", depth, 100, ""},
                      BoxEntry{"DepthAboveAHundred", "tbDepth", 0, "101", "101", depth, 80, kDepthMessage},
                      BoxEntry{"NegativeDepth", "tbDepth", 0, "-1", "-1", depth, 80, kDepthMessage},
                      BoxEntry{"DepthBeyondAWholeNumber", "tbDepth", 0, "1e9", "1e9", depth, 80, kDepthMessage},
                      BoxEntry{"SeptumToTheNearestThousandth", "tbDistance", -1, "0.0755", "0.076", septum, 0.076f, ""},
                      BoxEntry{"NegativeSeptumAccepted", "tbDistance", -1, "-1", "-1.000", septum, -1, ""},
                      BoxEntry{"SeptumOfAMillionRefused", "tbDistance", -1, "1000000", "1.000", septum, 1, ""},
                      BoxEntry{"StartWithADecimalComma", "tbFreqStart", 0, "150,5", "150.500", startFreq, 150.5f, ""},
                      BoxEntry{"StartAboveStop", "tbFreqStart", 0, "2000", "2000", startFreq, 80,
                               "Start Frequency must be lower than Stop Frequency"},
                      BoxEntry{"StopBelowStart", "tbFreqStop", 0, "50", "50", stopFreq, 1000,
                               "Stop Frequency must be higher than Start Frequency"},
                      BoxEntry{"StopBeyondRangeKeepsTheStored", "tbFreqStop", 0, "7000", "1000.000", stopFreq, 1000,
                               ""},
                      BoxEntry{"PercentStepFloor", "tbFreqStep", 0, "0.1", "0.2", stepPercent, 0.15f, ""},
                      BoxEntry{"PercentStepCap", "tbFreqStep", 0, "7", "5.0", stepPercent, 5, ""},
                      BoxEntry{"ToleranceStored", "tbToller", -2, "2,54", "2.5", tolerance, 2.54f, ""},
                      BoxEntry{"ToleranceAboveTheLevelRefused", "tbToller", -2, "11", "1.0", tolerance, 1, ""},
                      BoxEntry{"ZeroToleranceRefused", "tbToller", -2, "0", "1.0", tolerance, 1, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Follows one box through both units: leaving it shows seconds, coming back shows milliseconds
// again, so that an operator always edits the unit that is stored.
TEST_F(RadWindowTest, DwellIsEditedInMillisecondsAndShownInSeconds) {
    AerixMainUi& w = open();
    showSettings(w);
    typeAndLeave(w, "tbDwell", "5000", "cbModName");
    EXPECT_EQ(text(w, "tbDwell"), "5.0");
    EXPECT_EQ(caption(w, "lbDwellU", 0), "s");
    focusOn(w, "tbDwell");
    EXPECT_EQ(text(w, "tbDwell"), "5000.0");
    EXPECT_EQ(caption(w, "lbDwellU", 0), "ms");
    // The six characters of "5000.0", so the next key typed replaces the old value.
    EXPECT_EQ(w.textBox("tbDwell")->selLength(), 6) << "the whole text selected";
    // Enter moves to the start button, whose focus validates the box
    typeInto(w, "tbDwell", "90000");
    pressEnter(w, "tbDwell");
    EXPECT_EQ(w.activeControl(), w.find("cmdExec"));
    EXPECT_EQ(text(w, "tbDwell"), "90.0");
    EXPECT_EQ(w.timer("TimerDwell")->interval(), 1000) << "a long dwell is timed in 1000 ms ticks";
    // 90000 ms divided into ticks of 1000 ms gives 90.
    EXPECT_EQ(store().DwellTicks, 90);
}

TEST_F(RadWindowTest, ForwardCouplingIsThePowerFactorAndBothLabels) {
    AerixMainUi& w = open();
    showComponents(w, 3);
    // Entering 35 first makes the 40 a real change, whatever coupling was loaded.
    typeInto(w, "tbFwdCoupling", "35");
    pressEnter(w, "tbFwdCoupling");
    typeInto(w, "tbFwdCoupling", "40");
    pressEnter(w, "tbFwdCoupling");
    // The decibels become a power ratio: 10 to the power 40/10 is 10000. The labels show the same
    // coupling with a minus sign.
    EXPECT_FLOAT_EQ(store().PmAttFactor, 10000.0f);
    EXPECT_EQ(store().RadSettings.Attenuation, 40.0f);
    EXPECT_EQ(store().RadDisplay.FwdCoupling, 40.0f);
    EXPECT_EQ(text(w, "tbFwdCoupling"), "40.0");
    EXPECT_EQ(caption(w, "lbFwdCoupling", 0), "-40.0 dB");
    EXPECT_EQ(caption(w, "lbFwdCoupling", 1), "-40.0 dB");
    // beyond 80 dB nothing happens, the typed text stays
    typeAndLeave(w, "tbFwdCoupling", "81", "tbRevCoupling");
    EXPECT_EQ(text(w, "tbFwdCoupling"), "81");
    EXPECT_FLOAT_EQ(store().PmAttFactor, 10000.0f);
    typeAndLeave(w, "tbDistance", "0.0755", "tbAmpliGain");
    EXPECT_EQ(caption(w, "lbSeptum"), "Septum distance 0.076 m");
    EXPECT_EQ(store().RadDisplay.RadDistance, 0.076f);
    // The decimal comma is turned into a point even inside a free text such as this name, and both
    // the label and the stored name get the converted form.
    typeAndLeave(w, "tbAmpliGain", "Amp 1,5", "tbFwdCoupling");
    EXPECT_EQ(caption(w, "lbAmpliGain"), "Amp 1.5");
    EXPECT_EQ(store().RadDisplay.AmplifierName.value().trimmed(), "Amp 1.5");
}

// The chart reference: -110 .. 30 dBm, an empty box and a refused value change nothing.
TEST_F(RadWindowTest, ReferenceLevelWithinItsRangeOnly) {
    AerixMainUi& w = open();
    showSettings(w, 2);
    const float before = store().RadDisplay.RefLevel;
    // 31 and -111 lie just outside the limits. Each round compares with the value read at the
    // start, so a refused entry that slipped into the store would show at once.
    for (const char* refused : {"31", "-111", ""}) {
        typeInto(w, "tbReference", QLatin1String(refused));
        pressEnter(w, "tbReference");
        EXPECT_EQ(store().RadDisplay.RefLevel, before) << refused;
        EXPECT_EQ(text(w, "tbReference"), QLatin1String(refused)) << "the typed text stays";
    }
    // Both limits are themselves accepted. 5.5 comes last, so it is the value left in the store
    // for the check after the loop.
    for (const char* accepted : {"-110", "30", "5.5"}) {
        typeInto(w, "tbReference", QLatin1String(accepted));
        pressEnter(w, "tbReference");
        EXPECT_EQ(text(w, "tbReference"), QLatin1String(accepted));
    }
    EXPECT_EQ(store().RadDisplay.RefLevel, 5.5f);
}

// The delay has one check box and one text box on each of two panels, index 0 and index 1.
// Everything is operated at index 0 and mostly checked at index 1, which has to follow in value
// and in enabled state.
TEST_F(RadWindowTest, StartDelayShowsOnBothTabs) {
    AerixMainUi& w = open();
    w.tabStrip("SSTMain")->setTab(1);
    click(w, "chkStartDelay", 0);
    EXPECT_EQ(w.check("chkStartDelay", 1)->value(), 1) << "the calibration panel's box follows";
    EXPECT_TRUE(enabled(w, "tbStartDelay", 1));
    // The leading zero is dropped because the box is rewritten from the number, not from the typed
    // text.
    typeInto(w, "tbStartDelay", "0120", 0);
    pressEnter(w, "tbStartDelay", 0);
    EXPECT_EQ(text(w, "tbStartDelay", 0), "120");
    EXPECT_EQ(text(w, "tbStartDelay", 1), "120");
    // One second over the limit: the message appears and the other panel keeps the last accepted
    // 120.
    typeInto(w, "tbStartDelay", "36001", 0);
    pressEnter(w, "tbStartDelay", 0);
    EXPECT_EQ(messages(), QStringList({"The maximum accepted value is 36000 s"}));
    EXPECT_EQ(text(w, "tbStartDelay", 1), "120");
    click(w, "chkStartDelay", 0);
    EXPECT_EQ(w.check("chkStartDelay", 1)->value(), 0);
    EXPECT_FALSE(enabled(w, "tbStartDelay", 1));
    EXPECT_FALSE(enabled(w, "lbDwellU", 2));
}

TEST_F(RadWindowTest, StepInMegahertzKeepsARefusedText) {
    AerixMainUi& w = open();
    showSettings(w);
    click(w, "chkStep");
    EXPECT_EQ(caption(w, "lbFreqU", 2), "MHz");
    EXPECT_EQ(store().RadSettings.StepInPercent, 0);
    // The check box switches the unit of the sweep step alone; this second percent flag stays set.
    EXPECT_EQ(store().RadSettings.CondStepInPercent, 1);
    // In megahertz a step that is too large is refused with its text left standing and the stored
    // 1 MHz kept, unlike the percent step, which is clamped to its limit.
    typeAndLeave(w, "tbFreqStep", "20", "cbModName");
    EXPECT_EQ(text(w, "tbFreqStep"), "20");
    EXPECT_EQ(store().RadSettings.StepFreq, 1.0f);
    typeAndLeave(w, "tbFreqStep", "0.5", "cbModName");
    EXPECT_EQ(text(w, "tbFreqStep"), "0.500");
    EXPECT_EQ(store().RadSettings.StepFreq, 0.5f);
}

// A sweep box left unchanged keeps the table in use; a change marks it as no longer matching.
TEST_F(RadWindowTest, OnlyARealChangeReleasesTheTableInUse) {
    AerixMainUi& w = open();
    showSettings(w);
    // 85 and 555 differ from the sweep's own 80 and 1000, so they survive only as long as the
    // table is neither released nor rebuilt.
    store().RadTableData.StartFreq = 85;
    store().RadTableData.StopFreq = 555;
    // Typing the stop frequency already stored counts as no change, even though the box was edited
    // and left.
    typeAndLeave(w, "tbFreqStop", "1000", "cbModName");
    EXPECT_EQ(store().RadTableData.StartFreq, 85.0f);
    EXPECT_EQ(store().RadTableData.StopFreq, 555.0f);
    typeAndLeave(w, "tbFreqStop", "900", "cbModName");
    // released, and rebuilt empty from the settings by the set-up grid
    EXPECT_EQ(store().RadTableData.StartFreq, 80.0f);
    EXPECT_EQ(store().RadTableData.StopFreq, 900.0f);
    EXPECT_EQ(w.grid("gridMakeTable", 0)->textMatrix(0, 16), "Points 16");
}

// Test levels are whole numbers the settings can hold.
TEST_F(RadWindowTest, TestLevelIsAWholeNumberWithinTheReadersBounds) {
    AerixMainUi& w = open();
    showSettings(w);
    // The order matters, since a refused entry is expected to leave the level of the row before
    // it. 2.5 and 3.5 round to the even neighbours 2 and 4; 70000, -3 and "abc" then leave 4; 500
    // is the highest level taken, so 501 leaves 500.
    const struct {
        const char* typed;
        float stored;
    } cases[] = {{"2.5", 2}, {"3.5", 4}, {"70000", 4}, {"-3", 4}, {"abc", 4}, {"500", 500}, {"501", 500}};
    for (const auto& c : cases) {
        typeAndLeave(w, "cbLimit", QLatin1String(c.typed), "tbFreqStart");
        EXPECT_EQ(store().RadSettings.TestLevel, c.stored) << c.typed;
    }
    EXPECT_EQ(w.combo("cbLimit")->text(), "500") << "a refused level shows the stored one";
    // The level is padded with zeros to four digits in the name.
    EXPECT_EQ(text(w, "tbMakeFile"), "tab_0500") << "the table to make follows the level";
}

// A level below the stored tolerance takes the tolerance down with it: the settings saved then (at
// START, or with Save) are read back whole, not as a corrupt file replaced by the defaults.
TEST_F(RadWindowTest, ALevelBelowTheToleranceKeepsTheSettingsReadable) {
    // The tolerance of 5 is what a level of 3 will undercut. The stop frequency of 700 is a
    // marker: a fresh window has 1000, so 700 after the restart can only come from the saved file.
    writeSettings("Var/RadDefault.tst", [](model::TestSettings& s) {
        s.Toller = 5;
        s.StopFreq = 700;
    });
    AerixMainUi& w = open();
    showSettings(w);
    // half typed and saved from the menu: what is stored still reads back
    typeInto(w, "cbLimit", "3");
    dialogs.queueAnswer(vbYes);
    clickMenu(w, "mnuFileChilds", 2);
    const model::TestSettings halfTyped = readSettings("Var/RadDefault.tst");
    // Holds whether or not the save takes the pending level; the rule is only that the file never
    // has a tolerance above its level.
    EXPECT_LE(halfTyped.Toller, halfTyped.TestLevel);
    // left: the level is taken, the tolerance follows it down
    focusOn(w, "tbFreqStart");
    EXPECT_EQ(store().RadSettings.TestLevel, 3.0f);
    EXPECT_EQ(store().RadSettings.Toller, 3.0f);
    EXPECT_EQ(text(w, "tbToller"), "3.0");
    // The second save writes the lowered pair of 3 and 3, which the restarted window then has to
    // read back without the corrupt-file message.
    dialogs.queueAnswer(vbYes);
    clickMenu(w, "mnuFileChilds", 2);
    AerixMainUi& again = restart();
    EXPECT_FALSE(messages().contains(QStringLiteral("File panel corrupt!") + QChar(13) +
                                     QStringLiteral("Default will be set") + QChar(13)))
        << messages().join('|').toStdString();
    EXPECT_EQ(store().RadSettings.TestLevel, 3.0f);
    EXPECT_EQ(store().RadSettings.StopFreq, 700.0f) << "the operator's settings, not the defaults";
    EXPECT_EQ(again.combo("cbLimit")->text(), "3");
}

}  // namespace
}  // namespace tarvo::radiated::testing
