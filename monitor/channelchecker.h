#pragma once
// The EUT monitoring's channels: how the run asks whether the equipment under test still works. An
// instrument channel reads a multimeter or a counter through a driver program over the exchange
// (instrumentchannel.h); a command channel runs a program of the lab's (commandchannel.h). Each check
// blocks its caller, bounded by the channel's time limit, and says GO, NOGO or Failed with what the
// channel said. An operator channel has no checker: the run asks the operator.

#include <QString>

#include <memory>
#include <optional>

#include "model/app.h"
#include "model/eutmonitoring.h"

namespace tarvo::monitor {

// Where the run stands when it checks: what the program of a command channel is told in its environment.
struct CheckPoint {
    model::App app;
    float freqMhz = 0;
    float levelDbm = 0;
};

enum class Verdict { Go, NoGo, Failed };

struct ChannelResult {
    Verdict verdict = Verdict::Failed;
    std::optional<double> value;  // the channel's value (instrument reading, number on a command's first line)
    QString said;                 // what the channel said, one line: the instrument's reply or status text,
                                  // "exit status 3", "no end within 5000 ms", "connection refused" ...
};

// One channel's checks. A checker serves one caller at a time (any one thread).
class ChannelChecker {
public:
    virtual ~ChannelChecker() = default;
    virtual ChannelResult check(const CheckPoint& point) = 0;  // blocking, bounded by the channel's time limit
    virtual void close() {}                                    // ends a driver it started
};

// A checker for an instrument or command channel (an operator channel has none: the run asks the
// operator). Nothing is started here: an instrument channel's first check starts its driver.
std::unique_ptr<ChannelChecker> makeChecker(const model::MonitorChannel& channel);

// The verdict of a value against the channel's criterion: GO or NOGO; Failed when the criterion needs a
// value and none came. A channel without a criterion is GO with or without a value. A value that is no
// finite number the results can hold (infinite, not a number, beyond a float's range) is NOGO whatever
// the criterion.
Verdict verdictOf(const model::MonitorChannel& channel, std::optional<double> value);
// Whether a channel's value is a finite number the results can hold.
bool finiteValue(double value);
// The result of a value the channel gave, as `said` gave it: judged by verdictOf; a value that is not
// finite is NOGO with no value, `said` saying why ("1e+305 A: no finite number in nA", the reason whole
// however long `said` was).
ChannelResult judgedValue(const model::MonitorChannel& channel, double value, const QString& said);

// A value written in `unit` ("12.000 mV", "80000123 Hz") as a value in the channel's unit: the same unit,
// or the same unit with another SI prefix on either ("mV" for a channel in V: times 0.001; "Hz" for one in
// MHz ...). A prefix's case is its meaning: "m" milli, "M" mega ("MV" is never "mV"); "u", "µ" and
// "μ" micro; the unit after it is taken without regard to case ("a" for "A", "HZ" for "Hz"). An empty
// channel unit takes the value as it is. Nothing for a unit that is not the channel's ("V/m" for V, "A"
// for V) or none written for a channel with a unit.
std::optional<double> valueInUnit(double value, const QString& unit, const QString& channelUnit);

// A text made fit for `said`: its first line that holds more than blanks, control characters as blanks,
// at most 160 characters.
QString oneLine(const QString& text);
// The same with `reason` (one line, shorter than 160 characters) after it, whole: the text is cut to
// leave room for it.
QString oneLineWith(const QString& text, const QString& reason);

}  // namespace tarvo::monitor
