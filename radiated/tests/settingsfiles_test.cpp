// The radiated settings files through the File menu: Open, Save, Save As and the settings display.
#include "model/displaysetting.h"
#include "radiated/tests/radtest.h"

#include <cmath>

namespace tarvo::radiated::testing {
namespace {

// Drives the File menu of the main window and checks each action in up to three places: the files
// on disk, the settings in the store and what the boxes show. The scripted dialogs need their
// answers queued before the click that asks for them. Menu index 0 opens, 2 saves and 3 saves
// under a new name. A settings record carries the path of its display-settings file, so the tests
// follow that link through saving, opening, a run start and failed writes.
TEST_F(RadWindowTest, SaveAsThenSaveWritesTheFourFiles) {
    AerixMainUi& w = open();
    showSettings(w);
    typeAndLeave(w, "tbFreqStop", "900", "cbModName");
    // The name has neither folder nor extension; the files are then expected as LINE1.TST and
    // LINE1.rid in Var.
    dialogs.queueFile(QStringLiteral("LINE1"));
    clickMenu(w, "mnuFileChilds", 3);
    const auto saved = dialogs.recordsOf("Save");
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved.first().text, "Radiated Immunity Settings File Browsing && Saving");
    EXPECT_EQ(saved.first().folder, files::programPath("\\Var"));
    ASSERT_EQ(read("Var/LINE1.TST").size(), 1865);
    ASSERT_EQ(read("Var/LINE1.rid").size(), model::DisplaySetting::Size);
    EXPECT_EQ(readSettings("Var/LINE1.TST").DisplayFile.value().trimmed(), "\\Var\\LINE1.rid");
    EXPECT_EQ(store().RadSettingsFile, path("Var/LINE1.TST")) << "the file saved is the one in use";

    // Save: the pair in use and the two default files
    QFile::remove(path("Var/RadDefault.tst"));
    // With both default files gone, finding them after the Save proves that this Save wrote them.
    QFile::remove(path("Var/RadDisplaySetting.rid"));
    typeAndLeave(w, "tbFreqStop", "800", "cbModName");
    dialogs.queueAnswer(vbYes);
    clickMenu(w, "mnuFileChilds", 2);
    EXPECT_EQ(messages().last(), "The settings file will be changed, are you sure?");
    // LINE1.TST held 900 from the Save As, so 800 shows that it was written again.
    for (const char* file : {"Var/LINE1.TST", "Var/RadDefault.tst"})
        EXPECT_EQ(readSettings(QLatin1String(file)).StopFreq, 800.0f) << file;
    EXPECT_EQ(read("Var/RadDisplaySetting.rid").size(), model::DisplaySetting::Size);
    // each pair names its own display file; the settings in use keep naming theirs
    EXPECT_EQ(readSettings("Var/LINE1.TST").DisplayFile.value().trimmed(), "\\Var\\LINE1.rid");
    EXPECT_EQ(readSettings("Var/RadDefault.tst").DisplayFile.value().trimmed(), "\\Var\\RadDisplaySetting.rid");
    // If the default file's display name stayed in the store, the next Save would write LINE1.TST
    // naming the default display file.
    EXPECT_EQ(store().RadSettings.DisplayFile.value().trimmed(), "\\Var\\LINE1.rid");

