#pragma once
// What an SCPI driver program knows when it starts: its name (the name it serves on the exchange), its
// start line's switches, its model file and the program folder's port map. The model file is the one
// beside the program under its name, unless the start line names another beside it ("/model=...", as
// the EUT monitoring starts a driver of "Monitors/").

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "scpidrivers/link/session.h"
#include "scpidrivers/meterside/meterside.h"
#include "scpidrivers/model/modelfile.h"

namespace tarvo::scpi {

struct DriverStart {
    QString programPath;  // absolute
    QString name;         // the program's file name without ".exe": the name it serves
    QString switches;     // the switch text (arguments before "--")
    meterside::StartSwitches start;
    QString portsFile;  // Var/ComPorts.ini of the program folder, else beside the driver; empty: none
    std::optional<ModelFile> model;
    QString problem;  // why the driver cannot work (a bad model file, the wrong kind); empty when it can
};

// Reads the start: the model file must be of one of `kinds`.
DriverStart readDriverStart(const QString& programPath, const QStringList& arguments,
                            const std::vector<InstrumentKind>& kinds);

// The kinds the meter driver drives from the folder it is installed in: "Field Meters/" a field meter,
// "Monitors/" a multimeter or a counter (an EUT monitoring channel), any other a power meter.
std::vector<InstrumentKind> meterKindsFor(const QString& programPath);

// The session with the instrument the model file names; its waits end with `owner`'s end (null: none).
std::unique_ptr<Session> openSession(const DriverStart& start, OwnerEnd* owner);

// "Error - " and the status number, as every driver writes a failure into TxtExpander.
QString errorText(int status);

// Writes why a command failed to the driver's standard error, after the driver's name (a failure that
// repeats the one before it once).
std::function<void(const QString&)> failureLogFor(const QString& driverName);

}  // namespace tarvo::scpi
