#pragma once
// The routines of the conducted run that its window calls as well: the scan-parameter panel and
// the multi-scan mode switch, the table name and table information, the start checks of the chosen
// instruments, the read-out frames, the step count, the default name of the table to make and the
// exit question. They work on the conducted window's controls by name and on the store, so the run
// and the window share one copy of each.
#include "model/instruments.h"
#include "model/leveltables.h"
#include "model/testmethod.h"
#include "platform/forms/form.h"

namespace tarvo::conducted {

// ---- the settings panel ------------------------------------------------------------------------------
// Refreshes the start, stop, step, dwell, level, tolerance, depth and CW boxes, the multi-scan header
// and the break lines from CondSettings; sets the dwell and levelling timers, keeps the power-meter
// attenuation within 0..40 dB and sets PmAttFactor from it while chkPMAtt is ticked. `scanRow` is the
// multi-scan row a run has loaded (the run's CondScanRow; 0 for none): the header counts it, and
// without one the start and stop boxes show the span of the rows. `runOn`: a run is on (its phase),
// which leaves the depth entries as they are.
void CondShowScanParameters(Form& w, int scanRow, bool runOn);
// Enables the single-scan fields while multi-scan is off; disables and clears them (showing the
// summary of the rows) while it is on; then the scan panel as above.
void CondApplyMultiscanMode(Form& w, int scanRow, bool runOn);
// The summary of the multi-scan rows in the set-up fields.
void CondShowSettings(Form& w);

// ---- the level table -------------------------------------------------------------------------------
// Cleans TableName, shows it on frTable(1), marks the table in use as none for "NONE" and reads the
// named table from its folder when its file exists.
void CondShowTableName(Form& w);
// Fills tbTableData(0..7) from the table's header, coloured where it differs from CondSettings;
// true when at least one compared value differs.
bool CondShowTableData(Form& w, const model::CondTable& table, const QString& name);
void CondDeleteFileIfAny(const QString& path);

// ---- start checks ------------------------------------------------------------------------------------
// The chosen generator's and power meter's driver, name and bus into the settings the run links.
void CondTakeGenerator(model::TestSettings& s, const model::Instrument& generator);
void CondTakePowerMeter(model::TestSettings& s, const model::Instrument& meter);
// False, after "Too many STEPs!", when the sweep needs more than the 1701 points of a table, counted
// in the step unit the sweep uses.
bool CondCheckStepCount();
// True when the test method has the instruments it needs; otherwise tells which one is missing and
// shows its grid.
bool CheckInstrumentsSelected(Form& w, model::TestMethod testMethod);
// Enables and colours the monitor, forward and reverse read-outs by the chosen power meter's channels.
void ArrangeMeasureFrames(Form& w, model::TestMethod testMethod);

// ---- table making and exit ---------------------------------------------------------------------------
// The default name ("tabc_" + level) and comment of the table to make.
void SetUpTable(Form& w);
// The conducted exit question; true keeps the window open. On OK a run still on is ended first (RF
// off), then the drivers are told "EXIT" and the launcher's buttons are restored.
bool CondConfirmExit(bool ask);

}  // namespace tarvo::conducted
