// The launcher on a fresh program folder: start, open one application at a time, exit.
#include "guitest.h"

#include "driverlink/driverlink.h"
#include "driverlink/tests/linkwindow.h"
#include "model/displaysetting.h"
#include "model/results.h"
#include "platform/exchange/client.h"
#include "platform/exchange/process.h"
#include "platform/forms/clock.h"
#include "shell/issue.h"
#include "shell/launcher.h"
#include "shell/pdfjob.h"
#include "shell/progresswindow.h"
#include "shell/startup.h"

#include <QCloseEvent>
#include <QTimer>
#include "store/processstate.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcessEnvironment>
#include <QThread>

#include <memory>

using namespace tarvo;
using namespace tarvo::shell;
using tarvo::shell::testing::ShellGuiTest;

namespace {

// A main window that is still loading: it never reports being active.
AppWindowMaker loadingWindow(App app) {
    return [app](QWidget*) {
        auto* w = new Form(appWindowName(app));
        w->setCaption("Loading");
        w->onQueryUnload([app](bool& cancel, int) { cancel = confirmApplicationExit(app, standInExitQuestion()); });
        w->load();
        return w;
    };
}

AppWindowMakers loadingWindows() {
    return {loadingWindow(App::Radiated), loadingWindow(App::Conducted), loadingWindow(App::Automotive)};
}

QStringList imageKeys(const Launcher& l) {
    QStringList keys;
    for (const char* b : {"Aerix", "Wirix", "Vurizor", "Reports"}) keys << l.buttonImageKey(QString::fromLatin1(b));
    return keys;
}

}  // namespace

TEST_F(ShellGuiTest, shell_LauncherStartsOnAnEmptyProgramFolder) {
    Launcher l({});
    for (const QString& folder : workingFolders()) EXPECT_TRUE(QDir(path(folder)).exists()) << folder.toStdString();
    EXPECT_EQ(l.caption(), launcherCaption(programVersion(), false));
    EXPECT_EQ(l.toolbar("TBMain")->buttonKeys(), (QStringList{"Aerix", "Wirix", "Vurizor", "Reports"}));
    EXPECT_EQ(imageKeys(l), (QStringList{"Aerix", "Wirix", "Vurizor", "Reports"}));
    EXPECT_TRUE(QDir(path("Var")).entryList(QDir::Files).isEmpty());  // no display file written
    EXPECT_EQ(dialogs.count(), 0);
    EXPECT_EQ(store().AutoDisplay, model::defaultDisplaySetting(model::App::Automotive));
    EXPECT_EQ(store().FormWidthCorrection, 140);
    EXPECT_EQ(store().RadDisplayFile, "\\Var\\RadDisplaySetting.rid");
    // the hidden driver-link boxes with their starting texts
    EXPECT_EQ(l.textBox("TxtFreq")->text(), "27");
    EXPECT_EQ(l.textBox("TxtPM3Expander")->text(), "Tarvo_EXP");
    EXPECT_FALSE(l.frame("Picture1")->visible());
}

TEST_F(ShellGuiTest, shell_LauncherCommandLine) {
    {
        Launcher l({"/home/lab/a.tst"});
        ASSERT_EQ(dialogs.count("MsgBox"), 1);
        EXPECT_EQ(dialogs.last().text, "This file is not Tarvo Fendra Setting file");
        EXPECT_EQ(dialogs.last().title, "Tarvo Fendra");
    }
    dialogs.clearRecords();
    Launcher l({"/rev", "/home/lab/a.TSC"});
    EXPECT_EQ(dialogs.count(), 0);
    EXPECT_TRUE(l.showRevision());
    EXPECT_EQ(l.caption(), launcherCaption(programVersion(), true));
}

TEST_F(ShellGuiTest, shell_LauncherUnreadableDisplayFileKeepsTheFileAndUsesDefaults) {
    QDir().mkpath(path("Var"));
    QFile f(path("Var/CondDisplaySetting.cid"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("4231$VRN short");
    f.close();
    Launcher l({});
    ASSERT_EQ(dialogs.count("MsgBox"), 1);
    EXPECT_TRUE(dialogs.last().text.contains("cannot be read"));
    EXPECT_EQ(dialogs.last().icon, vbExclamation);
    EXPECT_EQ(store().CondDisplay, model::defaultDisplaySetting(model::App::Conducted));
    QFile again(path("Var/CondDisplaySetting.cid"));
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), QByteArray("4231$VRN short"));
}

