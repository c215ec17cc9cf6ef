#pragma once
// stand-in for model/eutmonitoring.h
// The channel record of the EUT monitoring: a copy of the declarations of model/eutmonitoring.h until it
// lands; then this file goes and monitor/ includes that header instead.

#include <QString>
#include <QStringList>

namespace tarvo::model {

enum class ChannelKind { Instrument, Command, Operator };
enum class Criterion {
    None,
    Window,
    Above,
    Below
};  // Window: low..high; Above: GO when value >= low; Below: GO when value <= high
struct MonitorChannel {
    QString name;  // "Supply current" (1..32 characters, no control characters)
    ChannelKind kind = ChannelKind::Operator;
    // Instrument: the driver program (in "Monitors/" of the program folder, e.g. "TarvoScpiMeter" under a
    // lab's name) and the model file it reads (as the SCPI meters' start lines give it)
    QString driver;  // program name
    QString model;   // model file name for the driver's start line
    // Command: a program of the lab's and its arguments, run with no shell
    QString program;  // absolute path, or relative to the program folder
    QStringList arguments;
    int timeLimitMs = 5000;                 // 100..60000
    Criterion criterion = Criterion::None;  // Instrument and Command channels with a value
    double low = 0, high = 0;
    QString unit;  // "V", "A", "Hz", "mA", ...
};

// verdict of a value against a channel's criterion
inline bool valueIsGo(const MonitorChannel& c, double value) {
    switch (c.criterion) {
        case Criterion::None: return true;
        case Criterion::Window: return value >= c.low && value <= c.high;
        case Criterion::Above: return value >= c.low;
        case Criterion::Below: return value <= c.high;
    }
    return true;
}

}  // namespace tarvo::model
