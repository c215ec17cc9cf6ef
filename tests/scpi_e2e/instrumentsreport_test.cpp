// The instruments' error report a conducted calibration shows when a device test before it fails, through
// the real drivers on the bench: under the device test that failed, the line of its driver and what the
// connection or the instrument answered (an SCPI instrument on a closed port, a VXI-11 link the
// instrument refuses); "RF OFF was not confirmed" only of a generator the device test reached.
#include <QHostAddress>
#include <QTcpServer>

#include "scpibench.h"
#include "tests/conducted_e2e/benchrun.h"

namespace tarvo::conducted::testing {
namespace {

using namespace tarvo::scpi::e2e;

const QString kList = QStringLiteral("Var/CondInstrumentsData.asc");
const QString kReportTitle = QStringLiteral("Instruments error report");

// A TCP port of 127.0.0.1 that nobody listens on (a connection to it is refused).
int closedPort() {
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0)) return 0;
    const int port = server.serverPort();
    server.close();
    return port;
}

// Points an installed SCPI driver's model file at another connection.
bool reconnect(const QString& modelFile, const QString& connection) {
    QStringList kept;
    static const QStringList connectionKeys{"connect", "host", "port", "portmapper-port", "device"};
    for (const QByteArray& line : files::readFileWhole(modelFile).value_or(QByteArray()).split('\n')) {
        const QString key = QString::fromLatin1(line).section(QLatin1Char('='), 0, 0).trimmed();
        if (!line.isEmpty() && !connectionKeys.contains(key)) kept << QString::fromLatin1(line);
    }
    return files::writeFileWhole(modelFile, (kept.join(QLatin1Char('\n')) + QLatin1Char('\n') + connection).toUtf8());
}

// How the bench's generator and power meter are played.
enum class Generator {
    ScpiOnAClosedPort,              // TarvoScpiGen, its instrument's port closed
    ScpiVxi11NoSuchDevice,          // TarvoScpiGen over VXI-11, the device name refused by create_link
    ScpiSilentAfterItsDeviceCheck,  // TarvoScpiGen, its instrument silent once it passed the device check
};
enum class Meter {
    Bench,              // the bench's meter program
    ScpiOnAClosedPort,  // TarvoScpiMeter, its instrument's port closed
};

struct ReportCase {
    const char* name;
    Generator generator;
    Meter meter;
    const char* instrument;  // the list entry whose device test failed
    const char* failedLine;  // its report's last line
    const char* driver;      // the driver named under it
    const char* reply;       // part of what the driver says of its instrument
    bool rfOffNotConfirmed;  // the box ends saying RF off was not confirmed
};

void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }

class InstrumentsReport : public CondBench, public ::testing::WithParamInterface<ReportCase> {
protected:
    void SetUp() override {
        CondBench::SetUp();
        if (HasFatalFailure()) return;
        const ReportCase& c = GetParam();
        switch (c.generator) {
            case Generator::ScpiOnAClosedPort:
                install(scpiGenerator(kList), Carrier::Tcp,
                        QStringLiteral("connect = lan\nhost = 127.0.0.1\nport = %1\n").arg(closedPort()));
                break;
            case Generator::ScpiVxi11NoSuchDevice: install(scpiGenerator(kList), Carrier::Vxi11, {}); break;
            case Generator::ScpiSilentAfterItsDeviceCheck: {
                ScpiInstrument generator = scpiGenerator(kList);
                // the device check's queries answered: the reset's two confirmations and the identity
                generator.simulator << QStringLiteral("--silent-after") << QStringLiteral("3");
                generator.model += QStringLiteral("timeout-ms = 200\n");
                install(generator, Carrier::Tcp, {});
                break;
            }
        }
        if (c.meter == Meter::ScpiOnAClosedPort)
            install(scpiPowerMeter(kList, QStringLiteral("BENCH CDN METER"), QStringLiteral("TARVOSCPIM42CDN"),
                                   QStringLiteral("conducted"), {"monitor", "forward", "reverse"},
                                   {"CM201", "CF202", "CR203"}, QStringLiteral("watts")),
                    Carrier::Tcp, QStringLiteral("connect = lan\nhost = 127.0.0.1\nport = %1\n").arg(closedPort()));
    }

