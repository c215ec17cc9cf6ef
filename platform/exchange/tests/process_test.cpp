// Starting driver programs: argument lists as given, never through a shell; clear errors.

#include "platform/exchange/process.h"
#include "exchange_fixture.h"
#include "platform/exchange/errors.h"

#include <sys/stat.h>

using namespace tarvo::exchange;
using namespace tarvo::exchange::testing;

namespace {

class exchange_Process : public ExchangeTest {};

}  // namespace

// Runs startProgram over five programs that cannot run, each failing for a different reason, and
// looks for the words that tell the reasons apart in the error text. The arguments are the same
// throughout, so only the program decides the outcome.
TEST_F(exchange_Process, ProgramThatCannotRunGivesAnErrorAndStartsNothing) {
    // Written with no chmod after it, so the file has no execute bit. Its script would leave a
    // ".ran" file beside it if anything, a shell for example, ran it all the same.
    const QString notExecutable = path(QStringLiteral("plain"));
    {
        QFile file(notExecutable);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\ntouch \"$0.ran\"\n");
    }
    const QString folder = path(QStringLiteral("folder"));
    QDir().mkpath(folder);
    const QString badFormat = path(QStringLiteral("garbage"));
    {
        QFile file(badFormat);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The literal is split because E is a hex digit: written in one piece, the escape would be
        // read as \x7FE, which does not fit in a char. The execute bit set below gets this file
        // past the permission check, so that it fails on its contents.
        file.write(
            "\x7F"
            "ELF not really");
    }
    ::chmod(QFile::encodeName(badFormat).constData(), 0755);
    struct Case {
        QString program;
        const char* mentions;
    } cases[] = {
        {path(QStringLiteral("Generators/Missing")), "not found"},
        {notExecutable, "not executable"},
        {folder, "Not a program"},
        {badFormat, "Cannot start"},
        {QString(), "No program"},
    };
    for (const Case& c : cases) {
        QString error;
        // Starts at -1, a value no started process has, so an id handed out by a failed start
        // would show.
        qint64 pid = -1;
        EXPECT_FALSE(startProgram(c.program, {QStringLiteral("/INFO /SERVICE")}, &error, &pid))
            << qPrintable(c.program);
        EXPECT_TRUE(error.contains(QLatin1String(c.mentions))) << qPrintable(error);
        EXPECT_EQ(pid, -1);
    }
    EXPECT_FALSE(QFile::exists(notExecutable + QStringLiteral(".ran")));
}

TEST_F(exchange_Process, ArgumentsArriveOneByOneAsGiven) {
    const QString program = installDriver(QStringLiteral("Field Meters/K81 Meter"));
    // Each entry holds something a shell or a joined command line would lose or change: double and
    // trailing spaces, a bare "--", a path with a space, a command substitution with quotes and a
    // star, and an empty string.
    const QStringList arguments = {
        QStringLiteral("/BUS=USB  ; COM=2 /service "),
        QStringLiteral("--"),
        QStringLiteral("/home/lab/My Tests/a.tst"),
        QStringLiteral("$(touch injected) ; echo \"x\" *"),
        QString(),
    };
    QString error;
    qint64 pid = 0;
    ASSERT_TRUE(startProgram(program, arguments, &error, &pid)) << qPrintable(error);
    EXPECT_GT(pid, 0);
    const QString log = program + QStringLiteral(".log");
    ASSERT_TRUE(waitForLogLine(log, QStringLiteral("READY")));
    // The driver logs its arguments in quotes with inner quotes escaped, so the borders between
    // them can be seen. The empty last argument must appear as "".
    EXPECT_EQ(logLines(log).first(), QStringLiteral("ARGS \"/BUS=USB  ; COM=2 /service \" \"--\" "
                                                    "\"/home/lab/My Tests/a.tst\" "
                                                    "\"$(touch injected) ; echo \\\"x\\\" *\" \"\""));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("injected"))));

    EXPECT_TRUE(isProcessAlive(pid));
    Link link;
    ASSERT_EQ(link.open(QStringLiteral("K81 Meter"), QStringLiteral("FORM1")), 0);
    // The poke can be answered before the process has gone, so the end is polled for below, for
    // about 5 seconds at most.
    EXPECT_EQ(link.poke(QStringLiteral("TxtExpander"), QStringLiteral("EXIT")), 0);
    // The started program is not ours to reap, yet its end shows.
    QElapsedTimer timer;
    timer.start();
    while (isProcessAlive(pid) && timer.elapsed() < 5000) QThread::msleep(10);
    EXPECT_FALSE(isProcessAlive(pid));
}

