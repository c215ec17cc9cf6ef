// TarvoScpiMeter: the driver program of an SCPI power meter or field probe, and of the multimeters and
// counters the EUT monitoring reads. Installed under any name in "Power Meters/", "Field Meters/" or
// "Monitors/" beside its model file (<name>.scpi, or the file its start line names), it serves that name
// with the topic FORM1.
#include <QCoreApplication>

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
    // the folder says which kinds it drives; the model file must agree
    const DriverStart start = readDriverStart(program, app.arguments().mid(1), meterKindsFor(program));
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
