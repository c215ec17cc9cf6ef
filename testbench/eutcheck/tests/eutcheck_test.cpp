// The EUT's check program and its multimeter, as a lab's command and instrument channels meet them: real
// processes on a laid-out program folder. Over time the EUT follows the generator's time-stamped changes;
// the cases publish them with time stamps in the past rather than waiting.
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "testbench/fixture/testbench.h"

using namespace tarvo;
using namespace tarvo::testbench;

namespace {

struct CheckRun {
    int exitCode = -1;
    QStringList lines;  // its output
    QString error;      // its standard error
};

// The check program as a command channel runs it: its path and arguments, no shell, no input.
CheckRun runCheck(const QString& program, const QStringList& arguments = {},
                  const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess p;
    p.setProcessEnvironment(environment);
    p.start(program, arguments);
    p.closeWriteChannel();
    if (!p.waitForFinished(10000)) return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
            QString::fromUtf8(p.readAllStandardError()).trimmed()};
}

// 100 MHz on the default bench: under and over a curve of 1 V/m.
constexpr double Under = -40, Over = 0;

const char* const EutSection =
    "\n[eut]\nquantity = field\nsusceptibility = 1\nrecovery-ms = 500\nsupply = 12.0\nfailed-supply = 0.4\n";

class testbench_EutCheck : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "testbench_eutcheck_test";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    }
    void SetUp() override {
        TestBenchOptions options;
        options.benchText = defaultBenchText() + QLatin1String(EutSection);
        options.startSimulator = false;
        bench = TestBench::layOut(options);
        ASSERT_TRUE(bench->ok()) << qPrintable(bench->error());
        ASSERT_LT(bench->model().radiatedField(100, Under), 1);
        ASSERT_GT(bench->model().radiatedField(100, Over), 1);
        publisher.emplace(bench->path(bench->config().statePath));
    }
    // The generator at 100 MHz, `agoMs` before now (and after the change before): RF on at a level, or off.
    void generator(qint64 agoMs, std::optional<double> dbm) {
        GeneratorState s{100, dbm.value_or(-100), dbm.has_value()};
        s.sequence = ++sequence;
        lastTimeMs = std::max(lastTimeMs + 1, monotonicMs() - agoMs);
        ASSERT_TRUE(publisher->publish(s, lastTimeMs));
    }
    CheckRun check() const { return runCheck(bench->eutCheckProgram()); }

    std::unique_ptr<TestBench> bench;
    std::optional<StatePublisher> publisher;
    quint64 sequence = 0;
    qint64 lastTimeMs = 0;
};

}  // namespace

// Exit 0 working, 1 failing; the first line the supply voltage, the second how the EUT stands.
TEST_F(testbench_EutCheck, ExitStatusAndSupplyFollowTheEutOverTime) {
    struct Step {
        const char* recoveryMs;
        std::vector<std::pair<qint64, std::optional<double>>> changes;  // ms ago, level (none: RF off)
        int exitCode;
        const char* supply;
        const char* standing;  // the second line's start
    };
    const Step steps[] = {
        {"60000", {{120000, std::nullopt}}, 0, "12.000 V", "working"},
        {"60000", {{100000, Over}}, 1, "0.400 V", "failing: "},
        {"60000", {{1000, Under}}, 1, "0.400 V", "failing: recovering, works again in "},
        {"60000", {}, 1, "0.400 V", "failing: recovering"},
        {"100", {}, 0, "12.000 V", "working"},                                  // fell over 100 ms ago
        {"100", {{500, Over}, {400, Under}}, 0, "12.000 V", "working"},         // over and back, recovered since
        {"60000", {}, 1, "0.400 V", "failing: recovering"},                     // ... not with a longer recovery
        {"60000", {{100, std::nullopt}}, 1, "0.400 V", "failing: recovering"},  // RF off: the recovery goes on
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        ASSERT_TRUE(bench->set("eut.recovery-ms", QLatin1String(steps[i].recoveryMs)));
        for (const auto& [ago, dbm] : steps[i].changes) generator(ago, dbm);
        const CheckRun r = check();
        EXPECT_EQ(r.exitCode, steps[i].exitCode) << "step " << i << ": " << qPrintable(r.error);
        ASSERT_EQ(r.lines.size(), 2) << "step " << i;
        EXPECT_EQ(r.lines[0], QLatin1String(steps[i].supply)) << "step " << i;
        EXPECT_TRUE(r.lines[1].startsWith(QLatin1String(steps[i].standing)))
            << "step " << i << ": " << qPrintable(r.lines[1]);
    }
}