// Follows one handle through start, end and a second end, then a second handle through a move.
TEST_F(exchange_Process, HandleEndsThatVeryProcessAndNoOtherAfterwards) {
    const QString program = installDriver(QStringLiteral("Generators/TarvoQ51"));
    StartedProcess process;
    QString error;
    ASSERT_TRUE(startProgram(program, {}, &process, &error)) << qPrintable(error);
    ASSERT_TRUE(process.isValid());
    ASSERT_TRUE(waitForLogLine(program + QStringLiteral(".log"), QStringLiteral("READY")));
    EXPECT_TRUE(process.isAlive());

    EXPECT_TRUE(process.end());
    EXPECT_FALSE(process.isAlive());
    EXPECT_FALSE(isProcessAlive(process.pid()));
    Link link;
    EXPECT_EQ(link.open(QStringLiteral("TarvoQ51"), QStringLiteral("FORM1"), 1000), ErrNoServer);
    // A handle of a process that has gone signals nobody, whoever has its id by now.
    EXPECT_TRUE(process.end());

    // A handle moved on still holds the same process.
    StartedProcess second;
    ASSERT_TRUE(startProgram(program, {}, &second, &error)) << qPrintable(error);
    // After the move only the new handle may act on the process; the old one must be invalid.
    StartedProcess moved(std::move(second));
    EXPECT_FALSE(second.isValid());
    EXPECT_TRUE(moved.isAlive());
    EXPECT_TRUE(moved.end());
    // The id can still be read from the handle after the process has ended.
    EXPECT_FALSE(isProcessAlive(moved.pid()));
}

TEST_F(exchange_Process, ProcessThatIgnoresTheRequestToEndIsKilled) {
    const QString program = path(QStringLiteral("stubborn"));
    {
        QFile file(program);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The ".up" file is made after the trap is set, so once it exists SIGTERM is certain to be
        // ignored. The loop uses shell built-ins alone and therefore leaves no child behind when
        // the shell is killed.
        file.write("#!/bin/sh\ntrap '' TERM\ntouch \"$0.up\"\nwhile :; do :; done\n");
    }
    ::chmod(QFile::encodeName(program).constData(), 0755);
    StartedProcess process;
    ASSERT_TRUE(startProgram(program, {}, &process));
    QElapsedTimer timer;
    timer.start();
    while (!QFile::exists(program + QStringLiteral(".up")) && timer.elapsed() < 5000) QThread::msleep(10);
    ASSERT_TRUE(QFile::exists(program + QStringLiteral(".up")));
    // SIGTERM has no effect on this script, so a true result needs a signal that cannot be
    // ignored.
    EXPECT_TRUE(process.end(200));
    EXPECT_FALSE(process.isAlive());
}

TEST_F(exchange_Process, FailedStartGivesNoHandle) {
    StartedProcess process;
    QString error;
    EXPECT_FALSE(startProgram(path(QStringLiteral("Generators/Missing")), {}, &process, &error));
    EXPECT_FALSE(process.isValid());
    EXPECT_FALSE(process.isAlive());
    // With no process held there is nothing left to end, which counts as success.
    EXPECT_TRUE(process.end());
}
