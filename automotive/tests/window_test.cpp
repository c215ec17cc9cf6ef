// The automotive window opened from the launcher: its controls, its first and later activations, its
// close with the exit question, and what a damaged default or limit file does.
#include "autotest.h"

#include "charts/chartpanel.h"
#include "driverlink/driverlink.h"
#include "driverlink/windowadapter.h"
#include "instrdialogs/gridlib.h"
#include "model/limitrecord.h"
#include "model/modelmessages.h"
#include "model/recordio.h"
#include "platform/exchange/process.h"
#include "platform/forms/canvas.h"
#include "shell/progresswindow.h"
#include "testbench/fixture/smallfolder.h"
#include "testbench/testdriver/testdriver.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QThread>

using namespace tarvo;
using namespace tarvo::automotive;
using tarvo::automotive::testing::AutomotiveWindowTest;


TEST_F(AutomotiveWindowTest, automotive_WindowCarriesEveryControlItsPartsReach) {
    VurizorMainUi& w = open();
    EXPECT_TRUE(w.buildProblems().isEmpty()) << w.buildProblems().join('\n').toStdString();
    EXPECT_EQ(driverlink::checkLinkControls(w, model::App::Automotive), QStringList());
    EXPECT_EQ(charts::missingChartControls(w, model::App::Automotive), QStringList());
    EXPECT_EQ(instrdialogs::checkGridControls(w, model::App::Automotive), QStringList());
    // the run's controls and the lists the window fills
    for (const char* name : {"cmdExec", "cmdPause", "cmdMeasures", "cmdMakeExec", "cmdMakePause", "TimerContinue",
                             "TimerFieldMeter", "tbStartDelay", "chkStartDelay", "frSelMeasure", "frStatusMis",
                             "frGrid", "shDot", "lbDot", "lbTemp", "lbUv", "lbAmpliName", "mnuViewRoot"})
        EXPECT_NE(w.find(QLatin1String(name)), nullptr) << name;
    // the controls the automotive run keeps enabled while it runs
    const char* runControls[] = {
        "cmdExec",        "cmdPause",       "cmdRF",         "cmdMeasures",   "cmdFreqSpinUp", "cmdFreqSpinDw",
        "cmdLevelSpinUp", "cmdLevelSpinDw", "lbTemp",        "frSelMeasure",  "frStatusMis",   "frMonitor",
        "lbMonitorMeas",  "frRvs",          "lbRevMeas",     "frFwd",         "lbFwdMeas",     "lbCurrLevel",
        "lbCurrFreq",     "frSetupTable",   "frGrid",        "shDot",         "lbDot",         "frMakeData",
        "tbMakeMonitor",  "tbMakeLevel",    "tbMakeFreq",    "cmdMakeExec",   "cmdMakePause",  "pctGraph",
        "pctGrLin",       "lbGrY",          "lbGrX",         "lbGrVmY",       "pctUnitChart",  "pctLinMarker",
        "lnLinBreak",     "lnReference",    "lnLinCursor",   "lbStatus",      "cmdMakeChart",  "pctLogMarker",
        "lbMrkr",         "cmdMod",         "tbMakeForward", "tbMakeReverse", "SSTMain",       "lbPM",
        "lbUv",           "lbHx750",        "lbFwdCoupling", "lbRevCoupling", "lbAtt",         "lbGenName",
        "lbAmpliName",    "lbDevice",       "lbGenerale",    "frComponents",  "pctComponents", "mnuViewRoot",
        "mnuView"};
    for (const char* name : runControls) EXPECT_FALSE(w.array(QLatin1String(name)).isEmpty()) << name;
    for (int i = 0; i <= 6; ++i) EXPECT_NE(w.label("lbGenerale", i), nullptr) << i;
    for (int i = 0; i <= 8; ++i) EXPECT_NE(w.label("lbPM", i), nullptr) << i;
    for (int i = 0; i < 6; ++i) {
        EXPECT_NE(w.textBox("TxtStop", i), nullptr);
        EXPECT_NE(w.textBox("TxtCommentStop", i), nullptr);
    }
    QStringList modulations;
    for (int i = 0; i < w.combo("cbModName")->listCount(); ++i) modulations << w.combo("cbModName")->list(i);
    EXPECT_EQ(modulations.size(), 13);
    EXPECT_EQ(modulations.value(1), "Int AM 1KHz");
    EXPECT_EQ(modulations.value(12), "Ext");
    EXPECT_EQ(w.combo("cbLimit")->items(), (QStringList{"30", "50", "100", "150", "200"}));
    EXPECT_EQ(store().ModulationNames[1], "Int AM 1KHz");
}

