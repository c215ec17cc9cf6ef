#pragma once
// How a run watches the equipment under test (EUT), per application: up to four monitor channels, when
// they are checked and what a NOGO does. Kept in a small text file beside the settings file in use, as
// the levelling choices are ("RadDefault.tst" has "RadDefault.tst.monitoring"); no channel, or no file:
// monitoring off, and every run runs exactly as it does without it.
//
//     ; Tarvo Fendra EUT monitoring
//     DuringDwell = 0                   0 (at the end of each dwell only) | 100..60000 ms
//     OnNogo = record                   record | pause | threshold search
//     SearchStep = 2                    0.1..20 dB
//     FineStep = 0.5                    0.1..5 dB, at most SearchStep
//     Recovery = 1000                   0..60000 ms
//     Floor = 20                        1..60 dB under the test level
//     [Channel 1]                       [Channel 1] .. [Channel 4], in order
//     Name = Supply current             1..32 characters, no control characters, no "(" or ")"
//     Kind = instrument                 instrument | command | operator
//     Driver = TarvoScpiMeter           instrument: the driver program in "Monitors/"
//     Model = GenericScpiMultimeter.scpi   instrument: the model file of its start line
//     Program = /opt/lab/eutcheck       command: absolute, or relative to the program folder
//     Argument = --port                 command: one line per argument, in order, the text after "= "
//     TimeLimit = 5000                  instrument, command: 100..60000 ms
//     Criterion = window                instrument, command: none | window | above | below
//     Low = 0.1                         window, above (GO at or above Low)
//     High = 0.5                        window, below (GO at or below High)
//     Unit = A                          instrument, command: up to 16 characters, no "(" or ")"
//
// A driver's or model's name is at most 255 characters, a program's path and each argument at most 4096.
//
// UTF-8, CR LF. Read strictly: an unknown key, a key given twice, a value out of range, a key the
// channel's kind or criterion does not use, a channel section out of order or a fifth channel make the
// whole file "monitoring off", the reader saying which line of which file; a missing file is off with
// no message. Written whole, with exactly the keys the record uses.
#include "platform/files/fileio.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tarvo::model {

enum class ChannelKind { Instrument, Command, Operator };
// Window: low..high; Above: GO when value >= low; Below: GO when value <= high.
enum class Criterion { None, Window, Above, Below };

struct MonitorChannel {
    QString name;  // "Supply current" (1..32 characters, no control characters)
    ChannelKind kind = ChannelKind::Operator;
    // Instrument: the driver program (in "Monitors/" of the program folder) and the model file it reads
    // (as the SCPI meters' start lines give it).
    QString driver;
    QString model;
    // Command: a program of the lab's and its arguments, run with no shell.
    QString program;  // absolute path, or relative to the program folder
    QStringList arguments;
    int timeLimitMs = 5000;                 // 100..60000, instrument and command
    Criterion criterion = Criterion::None;  // instrument and command channels with a value
    double low = 0, high = 0;
    QString unit;  // "V", "A", "Hz", "mA", ...

    bool hasValue() const { return kind != ChannelKind::Operator; }
    bool operator==(const MonitorChannel&) const = default;

    static constexpr int MostNameChars = 32;
    static constexpr int MostUnitChars = 16;
    // a driver's or a model's file name; a program's path and each of its arguments
    static constexpr int MostFileNameChars = 255;
    static constexpr int MostPathChars = 4096;
};

enum class OnNogo { Record, Pause, ThresholdSearch };

struct EutMonitoring {
    std::vector<MonitorChannel> channels;  // 0..4; none: monitoring off
    int duringDwellEveryMs = 0;            // 0: checked at the end of the dwell only; else also every N ms
    OnNogo onNogo = OnNogo::Record;
    double searchStepDb = 2.0;  // 0.1..20
    double fineStepDb = 0.5;    // 0.1..5, <= searchStepDb
    int recoveryMs = 1000;      // 0..60000
    double floorDb = 20.0;      // 1..60 below the test level

    bool on() const { return !channels.empty(); }
    bool operator==(const EutMonitoring&) const = default;

    static constexpr int MostChannels = 4;
};

// "<settings>.monitoring"
QString eutMonitoringPath(const QString& settingsPath);

struct MonitoringRead {
    EutMonitoring monitoring;
    QString problem;  // empty when taken or absent; else which line of which file, and monitoring off
};
// Missing file: off, no problem.
MonitoringRead readEutMonitoring(const QString& path);
// The text of a file (UTF-8, byte-order mark or not); `source` names it in a problem.
MonitoringRead parseEutMonitoring(const QByteArray& bytes, const QString& source);

// What the record holds that the file would refuse: the channel (-1: the part before the channels),
// the keys concerned (the reader names the line of the last one given) and why, in the operator's
// words ("the time limit is a whole number of ms from 100 to 60000").
struct MonitoringProblem {
    int channel = -1;
    QStringList keys;
    QString why;
    // "Channel 2: ..." or why alone.
    QString text() const;
};
std::optional<MonitoringProblem> eutMonitoringProblem(const EutMonitoring& m);

// The file's lines, exactly the keys the record uses.
QStringList eutMonitoringLines(const EutMonitoring& m);
// Written whole (a temporary file, then renamed); a record eutMonitoringProblem refuses is the
// caller's to refuse first.
bool writeEutMonitoring(const QString& path, const EutMonitoring& m, files::FileError* err = nullptr);

// Verdict of a value against a channel's criterion: GO within it (no criterion: GO; not a number: NOGO
// under a criterion).
bool valueIsGo(const MonitorChannel& c, double value);

// Words of the file and of the report: "instrument", "command", "operator"; "record", "pause",
// "threshold search"; "none", "window", "above", "below".
QString channelKindText(ChannelKind kind);
QString onNogoText(OnNogo onNogo);
QString criterionKeyword(Criterion criterion);
// A channel's criterion as the report gives it: "within 11.5..12.5 V", "at or above 11 V",
// "at or below 0.5 A", "none".
QString criterionText(const MonitorChannel& c);
// A number as the file writes it: the shortest text that reads back as the same double, "." decimals.
QString monitoringNumber(double value);

}  // namespace tarvo::model