    // No writes nothing
    typeAndLeave(w, "tbFreqStop", "700", "cbModName");
    dialogs.queueAnswer(vbNo);
    clickMenu(w, "mnuFileChilds", 2);
    // The box was left at 700, so 800 shows that the file still dates from the Save before.
    EXPECT_EQ(readSettings("Var/LINE1.TST").StopFreq, 800.0f);
}

// Deriving the display name by replacing only an upper-case .TST would give run2.tst again, and
// the second write would overwrite the first. Checking both names with their sizes catches that.
TEST_F(RadWindowTest, SaveAsWithALowerCaseExtensionKeepsTheTwoFilesApart) {
    AerixMainUi& w = open();
    dialogs.queueFile(QStringLiteral("run2.tst"));
    clickMenu(w, "mnuFileChilds", 3);
    EXPECT_EQ(read("Var/run2.tst").size(), 1865);
    EXPECT_EQ(read("Var/run2.rid").size(), model::DisplaySetting::Size);
    dialogs.queueFileCancel();
    clickMenu(w, "mnuFileChilds", 3);
    EXPECT_EQ(messages().last(), "No File selected.");
}

TEST_F(RadWindowTest, OpenTakesAFileWhateverTheCaseOfItsExtension) {
    writeSettings("Var/line1.tst", [](model::TestSettings& s) {
        s.StopFreq = 500;
        // Zero turns the percent step off, so the step box has to show StepFreq, 2.5 as "2.500".
        s.StepInPercent = 0;
        s.StepFreq = 2.5f;
        // The dwell is stored in milliseconds: 5000 appears as "5.0" with the unit "s".
        s.Dwell = 5000;
        s.ModIndex = 9;
        s.DisplayFile.set(QStringLiteral("\\Var\\line1.rid"));
    });
    model::DisplaySetting display = model::defaultDisplaySetting(model::App::Radiated);
    display.FwdCoupling = 20;
    display.RadDistance = 0.5f;
    QDir().mkpath(path("Var"));
    // The path starts at the program folder, in the same form the settings record stores, and 0 is
    // the result for success.
    ASSERT_EQ(model::SaveDisplaySetting(QStringLiteral("\\Var\\line1.rid"), display), 0);
    AerixMainUi& w = open();
    dialogs.queueFile(QStringLiteral("line1.tst"));
    clickMenu(w, "mnuFileChilds", 0);
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
    EXPECT_EQ(dialogs.recordsOf("Open").first().text, "Radiated Immunity Settings File Browsing && Opening");
    EXPECT_EQ(store().RadSettingsFile, path("Var/line1.tst"));
    EXPECT_EQ(store().RadDisplayFile, "\\Var\\line1.rid") << "the record's display file is the one in use";
    EXPECT_EQ(text(w, "tbFreqStop"), "500.000");
    EXPECT_EQ(w.check("chkStep")->value(), 0);
    EXPECT_EQ(text(w, "tbFreqStep"), "2.500");
    EXPECT_EQ(text(w, "tbDwell"), "5.0");
    EXPECT_EQ(caption(w, "lbDwellU", 0), "s");
    EXPECT_EQ(w.combo("cbModName")->listIndex(), 9) << "shown as stored after the first activation";
    EXPECT_EQ(text(w, "tbFwdCoupling"), "20.0");
    EXPECT_EQ(text(w, "tbDistance"), "0.500");
    EXPECT_EQ(store().RadSettings.StopFreq, 500.0f) << "the file's values are kept, no preset over them";
    EXPECT_FALSE(isSet(store().LoadingSettings));
}

TEST_F(RadWindowTest, AFileNotOneRecordLongChangesNothing) {
    AerixMainUi& w = open();
    // One byte less than the 1865 of a full record. The bytes are not zero, so a record filled
    // from them would differ visibly from one left empty.
    writeFile("Var/short.tst", QByteArray(1864, '\x01'));
    // A copy of the whole record, so that a change to any compared field shows up, not just one to
    // the file name.
    const model::TestSettings before = store().RadSettings;
    const QString fileBefore = store().RadSettingsFile;
    dialogs.queueFile(QStringLiteral("short.tst"));
    clickMenu(w, "mnuFileChilds", 0);
    const auto boxes = dialogs.recordsOf("MsgBox");
    // Stops here on a wrong count, because the checks below index both boxes.
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes.at(0).text, "File panel corrupt!");
    EXPECT_EQ(boxes.at(0).title, path("Var/short.tst"));
    EXPECT_EQ(boxes.at(1).text, "BAD NAME");
    EXPECT_EQ(boxes.at(1).title, "OPENING FILE");
    EXPECT_EQ(store().RadSettings, before);
    EXPECT_EQ(store().RadSettingsFile, fileBefore);
    EXPECT_EQ(read("Var/short.tst").size(), 1864) << "the file itself is left alone";
}

TEST_F(RadWindowTest, OpenRefusesOtherExtensionsAndACancelledDialog) {
    AerixMainUi& w = open();
    // The length is that of a valid settings record, which leaves the extension as the reason for
    // the refusal.
    writeFile("Var/cond.TSC", QByteArray(1865, '\0'));
    dialogs.queueFile(QStringLiteral("cond.TSC"));
    clickMenu(w, "mnuFileChilds", 0);
    dialogs.queueFileCancel();
    clickMenu(w, "mnuFileChilds", 0);
    // The list gathers the boxes of both clicks in order: first the wrong extension, then the
    // cancelled dialog.
    EXPECT_EQ(messages(), QStringList({"Bad file extension", "No File selected."}));
    EXPECT_EQ(dialogs.recordsOf("MsgBox").at(0).icon, 0);
    EXPECT_EQ(dialogs.recordsOf("MsgBox").at(1).icon, vbExclamation);
}

