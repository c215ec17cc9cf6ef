// The test program: the splash, then the launcher inside which the test applications open.
#include "automotive/window/autodialogs.h"
#include "automotive/window/vurizormainui.h"
#include "conducted/window/parts.h"
#include "conducted/window/wirixmainui.h"
#include "dialogs/cpmode.h"
#include "dialogs/eutmonitoring.h"
#include "dialogs/laboratory.h"
#include "dialogs/levellingchoices.h"
#include "dialogs/limiteditor.h"
#include "dialogs/multiscan.h"
#include "dialogs/uncertaintybudget.h"
#include "radiated/window/aerixmainui.h"
#include "shell/issue.h"
#include "shell/launcher.h"
#include "shell/plan/planrunner.h"
#include "shell/plan/planwindow.h"
#include "shell/splash.h"
#include "shell/startup.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <cstdio>

namespace {

// The main window of each application.
tarvo::shell::AppWindowMakers applicationWindows() {
    return {
        .radiated = tarvo::radiated::makeRadiatedWindow,
        .conducted = tarvo::conducted::makeConductedWindow,
        .automotive = tarvo::automotive::makeAutomotiveWindow,
    };
}

// The dialogs the main windows open beside themselves: multi-scan rows, the current-limit editor, the
// closed-loop start level; the launcher's and the windows' levelling choices and EUT monitoring.
void installDialogs() {
    using tarvo::model::App;
    namespace setup = tarvo::setup;
    tarvo::conducted::condWindowDialogs().showMultiScan = [](auto&) { setup::showMultiScanDialog(App::Conducted); };
    tarvo::conducted::condWindowDialogs().showCPMode = [](auto&) { setup::showCPModeDialog(); };
    tarvo::automotive::automotiveDialogs().multiScan = [](tarvo::Form&) -> tarvo::Form* {
        return setup::showMultiScanDialog(App::Automotive);
    };
    tarvo::automotive::automotiveDialogs().limitEditor = [](tarvo::Form&) -> tarvo::Form* {
        return setup::showLimitEditor();
    };
    tarvo::shell::launcherDialogs().levellingChoices = [](const QString& settingsPath) {
        setup::showLevellingDialog(settingsPath);
    };
    tarvo::shell::launcherDialogs().eutMonitoring = [](const QString& settingsPath) {
        setup::showEutMonitoringDialog(settingsPath);
    };
    tarvo::shell::launcherDialogs().testPlan = [] { tarvo::shell::showPlanWindow(); };
    tarvo::shell::launcherDialogs().laboratory = [] { setup::showLaboratoryDialog(); };
    tarvo::shell::launcherDialogs().uncertaintyBudget = [](tarvo::model::BudgetMethod method) {
        setup::showUncertaintyDialog(method);
    };
}

// `--help`, `--version` and an option the program does not know are answered before Qt starts, so they
// need no display. Returns the exit status, or -1 when the program is to run.
int answerCommandLine(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    using tarvo::shell::CommandLineAction;
    const tarvo::shell::CommandLineCheck check = tarvo::shell::checkCommandLine(arguments);
    switch (check.action) {
        case CommandLineAction::Run: return -1;
        case CommandLineAction::Usage:
            std::fputs(tarvo::shell::commandLineUsage().toLocal8Bit().constData(), stdout);
            return 0;
        case CommandLineAction::Version:
            std::fputs((tarvo::shell::versionLine(tarvo::shell::programVersion()) + '\n').toLocal8Bit().constData(),
                       stdout);
            return 0;
        case CommandLineAction::Refused:
            std::fprintf(stderr, "TarvoFendra: %s\n%s", check.refusal.toLocal8Bit().constData(),
                         tarvo::shell::commandLineUsage().toLocal8Bit().constData());
            return 2;
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (const int status = answerCommandLine(argc, argv); status >= 0) return status;
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("TarvoFendra"));
    QStringList arguments = app.arguments();
    arguments.removeFirst();
    // `--plan Plans/x.plan [--no-prompts]`: the plan runs at start-up and its end ends the program
    const tarvo::shell::PlanArguments plan = tarvo::shell::takePlanArguments(arguments);
    installDialogs();

    QPointer<tarvo::shell::Launcher> launcher;
    auto* splash = new tarvo::shell::SplashWindow([&launcher, arguments, plan] {
        launcher = new tarvo::shell::Launcher(arguments, applicationWindows());
        tarvo::shell::endProgramWithLauncher(*launcher);
        // maximised: where no window manager maximises it (a bare X server), it takes the screen itself
        if (const QScreen* screen = launcher->screen()) launcher->setGeometry(screen->availableGeometry());
        launcher->showMaximized();
        QTimer::singleShot(0, launcher, [plan, l = launcher.data()] {
            // unattended, the lines on the standard error are all that tells what the start kept
            if (!plan.noPrompts) tarvo::shell::tellRunsKeptAtStart(l->runsKeptAtStart());
            if (!plan.planPath.isEmpty()) tarvo::shell::runPlanAtStartup(plan);
        });
    });
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->show();

    // For automated runs: end the program after the given milliseconds, without the exit question.
    const int autoExitMs = qEnvironmentVariableIntValue("TARVO_AUTOEXIT_MS");
    if (autoExitMs > 0) QTimer::singleShot(autoExitMs, &app, [] { QCoreApplication::exit(0); });

    const int rc = app.exec();
    delete launcher;
    return tarvo::shell::planExitStatus() >= 0 ? tarvo::shell::planExitStatus() : rc;
}
