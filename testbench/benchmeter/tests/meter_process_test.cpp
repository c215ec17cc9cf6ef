// The meter programs as processes on the bench's exchange: started as the driver link starts them,
// for their capabilities as the instrument dialog starts them, told "EXIT" and started again.
#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>

#include "driverlink/tests/printers.h"
#include "platform/exchange/client.h"
#include "platform/exchange/errors.h"
#include "platform/exchange/process.h"
#include "testbench/fixture/testbench.h"

using namespace tarvo;
using namespace tarvo::testbench;

namespace {

class testbench_MeterProgram : public ::testing::Test {
protected:
    std::unique_ptr<TestBench> bench;

    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "testbench_meter_test";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    }
    void SetUp() override {
        bench = TestBench::layOut();
        ASSERT_TRUE(bench->ok()) << qPrintable(bench->error());
    }
    void TearDown() override { bench->tearDown(); }

    // Starts a meter with a switch text and links its command item.
    qint64 start(const QString& relative, const QString& switches, exchange::Link& link) {
        qint64 pid = 0;
        QString error;
        EXPECT_TRUE(exchange::startProgram(bench->path(relative),
                                           {switches, QStringLiteral("--"), QStringLiteral("/LOG")}, &error, &pid))
            << qPrintable(error);
        const QString name = relative.mid(relative.lastIndexOf('/') + 1);
        for (int i = 0; i < 500 && link.open(name, QStringLiteral("FORM1"), 2000) != 0; ++i) QThread::msleep(10);
        EXPECT_TRUE(link.isOpen()) << qPrintable(name);
        return pid;
    }

    static QString ask(exchange::Link& link, const QString& command, const QString& item = "TxtLevel") {
        EXPECT_EQ(link.poke("TxtExpander", command), 0) << qPrintable(command);
        QString text;
        EXPECT_EQ(link.request(item, &text), 0);
        return text;
    }

    // Sets the generator through the simulator's published state, as the driver would.
    void generator(double mhz, double dbm, bool rf) {
        GeneratorState s{mhz, dbm, rf};
        s.sequence = 99;
        ASSERT_TRUE(publishState(bench->path(bench->config().statePath), s));
    }
};

bool endsSoon(qint64 pid) {
    for (int i = 0; i < 300 && exchange::isProcessAlive(pid); ++i) QThread::msleep(10);
    return !exchange::isProcessAlive(pid);
}

}  // namespace

// The capability query starts the driver with "/INFO /SERVICE", reads TxtExpander and pokes "Exit": a
// power meter answers buses; frequencies; levels in dBm, a field probe its levels in V/m.
TEST_F(testbench_MeterProgram, AnswersTheCapabilityQueryAndEndsOnExit) {
    const struct {
        const char* program;
        const char* reply;
    } cases[] = {{"Field Meters/TarvoHx75", "RS232,USB;0.08,6000;0.1,200"},
                 {"Power Meters/TarvoM42TER", "RS232,USB;0.01,6000;-70,44"}};
    for (const auto& c : cases) {
        exchange::Link link;
        const qint64 pid = start(c.program, "/INFO /SERVICE", link);
        QString reply;
        ASSERT_EQ(link.request("TxtExpander", &reply), 0);
        EXPECT_EQ(reply, c.reply);
        const QStringList parts = reply.split(';');
        ASSERT_EQ(parts.size(), 3);
        EXPECT_EQ(parts[0].split(',').first(), "RS232");  // preselected
        EXPECT_EQ(parts[1].split(',').size(), 2);
        EXPECT_EQ(parts[2].split(',').size(), 2);
        EXPECT_EQ(ask(link, "GETVALUE", "TxtOK"), "");  // no readings in this mode
        EXPECT_EQ(link.poke("TxtExpander", "Exit"), 0);
        EXPECT_TRUE(endsSoon(pid)) << c.program;
    }
}

TEST_F(testbench_MeterProgram, StartsCleanlyAgainAfterExit) {
    generator(80, -10, true);
    for (int round = 0; round < 3; ++round) {
        exchange::Link link;
        const qint64 pid = start("Field Meters/TarvoHx75", " /BUS=RS232; COM=2 ", link);
        EXPECT_EQ(ask(link, "CHKDEVICE", "TxtOK"), "1");
        EXPECT_TRUE(ask(link, "GETVALUE 80.000").endsWith(" V/m"));
        EXPECT_EQ(link.poke("TxtExpander", "EXIT"), 0);
        EXPECT_TRUE(endsSoon(pid)) << "round " << round;
        exchange::Link gone;
        EXPECT_EQ(gone.open("TarvoHx75", "FORM1", 500), exchange::ErrNoServer);
    }
}