// The positions option a display file stores and the calibration positions it gives.
struct StoredPositions {
    const char* name;
    // Serves both as the PresetOption written to the file and as the index of the optRad button
    // expected to be on.
    qint16 option;
    qint16 positions;
    // Counted separately from the positions because the two can differ: a single position still
    // shows 16 dots.
    int visibleDots;
};

class RadPositionsShown : public RadWindowTest, public ::testing::WithParamInterface<StoredPositions> {};

TEST_P(RadPositionsShown, OptionGivesItsPositionsAndDots) {
    const StoredPositions& p = GetParam();
    model::DisplaySetting display = model::defaultDisplaySetting(model::App::Radiated);
    display.PresetOption = p.option;
    // The method option is stored along with the preset: preset 3 gets method 2, preset 4 gets
    // method 3, and presets 0 and 1 get method 0.
    display.MethodOption = p.option == 3 ? 2 : p.option == 4 ? 3 : 0;
    QDir().mkpath(path("Var"));
    // These are the default names the window reads when it opens, so both files must exist before
    // open(); no menu click loads them.
    ASSERT_EQ(model::SaveDisplaySetting(QStringLiteral("\\Var\\RadDisplaySetting.rid"), display), 0);
    writeSettings("Var/RadDefault.tst", [](model::TestSettings& s) { s.StopFreq = 700; });
    AerixMainUi& w = open();
    EXPECT_EQ(store().RadSettings.Positions, p.positions);
    EXPECT_EQ(w.state().RadPositionsOption, p.option);
    EXPECT_TRUE(w.option("optRad", p.option)->value());
    int shown = 0;
    for (int k = 0; k < 16; ++k) shown += visible(w, "pctDot", k) ? 1 : 0;
    EXPECT_EQ(shown, p.visibleDots);
    EXPECT_EQ(store().RadSettings.StopFreq, 700.0f) << "the activation keeps the loaded parameters";
}

