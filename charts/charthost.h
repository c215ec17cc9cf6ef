#pragma once
// The controls a test window carries for its frequency chart, as rows of its control table, and
// the check that a window offers every name the chart code reaches.
//
// Everything sits inside the picture box `pctGraph`, which works in pixels: the two chart
// pictures `pctGrLin` and `pctGrLog` (the window shows one of them, as its options `optLin` and
// `optLog` choose) with their cursor, reference and break lines, cursor marks, markers and marker
// read-out boxes `tbMrkr`(0) (linear) and `tbMrkr`(1) (logarithmic); the frequency and level
// labels; the unit icons; the run's progress read-out `lbProgress` and the timer `TimerProgress` that
// shows it again while a run's time runs (runcore/runprogress.h).
// The window's own rows add `optLin`, `optLog`, `pctSetupTable` and `pctComponents` (or take the
// chart panel of chartpanel.h, which has the options).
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
ControlTable chartControlTable(double left, double top, double width, double height, const QString& parent = {});

// Every control the chart routines reach, as "name" or "name(index)".
QStringList chartControlNames();
// Those of them the window lacks (or has as another kind of control); empty when it has all.
QStringList missingChartControls(const Form& window);

}  // namespace tarvo::charts