TEST_F(ShellGuiTest, shell_LauncherOpensOneApplicationAtATime) {
    Launcher l({}, loadingWindows());
    l.openApplication(App::Automotive);
    EXPECT_TRUE(l.moduleOpen());
    EXPECT_EQ(imageKeys(l), (QStringList{"OFF03", "OFF06", "Vurizor", "Repoff"}));
    ASSERT_NE(openWaitingUi(), nullptr);
    EXPECT_EQ(openWaitingUi()->labelText(), "Loading Automotive Module");
    ASSERT_NE(l.childWindow("VurizorMainUi"), nullptr);

    // every further open command does nothing while one window is open
    l.toolbarClick("Aerix");
    l.menu("mnuConducted")->click();
    l.toolbarClick("Reports");
    EXPECT_EQ(l.childWindows().size(), 1);
    EXPECT_EQ(imageKeys(l), (QStringList{"OFF03", "OFF06", "Vurizor", "Repoff"}));

    // closing through its own question gives the buttons back
    closeWaitingUi();
    dialogs.queueAnswer(vbOK);
    EXPECT_TRUE(l.childWindow("VurizorMainUi")->close());
    EXPECT_EQ(dialogs.last().text, "Are You Sure you \r\n  want to EXIT  ?");
    EXPECT_FALSE(l.moduleOpen());
    EXPECT_EQ(imageKeys(l), (QStringList{"Aerix", "Wirix", "Vurizor", "Reports"}));

    // a Cancel keeps the window and the greyed buttons
    l.openApplication(App::Radiated);
    closeWaitingUi();
    dialogs.queueAnswer(vbCancel);
    EXPECT_FALSE(l.childWindow("AerixMainUi")->close());
    EXPECT_TRUE(l.moduleOpen());
}

TEST_F(ShellGuiTest, shell_LauncherMakesEachApplicationsWindowByItsOwnMaker) {
    // the conducted window has landed; the other two are still stand-ins
    AppWindowMakers windows;
    windows.conducted = loadingWindow(App::Conducted);
    Launcher l({}, windows);
    struct Case {
        App app;
        QString name;
        bool standIn;
    };
    const Case cases[] = {
        {App::Radiated, "AerixMainUi", true},
        {App::Conducted, "WirixMainUi", false},
        {App::Automotive, "VurizorMainUi", true},
    };
    for (const Case& c : cases) {
        l.openApplication(c.app);
        Form* window = l.childWindow(c.name);
        ASSERT_NE(window, nullptr) << c.name.toStdString();
        EXPECT_EQ(qobject_cast<AppWindowStandIn*>(window) != nullptr, c.standIn) << c.name.toStdString();
        closeWaitingUi();
        dialogs.queueAnswer(vbOK);
        EXPECT_TRUE(window->close());
        QApplication::processEvents();
    }
}

TEST_F(ShellGuiTest, shell_StandInWindowClosesTheProgressWindowWhenActive) {
    Launcher l({});
    l.show();
    l.openApplication(App::Radiated);
    QApplication::processEvents();
    EXPECT_EQ(openWaitingUi(), nullptr);
    EXPECT_EQ(store().ActiveModule, 0);
    EXPECT_EQ(imageKeys(l), (QStringList{"Aerix", "OFF06", "Amoff", "Repoff"}));
}

// The main window is a child of the launcher: it is activated as a window of its own, not when
// a box of its own closes, and it hands over to a modeless window of the program and back.
TEST_F(ShellGuiTest, shell_ChildWindowActivationInTheLauncher) {
    QStringList log;
    auto logged = [&log](QWidget*) {
        auto* w = new Form("WirixMainUi");
        w->onActivate([&log] { log << "Activate"; });
        w->onDeactivate([&log] { log << "Deactivate"; });
        w->load();
        return static_cast<Form*>(w);
    };
    Launcher l({}, AppWindowMakers{logged, logged, logged});
    l.show();
    QApplication::setActiveWindow(&l);
    l.openApplication(App::Conducted);
    closeWaitingUi();
    QApplication::setActiveWindow(&l);
    ASSERT_EQ(log, QStringList({"Activate"}));
    dialogs.queueAnswer(vbOK);
    MsgBox("Test Finished");
    EXPECT_EQ(log, QStringList({"Activate"})) << "the window's own box ran no Activate";
    Form modeless("MultiSForm");
    modeless.showForm();
    QApplication::setActiveWindow(&modeless);
    QApplication::setActiveWindow(&l);
    EXPECT_EQ(log, QStringList({"Activate", "Deactivate", "Activate"}));
}

