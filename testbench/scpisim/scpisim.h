#pragma once
// A simulated SCPI instrument on the simulated bench: a signal generator that publishes what it is set
// to (the state file the bench's meters read), or a power meter or field probe that reads the bench
// model from that state. Takes one message (a line) at a time and gives the reply lines. It answers the
// common commands (*IDN?, *OPC?, *RST, *CLS, SYST:ERR?) and a small SCPI subset; an unknown header, a
// value out of range or a setting in conflict goes to the error queue. Faults: silent after n queries,
// garbage after n queries, a reading text of its own.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <deque>
#include <optional>

#include "testbench/benchmodel/benchfile.h"
#include "testbench/benchmodel/generatorstate.h"

namespace tarvo::scpisim {

enum class Role { Generator, PowerMeter, FieldMeter };

struct SimOptions {
    Role role = Role::Generator;
    QByteArray identity = "Tarvo Bench,SCPI-SIM,0001,1.0";
    // generator: what it can be set to (outside: error -222)
    double minMhz = 0.009, maxMhz = 6000, minDbm = -110, maxDbm = 10;
    bool interlock = false;  // the interlock is open from the start: RF on is refused (-221)
    // meters: the bench the readings come from, and the ports of the channels
    testbench::BenchKind bench = testbench::BenchKind::Radiated;
    QList<testbench::Port> channels{testbench::Port::Forward};
    double floorDbm = -70;   // a power sensor without signal
    QString benchFile;       // the bench file (the model's numbers; read again when it changes)
    QString statePath;       // the generator's published state
    // faults
    int silentAfter = -1;       // queries answered before it answers none
    int garbageAfter = -1;      // queries answered before every answer is garbage
    QByteArray readingText;     // the answer to every reading, when set
};

class ScpiSim {
public:
    explicit ScpiSim(SimOptions options);

    // One message in; the reply lines out (none for a message of settings only).
    QList<QByteArray> feed(const QByteArray& message);

    const testbench::GeneratorState& state() const { return state_; }
    const std::deque<QByteArray>& errors() const { return errors_; }
    SimOptions& options() { return options_; }

private:
    struct Header {
        QStringList nodes;  // upper case, without numeric suffixes
        int suffix = 1;     // the first numeric suffix (a channel)
        bool query = false;
    };
    std::optional<QByteArray> answer(const Header& h);
    bool matches(const Header& h, const char* pattern) const;
    void pushError(int code, const char* text);
    bool setting(const Header& h, const QByteArray& argument);
    std::optional<QByteArray> generatorQuery(const Header& h);
    std::optional<QByteArray> reading(int channel);
    void publish();

    SimOptions options_;
    testbench::GeneratorState state_;
    std::deque<QByteArray> errors_;
    QStringList lastPath_;
    int queriesAnswered_ = 0;
    bool watts_[4] = {false, false, false, false};  // a channel's unit is W (else dBm)
    double amRateHz_ = 1000, pulsePeriodS_ = 0.001, pulseWidthS_ = 0.0005;
    bool amOn_ = false, pulseOn_ = false;
    QByteArray benchBytes_;
    std::optional<testbench::BenchConfig> bench_;
};

// A value with its unit: "80000000", "80 MHZ", "-10DBM", "80 PCT", "1 MS". nothing when it is no number
// or its unit does not belong to `base` ("HZ", "DBM", "PCT", "S").
std::optional<double> valueIn(const QByteArray& argument, const QByteArray& base);

}  // namespace tarvo::scpisim
