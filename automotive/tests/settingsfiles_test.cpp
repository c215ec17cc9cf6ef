// The automotive settings files: Open, Save, Save As with the paired display-settings file, the records
// applied to the window, the default pair written before a run; and the window's limits.
#include "autotest.h"

#include "automotive/window/autodialogs.h"
#include "dialogs/limiteditor.h"
#include "model/limitrecord.h"
#include "platform/forms/units.h"

using namespace tarvo;
using namespace tarvo::automotive;
using tarvo::automotive::testing::AutomotiveWindowTest;

namespace {

model::TestSettings& settings() { return store().AutoSettings; }

model::TestSettings automotiveDefaults() {
    model::TestSettings s;
    model::setDefaultSettings(model::App::Automotive, s, "\\Var\\AutoDisplaySetting.aid", model::defaultTablePath());
    return s;
}

}  // namespace

TEST_F(AutomotiveWindowTest, automotive_SaveAsMakesThePairInUse) {
    VurizorMainUi& w = open();
    settings().Dwell = 1234;
    dialogs.queueFile(path("Var/Bench1.tsa"));
    w.menu("mnuFileChilds", 3)->click();
    const ScriptedDialogs::Record save = dialogs.recordsOf("Save").last();
    EXPECT_EQ(save.text, "Automotive Immunity Settings File Browsing && Saving");
    EXPECT_EQ(save.filter, "Automotive Settings Files (*.tsa)|*.tsa");
    EXPECT_EQ(save.flags, 8194);
    EXPECT_EQ(readFile("Var/Bench1.tsa").size(), 1865);
    EXPECT_EQ(readFile("Var/Bench1.aid").size(), 1244);
    model::TestSettings saved;
    ASSERT_EQ(model::readSettingsFile(model::App::Automotive, path("Var/Bench1.tsa"), saved), model::SettingsRead::Ok);
    EXPECT_EQ(saved.DisplayFile.trimmed(), "\\Var\\Bench1.aid");
    EXPECT_EQ(saved.Dwell, 1234.0f);
    EXPECT_EQ(store().AutoSettingsFile, path("Var/Bench1.tsa"));
    EXPECT_EQ(store().AutoDisplayFile, "\\Var\\Bench1.aid");

    // Save writes the pair in use, after its question
    settings().Dwell = 4321;
    dialogs.queueAnswer(vbNo);
    w.menu("mnuFileChilds", 2)->click();
    EXPECT_EQ(dialogs.last().text, "The settings file will be changed, are you sure?");
    EXPECT_EQ(dialogs.last().buttons, vbYesNo);
    EXPECT_EQ(dialogs.last().icon, vbInformation);
    ASSERT_EQ(model::readSettingsFile(model::App::Automotive, path("Var/Bench1.tsa"), saved), model::SettingsRead::Ok);
    EXPECT_EQ(saved.Dwell, 1234.0f);
    dialogs.queueAnswer(vbYes);
    w.menu("mnuFileChilds", 2)->click();
    ASSERT_EQ(model::readSettingsFile(model::App::Automotive, path("Var/Bench1.tsa"), saved), model::SettingsRead::Ok);
    EXPECT_EQ(saved.Dwell, 4321.0f);
}

TEST_F(AutomotiveWindowTest, automotive_SaveAsPairedNames) {
    VurizorMainUi& w = open();
    struct Case {
        QString chosen;
        QString display;
    };
    QDir().mkpath(path("Elsewhere"));
    const Case cases[] = {
        {path("Elsewhere/Bench2.TSA"), "\\Var\\Bench2.aid"},
        {path("Var/Bench3.set"), "\\Var\\Bench3.set.aid"},  // never the settings file itself
        {path("Var/Bench4"), "\\Var\\Bench4.aid"},          // the dialog adds ".tsa"
    };
    for (const Case& c : cases) {
        dialogs.queueFile(c.chosen);
        w.SaveSettingsAs();
        EXPECT_EQ(store().AutoDisplayFile, c.display) << c.chosen.toStdString();
        EXPECT_TRUE(QFileInfo::exists(files::programPath(c.display))) << c.display.toStdString();
    }
    dialogs.queueFileCancel();
    w.SaveSettingsAs();
    EXPECT_EQ(dialogs.last().text, "No File selected");
    EXPECT_EQ(dialogs.last().icon, 0);
    // a name too long for the record's display-file field is told, and nothing is written
    dialogs.queueFile(path("Var/") + QString(40, 'L') + ".tsa");
    w.SaveSettingsAs();
    EXPECT_TRUE(dialogs.last().text.startsWith("The settings file name is too long"));
    EXPECT_FALSE(QFileInfo::exists(path("Var/") + QString(40, 'L') + ".tsa"));
}

