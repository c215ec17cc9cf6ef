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

}  // namespace tarvo::runcore
