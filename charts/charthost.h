#pragma once
// The controls a test window carries for its frequency chart, as rows of its control table, and
// the check that a window offers every name the chart code reaches.
//
// Everything of the chart itself sits inside the picture box `pctGraph`, which works in pixels: the
// two chart pictures `pctGrLin` and `pctGrLog` (the window shows one of them, as its options
// `optLin` and `optLog` choose) with their cursor, reference and break lines, cursor marks,
// markers and marker read-out boxes `tbMrkr`(0) (linear) and `tbMrkr`(1) (logarithmic); the
// frequency and level labels; the unit icons.
// The chart panel of each application (its "Charts" settings page: colour swatches, graph type,
// reference position and the level-axis frames, and the timer and pop-up menu of the chart) is
// chartPanelControlTable. The window's own rows add the read-outs, the table-making boxes, the
// start and stop boxes, the set-up pictures and its menus (chartControlNames lists all of them).
#include "model/testsettings.h"
#include "platform/forms/form.h"

#include <QSize>
#include <QStringList>

#include <vector>

namespace tarvo::charts {

// Pixel sizes of the marks placed on a chart picture.
inline constexpr QSize kCursorMarkPixels{9, 7};
inline constexpr QSize kMarkerPixels{14, 16};
// Size of one axis label in pixels.
inline constexpr QSize kAxisLabelPixels{40, 13};

// Rows of the chart controls: `pctGraph` at (left, top) with the given size in twips inside
// `parent` ("" = the window), everything else inside it.
std::vector<ControlSpec> chartControlTable(double left, double top, double width, double height,
                                           const QString& parent = {});

// Rows of an application's chart panel in `parent` ("" = the window, or a tab strip with `tab`):
// the frames frSettingsDisplay(i) with the colour swatches, optLin/optLog, cmdPos and the
// level-axis lists and boxes as the application has them, then TimerMarker and the pop-up menu
// mnuSaveImage with mnuSweepPopUp(0..3) and mnuSaveBmp.
std::vector<ControlSpec> chartPanelControlTable(model::App app, const QString& parent = {}, int tab = -1);

// Every control the chart routines reach, as "name" or "name(index)": the drawing routines, the
// replay and the event log (the first form), and with an application also its chart handlers.
QStringList chartControlNames();
QStringList chartControlNames(model::App app);
// Those of them the window lacks (or has as another kind of control); empty when it has all.
QStringList missingChartControls(const Form& window);
QStringList missingChartControls(const Form& window, model::App app);

}  // namespace tarvo::charts
