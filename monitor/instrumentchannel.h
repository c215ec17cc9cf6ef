#pragma once
// An instrument channel: a multimeter's DC voltage or current, or a counter's frequency, read through a
// driver program over the exchange as the meters are read. The driver is "Monitors/<driver>" in the
// program folder (the SCPI meter driver under the instrument's name), started with its model file on
// its start line ("/model=<model>"; without one, the model file beside it under its name) and linked as
// "<driver>|FORM1". Each check pokes "GETVALUE" into TxtExpander and requests TxtOK, then TxtLevel:
// status 1 with a reading "<number> <unit>" is a value (in the channel's unit: a reading in A for a
// channel in mA is multiplied by 1000), its criterion decides, `said` the reading as the driver gave it;
// any other status is Failed, `said` the driver's status text TxtStatus (why: the connection dropped, no
// answer from the instrument ...); a driver that is gone or does not answer within the time limit is
// Failed, saying so.
//
// The driver: a check that finds nobody serving the name starts the program (it has 5 s to come up,
// apart from the channel's time limit, which then counts for the reading), so the first check starts it
// and a check after the driver has gone starts it again. A driver that already serves the name (one
// started by hand) is used as it is. close() tells a driver the checker started "EXIT" and ends its
// process; a driver the checker did not start is left running. Besides, a driver ends on its own when
// the program that started it is gone (platform/exchange/README.md).
//
// Two live checkers never share a driver name: each driver reads one instrument through one model file,
// so a second channel naming the same driver fails every check, saying so.

#include <QString>

#include <optional>

#include "monitor/channelchecker.h"
#include "platform/exchange/client.h"
#include "platform/exchange/process.h"

namespace tarvo::monitor {

inline constexpr int DriverStartMs = 5000;

class InstrumentChecker : public ChannelChecker {
public:
    // `programFolder`: the folder "Monitors/" is in.
    InstrumentChecker(model::MonitorChannel channel, QString programFolder);
    ~InstrumentChecker() override;
    InstrumentChecker(const InstrumentChecker&) = delete;
    InstrumentChecker& operator=(const InstrumentChecker&) = delete;

    ChannelResult check(const CheckPoint& point) override;
    void close() override;

    // The driver program: "Monitors/<driver>" in the program folder, found without regard to case;
    // empty when there is none.
    QString driverProgram() const;
    // The process of the driver this checker started (none: not valid).
    const exchange::StartedProcess& startedDriver() const { return driver_; }

private:
    // Starts the driver and links to it once it serves its name; why not, when it does not.
    std::optional<QString> startDriver();
    ChannelResult exchangeFailure(int error);

    model::MonitorChannel channel_;
    QString programFolder_;
    exchange::Link link_;
    exchange::StartedProcess driver_;
    bool claimed_ = false;  // the driver's name is this checker's
};

// Whether a driver's status (TxtOK) says a reading came: "1".
bool readingCame(const QString& status);
// What the driver's answer gives the channel: its status (TxtOK) and, with status 1, its reading
// (TxtLevel: "12.03 V", "OVER RANGE") judged in the channel's unit; with any other status the check
// failed, `text` its status text (TxtStatus) saying why.
ChannelResult driverAnswer(const model::MonitorChannel& channel, const QString& status, const QString& text);

}  // namespace tarvo::monitor