TEST_F(AutomotiveWindowTest, automotive_FirstOpeningCompletesTheWindow) {
    store().SweepFilePath = path("Sweeps/other.Swr");  // another window's sweep file
    VurizorMainUi& w = open();
    const GlobalStore& g = store();
    EXPECT_TRUE(w.windowActivated());
    EXPECT_FALSE(w.formLoading());
    EXPECT_FALSE(w.canvas("pctCover")->visible());
    EXPECT_EQ(shell::openWaitingUi(), nullptr);
    EXPECT_EQ(dialogs.count(), 0) << dialogs.last().text.toStdString();
    // the default settings file made from the defaults, and in use
    EXPECT_EQ(readFile("Var/AutoDefault.TSA").size(), 1865);
    EXPECT_EQ(QFileInfo(g.AutoSettingsFile).fileName(), "AutoDefault.TSA");
    EXPECT_TRUE(g.SweepFilePath.isEmpty());
    EXPECT_EQ(g.AutoDisplay.AppKind, 2);
    EXPECT_EQ(g.ActiveModule, 2);
    EXPECT_TRUE(isSet(g.MainFormActive));
    EXPECT_EQ(g.DdeLinkMode, 2);
    // no limit file: the default limit, named in the settings and the limit box
    EXPECT_EQ(g.AutoSettings.LimitFile.trimmed(), "Default");
    EXPECT_EQ(w.textBox("tbLimit")->text(), "Default");
    EXPECT_EQ(g.LimitData, model::defaultLimitRecord());
    EXPECT_EQ(w.combo("cbARange")->text(), "300mA");  // the default limit's 200 mA below the top edge
    // the standard of the display settings (ISO 11452-4, B C I) and its defaults, shown as stored
    EXPECT_EQ(g.TestMethod, 2);
    EXPECT_EQ(g.TableExt, "A4T");
    EXPECT_EQ(g.AutoStandardTitle, "ISO 11452_4");
    EXPECT_EQ(g.AutoSettings.StartFreq, 0.09f);
    EXPECT_EQ(w.textBox("tbFreqStart")->text(), "0.090");
    EXPECT_EQ(w.textBox("tbFreqStop")->text(), "400.000");
}

// The opening sizes the chart's marker and cursor pictures only once the chart has its pixels: no picture
// is ever made larger than the program's window (they were made at the pixel limit, 10,000,000 pixels
// square, four times each, and the window took seconds to open).
TEST_F(AutomotiveWindowTest, automotive_OpeningMakesNoPictureLargerThanTheWindow) {
    writeInstrumentList();
    forms::Canvas::forgetLargestBuffer();
    VurizorMainUi& w = open();
    frameOf(w)->resize(1280, 900);  // the operator gives the window its working size
    w.ShowView(0);                  // the chart in front
    QApplication::processEvents();
    const QSize window = launcher->size().expandedTo(frameOf(w)->size());
    const QSize largest = forms::Canvas::largestBuffer();
    EXPECT_FALSE(largest.isEmpty()) << "the pictures were made";
    EXPECT_LE(largest.width(), window.width());
    EXPECT_LE(largest.height(), window.height());
}

