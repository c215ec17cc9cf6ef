#pragma once
// The chart panel of each test window (its "Charts" settings page: colour swatches, graph type,
// reference position and the level-axis frames, and the chart's timer and pop-up menu) as rows of
// its control table, and the check that a window offers every control its chart handlers reach.
#include "model/app.h"
#include "platform/forms/form.h"

#include <QStringList>

namespace tarvo::charts {

// Rows of an application's chart panel in `parent` ("" = the window, or a tab strip with `tab`):
// the frames frSettingsDisplay(i) with the colour swatches, optLin/optLog, cmdPos and the
// level-axis lists and boxes as the application has them (the radiated unit options optdBm in
// their frame frSettingsMeasure(4) too), then TimerMarker and the pop-up menu mnuSaveImage with
// mnuSweepPopUp(0..3) and mnuSaveBmp.
ControlTable chartPanelControlTable(model::App app, const QString& parent = {}, int tab = -1);

// Every control the chart drawing and the application's chart handlers reach, as "name" or
// "name(index)": chartControlNames() and the panel, the read-outs, the table-making boxes, the
// start and stop boxes and the menus the window's own rows add.
QStringList chartControlNames(model::App app);
// Those of them the window lacks (or has as another kind of control); empty when it has all.
QStringList missingChartControls(const Form& window, model::App app);

}  // namespace tarvo::charts