TEST_F(ShellGuiTest, shell_LauncherScreenshotWithAnApplicationLoading) {
    QDir().mkpath(path("icon"));
    for (const QString& bmp : QDir(TARVO_PROGRAM_DIR "/icon").entryList({"*.bmp"}))
        QFile::copy(TARVO_PROGRAM_DIR "/icon/" + bmp, path("icon/" + bmp));
    Launcher l({}, loadingWindows());
    EXPECT_EQ(l.iconImage("OFF06").size(), QSize(32, 32));
    l.resize(1000, 700);
    l.show();
    l.openApplication(App::Conducted);
    ProgressWindow* progress = openWaitingUi();
    ASSERT_NE(progress, nullptr);
    progress->adjustSize();
    QApplication::processEvents();
    QImage shot = l.grab().toImage();
    {
        QPainter p(&shot);
        const QImage box = progress->grab().toImage();
        const QPoint at((shot.width() - box.width()) / 2, (shot.height() - box.height()) / 2);
        p.drawImage(at, box);
        p.setPen(Qt::darkGray);
        p.drawRect(QRect(at, box.size()).adjusted(-1, -1, 0, 0));
    }
    const QString folder =
        qEnvironmentVariable("TARVO_TEST_ARTIFACTS", QStringLiteral(TARVO_BINARY_DIR "/test-artifacts"));
    QDir().mkpath(folder);
    EXPECT_TRUE(shot.save(folder + "/launcher-loading.png"));
}

// ---- the exit tells linked drivers "EXIT" -----------------------------------------------------------

