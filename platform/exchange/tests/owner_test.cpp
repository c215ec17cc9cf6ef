// A driver's lifetime: the program started knows who started it, and a driver ends when that program is
// gone (at once when it was gone already, or its id now belongs to another process); a driver started by
// hand runs on.

#include "platform/exchange/owner.h"
#include "exchange_fixture.h"
#include "platform/exchange/errors.h"
#include "platform/exchange/process.h"
#include "platform/exchange/transport.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFuture>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <sys/stat.h>
#include <unistd.h>

using namespace tarvo::exchange;
using namespace tarvo::exchange::testing;

namespace {

class exchange_Owner : public ExchangeTest {
protected:
    // A process that only waits: the owner of the tests.
    QProcess* startOwner() {
        processes_.push_back(std::make_unique<QProcess>());
        QProcess* owner = processes_.back().get();
        owner->start(QStringLiteral("/bin/sleep"), {QStringLiteral("600")});
        EXPECT_TRUE(owner->waitForStarted(10000));
        return owner;
    }

    // Starts the test-double driver `name` by hand, its environment naming `owner` (none when empty).
    QProcess* runDriverOwnedBy(const QString& name, const QByteArray& owner) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QLatin1String(OwnerVariable));
        if (!owner.isEmpty()) environment.insert(QLatin1String(OwnerVariable), QString::fromLatin1(owner));
        processes_.push_back(std::make_unique<QProcess>());
        QProcess* process = processes_.back().get();
        process->setProcessEnvironment(environment);
        process->setStandardInputFile(QProcess::nullDevice());
        const QString program = installDriver(QStringLiteral("Generators/") + name);
        process->start(program, {});
        EXPECT_TRUE(process->waitForStarted(10000)) << qPrintable(name);
        return process;
    }

    // Whether the driver's registration (its socket file) is there.
    static bool registered(const QString& name) { return QFileInfo::exists(socketPath(name, QStringLiteral("FORM1"))); }

    static bool waitUntil(const std::function<bool()>& done, int limitMs) {
        QElapsedTimer timer;
        timer.start();
        while (!done()) {
            if (timer.elapsed() > limitMs) return false;
            QThread::msleep(10);
        }
        return true;
    }
};

}  // namespace

TEST_F(exchange_Owner, StartedProgramIsToldWhoStartedIt) {
    const QString program = path(QStringLiteral("tell"));
    {
        QFile file(program);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\nenv | grep '^TARVO_OWNER=' > \"$0.env\"\n");
    }
    ::chmod(QFile::encodeName(program).constData(), 0755);
    // an owner this process was told by its own starter is not passed on: the new program's owner is us
    qputenv(OwnerVariable, "1:1");
    const bool started = startProgram(program, {});
    qunsetenv(OwnerVariable);
    ASSERT_TRUE(started);
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(program + QStringLiteral(".env")).size() > 0; }, 10000));
    QFile told(program + QStringLiteral(".env"));
    ASSERT_TRUE(told.open(QIODevice::ReadOnly));
    const QByteArray own = ownerText(::getpid());
    EXPECT_TRUE(own.startsWith(QByteArray::number(::getpid()) + ':')) << own.constData();
    EXPECT_GT(own.size(), QByteArray::number(::getpid()).size() + 1) << "with its start time";
    EXPECT_EQ(told.readAll(), QByteArray(OwnerVariable) + '=' + own + '\n');
}

