#pragma once
// A simulated SCPI instrument on the simulated bench: a signal generator that publishes what it is set
// to (the state file the bench's meters read), a power meter or field probe that reads the bench
// model from that state, or a multimeter on the supply of the bench's EUT (testbench/benchmodel/eut.h:
// its supply voltage, which drops out of its window while the EUT fails). It reads its program messages as strictly as an IEEE 488.2 / SCPI-1999
// instrument does (scpiparser.h): the header path of compound messages, short and long forms, numeric
// suffixes, optional nodes, numeric values with their units. Its commands are a table (the header
// pattern, the kinds of instrument and the option that have it, the setting and the query). An
// unknown header, a value out of range or a setting in conflict goes to the error queue and drops the
// rest of its message; the queries of one message are answered in one line, joined by ";".
// Options: a generator without "PULM" (the pulse option) knows no PULM command, one without "AM" no AM
// command. Faults: silent after n replies, garbage after n replies, a reading text of its own, a "*OPC?"
// it never answers (every other query it does), a burst of errors after every setting (its queue holds
// 10: a longer burst leaves it full, its last entry -350 "Queue overflow").

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "testbench/benchmodel/benchfile.h"
#include "testbench/benchmodel/generatorstate.h"
#include "testbench/scpisim/scpiparser.h"

namespace tarvo::scpisim {

enum class Role { Generator, PowerMeter, FieldMeter, Multimeter };

struct SimOptions {
    Role role = Role::Generator;
    QByteArray identity = "Tarvo Bench,SCPI-SIM,0001,1.0";
    QStringList options{QStringLiteral("AM"), QStringLiteral("PULM")};  // the generator's options (*OPT?)
    // generator: what it can be set to (outside: error -222)
    double minMhz = 0.009, maxMhz = 6000, minDbm = -110, maxDbm = 10;
    bool interlock = false;  // the interlock is open from the start: RF on is refused (-221)
    // meters: the bench the readings come from, and the ports of the channels
    testbench::BenchKind bench = testbench::BenchKind::Radiated;
    QList<testbench::Port> channels{testbench::Port::Forward};
    double floorDbm = -70;  // a power sensor without signal
    QString benchFile;      // the bench file (the model's numbers; read again when it changes)
    QString statePath;      // the generator's published state
    // the clock of the generator's time stamps and of the EUT (empty: the bench's, testbench::benchNowMs)
    std::function<qint64()> clock;
    // faults
    int silentAfter = -1;    // replies given before it gives none
    int garbageAfter = -1;   // replies given before every reply is garbage
    QByteArray readingText;  // the answer to every reading, when set
    bool answersOpc = true;  // false: "*OPC?" is never answered
    int errorBurst = 0;      // errors (-300) each message that sets the instrument queues
};

class ScpiSim {
public:
    explicit ScpiSim(SimOptions options);

    // One message in; its reply line out (none for a message without queries).
    QList<QByteArray> feed(const QByteArray& message);

    const testbench::GeneratorState& state() const { return state_; }
    const std::deque<QByteArray>& errors() const { return errors_; }
    SimOptions& options() { return options_; }

    // What a command's handler is given: the numeric suffix of its header's "#" node (1 when absent)
    // and the parameters.
    struct Call {
        int suffix = 1;
        QList<QByteArray> parameters;
    };
    using Setting = bool (ScpiSim::*)(const Call&);                     // false: an error was queued
    using Query = std::optional<QByteArray> (ScpiSim::*)(const Call&);  // nothing: an error was queued

private:
    struct Command;
    static const std::vector<Command>& commands();
    // The command a unit's header names, its "#" suffix into *suffix; nothing with the error to queue.
    const Command* find(const ProgramUnit& unit, int* suffix, ScpiError* error) const;
    bool execute(const ProgramUnit& unit, QList<QByteArray>& replies);
    void pushError(const ScpiError& e, const QByteArray& detail = {});
    bool hasOption(const char* option) const;

