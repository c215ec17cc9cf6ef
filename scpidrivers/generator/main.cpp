// TarvoScpiGen: the driver program of an SCPI signal generator. Installed under any name in
// "Generators/" beside its model file (<name>.scpi), it serves that name with the topic FORM1.
#include <QCoreApplication>

#include <cstdio>

#include "platform/exchange/server.h"
#include "scpidrivers/common/driverstart.h"
#include "scpidrivers/generator/scpigenerator.h"

using namespace tarvo;
using namespace tarvo::scpi;

int main(int argc, char** argv) {
    qputenv("QT_NO_GLIB", "1");  // the plain Unix event loop answers sooner
    QCoreApplication app(argc, argv);
    const DriverStart start =
        readDriverStart(QString::fromLocal8Bit(argv[0]), app.arguments().mid(1), InstrumentKind::Generator);
    const auto tellFailure = failureLogFor(start.name);
    if (!start.problem.isEmpty()) tellFailure(start.problem);
    const std::unique_ptr<Session> session = openSession(start);
    ScpiGenerator generator(start.model ? &*start.model : nullptr, session.get(), start.problem, start.start.info);
    exchange::Server server(start.name, QStringLiteral("FORM1"), &generator);
    generator.setServer(&server);
    generator.setFailureLog(tellFailure);
    // the test program that started the driver is gone: the instrument is left with RF and modulation off
    server.onOwnerGone([&generator] {
        generator.pokeItem(QStringLiteral("TxtRFOffOn"), QStringLiteral("OFF"));
        generator.pokeItem(QStringLiteral("TxtModOnOff"), QStringLiteral("OFF"));
    });
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(start.name), qPrintable(error));
        return 1;
    }
    return app.exec();
}
