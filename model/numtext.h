#pragma once
// Number texts and units: "." is the decimal point in every number the
// program writes or reads, whatever the locale.
#include <QString>
#include <array>
#include <optional>

namespace tarvo::model {

// Replaces the first "," of `text` by "." (in place) and returns the result.
QString FixDecimal(QString& text);
// The same on a copy.
QString fixedDecimal(QString text);

// The system's number format of a Single: shortest form, no leading blank,
// the decimal separator of the locale ("0,5" under a German locale).
QString CStrSystem(float value);

// Short number text (leading blank when not negative, up to 7 significant
// digits, no "0" before "."), cut (not rounded) after `decimals` decimals:
// 12.349 with 2 gives " 12.34".
QString FixDecimalSeparator(float value, qint16 decimals);
inline QString FormatNum(float value, qint16 decimals) { return FixDecimalSeparator(value, decimals); }

// A value as a read-out of that number format shows it, read back the way a number was read from a
// read-out: Format (a pattern of vb::Format, "##0.0"), then Val, in single precision. asShown(-4.25,
// "##0.0") is -4.3f, the number "-4.3 dBm" stands for. A run records this, not the value itself, where
// the number it records is the one the operator saw.
float asShown(double value, const QString& format);
// The number a read-out's text shows ("12.34 V/m" 12.34, "LOW" 0, "1,5 mA" 1.5), its unit taken off
// first: for the texts a format pattern does not make (a meter's reply shown as it came, the prefixed
// currents and voltages, the words of a read-out without a reading).
float numberShown(const QString& text, const QString& unit = {});

// " 12.34 mA", " 3.5 V": the prefix chosen by the value (n, u, m, none).
QString CondFormatCurrent(float amperes);
QString CondFormatVoltage(float volts);
// A value as those read-outs show it (the prefix the value chooses, two decimals cut), back in the
// value's own unit with the digits shown and no more: 10.092314 V shows " 10.09 V", 10.09; 0.098972595 A
// shows " 98.97 mA", 0.09897. A run records this where the figure it records is the one the read-out gave.
double prefixedAsShown(double value);
inline QString AutoFormatCurrent(float amperes) { return CondFormatCurrent(amperes); }
inline QString AutoFormatVoltage(float volts) { return CondFormatVoltage(volts); }

// A number as a file gives it ("." decimals whatever the locale, blanks around it ignored): none when the
// text is no number or the number is not finite.
std::optional<double> finiteNumber(const QString& text);

// Factor of the prefix letter just before the last character ("100mA" 0.001).
float UnitFactor(const QString& unitText);
// Factor of the first of "n", "p", "u", "m" found anywhere ("dBm" gives 0.001).
float UnitFactorIn(const QString& text);
// "200mA" -> 0.2, "0.5mA" -> 0.0005, "7A" -> 7.
float ParseUnitValue(const QString& rangeText);
// "u" below 0.001, "m" below 1, else empty.
QString UnitPrefixOf(float value);
// Full scale of the 1-2-3-5-7 series above the value (10 x decade at most).
float RangeValueOf(float value);
// Range label ("20u", "500m", "2"); the caller appends "A".
QString RangeLabelOf(float value);
// "hh:mm:ss" (hours may take more digits).
QString SecondsToHms(float seconds);
// Current text in mA: "2,5 mA" 2.5, "3 A" 3000, "3A" 0.
float AutoParseCurrent(const QString& text);
// The name without its last "." and what follows.
QString StripExtension(const QString& name);

// The five reading texts of a run step (0 frequency, 1 level, 2-4 readings).
std::array<QString, 5>& ReadingTexts();
// A reading equal to -999 shows as "-----".
constexpr float NoReading = -999.0f;
void FormatFreqLevelLine(float freqMHz, float levelDbm, float r1, float r2, float r3, const QString& u1,
                         const QString& u2, const QString& u3);

}  // namespace tarvo::model
