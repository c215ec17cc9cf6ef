#pragma once
// Texts sent to drivers and the reading of their answers: status rules, number texts, meter replies.
// Pure functions; "." is the decimal point whatever the locale.

#include <QString>
#include <QStringList>

namespace tarvo::driverlink {

// ---- status rules
// Leading number of a text (blanks skipped, sign, one ".", exponent "E"/"D"); 0 when there is none.
double leadingNumber(const QString& text);
// Generator command status: a value of 300 or more is a failure (300 = never acknowledged).
bool commandStatusFails(const QString& status);
// Device check of the generator: the first non-blank character is "1" ("1", " 1", "10" pass).
bool deviceAnswered(const QString& status);
// Meter status: exactly "1" or "10" once the blanks around it are removed.
bool meterStatusGood(const QString& status);

// ---- number texts sent and shown
QString frequencyText(double mhz);          // "150.000 MHz"
QString meterFrequencyCommand(double mhz);  // "FREQ 0.150"
QString levelItemText(double dbm);          // "-10.0", ".5", ".0"
QString levelReadout(double dbm);           // "-10.0 dBm"
QString depthText(double percent);          // "80.0"
QString switchOffCommand(int seconds);      // "SOFFT 060"
// The reading command a meter takes, chosen by the model words of its driver name.
QString getValueCommand(const QString& driverName, double mhz);

// ---- power texts
enum class PowerUnit { NanoWatt, MicroWatt, MilliWatt, Watt, Dummy, Unknown };
struct PowerText {
    PowerUnit unit = PowerUnit::Unknown;
    double watts = 0;  // 0 for Dummy and Unknown: the caller computes the mock reading
};
// One channel text with a unit suffix ("12.5 mW", "3 W", "DUMMY").
PowerText parsePowerText(const QString& text);

// The "|"-separated pieces of a reply, the first comma of each piece turned into a point.
QStringList replyPieces(const QString& reply);

// Conducted power-meter reply to channel texts (empty = channel not taken).
struct CondChannels {
    bool tooMany = false;  // four or more values: the reading ends with 0
    bool hadBar = false;   // the reply held "|"
    QString monitor, forward, reverse;
};
CondChannels splitCondReply(const QString& reply, int calMeterKind);

// Automotive power-meter reply: levels in dBm.
struct AutoChannels {
    int count = 0;  // number of pieces
    bool hasMonitor = false;
    double monitorDbm = 0, forwardDbm = 0, reverseDbm = 0;
};
AutoChannels splitAutoReply(const QString& reply);

// Field-meter reply.
enum class FieldKind { Field, Dummy, UnitWrong, OverRange };
struct FieldReply {
    FieldKind kind = FieldKind::UnitWrong;
    double vpm = 0;  // the field for Field
    QString shown;   // reply text the radiated reader shows (trimmed, line ends removed)
};
// `radiated` selects the radiated rules: line ends removed, "V/M" without the blank.
FieldReply parseFieldReply(const QString& reply, bool radiated);

}  // namespace tarvo::driverlink
