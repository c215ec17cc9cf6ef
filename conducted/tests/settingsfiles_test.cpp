// The conducted settings files: Open, Save, Save As and the default files, on real files in the
// program folder, and the standard defaults written by the coupling method.
#include "conducted/tests/condtest.h"
#include "model/settingsload.h"

namespace tarvo::conducted::testing {
namespace {

// Drives the window's menus and options with queued dialog answers, then compares three places
// that have to agree: the settings in the store, the controls, and the bytes of the files under
// Var. A settings file carries the name of its display file inside it, so the two form a pair, and
// several tests follow that name through Save As, Open and Save. The accessor here returns a
// reference to the live settings, so an assignment through it changes what the window saves next.
// Dialog answers have to be queued before the call that opens the dialog.
model::TestSettings& cond() { return store().CondSettings; }

// Cuts a fixed-width text field out of a settings file, padding blanks included. A file that is
// too short gives a shorter text instead of an error, which is why callers assert the file size
// before they trust an offset.
QString textAt(const QByteArray& bytes, int offset, int width) { return QString::fromLatin1(bytes.mid(offset, width)); }

TEST_F(CondWindowTest, CouplingMethodWritesTheIecDefaultsThatStartSaves) {
    WirixMainUi& w = open();
    // These four values differ from the standard's defaults, so the expectations below can hold
    // only if the option click really rewrites them, for example 5 to 0.15 MHz.
    cond().StartFreq = 5;
    cond().TestLevel = 3;
    cond().ModIndex = 0;
    cond().StandardName.set(QString());
    w.tabStrip("SSTConfig")->setTab(0);
    w.option("optCond", 0)->operatorClick();
    w.SaveDefaultSettings();
    const QByteArray bytes = read("Var/CondDefault.TSC");
    ASSERT_EQ(bytes.size(), 1865);
    // The name has 14 characters and the field 20, so six blanks of padding belong to the expected
    // text.
    EXPECT_EQ(textAt(bytes, 1276, 20), "EN 61000-04-06      ");
    EXPECT_EQ(cond().StartFreq, 0.15f);
    EXPECT_EQ(cond().StopFreq, 230.0f);
    EXPECT_EQ(cond().TestLevel, 10.0f);
    EXPECT_EQ(cond().ModIndex, 1);
    EXPECT_EQ(w.combo("cbModName")->listIndex(), 1);
    EXPECT_EQ(textAt(bytes, 1298, 40).trimmed(), "\\Var\\CondDisplaySetting.cid");
    EXPECT_EQ(read("Var/CondDisplaySetting.cid").size(), 1244);
    EXPECT_EQ(store().TestMethod, 0);
    EXPECT_FALSE(w.find("tbDwell2Step")->enabled());
    EXPECT_FALSE(w.find("cmdLimitsSetup")->enabled());
}

TEST_F(CondWindowTest, ClampWithCurrentProbeEnablesTheSecondSweep) {
    WirixMainUi& w = open();
    // Set beforehand so that the 0 expected below proves the option click clears it.
    store().CondCalibrating = 1;
    w.tabStrip("SSTConfig")->setTab(0);
    w.option("optCond", 1)->operatorClick();
    EXPECT_EQ(store().TestMethod, 1);
    EXPECT_EQ(store().ChartUnitKind, 3);
    EXPECT_EQ(store().CondDisplay.PresetOption, 1);
    EXPECT_TRUE(w.find("tbDwell2Step")->enabled());
    EXPECT_TRUE(w.find("cmdLimitsSetup")->enabled());
    EXPECT_EQ(store().CondCalibrating, 0);
    EXPECT_TRUE(w.find("pctDevice", 1)->visible()) << "the clamp drawing";
}

TEST_F(CondWindowTest, SaveAsWritesTheSettingsAndTheirDisplayFile) {
    WirixMainUi& w = open();
    cond().StartFreq = 7;
    // A bare title is enough: the window adds the Var folder and both extensions, giving LINE1.TSC
    // and LINE1.cid.
    dialogs.queueFile("LINE1");
    w.menu("mnuSaveSettingAs")->click();
    const QByteArray settings = read("Var/LINE1.TSC");
    ASSERT_EQ(settings.size(), 1865);
    EXPECT_EQ(read("Var/LINE1.cid").size(), 1244);
    // The record inside the new file must name the new display file, or opening it later would
    // bring back another file's display settings.
    EXPECT_EQ(textAt(settings, 1298, 40).trimmed(), "\\Var\\LINE1.cid");
    EXPECT_EQ(store().CondDisplayFile, "\\Var\\LINE1.cid");
    EXPECT_TRUE(store().CondSettingsFile.endsWith("LINE1.TSC")) << "the file written is the one in use";
    // a title written in lower case never makes the display file the settings file
    dialogs.queueFile("line2.tsc");
    w.menu("mnuSaveSettingAs")->click();
    EXPECT_EQ(read("Var/line2.tsc").size(), 1865);
    EXPECT_EQ(read("Var/line2.cid").size(), 1244);
    // cancelled
    dialogs.queueFileCancel();
    w.menu("mnuSaveSettingAs")->click();
    EXPECT_EQ(messages().last(), "No File selected");
}

TEST_F(CondWindowTest, OpenTakesAFileInAnyCaseAndItsDisplayFile) {
    WirixMainUi& w = open();
    cond().StartFreq = 7;
    store().CondDisplay.RefLevel = -20;
    dialogs.queueFile("LINE1");
    w.menu("mnuSaveSettingAs")->click();
    // back to other settings and display settings, then open the file written in lower case
    cond().StartFreq = 1;
    // The values in memory are moved away from the saved ones, so 7 and -20 can come back only
    // from the two files.
    store().CondDisplay.RefLevel = 5;
    store().CondDisplayFile = "\\Var\\CondDisplaySetting.cid";
    // Only the settings file is renamed; the display file stays LINE1.cid, and the name expected
    // after Open keeps that upper case.
    QFile::rename(path("Var/LINE1.TSC"), path("Var/line1.tsc"));
    dialogs.queueFile(path("Var/line1.tsc"));
    w.menu("mnuOpen")->click();
    EXPECT_EQ(cond().StartFreq, 7.0f);
    EXPECT_EQ(store().CondDisplay.RefLevel, -20.0f);
    EXPECT_EQ(store().CondDisplayFile, "\\Var\\LINE1.cid") << "Save then writes the pair it opened";
    showSettings(w);
    EXPECT_EQ(text(w, "tbFreqStart"), "7.000");
    EXPECT_FALSE(isSet(store().LoadingSettings));
}

TEST_F(CondWindowTest, SaveAfterAStartKeepsTheOpenedPairTogether) {
    WirixMainUi& w = open();
    dialogs.queueFile("LINE1");
    w.menu("mnuSaveSettingAs")->click();
    // Writes the default pair, whose record names the default display file. That name must not
    // leak into the settings in use, or the Save below would tie LINE1.TSC to the default display
    // file.
    w.SaveDefaultSettings();  // what START does
    EXPECT_EQ(textAt(read("Var/CondDefault.TSC"), 1298, 40).trimmed(), "\\Var\\CondDisplaySetting.cid");
    dialogs.queueAnswer(vbYes);  // the settings file will be changed
    w.menu("mnuSaveSetting")->click();
    EXPECT_EQ(textAt(read("Var/LINE1.TSC"), 1298, 40).trimmed(), "\\Var\\LINE1.cid");
}

TEST_F(CondWindowTest, SaveAsThatCannotWriteItsPairChangesNothingInUse) {
    struct Case {
        const char* what;
        const char* chosen;
        const char* blocked;  // a folder standing where the file would go
    };
    // A folder with the target's name makes that one write fail. In the second case nothing blocks
    // the settings file itself, yet the failed display file must still leave the names in use as
    // they were.
    const Case cases[] = {{"settings file", "Var/Bench2.TSC", "Var/Bench2.TSC"},
                          {"display file", "Var/Bench3.TSC", "Var/Bench3.cid"}};
    WirixMainUi& w = open();
    for (const Case& c : cases) {
        const QString settingsBefore = store().CondSettingsFile;
        const QString displayBefore = store().CondDisplayFile;
        // The display file is named in two places, the store and the settings record, and a failed
        // save must leave both alone.
        const QString namedBefore = store().CondSettings.DisplayFile.value();
        QDir().mkpath(path(QLatin1String(c.blocked)));
        dialogs.queueFile(path(QLatin1String(c.chosen)));
        w.menu("mnuSaveSettingAs")->click();
        ASSERT_FALSE(messages().isEmpty()) << c.what;
        EXPECT_TRUE(messages().last().contains(QLatin1String("  -  "))) << c.what;
        EXPECT_EQ(store().CondSettingsFile, settingsBefore) << c.what;
        EXPECT_EQ(store().CondDisplayFile, displayBefore) << c.what;
        EXPECT_EQ(store().CondSettings.DisplayFile.value(), namedBefore) << c.what;
    }
}

TEST_F(CondWindowTest, OpenShowsTheBreakPointsOfTheFile) {
    WirixMainUi& w = open();
    // A frequency of 0 marks an unused break point and is shown as \"---\".
    cond().BreakFreq = {50, 0, 0, 0, 0, 0};
    cond().BreakComment[0].set("probe");
    dialogs.queueFile("BRK");
    w.menu("mnuSaveSettingAs")->click();
    // Two rows are filled before the file is opened, so row 1 has to go from 30 back to \"---\"
    // and not just keep its old text.
    cond().BreakFreq = {20, 30, 0, 0, 0, 0};
    showSettings(w, 1);
    EXPECT_EQ(text(w, "TxtStop", 1), " 30");
    dialogs.queueFile(path("Var/BRK.TSC"));
    w.menu("mnuOpen")->click();
    EXPECT_EQ(text(w, "TxtStop", 0), " 50");
    EXPECT_EQ(text(w, "TxtStop", 1), "---");
    // passing through a row keeps what the file holds
    focusOn(w, "TxtStop", 1);
    focusOn(w, "TxtCommentStop", 0);
    focusOn(w, "cmdExec");
    EXPECT_EQ(cond().BreakFreq[0], 50.0f);
    EXPECT_EQ(cond().BreakComment[0].trimmed(), "probe");
}

TEST_F(CondWindowTest, CorruptFileKeepsTheDefaultFile) {
    WirixMainUi& w = open();
    const QByteArray defaults = read("Var/CondDefault.TSC");
    // 100 bytes cannot be a settings record, which takes 1865.
    writeFile("Var/BROKEN.TSC", QByteArray(100, '\x01'));
    dialogs.queueFile(path("Var/BROKEN.TSC"));
    w.menu("mnuOpen")->click();
    ASSERT_FALSE(messages().isEmpty());
    EXPECT_TRUE(messages().first().startsWith("File panel corrupt!"));
    EXPECT_EQ(read("Var/CondDefault.TSC"), defaults) << "the default file is rewritten only when it is the broken one";
    EXPECT_EQ(cond().StartFreq, 0.15f) << "the defaults in memory";
}

TEST_F(CondWindowTest, OpenRefusesOtherNamesAndSaveAsksFirst) {
    WirixMainUi& w = open();
    dialogs.queueFileCancel();
    w.menu("mnuOpen")->click();
    dialogs.queueFile(path("Var/notes.txt"));
    w.menu("mnuOpen")->click();
    EXPECT_EQ(messages(), QStringList({"No File selected.", "Bad file extension"}));
    // No writes nothing, Yes writes the pair in use
    const QString file = store().CondSettingsFile;
    // With the file gone, its existence after each answer tells whether that Save wrote it.
    QFile::remove(file);
    dialogs.queueAnswer(vbNo);
    w.SaveSettings();
    EXPECT_FALSE(QFile::exists(file));
    dialogs.queueAnswer(vbYes);
    w.SaveSettings();
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(dialogs.records().last().icon, vbQuestion);
}

TEST_F(CondWindowTest, ApplySettingsShowsTheRecords) {
    WirixMainUi& w = open();
    model::TestSettings& s = cond();
    s.StartFreq = 1.5f;
    s.StopFreq = 80;
    // With the percent step off, the step field has to take the MHz value, 0.25.
    s.CondStepInPercent = 0;
    s.StepFreq = 0.25f;
    s.Dwell = 2500;
    s.TestLevel = 3;
    s.Toller = 0.75f;
    s.ModIndex = 4;
    s.Depth = 60;
    // -1 is the stored form of true; the check box shows it as 1.
    s.PmAttOn = -1;
    // 10 dB is a power ratio of 10^(10/10), hence the factor 10 expected below.
    s.PmAttenuation = 10;
    s.EnvImpedance = 0;
    // With a sweep of 1.5 to 80 MHz, 10 gets a line on the chart and 5000 does not.
    s.BreakFreq = {10, 5000, 0, 0, 0, 0};
    store().CondDisplay.AmplifierName.set(QString());
    // The flag is held up just for the call and lowered again before the checks.
    store().LoadingSettings = kTrue;  // as Open applies a file
    w.ApplySettings();
    store().LoadingSettings = kFalse;
    EXPECT_EQ(text(w, "tbFreqStart"), "1.500");
    EXPECT_EQ(text(w, "tbFreqStop"), "80.000");
    EXPECT_EQ(w.check("chkStep")->value(), 0);
    EXPECT_EQ(text(w, "tbFreqStep"), "0.250");
    EXPECT_EQ(text(w, "tbDwell"), " 2500") << "the scan panel the modulation list refreshes writes it plain";
    EXPECT_EQ(text(w, "tbToller"), "0.75");
    EXPECT_EQ(w.combo("cbModName")->listIndex(), 4);
    EXPECT_EQ(text(w, "tbDepth"), "60");
    EXPECT_EQ(w.check("chkPMAtt")->value(), 1);
    EXPECT_FLOAT_EQ(store().PmAttFactor, 10.0f);
    EXPECT_EQ(w.label("lbAtt", 1)->caption(), "10 dB");
    EXPECT_TRUE(w.option("optEnvImp", 1)->value());
    EXPECT_EQ(text(w, "tbAmpliGain"), "TarvoQ70");
    EXPECT_EQ(store().CondDisplay.AmplifierName.trimmed(), "TarvoQ70");
    EXPECT_TRUE(w.line("lnLinBreak", 0)->visible());
    EXPECT_FALSE(w.line("lnLinBreak", 1)->visible()) << "outside the sweep";
    EXPECT_EQ(w.combo("cbModName")->listCount(), 13);
}

}  // namespace
}  // namespace tarvo::conducted::testing
