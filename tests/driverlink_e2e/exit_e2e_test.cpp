// Closing the program while a run has RF on: the launcher's exit ends the run first through its run
// hooks (RF off, confirmed by its status), and only then tells the real TarvoQ51 "EXIT", so the
// simulated generator hears RF off before its driver closes the port. (An RF off the generator refuses
// takes the communication-error path: driverlink's own tests show it with the test-double driver.)
#include <QApplication>
#include <QPointer>

#include "driverlink/driverlink.h"
#include "driverlink/tests/linkwindow.h"
#include "platform/files/programfolder.h"
#include "platform/forms/dialogs.h"
#include "realgenerator.h"
#include "shell/launcher.h"
#include "shell/progresswindow.h"

using namespace tarvo;
using namespace tarvo::driverlink;
using namespace tarvo::driverlink::testing;

namespace {

// A run stand-in that is on until its abort ends it as Abort does: RF off through the link.
struct RunWithRfOn : RunHooks {
    App app;
    bool on = true;
    int aborts = 0;
    Outcome abortOutcome = Outcome::Done;
    explicit RunWithRfOn(App a) : app(a) {}
    bool isRunOn() const override { return on; }
    bool holdsSettings() const override { return on; }
    bool isPaused() const override { return false; }
    void holdForExitQuestion() override {}
    void abortForExit() override {
        ++aborts;
        abortOutcome = driverLink(app).rfOff();
        on = false;
    }
    bool isTableLevelRun() const override { return false; }
    void endRun() override { on = false; }
    void unlockControls() override {}
    void setPause() override {}
    void setDWell2StepEnabled(bool) override {}
    void makeTableAnyway() override {}
    void showReverseFrame(bool) override {}
    bool takesRefusedReading() const override { return false; }
};

class ConductedWindow : public LinkTestWindow {
public:
    explicit ConductedWindow(RunHooks* run) : LinkTestWindow(App::Conducted, QStringLiteral("WirixMainUi")) {
        link.setRun(run);
        link.attachTo(driverLink(App::Conducted));
        onQueryUnload([](bool& cancel, int) {
            cancel = shell::confirmApplicationExit(App::Conducted, shell::standInExitQuestion());
        });
        load();
    }
};

class ExitWithRfOn : public RealGenerator {
protected:
    ScriptedDialogs dialogs;

    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "exit_e2e_test";
        static char* argv[] = {name, nullptr};
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        if (!QCoreApplication::instance()) new QApplication(argc, argv);
    }

    void SetUp() override {
        RealGenerator::SetUp();
        files::setProgramFolder(programDir.path());
        setDialogService(&dialogs);
    }

    void TearDown() override {
        if (exchange::StartedProcess* driver = driverLink(App::Conducted).startedDriver(BoxGroup::Generator))
            driver->end();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        setDialogService(nullptr);
        files::setProgramFolder({});
        RealGenerator::TearDown();
    }
};

// Named after the test folder, so that "ctest -R driverlink_" finds it.
using driverlink_ExitWithRfOn = ExitWithRfOn;

TEST_F(driverlink_ExitWithRfOn, ClosingTheLauncherSwitchesRfOffAndReadsItsStatusBeforeExit) {
    startSimulatorAndDriver();
    store().CondSettings.GenDriver.set("TarvoQ51");
    store().CondSettings.GenBusType.set("RS232");
    store().CondSettings.GenComPort = 1;
    services().linkTimeoutMs = 20000;

    RunWithRfOn run(App::Conducted);
    shell::AppWindowMakers windows;
    windows.conducted = [&run](QWidget*) { return new ConductedWindow(&run); };
    QPointer<shell::Launcher> launcher = new shell::Launcher({}, windows);
    launcher->setAttribute(Qt::WA_DeleteOnClose);
    launcher->openApplication(App::Conducted);
    shell::closeWaitingUi();

    DriverLink& link = driverLink(App::Conducted);
    ASSERT_EQ(link.linkGenerator(), 1);
    exchange::StartedProcess* driver = link.startedDriver(BoxGroup::Generator);
    ASSERT_NE(driver, nullptr);
    store().GenDriverOk = kTrue;
    store().MeasureActive = kTrue;
    ASSERT_EQ(link.rfOn(), Outcome::Done);
    ASSERT_TRUE(simulatorLines("CMD").contains("#SRFO ON*"));

    dialogs.queueAnswer(vbYes);
    EXPECT_TRUE(launcher->close());  // "Would you like to exit to the Fendra?"
    EXPECT_EQ(dialogs.count("MsgBox"), 1);
    EXPECT_EQ(run.aborts, 1);
    EXPECT_EQ(run.abortOutcome, Outcome::Done);  // RF off confirmed by its status

    // The driver heard "EXIT" and has gone, closing the port.
    QElapsedTimer waited;
    waited.start();
    while (driver->isAlive() && waited.elapsed() < 10000) QThread::msleep(10);
    EXPECT_FALSE(driver->isAlive());
    EXPECT_FALSE(driverServes());

    // The generator heard RF off last, and answered it, while the driver still had the port.
    const QStringList commands = simulatorLines("CMD");
    ASSERT_FALSE(commands.isEmpty());
    EXPECT_EQ(commands.last(), "#SRFO OFF*") << qPrintable(commands.join(" | "));
    const QStringList replies = simulatorLines("TX");
    ASSERT_FALSE(replies.isEmpty());
    EXPECT_EQ(replies.last(), "RFO=OK*");

    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(isSet(store().CondRfState));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(launcher.isNull());
    delete launcher.data();
}

}  // namespace