// The generator turns each row's name into the end of the test name, so the names must be unique
// and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(Stored, RadPositionsShown,
                         ::testing::Values(StoredPositions{"SixteenPoints", 0, 16, 16},
                                           StoredPositions{"FourPoints", 1, 4, 4},
                                           StoredPositions{"NinePoints", 3, 9, 9},
                                           StoredPositions{"OnePoint", 4, 1, 16}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvo::radiated::testing

namespace tarvo::radiated::testing {
namespace {

// START writes the default pair; the settings in use keep naming their own display-settings file, so a
// later Save writes them as a pair and opening them again brings back their own display settings.
TEST_F(RadWindowTest, SaveAfterARunStartKeepsThePairTogether) {
    AerixMainUi& w = open();
    dialogs.queueFile(QStringLiteral("Bench1"));
    clickMenu(w, "mnuFileChilds", 3);
    ASSERT_EQ(store().RadDisplayFile, "\\Var\\Bench1.rid");

    w.SaveDefaultSettings();  // what START does before a test
    EXPECT_EQ(readSettings("Var/RadDefault.tst").DisplayFile.value().trimmed(), "\\Var\\RadDisplaySetting.rid");
    EXPECT_EQ(store().RadSettings.DisplayFile.value().trimmed(), "\\Var\\Bench1.rid");

    dialogs.queueAnswer(vbYes);
    clickMenu(w, "mnuFileChilds", 2);
    EXPECT_EQ(readSettings("Var/Bench1.TST").DisplayFile.value().trimmed(), "\\Var\\Bench1.rid");

    // a later START saves another bench as the default pair; Bench1 opens with its own display settings
    store().RadDisplay.FwdCoupling = 25;
    w.SaveDefaultSettings();
    // Three values tell the sources apart: the default pair holds 25, memory holds 33 and
    // Bench1.rid still holds the 40 it was saved with. Only reading Bench1.rid can give 40 after
    // the Open.
    store().RadDisplay.FwdCoupling = 33;
    dialogs.queueFile(QStringLiteral("Bench1.TST"));
    clickMenu(w, "mnuFileChilds", 0);
    EXPECT_EQ(store().RadDisplayFile, "\\Var\\Bench1.rid");
    EXPECT_EQ(store().RadDisplay.FwdCoupling, 40.0f);
    EXPECT_EQ(text(w, "tbFwdCoupling"), "40.0");
}

// The couplings and the septum distance an opened file leaves in the boxes are the ones the run uses,
// also when the display settings the file names are not there and the ones in use stay.
TEST_F(RadWindowTest, OpenedSettingsUseTheCouplingAndDistanceShown) {
    // The file's 30 and 3 deliberately disagree with the 35 and 0.5 typed below, so the checks can
    // tell which source won.
    writeSettings("Var/Other.tst", [](model::TestSettings& s) {
        s.Attenuation = 30;
        s.SeptumDistance = 3;
        s.DisplayFile.set(QStringLiteral("\\Var\\Missing.rid"));
    });
    AerixMainUi& w = open();
    showComponents(w, 3);
    typeInto(w, "tbFwdCoupling", "35");
    // Enter commits the couplings, while the distance below is committed by leaving its box.
    pressEnter(w, "tbFwdCoupling");
    typeInto(w, "tbRevCoupling", "25");
    pressEnter(w, "tbRevCoupling");
    typeAndLeave(w, "tbDistance", "0.5", "tbAmpliGain");
    dialogs.queueFile(QStringLiteral("Other.tst"));
    clickMenu(w, "mnuFileChilds", 0);
    ASSERT_EQ(store().RadSettingsFile, path("Var/Other.tst"));
    EXPECT_EQ(text(w, "tbFwdCoupling"), "35.0");
    EXPECT_EQ(store().RadSettings.Attenuation, 35.0f);
    // The factor is the attenuation as a power ratio, 10^(35/10), about 3162. The file's 30 dB
    // would have given 1000.
    EXPECT_FLOAT_EQ(store().PmAttFactor, float(std::pow(10.0, 3.5)));
    EXPECT_EQ(caption(w, "lbFwdCoupling", 0), "-35.0 dB");
    EXPECT_EQ(caption(w, "lbRevCoupling"), "-25.0 dB");
    EXPECT_EQ(text(w, "tbDistance"), "0.500");
    EXPECT_EQ(store().RadSettings.SeptumDistance, 0.5f);
    EXPECT_EQ(caption(w, "lbSeptum"), "Septum distance 0.500 m");
}

// A Save As that cannot write one of its two files is told and changes nothing in use: a later Save
// writes the pair in use as it was, the settings naming their own display-settings file.
struct UnwritableSaveAs {
    const char* name;
    const char* chosen;       // the name chosen in the dialog
    const char* blockedPath;  // a folder made where a file would go
};

// Each row gets a freshly built window fixture, so the folder blocking one write is set up per
// case.
class RadSaveAsFailure : public RadWindowTest, public ::testing::WithParamInterface<UnwritableSaveAs> {};

TEST_P(RadSaveAsFailure, IsToldAndChangesNothingInUse) {
    AerixMainUi& w = open();
    const QString settingsBefore = store().RadSettingsFile;
    const QString displayBefore = store().RadDisplayFile;
    const QString namedBefore = store().RadSettings.DisplayFile.value();
    // A folder occupying the file's name makes writing that file fail, and mkpath creates Var as
    // well if needed.
    QDir().mkpath(path(QLatin1String(GetParam().blockedPath)));
    dialogs.queueFile(path(QLatin1String(GetParam().chosen)));
    clickMenu(w, "mnuFileChilds", 3);
    // Reading last() from an empty list is not allowed, so the test must stop here if nothing was
    // reported.
    ASSERT_FALSE(messages().isEmpty());
    EXPECT_TRUE(messages().last().contains(QLatin1String("  -  "))) << messages().last().toStdString();
    EXPECT_EQ(store().RadSettingsFile, settingsBefore);
    EXPECT_EQ(store().RadDisplayFile, displayBefore);
    EXPECT_EQ(store().RadSettings.DisplayFile.value(), namedBefore);

    dialogs.queueAnswer(vbYes);
    clickMenu(w, "mnuFileChilds", 2);
    // The default pair must name its own display file, so this also requires that the window
    // started with the default display settings in use.
    EXPECT_EQ(readSettings("Var/RadDefault.tst").DisplayFile.value().trimmed(), displayBefore);
}

// In the second row Bench3.TST itself is not blocked, only the Bench3.rid derived from it. Being
// able to write one file of the pair must therefore not be enough to switch the names in use.
INSTANTIATE_TEST_SUITE_P(Files, RadSaveAsFailure,
                         ::testing::Values(UnwritableSaveAs{"SettingsFile", "Var/Bench2.TST", "Var/Bench2.TST"},
                                           UnwritableSaveAs{"DisplayFile", "Var/Bench3.TST", "Var/Bench3.rid"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvo::radiated::testing
