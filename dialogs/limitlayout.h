#pragma once
// The control tables of the limit editor (SetLimitsUI) and the closed-loop start-level dialog
// (SetCPMode), and their client sizes in twips.

#include "platform/forms/table.h"

namespace tarvo::setup {

inline constexpr double LimitEditorWidth = 9240;
inline constexpr double LimitEditorHeight = 5160;
inline constexpr double CPModeWidth = 2880;
inline constexpr double CPModeHeight = 2040;

ControlTable limitEditorTable();
ControlTable cpModeTable();

}  // namespace tarvo::setup
