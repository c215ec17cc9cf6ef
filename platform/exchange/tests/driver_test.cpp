// The exchange with real driver processes: the recording test-double driver started by the test.

#include "exchange_fixture.h"
#include "platform/exchange/errors.h"
#include "platform/exchange/frame.h"

#include <csignal>
#include <functional>

using namespace tarvo::exchange;
using namespace tarvo::exchange::testing;

namespace {

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class exchange_Driver : public ExchangeTest {};

}  // namespace

// Two kinds of silence are tried: a driver that never answers the link, and one that answers the
// link and then hangs in a poke. In both, each later call must give up by itself with ErrTimeout.
TEST_F(exchange_Driver, DriverThatNeverAnswersFailsWith286AfterTheTimeOut) {
    // The links are opened with a limit of 300 ms. The lower bound of 250 leaves some slack for
    // timers yet rules out a call that fails at once, and the upper bound of 5000 rules out one
    // that waits for a much longer limit.
    auto expectTimeOut = [](const std::function<int()>& call, const char* what) {
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(call(), ErrTimeout) << what;
        EXPECT_GE(timer.elapsed(), 250) << what;
        EXPECT_LT(timer.elapsed(), 5000) << what;
    };
    // Hung from the start: registered, but not even the link is answered.
    runDriver(installDriver(QStringLiteral("Generators/DEAF"), {QStringLiteral("silent")}));
    Link deaf;
    expectTimeOut([&] { return deaf.open(QStringLiteral("DEAF"), QStringLiteral("FORM1"), 300); }, "open DEAF");
    EXPECT_FALSE(deaf.isOpen());

    // Hung in the handler of its first poke.
    runDriver(installDriver(QStringLiteral("Generators/HUNG"), {QStringLiteral("silent-after 0")}));
    Link link;
    ASSERT_EQ(link.open(QStringLiteral("HUNG"), QStringLiteral("FORM1"), 300), 0);
    expectTimeOut([&] { return link.poke(QStringLiteral("TxtFreq"), QStringLiteral("100")); }, "poke");
    QString text;
    // The link has already timed out once. It must wait its limit again and report the same error,
    // not fail at once as if the driver had gone.
    expectTimeOut([&] { return link.request(QStringLiteral("TxtOK"), &text); }, "request");
    Link second;
    expectTimeOut([&] { return second.open(QStringLiteral("HUNG"), QStringLiteral("FORM1"), 300); }, "second open");
}

// The driver ends in one of two ways, by SIGKILL from the test or by its own script after an
// answered poke. The open link must then report an exchange error other than ErrTimeout.
TEST_F(exchange_Driver, DriverThatWentAwayFailsAtOnceNotAsATimeOut) {
    struct Case {
        const char* name;
        QStringList script;
        bool killIt;
    } cases[] = {
        {"KILLED", {}, true},
        {"DYING", {QStringLiteral("exit-after 1")}, false},
    };
    for (const Case& c : cases) {
        const QString program = installDriver(QLatin1String(c.name), c.script);
        QProcess* process = runDriver(program);
        Link link;
        // The limit of 30000 ms is far above the 3000 ms allowed below for two calls together, so
        // a call that sat out its limit could not pass unnoticed.
        ASSERT_EQ(link.open(QLatin1String(c.name), QStringLiteral("FORM1"), 30000), 0) << c.name;
        ASSERT_EQ(link.poke(QStringLiteral("TxtFreq"), QStringLiteral("100")), 0) << c.name;
        if (c.killIt) {
            if (const qint64 pid = process->processId(); pid > 0)
                ::kill(pid_t(pid), SIGKILL);  // never 0: the whole process group
            // The process must be gone before the clock starts, so that both calls meet a dead
            // driver.
            ASSERT_TRUE(process->waitForFinished(5000));
        }
        QElapsedTimer timer;
        timer.start();
        QString text;
        // Both results are kept and checked after the clock is read. The second call shows that a
        // link already found broken keeps failing quickly.
        const int first = link.request(QStringLiteral("TxtFreq"), &text);
        const int second = link.poke(QStringLiteral("TxtFreq"), QStringLiteral("200"));
        EXPECT_LT(timer.elapsed(), 3000) << c.name;
        EXPECT_TRUE(isExchangeError(first)) << c.name << " " << first;
        EXPECT_NE(first, ErrTimeout) << c.name;
        EXPECT_TRUE(isExchangeError(second)) << c.name << " " << second;
        EXPECT_NE(second, ErrTimeout) << c.name;
        // Nobody serves it any more: a new link fails with 282 at once.
        Link again;
        // A process ended by SIGKILL gets no chance to unregister, so the open must also report
        // ErrNoServer when a registration was left behind.
        EXPECT_EQ(again.open(QLatin1String(c.name), QStringLiteral("FORM1"), 30000), ErrNoServer) << c.name;
    }
}