TEST_F(AutomotiveWindowTest, automotive_LaterOpeningReadsTheDefaultFileAndTheLimitItNames) {
    // a default file naming limit "BCI1" with two leading blanks and a NUL, and that limit file
    model::TestSettings s;
    model::setDefaultSettings(model::App::Automotive, s, "\\Var\\AutoDisplaySetting.aid", model::defaultTablePath());
    s.LimitFile.setRaw(QByteArray("BCI1\0  ", 7));
    s.Dwell = 2500;
    QDir().mkpath(path("Var"));
    ASSERT_TRUE(model::writeSettingsFile(path("Var/AutoDefault.tsa"), s));
    model::LimitRecord limit = model::defaultLimitRecord();
    limit.LimitName.set("BCI1");
    limit.MaxLevel = 60;
    limit.Bands[0] = {1, 400, 60, 60};
    QDir().mkpath(path("Limits"));
    ASSERT_TRUE(model::SaveLimitFile(path("Limits/BCI1.lts"), limit));

    VurizorMainUi& w = open();
    const GlobalStore& g = store();
    EXPECT_EQ(QFileInfo(g.AutoSettingsFile).fileName(), "AutoDefault.tsa");  // found without case, not made
    EXPECT_FALSE(QFileInfo::exists(path("Var/AutoDefault.TSA")));
    EXPECT_EQ(g.LimitData, limit);
    EXPECT_EQ(w.textBox("tbLimit")->text(), "BCI1");
    EXPECT_EQ(w.combo("cbARange")->text(), "100mA");
    EXPECT_EQ(dialogs.count(), 0);

    // a later activation reads no file and changes only the activation state; the chart's quantity is
    // the chosen method's (bulk current injection from the table: the level alone), never the field
    QFile::remove(path("Var/AutoDefault.tsa"));
    store().ChartUnitKind = 3;
    store().MainFormActive = kFalse;
    w.Form_Activate();
    EXPECT_FALSE(QFileInfo::exists(path("Var/AutoDefault.TSA")));
    EXPECT_EQ(store().TestMethod, 2);
    EXPECT_EQ(store().ChartUnitKind, 0);
    EXPECT_TRUE(isSet(store().MainFormActive));
    w.Form_Deactivate();
    EXPECT_FALSE(isSet(store().MainFormActive));
}

TEST_F(AutomotiveWindowTest, automotive_LimitNameOfNulsOrBlanksIsTheDefault) {
    for (const QByteArray& name : {QByteArray(40, '\0'), QByteArray(40, ' ')}) {
        resetProcessState();
        model::TestSettings s;
        model::setDefaultSettings(model::App::Automotive, s, "\\Var\\AutoDisplaySetting.aid",
                                  model::defaultTablePath());
        s.LimitFile.setRaw(name);
        QDir().mkpath(path("Var"));
        ASSERT_TRUE(model::writeSettingsFile(path("Var/AutoDefault.TSA"), s));
        VurizorMainUi& w = open();
        EXPECT_EQ(store().AutoSettings.LimitFile.trimmed(), "Default");
        EXPECT_EQ(w.textBox("tbLimit")->text(), "Default");
        EXPECT_EQ(store().LimitData.MaxLevel, 200);
        store().ExitAccepted = kTrue;
        launcher.reset();
    }
}

