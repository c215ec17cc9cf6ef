// The test program dies mid-run (SIGKILL, as a crash or a lost display ends it): every driver it started
// is gone within 5 s, RF and modulation are off at the simulated instrument, and no registration of
// theirs is left in the exchange folder. The program is a process of its own (tarvo-lifetime-runner)
// running a conducted test on the bench: once with the real TarvoQ51 on the generator simulator and the
// bench's meter program, once with the SCPI generator and power meter drivers on their SCPI simulators.
// A driver started by hand runs on.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <functional>

#include "platform/exchange/client.h"
#include "platform/exchange/process.h"
#include "platform/files/fileio.h"
#include "testbench/fixture/testbench.h"
#include "tests/scpi_e2e/scpibench.h"

namespace tarvo::lifetime {
namespace {

bool waitUntil(const std::function<bool()>& done, int limitMs) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limitMs) return false;
        QThread::msleep(20);
    }
    return true;
}

// The program a process runs, as it was started (argv[0]).
QString programOf(qint64 pid) {
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!cmdline.open(QIODevice::ReadOnly)) return {};
    return QFile::decodeName(cmdline.readAll().split('\0').value(0));
}

// Whether a message holding `part` is among `messages`.
bool anyHolds(const QStringList& messages, const QString& part) {
    for (const QString& m : messages)
        if (m.contains(part)) return true;
    return false;
}

// The messages the SCPI generator received, from its simulator's log.
QStringList scpiCommands(const testbench::TestBench& bench, const QString& driverName) {
    QStringList commands;
    QFile log(bench.path(QStringLiteral("Temp/") + driverName + QStringLiteral(".scpisim.log")));
    if (!log.open(QIODevice::ReadOnly)) return commands;
    for (const QByteArray& line : log.readAll().split('\n')) {
        const qsizetype rx = line.indexOf(" RX ");
        if (rx >= 0) commands << QString::fromLatin1(line.mid(rx + 4)).trimmed();
    }
    return commands;
}

class Lifetime : public ::testing::Test {
protected:
    void SetUp() override {
        bench = testbench::TestBench::layOut();
        ASSERT_TRUE(bench->ok()) << qPrintable(bench->error());
    }
    void TearDown() override {
        if (runner.state() != QProcess::NotRunning) {
            runner.kill();
            runner.waitForFinished(5000);
        }
        if (byHand > 0 && exchange::isProcessAlive(byHand)) ::kill(pid_t(byHand), SIGKILL);
        bench->tearDown();  // ends the drivers too, whatever the test left
    }

    // The test program, started and run until its test is on.
    void startRunner() {
        runner.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        runner.start(QStringLiteral(TARVO_BINARY_DIR "/bin/tarvo-lifetime-runner"), {bench->folder()});
        ASSERT_TRUE(runner.waitForStarted(10000));
        ASSERT_TRUE(waitUntil(
            [&] {
                runner.waitForReadyRead(20);
                return runner.canReadLine() || runner.state() == QProcess::NotRunning;
            },
            120000));
        ASSERT_EQ(runner.readLine().trimmed(), QByteArray("RUNNING"));
    }

    // The driver programs running: the processes of the bench started from its program folder.
    QList<qint64> drivers() const {
        QList<qint64> found;
        for (qint64 pid : bench->runningPrograms())
            if (programOf(pid).startsWith(bench->folder() + QLatin1Char('/'))) found << pid;
        return found;
    }
    // The registrations (sockets) in the exchange folder.
    QStringList registrations() const {
        return QDir(bench->exchangeFolder()).entryList({QStringLiteral("*.sock")}, QDir::System | QDir::Files);
    }

    // Kills the test program; true when every driver it started was gone within 5 s, with nothing left
    // in the exchange folder.
    ::testing::AssertionResult killRunnerAndSeeItsDriversEnd() {
        const QList<qint64> started = drivers();
        if (started.size() < 2)
            return ::testing::AssertionFailure() << "the generator and meter drivers run: " << started.size();
        if (registrations().size() < 2)
            return ::testing::AssertionFailure() << "registered: " << registrations().join(' ').toStdString();
        if (const qint64 pid = runner.processId(); pid > 0)
            ::kill(pid_t(pid), SIGKILL);  // never 0: the whole process group
        if (!runner.waitForFinished(5000)) return ::testing::AssertionFailure() << "the test program did not die";
        QElapsedTimer timer;
        timer.start();
        const bool gone = waitUntil(
            [&] {
                for (qint64 pid : started)
                    if (exchange::isProcessAlive(pid)) return false;
                return true;
            },
            5000);
        const qint64 took = timer.elapsed();
        if (!gone) return ::testing::AssertionFailure() << "drivers still running 5 s after: " << drivers().size();
        if (!registrations().isEmpty())
            return ::testing::AssertionFailure() << "left registered: " << registrations().join(' ').toStdString();
        return ::testing::AssertionSuccess() << "drivers gone after " << took << " ms";
    }

