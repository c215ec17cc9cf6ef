// The generator driver program. Built twice from this file: TARVO_GEN_MODEL is 51 for
// TarvoQ51 and 53 for TarvoQ53.
#include "gendriver/window.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace {

// The program as it was started. A program started through a symbolic link keeps the link's
// name and folder: that is the name the test program links to and the program folder whose
// Var/ComPorts.ini names the ports.
QFileInfo startedProgram(const char* argv0) {
    const QString invoked = QString::fromLocal8Bit(argv0 ? argv0 : "");
    if (invoked.contains(QLatin1Char('/'))) return QFileInfo(invoked);
    return QFileInfo(QCoreApplication::applicationFilePath());  // found through PATH
}

// A driver is started by the test program and mostly lives minimised: without a display (a
// bench computer reached over a terminal, a service) it runs on Qt's offscreen platform rather
// than not at all. A platform chosen by the caller is kept.
void runOffscreenWithoutDisplay() {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tarvo::gendriver;
    runOffscreenWithoutDisplay();
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);  // the driver ends on "EXIT" or when Form1 closes

    GeneratorWindow::Setup setup;
    setup.model = modelByNumber(TARVO_GEN_MODEL);
    setup.options = parseSwitches(switchText(app.arguments().mid(1)));
    const QFileInfo program = startedProgram(argc > 0 ? argv[0] : nullptr);
    setup.serverName = program.completeBaseName();
    setup.driverFolder = program.absolutePath();
    setup.scanFolder = QDir::currentPath();

    GeneratorWindow window(setup);
    QString error;
    if (!window.startServer(&error)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(setup.serverName), qPrintable(error));
        return 1;
    }
    window.load();
    return app.exec();
}
