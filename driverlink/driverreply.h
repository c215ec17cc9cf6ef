#pragma once
// What a driver says about its instrument's last fault: its status item `TxtStatus` (the instrument's
// reply, or why a command was refused), asked when a command or reading failed. The communication-error
// box adds it as one line, and a fault cured by a resend is noted with it:
//
//   "TARVOSCPIGEN": the instrument reports -222,"Data out of range"
//   "TarvoQ51": no reply from the instrument (status 300)
//   14:02:11 "TARVOSCPIGEN": the connection dropped; the resend was accepted

#include <QString>

namespace tarvo::driverlink {

// The driver's status item.
inline constexpr char DriverStatusItem[] = "TxtStatus";

struct DriverReply {
    enum class Kind {
        Text,          // the driver's status text
        None,          // the driver answers but holds no text (or has no status item)
        NotAnswering,  // the driver did not answer within the link's time-out
        NotRunning,    // no driver serves the link (never started, gone, told "EXIT")
    };
    Kind kind = Kind::None;
    QString text;    // Text: the status text, on one line
    QString status;  // the command status that failed ("300"), when there was one
};

// The reply an exchange error stands for: a driver that does not answer (286) or does not run (any other
// exchange error but an unknown item); nothing for 0 and for 285, where the driver is still to be asked.
bool exchangeErrorTellsReply(int err, DriverReply* reply);

// Asks the driver serving `linkTopic` ("TARVOSCPIGEN|FORM1") for its status item, waiting at most
// `timeoutMs`. An unknown item (a driver without one) is no reply.
DriverReply askDriverStatus(const QString& linkTopic, int timeoutMs);

// The reply as the operator reads it: the status text, or what stands for a missing one.
QString replyText(const DriverReply& reply);

// The communication-error box's line: the driver's name in quotes, a colon, the reply.
QString faultLine(const QString& driver, const DriverReply& reply);

// The line of a meter and the reading it gave, as the communication-error box names a meter's fault
// (the reading on one line; none is "no reply from the instrument"):
//   "TarvoHx75": #?*@!
QString readingLine(const QString& driver, const QString& reading);

// The line of a fault cured by a resend, for the status line and the event log: time of day (hh:mm:ss),
// the fault line, and that the resend went through.
QString curedResendLine(const QString& timeOfDay, const QString& driver, const DriverReply& reply);

}  // namespace tarvo::driverlink
