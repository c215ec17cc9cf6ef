/*
 * Turns a driver program's path and arguments into a DriverStart, and from that opens the
 * instrument session. readDriverStart() fills the record in stages and returns it even when a
 * stage fails, with the reason in problem and model left empty. openSession() gives a null session
 * for such a record, so a caller can still serve its items and answer with the reason.
 */
#include "scpidrivers/common/driverstart.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/files/programfolder.h"

namespace tarvo::scpi {

namespace {

QString comPortsFile(const QString& driverFolder) {
    const QDir own(driverFolder);
    // The map in the parent folder wins: a driver in P/Generators tries P/Var/ComPorts.ini, then
    // P/Generators/Var/ComPorts.ini. An empty result means neither is a file.
    for (const QString& candidate : {own.absoluteFilePath(QStringLiteral("../Var/ComPorts.ini")),
                                     own.absoluteFilePath(QStringLiteral("Var/ComPorts.ini"))}) {
        const QString found = files::resolveNoCase(QDir::cleanPath(candidate));
        if (QFileInfo(found).isFile()) return found;
    }
    return {};
}

// The model file the start line names: a file beside the driver, found without regard to case.
std::optional<QString> namedModelPath(const QString& driverFolder, const QString& name, QString* problem) {
    // Both slashes are refused whatever the platform, as are the two dot names, so that the joined
    // path stays directly inside the driver's folder.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name == QLatin1String(".") ||
        name == QLatin1String("..")) {
        *problem =
            QStringLiteral("the start line's model file \"%1\" is not the name of a file beside the driver").arg(name);
        return std::nullopt;
    }
    return files::resolveNoCase(QDir(driverFolder).filePath(name));
}

}  // namespace

std::vector<InstrumentKind> meterKindsFor(const QString& programPath) {
    const QString folder = QFileInfo(programPath).absoluteDir().dirName();
    if (folder.compare(QLatin1String("Field Meters"), Qt::CaseInsensitive) == 0) return {InstrumentKind::FieldMeter};
    if (folder.compare(QLatin1String("Monitors"), Qt::CaseInsensitive) == 0)
        return {InstrumentKind::Multimeter, InstrumentKind::Counter};
    return {InstrumentKind::PowerMeter};
}

DriverStart readDriverStart(const QString& programPath, const QStringList& arguments,
                            const std::vector<InstrumentKind>& kinds) {
    DriverStart d;
    const QFileInfo program(programPath);
    d.programPath = program.absoluteFilePath();
    d.name = program.fileName();
    if (d.name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)) d.name.chop(4);
    d.switches = meterside::switchText(arguments);
    d.start = meterside::parseStartSwitches(d.switches);
    d.portsFile = comPortsFile(program.absolutePath());
    // A name refused by namedModelPath() has its reason in problem already, so the early return
    // below adds nothing.
    const std::optional<QString> modelPath = d.start.model.isEmpty()
                                                 ? modelFilePathFor(d.programPath)
                                                 : namedModelPath(program.absolutePath(), d.start.model, &d.problem);
    if (!modelPath) return d;
    QString error;
    d.model = readModelFile(*modelPath, &error);
    if (!d.model) {
        d.problem = error;
    } else if (std::find(kinds.begin(), kinds.end(), d.model->kind) == kinds.end()) {
        // The text takes the path and kind from the model, so it has to be built before reset()
        // empties it.
        d.problem =
            d.model->path +
            QStringLiteral(": kind = %1, but %2 drives %3").arg(kindWord(d.model->kind), d.name, kindsText(kinds));
        d.model.reset();
    }
    return d;
}

std::unique_ptr<Session> openSession(const DriverStart& start, OwnerEnd* owner) {
    if (!start.model) return nullptr;
    std::unique_ptr<Transport> transport = makeTransport(*start.model, start.start.comPort, start.portsFile);
    // Must precede the move below, which leaves transport null.
    transport->watchOwner(owner);
    return std::make_unique<Session>(*start.model, std::move(transport));
}

QString errorText(int status) { return QStringLiteral("Error - ") + QString::number(status); }

std::function<void(const QString&)> failureLogFor(const QString& driverName) {
    // Copies of the returned function share this one text, so a problem told through one copy is
    // not repeated through another. Reasons A, A, B, A print as A, B, A.
    auto last = std::make_shared<QString>();
    return [driverName, last](const QString& why) {
        if (why == *last) return;  // a failure that repeats is told once
        *last = why;
        std::fprintf(stderr, "%s: %s\n", qPrintable(driverName), qPrintable(why));
        std::fflush(stderr);
    };
}

}  // namespace tarvo::scpi
