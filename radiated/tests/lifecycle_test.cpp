// The radiated window's life: the load and first activation on a fresh or a prepared program folder,
// later activations, the space bar, the File menu array and the close sequence.
#include "dialogs/multiscan.h"
#include "model/instrumentlist.h"
#include "model/modelmessages.h"
#include "radiated/panel/radpanel.h"
#include "radiated/tests/radtest.h"
#include "testbench/fixture/smallfolder.h"

#include <cmath>

namespace tarvo::radiated::testing {
namespace {

// The text is compared character for character, so both carriage returns, the double space after
// them and the two spaces before the question mark have to stay.
const QString kExitQuestion = QStringLiteral("Are You Sure you \r\r  want to EXIT  ?");

// Nothing is written to the folder before the window opens. The window has to create the default
// file itself, without any box, and show the same values that the file holds.
TEST_F(RadWindowTest, EmptyProgramFolderGetsTheDefaultFile) {
    AerixMainUi& w = open();
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
    // The size is asserted before the file is parsed, since a wrong length would make every value
    // read after it meaningless.
    ASSERT_EQ(read("Var/RadDefault.tst").size(), 1865);
    const model::TestSettings s = readSettings("Var/RadDefault.tst");
    EXPECT_EQ(s.StartFreq, 80.0f);
    EXPECT_EQ(s.StopFreq, 1000.0f);
    EXPECT_EQ(s.Positions, 16);
    EXPECT_NE(s.StepInPercent, 0);
    EXPECT_EQ(store().RadSettingsFile, files::programPath(QStringLiteral("\\Var\\RadDefault.tst")));
    // the settings shown, the drawing in front, the cover gone, the progress window closed
    EXPECT_EQ(text(w, "tbFreqStart"), "80.000");
    EXPECT_EQ(text(w, "tbFreqStop"), "1000.000");
    EXPECT_EQ(text(w, "tbFreqStep"), "1.0");
    // The unit label follows StepInPercent: any value other than zero shows "%", and the step box
    // beside it has one decimal.
    EXPECT_EQ(caption(w, "lbFreqU", 2), "%");
    EXPECT_TRUE(visible(w, "pctComponents"));
    EXPECT_FALSE(visible(w, "pctGraph"));
    EXPECT_FALSE(visible(w, "pctCover"));
    EXPECT_EQ(w.tabStrip("SSTMain")->tab(), 1);
    EXPECT_EQ(w.combo("cbLimit")->items(), QStringList({"1", "3", "10", "30"}));
    EXPECT_EQ(w.combo("cbModName")->items().size(), 13);
    EXPECT_EQ(store().ActiveModule, 0);
    EXPECT_EQ(store().ChartUnitKind, 1);
    EXPECT_EQ(store().RunMsgTitle, "IEC 61000-4-3");
    EXPECT_TRUE(w.menu("mnuEnLogUi")->checked());
    // One row is the heading alone, as the folder has no instrument list.
    for (int k : {0, 1, 2}) EXPECT_EQ(w.grid("GridComps", k)->rows(), 1) << "grid " << k;
    // Entries without a frequency hold -9999; a low and a high index are sampled instead of the
    // whole array.
    EXPECT_EQ(w.state().RadFreqValues[0], -9999);
    EXPECT_EQ(w.state().RadFreqValues[1700], -9999);
}

// The modulation of the default file as the first activation leaves it.
struct StoredModulation {
    // This becomes the last part of the test name, so it must be unique and hold only letters,
    // digits or underscores.
    const char* name;
    // The index written to the default file before the window opens, and below it the index
    // expected in the record afterwards.
    qint16 stored;
    qint16 shown;
    const char* text;
};

class RadModulationAtStart : public RadWindowTest, public ::testing::WithParamInterface<StoredModulation> {};

TEST_P(RadModulationAtStart, BeyondTheFifthOpensAsOff) {
    const StoredModulation m = GetParam();
    // The file has to be in place before open(), because the settings are read while the window
    // loads.
    writeSettings("Var/RadDefault.tst", [&](model::TestSettings& s) { s.ModIndex = m.stored; });
    AerixMainUi& w = open();
    // The record is checked as well as the box: an index that is only displayed as OFF would still
    // be used by a later run.
    EXPECT_EQ(store().RadSettings.ModIndex, m.shown);
    EXPECT_EQ(w.combo("cbModName")->text(), m.text);
}

// Index 5 is the highest that survives. 7 and 12 both end as 0, although the list offers 13
// entries and either could be shown.
INSTANTIATE_TEST_SUITE_P(Stored, RadModulationAtStart,
                         ::testing::Values(StoredModulation{"Pulse100Hz", 7, 0, "OFF"},
                                           StoredModulation{"External", 12, 0, "OFF"},
                                           StoredModulation{"AM1kHz", 1, 1, "Int AM 1kHz"},
                                           StoredModulation{"Pulse200Hz", 5, 5, "Int Pulse 200Hz"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RadWindowTest, SavedCouplingsAreTheOnesInUseAfterARestart) {
    AerixMainUi& w = open();
    EXPECT_EQ(text(w, "tbFwdCoupling"), "40.0");
    // The factor is the coupling turned from decibels into a power ratio: 40 dB gives 10^(40/10) =
    // 10000, and the 30 dB typed below gives 1000.
    EXPECT_FLOAT_EQ(store().PmAttFactor, 10000.0f);
    showComponents(w, 3);
    typeInto(w, "tbFwdCoupling", "30");
    // Enter makes the typed text take effect; the factor checked below depends on it.
    pressEnter(w, "tbFwdCoupling");
    typeInto(w, "tbRevCoupling", "25");
    pressEnter(w, "tbRevCoupling");
    // The reverse coupling of 25 dB was entered last and leaves this factor alone. It follows the
    // forward coupling.
    EXPECT_FLOAT_EQ(store().PmAttFactor, 1000.0f);
    dialogs.queueAnswer(vbYes);
    clickMenu(w, "mnuFileChilds", 2);

    AerixMainUi& again = restart();
    EXPECT_EQ(text(again, "tbFwdCoupling"), "30.0");
    EXPECT_EQ(text(again, "tbRevCoupling"), "25.0");
    // The drawing shows the coupling with its sign turned, so 30.0 in the box reads as -30.0 dB.
    EXPECT_EQ(caption(again, "lbFwdCoupling", 0), "-30.0 dB");
    EXPECT_EQ(caption(again, "lbRevCoupling"), "-25.0 dB");
    EXPECT_EQ(store().RadSettings.Attenuation, 30.0f);
    EXPECT_FLOAT_EQ(store().PmAttFactor, 1000.0f) << "power readings are not scaled by the design's 40 dB";
}

TEST_F(RadWindowTest, WrongLengthDefaultFileIsToldAndReplaced) {
    // One byte short of the 1865 that a settings file has, the smallest error in length.
    writeFile("Var/RadDefault.tst", QByteArray(1864, '\0'));
    AerixMainUi& w = open();
    // Asserted because the lines below index into the boxes; with fewer than two they would read
    // past the end.
    ASSERT_EQ(messages().size(), 2) << messages().join('|').toStdString();
    EXPECT_TRUE(messages().at(0).startsWith("File panel corrupt!"));
    EXPECT_EQ(dialogs.records().at(1).text, "BAD NAME");
    EXPECT_EQ(dialogs.records().at(1).title, "OPENING FILE");
    EXPECT_EQ(dialogs.records().at(1).icon, vbCritical);
    EXPECT_EQ(read("Var/RadDefault.tst").size(), 1865) << "the defaults replace the broken default file";
    EXPECT_EQ(store().RadSettings.StopFreq, 1000.0f);
    EXPECT_TRUE(w.state().FormReady);
}

TEST_F(RadWindowTest, LaterActivationsReadNothingAgain) {
    AerixMainUi& w = open();
    // 42 differs from the 80 in the default file, so a second reading of the settings would show.
    // The generator added below works the same way for the instrument list, which is empty on the
    // disk.
    store().RadSettings.StartFreq = 42;
    store().ChartUnitKind = 3;
    model::Generators().Add("generator", "GEN1", "TarvoQ51", "USB", 0, 0, 1000, 0.1f, 10, -100, nullptr, "", "", "", "",
                            0, 0);
    // Another form has to become active first. It takes MainFormActive away, so the activation
    // that follows is a real return to the window.
    Form other(QStringLiteral("MultiSForm"));
    other.showForm();
    other.activate();
    EXPECT_FALSE(isSet(store().MainFormActive));
    w.activate();
    EXPECT_TRUE(isSet(store().MainFormActive));
    // The chart unit is the exception: each activation tested here puts it back to 1, while
    // settings and list stay as they were.
    EXPECT_EQ(store().ChartUnitKind, 1);
    EXPECT_EQ(store().RadSettings.StartFreq, 42.0f) << "settings not read again";
    EXPECT_EQ(model::Generators().Count(), 1) << "instrument list not read again";
    EXPECT_TRUE(w.state().FormReady) << "the presets keep writing their parameters";
    EXPECT_FALSE(visible(w, "pctCover"));
}

TEST_F(RadWindowTest, SpaceBarOnTheMultiscanButtonAsksAMeasuringRunToPause) {
    AerixMainUi& w = open();
    // The page with the button must be in front, since a hidden widget does not get the focus.
    showSettings(w);
    focusOn(w, "cmdSetupMultiscan");
    // The key does two things, it presses the focused button and it reaches the pause handling,
    // and the second must stay silent without a run.
    QTest::keyClick(widgetOf(w, "cmdSetupMultiscan"), Qt::Key_Space);
    EXPECT_FALSE(isSet(store().PauseRequest)) << "nothing while no measurement runs";
    // the button itself opened the radiated multi-scan dialog
    setup::MultiScanDialog* multiscan = setup::multiScanDialog(model::App::Radiated);
    ASSERT_NE(multiscan, nullptr);
    multiscan->close();
    QApplication::processEvents();
    // The dialog took the activation with it. Without an active window the focus moves below would
    // have no effect.
    QApplication::setActiveWindow(launcher.get());
    w.activate();
    store().MeasureActive = kTrue;
    // The flag above only imitates a run, so the Pause button is enabled by hand as well; a
    // disabled control cannot take the focus that is expected at the end.
    w.find("cmdPause")->setEnabled(true);
    focusOn(w, "cmdSetupMultiscan");
    QTest::keyClick(widgetOf(w, "cmdSetupMultiscan"), Qt::Key_Space);
    EXPECT_TRUE(isSet(store().PauseRequest));
    EXPECT_EQ(w.activeControl(), w.find("cmdPause"));
}

TEST_F(RadWindowTest, FileMenuItemsWithoutActionDoNothingAndTheLogItemOnlyToggles) {
    AerixMainUi& w = open();
    const model::TestSettings before = store().RadSettings;
    // The handler is called directly, item by item, and neither a box nor a changed setting may
    // result.
    for (int separator : {1, 4, 7, 8, 9, 10, 11}) w.runClick("mnuFileChilds", separator);
    EXPECT_TRUE(dialogs.records().isEmpty());
    EXPECT_EQ(store().RadSettings, before);
    clickMenu(w, "mnuEnLogUi");
    EXPECT_FALSE(w.menu("mnuEnLogUi")->checked());
    clickMenu(w, "mnuEnLogUi");
    EXPECT_TRUE(w.menu("mnuEnLogUi")->checked());
    EXPECT_TRUE(dialogs.records().isEmpty());
}

TEST_F(RadWindowTest, CloseSavesTheListFirstThenAsksUnderTheStandardsTitle) {
    AerixMainUi& w = open();
    // The file is removed first, so its presence after Cancel can only come from the saving that
    // precedes the question.
    QFile::remove(path("Var/RadInstrumentsData.asc"));
    dialogs.queueAnswer(vbCancel);
    click(w, "cmdExit", 0);
    ASSERT_EQ(messages(), QStringList({kExitQuestion}));
    EXPECT_EQ(dialogs.records().last().title, "IEC 61000-4-3");
    EXPECT_EQ(dialogs.records().last().icon, vbQuestion);
    EXPECT_TRUE(QFile::exists(path("Var/RadInstrumentsData.asc"))) << "saved before the question";
    EXPECT_NE(launcher->childWindow("AerixMainUi"), nullptr) << "Cancel keeps the window";
    EXPECT_TRUE(launcher->moduleOpen());
    // This question is accepted with OK, not Yes, and item 12 of the File menu leads to the same
    // close sequence as the button.
    dialogs.queueAnswer(vbOK);
    clickMenu(w, "mnuFileChilds", 12);
    QApplication::processEvents();
    EXPECT_EQ(launcher->childWindow("AerixMainUi"), nullptr);
    EXPECT_FALSE(launcher->moduleOpen()) << "the launcher's buttons come back";
}

// Var read-only when the window closes: the box names the instrument list it could not save by its path
// (then the exit question as always); the old list stays.
TEST_F(RadWindowTest, AListThatCannotBeSavedAtTheCloseIsNamedByItsPath) {
    AerixMainUi& w = open();
    const QByteArray list = read("Var/RadInstrumentsData.asc");
    QString whyNot;
    // The folder stays read-only as long as this object lives. Where the system cannot provide
    // that, the pointer is null, whyNot tells the reason and the test is skipped.
    auto readOnly = testbench::SmallFolder::over(path("Var"), testbench::SmallFolder::Kind::ReadOnly, &whyNot);
    if (!readOnly) GTEST_SKIP() << whyNot.toStdString();
    // The answer is bound to the exit question because the box about the unsaved list comes before
    // it.
    dialogs.whenText("want to EXIT").answer(vbOK);
    click(w, "cmdExit", 0);
    QApplication::processEvents();
    // Write access returns before the temporary folder is cleaned up.
    readOnly.reset();
    // The expected text is built by the program's own function, so the test fixes the path and the
    // kind of error but not the wording.
    const QString notSaved =
        model::fileNotSavedText(path("Var/RadInstrumentsData.asc"), files::makeFileError(files::ErrPermissionDenied));
    EXPECT_EQ(messages(), QStringList({notSaved, kExitQuestion}));
    EXPECT_EQ(launcher->childWindow("AerixMainUi"), nullptr);
    EXPECT_EQ(read("Var/RadInstrumentsData.asc"), list);
}

TEST_F(RadWindowTest, LauncherExitClosesWithoutTheWindowsQuestion) {
    open();
    dialogs.queueAnswer(vbYes);  // the launcher's own question
    EXPECT_TRUE(launcher->close());
    // Comparing the whole list shows that the launcher's question was the only one; the window's
    // own would appear as a second entry.
    EXPECT_EQ(messages(), QStringList({"Would you like to exit to the Fendra?"}));
    EXPECT_TRUE(QFile::exists(path("Var/RadInstrumentsData.asc")));
}

}  // namespace
}  // namespace tarvo::radiated::testing