    std::unique_ptr<testbench::TestBench> bench;
    QProcess runner;
    qint64 byHand = 0;  // a driver started by hand, outside the bench's process group
};

TEST_F(Lifetime, KilledProgramsGeneratorDriverSwitchesRfAndModulationOffAndEveryDriverEnds) {
    startRunner();
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto state = bench->generatorState();
            return state && state->rfOn;
        },
        60000))
        << "RF on at the generator";
    const qsizetype before = bench->simulatorCommands().size();

    EXPECT_TRUE(killRunnerAndSeeItsDriversEnd());
    const auto state = bench->generatorState();
    ASSERT_TRUE(state.has_value());
    EXPECT_FALSE(state->rfOn);
    const QStringList after = bench->simulatorCommands().mid(before);
    EXPECT_TRUE(after.contains(QStringLiteral("#SRFO OFF*"))) << after.join(' ').toStdString();
    EXPECT_TRUE(after.contains(QStringLiteral("#SMON OFF*"))) << after.join(' ').toStdString();
}

TEST_F(Lifetime, KilledProgramsScpiGeneratorSwitchesRfAndModulationOffAndEveryDriverEnds) {
    const QString list = QStringLiteral("Var/CondInstrumentsData.asc");
    const QString problem = scpi::e2e::installScpiBench(
        *bench, {scpi::e2e::scpiGenerator(list),
                 scpi::e2e::scpiPowerMeter(list, QStringLiteral("BENCH CDN METER"), QStringLiteral("TARVOSCPIM42CDN"),
                                           QStringLiteral("conducted"), {"monitor", "forward", "reverse"},
                                           {"CM201", "CF202", "CR203"}, QStringLiteral("watts"))});
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    startRunner();
    const QString generator = QStringLiteral("TARVOSCPIGEN");
    ASSERT_TRUE(
        waitUntil([&] { return anyHolds(scpiCommands(*bench, generator), QStringLiteral("OUTP:STAT ON")); }, 60000))
        << "RF on at the SCPI generator";
    const qsizetype before = scpiCommands(*bench, generator).size();

    EXPECT_TRUE(killRunnerAndSeeItsDriversEnd());
    const QStringList after = scpiCommands(*bench, generator).mid(before);
    EXPECT_TRUE(anyHolds(after, QStringLiteral("OUTP:STAT OFF"))) << after.join(" / ").toStdString();
    EXPECT_TRUE(anyHolds(after, QStringLiteral("SOUR:AM:STAT OFF"))) << after.join(" / ").toStdString();
    EXPECT_FALSE(anyHolds(after, QStringLiteral("OUTP:STAT ON"))) << after.join(" / ").toStdString();
}

TEST_F(Lifetime, DriverStartedByHandRunsOnAfterWhatStartedItIsGone) {
    // a shell starts the driver in the background and ends at once, as from a terminal closed after
    const QString driver = bench->path(QStringLiteral("Generators/TarvoQ51"));
    const QString pidFile = bench->path(QStringLiteral("Temp/byhand.pid"));
    QProcess shell;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("TARVO_OWNER"));
    shell.setProcessEnvironment(environment);
    shell.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"),
                 QStringLiteral("\"$0\" \"/BUS=RS232; COM=1 IEEE=0 \" </dev/null >/dev/null 2>&1 & "
                                "echo $! > \"$1\""),
                 driver, pidFile});
    ASSERT_TRUE(shell.waitForFinished(10000));
    const qint64 pid = files::readFileWhole(pidFile).value_or(QByteArray()).trimmed().toLongLong();
    ASSERT_GT(pid, 0);
    byHand = pid;
    exchange::Link link;
    ASSERT_TRUE(
        waitUntil([&] { return link.open(QStringLiteral("TarvoQ51"), QStringLiteral("FORM1"), 2000) == 0; }, 20000));

    QThread::msleep(2500);  // longer than a driver takes to see that its owner is gone
    EXPECT_TRUE(exchange::isProcessAlive(pid));
    ASSERT_EQ(link.poke(QStringLiteral("TxtFreq"), QStringLiteral("80")), 0);
    QString status;
    ASSERT_EQ(link.request(QStringLiteral("TxtOK"), &status), 0);
    EXPECT_EQ(status, QStringLiteral("1"));
    EXPECT_EQ(link.poke(QStringLiteral("TxtExpander"), QStringLiteral("EXIT")), 0);
    EXPECT_TRUE(waitUntil([&] { return !exchange::isProcessAlive(pid); }, 5000));
}

}  // namespace
}  // namespace tarvo::lifetime
