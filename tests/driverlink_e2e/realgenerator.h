#pragma once
// The real TarvoQ51 driver on the pseudo-terminal generator simulator: a program folder whose COM1 is the
// simulator's line, with the driver in Generators/, on the recording link bench.
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include "driverlink/tests/linkbench.h"
#include "platform/exchange/client.h"

namespace tarvo::driverlink::testing {

class RealGenerator : public LinkBench {
protected:
    QProcess simulator;
    QString simLog;

    void TearDown() override {
        if (simulator.state() != QProcess::NotRunning) {
            simulator.terminate();
            if (!simulator.waitForFinished(3000)) simulator.kill();
        }
        LinkBench::TearDown();
    }

    // Starts the simulator, wires COM1 to it and puts the real driver into the program folder.
    void startSimulatorAndDriver(const QStringList& simulatorOptions = {}) {
        const QString tty = programDir.path() + "/tty-gen";
        simLog = programDir.path() + "/gensim.log";
        simulator.start(
            QStringLiteral(TARVO_BINARY_DIR "/bin/tarvo-gensim"),
            QStringList{"--link", tty, "--log", simLog, "--model", "Q51", "--exit-with-parent"} + simulatorOptions);
        ASSERT_TRUE(simulator.waitForStarted(5000));
        QElapsedTimer t;
        t.start();
        while (!QFileInfo::exists(tty) && t.elapsed() < 5000) QThread::msleep(10);
        ASSERT_TRUE(QFileInfo::exists(tty));

        QDir(programDir.path()).mkpath("Var");
        QFile ini(programDir.path() + "/Var/ComPorts.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(("[ports]\r\nCOM1=" + tty + "\r\n").toUtf8());
        ini.close();
        QDir(programDir.path()).mkpath("Generators");
        const QString driver = programDir.path() + "/Generators/TarvoQ51";
        ASSERT_TRUE(QFile::copy(QStringLiteral(TARVO_PROGRAM_DIR "/Generators/TarvoQ51"), driver));
        QFile::setPermissions(driver, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString simulatorLog() const {
        QFile f(simLog);
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }

    // The simulator's log lines of one kind ("CMD", "RX", "TX"), time and kind dropped, in order.
    QStringList simulatorLines(const QString& kind) const {
        QStringList out;
        for (const QString& line : simulatorLog().split('\n')) {
            const QStringList parts = line.split(' ');
            if (parts.size() >= 3 && parts[1] == kind) out << parts.mid(2).join(' ');
        }
        return out;
    }

    static bool driverServes() {
        exchange::Link probe;
        return probe.open("TarvoQ51", "FORM1", 2000) == 0;
    }
};

}  // namespace tarvo::driverlink::testing
