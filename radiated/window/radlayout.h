#pragma once
// The radiated main window's controls, run and calibration panels, 16 position dots, chart and timers
// included, in creation order. Where the radiated window has the conducted window's group, the group
// is the conducted one with the radiated edits (replace, remove, insert, edit in place); the Setups
// and Others frames and the set-up drawing are the radiated window's own.
#include "platform/forms/table.h"

namespace tarvo::radiated {

// The design client area of the radiated window, in twips.
inline constexpr double kRadDesignWidth = 14070;
inline constexpr double kRadDesignHeight = 10650;

// The whole window.
ControlTable aerixWindowTable();

// Its groups.
ControlTable radiatedMenus();
ControlTable radiatedRegions();
ControlTable radiatedDiagram();          // pctComponents
ControlTable radiatedSetupTablePanel();  // pctSetupTable
ControlTable radiatedSetupTableTab();    // SSTMain tab 0: table editor and calibration panel
ControlTable radiatedMeasureTab();       // SSTMain tab 1: the run panel
ControlTable radiatedSetupsTab();        // SSTConfig tab 0: standards and calibration positions
ControlTable radiatedComponentsTab();    // SSTConfig tab 1
ControlTable radiatedSettingsTab();      // SSTConfig tab 2
ControlTable radiatedTimers();

}  // namespace tarvo::radiated
