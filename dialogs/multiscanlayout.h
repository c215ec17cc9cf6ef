#pragma once
// The control table of the multi-scan dialogs, from an application's profile.

#include "dialogs/multiscan.h"
#include "platform/forms/table.h"

namespace tarvo::setup {

// Design size of the dialogs, twips (the radiated dialog takes it again at load).
inline constexpr double MultiScanWidth = 11925;
inline constexpr double MultiScanHeight = 6375;

ControlTable multiScanTable(const MultiScanProfile& profile);

}  // namespace tarvo::setup
