// tarvo-program-files FOLDER: writes the files a program folder holds besides the programs, the model files
// and the bitmaps: the radiated closed-loop settings pair (Var/801-3-84.TST and Var/801-3-84.rid, naming no
// instrument). The build runs it on its program folder; scripts/lay-out-lab.sh copies them to a lab's.
#include "model/closedloopsettings.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: tarvo-program-files FOLDER\n");
        return 2;
    }
    QString error;
    if (!tarvo::model::writeClosedLoopSettings(arguments[1], {}, &error)) {
        std::fprintf(stderr, "tarvo-program-files: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
