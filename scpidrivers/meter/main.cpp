// TarvoScpiMeter: the driver program of an SCPI power meter or field probe. Installed under any name in
// "Power Meters/" or "Field Meters/" beside its model file (<name>.scpi), it serves that name with the
// topic FORM1.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

#include "platform/exchange/owner.h"
#include "scpidrivers/common/driverstart.h"
#include "scpidrivers/meter/scpimeter.h"

using namespace tarvo;
using namespace tarvo::scpi;

int main(int argc, char** argv) {
    qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    const QString program = QString::fromLocal8Bit(argv[0]);
    // the folder says which kind it drives; the model file must agree
    const bool field =
        QFileInfo(program).absoluteDir().dirName().compare(QLatin1String("Field Meters"), Qt::CaseInsensitive) == 0;
    const DriverStart start = readDriverStart(program, app.arguments().mid(1),
                                              field ? InstrumentKind::FieldMeter : InstrumentKind::PowerMeter);
    const auto tellFailure = failureLogFor(start.name);
    if (!start.problem.isEmpty()) tellFailure(start.problem);
    // the program that started the driver: once it has ended, a wait on the instrument ends at once
    OwnerEnd owner(qgetenv(exchange::OwnerVariable));
    const std::unique_ptr<Session> session = openSession(start, &owner);
    ScpiMeter meter(start.model ? &*start.model : nullptr, session.get(), start.problem, start.start.serials);
    meter.setFailureLog(tellFailure);
    meterside::MeterItems items(meter, start.start);
    QString error;
    const int code = meterside::serveMeter(start.name, items, &error);
    if (code != 0) std::fprintf(stderr, "%s: %s\n", qPrintable(start.name), qPrintable(error));
    return code;
}
