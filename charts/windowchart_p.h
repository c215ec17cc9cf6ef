#pragma once
// Small helpers the chart handlers of the test windows share (not for use outside charts/).
#include "platform/forms/form.h"

#include <QString>

namespace tarvo::charts::detail {

// Text of a text box, a list's edit text or a caption; "" when the control is missing.
QString textOf(Form& w, const QString& name, int index = -1);
// Writes a text box's or a list's text, or a caption (a label's Change runs when it differs).
void setTextOf(Form& w, const QString& name, const QString& text, int index = -1);
void setVisibleOf(Form& w, const QString& name, bool on, int index = -1);
bool optionSet(Form& w, const QString& name, int index = -1);

// A number text as the windows write one: "36", "2.5", "-10".
QString numberText(float value);
// A value with a format pattern, "." as its decimal point whatever the locale.
QString formatted(float value, const QString& pattern);
// The leading number of a text after its first comma became a point (0 when there is none).
float readNumber(const QString& text);
// True when the text (first comma made a point) begins with a number.
bool beginsWithNumber(const QString& text);
// The text as a whole number (halves to even): false when it is empty, no number, or outside 16 bits.
bool readWholeNumber(const QString& text, qint16& value);

}  // namespace tarvo::charts::detail