TEST_F(AutomotiveWindowTest, automotive_OpenAppliesTheRecordsToTheWindow) {
    // a settings file naming its display file, with an empty amplifier and a break point outside
    model::TestSettings s = automotiveDefaults();
    s.StartFreq = 1;
    s.StopFreq = 200;
    s.StepPercent = 2;
    s.StepInPercent = 0;
    s.Dwell = 1500;
    s.TestLevel = 60;
    s.CWFreq = 150;
    s.TableName.set("T1");
    s.BreakFreq = {50, 500, 0, 0, 0, 0};
    s.PowerLimitInWatt = -1;
    s.PowerLimit = 30;
    s.DisplayFile.set("\\Var\\Opened.aid");
    s.EnvImpedance = -1;
    QDir().mkpath(path("Var"));
    ASSERT_TRUE(model::writeSettingsFile(path("Var/OPENED.TSA"), s));
    model::DisplaySetting d = model::defaultDisplaySetting(model::App::Automotive);
    d.MethodOption = 1;  // stripline
    d.PresetOption = 5;
    d.FwdCoupling = 30;
    d.ChartColors[0] = RGB(1, 2, 3);
    d.AutoGridNames[1].set("PM TER");
    ASSERT_EQ(model::SaveDisplaySetting("\\Var\\Opened.aid", d), 0);

    writeInstrumentList();
    VurizorMainUi& w = open();
    const QString displayBefore = store().AutoDisplayFile;
    dialogs.queueFile(path("Var/OPENED.TSA"));
    w.menu("mnuFileChilds", 0)->click();
    const GlobalStore& g = store();
    EXPECT_EQ(dialogs.count("MsgBox"), 0) << dialogs.last().text.toStdString();
    EXPECT_EQ(g.AutoSettingsFile, path("Var/OPENED.TSA"));
    EXPECT_EQ(g.AutoDisplayFile, "\\Var\\Opened.aid");  // the record's pair comes with it
    EXPECT_NE(g.AutoDisplayFile, displayBefore);
    // the opened values, not the standard's defaults
    EXPECT_EQ(g.AutoSettings.StartFreq, 1.0f);
    EXPECT_EQ(w.textBox("tbFreqStart")->text(), "1.000");
    EXPECT_EQ(w.textBox("tbFreqStop")->text(), "200.000");
    EXPECT_EQ(w.textBox("tbFreqStep")->text(), "2.00");
    EXPECT_TRUE(isSet(g.AutoSettings.StepInPercent));  // after Open the step is in percent
    EXPECT_EQ(w.check("chkStep")->value(), 1);
    EXPECT_EQ(g.TestMethod, 5);
    EXPECT_EQ(g.TableExt, "A5T");
    EXPECT_EQ(w.textBox("tbAmpliGain")->text(), "TarvoQ70");
    EXPECT_EQ(w.textBox("tbMakeFile")->text(), "T1");
    EXPECT_EQ(w.textBox("tbPWMulti")->text(), "30");
    EXPECT_EQ(w.label("lbLimit", 4)->caption(), "Power limit");
    EXPECT_EQ(w.label("lbLimit", 5)->caption(), "Watt");
    EXPECT_EQ(w.canvas("pctChart", 0)->backColor(), RGB(1, 2, 3));
    EXPECT_EQ(w.label("lbPM", 0)->caption(), "True");  // the monitor channel's state, as kept
    EXPECT_EQ(model::instruments().SelPowerMeter->InstrName, "PM TER");
    EXPECT_EQ(g.AutoSettings.EnvImpedance, 0);
    EXPECT_EQ(g.AutoDisplay.EnvImpOption, 0);
    EXPECT_TRUE(w.line("lnLogBreak", 0)->visible());
    EXPECT_FALSE(w.line("lnLogBreak", 1)->visible());
    EXPECT_FALSE(isSet(g.LoadingSettings));
}

