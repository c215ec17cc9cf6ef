#pragma once
// The bench of the driver-process tests: a temporary program folder with its exchange folder, the SCPI
// simulator (tarvo-scpisim) started on a TCP port or as a VXI-11 instrument with its log, and a driver
// program installed under a name beside its model file and started as the test program starts it.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <memory>
#include <ostream>
#include <vector>

#include "platform/exchange/client.h"
#include "platform/exchange/process.h"
#include "platform/files/fileio.h"

// Readable texts in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '{' << l.join(" / ").toStdString() << '}'; }

namespace tarvo::scpi::drivertests {

inline const QString Bin = QStringLiteral(TARVO_BINARY_DIR "/bin/");
inline const QString Program = QStringLiteral(TARVO_BINARY_DIR "/program/");

inline const QString GeneratorModel = QStringLiteral(
    "kind = generator\nidentity = *IDN?\nidentity-contains = SCPI-SIM\nreset = *RST;*CLS\n"
    "min-frequency-mhz = 0.009\nmax-frequency-mhz = 1000\nmin-level = -107\nmax-level = 10\n"
    "frequency = SOUR:FREQ:CW {hz} HZ\nlevel = SOUR:POW:LEV:IMM:AMPL {dbm} DBM\nrf-on = OUTP:STAT ON\n"
    "rf-off = OUTP:STAT OFF\ninterlock = OUTP:PROT:TRIP?\ntimeout-ms = 500\n");

inline QString lan(int port) { return QStringLiteral("connect = lan\nhost = 127.0.0.1\nport = %1\n").arg(port); }
// VXI-11 to the simulator (tarvo-scpisim --vxi11), its portmapper on `port`.
inline QString vxi11(int port) {
    return QStringLiteral("connect = vxi11\nhost = 127.0.0.1\nportmapper-port = %1\n").arg(port);
}

class DriverBench : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        folder = root.filePath(QStringLiteral("program"));
        for (const char* f : {"Generators", "Power Meters", "Field Meters", "Var", "Temp"})
            QDir().mkpath(folder + QLatin1Char('/') + QLatin1String(f));
        qputenv("TARVO_EXCHANGE_DIR", QFile::encodeName(root.filePath(QStringLiteral("exchange"))));
    }
    void TearDown() override {
        for (auto& p : processes) p->end(500);
        qunsetenv("TARVO_EXCHANGE_DIR");
    }

    QString path(const QString& relative) const { return folder + QLatin1Char('/') + relative; }

    exchange::StartedProcess& start(const QString& program, const QStringList& arguments) {
        processes.push_back(std::make_unique<exchange::StartedProcess>());
        QString why;
        EXPECT_TRUE(exchange::startProgram(program, arguments, processes.back().get(), &why)) << why.toStdString();
        return *processes.back();
    }

    // A simulator on a TCP port; its log is Temp/<name>.log.
    int simulator(const QString& name, const QStringList& options) {
        const QString portFile = path(QStringLiteral("Temp/") + name + QStringLiteral(".port"));
        start(Bin + QStringLiteral("tarvo-scpisim"),
              options + QStringList{QStringLiteral("--port-file"), portFile, QStringLiteral("--log"), simLogPath(name),
                                    QStringLiteral("--state"), path(QStringLiteral("Temp/generator.state"))});
        QElapsedTimer t;
        t.start();
        while (!QFileInfo::exists(portFile) && t.elapsed() < 5000) QThread::msleep(5);
        return files::readFileWhole(portFile).value_or(QByteArray()).trimmed().toInt();
    }
    QString simLogPath(const QString& name) const {
        return path(QStringLiteral("Temp/") + name + QStringLiteral(".log"));
    }
    // The lines the simulator received, in order ("SOUR:FREQ:CW 80500000 HZ", "*OPC?" ...), and its events.
    QStringList received(const QString& name) const {
        QStringList out;
        for (const QString& line : files::readTextLines(simLogPath(name))) {
            const qsizetype at = line.indexOf(QLatin1Char(' '));
            const QString rest = line.mid(at + 1);
            if (rest.startsWith(QLatin1String("RX ")))
                out << rest.mid(3);
            else if (!rest.startsWith(QLatin1String("TX")))
                out << rest.trimmed();
        }
        return out;
    }

    // Installs a driver program under `name` with its model file: the program's path.
    QString install(const QString& driverFolder, const QString& name, const QString& model) {
        const QString built = driverFolder == QLatin1String("Generators")
                                  ? QStringLiteral("Generators/TarvoScpiGen")
                                  : QStringLiteral("Power Meters/TarvoScpiMeter");
        const QString target = path(driverFolder + QLatin1Char('/') + name);
        EXPECT_TRUE(QFile::link(Program + built, target));
        EXPECT_TRUE(files::writeFileWhole(target + QStringLiteral(".scpi"), model.toUtf8()));
        return target;
    }
    static constexpr char DefaultSwitches[] = "/BUS=RS232; COM=1 IEEE=0 /service ";

    // Installs a driver program under `name` with its model file and starts it with `switches`.
    exchange::Link driver(const QString& driverFolder, const QString& name, const QString& model,
                          const QString& switches = QLatin1String(DefaultSwitches)) {
        start(install(driverFolder, name, model), {switches, QStringLiteral("--")});
        return linkTo(name);
    }
    // A link to the driver serving `name`, once it serves it.
    static exchange::Link linkTo(const QString& name) {
        exchange::Link link;
        link.setTimeoutMs(10000);
        QElapsedTimer t;
        t.start();
        while (link.open(name, QStringLiteral("FORM1"), 10000) != 0 && t.elapsed() < 5000) QThread::msleep(5);
        EXPECT_TRUE(link.isOpen()) << name.toStdString();
        return link;
    }

    static QString poke(exchange::Link& link, const QString& item, const QString& text) {
        EXPECT_EQ(link.poke(item, text), 0) << item.toStdString();
        return request(link, QStringLiteral("TxtOK"));
    }
    static QString request(exchange::Link& link, const QString& item) {
        QString text;
        EXPECT_EQ(link.request(item, &text), 0) << item.toStdString();
        return text;
    }

    QTemporaryDir root;
    QString folder;
    std::vector<std::unique_ptr<exchange::StartedProcess>> processes;
};

}  // namespace tarvo::scpi::drivertests
