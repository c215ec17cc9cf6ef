// The generator driver program. Built twice from this file: TARVO_GEN_MODEL is 51 for
// TarvoQ51 and 53 for TarvoQ53.
#include "gendriver/window.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char** argv)
{
    using namespace tarvo::gendriver;
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false); // the driver ends on "EXIT" or when Form1 closes

    GeneratorWindow::Setup setup;
    setup.model = modelByNumber(TARVO_GEN_MODEL);
    setup.options = parseSwitches(switchText(app.arguments().mid(1)));
    setup.serverName = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    setup.driverFolder = QCoreApplication::applicationDirPath();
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
