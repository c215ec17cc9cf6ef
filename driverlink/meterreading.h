#pragma once
// A meter reading as a value: what the driver link read, for each read-out it fills the number with its
// unit and the text the read-out shows, and how the reading went. The link's read functions return it
// (DriverLink::powerMeterReading ...) and show it on the read-outs; a run records its numbers and never
// reads them back from a caption.
//
//   const driverlink::MeterReading r = ctx_.link().powerMeterReading();
//   if (r.failed()) return;                       // the communication-error routine ended the run
//   if (r.forward.isShown()) point.forward = r.forward.shown;
#include <QString>

namespace tarvo::driverlink {

// Reading results besides a value (the float results of the read functions).
inline constexpr float NoValue = 0.0f;
inline constexpr float OverRange = -10000.0f;
inline constexpr float ReadFailed = -10001.0f;
inline constexpr float ReadRefused = -10002.0f;

// What one read-out (forward, reverse, monitor or field) shows after a reading.
struct Readout {
    enum class Kind {
        Untouched,  // the reading leaves the read-out as it was
        Number,     // a number in the read-out's format ("-12.3 dBm")
        Text,       // a text: a word ("LOW", "------", "-199 dBm"), a meter's reply as it came, a prefixed value
    };
    Kind kind = Kind::Untouched;
    double value = 0;  // the number read, in `unit` (a text's own number: "LOW" 0, "-199 dBm" -199)
    QString unit;      // "dBm", "V/m", "V", "A"
    QString format;    // the read-out's number format (Number): "##0.0"
    QString text;      // what the read-out shows
    QString boxText;   // what the table-making box beside it shows (mostly the same text)
    float shown = 0;   // the number as the read-out shows it: model::asShown(value, format) for a Number

    // "-12.3 dBm" of -12.34 with "##0.0" (a space between number and unit); shown -12.3f.
    static Readout number(double value, const QString& format, const QString& unit);
    // A text shown as it is; its number is the one at its front (model::numberShown), or `value` given.
    static Readout words(const QString& text, const QString& unit = {});
    static Readout words(const QString& text, double value, const QString& unit);

    bool isShown() const { return kind != Kind::Untouched; }
    bool isNumber() const { return kind == Kind::Number; }
};

struct MeterReading {
    enum class Result {
        Value,      // `value` holds the reading's number
        NoValue,    // nothing to take (no reply value, a unit the link does not know, not measuring)
        OverRange,  // the meter reports over range
        Refused,    // the meter's driver refused the reading (its status in `reply`); nothing told, the run goes on
        Failed,     // the communication-error routine ran: the run has ended
    };
    Result result = Result::NoValue;
    // The reading's number as the read function returned it: the conducted monitor (W, or the voltage of
    // a table making, or the current of a probe run), the forward dBm asked for, the field in V/m, the
    // radiated second meter's forward dBm.
    double value = 0;
    Readout forward, reverse, monitor;  // monitor: the conducted monitor, the field of a field meter
    QString reply;                      // the meter's reply, as MeterReplyText holds it (Refused: its status)
    QString meter;                      // the meter's name, as its instrument list gives it (else its driver)

    bool failed() const { return result == Result::Failed; }
    bool hasValue() const { return result == Result::Value; }
    // The float result of the read functions: the value, NoValue, OverRange, ReadRefused or ReadFailed.
    float legacy() const;
    // A reading that ended before a value: the float result it ended with (NoValue, ReadFailed ...).
    static MeterReading endedWith(float result);
};

// What the read-outs show now: the last Readout the link showed on each (a reading leaves the read-outs
// it does not reach as they were). A run that records what a read-out shows takes it here.
struct ShownReadouts {
    Readout forward, reverse, monitor;
};

}  // namespace tarvo::driverlink
