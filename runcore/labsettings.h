#pragma once
// The lab's settings while a calibration runs (model/labsettings.h), one rule for the three calibrations.
// A calibration's start holds the lab's settings before it changes any for its sweep (the table it is to
// make, no modulation, no CW, no multi-scan); the settings files written meanwhile keep the lab's; the
// table it makes is the lab's once it is written (the default settings file then written anew); and
// whatever ends it (its end, Abort Cal, a fault, the window or the program closed) gives the rest back.
// A program killed mid-calibration starts again on the default settings file: the lab's settings, naming
// the table it made once that was written and never a table not made.
//
//   runcore::holdLabSettings(ctx_);             // the calibration's start, before it changes the settings
//   runcore::labTableIs(ctx_, name);            // its table written
//   runcore::giveLabSettingsBack(ctx_);         // in the run's end
//
// An aborted calibration's table (its "_Aborted" name, the operator's say): askForAbortedTable below.
//
// Where the table is made after the run's end, or after an RF off whose fault ends the run first:
//
//   runcore::keepTableForItsMaking(ctx_);       // the table being made stays named through the run's end
//   ... the run's end, the table ...
//   runcore::endTableMaking(ctx_);              // the rest given back
#include "runcore/runcontext.h"

#include <QString>

namespace tarvo::runcore {

// The calibration's start: the lab's settings held as they are now.
void holdLabSettings(RunContext& ctx);
// The table the calibration made is the lab's (`name`; "None": no table in use, as for a table that could
// not be written): the settings name it, and the default settings file written now keeps it.
void labTableIs(RunContext& ctx, const QString& name);
// The calibration's table is made after its run may have ended: the run's end gives back the modulation,
// CW and multi-scan, and the table being made stays named until endTableMaking.
void keepTableForItsMaking(RunContext& ctx);
// Whatever ended the calibration: the settings are the lab's again, with the table it made when it made
// one. Nothing when no calibration held them (a test's end); true when it gave them back.
bool giveLabSettingsBack(RunContext& ctx);
// The calibration's table making is over, whatever became of its table: the rest of the lab's settings back.
void endTableMaking(RunContext& ctx);

// ---- an aborted calibration's table, one rule for the three ----------------------------------------------------
// An aborted calibration's partial table (the points it measured) is kept under its "_Aborted" name
// (model::abortedTableName: "CAL4_Aborted"), never over the table it was making nor the lab's, and becomes the
// lab's table (START's) only when the operator says so: asked once RF is off, when the calibration measured a
// point, "Make a table anyway?" (OK and Cancel, "ABORT Calibrate"), the question naming the table's file and
// saying what each answer does. OK: the table made under that name, and the lab's from then on; Cancel: none
// made, the lab's table stays the one named before. An end nobody is asked
// about (the window or the program closed mid-calibration) keeps the points measured in that table where its
// run makes one (the conducted and automotive), and the lab's table stays the one named before.
//
//   const runcore::AbortedTable wanted = runcore::askForAbortedTable(ctx_, measuredAny);  // Abort Cal answered OK
//   const QString name = runcore::abortedTableName(ctx_);
//   if (wanted != runcore::AbortedTable::None && writeTable(name)) runcore::abortedTableWritten(ctx_, name, wanted);
enum class AbortedTable {
    None,      // no table: the operator answered Cancel, or nothing was measured
    Kept,      // kept under its "_Aborted" name, not the lab's (nobody was asked)
    LabTable,  // kept under its "_Aborted" name and the lab's table: the operator said so
};
// The operator's answer to "Make a table anyway?", asked when the calibration measured a point.
AbortedTable askForAbortedTable(const RunContext& ctx, bool measuredAny);
// Its text: "Make a table anyway?", then what OK does (the points measured kept as the table `tableFile`, which
// the next test takes as its table) and what Cancel does (no table, the table in use as it was).
QString makeTableAnywayQuestion(const QString& tableFile);
// The table of an end nobody is asked about: Kept when the calibration measured a point.
AbortedTable abortedTableUnasked(bool measuredAny);
// The name an aborted calibration's table is kept under: the settings' table name (NULs and outer blanks
// taken away) and "_Aborted".
QString abortedTableName(const RunContext& ctx);
// The file that name is written to: in the settings' table folder, with the application's table extension.
QString abortedTableFile(const RunContext& ctx);
// The aborted calibration's table was written under `name`: the lab's when the operator said so (labTableIs), else the
// lab's table stays the one named before.
void abortedTableWritten(RunContext& ctx, const QString& name, AbortedTable wanted);

}  // namespace tarvo::runcore
