#pragma once
// The end of a run, alike in the three runs: whatever ends it (the sweep finished, the operator's
// abort or exit, a refused step, a failure), RF and modulation go off first, confirmed by the
// generator, and only then may the end show a box, ask a question or write a table or a report. An
// operator reading a box, or a disk that is slow to write, never holds the field on.
//
//   void ConductedRun::CondEndRun() {
//       runcore::goesOn(runcore::fieldOffFirst(ctx_));  // before the table, the report and "Calibration Finished"
//       ...
#include "model/testsettings.h"
#include "runcore/runcontext.h"

namespace tarvo::runcore {

// RF off (the generator confirms it by its status) and modulation off, through the run's driver link.
// RunEnded when a command failed: the communication-error routine has told the operator and ended the
// run. An end under way goes on whatever it answers (goesOn: the end ends nothing twice); an end that
// would go on to the next row or a question stops there.
[[nodiscard]] driverlink::Outcome fieldOffFirst(RunContext& ctx);

// A table the calibration could not write (the operator was told by its path) is in use nowhere: the
// settings name no table ("None"), so the next test asks for its table instead of replaying the one
// named before, or an older file of the same name, without a word.
void forgetTableNotWritten(model::TestSettings& s);

}  // namespace tarvo::runcore
