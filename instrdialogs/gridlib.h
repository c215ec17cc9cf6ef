#pragma once
// The instrument grids of the three main windows and their power read-out frames: one copy for the
// radiated, conducted and automotive windows, working on the calling window through controls looked up
// by name (gridControls lists them; each window's test runs checkGridControls on its table).
//
//   initComponentsGrid:  FillGeneratorGrid(w); FillPowerMeterGrid(w, mode); FillFieldMeterGrid(w);
//   initDevCPGrid:       FillDeviceGrid(w, 3); FillDeviceGrid(w, 4);
//
// A filler rebuilds its grid whole from the instrument collection (header row 0, one row per
// instrument in list order, column 1 the instrument's name, column 0 left empty for the window's own
// "V" mark). Column widths follow the longest name, bus type and factor-file name shown since the
// program started, also in another window (the width memory of the store; resetStore clears it).

#include <QString>
#include <QStringList>

#include <vector>

#include "charts/readoutframes.h"
#include "model/app.h"
#include "model/displaysetting.h"
#include "platform/forms/form.h"

namespace tarvo::instrdialogs {

// GridComps(0) from Generators.
void FillGeneratorGrid(Form& window);
// GridComps(1) from PowerMeters: mode 0 (radiated) only meters whose driver name lacks "TER", 1
// (conducted) every meter, 2 (automotive) only those with "TER" or "DUAL" (without regard to case);
// any other mode shows none.
void FillPowerMeterGrid(Form& window, int mode);
// GridComps(2) from FieldMeters.
void FillFieldMeterGrid(Form& window);
// GridComps(3) from Devices (kind 3) or GridComps(4) from CurrentProbes (kind 4).
void FillDeviceGrid(Form& window, int kind);

// "Monitor" 0, "Forward" 1, "Reverse" 2, any other text -1 (exact case).
qint16 PowerMeterRoleIndex(const QString& role);

// The three read-out frames: enabled, the dot takes the colour of trace style 1 (forward), 2
// (reverse) or 3 (monitor) of `display`; greyed, the dot turns light grey and the reading "-----". The
// monitor dot shows its colour only while TestMethod is not 0 (enabled with TestMethod 0: the
// controls enabled, the dot grey, the reading "-----"). Their one home is the chart module (the trace
// replay below this library switches them too).
using charts::ShowForwardFrame;
using charts::ShowMonitorFrame;
using charts::ShowReverseFrame;

// Light grey of a greyed read-out's dot.
inline constexpr qint64 GreyDotColor = charts::kUnusedDotColor;
// Header text colour of the instrument grids (dark blue).
inline constexpr qint64 GridHeaderColor = 65536 * 128;

// One control the grid and frame operations address in a main window.
struct GridControl {
    QString name;
    int index = -1;  // -1: a single control
    forms::ControlKind kind;
};

// The controls an application's main window must carry for the fillers its initComponentsGrid and
// initDevCPGrid call and for the read-out frames.
const std::vector<GridControl>& gridControls(model::App app);

// One text per control of that list the window lacks or holds with another kind; empty when all are
// there.
QStringList checkGridControls(const Form& window, model::App app);

}  // namespace tarvo::instrdialogs
