#pragma once
// The bench file (Var/Bench.ini of a program folder): the numbers of the simulated bench's path, the
// probe position, the meter programs and their faults. Plain text, "[section]" and "key = value" lines,
// "#" or ";" comments; see testbench/README.md. A file holds only what differs from the default bench:
// every value it leaves out keeps the default.

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace tarvo::testbench {

// A value over frequency: "MHz:value" points, interpolated linearly over log frequency and held
// constant beyond the first and the last point. A single number is a flat table.
struct FreqTable {
    std::vector<std::pair<double, double>> points;  // MHz, value; MHz ascending
    double at(double mhz) const;
};

// The bench a meter program measures on.
enum class BenchKind { Radiated, Conducted, Automotive };
// What a meter program is: a field probe (V/m) or a power meter.
enum class MeterKind { Field, Power };
// Where a power sensor is connected: the coupler's forward or reverse port, or the monitor tap (the
// 50 ohm calibration jig or the current probe, as the bench's "monitor" says).
enum class Port { Forward, Reverse, Monitor };
enum class MonitorTap { Jig, Probe };

// How a meter writes its reading.
enum class ReplyForm {
    Normal,     // "12.34 V/m", "12.345 mW", "-10.53"
    Dummy,      // "DUMMY" with status "10": a mock device
    OverRange,  // "OVER RANGE"
    Garbage,    // a text that is no reading
    Unitless,   // the number without its unit
    Comma,      // a decimal comma
    Exponent,   // "1.234E+01 V/m"
    NoBlank,    // no blank before the unit: "12.34V/m"
};
enum class PowerUnit { Auto, NanoWatt, MicroWatt, MilliWatt, Watt };

struct MeterConfig {
    QString name;  // the driver program's name
    BenchKind bench = BenchKind::Radiated;
    MeterKind kind = MeterKind::Field;
    QList<Port> channels{Port::Forward};     // served when the start line gives no "/sn="
    double rangeLow = 0.1, rangeHigh = 200;  // V/m, or dBm for a power meter
    double freqLow = 0.01, freqHigh = 6000;  // MHz (capability answer)
    QStringList buses{QStringLiteral("RS232"), QStringLiteral("USB")};
    ReplyForm form = ReplyForm::Normal;
    PowerUnit unit = PowerUnit::Auto;
    QString status = QStringLiteral("1");  // status written after every command
    QString readingStatus;                 // status written after a reading instead (empty: `status`)
    int silentAfter = -1;                  // readings answered before it stops answering (-1: never)
    int dieAfter = -1;                     // readings answered before it dies on the next (-1: never)
    // The sensor settles with this time constant, ms, after each change of the generator (0: at once): a
    // reading shows what the first-order response of the generator's changes has reached by now.
    int settleMs = 0;
    // A sensor slower in its upper range: it settles with `settleMs` only toward a reading above this (V/m,
    // or dBm for a power meter) and at once toward one at or under it; none: every change with `settleMs`.
    std::optional<double> settleAbove;
    // A sensor that turns slow partway through (one that slows as it warms, a battery probe dropping its
    // rate): it reads at once for this many readings and settles with `settleMs` from the next on; -1: from
    // the first.
    int settleAfter = -1;
    // A sensor that updates its output only every this many ms of the bench's clock and holds it in between
    // (a probe sampling at a slow rate): a reading shows what the sensor stood at when it last updated, at
    // the last whole multiple of the period; 0: it follows at once.
    int updateMs = 0;
    // Automotive power meters answer plain dBm; the others a power with its unit.
    bool answersDbm() const { return kind == MeterKind::Power && bench == BenchKind::Automotive; }
};

struct GeneratorFaults {
    bool silent = false;        // answers nothing
    int silentAfter = -1;       // commands answered before it stops answering (-1: never)
    int interlockAtStep = -1;   // the n-th frequency command trips the interlock (-1: never)
    int interlockAtLevel = -1;  // the n-th level command trips the interlock (-1: never)
    // the interlock opens right after the n-th interlock query was answered shut (-1: never)
    int interlockAfterQuery = -1;
    QSet<QByteArray> refuse;  // keys answered "KEY=SERR*" ("CFR", "CLV", ...)
    int replyDelayMs = -1;    // a slow generator: every answer this late (-1: as the simulator was started)
    // RF as the instrument's front-panel key switched it, without the driver: a new value switches RF on or
    // off at the generator (none: the key was never pressed)
    std::optional<bool> frontPanelRf;
};

// The quantity a simulated EUT takes in, and its susceptibility curve's unit.
enum class EutQuantity {
    Field,        // V/m: the radiated field where the field probe stands
    Voltage,      // V: the conducted open-circuit voltage U0 (the 150 ohm system)
    Current,      // mA: the automotive current injected into the harness
    LoopCurrent,  // mA: the conducted current in the loop through the EUT
};

// The simulated EUT (the file's [eut] section): it fails while what reaches it exceeds its susceptibility
// curve, and works again a recovery time after that fell below the curve, or, latched up, once reset.
struct EutConfig {
    EutQuantity quantity = EutQuantity::Field;
    FreqTable susceptibility;  // MHz: threshold in the quantity's unit; no points: nothing makes it fail
    int recoveryMs = 500;
    bool latchUp = false;
    QString reset;               // writing a new value resets it
    double supplyV = 12.0;       // what a voltmeter on its supply reads while it works
    double failedSupplyV = 0.4;  // ... and while it fails
};

struct BenchConfig {
    QString statePath;  // where the simulator publishes its state, relative to the program folder
    // The clock file the bench's time is read from, relative to the program folder (benchNowMs); empty:
    // CLOCK_MONOTONIC.
    QString clockPath;
    GeneratorFaults generator;

    FreqTable ampGain;  // dB
    double p1dbDbm = 0, psatDbm = 0, derateDb = 0;

    FreqTable fwdCoupling, revCoupling, returnLoss;  // dB

    FreqTable antennaGain;  // dBi
    double distanceM = 3;
    QList<double> spreadDb;  // per calibration position, from position 1
    int probePosition = 1;

    FreqTable condInsertionLoss;   // dB, coupling device to the 150 ohm system
    double sourceImpedance = 150;  // ohm, the loop's other side: a CDN, or the auxiliary equipment at a clamp
    FreqTable eutImpedance;        // ohm, over frequency (a cable's resonance, an EUT's input)
    FreqTable condProbe;           // current probe transfer impedance, dB ohm
    MonitorTap condMonitor = MonitorTap::Jig;

    FreqTable injectionLoss;  // dB, BCI injection probe into the harness
    FreqTable autoProbe;      // monitoring probe transfer impedance, dB ohm
    MonitorTap autoMonitor = MonitorTap::Jig;
    double striplineHeightM = 0.15;
    double striplineImpedance = 50;

    double noiseDb = 0;  // rms of the noise on every reading; 0 = none
    quint32 seed = 1;

    QMap<QString, Port> sensors;  // power-sensor serial number (upper case) -> port
    QList<MeterConfig> meters;

    std::optional<EutConfig> eut;  // none: the file has no [eut] section, no EUT stands on the bench

    // The meter program of that name (without regard to case), or nullptr.
    const MeterConfig* meter(const QString& name) const;
    // The position's spread in dB (positions from 1; 0 outside the list).
    double spreadAt(int position) const;
};

// The default bench, as a bench file's text (the fixture writes it into new program folders).
QString defaultBenchText();
// The demo's bench (scripts/run-demo.sh): the default bench with the coupler the windows' set-ups name
// (40 dB), a conducted loop in which the clamp's closed loop levels below its table, and an EUT in the
// automotive harness, weak at three frequencies of the demos' sweeps (testbench/README.md).
QString demoBenchText();

// The bench of a text: the default bench with the text's values over it. nullopt with *error ("line N:
// ...") for a line or a value that cannot be read.
std::optional<BenchConfig> parseBench(const QString& text, QString* error = nullptr);
// The same from a file; a missing file is the default bench.
std::optional<BenchConfig> readBenchFile(const QString& path, QString* error = nullptr);

// Sets one value of the bench file ("radiated.probe-position", "TarvoHx75.form"), keeping every other
// line, and writes the file whole. A value the bench would not read is refused and nothing is written.
bool setBenchValue(const QString& path, const QString& key, const QString& value, QString* error = nullptr);
// The same on a text.
std::optional<QString> withBenchValue(const QString& text, const QString& key, const QString& value,
                                      QString* error = nullptr);

// The bench's time now, ms, by which the simulator stamps the generator's changes and the EUT and the
// settling sensors read them: CLOCK_MONOTONIC (monotonicMs); or, when the bench names a clock file
// (`[generator] clock`, under the program folder), the milliseconds written there: a test's replaceable
// clock published as it moves, so the EUT's recovery counts the run's own time (0 while no time was
// published yet).
qint64 benchNowMs(const BenchConfig& bench, const QString& programFolder);
// The same for the bench file of a program folder (Var/Bench.ini: the folder is the one above Var/).
qint64 benchNowMs(const QString& benchFile);
// The program folder of a bench file (the folder above Var/).
QString programFolderOfBench(const QString& benchFile);
// Writes the bench's time into a clock file, whole. False when it cannot be written.
bool publishBenchClock(const QString& clockFile, qint64 ms);

// Serial numbers on a meter's start line ("/sn=A|B|C"), upper-cased; empty without the switch.
QStringList startLineSerials(const QString& switches);

}  // namespace tarvo::testbench
