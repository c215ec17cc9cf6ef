/*
 * Turns simulated levels into the reply texts of a field probe or power meter. A reply form that
 * replaces the whole text is settled first; otherwise the level is held against the meter's range,
 * scaled to a unit where needed, and put into the meter's notation. The functions keep no state
 * between calls, so a reply depends only on the arguments.
 */
#include "testbench/benchmeter/replies.h"

#include <QStringList>

#include <cmath>

#include "testbench/benchmodel/benchmodel.h"

namespace tarvo::testbench {

namespace {

const QString OverRangeText = QStringLiteral("OVER RANGE");
const QString GarbageText = QStringLiteral("#?*@!");

// In the table below value is the factor from watts; in a result it is the scaled reading.
struct Scaled {
    double value;
    const char* unit;
};

// Watts in the unit a meter shows them in.
Scaled scaled(double watts, PowerUnit unit) {
    static const std::pair<PowerUnit, Scaled> fixed[] = {{PowerUnit::NanoWatt, {1e9, "nW"}},
                                                         {PowerUnit::MicroWatt, {1e6, "uW"}},
                                                         {PowerUnit::MilliWatt, {1e3, "mW"}},
                                                         {PowerUnit::Watt, {1, "W"}}};
    // Auto must become a real unit before the lookup, as it has no row: 0.0251 W is below 1 but
    // not below 1e-3, so it is shown in mW.
    if (unit == PowerUnit::Auto)
        unit = watts >= 1      ? PowerUnit::Watt
               : watts >= 1e-3 ? PowerUnit::MilliWatt
               : watts >= 1e-6 ? PowerUnit::MicroWatt
                               : PowerUnit::NanoWatt;
    for (const auto& [u, s] : fixed)
        if (u == unit) return {watts * s.value, s.unit};
    return {watts, "W"};
}

// Five significant digits, never an exponent.
QString fiveDigits(double v) {
    // Zero has no finite logarithm to convert to int, so it counts as magnitude 0.
    const int magnitude = v > 0 ? int(std::floor(std::log10(v))) : 0;
    // 25.1189 has magnitude 1 and gets 3 decimals, "25.119"; from 10000 up no decimals are left,
    // and whole digits are never cut.
    return QString::number(v, 'f', std::clamp(4 - magnitude, 0, 12));
}

// One number and its unit in the meter's form.
QString piece(double value, const QString& number, const QString& unit, ReplyForm form) {
    const QString blankUnit = unit.isEmpty() ? QString() : QLatin1Char(' ') + unit;
    switch (form) {
        case ReplyForm::Unitless: return number;
        case ReplyForm::NoBlank: return number + unit;
        case ReplyForm::Comma: return QString(number).replace(QLatin1Char('.'), QLatin1Char(',')) + blankUnit;
        // Formats the value itself, not the caller's digits: 25.1189 gives "2.5119E+01".
        case ReplyForm::Exponent: return QString::asprintf("%.4E", value) + blankUnit;
        default: return number + blankUnit;
    }
}

// The whole-reply forms, or nothing when the reply carries readings.
std::optional<QString> fixedReply(ReplyForm form) {
    if (form == ReplyForm::Dummy) return QStringLiteral("DUMMY");
    if (form == ReplyForm::OverRange) return OverRangeText;
    if (form == ReplyForm::Garbage) return GarbageText;
    return std::nullopt;
}

}  // namespace

QString fieldReply(std::optional<double> vpm, const MeterConfig& meter) {
    if (auto fixed = fixedReply(meter.form)) return *fixed;
    double v = vpm.value_or(0);
    if (v > meter.rangeHigh) return OverRangeText;
    if (v < meter.rangeLow) v = 0;
    return piece(v, QString::number(v, 'f', 2), QStringLiteral("V/m"), meter.form);
}

QString powerReply(const QList<std::optional<double>>& dbm, const MeterConfig& meter) {
    if (auto fixed = fixedReply(meter.form)) return *fixed;
    QStringList pieces;
    for (const std::optional<double>& level : dbm) {
        // The floor also stands in for a missing signal, so each channel keeps its place in the
        // joined reply.
        const double d = std::max(level.value_or(meter.rangeLow), meter.rangeLow);
        // Drops the pieces of the channels already formatted.
        if (d > meter.rangeHigh) return OverRangeText;
        if (meter.answersDbm()) {
            pieces << piece(d, QString::number(d, 'f', 2), QString(), meter.form);
        } else {
            // 14 dBm is about 0.025119 W, which Auto shows as "25.119 mW".
            const Scaled s = scaled(dbmToWatts(d), meter.unit);
            pieces << piece(s.value, fiveDigits(s.value), QString::fromLatin1(s.unit), meter.form);
        }
    }
    return pieces.join(QLatin1Char('|'));
}

QString capabilityReply(const MeterConfig& meter) {
    // Default number formatting keeps six significant digits: 6000 stays "6000", a million would
    // become "1e+06".
    auto pair = [](double a, double b) { return QString::number(a) + ',' + QString::number(b); };
    return meter.buses.join(QLatin1Char(',')) + ';' + pair(meter.freqLow, meter.freqHigh) + ';' +
           pair(meter.rangeLow, meter.rangeHigh);
}

QString statusOf(const MeterConfig& meter) {
    // Only the status "1" is replaced, so another status set in the bench file still shows in the
    // dummy form.
    if (meter.form == ReplyForm::Dummy && meter.status == QLatin1String("1")) return QStringLiteral("10");
    return meter.status;
}

}  // namespace tarvo::testbench
