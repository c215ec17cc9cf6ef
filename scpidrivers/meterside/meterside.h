#pragma once
// The meter side of the driver exchange, as every meter driver program speaks it: the items the test
// program links (TxtExpander, TxtLevel, TxtW, TxtSensor, TxtFreq, TxtOK) and the status text TxtStatus
// (what the instrument answered, or why a command failed), the commands it pokes into
// TxtExpander ("CHKDEVICE", "FREQ f", "GETVALUE [f]", "SOFFT s", "EXIT"), the start line's switches
// ("/INFO", "/sn=", "COM=", "/BUS=", "/model=") and the reply texts the driver link and the EUT
// monitoring's instrument channels read. What a meter measures
// is behind `MeterInstrument`: the SCPI meter driver reaches a real instrument, the bench's meter
// programs read the simulated bench.

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "platform/exchange/server.h"

namespace tarvo::meterside {

// The switches of a meter's start line: the switch text before "--".
struct StartSwitches {
    bool info = false;    // "/INFO": answer the capability query, take nothing but "EXIT"
    QStringList serials;  // "/sn=A|B|C", upper-cased: the channels to serve, in this order
    int comPort = 0;      // "COM=n"
    QString bus;          // "/BUS=RS232;" -> "RS232"
    QString model;        // "/model=Supply.scpi" or "/model=\"Supply DMM.scpi\"": the model file to read
};
StartSwitches parseStartSwitches(const QString& switches);
// The switch that names the model file a driver reads ("/model=Supply.scpi"; a name with blanks in
// quotes). Empty for an empty name.
QString modelSwitch(const QString& fileName);
// The switch text of a program's arguments: those before "--", joined with single blanks.
QString switchText(const QStringList& arguments);

// What a command gives: the text for TxtExpander, the status for TxtOK and the status text for TxtStatus
// (the instrument's reply, or why the command failed).
struct Answer {
    Answer(QString text = {}, QString status = QStringLiteral("1"), QString statusText = {})
        : text(std::move(text)), status(std::move(status)), statusText(std::move(statusText)) {}
    QString text;
    QString status;
    QString statusText;
};
// A reading: the text for TxtLevel and TxtW, the status and the status text.
struct Reading {
    Reading(QString reply = {}, QString status = QStringLiteral("1"), QString statusText = {})
        : reply(std::move(reply)), status(std::move(status)), statusText(std::move(statusText)) {}
    QString reply;
    QString status;
    QString statusText;
};

class MeterInstrument {
public:
    virtual ~MeterInstrument() = default;
    // "CHKDEVICE".
    virtual Answer checkDevice() = 0;
    // "FREQ f" (MHz): the frequency correction of every channel served.
    virtual Answer setFrequency(double mhz) = 0;
    // "GETVALUE [f]": one reading of every channel served; the frequency when the command gives one.
    virtual Reading reading(std::optional<double> mhz) = 0;
    // "SOFFT s": a probe's switch-off time.
    virtual Answer setSwitchOff(double) { return {QStringLiteral("OK")}; }
    // The capability reply of "/INFO" ("RS232,USB;0.08,6000;0.1,200").
    virtual QString capabilityReply() = 0;
    // "EXIT": the program ends after its answer.
    virtual void exiting() {}
};

// The items of a meter driver, served under its program name and the topic FORM1.
class MeterItems : public exchange::ItemHost {
public:
    MeterItems(MeterInstrument& instrument, const StartSwitches& start);

    void setServer(exchange::Server* server) { server_ = server; }
    // Told every poke ("POKE", item, text), request ("REQUEST", item, text), reading ("READING", reply,
    // status) and "EXIT": a program's log.
    using LogHook = std::function<void(const QString& event, const QStringList& words)>;
    void setLog(LogHook log) { log_ = std::move(log); }

    bool hasItem(const QString& item) const override;
    QString itemText(const QString& item) const override;
    void pokeItem(const QString& item, const QString& text) override;

private:
    void command(const QString& text);
    void setText(const QString& item, const QString& text);
    void answer(const Answer& a);
    void showStatus(const QString& status, const QString& statusText);
    void log(const QString& event, const QStringList& words = {}) const {
        if (log_) log_(event, words);
    }

    MeterInstrument& instrument_;
    bool info_ = false;
    QMap<QString, QString> items_;  // lower-case item name -> text
    exchange::Server* server_ = nullptr;
    LogHook log_;
};

// Serves a meter driver until "EXIT": registers the program's name with the topic FORM1, tells
// `started`, and runs the event loop. Returns the exit code (1 with *error when the name cannot be
// served).
int serveMeter(const QString& programName, MeterItems& items, QString* error,
               const std::function<void()>& started = {});

// ---- the reply texts ---------------------------------------------------------------------------------

inline const QString OverRangeText = QStringLiteral("OVER RANGE");
inline const QString SensorNotFoundText = QStringLiteral("SENSOR NOT FOUND");

// A power in the unit a meter shows it in: the unit chosen by the value (W, mW, uW, nW) unless given.
struct ScaledPower {
    double value;
    QString unit;
};
enum class PowerUnit { Auto, NanoWatt, MicroWatt, MilliWatt, Watt };
ScaledPower scaledPower(double watts, PowerUnit unit = PowerUnit::Auto);
// Five significant digits, never an exponent: 372.68, 9.0543.
QString fiveDigits(double value);

// "12.34 V/m".
QString fieldText(double vpm);
// "372.68 uW".
QString powerText(double watts);
// "-10.53".
QString dbmText(double dbm);
// A monitored instrument's reading with its unit, to 12 significant digits: "12.00312 V", "80000123 Hz",
// "2.5e-05 A".
QString readingText(double value, const QString& unit);
struct ReadingValue {
    double value = 0;
    QString unit;  // as the text gives it ("" for none)
};
// The number and unit of a readingText; nothing for any other text ("OVER RANGE", words, "12,5 V").
std::optional<ReadingValue> parseReadingText(const QString& text);
// The channels' texts joined by "|" in the order served.
QString joinChannels(const QStringList& pieces);

// The capability reply: buses; lowest,highest frequency; lowest,highest level.
QString capabilityText(const QStringList& buses, double lowMhz, double highMhz, double lowLevel, double highLevel);

}  // namespace tarvo::meterside