    // parameters
    const QByteArray* single(const Call& c);
    bool noParameters(const Call& c);
    // A number of the rule's unit from rule.min to rule.max (else -222).
    std::optional<double> number(const Call& c, const NumericRule& rule);
    std::optional<bool> boolean(const Call& c);
    std::optional<int> choice(const Call& c, std::initializer_list<const char*> choices);
    bool channelInRange(int channel);

    // common commands and the system
    bool reset(const Call&);
    bool clearStatus(const Call&);
    bool operationComplete(const Call&);
    bool noOperation(const Call&);
    std::optional<QByteArray> identityQuery(const Call&);
    std::optional<QByteArray> operationCompleteQuery(const Call&);
    std::optional<QByteArray> eventStatusQuery(const Call&);
    std::optional<QByteArray> optionsQuery(const Call&);
    std::optional<QByteArray> selfTestQuery(const Call&);
    std::optional<QByteArray> nextError(const Call&);
    std::optional<QByteArray> errorCount(const Call&);
    std::optional<QByteArray> versionQuery(const Call&);
    // a generator
    bool setFrequency(const Call&);
    std::optional<QByteArray> frequencyQuery(const Call&);
    bool setLevel(const Call&);
    std::optional<QByteArray> levelQuery(const Call&);
    bool setOutput(const Call&);
    std::optional<QByteArray> outputQuery(const Call&);
    std::optional<QByteArray> trippedQuery(const Call&);
    bool setAmSource(const Call&);
    std::optional<QByteArray> amSourceQuery(const Call&);
    bool setAmRate(const Call&);
    std::optional<QByteArray> amRateQuery(const Call&);
    bool setAmDepth(const Call&);
    std::optional<QByteArray> amDepthQuery(const Call&);
    bool setAmState(const Call&);
    std::optional<QByteArray> amStateQuery(const Call&);
    bool setPulseSource(const Call&);
    std::optional<QByteArray> pulseSourceQuery(const Call&);
    bool setPulsePeriod(const Call&);
    std::optional<QByteArray> pulsePeriodQuery(const Call&);
    bool setPulseRate(const Call&);
    std::optional<QByteArray> pulseRateQuery(const Call&);
    bool setPulseWidth(const Call&);
    std::optional<QByteArray> pulseWidthQuery(const Call&);
    bool setPulseState(const Call&);
    std::optional<QByteArray> pulseStateQuery(const Call&);
    // a meter
    bool setCorrectionFrequency(const Call&);
    std::optional<QByteArray> correctionFrequencyQuery(const Call&);
    bool setPowerUnit(const Call&);
    std::optional<QByteArray> powerUnitQuery(const Call&);
    std::optional<QByteArray> reading(const Call&);
    // a multimeter
    bool configureVoltage(const Call&);
    std::optional<QByteArray> configurationQuery(const Call&);
    std::optional<QByteArray> measureVoltage(const Call&);
    std::optional<QByteArray> voltageReading(const Call&);
    // The range of "CONF:VOLT:DC [range[,resolution]]" (0: automatic); nothing with the error queued.
    std::optional<double> voltageRange(const Call& c);

    void updateModulation();
    void publish();
    qint64 now();
    const testbench::BenchConfig& bench();

    SimOptions options_;
    testbench::GeneratorState state_;
    std::deque<QByteArray> errors_;
    int eventStatus_ = 0;  // the standard event status register (*ESR?)
    int repliesGiven_ = 0;
    // a generator
    bool amExternal_ = false, pulseExternal_ = false;
    double amRateHz_ = 1000, amDepthPct_ = 80, pulsePeriodS_ = 0.001, pulseWidthS_ = 0.0005;
    bool amOn_ = false, pulseOn_ = false;
    // a meter's channels 1..3
    bool watts_[4] = {false, false, false, false};  // a channel's unit is W (else dBm)
    double correctionHz_[4] = {50e6, 50e6, 50e6, 50e6};
    // a multimeter's range, V (0: automatic)
    double voltageRangeV_ = 0;
    QByteArray benchBytes_;
    std::optional<testbench::BenchConfig> bench_;
    std::optional<testbench::StatePublisher> publisher_;
};

}  // namespace tarvo::scpisim
