#include "scpidrivers/common/driverstart.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <memory>

#include "platform/files/programfolder.h"

namespace tarvo::scpi {

namespace {

QString comPortsFile(const QString& driverFolder) {
    const QDir own(driverFolder);
    for (const QString& candidate : {own.absoluteFilePath(QStringLiteral("../Var/ComPorts.ini")),
                                     own.absoluteFilePath(QStringLiteral("Var/ComPorts.ini"))}) {
        const QString found = files::resolveNoCase(QDir::cleanPath(candidate));
        if (QFileInfo(found).isFile()) return found;
    }
    return {};
}

}  // namespace

DriverStart readDriverStart(const QString& programPath, const QStringList& arguments, InstrumentKind kind) {
    DriverStart d;
    const QFileInfo program(programPath);
    d.programPath = program.absoluteFilePath();
    d.name = program.fileName();
    if (d.name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)) d.name.chop(4);
    d.switches = meterside::switchText(arguments);
    d.start = meterside::parseStartSwitches(d.switches);
    d.portsFile = comPortsFile(program.absolutePath());
    QString error;
    d.model = readModelFile(modelFilePathFor(d.programPath), &error);
    if (!d.model) {
        d.problem = error;
    } else if (d.model->kind != kind) {
        d.problem =
            d.model->path +
            QStringLiteral(": kind = %1, but %2 drives a %3").arg(kindWord(d.model->kind), d.name, kindWord(kind));
        d.model.reset();
    }
    return d;
}

std::unique_ptr<Session> openSession(const DriverStart& start, OwnerEnd* owner) {
    if (!start.model) return nullptr;
    std::unique_ptr<Transport> transport = makeTransport(*start.model, start.start.comPort, start.portsFile);
    transport->watchOwner(owner);
    return std::make_unique<Session>(*start.model, std::move(transport));
}

QString errorText(int status) { return QStringLiteral("Error - ") + QString::number(status); }

std::function<void(const QString&)> failureLogFor(const QString& driverName) {
    auto last = std::make_shared<QString>();
    return [driverName, last](const QString& why) {
        if (why == *last) return;  // a failure that repeats is told once
        *last = why;
        std::fprintf(stderr, "%s: %s\n", qPrintable(driverName), qPrintable(why));
        std::fflush(stderr);
    };
}

}  // namespace tarvo::scpi
