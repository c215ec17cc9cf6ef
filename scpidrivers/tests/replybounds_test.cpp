// What a driver does with an instrument that answers wrongly, through the real driver processes on the
// real exchange against tarvo-scpisim: over raw TCP an instrument that never answers *OPC?, one whose
// error queue overflows and one whose reply is longer than any reply may be; over VXI-11 the hostile
// instrument (a reply claiming 4 GiB, a reply of 256 MiB, a reply dripping in without end, replies to
// other calls only, a record that never ends). Each reading fails within its time-out with the reason
// in the driver's status, the driver's memory stays small, and a driver whose test program ends while
// its instrument drips ends within 2 s all the same.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QThread>

#include <thread>

#include "platform/exchange/owner.h"
#include "scpidrivers/tests/driverbench.h"

namespace tarvo::scpi {
namespace {

using drivertests::GeneratorModel;
using drivertests::lan;
using drivertests::vxi11;

class scpi_ReplyBounds : public drivertests::DriverBench {};

// The most memory the process has held (VmHWM of /proc/<pid>/status), in KiB; -1 when unknown.
qint64 peakMemoryKib(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("VmHWM:\\s*(\\d+) kB")).match(QString::fromLatin1(status.readAll()));
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}
constexpr qint64 MemoryBoundKib = 64 * 1024;

// ---- raw TCP ------------------------------------------------------------------------------------------

TEST_F(scpi_ReplyBounds, AnUnansweredOpcIsToldAsSuchAndNothingIsWrittenBeforeItsReply) {
    const int port = simulator("gen", {"--role", "generator", "--no-opc-reply"});
    // no reset: the instrument's first message is the setting
    exchange::Link gen =
        driver("Generators", "TarvoScpiGen", QString(GeneratorModel).remove("reset = *RST;*CLS\n") + lan(port));
    EXPECT_EQ(poke(gen, "txtfreq", "80.500 MHz"), "300");
    EXPECT_EQ(request(gen, "TxtExpander"), "Error - 300");
    EXPECT_EQ(request(gen, "TxtStatus"), QString("127.0.0.1:%1: no answer to *OPC? within 500 ms").arg(port));
    // the error queue is asked only once *OPC? has answered: never, here
    const QStringList rx = received("gen");
    ASSERT_TRUE(rx.contains("SOUR:FREQ:CW 80500000 HZ")) << rx.join(" / ").toStdString();
    EXPECT_EQ(rx.mid(rx.indexOf("SOUR:FREQ:CW 80500000 HZ")), QStringList({"SOUR:FREQ:CW 80500000 HZ", "*OPC?"}))
        << rx.join(" / ").toStdString();
}

TEST_F(scpi_ReplyBounds, EveryErrorOfTheQueueIsReportedItsOverflowIncluded) {
    // every setting leaves twelve errors: the queue holds ten, its last becoming -350
    const int port = simulator("gen", {"--role", "generator", "--error-burst", "12"});
    exchange::Link gen = driver("Generators", "TarvoScpiGen", GeneratorModel + lan(port));
    EXPECT_EQ(poke(gen, "txtfreq", "80.500 MHz"), "300");
    QStringList errors;
    for (int i = 1; i <= 9; ++i) errors << QString("-300,\"Device-specific error;burst %1\"").arg(i);
    errors << "-350,\"Queue overflow\"";
    EXPECT_EQ(request(gen, "TxtStatus"), "the instrument reports " + errors.join("; "));
    const QStringList rx = received("gen");
    const QStringList afterSetting = rx.mid(rx.indexOf("SOUR:FREQ:CW 80500000 HZ"));
    EXPECT_EQ(afterSetting.count("SYST:ERR?"), 11) << "read until empty: " << rx.join(" / ").toStdString();
}

TEST_F(scpi_ReplyBounds, AReplyLongerThanAnyReplyMayBeIsRefusedAndTheConnectionMadeAgain) {
    const int port = simulator("meter", {"--role", "field", "--reading-text", QString(70000, 'x')});
    exchange::Link probe = driver("Field Meters", "TarvoScpiHx75",
                                  "kind = field meter\nidentity = *IDN?\nread = MEAS?\nread-unit = V/m\n"
                                  "min-frequency-mhz = 0.08\nmax-frequency-mhz = 6000\nmin-level = 0.1\n"
                                  "max-level = 200\n" +
                                      lan(port));
    EXPECT_EQ(poke(probe, "TxtExpander", "GETVALUE 80.500"), "300");
    EXPECT_EQ(request(probe, "TxtStatus"),
              QString("127.0.0.1:%1: the reply to \"MEAS?\" is refused: it is longer than 65536 bytes (the next "
                      "command connects again)")
                  .arg(port));
    EXPECT_EQ(poke(probe, "TxtExpander", "CHKDEVICE"), "1") << request(probe, "TxtStatus").toStdString();
    EXPECT_EQ(received("meter").count("CONNECT"), 2);
}

// ---- the hostile VXI-11 instrument ---------------------------------------------------------------------

constexpr int TimeoutMs = 300;  // the model file's; an RPC answer may come 1 s after it
const QString ProbeModel = QStringLiteral(
    "kind = field meter\nidentity = *IDN?\nread = MEAS?\nread-unit = V/m\nmin-frequency-mhz = 0.08\n"
    "max-frequency-mhz = 6000\nmin-level = 0.1\nmax-level = 200\ntimeout-ms = 300\n");

struct HostileCase {
    const char* fault;   // tarvo-scpisim --vxi11-fault
    const char* reason;  // what the status says
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.fault; }

class scpi_HostileVxi11 : public drivertests::DriverBench, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(scpi_HostileVxi11, TheReadingFailsWithinItsTimeOutWithTheReasonAndTheDriverStaysSmall) {
    const HostileCase& c = GetParam();
    const int port = simulator("meter", {"--vxi11", "--role", "field", "--vxi11-fault", c.fault});
    exchange::Link probe = driver("Field Meters", "TarvoScpiHx75", ProbeModel + vxi11(port));
    const qint64 pid = processes.back()->pid();
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(poke(probe, "TxtExpander", "GETVALUE 80.500"), "300");
    EXPECT_LT(clock.elapsed(), TimeoutMs + 1000 + 1500) << "the time-out, the RPC's second, and room to spare";
    const QString status = request(probe, "TxtStatus");
    EXPECT_TRUE(status.startsWith("127.0.0.1 inst0 (VXI-11): ")) << status.toStdString();
    EXPECT_TRUE(status.contains(QLatin1String(c.reason))) << status.toStdString();
    EXPECT_EQ(request(probe, "TxtLevel"), "Error - 300");
    const qint64 peak = peakMemoryKib(pid);
    EXPECT_GT(peak, 0);
    EXPECT_LT(peak, MemoryBoundKib) << "KiB at the most";
    EXPECT_TRUE(received("meter").contains("MEAS?"));
}

const HostileCase HostileCases[] = {
    {"huge-claim",
     "the reply to \"MEAS?\" is refused: device_read: the reply claims 4294967295 bytes of data, more than the "
     "65536 a reply may hold"},
    {"huge-reply", "the reply to \"MEAS?\" is refused: device_read: a reply record of more than 66560 bytes"},
    {"drip", "no answer to \"MEAS?\" within 300 ms: device_read: the reply was still coming"},
    {"wrong-xid", "no answer to \"MEAS?\" within 300 ms: device_read: "},
    {"endless-record", "no answer to \"MEAS?\" within 300 ms: device_read: the reply did not end"},
};
INSTANTIATE_TEST_SUITE_P(Faults, scpi_HostileVxi11, ::testing::ValuesIn(HostileCases),
                         [](const auto& info) { return QString(info.param.fault).remove('-').toStdString(); });

// The generator driver is waiting on an instrument that drips (its time-out 3 s, the read's bound 4 s)
// when the program that started it ends: the wait ends at once, RF off is sent within the goodbye, and
// the driver is gone within 2 s.
TEST_F(scpi_ReplyBounds, ADriverWaitingOnADrippingInstrumentEndsWithin2sOfItsProgramsEnd) {
    // the reset's two replies come; from the setting's *OPC? on, every reply drips
    const int port =
        simulator("gen", {"--vxi11", "--role", "generator", "--vxi11-fault", "drip", "--vxi11-fault-after", "2"});
    const QString program =
        install("Generators", "TarvoScpiGen",
                QString(GeneratorModel).replace("timeout-ms = 500", "timeout-ms = 3000") + vxi11(port));
    // the program that starts it: a process of its own, so that the test can end it
    QProcess owner;
    owner.start("/bin/sleep", {"600"});
    ASSERT_TRUE(owner.waitForStarted());
    QProcess gen;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(exchange::OwnerVariable, QString::fromLatin1(exchange::ownerText(owner.processId())));
    gen.setProcessEnvironment(environment);
    gen.start(program, {DefaultSwitches, "--"});
    ASSERT_TRUE(gen.waitForStarted());
    const exchange::Link serving = linkTo("TarvoScpiGen");

    std::thread test([] {  // the test program's setting, under way when it ends
        exchange::Link setting = linkTo("TarvoScpiGen");
        setting.poke("txtfreq", "80.500 MHz");
    });
    QElapsedTimer waited;
    waited.start();
    while (!received("gen").contains("VXI11 device_read: a reply dripping in") && waited.elapsed() < 10000)
        QThread::msleep(10);
    ASSERT_TRUE(received("gen").contains("VXI11 device_read: a reply dripping in"));

    QElapsedTimer sinceEnd;
    owner.kill();
    ASSERT_TRUE(owner.waitForFinished(5000));
    sinceEnd.start();
    const bool ended = gen.waitForFinished(5000);
    const qint64 took = sinceEnd.elapsed();
    test.join();
    ASSERT_TRUE(ended) << "still running 5 s after its program ended";
    EXPECT_LT(took, 2000) << "ms after its program ended";
    EXPECT_EQ(gen.exitCode(), 0);
    EXPECT_TRUE(received("gen").contains("OUTP:STAT OFF")) << "RF off was sent on the way out";
}

}  // namespace
}  // namespace tarvo::scpi