TEST_F(AutomotiveWindowTest, automotive_OpenRefusals) {
    VurizorMainUi& w = open();
    const QString before = store().AutoSettingsFile;
    dialogs.queueFileCancel();
    w.OpenSettings();
    EXPECT_EQ(dialogs.last().text, "No File selected.");
    EXPECT_EQ(dialogs.last().icon, vbExclamation);
    writeFile("Var/notes.txt", "x");
    dialogs.queueFile(path("Var/notes.txt"));
    w.OpenSettings();
    EXPECT_EQ(dialogs.last().text, "Bad file extension");
    EXPECT_EQ(dialogs.last().icon, 0);
    EXPECT_EQ(store().AutoSettingsFile, before);
    // a record naming a display file outside the program folder: that file is not read
    model::TestSettings s = automotiveDefaults();
    s.DisplayFile.set("\\..\\outside.aid");
    ASSERT_TRUE(model::writeSettingsFile(path("Var/Odd.tsa"), s));
    const QString display = store().AutoDisplayFile;
    dialogs.queueFile(path("Var/Odd.tsa"));
    w.OpenSettings();
    EXPECT_EQ(store().AutoDisplayFile, display);
}

TEST_F(AutomotiveWindowTest, automotive_DefaultPairBeforeARun) {
    VurizorMainUi& w = open();
    settings().DisplayFile.set("\\Var\\Other.aid");
    settings().Dwell = 2222;
    w.callMethod("SaveDefaultSettings");
    model::TestSettings saved;
    ASSERT_EQ(model::readSettingsFile(model::App::Automotive, path("Var/AutoDefault.TSA"), saved),
              model::SettingsRead::Ok);
    EXPECT_EQ(saved.Dwell, 2222.0f);
    EXPECT_EQ(saved.DisplayFile.trimmed(), "\\Var\\AutoDisplaySetting.aid");
    EXPECT_EQ(readFile("Var/AutoDisplaySetting.aid").size(), 1244);
    EXPECT_EQ(QFileInfo(store().AutoSettingsFile).fileName(), "AutoDefault.TSA");
}

TEST_F(AutomotiveWindowTest, automotive_DefaultLimitAndPowerLimit) {
    VurizorMainUi& w = open();
    model::LimitRecord& limit = store().LimitData;
    for (int b = 0; b < 10; ++b) limit.Bands[std::size_t(b)] = {float(b + 1), float(b + 2), 50, 60};
    limit.MaxFreq = 0;
    limit.Tolerance = 7;
    limit.TolerancePosition = 1;
    w.SetDefaultLimit();
    EXPECT_EQ(limit.LimitName.trimmed(), "Default");
    EXPECT_EQ(limit.bandsInUse(), 1);
    EXPECT_EQ(limit.Bands[0], (model::LimitBand{0.15f, 400, 200, 200}));
    EXPECT_EQ(limit.Bands[1], model::LimitBand{});
    EXPECT_EQ(limit.MinFreq, 0.15f);
    EXPECT_EQ(limit.MaxFreq, 400.0f);
    EXPECT_EQ(limit.MaxLevel, 200.0f);
    EXPECT_EQ(limit.Tolerance, 7.0f);
    EXPECT_EQ(limit.TolerancePosition, 1);

    struct Case {
        bool inWatt;
        const char* shown;
        const char* name;
        const char* unit;
    };
    settings().PowerLimit = 30;
    settings().PowerLimitFactor = 4;
    for (const Case& c : {Case{true, "30", "Power limit", "Watt"}, Case{false, "4", "Power limit factor", "X"}}) {
        w.callMethod("setPowerLimit", {c.inWatt ? -1 : 0});
        EXPECT_EQ(w.textBox("tbPWMulti")->text(), c.shown);
        EXPECT_EQ(w.label("lbLimit", 4)->caption(), c.name);
        EXPECT_EQ(w.label("lbLimit", 5)->caption(), c.unit);
    }
}

TEST_F(AutomotiveWindowTest, automotive_LimitEditorFromTheWindow) {
    // the editor as the program's main installs it
    automotiveDialogs().limitEditor = [](Form&) -> Form* { return setup::showLimitEditor(); };
    VurizorMainUi& w = open();
    w.menu("mnuShowLimit")->click();
    setup::SetLimitsUI* editor = setup::limitEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->record().LimitName.trimmed(), "Default");  // it took the limit in use
    // New waits for the editor's activation, then starts a new limit in that same editor
    dialogs.clearRecords();
    w.menu("mnuNewLimit")->click();
    EXPECT_EQ(setup::limitEditor(), editor);
    EXPECT_TRUE(editor->FormActivated);
    // Open asks for a limit file at once
    dialogs.queueFileCancel();
    w.menu("mnuOpenLimit")->click();
    EXPECT_GE(dialogs.count("Open"), 1);
    editor->close();
    QApplication::processEvents();
}