// Channels are served in the order of the "/sn=" serial numbers; without them, the file's channels.
TEST_F(testbench_MeterProgram, ServesChannelsInTheOrderOfTheStartLinesSerialNumbers) {
    generator(150, -20, true);
    const BenchModel m = bench->model();
    auto dbm = [](const QString& piece) { return piece.toDouble(); };
    const double fwd = m.forwardPortDbm(150, -20), rev = m.reversePortDbm(150, -20), mon = m.bciInjectedDbm(150, -20);
    const struct {
        const char* switches;
        QList<double> expected;
    } cases[] = {
        {" /BUS=RS232;/sn=AM301|AF302|AR303 ", {mon, fwd, rev}},
        {" /BUS=RS232;/sn=AR303|AF302 ", {rev, fwd}},
        {" /BUS=RS232; IEEE=0 ", {mon, fwd, rev}},
    };
    for (const auto& c : cases) {
        exchange::Link link;
        const qint64 pid = start("Power Meters/TarvoM42TER", c.switches, link);
        EXPECT_EQ(ask(link, "CHKDEVICE", "TxtOK"), "1");
        const QStringList pieces = ask(link, "GETVALUE", "TxtW").split('|');
        ASSERT_EQ(pieces.size(), c.expected.size()) << c.switches;
        for (int i = 0; i < pieces.size(); ++i) EXPECT_NEAR(dbm(pieces[i]), c.expected[i], 0.006) << c.switches;
        link.poke("TxtExpander", "EXIT");
        EXPECT_TRUE(endsSoon(pid));
    }
    // A serial number the bench has no sensor for fails the device check.
    exchange::Link link;
    start("Power Meters/TarvoM42TER", " /BUS=RS232;/sn=XX999 ", link);
    EXPECT_EQ(ask(link, "CHKDEVICE", "TxtOK"), "2");
    EXPECT_EQ(ask(link, "GETVALUE", "TxtOK"), "2");
}

// The meter reads the bench file again when it changes: the probe moves between two readings.
TEST_F(testbench_MeterProgram, TakesTheProbePositionAndFaultsWhileRunning) {
    generator(80.5, -10, true);
    exchange::Link link;
    start("Field Meters/TarvoHx75", " /BUS=RS232; COM=2 ", link);
    const BenchModel m = bench->model();
    for (int position : {1, 6, 14}) {
        ASSERT_TRUE(bench->setProbePosition(position));
        const double e = ask(link, "GETVALUE 80.500").section(' ', 0, 0).toDouble();
        EXPECT_NEAR(e, m.radiatedField(80.5, -10, position), 0.006) << position;
    }
    ASSERT_TRUE(bench->set("TarvoHx75.form", "over-range"));
    EXPECT_EQ(ask(link, "GETVALUE 80.500"), "OVER RANGE");
    const QList<QStringList> log = bench->meterLog("TarvoHx75");
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(log.first().value(1), " /BUS=RS232; COM=2 ");  // ARGS, as received
}

// A probe that settles (settle-ms) reads the response to the generator's time-stamped changes: a level
// raised 6 dB one time constant ago reads 63 % of the way from the old field to the new; after ten time
// constants, the new field; without the setting, the new field at once.
TEST_F(testbench_MeterProgram, AProbeThatSettlesReadsPartOfTheWayAfterAChange) {
    const QString statePath = bench->path(bench->config().statePath);
    const BenchModel m = bench->model();
    const double before = m.radiatedField(80.5, -16, 1), after = m.radiatedField(80.5, -10, 1);
    constexpr qint64 TauMs = 60000;
    auto changedAgo = [&](qint64 agoMs) {
        StatePublisher publisher(statePath);
        const qint64 now = monotonicMs();
        ASSERT_TRUE(publisher.publish(GeneratorState{80.5, -16, true, false, 1, 80, false, 1}, now - agoMs - 1000000));
        ASSERT_TRUE(publisher.publish(GeneratorState{80.5, -10, true, false, 1, 80, false, 2}, now - agoMs));
    };
    ASSERT_TRUE(bench->set("TarvoHx75.settle-ms", QString::number(TauMs)));
    exchange::Link link;
    start("Field Meters/TarvoHx75", " /BUS=RS232; COM=2 ", link);
    auto field = [&] { return ask(link, "GETVALUE 80.500").section(' ', 0, 0).toDouble(); };
    changedAgo(TauMs);
    EXPECT_NEAR(field(), after + (before - after) * std::exp(-1.0), 0.05);
    changedAgo(10 * TauMs);
    EXPECT_NEAR(field(), after, 0.01);
    ASSERT_TRUE(bench->set("TarvoHx75.settle-ms", "0"));
    changedAgo(0);
    EXPECT_NEAR(field(), after, 0.006);
}

