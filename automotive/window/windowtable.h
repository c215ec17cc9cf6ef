#pragma once
// The control table of the automotive main window: every control the window, its chart and the
// automotive run reach by name, in creation order.

#include "platform/forms/table.h"

namespace tarvo::automotive {

ControlTable vurizorControlTable();

// Parts of the table, in the order the whole table adds them.
ControlTable menuRows();
ControlTable componentsDrawingRows();  // pctComponents with frComponents and the drawing, pctSetupTable
ControlTable configTabRows();          // SSTConfig: set-ups, components and grids, settings
ControlTable mainTabRows();            // SSTMain: the set-up table and the run panel
ControlTable timerRows();

}  // namespace tarvo::automotive
