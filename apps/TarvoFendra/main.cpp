// The test program: the splash, then the launcher inside which the test applications open.
#include "automotive/vurizormainui.h"
#include "conducted/window/wirixmainui.h"
#include "shell/launcher.h"
#include "shell/splash.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

namespace {

// The main window of each application: the real window once it has landed, the stand-in until then.
tarvo::shell::AppWindowMakers applicationWindows() {
    using tarvo::model::App;
    using tarvo::shell::standInWindowMaker;
    return {
        .radiated = standInWindowMaker(App::Radiated),
        .conducted = tarvo::conducted::makeConductedWindow,
        .automotive = tarvo::automotive::makeAutomotiveWindow,
    };
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("TarvoFendra"));
    QStringList arguments = app.arguments();
    arguments.removeFirst();

    QPointer<tarvo::shell::Launcher> launcher;
    auto* splash = new tarvo::shell::SplashWindow([&launcher, arguments] {
        launcher = new tarvo::shell::Launcher(arguments, applicationWindows());
        // closing the launcher (after its exit question) ends the program, whatever else is open
        launcher->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(launcher, &QObject::destroyed, qApp, &QCoreApplication::quit);
        launcher->showMaximized();
    });
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->show();

    // For automated runs: end the program after the given milliseconds, without the exit question.
    const int autoExitMs = qEnvironmentVariableIntValue("TARVO_AUTOEXIT_MS");
    if (autoExitMs > 0) QTimer::singleShot(autoExitMs, &app, [] { QCoreApplication::exit(0); });

    const int rc = app.exec();
    delete launcher;
    return rc;
}
