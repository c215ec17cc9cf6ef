#pragma once
// The model file of an SCPI instrument: how to reach it and the commands it takes, as data a lab copies
// and edits (scpidrivers/README.md). It sits beside the driver program, named after it with ".scpi"
// ("Power Meters/TarvoScpiM42Cdn.scpi"), or is the file the driver's start line names beside it. It is
// outside input and is read strictly: a line that is not understood is an error that names the file and
// the line, and a file with an error is not used at all.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tarvo::scpi {

// A multimeter (a DC voltage or current) and a counter (a frequency) are read by the EUT monitoring's
// instrument channels.
enum class InstrumentKind { Generator, PowerMeter, FieldMeter, Multimeter, Counter };
enum class Connection { Lan, Usbtmc, Serial, Vxi11 };
// How each setting is confirmed: "*OPC?" (answer 1), the error queue ("SYST:ERR?", answer 0), or both.
enum class Confirm { Opc, ErrorQueue, Both };
// The unit of an instrument's numeric reply.
enum class ReplyUnit { Dbm, Watt, MilliWatt, MicroWatt, VoltPerMetre, Volt, Ampere, Hertz, Plain };
// How a meter driver answers the test program: powers with their unit ("12.345 mW"), plain dBm, V/m, or
// a monitored instrument's reading with its unit ("12.0031 V", meterside::readingText).
enum class AnswerForm { Watts, Dbm, Field, Reading };

// The modulations a generator's model file may give.
enum class ModulationKind { Am, Pulse, External };
inline constexpr ModulationKind ModulationKinds[] = {ModulationKind::Am, ModulationKind::Pulse,
                                                     ModulationKind::External};

// The values a command template may take, each written by the driver as a plain decimal number.
enum class Placeholder { Channel, Hz, KHz, MHz, Dbm, Depth, Period, Width };

// A command with its placeholders: literal text and values, in order.
class Template {
public:
    struct Part {
        QByteArray literal;  // used when `value` is not set
        std::optional<Placeholder> value;
    };
    Template() = default;
    explicit Template(std::vector<Part> parts) : parts_(std::move(parts)) {}
    bool isSet() const { return !parts_.empty(); }
    bool uses(Placeholder p) const;
    const std::vector<Part>& parts() const { return parts_; }

private:
    std::vector<Part> parts_;
};

// The values a command is filled with. {hz}, {khz} and {mhz} are one frequency in three units: the
// carrier's in a frequency command, the AM rate or the pulse repetition rate in a modulation command.
struct Values {
    int channel = 1;
    double mhz = 0;
    double dbm = 0;
    double depth = 0;    // AM depth, percent
    double periodS = 0;  // pulse period
    double widthS = 0;   // pulse width
};

// A number as a command carries it: "." as decimal point, no exponent, no blanks, at most `decimals`
// decimals with trailing zeros dropped ("80.5", "-10", "0.000125").
QByteArray commandNumber(double value, int decimals);
// The command text of a template with its values. Every value is a number the driver formats, so no
// value can carry a second command.
QByteArray fill(const Template& t, const Values& v);

struct ModelFile {
    QString path;  // as read, for messages
    InstrumentKind kind = InstrumentKind::Generator;

    // ---- the connection
    Connection connection = Connection::Lan;
    QString host;              // LAN, VXI-11
    int port = 5025;           // raw SCPI over TCP
    QString device;            // the USBTMC device (a path); the VXI-11 device name ("inst0")
    int portmapperPort = 111;  // VXI-11: the instrument's portmapper
    int baud = 115200;
    int comPort = 0;  // serial: 0 = the COM port of the start line
    int timeoutMs = 2000;

    // ---- every instrument
    Confirm confirm = Confirm::Both;
    int settleMs = 0;  // after every setting, once it is confirmed
    Template identity;
    QString identityContains;           // the identity reply must hold it (empty: any reply)
    Template reset;                     // sent once when the driver first reaches the instrument
    double minMhz = 0, maxMhz = 0;      // not for a multimeter or a counter (0)
    double minLevel = 0, maxLevel = 0;  // generator: dBm it may be set to; meter: its range (dBm or V/m);
                                        // multimeter, counter: its readings' range in its read-unit
    QStringList buses;                  // the capability reply's buses

    // ---- a generator
    Template frequency, level, rfOn, rfOff;
    Template amOn, pulseOn, extOn;     // AM and pulse are filled with the chosen rate, depth, period
    Template amOff, pulseOff, extOff;  // each modulation's own end
    Template modOff;                   // the end of every modulation without one of its own
    Template interlock;                // a number, not 0 while the interlock is open

    // A modulation's command, and the one that ends it (its own, else mod-off); unset when not given.
    const Template& modulationOn(ModulationKind kind) const;
    const Template& modulationOff(ModulationKind kind) const;

    // ---- a meter
    int channels = 1;
    QStringList sensors;      // serial number of channel 1, 2, ... (upper case); empty: channels in order
    Template meterFrequency;  // the frequency correction of a channel
    Template read;            // one channel's reading
    ReplyUnit readUnit = ReplyUnit::Dbm;
    AnswerForm answer = AnswerForm::Watts;

    // A multimeter or a counter: one reading, no frequency.
    bool isMonitored() const { return kind == InstrumentKind::Multimeter || kind == InstrumentKind::Counter; }
};

// Reads a model file's text. nullopt with *error "<name> line N: ..." (or "<name>: ..." for what the
// file as a whole lacks). `name` is what messages call the file.
std::optional<ModelFile> parseModelFile(const QByteArray& text, const QString& name, QString* error);
// The same from a file. A missing or unreadable file is an error too.
std::optional<ModelFile> readModelFile(const QString& path, QString* error);
// The model file of a driver program: beside it, its name with ".scpi" (found without regard to case;
// a trailing ".exe" of the program's name is dropped).
QString modelFilePathFor(const QString& programPath);

QString kindWord(InstrumentKind kind);
// "a power meter", "a multimeter or a counter": the kinds a driver drives, for messages.
QString kindsText(const std::vector<InstrumentKind>& kinds);
QString unitWord(ReplyUnit unit);

}  // namespace tarvo::scpi
