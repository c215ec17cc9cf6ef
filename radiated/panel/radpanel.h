#pragma once
// The panel routines the radiated window and run share: the scan-parameter panel and the
// multi-scan mode switch, the dwell display and timer, the table name and table information, the
// calibration-position dots, the settings loaders with the window's side of them, and the exit
// question. They work on the radiated window's controls by name and on the store, so the run and the
// window share one copy of each.
#include "platform/forms/form.h"

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

#include "model/settingsload.h"

namespace tarvo::radiated {

// The text of a box or list, or the caption of any other control.
void showText(Form& w, const QString& name, const QString& text, int index = -1);
QString shownText(const Form& w, const QString& name, int index = -1);

// ---- the settings panel ------------------------------------------------------------------------------
// Refreshes the set-up boxes, the multi-scan header, the break lines, the step unit, the standard title
// (RunMsgTitle), the depth entry, the dwell display and timer and the window caption from RadSettings.
void RadShowScanParameters(Form& w);
// Shows the single-scan set-up frames and fields while multi-scan is off; hides and clears them (with
// the summary of the rows) while it is on.
void RadApplyMultiscanMode(Form& w);
// The summary of the multi-scan rows in the single-scan boxes.
void ShowSettings(Form& w);
// Its texts ("." as decimal point): lowest start and highest stop of the sweep rows ("###0.000"), the
// step, dwell, CW frequency and test level when the rows agree on them.
model::MultiScanSummary radSettingsSummary(const model::TestSettings& s);
// The dwell in tbDwell and its unit label: up to 3000 ms in ms, above in s ("###0.0").
void RadShowDwellTime(Form& w);
// The dwell timer: the dwell itself up to 60000 ms; above, 1000 ms ticks counted to the dwell.
void RadSetDwellTimer(Form& w);

// ---- the read-outs in the run's data log ---------------------------------------------------------------
// The data-log line of what the read-outs show, tab-separated and right-aligned to 20: the frequency,
// the level, forward and reverse (dBm or V/m), the field; each without its unit, "---" for a read-out
// without a reading.
QString readoutsLogLine(const Form& w);

// ---- settings files ------------------------------------------------------------------------------------
// Reads a settings file into RadSettings under the radiated checks, then shows the table name and
// applies the multi-scan mode; recomputes PmAttFactor. 0 when the file was read or the defaults were
// set; 1 when the file could not be taken (a file that is not one record long): nothing changed.
qint16 RadLoadTestSettings(Form& w, const QString& path);
// The radiated defaults; `useDefaultFile`: an existing default file is loaded (a missing one made),
// else the defaults are written to it. The default file becomes the settings file in use.
void RadLoadDefaultSettings(Form& w, bool useDefaultFile);

// ---- the level table -----------------------------------------------------------------------------------
// Cleans TableName, shows it on frTable(1), marks the table in use as none for "NONE" and reads the
// named table from its folder when its file exists.
void RadShowTableName(Form& w);
// Fills tbTableData(0..5) from the table's header, coloured where it differs from RadSettings; true
// when at least one compared value differs.
bool RadShowTableData(Form& w, const model::RadTable& table, const QString& text);

// ---- calibration-position dots -------------------------------------------------------------------------
// Lays out 4, 9 or 16 dots in frGrid, numbered as a spiral from the middle, all neutral; any other
// count changes nothing on the grid. The window keeps the numbering of its layout; the dots of a
// window never laid out are painted by none of the calls below.
void InitGridEUT(Form& w, int positions);
// Dots 0..n-1 neutral.
void ResetDot(Form& w, int positions);
// The dots numbered below `current` green, `current` light yellow.
void SetLoadedDot(Form& w, int current, int positions);
// `current` and `current` + 1 green, `current` + 2 light yellow.
void SetDoneDot(Form& w, int current, int positions);
// `current` green, `current` + 1 orange, `current` + 2 light yellow.
void SetDots(Form& w, int current, int positions);

// ---- exit ---------------------------------------------------------------------------------------------
// The radiated exit question (title RunMsgTitle); true keeps the window open. On OK a run still on ends
// first (RF off), the drivers are told "EXIT" and the launcher's buttons come back.
bool RadConfirmExit(bool ask);

}  // namespace tarvo::radiated