TEST_F(testbench_EutCheck, ALatchUpHoldsUntilTheBenchResetsIt) {
    ASSERT_TRUE(bench->set("eut.latch-up", "yes"));
    generator(60000, Under);
    EXPECT_EQ(check().exitCode, 0);
    generator(10000, Over);
    generator(9000, Under);
    const CheckRun latched = check();
    EXPECT_EQ(latched.exitCode, 1);
    EXPECT_EQ(latched.lines.value(1), "failing: latched up, until reset");
    EXPECT_EQ(check().exitCode, 1) << "still";
    // the bench tool's reset, as a person does it
    QProcess tool;
    tool.start(QStringLiteral(TARVO_BINARY_DIR "/bin/tarvo-bench"), {"--bench", bench->benchFile(), "reset-eut"});
    ASSERT_TRUE(tool.waitForFinished(10000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().constData();
    EXPECT_EQ(check().exitCode, 0);
    // and the fixture's, for a test
    generator(1000, Over);
    generator(900, Under);
    EXPECT_EQ(check().exitCode, 1);
    ASSERT_TRUE(bench->resetEut());
    EXPECT_EQ(check().exitCode, 0);
    EXPECT_EQ(bench->config().eut->reset, "2");
}

// What it cannot tell it says on its standard error, with exit 2 and nothing on its output.
TEST_F(testbench_EutCheck, WhatItCannotTellIsExitTwo) {
    generator(0, Over);
    const QString elsewhere = bench->path(QStringLiteral("Var/Other.ini"));
    QFile other(elsewhere);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("[radiated]\nprobe-position = 2\n");
    other.close();
    const CheckRun noEut = runCheck(bench->eutCheckProgram(), {"--bench", elsewhere});
    EXPECT_EQ(noEut.exitCode, 2);
    EXPECT_TRUE(noEut.lines.isEmpty());
    EXPECT_EQ(noEut.error, "tarvo-eutcheck: " + elsewhere + " has no [eut] section: no EUT stands on this bench");

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TARVO_BENCH_FILE"), elsewhere);
    EXPECT_EQ(runCheck(bench->eutCheckProgram(), {}, environment).exitCode, 2) << "$TARVO_BENCH_FILE";
    environment.insert(QStringLiteral("TARVO_BENCH_FILE"), bench->benchFile());
    EXPECT_EQ(runCheck(QStringLiteral(TARVO_BINARY_DIR "/bin/tarvo-eutcheck"), {}, environment).exitCode, 1)
        << "from anywhere, with $TARVO_BENCH_FILE";

    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("[eut]\nquantity = field\nsusceptibility = 1:-3\n");
    other.close();
    const CheckRun bad = runCheck(bench->eutCheckProgram(), {"--bench", elsewhere});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_EQ(bad.error, "tarvo-eutcheck: " + elsewhere + ": line 3: bad value \"1:-3\"");
    EXPECT_EQ(runCheck(bench->eutCheckProgram(), {"--verbose"}).exitCode, 2);
    EXPECT_EQ(check().exitCode, 1) << "its own program folder's bench";
}

namespace {

// A line to the simulated instrument, and its reply.
void tell(QTcpSocket& socket, const QByteArray& line) {
    socket.write(line + '\n');
    socket.flush();
}
QByteArray ask(QTcpSocket& socket, const QByteArray& line) {
    socket.write(line + '\n');
    socket.flush();
    QByteArray reply;
    while (!reply.endsWith('\n') && socket.waitForReadyRead(5000)) reply += socket.readAll();
    return reply.trimmed();
}

// The generator simulator's pseudo-terminal, as the generator driver would write to it.
class GeneratorLine {
public:
    explicit GeneratorLine(const QString& pty) : fd_(::open(QFile::encodeName(pty).constData(), O_RDWR | O_NOCTTY)) {}
    ~GeneratorLine() {
        if (fd_ >= 0) ::close(fd_);
    }
    // A command and the answer it gets ("#SCLV 0.0 dBm*" -> "CLV=OK*").
    QByteArray command(const QByteArray& text) {
        if (fd_ < 0 || ::write(fd_, text.constData(), size_t(text.size())) != text.size()) return {};
        QByteArray got;
        for (int waited = 0; !got.endsWith('*') && waited < 5000; waited += 10) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 10) <= 0) continue;
            char buffer[64];
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n > 0) got.append(buffer, n);
        }
        return got;
    }

