// The settings boxes as the operator uses them: typing, Enter, leaving the box, and what each box
// stores, shows and says.
#include "conducted/tests/condtest.h"

#include <functional>

namespace tarvo::conducted::testing {
namespace {

// Types into the settings boxes of a freshly opened window, leaves them by moving the focus, and
// compares the text left in the box, the value in the global store and the messages shown. A table
// of cases feeds one parameterized test for single boxes. The tests after it cover longer
// sessions: labels, Enter, window switches, and values whose outcome depends on the ones typed
// before. Expected numbers rest on the defaults of a reset store, so changing a default changes
// the expectations here.
model::TestSettings& cond() { return store().CondSettings; }

// One typing session: boxes typed in order (each left by clicking the next, the last by clicking
// the start button), then what the last box shows, what was stored and the messages.
struct Typed {
    const char* box;
    const char* text;
};
// One row of the table: where the box is, what is typed, and the three results to expect.
struct BoxCase {
    const char* name;
    int settingsPage;  // -1: the components tab "Others"
    std::vector<Typed> typing;
    const char* shows;
    // Called after the last box is left. It reads the global store at that moment, not when the
    // table is built.
    std::function<bool()> stored;
    // The complete list in order, so an empty list demands that the window says nothing.
    QStringList messages;
    // Runs once the page is in front and before the typing. Rows that need no preparation leave it
    // empty, and the test checks for that before calling it.
    std::function<void(WirixMainUi&)> prepare = {};
};

// GoogleTest finds this by argument lookup and prints the row's name. Without it a failure would
// show the raw bytes of the struct.
void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

// The power-meter attenuator box is offered while its check box is ticked.
void tickPmAttenuator(WirixMainUi& w) { w.check("chkPMAtt")->operatorClick(); }
// The coupler boxes are offered while a power meter with a forward channel is chosen.
void offerCoupler(WirixMainUi& w) {
    // Enables the controls directly instead of choosing a power meter. The frame is included
    // because in Qt a disabled parent keeps its children disabled.
    for (const char* name : {"frCoupler", "tbFwdCoupling", "tbRevCoupling"}) w.find(name)->setEnabled(true);
}

// Messages are compared whole, so these texts must equal the window's own letter for letter.
const QString kStartNotBelowStop = "Start Frequency must be lower than Stop Frequency";
const QString kStopNotAboveStart = "Stop Frequency must be higher than Start Frequency";
const QString kToleranceTooHigh = "Tollerance mast be lower than 25% of limit value";
const QString kNotPositiveInteger = "Must be a positive integer number.";
const QString kDwellTooLong = "The maximum accepted value is 36000 s";

// The rows sit on the edges of each box. With a level of 10 the tolerance may reach a quarter, so
// 2.5 is stored and 2.6 is refused. Attenuator halves round to even in the store while the box
// keeps its text: 6.5 gives 6 and 7.5 gives 8. A power-meter attenuation of 50 gives the factor
// 10^(50/10) = 100000. Refusals differ by box: a start of 1000 stays visible, while a bad
// tolerance or dwell is replaced by the stored value.
std::vector<BoxCase> boxCases() {
    return {
        {"StartWithADecimalComma",
         0,
         {{"tbFreqStart", "5"}, {"tbFreqStart", "0,15"}},
         "0.150",
         [] { return cond().StartFreq == 0.15f; },
         {}},
        {"StartNotBelowStopIsRefusedWithItsText",
         0,
         {{"tbFreqStart", "1000"}},
         "1000",
         [] { return cond().StartFreq == 0.15f; },
         {kStartNotBelowStop}},
        {"StopNotAboveStartIsRefusedWithItsText",
         0,
         {{"tbFreqStop", "0.1"}},
         "0.1",
         [] { return cond().StopFreq == 230.0f; },
         {kStopNotAboveStart}},
        {"StartOutOfRangeShowsTheStoredStart",
         0,
         {{"tbFreqStart", "0.000001"}},
         "0.150",
         [] { return cond().StartFreq == 0.15f; },
         {}},
        {"PercentStepBelowFloor", 0, {{"tbFreqStep", "0.1"}}, "0.15", [] { return cond().StepPercent == 0.15f; }, {}},
        {"PercentStepJustAboveFloorStays",
         0,
         {{"tbFreqStep", "0.14"}},
         "0.14",
         [] { return cond().StepPercent == 0.14f; },
         {}},
        {"PercentStepCapped", 0, {{"tbFreqStep", "7"}}, "5.0", [] { return cond().StepPercent == 5.0f; }, {}},
        {"PercentStepOne", 0, {{"tbFreqStep", "1"}}, "1.0", [] { return cond().StepPercent == 1.0f; }, {}},
        {"DwellTooShortShowsTheStoredDwell", 0, {{"tbDwell", "5"}}, "1000", [] { return cond().Dwell == 1000.0f; }, {}},
        {"DwellAccepted", 0, {{"tbDwell", "20000"}}, "20000", [] { return cond().Dwell == 20000.0f; }, {}},
        {"ToleranceAtAQuarterOfTheLevel", 0, {{"tbToller", "2.5"}}, "2.5", [] { return cond().Toller == 2.5f; }, {}},
        {"ToleranceAboveAQuarter",
         0,
         {{"tbToller", "2.6"}},
         "2.5",
         [] { return cond().Toller == 2.5f; },
         {kToleranceTooHigh}},
        {"ToleranceBelowATenth",
         0,
         {{"tbToller", "0.05"}},
         "2.5",
         [] { return cond().Toller == 2.5f; },
         {kToleranceTooHigh}},
        {"ToleranceKeepsThreeDecimals",
         0,
         {{"tbToller", "1.23456"}},
         "1.235",
         [] { return cond().Toller == 1.235f; },
         {}},
        {"AttenuatorHalfGoesToEven", -1, {{"tbAtt", "6.5"}}, "6.5", [] { return cond().Attenuation == 6.0f; }, {}},
        {"AttenuatorHalfUp", -1, {{"tbAtt", "7.5"}}, "7.5", [] { return cond().Attenuation == 8.0f; }, {}},
        {"AttenuatorBeyondSixteenBitsKeepsTheStoredOne",
         -1,
         {{"tbAtt", "40000"}},
         "6",
         [] { return cond().Attenuation == 6.0f; },
         {}},
        {"PowerMeterAttenuatorSetsTheFactor",
         -1,
         {{"tbPMAtt", "50"}},
         "50",
         [] { return cond().PmAttenuation == 50 && store().PmAttFactor == 100000.0f; },
         {},
         tickPmAttenuator},
        {"CouplingAboveEightyChangesNothing",
         -1,
         {{"tbFwdCoupling", "81"}},
         "81",
         [] { return store().CondDisplay.FwdCoupling == 40.0f; },
         {},
         offerCoupler},
        {"CouplingRoundsItsText",
         -1,
         {{"tbFwdCoupling", "35.6"}},
         "36",
         [] { return store().CondDisplay.FwdCoupling == 35.6f; },
         {},
         offerCoupler},
        {"AmplifierNameTakesAPoint",
         -1,
         {{"tbAmpliGain", "Amp,1"}},
         "Amp.1",
         [] { return store().CondDisplay.AmplifierName.trimmed() == "Amp.1"; },
         {}},
    };
}

class CondFields : public CondWindowTest, public ::testing::WithParamInterface<BoxCase> {};

// Every row gets its own window and a reset store, so no row sees what another one stored.
TEST_P(CondFields, TypedAndLeft) {
    const BoxCase& c = GetParam();
    WirixMainUi& w = open();
    if (c.settingsPage >= 0)
        showSettings(w, c.settingsPage);
    else
        showComponents(w, 4);
    if (c.prepare) c.prepare(w);
    for (const Typed& t : c.typing) typeInto(w, t.box, t.text);
    // Focusing the button makes the last box validate. It does not press the button, so no run
    // starts.
    focusOn(w, "cmdExec");
    const QString last = c.typing.back().box;
    // Only the box typed last is read back. Values typed earlier in the session show up through
    // the stored result.
    EXPECT_EQ(text(w, last), c.shows);
    EXPECT_TRUE(c.stored());
    EXPECT_EQ(messages(), c.messages) << "one message per refused value, none for a box taking the focus back";
}

// The row names become part of the test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Boxes, CondFields, ::testing::ValuesIn(boxCases()),
                         [](const ::testing::TestParamInfo<BoxCase>& i) { return std::string(i.param.name); });

// The labels show whole numbers even where the box keeps a fraction: 7.5 becomes 8 dB, and a
// coupling of 35.6 is shown with a minus sign as -36 dB. The one power-meter attenuation appears
// on two labels.
TEST_F(CondWindowTest, LabelsFollowTheComponentBoxes) {
    WirixMainUi& w = open();
    showComponents(w, 4);
    // These boxes must be enabled before the typing, because a disabled widget cannot take the
    // focus.
    tickPmAttenuator(w);
    offerCoupler(w);
    typeInto(w, "tbAtt", "7.5");
    typeInto(w, "tbPMAtt", "12");
    typeInto(w, "tbFwdCoupling", "35.6");
    typeInto(w, "tbAmpliGain", "Amp,1");
    focusOn(w, "cmdExec");
    EXPECT_EQ(w.label("lbAtt", 0)->caption(), "8 dB");
    EXPECT_EQ(w.label("lbAtt", 1)->caption(), "12 dB");
    EXPECT_EQ(w.label("lbAtt", 2)->caption(), "12 dB");
    EXPECT_EQ(w.label("lbFwdCoupling")->caption(), "-36 dB");
    EXPECT_EQ(w.label("lbAmpliGain")->caption(), "Amp.1");
}

TEST_F(CondWindowTest, EnterMovesOnOrValidates) {
    WirixMainUi& w = open();
    showSettings(w);
    // the frequency boxes move the focus on; the focus change validates once
    typeInto(w, "tbFreqStart", "5");
    // Enter only moves on to the stop box. Leaving the start box is what stores 5 and rewrites the
    // text as 5.000.
    pressEnter(w, "tbFreqStart");
    EXPECT_EQ(w.activeControl(), w.find("tbFreqStop"));
    EXPECT_EQ(cond().StartFreq, 5.0f);
    EXPECT_EQ(text(w, "tbFreqStart"), "5.000");
    // a box that validates on Enter shows the stored dwell at once, and again when left
    typeInto(w, "tbDwell", "5");
    pressEnter(w, "tbDwell");
    EXPECT_EQ(text(w, "tbDwell"), "1000");
    typeInto(w, "tbDwell", "2000");
    pressEnter(w, "tbDwell");
    EXPECT_EQ(cond().Dwell, 2000.0f);
    // The dwell timer follows the stored dwell, in milliseconds.
    EXPECT_EQ(w.timer("TimerDwell")->interval(), 2000);
    // Leaving the box validates the dwell a second time, which must not change a value already
    // accepted.
    focusOn(w, "cmdExec");
    EXPECT_EQ(cond().Dwell, 2000.0f);
    // with an AM modulation the depth box reformats on Enter, and stores within the reader's range
    w.combo("cbModName")->operatorSelect(1);
    typeInto(w, "tbDepth", "55");
    pressEnter(w, "tbDepth");
    EXPECT_EQ(text(w, "tbDepth"), "55.0");
    // The stored depth is still 80 here, although the box already reads 55.0. It changes when the
    // focus leaves below.
    EXPECT_EQ(cond().Depth, 80.0f) << "Enter only reformats";
    focusOn(w, "cmdExec");
    EXPECT_EQ(cond().Depth, 55.0f);
    // This covers the whole session: even the dwell of 5 was put back without a message.
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(CondWindowTest, TableNameCannotLeaveTheTableFolder) {
    WirixMainUi& w = open();
    w.tabStrip("SSTMain")->setTab(0);
    // The frame is shown directly, because a box in a hidden frame cannot take the focus.
    w.frame("frSetupTable", 1)->setVisible(true);
    // The doubled backslash is one character in the text, so the name typed is a step up to the
    // parent folder.
    typeInto(w, "tbMakeFile", "..\\x");
    focusOn(w, "cmdMakeExec");
    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(cond().TableName.trimmed(), "None");
    // a name longer than the settings keep would name the table of its first 50 letters: refused, with why
    const QString sixty = QString(60, QLatin1Char('T'));
    typeInto(w, "tbMakeFile", sixty);
    focusOn(w, "cmdMakeExec");
    // The records are not cleared in this test, so the count includes the refusal of the first
    // name.
    ASSERT_EQ(messages().size(), 2);
    EXPECT_TRUE(messages().back().contains("it is 60 characters long in the settings file, which holds 50"))
        << messages().back().toStdString();
    EXPECT_EQ(cond().TableName.trimmed(), "None");
    EXPECT_EQ(text(w, "tbMakeFile"), sixty) << "the box keeps the whole text";
}

TEST_F(CondWindowTest, AWindowSwitchValidatesNothing) {
    WirixMainUi& w = open();
    showSettings(w);
    // 5000 lies above the stored stop of 230, so any validation would give itself away with a
    // message.
    typeInto(w, "tbFreqStart", "5000");
    Form other(QStringLiteral("LogUi"));
    other.showForm();
    // Activating another window takes the keyboard focus from the box without the operator leaving
    // it. The window must tell the two apart.
    other.activate();
    w.activate();
    EXPECT_TRUE(messages().isEmpty()) << "the start box still has the focus";
    EXPECT_EQ(w.activeControl(), w.find("tbFreqStart"));
    focusOn(w, "cmdExec");
    // Exactly one message now shows that the validation was only put off by the switch, not lost
    // or run twice.
    EXPECT_EQ(messages(), QStringList({kStartNotBelowStop}));
}

TEST_F(CondWindowTest, StartDelayTakesWholeSecondsUpTo36000) {
    struct Case {
        const char* typed;
        QString shows;
        QStringList messages;
    };
    // Refused texts stay in the box as typed, while an accepted 007 is rewritten as 7. The number
    // of twenty nines does not fit in 64 bits and must still be reported as too long, not wrap
    // round to some other value.
    const Case cases[] = {
        {"-5", "-5", {kNotPositiveInteger}},
        {"1.5", "1.5", {kNotPositiveInteger}},
        {"36001", "36001", {kDwellTooLong}},
        {"99999999999999999999", "99999999999999999999", {kDwellTooLong}},
        {"0", "0", {}},
        {"007", "7", {}},
    };
    WirixMainUi& w = open();
    w.tabStrip("SSTMain")->setTab(1);
    // The delay box takes input only while its check box is ticked.
    w.check("chkStartDelay")->operatorClick();
    ASSERT_TRUE(w.find("tbStartDelay")->enabled());
    for (const Case& c : cases) {
        // Cleared for each case, so each list holds the messages of that case alone.
        dialogs.clearRecords();
        typeInto(w, "tbStartDelay", c.typed);
        focusOn(w, "cmdExec");
        EXPECT_EQ(text(w, "tbStartDelay"), c.shows) << c.typed;
        EXPECT_EQ(messages(), c.messages) << c.typed;
    }
    // Enter validates, and leaving validates the text that stayed once more
    dialogs.clearRecords();
    typeInto(w, "tbStartDelay", "abc");
    pressEnter(w, "tbStartDelay");
    focusOn(w, "cmdExec");
    // The same message comes twice: once from Enter and once from leaving the box with the text
    // unchanged.
    EXPECT_EQ(messages(), QStringList({kNotPositiveInteger, kNotPositiveInteger}));
}

TEST_F(CondWindowTest, TestLevelListStoresWhatTheRunCanUse) {
    WirixMainUi& w = open();
    showSettings(w);
    struct Case {
        const char* typed;
        float level;
        QString tolerance;
    };
    // The order matters. The refused texts 0, -2, abc and 501 expect the 3.5 stored by the row
    // before them, read from a decimal comma. The tolerance follows each accepted level at a
    // quarter: 30 gives 7.5 and 3.5 gives 0.875.
    const Case cases[] = {
        {"30", 30, "7.5"},      {"3,5", 3.5f, "0.875"}, {"0", 3.5f, "0.875"}, {"-2", 3.5f, "0.875"},
        {"abc", 3.5f, "0.875"}, {"501", 3.5f, "0.875"}, {"10", 10, "2.5"},
    };
    for (const Case& c : cases) {
        typeInto(w, "cbLimit", c.typed);
        focusOn(w, "cmdExec");
        EXPECT_EQ(cond().TestLevel, c.level) << c.typed;
        EXPECT_EQ(text(w, "tbToller"), c.tolerance) << c.typed;
    }
    // Unlike the frequency boxes, this list drops a bad level without saying so.
    EXPECT_TRUE(messages().isEmpty());
}

// Without a standard the operator's tolerance stays when the level changes, unless the level falls below
// it: then the settings saved at START would not read back, so it takes a quarter of the level.
TEST_F(CondWindowTest, OwnToleranceStaysUnlessTheLevelFallsBelowIt) {
    WirixMainUi& w = open();
    showSettings(w);
    cond().StandardMode = 0;
    typeInto(w, "cbLimit", "10");
    focusOn(w, "cmdExec");
    // Set after the level of 10 has been taken in, so that level change cannot overwrite the
    // operator's tolerance.
    cond().Toller = 2;
    struct Case {
        const char* typed;
        float tolerance;
    };
    // The tolerance of 2 survives a level of 3 although a quarter of that is 0.75, because 2 is
    // still below the level. Only at 1 does the level fall below it, and the tolerance becomes 1 /
    // 4 = 0.25.
    for (const Case& c : {Case{"30", 2}, Case{"3", 2}, Case{"1", 0.25f}}) {
        typeInto(w, "cbLimit", c.typed);
        focusOn(w, "cmdExec");
        EXPECT_EQ(cond().Toller, c.tolerance) << c.typed;
        // After each level the settings must pass the program's own check, also where the
        // tolerance was left alone.
        EXPECT_EQ(model::countSettingsFaults(model::App::Conducted, cond()), 0) << c.typed;
    }
    EXPECT_EQ(text(w, "tbToller"), "0.25");
}

}  // namespace
}  // namespace tarvo::conducted::testing