// START writes the default pair; the settings file in use, saved afterwards, still names its own
// display-settings file, so opening it again brings back its own standard, method and instruments.
TEST_F(AutomotiveWindowTest, automotive_SaveAfterARunStartKeepsThePairTogether) {
    VurizorMainUi& w = open();
    dialogs.queueFile(path("Var/Bench1.tsa"));
    w.SaveSettingsAs();
    ASSERT_EQ(store().AutoDisplayFile, "\\Var\\Bench1.aid");

    w.callMethod("SaveDefaultSettings");  // what START does before a test
    model::TestSettings saved;
    ASSERT_EQ(model::readSettingsFile(model::App::Automotive, path("Var/AutoDefault.TSA"), saved),
              model::SettingsRead::Ok);
    EXPECT_EQ(saved.DisplayFile.trimmed(), "\\Var\\AutoDisplaySetting.aid");

    dialogs.queueAnswer(vbYes);
    w.mnuSaveSetting();
    ASSERT_EQ(model::readSettingsFile(model::App::Automotive, path("Var/Bench1.tsa"), saved), model::SettingsRead::Ok);
    EXPECT_EQ(saved.DisplayFile.trimmed(), "\\Var\\Bench1.aid");

    // the default pair of a later START holds another bench; Bench1 opens with its own display settings
    store().AutoDisplay.PresetOption = 3;
    w.callMethod("SaveDefaultSettings");
    store().AutoDisplay.PresetOption = 2;
    dialogs.queueFile(path("Var/Bench1.tsa"));
    w.OpenSettings();
    EXPECT_EQ(store().AutoDisplayFile, "\\Var\\Bench1.aid");
    EXPECT_EQ(store().AutoDisplay.PresetOption, 2);
}

// A Save As whose display-settings file cannot be written is told and changes nothing in use: a later
// Save writes the pair in use as it was, naming its own display file.
TEST_F(AutomotiveWindowTest, automotive_SaveAsWithAnUnwritableDisplayFile) {
    VurizorMainUi& w = open();
    const QString settingsBefore = store().AutoSettingsFile;
    const QString displayBefore = store().AutoDisplayFile;
    QDir().mkpath(path("Var/Bench1.aid"));  // a folder where the display file would go
    dialogs.queueFile(path("Var/Bench1.tsa"));
    w.SaveSettingsAs();
    ASSERT_GE(dialogs.count("MsgBox"), 1);
    EXPECT_TRUE(dialogs.last().text.contains("  -  ")) << dialogs.last().text.toStdString();
    EXPECT_EQ(store().AutoSettingsFile, settingsBefore);
    EXPECT_EQ(store().AutoDisplayFile, displayBefore);

    dialogs.queueAnswer(vbYes);
    w.mnuSaveSetting();
    model::TestSettings saved;
    ASSERT_EQ(model::readSettingsFile(model::App::Automotive, settingsBefore, saved), model::SettingsRead::Ok);
    EXPECT_EQ(saved.DisplayFile.trimmed(), displayBefore);
}

// An opened settings file brings its current limit into use as the window's opening does: the limit
// shown, saved and used by a run is the one the file names (its file, else the default limit).
TEST_F(AutomotiveWindowTest, automotive_OpenTakesTheLimitTheSettingsName) {
    model::LimitRecord bci2 = model::defaultLimitRecord();
    bci2.LimitName.set("BCI2");
    bci2.MaxLevel = 60;
    bci2.Bands[0] = {1, 400, 60, 60};
    QDir().mkpath(path("Limits"));
    ASSERT_TRUE(model::SaveLimitFile(path("Limits/BCI2.lts"), bci2));
    VurizorMainUi& w = open();
    ASSERT_EQ(store().LimitData, model::defaultLimitRecord());
    struct Case {
        const char* name;
        const char* limit;
        model::LimitRecord inUse;
        const char* range;
    };
    const Case cases[] = {
        {"a limit with its file", "BCI2", bci2, "100mA"},
        {"a limit without a file: the default limit", "Gone", model::defaultLimitRecord(), "300mA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model::TestSettings s = automotiveDefaults();
        s.LimitFile.set(c.limit);
        ASSERT_TRUE(model::writeSettingsFile(path("Var/Bench.tsa"), s));
        dialogs.clearRecords();
        dialogs.queueFile(path("Var/Bench.tsa"));
        w.OpenSettings();
        EXPECT_EQ(dialogs.count("MsgBox"), 0) << dialogs.last().text.toStdString();
        EXPECT_EQ(store().LimitData, c.inUse);
        EXPECT_EQ(w.textBox("tbLimit")->text(), c.limit);
        EXPECT_EQ(store().AutoSettings.LimitFile.trimmed(), c.limit);
        EXPECT_EQ(w.combo("cbARange")->text(), c.range);
    }
}
