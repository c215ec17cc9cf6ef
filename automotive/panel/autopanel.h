#pragma once
// Procedures the automotive window shares with the automotive run: the settings loaders with their
// follow-up on the window, the scan-parameter panel, the multi-scan mode, the table name and the
// table-information boxes, the instrument check of a test method, the break-point list, the monitor
// read-out and the exit question. They work on the automotive window's controls by name and on the
// store's automotive records.

#include "model/leveltables.h"
#include "model/testmethod.h"
#include "model/testsettings.h"
#include "platform/forms/form.h"

#include <QString>

namespace tarvo::automotive {

// ---- settings files ---------------------------------------------------------------------------------

// The automotive defaults in AutoSettings and AutoDisplay; "\Var\AutoDefault.TSA" is read when it
// exists and `loadWhenPresent` is set, else the defaults are written to it. The settings file in use
// becomes that file; the scan-parameter panel is refreshed (`runOn`: a run is on, as AutoShowScanParameters).
void AutoLoadDefaultSettings(Form& window, bool loadWhenPresent, bool runOn);
// Reads a settings file into AutoSettings (a damaged one is reported and replaced by the defaults),
// then shows its multi-scan flag in optMultiscan and applies the multi-scan mode.
void AutoLoadTestSettings(Form& window, const QString& path, bool runOn);

// ---- entries ---------------------------------------------------------------------------------------

// The leading number of an entry after its first comma became a point; false when the text does not
// begin with one (blanks before it and a sign allowed).
bool entryNumber(const QString& text, double* value);

// ---- the scan-parameter panel ----------------------------------------------------------------------

// Refreshes the settings panel from AutoSettings: frequencies, multi-scan header, CW, depth, break
// lines, step unit, dwell (and the dwell timer's period), level and tolerance, modulation, attenuator
// factor; sets AutoStandardTitle from the standard. While no run is on (`runOn`, the run's phase) the
// depth entry follows the modulation.
void AutoShowScanParameters(Form& window, bool runOn);
// The lowest start and highest stop over the multi-scan rows in use (false when row 0 is unset).
bool AutoMultiScanSpan(const model::TestSettings& s, float& minStart, float& maxStop);
// The single-scan entries enabled or disabled for the multi-scan flag, then the panel refreshed.
void AutoApplyMultiscanMode(Form& window, bool runOn);
// The summary of the multi-scan rows in the set-up entries.
void AutoShowSettings(Form& window);

// ---- the level table -------------------------------------------------------------------------------

// The table name of the settings ("None" when empty) as the caption of the table frame; the named
// table is read into AutoTableData when its file exists ("NONE" marks no table in use).
void AutoShowTableName(Form& window);
// Fills the table-information boxes from `table`, red where it differs from the settings (blue where
// its range is wider); true when anything differs.
bool AutoShowTableData(Form& window, model::AutoTable& table, const QString& name);
// The text AutoShowTableData shows for each box (index of tbTableData) and its colour (-1: unchanged).
struct TableInfoBox {
    int box;
    QString text;
    qint64 color;
};
std::vector<TableInfoBox> tableInfoBoxes(model::AutoTable& table, const model::TestSettings& s, int striplineMode,
                                         const QString& name, int* differences);

// True when the sweep of the settings in percent steps fits the table's 1701 points; otherwise "Too many
// STEPs!" is told and false returned.
bool AutoCheckStepCount();

// "tab_" name proposed for a table made with the settings: the test level under ISO 11452-5, the
// limit name under ISO 11452-4 (trimmed).
QString proposedTableName(model::TestSettings& s, int standardOption);

// ---- instruments, break points, read-outs ---------------------------------------------------------------

// Checks that the instruments a test method needs are chosen; the first one missing is reported and
// its grid brought to the front. False when one is missing.
bool CheckInstrumentsSelected(Form& window, model::TestMethod testMethod);
// Sorts the break points and fills the break-point list: five rows "Stop n", "---" where unset (the
// shared break-point rows over AutoSettings).
void ShowBreakPoints(Form& window);
// The monitor read-out enabled when a power meter is chosen and the method reads a monitor channel
// (3, 4 or 6), greyed otherwise.
void UpdateMonitorReadout(Form& window, model::TestMethod testMethod);

// ---- exit --------------------------------------------------------------------------------------------

// "ISO 11452_4" or "ISO 11452_5" by the standard option.
QString standardTitle(int standardOption);
// The exit question of the automotive window (true keeps it open): with ExitAccepted no question and
// nothing else; otherwise, asked or not, OK ends a running run with RF off, tells the automotive drivers
// "EXIT" and gives the launcher its buttons back.
bool AutoConfirmExit(bool ask);
// The question's text: "Are You Sure you ", a carriage return alone, "  want to EXIT  ?".
QString exitQuestionText();

}  // namespace tarvo::automotive