TEST_F(exchange_Driver, ExitIsAcknowledgedThenTheDriverUnregistersAndEnds) {
    const QString program = installDriver(QStringLiteral("Generators/TarvoQ51"));
    QProcess* process = runDriver(program);
    Link link;
    ASSERT_EQ(link.open(QStringLiteral("TARVOQ51"), QStringLiteral("Form1")), 0);
    // The result 0 shows that the acknowledgement reached the client before the driver closed its
    // connections; quitting first would turn this into an error.
    EXPECT_EQ(link.poke(QStringLiteral("TxtExpander"), QStringLiteral("EXIT")), 0);
    ASSERT_TRUE(process->waitForFinished(5000));
    EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process->exitCode(), 0);
    // QDir::System is needed because Qt lists sockets under it, and QDir::Files alone would miss a
    // socket file left behind.
    EXPECT_TRUE(QDir(exchangeDir_).entryList(QDir::System | QDir::Files).isEmpty());
    Link again;
    EXPECT_EQ(again.open(QStringLiteral("TarvoQ51"), QStringLiteral("FORM1")), ErrNoServer);
    const QStringList log = logLines(program + QStringLiteral(".log"));
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(log.last(), QStringLiteral("EXIT"));
}

TEST_F(exchange_Driver, TextsPassUnchangedAndAreRecorded) {
    const QString program = installDriver(QStringLiteral("Power Meters/DUMMY PM"));
    runDriver(program);
    Link link;
    ASSERT_EQ(link.open(QStringLiteral("DUMMY PM"), QStringLiteral("FORM1")), 0);
    // Each text is paired with its quoted form in the driver's log, where line breaks, quotes,
    // backslashes and NUL are escaped. The NUL case passes its length, 7, because a plain C string
    // would end after "nul".
    struct Case {
        QString text;
        const char* logged;
    } cases[] = {
        {QStringLiteral(" 100 MHz "), "\" 100 MHz \""},
        {QStringLiteral("line\r\nnext"), "\"line\\r\\nnext\""},
        {QString::fromUtf8("\xC2\xB5W \"q\" \\"), "\"\xC2\xB5W \\\"q\\\" \\\\\""},
        {QString::fromUtf8("nul\0end", 7), "\"nul\\0end\""},
        {QString(), "\"\""},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(link.poke(QStringLiteral("TxtSensor"), c.text), 0);
        QString back;
        // The item is asked for in lower case, yet the log line expected below has the spelling
        // TxtSensor.
        ASSERT_EQ(link.request(QStringLiteral("txtsensor"), &back), 0);
        EXPECT_EQ(back, c.text);
        const QString logged = QString::fromUtf8(c.logged);
        const QStringList log = logLines(program + QStringLiteral(".log"));
        // The request is logged after the poke, so the poke's line is searched for while the
        // request's line must be the last.
        EXPECT_TRUE(log.contains(QStringLiteral("POKE TxtSensor ") + logged)) << c.logged;
        EXPECT_EQ(log.last(), QStringLiteral("REQUEST TxtSensor ") + logged);
    }
}

