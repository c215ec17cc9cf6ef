#pragma once
// A command channel: a program of the lab's (a path and its arguments) run at each check, never through
// a shell, with the point in its environment: TARVO_FREQ_MHZ ("80.000"), TARVO_LEVEL_DBM ("-10.0") and
// TARVO_APP ("radiated", "conducted", "automotive"), besides the test program's own environment.
//
// Its exit status decides: 0 GO, 1 NOGO, any other status (or an end by a signal, or no end within the
// channel's time limit, 5 s unless set) the channel failed. A number at the start of the first line of
// its standard output is the channel's value ("12.03 V supply" -> 12.03), in the channel's unit: the word
// after the number is its unit, converted when it is the channel's with another prefix ("12 mV" -> 0.012 V),
// failing the check when it is another unit or the number has a decimal comma; with a criterion that
// value also decides: outside it NOGO, and no number Failed. `said` is "exit status 0" and, after ": ", the
// first line the program wrote (to its standard output, else its standard error), or "no end within
// 5000 ms", or why the program could not start. The program's whole process group ends with each
// check (boundedprocess.h).

#include <optional>

#include "monitor/boundedprocess.h"
#include "monitor/channelchecker.h"

namespace tarvo::monitor {

class CommandChecker : public ChannelChecker {
public:
    // `programFolder`: where a relative program path starts.
    CommandChecker(model::MonitorChannel channel, QString programFolder);

    ChannelResult check(const CheckPoint& point) override;

    // The program's path as it is run (files::pathFrom): an absolute one as given, a relative one in the
    // program folder, found without regard to case; none for a text beginning with ":", which is never run.
    QString programPath() const;

private:
    model::MonitorChannel channel_;
    QString programFolder_;
};

// The environment a check adds: TARVO_FREQ_MHZ, TARVO_LEVEL_DBM, TARVO_APP.
QList<QPair<QByteArray, QByteArray>> checkEnvironment(const CheckPoint& point);

// The decimal number at the start of `line` (after blanks): "12.03 V" -> 12.03, "-1e-3" -> -0.001;
// nothing for a line that begins otherwise ("V 12", "nan", "").
std::optional<double> leadingNumber(const QByteArray& line);

// The value on a check program's first line, in the channel's unit: the number at its start and the word
// right after it, its unit. A number without a unit is in the channel's unit (so is any number on a
// channel without one); one in the channel's unit with another prefix is converted ("12.000 mV" on a
// channel in V: 0.012, valueInUnit). A number in another unit ("12.000 V/m" for V, "12.000 MV" for mV) or
// with a decimal comma ("13,900 V": never 13) gives no value, and `problem` says why.
struct WrittenValue {
    std::optional<double> number;  // as written (leadingNumber)
    std::optional<double> value;   // in the channel's unit
    QString problem;               // why a number written gives no value ("its unit "V/m" is not the channel's V")
};
WrittenValue writtenValue(const QByteArray& line, const QString& channelUnit);

// What a finished run gives the channel: a number the channel cannot take (writtenValue) fails a GO
// (exit status 0) and leaves a NOGO (exit status 1) NOGO, without a value, `said` saying why.
ChannelResult commandResult(const model::MonitorChannel& channel, const ProgramRun& run);

}  // namespace tarvo::monitor