// A probe that holds its output between updates (update-ms) shows what it stood at when it last updated,
// at the last whole multiple of its period on the bench's clock: a level raised after that update reads
// the old field until the next one; with a time constant as well (settle-ms), the update shows how far the
// sensor had come by then.
TEST_F(testbench_MeterProgram, AProbeThatHoldsItsOutputShowsItsLastUpdate) {
    const QString statePath = bench->path(bench->config().statePath);
    const QString clockFile = bench->path(QStringLiteral("Temp/bench.clock"));
    ASSERT_TRUE(bench->set("generator.clock", "Temp/bench.clock"));
    const BenchModel m = bench->model();
    const double before = m.radiatedField(80.5, -16, 1), after = m.radiatedField(80.5, -10, 1);
    StatePublisher publisher(statePath);
    ASSERT_TRUE(publisher.publish(GeneratorState{80.5, -16, true, false, 1, 80, false, 1}, 9000));
    ASSERT_TRUE(publisher.publish(GeneratorState{80.5, -10, true, false, 1, 80, false, 2}, 10100));
    ASSERT_TRUE(bench->set("TarvoHx75.update-ms", "500"));
    exchange::Link link;
    start("Field Meters/TarvoHx75", " /BUS=RS232; COM=2 ", link);
    auto fieldAt = [&](qint64 ms) {
        EXPECT_TRUE(publishBenchClock(clockFile, ms));
        return ask(link, "GETVALUE 80.500").section(' ', 0, 0).toDouble();
    };
    EXPECT_NEAR(fieldAt(10250), before, 0.006) << "updated at 10000, before the level went up";
    EXPECT_NEAR(fieldAt(10499), before, 0.006);
    EXPECT_NEAR(fieldAt(10500), after, 0.006);
    // updated every 500 ms with a time constant of 400 ms: at 10500 it had come 400 ms of the way
    ASSERT_TRUE(bench->set("TarvoHx75.settle-ms", "400"));
    const double partWay = after + (before - after) * std::exp(-1.0);
    EXPECT_NEAR(fieldAt(10250), before, 0.006);
    EXPECT_NEAR(fieldAt(10600), partWay, 0.01);
    EXPECT_NEAR(fieldAt(10999), partWay, 0.01);
    ASSERT_TRUE(bench->set("TarvoHx75.update-ms", "0"));
    EXPECT_NEAR(fieldAt(10600), after + (before - after) * std::exp(-1.25), 0.01);
}

// Each reading is logged with the generator the meter read it from (level, frequency, RF, modulation):
// a test pairs a run's rows with the readings that made them (tests/support/rowsagree.h).
TEST_F(testbench_MeterProgram, LogsEachReadingWithTheGeneratorItWasMadeFrom) {
    exchange::Link link;
    start("Field Meters/TarvoHx75", " /BUS=RS232; COM=2 ", link);
    generator(80.5, -10, true);
    const QString first = ask(link, "GETVALUE 80.500");
    GeneratorState modulated{150, -20.3, true, true, 1, 80};
    modulated.sequence = 100;
    ASSERT_TRUE(publishState(bench->path(bench->config().statePath), modulated));
    const QString second = ask(link, "GETVALUE 150.000");
    generator(150, -20.3, false);
    const QString third = ask(link, "GETVALUE 150.000");

    const QList<BenchReading> readings = bench->meterReadings("TarvoHx75");
    ASSERT_EQ(readings.size(), 3);
    EXPECT_EQ(readings[0].reply, first);
    EXPECT_EQ(readings[0].generator, (GeneratorState{80.5, -10, true, false, 1, 80, false, 99}));
    EXPECT_EQ(readings[1].reply, second);
    EXPECT_EQ(readings[1].generator, modulated);
    EXPECT_EQ(readings[2].reply, third);
    EXPECT_FALSE(readings[2].generator.rfOn);
    EXPECT_EQ(readings[2].reply, "0.00 V/m");  // RF off: no field
    // each ends where its line ends in the log, in order: the readings before a moment are those up to
    // the log's size then
    EXPECT_LT(readings[0].logEnd, readings[1].logEnd);
    EXPECT_LT(readings[1].logEnd, readings[2].logEnd);
    EXPECT_LE(readings[2].logEnd, QFileInfo(bench->meterLogPath("TarvoHx75")).size());
}

// With noise the readings scatter, and the same bench file gives the same readings again.
TEST_F(testbench_MeterProgram, SeededNoiseRepeatsForTheSameBenchFile) {
    generator(80.5, -10, true);
    ASSERT_TRUE(bench->set("noise.sigma", "0.5"));
    auto readings = [this] {
        exchange::Link link;
        const qint64 pid = start("Field Meters/TarvoHx75", " /BUS=RS232; COM=2 ", link);
        QStringList out;
        for (int i = 0; i < 5; ++i) out << ask(link, "GETVALUE 80.500");
        link.poke("TxtExpander", "EXIT");
        EXPECT_TRUE(endsSoon(pid));
        return out;
    };
    const QStringList first = readings();
    EXPECT_EQ(readings(), first);
    EXPECT_GT(QSet<QString>(first.begin(), first.end()).size(), 2) << qPrintable(first.join(" / "));
    ASSERT_TRUE(bench->set("noise.seed", "2"));
    EXPECT_NE(readings(), first);
}
