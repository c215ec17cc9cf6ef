#pragma once
// The radiated run's routines that the radiated window calls as well, on its controls by name and on
// the store: the scan-parameter panel and the multi-scan mode, the rows of a multi-scan run, the dwell
// display and timer, the status line, the settings files with their defaults, the table name and table
// information, and the exit question.
#include "model/radtable.h"
#include "model/settingsload.h"
#include "model/testsettings.h"

#include <QString>

namespace tarvo {
class Form;
}

namespace tarvo::radiated {

// ---- the scan-parameter panel ------------------------------------------------------------------
// Refreshes the set-up boxes, the multi-scan header, the break lines, the step unit, the standard's
// message title (RunMsgTitle) and the window caption from RadSettings; sets the dwell and levelling
// timers.
void RadShowScanParameters(Form& w);
// Shows or hides the single-scan set-up frames and enables or clears their boxes by the multi-scan
// switch; with multi-scan on the boxes show the summary of the rows.
void RadApplyMultiscanMode(Form& w);
// The summary of the multi-scan rows in the single-scan boxes.
void ShowSettings(Form& w);
// The summary's texts ("." as decimal point): lowest start and highest stop of the sweep rows, the
// step, dwell, CW frequency and test level when the rows agree on them.
model::MultiScanSummary radSettingsSummary(const model::TestSettings& s);
// Copies multi-scan row `row` into the single-scan fields (a CW row takes -1 for the sweep values);
// the level table's name only in a run that takes its levels from tables.
void LoadMultiscanRow(model::TestSettings& s, int row);

// The dwell in tbDwell with its unit in lbDwellU: ms up to 3000 ms, else s.
void RadShowDwellTime(Form& w);
// TimerDwell's interval and DwellTicks from the dwell (long dwells tick every second).
void RadSetDwellTimer(Form& w);
// Both status lines.
void SetStatus(Form& w, const QString& text);

// ---- settings files ----------------------------------------------------------------------------
// The records and files of the radiated application for the settings loaders.
model::SettingsContext radContext();
// Reads a settings file into RadSettings (a missing file sets the defaults; a file of another length
// or a failing check tells the operator), shows the table name and applies the multi-scan mode;
// recomputes the power-reading factor. 0, or 1 when the file was not taken.
qint16 RadLoadTestSettings(Form& w, const QString& path);
// The factory defaults; with `flag` -1 an existing default file is loaded (a missing one created),
// with 0 the defaults are written to it. The settings file in use becomes the default file.
void RadLoadDefaultSettings(Form& w, qint16 flag);
// The table named in the settings: frTable(1) shows it and its file is read when it exists.
void RadShowTableName(Form& w);
// The six table-information boxes tbTableData(0..5); true when the table differs from the settings.
bool RadShowTableData(Form& w, const model::RadTable& table, const QString& text);

// ---- exit --------------------------------------------------------------------------------------
// The radiated window's close question; true keeps the window open. With the launcher closing
// (ExitAccepted) it closes at once; on OK a run that is on ends first with RF off, then the drivers
// hear "EXIT" and the launcher's buttons come back.
bool RadConfirmExit(bool ask);

}  // namespace tarvo::radiated
