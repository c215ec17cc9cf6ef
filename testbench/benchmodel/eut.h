#pragma once
// The simulated EUT: from the generator's state, through the bench model the meters read, it knows what
// reaches it (the field where the probe stands, the conducted U0 or loop current, the harness's injected
// current) and fails while that exceeds its susceptibility curve at the generator's frequency. It works
// again a recovery time after the disturbance fell below the curve; latched up, it stays failed until
// reset (a new value of the bench file's `reset`).
//
// Its state lives in a small record beside the generator's published state ("eut.state"), brought up to
// date by whoever reads the EUT (the check program, the simulated multimeter), under a lock, from the
// generator's time-stamped changes: the readers are separate processes that come by now and then, and the
// generator's simulator, the one process that sees every change, publishes each with its time stamp and
// the changes before it (generatorstate.h). So the EUT follows every level the generator held, also
// between two readings, and its recovery is counted from when the disturbance really fell.

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

#include "testbench/benchmodel/benchfile.h"
#include "testbench/benchmodel/benchmodel.h"
#include "testbench/benchmodel/generatorstate.h"

namespace tarvo::testbench {

// The quantity's unit ("V/m", "V", "mA").
QString eutUnit(EutQuantity quantity);

// What reaches the EUT at a generator frequency and level, in its quantity's unit (RF on).
double eutExposure(const BenchModel& model, EutQuantity quantity, double mhz, double genDbm);
// ... from the generator's state: nothing with RF off or the interlock open.
std::optional<double> eutExposure(const BenchModel& model, const EutConfig& eut, const GeneratorState& state);
// Whether that exceeds the curve at the generator's frequency (at the curve it works).
bool eutOverCurve(const BenchModel& model, const EutConfig& eut, const GeneratorState& state);

// What the EUT remembers between two readers.
struct EutRecord {
    StateChange seen;                   // the last generator change it took
    bool over = false;                  // that change put it over its curve
    std::optional<qint64> clearedAtMs;  // when the disturbance last fell below the curve
    bool latched = false;               // it went over its curve since its last reset
    QString reset;                      // the bench's `reset` value it took last
    bool operator==(const EutRecord&) const = default;
};

// The record after the generator's changes (oldest first; those it saw already are passed over) and the
// bench's reset. Without a record the EUT comes onto the bench as the generator stands: the last change
// only. A reset clears the latch-up and the recovery under way; a disturbance over the curve at that
// moment holds it failed (and latched again).
EutRecord followGenerator(const std::optional<EutRecord>& record, const std::vector<StateChange>& changes,
                          const BenchModel& model, const EutConfig& eut);

enum class EutCondition { Working, Over, Recovering, LatchedUp };
EutCondition eutCondition(const EutRecord& record, const EutConfig& eut, qint64 nowMs);

QByteArray eutRecordText(const EutRecord& record);
// nullopt with *error ("line N: ...") for a record that cannot be read.
std::optional<EutRecord> parseEutRecord(const QByteArray& text, QString* error = nullptr);
// The record's file: "eut.state" beside the generator's published state.
QString eutRecordPath(const QString& generatorStatePath);

// How the EUT stands at one moment.
struct EutReading {
    EutCondition condition = EutCondition::Working;
    double supplyV = 0;  // what a voltmeter on its supply reads
    EutQuantity quantity = EutQuantity::Field;
    std::optional<double> exposure;  // what reaches it now (nothing: RF off)
    double thresholdAt = 0;          // its curve at the generator's frequency (0: no curve)
    double freqMhz = 0;              // the generator's frequency
    qint64 recoveredAtMs = 0;        // Recovering: when it works again
    qint64 nowMs = 0;
    bool failing() const { return condition != EutCondition::Working; }
    // One line: "working", "failing: 62.4 mA at 103.035 MHz over its curve's 50 mA", "failing: recovering,
    // works again in 320 ms", "failing: latched up until reset".
    QString description() const;
};

// Brings the EUT's record up to `nowMs` under its lock and says how it stands. `statePath` is the
// generator's published state. nullopt with *error when the bench has no EUT or its record cannot be read
// or written (the file named).
std::optional<EutReading> readEut(const BenchConfig& bench, const QString& statePath, qint64 nowMs,
                                  QString* error = nullptr);
// The same for the bench file of a program folder (Var/Bench.ini: the folder is the one above Var/).
std::optional<EutReading> readEutOfBench(const QString& benchFile, qint64 nowMs, QString* error = nullptr);

// Resets the EUT of a bench file: writes the next value of its `reset` (the number after the one there; 1
// when that is no number). False with *error when the bench has no EUT or its file cannot be written.
bool resetEutOfBench(const QString& benchFile, QString* error = nullptr);

}  // namespace tarvo::testbench
