#pragma once
// The five break-point rows of the radiated and conducted settings tab: the sort that keeps the real
// break points first in ascending order, the rows' texts, and the handlers of the two boxes of
// each row. The windows differ only in their settings record and the panel refreshed after a
// frequency was entered.
#include "model/testsettings.h"
#include "platform/forms/form.h"

#include <functional>

namespace tarvo::windows {

inline constexpr int kBreakRows = 5;
// An entry below this, or at least kBreakUnset, is empty; the sort gives empty entries kBreakEmpty.
inline constexpr float kBreakMin = 0.01f;
inline constexpr float kBreakUnset = 1e10f;
inline constexpr float kBreakEmpty = 1.1e10f;

// Bubble sort of elements 0..4 (equal frequencies keep their order, comments move with them).
void SortBreakPoints(model::TestSettings& s);
// The text of a break frequency: a leading blank, "." as decimal point, no "0" before it.
QString breakFrequencyText(float frequency);
// Sorts, then writes the five rows.
void ShowBreakPoints(Form& w, model::TestSettings& s);

// The rows' handlers: TxtStop(k) selects its text on focus; Enter or losing the focus stores the
// frequency (or comment), sorts and shows the rows; after a frequency `afterFrequency` runs.
void attachBreakPointRows(Form& w, std::function<model::TestSettings&()> settings,
                          std::function<void()> afterFrequency);

}  // namespace tarvo::windows