TEST_F(AutomotiveWindowTest, automotive_DamagedDefaultAndLimitFiles) {
    // a truncated default settings file: told, and the defaults used
    model::TestSettings s;
    model::setDefaultSettings(model::App::Automotive, s, "\\Var\\AutoDisplaySetting.aid", model::defaultTablePath());
    s.LimitFile.set("SHORT");
    s.Dwell = 4321;
    QDir().mkpath(path("Var"));
    ASSERT_TRUE(model::writeSettingsFile(path("Var/AutoDefault.TSA"), s));
    QFile f(path("Var/AutoDefault.TSA"));
    ASSERT_TRUE(f.resize(1000));
    // an 875-byte limit file: "File not found.", the limit in memory kept
    writeFile("Limits/Default.lts", QByteArray(875, 'x'));
    store().LimitData.MaxLevel = 123;

    VurizorMainUi& w = open();
    const GlobalStore& g = store();
    ASSERT_GE(dialogs.count("MsgBox"), 2);
    EXPECT_TRUE(dialogs.recordsOf("MsgBox")[0].text.startsWith("File panel corrupt!"));
    EXPECT_EQ(dialogs.recordsOf("MsgBox")[1].text, "File not found.");
    EXPECT_NE(g.AutoSettings.Dwell, 4321.0f);  // the defaults, not the damaged record
    EXPECT_EQ(g.AutoSettings.LimitFile.trimmed(), "Default");
    EXPECT_EQ(g.LimitData.MaxLevel, 123);
    EXPECT_EQ(readFile("Limits/Default.lts").size(), 875);
    // the damaged default file is the one rewritten with the defaults
    EXPECT_EQ(readFile("Var/AutoDefault.TSA").size(), 1865);
    EXPECT_TRUE(w.windowActivated());
}

TEST_F(AutomotiveWindowTest, automotive_ExitQuestion) {
    VurizorMainUi& w = open();
    QMdiSubWindow* frame = frameOf(w);
    ASSERT_NE(frame, nullptr);

    // Cancel: the window stays, and its instrument list has been written
    QFile::remove(path("Var/AutoInstrumentsData.asc"));
    dialogs.queueAnswer(vbCancel);
    w.button("cmdExit", 0)->operatorClick();
    ASSERT_EQ(dialogs.count("MsgBox"), 1);
    const ScriptedDialogs::Record box = dialogs.last();
    EXPECT_EQ(box.title, "ISO 11452_4");
    EXPECT_EQ(box.text, "Are You Sure you \r  want to EXIT  ?");
    EXPECT_EQ(box.buttons, vbOKCancel);
    EXPECT_EQ(box.icon, vbQuestion);
    EXPECT_NE(launcher->childWindow("VurizorMainUi"), nullptr);
    EXPECT_TRUE(QFileInfo::exists(path("Var/AutoInstrumentsData.asc")));
    EXPECT_TRUE(launcher->moduleOpen());

    // the File menu's Exit asks the same; OK closes and gives the launcher its buttons back
    dialogs.queueAnswer(vbOK);
    w.menu("mnuFileChilds", 12)->click();
    QApplication::processEvents();
    EXPECT_EQ(dialogs.count("MsgBox"), 2);
    EXPECT_EQ(launcher->childWindow("VurizorMainUi"), nullptr);
    EXPECT_FALSE(launcher->moduleOpen());
}

// Var read-only when the window closes: the box names the instrument list it could not save by its path
// (then the exit question as always); the old list stays.
TEST_F(AutomotiveWindowTest, automotive_AListThatCannotBeSavedAtTheCloseIsNamedByItsPath) {
    VurizorMainUi& w = open();
    const QByteArray list = readFile("Var/AutoInstrumentsData.asc");
    QString whyNot;
    auto readOnly = testbench::SmallFolder::over(path("Var"), testbench::SmallFolder::Kind::ReadOnly, &whyNot);
    if (!readOnly) GTEST_SKIP() << whyNot.toStdString();
    dialogs.whenText("want to EXIT").answer(vbOK);
    w.button("cmdExit", 0)->operatorClick();
    QApplication::processEvents();
    readOnly.reset();
    const QString notSaved =
        model::fileNotSavedText(path("Var/AutoInstrumentsData.asc"), files::makeFileError(files::ErrPermissionDenied));
    QStringList texts;
    for (const ScriptedDialogs::Record& r : dialogs.records()) texts << r.text;
    EXPECT_EQ(texts, QStringList({notSaved, "Are You Sure you \r  want to EXIT  ?"}));
    EXPECT_EQ(launcher->childWindow("VurizorMainUi"), nullptr);
    EXPECT_EQ(readFile("Var/AutoInstrumentsData.asc"), list);
}