TEST_F(exchange_Owner, DriverEndsWhenItsOwnerIsGone) {
    QProcess* owner = startOwner();
    QProcess* driver = runDriverOwnedBy(QStringLiteral("GONE"), ownerText(owner->processId()));
    ASSERT_TRUE(waitForLogLine(path(QStringLiteral("Generators/GONE.log")), QStringLiteral("READY")));
    Link link;
    ASSERT_EQ(link.open(QStringLiteral("GONE"), QStringLiteral("FORM1")), 0);
    EXPECT_FALSE(driver->waitForFinished(300)) << "it runs while its owner does";

    owner->kill();
    ASSERT_TRUE(owner->waitForFinished(5000));
    ASSERT_TRUE(driver->waitForFinished(5000)) << "the driver ends once its owner is gone";
    EXPECT_EQ(driver->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(driver->exitCode(), 0);
    EXPECT_FALSE(registered(QStringLiteral("GONE"))) << "its registration is removed";
    Link again;
    EXPECT_EQ(again.open(QStringLiteral("GONE"), QStringLiteral("FORM1"), 1000), ErrNoServer);
}

TEST_F(exchange_Owner, OwnerGoneBeforeTheDriverLooksEndsItAtOnce) {
    QProcess* owner = startOwner();
    const QByteArray live = ownerText(owner->processId());
    ASSERT_FALSE(live.isEmpty());
    QProcess* ended = startOwner();
    const QByteArray endedOwner = ownerText(ended->processId());
    ended->kill();
    ASSERT_TRUE(ended->waitForFinished(5000));
    struct Case {
        const char* name;
        QByteArray owner;
    } cases[] = {
        {"ENDED", endedOwner},
        // the id is taken by a process started at another time than the one named
        {"REUSED", QByteArray::number(owner->processId()) + ":1"},
    };
    for (const Case& c : cases) {
        QProcess* driver = runDriverOwnedBy(QLatin1String(c.name), c.owner);
        EXPECT_TRUE(driver->waitForFinished(5000)) << c.name;
        EXPECT_EQ(driver->exitCode(), 0) << c.name;
        EXPECT_FALSE(registered(QLatin1String(c.name))) << c.name;
    }
}

TEST_F(exchange_Owner, DriverWithoutAnOwnerRunsOn) {
    // started by hand, or with a text that names nobody
    struct Case {
        const char* name;
        QByteArray owner;
    } cases[] = {{"BYHAND", {}}, {"GARBAGE", "lab"}, {"NOPID", ":123"}, {"INIT", "1:1"}};
    std::vector<QProcess*> drivers;
    for (const Case& c : cases) {
        drivers.push_back(runDriverOwnedBy(QLatin1String(c.name), c.owner));
        ASSERT_TRUE(waitForLogLine(path(QStringLiteral("Generators/%1.log").arg(QLatin1String(c.name))),
                                   QStringLiteral("READY")))
            << c.name;
    }
    QThread::msleep(1200);  // longer than a watch without pidfd takes to look
    for (std::size_t i = 0; i < drivers.size(); ++i) {
        EXPECT_EQ(drivers[i]->state(), QProcess::Running) << cases[i].name;
        Link link;
        EXPECT_EQ(link.open(QLatin1String(cases[i].name), QStringLiteral("FORM1")), 0) << cases[i].name;
    }
}

TEST_F(exchange_Owner, MessageInHandIsAnsweredThenTheServerUnregistersRunsItsHookAndQuits) {
    QProcess* owner = startOwner();
    RecordingHost host;
    QStringList events;  // this thread only
    host.onPoke = [&](const QString&, const QString&) {
        events << QStringLiteral("poke");
        owner->kill();
        owner->waitForFinished(5000);
        // the handler lets the event loop run: the owner's end is seen meanwhile
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        events << QStringLiteral("poke answered");
    };
    Server server(QStringLiteral("OWNED"), QStringLiteral("FORM1"), &host);
    server.onOwnerGone([&] {
        events << (registered(QStringLiteral("OWNED")) ? QStringLiteral("hook, registered") : QStringLiteral("hook"));
    });
    qputenv(OwnerVariable, ownerText(owner->processId()));
    const bool started = server.start();
    qunsetenv(OwnerVariable);
    ASSERT_TRUE(started);

    QFuture<int> poked = QtConcurrent::run([] {
        Link link;
        const int opened = link.open(QStringLiteral("OWNED"), QStringLiteral("FORM1"));
        return opened != 0 ? opened : link.poke(QStringLiteral("TxtFreq"), QStringLiteral("100"));
    });
    QTimer guard;  // a server that never ends fails here
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(10000);
    EXPECT_EQ(QCoreApplication::exec(), 0);  // as a driver's main: the server quits the application
    EXPECT_EQ(poked.result(), 0) << "the poke in hand was answered";
    EXPECT_EQ(events.join(QStringLiteral(" / ")).toStdString(), "poke / poke answered / hook");
    EXPECT_FALSE(server.isRunning());
}