TEST_F(exchange_Driver, CommandLineToolLinksPokesAndRequests) {
    const QString program = installDriver(QStringLiteral("MockFM"), {QStringLiteral("mock-meter")});
    runDriver(program);
    // Every call is a new process with a link of its own, so whatever a request prints has to come
    // from the driver and not from an earlier call.
    auto run = [](const QStringList& arguments, QString* out = nullptr) {
        QProcess tool;
        tool.start(toolPath("tarvo-exchange"), arguments);
        tool.waitForFinished(10000);
        if (out) *out = QString::fromUtf8(tool.readAllStandardOutput());
        return tool.exitCode();
    };
    QString out;
    EXPECT_EQ(run({QStringLiteral("link"), QStringLiteral("mockfm|form1")}), 0);
    EXPECT_EQ(run({QStringLiteral("poke"), QStringLiteral("MockFM|FORM1"), QStringLiteral("TxtExpander"),
                   QStringLiteral("CHKDEVICE")}),
              0);
    EXPECT_EQ(run({QStringLiteral("request"), QStringLiteral("MockFM|FORM1"), QStringLiteral("TxtOK")}, &out), 0);
    EXPECT_EQ(out, QStringLiteral("10\n"));
    EXPECT_EQ(run({QStringLiteral("--timeout"), QStringLiteral("2000"), QStringLiteral("request"),
                   QStringLiteral("MockFM"), QStringLiteral("TxtW")},
                  &out),
              0);
    EXPECT_EQ(out, QStringLiteral("DUMMY\n"));
    // A process's exit status keeps only the low eight bits, so the error codes are masked before
    // comparing: 282 for ErrNoServer arrives as 26.
    EXPECT_EQ(run({QStringLiteral("request"), QStringLiteral("MockFM|FORM1"), QStringLiteral("NoSuch")}),
              ErrNotPerformed & 0xFF);
    EXPECT_EQ(run({QStringLiteral("link"), QStringLiteral("Nobody|FORM1")}), ErrNoServer & 0xFF);
    // The item and the text are missing here, and the tool reports that with 2 instead of an
    // exchange error.
    EXPECT_EQ(run({QStringLiteral("poke"), QStringLiteral("MockFM|FORM1")}), 2);
}

// An item's text passes byte for byte through the tool both ways, a leading byte-order mark included.
TEST_F(exchange_Driver, CommandLineToolPassesALeadingByteOrderMark) {
    const QString program = installDriver(QStringLiteral("Power Meters/DUMMY PM"));
    runDriver(program);
    // The output stays raw bytes because QString::fromUtf8 drops a leading byte-order mark, which
    // would hide the very thing under test.
    auto run = [](const QStringList& arguments, QByteArray* out = nullptr) {
        QProcess tool;
        tool.start(toolPath("tarvo-exchange"), arguments);
        tool.waitForFinished(10000);
        if (out) *out = tool.readAllStandardOutput();
        return tool.exitCode();
    };
    // The literals are split after the mark because a hex escape takes in every hex digit that
    // follows: "\xBF12" would be read as one escape.
    const QByteArray texts[] = {
        "\xEF\xBB\xBF"
        "12.5 mW",
        "\xEF\xBB\xBF",
        "\xEF\xBB\xBF\xEF\xBB\xBF"
        "x"};
    for (const QByteArray& bytes : texts) {
        const QString text = textFromUtf8(bytes);
        // A mark is three bytes in UTF-8 but one QString character, so each accounts for two: the
        // first text has 10 bytes and 8 characters, the last 7 bytes and 3 characters.
        ASSERT_EQ(text.size(), bytes.size() - 2 * bytes.count("\xEF\xBB\xBF"));  // every mark is a character
        ASSERT_EQ(run({QStringLiteral("poke"), QStringLiteral("DUMMY PM|FORM1"), QStringLiteral("TxtSensor"), text}),
                  0);
        // Reading through a direct link checks the poke apart from the tool's output, so a mark
        // lost on the way in is told from one lost on the way out.
        Link link;
        ASSERT_EQ(link.open(QStringLiteral("DUMMY PM"), QStringLiteral("FORM1")), 0);
        QString held;
        ASSERT_EQ(link.request(QStringLiteral("TxtSensor"), &held), 0);
        EXPECT_EQ(held.toUtf8(), bytes) << "the driver holds what the tool poked";
        QByteArray out;
        ASSERT_EQ(run({QStringLiteral("request"), QStringLiteral("DUMMY PM|FORM1"), QStringLiteral("TxtSensor")}, &out),
                  0);
        // The newline is the tool's own addition after the item's text.
        EXPECT_EQ(out, bytes + "\n");
    }
}