private:
    int fd_;
};

}  // namespace

// The whole chain: the generator simulator publishes each change with its time, the check program and the
// multimeter on the EUT's supply (a strict SCPI instrument on a TCP port) follow the EUT, which sees a level
// the generator held for a moment between two checks.
TEST_F(testbench_EutCheck, TheCheckAndTheMultimeterFollowTheGeneratorSimulator) {
    TestBenchOptions options;
    options.benchText = defaultBenchText() + QLatin1String(EutSection);
    bench->tearDown();
    bench = TestBench::layOut(options);
    ASSERT_TRUE(bench->ok()) << qPrintable(bench->error());
    ASSERT_TRUE(bench->set("eut.recovery-ms", "600000"));
    const int port = bench->startMultimeter();
    ASSERT_GT(port, 0);
    QTcpSocket meter;
    meter.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    ASSERT_TRUE(meter.waitForConnected(5000));
    tell(meter, "*RST;*CLS;CONF:VOLT:DC 100");
    EXPECT_EQ(ask(meter, "*IDN?"), "Tarvo Bench,SCPI-SIM,0001,1.0");

    GeneratorLine generator(bench->path(GeneratorPtyPath));
    EXPECT_EQ(generator.command("#SCFR 100.0*"), "CFR=OK*");
    EXPECT_EQ(generator.command("#SCLV -40.0 dBm*"), "CLV=OK*");
    EXPECT_EQ(generator.command("#SRFO ON*"), "RFO=OK*");
    EXPECT_EQ(check().exitCode, 0);
    EXPECT_EQ(ask(meter, "MEAS:VOLT:DC?"), "+1.200000000E+01");
    // over the curve for a moment, between two checks
    EXPECT_EQ(generator.command("#SCLV 0.0 dBm*"), "CLV=OK*");
    EXPECT_EQ(generator.command("#SCLV -40.0 dBm*"), "CLV=OK*");
    const CheckRun after = check();
    EXPECT_EQ(after.exitCode, 1);
    EXPECT_TRUE(after.lines.value(1).startsWith("failing: recovering")) << qPrintable(after.lines.value(1));
    EXPECT_EQ(ask(meter, "READ?"), "+4.000000000E-01");
    ASSERT_TRUE(bench->resetEut());
    EXPECT_EQ(ask(meter, "MEAS:VOLT:DC?"), "+1.200000000E+01");
    EXPECT_EQ(check().exitCode, 0);
    EXPECT_EQ(generator.command("#SCLV 0.0 dBm*"), "CLV=OK*");
    EXPECT_EQ(ask(meter, "MEAS:VOLT:DC?"), "+4.000000000E-01");
    EXPECT_EQ(check().exitCode, 1);
    EXPECT_EQ(ask(meter, "SYST:ERR?"), "0,\"No error\"");
    const std::optional<EutReading> eut = bench->eut();
    ASSERT_TRUE(eut);
    EXPECT_EQ(eut->condition, EutCondition::Over);
}
