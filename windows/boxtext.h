#pragma once
// Number texts of the main windows' boxes and labels: read after FixDecimal with "." as the decimal
// point, written with a mask and "." whatever the locale.
#include <QString>

namespace tarvo::windows {

// The leading number of a box's text after FixDecimal, as a Single; a text without one reads 0.
float readNumber(const QString& text);
// The same, telling whether the text starts with a number at all (blanks skipped).
float readNumber(const QString& text, bool* isNumber);
// A Single with a mask ("####0.000"), "." as decimal point.
QString masked(float value, const char* mask);
// The plain form of a Single: a leading blank when not negative, no "0" before the point (" 80").
QString plain(float value);

}  // namespace tarvo::windows
