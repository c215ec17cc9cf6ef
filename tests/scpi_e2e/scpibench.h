#pragma once
// The SCPI drivers in place of the bench's generator driver and meter programs: for each instrument a
// simulated SCPI instrument (tarvo-scpisim) on a TCP port of 127.0.0.1 (raw SCPI, or VXI-11 with its
// portmapper there), the driver program installed under a driver name beside a model file that names
// that port, and the instrument lists' entries pointed at the driver. Used on a program folder a bench fixture laid out; every simulator joins the
// bench's process group, so the fixture's tear-down ends them.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <vector>

#include "platform/exchange/process.h"
#include "platform/files/fileio.h"
#include "platform/files/vbnum.h"
#include "testbench/fixture/testbench.h"

namespace tarvo::scpi::e2e {

// One instrument of the bench played by an SCPI driver and its simulator.
struct ScpiInstrument {
    QString list;           // "Var/CondInstrumentsData.asc"
    QString name;           // the list entry (its <NAME>)
    QString folder;         // "Generators", "Power Meters", "Field Meters"
    QString driverName;     // the driver program's name, as the list's <FILENAME> gives it
    QStringList simulator;  // tarvo-scpisim options: role, bench kind, channels
    QString model;          // the model file without its connection lines
};

// The generator, as the simulator and the model file give it: the range of the maker's generator.
inline ScpiInstrument scpiGenerator(const QString& list) {
    return {
        list,
        QStringLiteral("BENCH Q51"),
        QStringLiteral("Generators"),
        QStringLiteral("TARVOSCPIGEN"),
        {QStringLiteral("--role"), QStringLiteral("generator"), QStringLiteral("--range"),
         QStringLiteral("0.009,1000,-107,10")},
        QStringLiteral("kind = generator\nconfirm = both\nidentity = *IDN?\nidentity-contains = SCPI-SIM\n"
                       "reset = *RST;*CLS\nmin-frequency-mhz = 0.009\nmax-frequency-mhz = 1000\n"
                       "min-level = -107\nmax-level = 10\nfrequency = SOUR:FREQ:CW {hz} HZ\n"
                       "level = SOUR:POW:LEV:IMM:AMPL {dbm} DBM\nrf-on = OUTP:STAT ON\nrf-off = OUTP:STAT OFF\n"
                       "am-on = SOUR:AM:SOUR INT;:SOUR:AM:INT:FREQ {hz} HZ;:SOUR:AM:DEPT {depth} PCT;:SOUR:AM:STAT ON\n"
                       "pulse-on = SOUR:PULM:SOUR INT;:SOUR:PULM:INT:PER {period} S;:SOUR:PULM:INT:PWID {width} S;"
                       ":SOUR:PULM:STAT ON\nmod-off = SOUR:AM:STAT OFF;:SOUR:PULM:STAT OFF\n"
                       "interlock = OUTP:PROT:TRIP?\n")};
}

// A power meter with its channels' sensors; `answer` "watts" or "dbm".
inline ScpiInstrument scpiPowerMeter(const QString& list, const QString& name, const QString& driverName,
                                     const QString& benchKind, const QStringList& ports, const QStringList& sensors,
                                     const QString& answer) {
    QString model =
        QStringLiteral("kind = power meter\nconfirm = both\nidentity = *IDN?\nchannels = %1\n").arg(ports.size());
    QString reset = QStringLiteral("*RST;*CLS");
    for (int c = 1; c <= ports.size(); ++c) reset += QStringLiteral(";:UNIT%1:POW DBM").arg(c);  // each from the root
    model += QStringLiteral("reset = ") + reset + QLatin1Char('\n');
    if (!sensors.isEmpty())
        model += QStringLiteral("sensors = ") + sensors.join(QStringLiteral(", ")) + QLatin1Char('\n');
    model += QStringLiteral(
                 "frequency = SENS{ch}:FREQ {hz} HZ\nread = MEAS{ch}?\nread-unit = dBm\nanswer = %1\n"
                 "min-frequency-mhz = 0.01\nmax-frequency-mhz = 6000\nmin-level = -70\nmax-level = 44\n")
                 .arg(answer);
    return {list,
            name,
            QStringLiteral("Power Meters"),
            driverName,
            {QStringLiteral("--role"), QStringLiteral("power"), QStringLiteral("--bench-kind"), benchKind,
             QStringLiteral("--channels"), ports.join(QLatin1Char(','))},
            model};
}

inline ScpiInstrument scpiFieldProbe(const QString& list, const QString& name, const QString& driverName,
                                     const QString& benchKind) {
    return {list,
            name,
            QStringLiteral("Field Meters"),
            driverName,
            {QStringLiteral("--role"), QStringLiteral("field"), QStringLiteral("--bench-kind"), benchKind},
            QStringLiteral("kind = field meter\nconfirm = both\nidentity = *IDN?\nfrequency = SENS:FREQ {hz} HZ\n"
                           "read = MEAS?\nread-unit = V/m\nmin-frequency-mhz = 0.01\nmax-frequency-mhz = 6000\n"
                           "min-level = 0\nmax-level = 300\n")};
}

// Points a list entry's driver at `driverName`.
inline bool pointListAt(const QString& listPath, const QString& name, const QString& driverName) {
    QStringList lines = files::readTextLines(listPath);
    bool inEntry = false, done = false;
    for (QString& l : lines) {
        if (l.startsWith(QLatin1String("<NAME>"))) inEntry = l == QStringLiteral("<NAME>") + name;
        if (inEntry && l.startsWith(QLatin1String("<FILENAME>"))) {
            l = QStringLiteral("<FILENAME>") + driverName;
            done = true;
        }
    }
    return done && files::writeTextLines(listPath, lines);
}

// How the drivers reach their instruments: raw SCPI over TCP, or VXI-11.
enum class Carrier { Tcp, Vxi11 };
inline const char* carrierName(Carrier c) { return c == Carrier::Tcp ? "Tcp" : "Vxi11"; }

// Starts the simulator of each instrument, installs its driver and model file and points the list at it.
// Returns "" or what went wrong.
inline QString installScpiBench(testbench::TestBench& bench, const std::vector<ScpiInstrument>& instruments,
                                Carrier carrier = Carrier::Tcp) {
    const QString bin = QStringLiteral(TARVO_BINARY_DIR "/bin/");
    const QString program = QStringLiteral(TARVO_BINARY_DIR "/program/");
    for (const ScpiInstrument& in : instruments) {
        const QString portFile = bench.path(QStringLiteral("Temp/") + in.driverName + QStringLiteral(".port"));
        const QStringList arguments =
            in.simulator + (carrier == Carrier::Vxi11 ? QStringList{QStringLiteral("--vxi11")} : QStringList{}) +
            QStringList{QStringLiteral("--port-file"),
                        portFile,
                        QStringLiteral("--bench"),
                        bench.benchFile(),
                        QStringLiteral("--log"),
                        bench.path(QStringLiteral("Temp/") + in.driverName + QStringLiteral(".scpisim.log"))};
        QString why;
        if (!exchange::startProgram(bin + QStringLiteral("tarvo-scpisim"), arguments, &why)) return why;
        QElapsedTimer t;
        t.start();
        while (!QFileInfo::exists(portFile) && t.elapsed() < 5000) QThread::msleep(5);
        const QByteArray port = files::readFileWhole(portFile).value_or(QByteArray()).trimmed();
        if (port.isEmpty()) return QStringLiteral("the SCPI simulator of %1 did not come up").arg(in.name);

        const QString driver = bench.path(in.folder + QLatin1Char('/') + in.driverName);
        const QString built =
            program + (in.folder == QLatin1String("Generators") ? QStringLiteral("Generators/TarvoScpiGen")
                                                                : QStringLiteral("Power Meters/TarvoScpiMeter"));
        QFile::remove(driver);
        if (!QFile::link(built, driver)) return QStringLiteral("cannot install ") + driver;
        const QString model =
            in.model +
            (carrier == Carrier::Tcp ? QStringLiteral("connect = lan\nhost = 127.0.0.1\nport = ")
                                     : QStringLiteral("connect = vxi11\nhost = 127.0.0.1\nportmapper-port = ")) +
            QString::fromLatin1(port) + QLatin1Char('\n');
        if (!files::writeFileWhole(driver + QStringLiteral(".scpi"), model.toUtf8()))
            return QStringLiteral("no model file");
        if (!pointListAt(bench.path(in.list), in.name, in.driverName))
            return QStringLiteral("no list entry ") + in.name + QStringLiteral(" in ") + in.list;
    }
    return {};
}

// The generator as the SCPI simulator was told: each frequency with the level in force there.
struct SentStep {
    double mhz = 0;
    double dbm = 0;
};
inline std::vector<SentStep> scpiGeneratorSteps(const testbench::TestBench& bench, const QString& driverName) {
    std::vector<SentStep> steps;
    double level = -200;
    for (const QString& line :
         files::readTextLines(bench.path(QStringLiteral("Temp/") + driverName + QStringLiteral(".scpisim.log")))) {
        const QStringList w = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (w.value(1) != QLatin1String("RX")) continue;
        if (w.value(2) == QLatin1String("SOUR:POW:LEV:IMM:AMPL")) level = vb::Val(w.value(3));
        if (w.value(2) == QLatin1String("SOUR:FREQ:CW")) steps.push_back({vb::Val(w.value(3)) / 1e6, level});
    }
    return steps;
}

// What the SCPI generator held after each of its frequency and level commands, from command `from` on
// (a later run's alone), once that run has sent both.
inline std::vector<SentStep> scpiGeneratorHeld(const testbench::TestBench& bench, const QString& driverName,
                                               std::size_t from = 0) {
    std::vector<SentStep> held;
    SentStep now;
    std::size_t index = 0;
    bool freqSent = false, levelSent = false;
    for (const QString& line :
         files::readTextLines(bench.path(QStringLiteral("Temp/") + driverName + QStringLiteral(".scpisim.log")))) {
        const QStringList w = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (w.value(1) != QLatin1String("RX")) continue;
        const bool freq = w.value(2) == QLatin1String("SOUR:FREQ:CW");
        const bool level = w.value(2) == QLatin1String("SOUR:POW:LEV:IMM:AMPL");
        if (!freq && !level) continue;
        if (freq)
            now.mhz = vb::Val(w.value(3)) / 1e6;
        else
            now.dbm = vb::Val(w.value(3));
        if (index++ < from) continue;
        (freq ? freqSent : levelSent) = true;
        if (freqSent && levelSent) held.push_back(now);
    }
    return held;
}
// The number of frequency and level commands the SCPI generator has had (where a later run's begin).
inline std::size_t scpiGeneratorCommands(const testbench::TestBench& bench, const QString& driverName) {
    std::size_t n = 0;
    for (const QString& line :
         files::readTextLines(bench.path(QStringLiteral("Temp/") + driverName + QStringLiteral(".scpisim.log"))))
        if (line.contains(QLatin1String(" RX SOUR:FREQ:CW ")) ||
            line.contains(QLatin1String(" RX SOUR:POW:LEV:IMM:AMPL ")))
            ++n;
    return n;
}
// Whether the SCPI generator held `dbm` at `mhz` at some moment after command `from`.
inline bool scpiGeneratorHeldAt(const testbench::TestBench& bench, const QString& driverName, double mhz, double dbm,
                                std::size_t from) {
    for (const SentStep& s : scpiGeneratorHeld(bench, driverName, from))
        if (std::abs(s.mhz - mhz) < 0.0006 * std::max(1.0, mhz) && std::abs(s.dbm - dbm) < 0.051) return true;
    return false;
}

// The moment on the clock the simulators' logs are written with (ms).
inline double logClockMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The frequency corrections an SCPI meter's readings were made at, against the frequency the SCPI generator
// stood at in that moment (the two simulators' logs, on one clock): the readings between `fromMs` and
// `toMs`, and each one whose correction was not the generator's frequency.
struct CorrectionCheck {
    int readings = 0;
    QStringList off;
};
inline CorrectionCheck meterCorrectionFollowsGenerator(const testbench::TestBench& bench, const QString& meterDriver,
                                                       const QString& generatorDriver, double fromMs = 0,
                                                       double toMs = std::numeric_limits<double>::infinity()) {
    auto received = [&bench](const QString& driver) {
        std::vector<std::pair<double, QString>> out;  // (ms, one command of a received line)
        for (const QString& line :
             files::readTextLines(bench.path(QStringLiteral("Temp/") + driver + QStringLiteral(".scpisim.log")))) {
            const QStringList w = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (w.value(1) != QLatin1String("RX")) continue;
            const QString message = line.section(QLatin1Char(' '), 2).trimmed();
            for (const QString& command : message.split(QLatin1Char(';'), Qt::SkipEmptyParts))
                out.emplace_back(vb::Val(w.value(0)), command.trimmed().toUpper());
        }
        return out;
    };
    std::vector<std::pair<double, double>> generatorMhz;  // (ms, MHz) of each frequency it was set to
    for (const auto& [ms, command] : received(generatorDriver))
        if (command.startsWith(QLatin1String("SOUR:FREQ:CW ")))
            generatorMhz.emplace_back(ms, vb::Val(command.section(QLatin1Char(' '), 1, 1)) / 1e6);
    static const QRegularExpression correction(QStringLiteral("^SENS(\\d*):FREQ (\\S+) HZ$"));
    static const QRegularExpression reading(QStringLiteral("^MEAS(\\d*)\\?$"));
    CorrectionCheck check;
    std::map<int, double> corrected;  // channel -> MHz
    for (const auto& [ms, command] : received(meterDriver)) {
        if (const QRegularExpressionMatch m = correction.match(command); m.hasMatch()) {
            corrected[std::max(1, m.captured(1).toInt())] = vb::Val(m.captured(2)) / 1e6;
            continue;
        }
        const QRegularExpressionMatch m = reading.match(command);
        if (!m.hasMatch() || ms < fromMs || ms >= toMs) continue;
        double standing = -1;
        for (const auto& [at, mhz] : generatorMhz)
            if (at <= ms) standing = mhz;
        if (standing < 0) continue;  // before the generator had a frequency
        ++check.readings;
        const int channel = std::max(1, m.captured(1).toInt());
        const auto c = corrected.find(channel);
        if (c == corrected.end() || std::abs(c->second - standing) > 0.0005)
            check.off << QStringLiteral("%1 ms: channel %2 read at %3 MHz, the generator at %4 MHz")
                             .arg(ms, 0, 'f', 3)
                             .arg(channel)
                             .arg(c == corrected.end() ? QStringLiteral("no") : QString::number(c->second, 'f', 3))
                             .arg(standing, 0, 'f', 3);
    }
    return check;
}

}  // namespace tarvo::scpi::e2e