TEST_F(AutomotiveWindowTest, automotive_ClosingWhileTheLauncherClosesAsksNothing) {
    VurizorMainUi& w = open();
    store().ExitAccepted = kTrue;
    w.button("cmdExit", 1)->operatorClick();
    QApplication::processEvents();
    EXPECT_EQ(dialogs.count(), 0);
    EXPECT_EQ(launcher->childWindow("VurizorMainUi"), nullptr);
    EXPECT_TRUE(launcher->moduleOpen());  // the launcher's own exit takes care of its buttons
    EXPECT_TRUE(QFileInfo::exists(path("Var/AutoInstrumentsData.asc")));
}

// With OK the automotive drivers the window linked hear "EXIT" (a recording test-double driver).
TEST_F(AutomotiveWindowTest, automotive_ExitTellsTheLinkedDriversExit) {
    QTemporaryDir exchangeDir;
    qputenv("TARVO_EXCHANGE_DIR", exchangeDir.path().toUtf8());
    exchange::StartedProcess* started = nullptr;
    const auto cleanUp = qScopeGuard([&started] {
        if (started && started->isAlive()) started->end();  // never leave the driver behind
        qunsetenv("TARVO_EXCHANGE_DIR");
    });
    QDir().mkpath(path("Generators"));
    const QString driver = path("Generators/TarvoQ51");
    ASSERT_TRUE(QFile::copy(QStringLiteral(TARVO_BINARY_DIR "/bin/tarvo-testdriver"), driver));
    QFile::setPermissions(driver, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    VurizorMainUi& w = open();
    model::TestSettings& s = store().AutoSettings;
    s.GenDriver.set("TarvoQ51");
    s.GenBusType.set("USB");
    driverlink::DriverLink& link = driverlink::driverLink(model::App::Automotive);
    ASSERT_EQ(link.linkGenerator(), 1);
    started = link.startedDriver(driverlink::BoxGroup::Generator);
    ASSERT_NE(started, nullptr);
    link.chkDev();  // the generator's device check: its link is now in use
    ASSERT_TRUE(isSet(store().GenDriverOk));

    dialogs.queueAnswer(vbOK);
    w.ExitWindow();
    QApplication::processEvents();
    EXPECT_EQ(launcher->childWindow("VurizorMainUi"), nullptr);
    QElapsedTimer waited;
    waited.start();
    while (started->isAlive() && waited.elapsed() < 10000) QThread::msleep(10);
    EXPECT_FALSE(started->isAlive());
    QStringList kinds;
    for (const QStringList& line : testdriver::readDriverLog(driver + ".log")) kinds << line.value(0);
    EXPECT_TRUE(kinds.contains("EXIT")) << kinds.join(' ').toStdString();
}

// Activate and Deactivate follow the moves between the program's windows, not the message boxes.
TEST_F(AutomotiveWindowTest, automotive_ActivationBetweenTheProgramsWindows) {
    VurizorMainUi& w = open();
    ASSERT_TRUE(isSet(store().MainFormActive));
    MsgBox("a box of the window's own");
    EXPECT_TRUE(isSet(store().MainFormActive));
    store().ChartUnitKind = 3;
    Form other(QStringLiteral("OtherWindow"));
    other.load();
    other.showForm(false);
    other.activate();
    QApplication::processEvents();
    EXPECT_FALSE(isSet(store().MainFormActive));
    w.activate();
    QApplication::processEvents();
    EXPECT_TRUE(isSet(store().MainFormActive));
    EXPECT_EQ(store().ChartUnitKind, 0);  // the activation's: the chosen method's quantity, the level alone
}
