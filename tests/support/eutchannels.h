#pragma once
// The simulated bench's EUT read as a lab reads its EUT: the strict SCPI multimeter on its supply
// (tarvo-scpisim --role multimeter, 12 V while the EUT works, 0.4 V while it fails) through the shipped
// SCPI meter driver in Monitors/ and the shipped strict model GenericScpiMultimeter.scpi, its connection
// edited as a lab edits it. For a test target (TARVO_PROGRAM_DIR names the build's program folder).
//
//   model::MonitorChannel supply;
//   ASSERT_TRUE(testsupport::multimeterChannel(*bench, supply));   // "Supply", GO within 11..13 V
#include "model/eutmonitoring.h"
#include "testbench/fixture/testbench.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <unistd.h>
#include <csignal>

namespace tarvo::testsupport {

// Starts the multimeter, lays its driver and model file out in Monitors/ and makes `channel` an instrument
// channel on them: "Supply" in V, GO within 11..13 V.
inline ::testing::AssertionResult multimeterChannel(testbench::TestBench& b, model::MonitorChannel& channel) {
    const int port = b.startMultimeter();
    if (port <= 0) return ::testing::AssertionFailure() << "the multimeter did not come up";
    QDir().mkpath(b.path(QStringLiteral("Monitors")));
    if (!QFile::copy(QStringLiteral(TARVO_PROGRAM_DIR "/Monitors/TarvoScpiMeter"),
                     b.path(QStringLiteral("Monitors/TarvoScpiMeter"))))
        return ::testing::AssertionFailure() << "no Monitors/TarvoScpiMeter in the build's program folder";
    QFile shipped(QStringLiteral(TARVO_PROGRAM_DIR "/models/GenericScpiMultimeter.scpi"));
    if (!shipped.open(QIODevice::ReadOnly)) return ::testing::AssertionFailure() << "no shipped multimeter model";
    QString model = QString::fromLatin1(shipped.readAll());
    model.replace(QRegularExpression(QStringLiteral("(?m)^host = .*$")), QStringLiteral("host = 127.0.0.1"));
    model.replace(QRegularExpression(QStringLiteral("(?m)^port = .*$")), QStringLiteral("port = %1").arg(port));
    QFile edited(b.path(QStringLiteral("Monitors/GenericScpiMultimeter.scpi")));
    if (!edited.open(QIODevice::WriteOnly) || edited.write(model.toLatin1()) != model.size())
        return ::testing::AssertionFailure() << "the model file cannot be written";
    channel.name = QStringLiteral("Supply");
    channel.kind = model::ChannelKind::Instrument;
    channel.driver = QStringLiteral("TarvoScpiMeter");
    channel.model = QStringLiteral("GenericScpiMultimeter.scpi");
    channel.criterion = model::Criterion::Window;
    channel.low = 11;
    channel.high = 13;
    channel.unit = QStringLiteral("V");
    return ::testing::AssertionSuccess();
}

// The EUT read through the bench's check program: a command channel "EUT" (exit 0 GO, 1 NOGO).
inline model::MonitorChannel checkProgramChannel(const testbench::TestBench& b) {
    model::MonitorChannel check;
    check.name = QStringLiteral("EUT");
    check.kind = model::ChannelKind::Command;
    check.program = b.eutCheckProgram();
    return check;
}

// Monitoring on that one channel, with no recovery time.
inline model::EutMonitoring checkProgramMonitoring(const testbench::TestBench& b) {
    model::EutMonitoring m;
    m.channels = {checkProgramChannel(b)};
    m.recoveryMs = 0;
    return m;
}

// The multimeter's connection lost: its process (of the bench's group) killed. False when none ran.
inline bool killMultimeter(const testbench::TestBench& b) {
    for (qint64 pid : b.runningPrograms()) {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!cmdline.open(QIODevice::ReadOnly)) continue;
        const QByteArray args = cmdline.readAll();
        if (args.contains("tarvo-scpisim") && args.contains(QByteArray("--role\0multimeter", 17)))
            return ::kill(pid_t(pid), SIGKILL) == 0;
    }
    return false;
}

}  // namespace tarvo::testsupport