    // Installs one SCPI instrument; a connection given replaces the simulator's in its model file, and
    // over VXI-11 the model names a device the instrument does not have.
    void install(const ScpiInstrument& instrument, Carrier carrier, const QString& connection) {
        const QString problem = installScpiBench(*bench, {instrument}, carrier);
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
        const QString model = path(instrument.folder + QLatin1Char('/') + instrument.driverName + ".scpi");
        if (!connection.isEmpty()) {
            ASSERT_TRUE(reconnect(model, connection));
        }
        if (carrier == Carrier::Vxi11) {
            QByteArray text = files::readFileWhole(model).value_or(QByteArray());
            ASSERT_TRUE(files::writeFileWhole(model, text + "device = inst9\n"));
        }
    }

    // The operator's calibration start: the set-up table tab, the calibration option, Start Cal.
    void startCalibration() {
        window->tabStrip("SSTMain")->setTab(0);
        window->option("optTable", 1)->setValue(true);
        click("optTable", 1);
        click("cmdMakeExec");
    }

    QList<ScriptedDialogs::Record> reports() const {
        QList<ScriptedDialogs::Record> out;
        for (const ScriptedDialogs::Record& r : dialogs.recordsOf(QStringLiteral("MsgBox")))
            if (r.title == kReportTitle) out << r;
        return out;
    }
};

TEST_P(InstrumentsReport, NamesWhatTheDriverSaysUnderTheFailedDeviceTest) {
    const ReportCase& c = GetParam();
    openOnBench();
    startCalibration();
    ASSERT_TRUE(runUntilIdle());
    const QList<ScriptedDialogs::Record> shown = reports();
    ASSERT_EQ(shown.size(), 1) << messages().join(" / ").toStdString();
    EXPECT_EQ(messages().size(), 1) << "the report is the one box: " << messages().join(" / ").toStdString();
    const QString& text = shown[0].text;
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    const qsizetype failed = lines.indexOf(QString::fromUtf8(c.failedLine));
    ASSERT_GE(failed, 2) << text.toStdString();
    EXPECT_EQ(lines[failed - 2], QString::fromUtf8(c.instrument) + QLatin1Char(':')) << text.toStdString();
    const QString under = lines.value(failed + 1);
    EXPECT_TRUE(under.startsWith(QStringLiteral("\"%1\": ").arg(QString::fromUtf8(c.driver)))) << text.toStdString();
    EXPECT_TRUE(under.contains(QString::fromUtf8(c.reply))) << text.toStdString();
    EXPECT_EQ(text.contains(QStringLiteral("RF OFF was not confirmed")), c.rfOffNotConfirmed) << text.toStdString();
    EXPECT_TRUE(text.endsWith(c.rfOffNotConfirmed
                                  ? QStringLiteral("switch its RF output off.")
                                  : QStringLiteral("Check your instruments setup.\r\nTest will be stoped now.")))
        << text.toStdString();
    EXPECT_TRUE(idle());
    EXPECT_FALSE(rfOnAtSimulator());
}

INSTANTIATE_TEST_SUITE_P(
    Conducted, InstrumentsReport,
    ::testing::Values(
        ReportCase{"GeneratorRefusesTheConnection", Generator::ScpiOnAClosedPort, Meter::Bench, "BENCH Q51",
                   "Device test.....LINK failed", "TARVOSCPIGEN", "Connection refused", false},
        ReportCase{"GeneratorRefusesTheVxi11Link", Generator::ScpiVxi11NoSuchDevice, Meter::Bench, "BENCH Q51",
                   "Device test.....LINK failed", "TARVOSCPIGEN", "create_link: error 3", false},
        ReportCase{"MeterRefusesTheConnectionAndTheReachedGeneratorDoesNotConfirmRfOff",
                   Generator::ScpiSilentAfterItsDeviceCheck, Meter::ScpiOnAClosedPort, "BENCH CDN METER",
                   "Device test.....LINK failed - Err: 303", "TARVOSCPIM42CDN", "Connection refused", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvo::conducted::testing
