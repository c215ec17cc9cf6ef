// TarvoScpiGen: the driver program of an SCPI signal generator. Installed under any name in
// "Generators/" beside its model file (<name>.scpi), it serves that name with the topic FORM1.
#include <QCoreApplication>

#include <cstdio>

#include "platform/exchange/owner.h"
#include "platform/exchange/server.h"
#include "scpidrivers/common/driverstart.h"
#include "scpidrivers/generator/scpigenerator.h"

using namespace tarvo;
using namespace tarvo::scpi;

int main(int argc, char** argv) {
    qputenv("QT_NO_GLIB", "1");  // the plain Unix event loop answers sooner
    QCoreApplication app(argc, argv);
    const DriverStart start =
        readDriverStart(QString::fromLocal8Bit(argv[0]), app.arguments().mid(1), {InstrumentKind::Generator});
    const auto tellFailure = failureLogFor(start.name);
    if (!start.problem.isEmpty()) tellFailure(start.problem);
    // the program that started the driver: once it has ended, a wait on the instrument ends at once
    OwnerEnd owner(qgetenv(exchange::OwnerVariable));
    const std::unique_ptr<Session> session = openSession(start, &owner);
    ScpiGenerator generator(start.model ? &*start.model : nullptr, session.get(), start.problem, start.start.info);
    exchange::Server server(start.name, QStringLiteral("FORM1"), &generator);
    generator.setServer(&server);
    generator.setFailureLog(tellFailure);
    // the test program that started the driver is gone: the instrument is left with RF and modulation off,
    // its waits together no longer than the goodbye's, whatever the instrument does
    server.onOwnerGone([&generator, &owner] {
        owner.beginGoodbye();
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
