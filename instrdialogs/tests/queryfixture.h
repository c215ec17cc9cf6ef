#pragma once
// Tests of the capability query through real driver processes: a private exchange folder per test, the
// recording test-double driver or the real generator driver copied into the temporary program folder,
// every program the query starts recorded (and ended at tear-down, also when a test fails).

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <csignal>
#include <memory>

#include "driverlink/clientbox.h"
#include "driverlink/hooks.h"
#include "instrdialogs/instrsprops.h"
#include "instrdialogs/tests/dialogtest.h"
#include "instrdialogs/tests/hostwindow.h"
#include "platform/exchange/process.h"
#include "platform/forms/clock.h"
#include "testbench/testdriver/testdriver.h"

namespace tarvo::instrdialogs::testing {

struct StartedProgram {
    QString program;
    QStringList arguments;
    qint64 pid = 0;
};

class QueryTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        ASSERT_TRUE(exchangeDir.isValid());
        qputenv("TARVO_EXCHANGE_DIR", exchangeDir.path().toUtf8());
        driverlink::LinkServices& s = driverlink::services();
        s.startProgram = [this](const QString& program, const QStringList& args, exchange::StartedProcess* process) {
            const bool ok = exchange::startProgram(program, args, process);
            started.push_back({program, args, ok && process ? process->pid() : 0});
            return ok;
        };
        s.wait = [this](double ms) {
            waits << ms;
            Wait(ms);
        };
        s.driverStartTimeoutMs = 10000;
        host = std::make_unique<HostWindow>(model::App::Radiated);
    }

    void TearDown() override {
        for (driverlink::ClientBox* b : driverlink::clientBoxes().all()) b->setLinkMode(driverlink::LinkNone);
        for (const StartedProgram& p : started)
            if (p.pid > 0 && exchange::isProcessAlive(p.pid)) ::kill(pid_t(p.pid), SIGKILL);
        for (qint64 pid : ownPids)
            if (pid > 0 && exchange::isProcessAlive(pid)) ::kill(pid_t(pid), SIGKILL);
        host.reset();
        DialogTest::TearDown();
        qunsetenv("TARVO_EXCHANGE_DIR");
    }

    static QString testDriverProgram() { return QStringLiteral(TARVO_BINARY_DIR "/bin/tarvo-testdriver"); }

    // The test double under a driver's name in a driver folder, with its script; returns its path.
    QString installDriver(const QString& folder, const QString& name, const QString& script = {}) {
        QDir(dir.path()).mkpath(folder);
        const QString file = path(folder + "/" + name);
        QFile::remove(file);
        EXPECT_TRUE(QFile::copy(testDriverProgram(), file)) << qPrintable(file);
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (!script.isEmpty()) putFile(folder + "/" + name + ".script", script.toUtf8());
        return file;
    }

    // A built driver of the program folder (TarvoQ51, TarvoQ53) copied into the test's folder.
    QString installBuiltGenerator(const QString& name) {
        QDir(dir.path()).mkpath("Generators");
        const QString file = path("Generators/" + name);
        EXPECT_TRUE(QFile::copy(QStringLiteral(TARVO_PROGRAM_DIR "/Generators/") + name, file));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return file;
    }

    static QList<QStringList> logOf(const QString& driverPath) {
        return testdriver::readDriverLog(driverPath + ".log");
    }

    // The driver's log as "ARGS ...", "POKE item text", "REQUEST item", "EXIT" lines.
    static QStringList exchangeOf(const QString& driverPath) {
        QStringList out;
        for (const QStringList& line : logOf(driverPath)) {
            const QString kind = line.value(0);
            if (kind == "ARGS") out << (QStringList{"ARGS"} + line.mid(1)).join(' ');
            if (kind == "POKE") out << "POKE " + line.value(1) + " " + line.value(2);
            if (kind == "REQUEST") out << "REQUEST " + line.value(1);
            if (kind == "EXIT") out << "EXIT";
        }
        return out;
    }

    // True once every program the query started has ended (waiting up to `ms`).
    bool startedProgramsGone(int ms = 3000) const {
        QElapsedTimer t;
        t.start();
        for (;;) {
            bool alive = false;
            for (const StartedProgram& p : started) alive = alive || (p.pid > 0 && exchange::isProcessAlive(p.pid));
            if (!alive) return true;
            if (t.elapsed() > ms) return false;
            QThread::msleep(10);
        }
    }

    // Starts a driver by hand (as a run's link would have) and waits until it serves.
    qint64 startServing(const QString& program) {
        qint64 pid = 0;
        EXPECT_TRUE(exchange::startProgram(program, {}, nullptr, &pid));
        ownPids << pid;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 5000) {
            for (const QStringList& line : logOf(program))
                if (line.value(0) == "READY") return pid;
            QThread::msleep(10);
        }
        ADD_FAILURE() << "driver never served";
        return pid;
    }

    QTemporaryDir exchangeDir;
    std::vector<StartedProgram> started;
    QList<double> waits;  // the fixed delays, in ms
    QList<qint64> ownPids;
    std::unique_ptr<HostWindow> host;
};

}  // namespace tarvo::instrdialogs::testing