namespace {

QString testDriverProgram() { return QStringLiteral(TARVO_BINARY_DIR "/bin/tarvo-testdriver"); }

QString readLog(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Starts a copy of the test-double driver under `name` and waits until it serves.
bool startDriver(const QString& folder, const QString& name) {
    const QString program = folder + '/' + name;
    if (!QFile::copy(testDriverProgram(), program)) return false;
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
    if (!exchange::startProgram(program, {})) return false;
    for (int i = 0; i < 200; ++i) {
        if (readLog(program + ".log").contains("READY")) return true;
        QThread::msleep(25);
    }
    return false;
}

}  // namespace

TEST_F(ShellGuiTest, shell_LauncherExitSendsExitOnlyToLinkedDrivers) {
    if (!QFile::exists(testDriverProgram())) GTEST_SKIP() << "tarvo-testdriver not built";
    QTemporaryDir exchangeDir;
    qputenv("TARVO_EXCHANGE_DIR", exchangeDir.path().toLocal8Bit());
    Launcher l({});
    const QString gens = path("Generators");
    ASSERT_TRUE(startDriver(gens, "DUMMYGEN"));
    ASSERT_TRUE(startDriver(gens, "IDLEGEN"));
    driverlink::ClientBox& command = driverlink::clientBoxes().box("TxtExpander");
    command.setLinkTopic("DUMMYGEN|FORM1");
    command.setLinkItem("TxtExpander");
    command.setTimeoutMs(5000);
    ASSERT_EQ(command.setLinkMode(driverlink::LinkManual), 0);
    store().GenDriverOk = kTrue;

    dialogs.queueAnswer(vbNo);
    EXPECT_TRUE(l.ConfirmLauncherExit());
    EXPECT_EQ(dialogs.last().text, "Would you like to exit to the Fendra?");
    EXPECT_EQ(dialogs.last().icon, vbQuestion);
    EXPECT_EQ(store().GenDriverOk, kTrue);

    dialogs.queueAnswer(vbYes);
    EXPECT_FALSE(l.ConfirmLauncherExit());
    EXPECT_EQ(store().ExitAccepted, kTrue);
    EXPECT_EQ(store().GenDriverOk, kFalse);
    EXPECT_EQ(l.textBox("TxtExpander")->text(), "EXIT");
    EXPECT_TRUE(readLog(gens + "/DUMMYGEN.log").contains("POKE TxtExpander \"EXIT\""));
    EXPECT_FALSE(readLog(gens + "/IDLEGEN.log").contains("POKE"));

    exchange::Link idle;  // the unlinked driver is told by the test itself so it ends
    if (idle.open("IDLEGEN", "FORM1", 2000) == 0) idle.poke("TxtExpander", "EXIT");
    qunsetenv("TARVO_EXCHANGE_DIR");
}

// ---- a main window on the link's adapter: its own exit question, its run ended before "EXIT" ---------

namespace {

// A run that is on until its abort ends it.
struct StandInRun : driverlink::RunHooks {
    bool on = true;
    int aborts = 0, endRuns = 0;
    bool isRunOn() const override { return on; }
    bool holdsSettings() const override { return on; }
    bool isPaused() const override { return false; }
    void holdForExitQuestion() override {}
    void abortForExit() override {
        ++aborts;
        on = false;
    }
    bool isTableLevelRun() const override { return false; }
    void endRun() override { ++endRuns; }
    void unlockControls() override {}
    void setPause() override {}
    void setDWell2StepEnabled(bool) override {}
    void makeTableAnyway() override {}
    void showReverseFrame(bool) override {}
    bool takesRefusedReading() const override { return false; }
};

// The conducted window as its issue will build it: the link's controls through the adapter, its own
// exit question (CR alone, its own title), the run it holds (none: the stand-in).
class ConductedWindow : public driverlink::testing::LinkTestWindow {
public:
    explicit ConductedWindow(StandInRun* run) : LinkTestWindow(App::Conducted, QStringLiteral("WirixMainUi")) {
        link.setRun(run);
        link.attachTo(driverlink::driverLink(App::Conducted));
        onQueryUnload([](bool& cancel, int) { cancel = confirmApplicationExit(App::Conducted, question()); });
        load();
    }
    static ExitQuestion question() {
        return {QStringLiteral("Are You Sure you \r  want to EXIT  ?"), vbOKCancel + vbQuestion,
                QStringLiteral("Wirix"), vbOK};
    }
};

AppWindowMakers conductedWindow(StandInRun* run) {
    AppWindowMakers windows;
    windows.conducted = [run](QWidget*) { return new ConductedWindow(run); };
    return windows;
}

}  // namespace

TEST_F(ShellGuiTest, shell_WindowOnTheNoRunStandInOpensAndClosesWithoutARun) {
    Launcher l({}, conductedWindow(nullptr));
    l.openApplication(App::Conducted);
    closeWaitingUi();
    Form* window = l.childWindow("WirixMainUi");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(driverlink::checkLinkControls(*window, App::Conducted), QStringList());
    driverlink::DriverLink& link = driverlink::driverLink(App::Conducted);
    EXPECT_EQ(&link.window(), &static_cast<ConductedWindow*>(window)->link);
    EXPECT_FALSE(link.window().run().isRunOn());

    // Cancel keeps it open; OK closes it without a run to end, and the link reports to no window.
    dialogs.queueAnswer(vbCancel);
    EXPECT_FALSE(window->close());
    dialogs.queueAnswer(vbOK);
    EXPECT_TRUE(window->close());
    ASSERT_EQ(dialogs.count("MsgBox"), 2);
    EXPECT_EQ(dialogs.last().text, "Are You Sure you \r  want to EXIT  ?");
    EXPECT_EQ(dialogs.last().title, "Wirix");
    EXPECT_EQ(dialogs.last().icon, vbQuestion);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(l.childWindow("WirixMainUi"), nullptr);
    EXPECT_FALSE(l.moduleOpen());
    EXPECT_EQ(link.window().caption("cmdExec"), QString());  // no window any more
}

TEST_F(ShellGuiTest, shell_ExitsEndTheRunningRunOnceBeforeTheDriversHearExit) {
    struct Case {
        const char* what;
        bool throughLauncher;
        int answer;
    };
    const Case cases[] = {
        {"the window's exit", false, vbOK},
        {"the launcher's exit", true, vbYes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.clearRecords();
        StandInRun run;
        Launcher l({}, conductedWindow(&run));
        l.openApplication(App::Conducted);
        closeWaitingUi();
        dialogs.queueAnswer(c.answer);
        if (c.throughLauncher)
            EXPECT_FALSE(l.ConfirmLauncherExit());
        else
            EXPECT_TRUE(l.childWindow("WirixMainUi")->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(run.aborts, 1);  // the launcher's exit closes the window without a second end
        EXPECT_FALSE(run.isRunOn());
        EXPECT_EQ(dialogs.count("MsgBox"), 1);
        EXPECT_EQ(l.childWindow("WirixMainUi"), nullptr);
        resetProcessState();
    }
}

namespace tarvo::shell::testing {
namespace {

// A window the program has left open that refuses to close (a test window whose question was not
// answered, a hidden dialog): it must not keep the program running once the launcher has gone.
class RefusesToClose : public QWidget {
protected:
    void closeEvent(QCloseEvent* e) override { e->ignore(); }
};

TEST_F(ShellGuiTest, shell_ClosingTheLauncherEndsTheProgramWhateverWindowRefusesToClose) {
    for (const bool hidden : {false, true}) {
        RefusesToClose other;
        other.show();
        if (hidden) other.hide();
        auto* launcher = new Launcher({});
        launcher->show();
        endProgramWithLauncher(*launcher);
        dialogs.whenText("Would you like to exit to the Fendra?").answer(vbYes);
        QTimer::singleShot(0, launcher, [launcher] { launcher->close(); });
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(7); });
        watchdog.start(5000);
        EXPECT_EQ(QCoreApplication::exec(), 0) << (hidden ? "hidden" : "shown") << " window kept the program running";
    }
}

}  // namespace
}  // namespace tarvo::shell::testing

namespace tarvo::shell::testing {
namespace {

// File > "PDF report of the last run": nothing to make before a run has ended; after one, the PDF
// beside its report holds the report and its results. Options > Levelling opens the choices of the
// settings file in use of the application chosen.
TEST_F(ShellGuiTest, shell_LauncherMakesTheLastRunsPdfAndOpensTheLevellingChoices) {
    Launcher l({});
    l.menu("mnuPdfReport")->click();
    ASSERT_EQ(dialogs.count("MsgBox"), 1);
    EXPECT_TRUE(dialogs.last().text.contains("No run has ended")) << dialogs.last().text.toStdString();
    EXPECT_TRUE(QDir(path("Reports")).entryList({"*.pdf"}).isEmpty());

    QDir().mkpath(path("Reports"));
    const QString report = path("Reports/RAD1.txt");
    QFile f(report);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("RADIATED IMMUNITY TEST REPORT\r\n");
    f.close();
    model::theResults().begin();
    model::theResults().addPoint({.at = {}, .freq = 80.5f, .level = -12.5f, .readings = {{"Field", "V/m", 10.25f}}});
    lastRun().reportPath = report;
    l.menu("mnuPdfReport")->click();  // made off the window's thread, told at its end
    waitForPdfReport();
    EXPECT_EQ(dialogs.last().text.toStdString(),
              ("The PDF report is saved as " + path("Reports/RAD1.pdf")).toStdString());
    EXPECT_TRUE(QFile::exists(path("Reports/RAD1.pdf")));

    QStringList opened;
    launcherDialogs().levellingChoices = [&opened](const QString& settings) { opened << settings; };
    store().CondSettingsFile = path("Var/Lab.TSC");
    l.menu("mnuLevellingOf", 0)->click();
    l.menu("mnuLevellingOf", 1)->click();
    launcherDialogs().levellingChoices = nullptr;
    ASSERT_EQ(opened.size(), 2);
    EXPECT_TRUE(opened[0].endsWith("/Var/RadDefault.tst")) << opened[0].toStdString();
    EXPECT_TRUE(opened[0].startsWith(dir.path()));
    EXPECT_EQ(opened[1], path("Var/Lab.TSC"));
}

}  // namespace
}  // namespace tarvo::shell::testing

// A run killed mid-sweep left its results journal in Reports: an operator's start keeps the points it holds
// as the run's partial results and tells so in one box naming the file; a start with nothing left shows none.
TEST_F(ShellGuiTest, shell_AStartTellsTheOperatorWhatItKeptOfARunStoppedShort) {
    {
        Launcher l({});
        tellRunsKeptAtStart(l.runsKeptAtStart());
        EXPECT_EQ(dialogs.count(), 0);
    }
    model::ResultsJournalRows rows;
    QByteArray journal;
    const QDateTime began(QDate(2026, 12, 16), QTime(9, 5, 0));
    for (int i = 0; i < 2; ++i)
        journal += rows.point({.at = {began.addSecs(i), double(i)},
                               .freq = 80.0f + 0.8f * float(i),
                               .level = -10.0f,
                               .readings = {{QStringLiteral("Field"), QStringLiteral("V/m"), 10.0f}}});
    {
        QFile f(path("Reports/Killed run.journal"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(journal);
    }
    Launcher l({});
    tellRunsKeptAtStart(l.runsKeptAtStart());
    const QStringList kept = QDir(path("Reports")).entryList({"Killed run partial results *.csv"}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    ASSERT_EQ(dialogs.count("MsgBox"), 1);
    EXPECT_TRUE(dialogs.last().text.contains("the 2 points it measured are kept as its partial results " +
                                             QDir::toNativeSeparators(path("Reports/" + kept.first()))))
        << dialogs.last().text.toStdString();
    EXPECT_EQ(dialogs.last().title, "Tarvo Fendra");
}

// A start that keeps a run's points also closes its report: a report whose header reached the disk gets the end
// block saying where the run stopped; one a power cut left empty or cut is left as it is, and the box says so.
TEST_F(ShellGuiTest, shell_AStartClosesTheReportOfARunStoppedShortOrSaysWhyNot) {
    const QDateTime began(QDate(2026, 12, 16), QTime(9, 5, 0));
    const QByteArray header = "IEC 61000-4-3          -   T a r v o  Fendra \r\n\r\nTest settings:\r\n\r\n";
    struct Case {
        const char* title;
        QByteArray report;
        const char* said;  // in the box, after the report's path
    };
    const Case cases[] = {
        {"Whole", header, " ends saying so"},
        {"Empty", "", " is empty: its lines never reached the disk; it is left as it is, its end not written"},
        {"Cut", header.left(30) + QByteArray(64, '\0'),
         " is cut: its last lines never reached the disk whole; it is left as it is, its end not written"},
    };
    ASSERT_TRUE(QDir().mkpath(path("Reports")));
    for (const Case& c : cases) {
        model::ResultsJournalRows rows;
        QByteArray journal = model::ResultsJournalRows::range({{10, 30, {}}});
        for (int i = 0; i < 2; ++i)
            journal += rows.point({.at = {began.addSecs(i), double(i)},
                                   .freq = 10.0f + 2.0f * float(i),
                                   .level = -10.0f,
                                   .readings = {{QStringLiteral("Field"), QStringLiteral("V/m"), 10.0f}}});
        const QString title = QString::fromLatin1(c.title);
        for (const auto& [name, bytes] :
             {std::pair{title + ".journal", journal}, std::pair{title + ".txt", c.report}}) {
            QFile f(path("Reports/" + name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
    }
    Launcher l({});
    tellRunsKeptAtStart(l.runsKeptAtStart());
    ASSERT_EQ(dialogs.count("MsgBox"), 1);
    for (const Case& c : cases) {
        const QString report = path(QStringLiteral("Reports/%1.txt").arg(c.title));
        EXPECT_TRUE(dialogs.last().text.contains("its report " + QDir::toNativeSeparators(report) + c.said))
            << c.title << "\n"
            << dialogs.last().text.toStdString();
        const QByteArray now = *files::readFileWhole(report);
        if (c.report == header) {
            EXPECT_TRUE(now.startsWith(header));
            EXPECT_TRUE(
                now.contains("Test stopped before its end at 12.000 MHz: the program ended after the last "
                             "point measured"))
                << now.toStdString();
            EXPECT_TRUE(now.contains("\r\nNot tested: above 12.000 MHz to 30.000 MHz\r\n")) << now.toStdString();
        } else {
            EXPECT_EQ(now, c.report) << c.title;
        }
    }
}
