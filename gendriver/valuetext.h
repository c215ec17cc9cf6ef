#pragma once
// Number texts of the generator driver: reading item texts and writing command arguments,
// always with "." as the decimal point, whatever the locale.
#include <QString>

#include <optional>

namespace tarvo::gendriver {

// The first "," becomes ".".
QString commaToPoint(const QString& text);
// The text without NUL characters.
QString stripNul(const QString& text);
// The leading number of a text (leading blanks skipped, blanks between digits ignored,
// sign, digits, one ".", optional exponent); anything else reads as 0.
double readNumber(const QString& text);
// The value of a text that is a decimal number and nothing else (blanks and tabs around it allowed:
// "-10.0", ".5", "1e1"); nothing for an empty text, words ("abc", "NaN") or trailing text.
std::optional<double> numberOnly(const QString& text);
// Rounded to a whole number, halves to the even neighbour, clamped to 16 bits.
int roundHalfEven16(double value);
// Up to seven significant digits, trailing zeros dropped: 80 -> "80", 0.15 -> "0.15".
QString singleText(float value);
// Pattern "##.0 dBm": -10 -> "-10.0 dBm", -0.5 -> "-.5 dBm", 0 -> ".0 dBm".
QString levelText(float value);

}  // namespace tarvo::gendriver
