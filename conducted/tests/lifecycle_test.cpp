// The conducted window's life: first and later activations, the space bar, the close sequence.
#include "conducted/panel/condpanel.h"
#include "conducted/run/conductedrun.h"
#include "conducted/tests/condtest.h"
#include "dialogs/cpmode.h"
#include "dialogs/multiscan.h"
#include "model/instrumentlist.h"
#include "model/modelmessages.h"
#include "testbench/fixture/smallfolder.h"

namespace tarvo::conducted::testing {
namespace {

// Compared character by character with the recorded message, so the carriage return and the double
// spaces matter.
const QString kExitQuestion = QStringLiteral("Are You Sure you \r  want to EXIT  ?");

// Plants values in memory that no file contains, sends the window to the background and activates
// it again. If they survive, the later activation read no file.
TEST_F(CondWindowTest, LaterActivationsReadNothingAgain) {
    writeFile("Temp/Log4Debug.txt", "old log\r\n");
    WirixMainUi& w = open();
    EXPECT_FALSE(QFile::exists(path("Temp/Log4Debug.txt"))) << "the load clears the debug log";
    // Changed only in memory: reading the settings again would replace the 42.
    store().CondSettings.StartFreq = 42;
    model::Generators().Add("generator", "GEN1", "TarvoQ51", "USB", 0, 0, 1000, 0.1f, 10, -100, nullptr, "", "", "", "",
                            0, 0);
    // A flag left standing with no run behind it, which the next activation has to clear.
    w.run().state().CondTestRunning = true;
    // Any other form that is shown and activated takes the activation away from the main window.
    Form other(QStringLiteral("MultiSForm"));
    other.showForm();
    other.activate();
    EXPECT_FALSE(isSet(store().MainFormActive));
    EXPECT_FALSE(w.find("pctCover")->visible()) << "no cover over the drawing while inactive";
    w.activate();
    EXPECT_TRUE(isSet(store().MainFormActive));
    EXPECT_EQ(store().ActiveModule, 1);
    EXPECT_FALSE(w.run().state().CondTestRunning) << "no run is on";
    EXPECT_EQ(store().CondSettings.StartFreq, 42.0f) << "settings not read again";
    EXPECT_EQ(model::Generators().Count(), 1) << "instrument list not read again";
    EXPECT_TRUE(w.state().FormReady) << "the option handlers keep writing the standard defaults";
}

// A run that is on, as the link asks it.
class RunningRun final : public driverlink::RunHooks {
public:
    // The answer that matters here: it tells the window that a run is on, so an activation must
    // leave the run's flags alone. Most other hooks do nothing, as the test never drives this run.
    bool isRunOn() const override { return true; }
    bool holdsSettings() const override { return true; }
    bool isPaused() const override { return false; }
    void holdForExitQuestion() override {}
    void abortForExit() override {}
    bool isTableLevelRun() const override { return false; }
    void endRun() override {}
    void unlockControls() override {}
    void setPause() override {}
    void setDWell2StepEnabled(bool) override {}
    void makeTableAnyway() override {}
    void showReverseFrame(bool) override {}
    bool takesRefusedReading() const override { return false; }
};

// Counterpart of the stale flag in LaterActivationsReadNothingAgain: the same flag must stay when
// the link reports a run that is on.
TEST_F(CondWindowTest, AnActivationDuringARunKeepsItsFlag) {
    WirixMainUi& w = open();
    RunningRun run;
    // The link gets the address of a local object. The window belongs to the fixture and outlives
    // it, so the window's own run has to be put back before the test returns.
    w.link().setRun(&run);
    w.run().state().CondTestRunning = true;
    Form other(QStringLiteral("LogUi"));
    other.showForm();
    other.activate();
    w.activate();
    EXPECT_TRUE(w.run().state().CondTestRunning) << "the event log came and went while the test runs";
    // Turning to this tab must not switch the test method to 4 in the middle of a run.
    w.tabStrip("SSTMain")->setTab(0);
    EXPECT_NE(store().TestMethod, 4) << "the set-up table tab leaves the running test alone";
    w.link().setRun(&w.run());  // the window's own run again
}

TEST_F(CondWindowTest, CorruptDefaultFileIsReportedAndRewritten) {
    // The name is in lower case on purpose: where file names are case-sensitive, rewriting under
    // another spelling would leave this broken file in place and the size check below would fail.
    writeFile("Var/conddefault.tsc", QByteArray(200, '\x7f'));
    WirixMainUi& w = open();
    ASSERT_FALSE(messages().isEmpty());
    EXPECT_TRUE(messages().first().startsWith("File panel corrupt!"));
    // The defaults took over: 230 is the stop frequency of the default settings.
    EXPECT_EQ(store().CondSettings.StopFreq, 230.0f);
    EXPECT_EQ(read("Var/conddefault.tsc").size(), 1865) << "the broken default file is the one rewritten";
    EXPECT_TRUE(w.state().FormReady);
}

// The key is pressed in a text box, not on the Pause button, so the window itself has to catch it.
// The same key is tried without and with an active measurement.
TEST_F(CondWindowTest, SpaceBarAsksAMeasuringRunToPause) {
    WirixMainUi& w = open();
    showSettings(w);
    focusOn(w, "tbToller");
    QTest::keyClick(widgetOf(w, "tbToller"), Qt::Key_Space);
    EXPECT_FALSE(isSet(store().PauseRequest)) << "nothing while no measurement runs";
    store().MeasureActive = kTrue;
    // The key also moves the focus to Pause, and a disabled control cannot take it.
    w.find("cmdPause")->setEnabled(true);
    w.tabStrip("SSTMain")->setTab(1);
    // Changing the tab can move the focus, so it is put back into the text box before the second
    // key press.
    focusOn(w, "tbToller");
    QTest::keyClick(widgetOf(w, "tbToller"), Qt::Key_Space);
    EXPECT_TRUE(isSet(store().PauseRequest));
    EXPECT_EQ(w.activeControl(), w.find("cmdPause"));
}

// The order at closing is: save the list, then ask. Cancel must keep the window and the launcher's
// state, yet the list has been written by then.
TEST_F(CondWindowTest, CloseSavesTheListFirstThenAsks) {
    WirixMainUi& w = open();
    // Removed first, so its presence while the window is still open proves that the close wrote
    // it.
    QFile::remove(path("Var/CondInstrumentsData.asc"));
    dialogs.queueAnswer(vbCancel);
    w.button("cmdExit", 1)->click();
    ASSERT_EQ(messages(), QStringList({kExitQuestion}));
    EXPECT_EQ(dialogs.records().last().icon, vbQuestion);
    EXPECT_EQ(dialogs.records().last().title, "Tarvo Fendra");
    EXPECT_TRUE(QFile::exists(path("Var/CondInstrumentsData.asc"))) << "saved before the question";
    EXPECT_NE(launcher->childWindow("WirixMainUi"), nullptr) << "Cancel keeps the window";
    EXPECT_TRUE(launcher->moduleOpen());
    dialogs.queueAnswer(vbOK);
    // The second way out, through the menu, must run the same close sequence as the button.
    w.menu("mnuExit")->click();
    QApplication::processEvents();
    EXPECT_EQ(launcher->childWindow("WirixMainUi"), nullptr);
    EXPECT_FALSE(launcher->moduleOpen()) << "the launcher's buttons come back";
}

// Var read-only when the window closes: the box names the instrument list it could not save by its path
// (then the exit question as always); the old list stays.
TEST_F(CondWindowTest, AListThatCannotBeSavedAtTheCloseIsNamedByItsPath) {
    WirixMainUi& w = open();
    // Kept to prove that the failed save neither emptied nor shortened the old file.
    const QByteArray list = read("Var/CondInstrumentsData.asc");
    QString whyNot;
    auto readOnly = testbench::SmallFolder::over(path("Var"), testbench::SmallFolder::Kind::ReadOnly, &whyNot);
    // Where such a folder cannot be set up, the test is skipped with the reason instead of
    // failing.
    if (!readOnly) GTEST_SKIP() << whyNot.toStdString();
    // Answered by its text, since the box about the unsaved list comes up before it.
    dialogs.whenText("want to EXIT").answer(vbOK);
    w.button("cmdExit", 1)->click();
    QApplication::processEvents();
    readOnly.reset();
    const QString notSaved =
        model::fileNotSavedText(path("Var/CondInstrumentsData.asc"), files::makeFileError(files::ErrPermissionDenied));
    // The whole list is compared, which fixes both the order of the boxes and that there are only
    // two.
    EXPECT_EQ(messages(), QStringList({notSaved, kExitQuestion}));
    EXPECT_EQ(launcher->childWindow("WirixMainUi"), nullptr);
    EXPECT_EQ(read("Var/CondInstrumentsData.asc"), list);
}

// When the launcher closes, its own question is the only one; the window must not ask again, but
// it still saves its list.
TEST_F(CondWindowTest, LauncherExitClosesWithoutAQuestion) {
    open();
    dialogs.queueAnswer(vbYes);  // the launcher's own question
    EXPECT_TRUE(launcher->close());
    EXPECT_EQ(messages(), QStringList({"Would you like to exit to the Fendra?"}));
    EXPECT_TRUE(QFile::exists(path("Var/CondInstrumentsData.asc")));
}

// The second dialog is opened while the first one is still up, which only works if neither blocks
// the window.
TEST_F(CondWindowTest, SetUpButtonsOpenTheirDialogsModeless) {
    WirixMainUi& w = open();
    showSettings(w);
    w.button("cmdSetupMultiscan")->operatorClick();
    ASSERT_NE(setup::multiScanDialog(model::App::Conducted), nullptr);
    EXPECT_TRUE(setup::multiScanDialog(model::App::Conducted)->isVisible());
    w.tabStrip("SSTConfig")->setTab(0);
    w.option("optCond", 1)->operatorClick();  // the closed-loop set-up is offered with the current probe
    showSettings(w);
    w.button("cmdLimitsSetup")->operatorClick();
    ASSERT_NE(setup::cpModeDialog(), nullptr);
    EXPECT_TRUE(setup::cpModeDialog()->isVisible());
    setup::multiScanDialog(model::App::Conducted)->close();
    setup::cpModeDialog()->close();
}

// Goes from one row, which is refused, to two, which are accepted, and back to a single scan,
// checking the fields each time.
TEST_F(CondWindowTest, MultiScanNeedsTwoRows) {
    WirixMainUi& w = open();
    showSettings(w);
    model::TestSettings& s = store().CondSettings;
    s.MsRowCount = 1;
    w.CondShowScanParameters();
    w.check("optMultiscan")->operatorClick();
    EXPECT_EQ(s.MultiScan, 0) << "one row is no multi-scan";
    s.MsRowCount = 2;
    // The arrays have nine places; -1 fills the ones beyond MsRowCount.
    s.MsStartFreq = {1, 10, -1, -1, -1, -1, -1, -1, -1};
    s.MsStopFreq = {50, 200, -1, -1, -1, -1, -1, -1, -1};
    w.CondShowScanParameters();
    // Clears the box whatever the refused click left in it, so that the next click turns
    // multi-scan on and not off.
    w.check("optMultiscan")->setValue(0);
    w.check("optMultiscan")->operatorClick();
    EXPECT_NE(s.MultiScan, 0);
    EXPECT_TRUE(w.label("lbNewMultiscan")->visible());
    EXPECT_EQ(w.label("lbNewMultiscan")->caption(), "Multiscan Parameters ( 2 )");
    EXPECT_FALSE(w.find("tbDwell")->enabled()) << "the single-scan fields are off";
    // The lowest start and the highest stop of the rows: 1 from the first, 200 from the second.
    EXPECT_EQ(text(w, "tbFreqStart"), "1.000") << "the span of the rows";
    EXPECT_EQ(text(w, "tbFreqStop"), "200.000");
    w.check("optMultiscan")->operatorClick();
    EXPECT_EQ(s.MultiScan, 0);
    EXPECT_TRUE(w.find("tbDwell")->enabled());
    EXPECT_EQ(w.label("lbNewMultiscan")->caption(), "Parameters (Single)");
}

}  // namespace
}  // namespace tarvo::conducted::testing
