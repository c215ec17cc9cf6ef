#pragma once
// The conducted main window's controls: every control of the window, run panel and chart
// included, in creation order. The radiated window's layout starts from this table and edits it
// (replace, remove, insert, edit in place), so the names, captions and twips of both windows live
// in one place each.
#include "platform/forms/table.h"

namespace tarvo::windows {

// The design client area of the conducted window, in twips.
inline constexpr double kCondDesignWidth = 14070;
inline constexpr double kCondDesignHeight = 9690;

// The whole window.
ControlTable conductedWindowTable();

// Its groups, for a layout that takes some of them over as they stand.
ControlTable conductedMenus();
ControlTable conductedRegions();
ControlTable conductedSetupTableTab();    // SSTMain tab 0
ControlTable conductedMeasureTab();       // SSTMain tab 1: the run panel
ControlTable conductedSetupsTab();        // SSTConfig tab 0
ControlTable conductedComponentsTab();    // SSTConfig tab 1
ControlTable conductedSettingsTab();      // SSTConfig tab 2
ControlTable conductedDiagram();          // pctComponents
ControlTable conductedSetupTablePanel();  // pctSetupTable
ControlTable conductedTimers();

}  // namespace tarvo::windows
