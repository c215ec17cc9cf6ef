#pragma once
// The end of a run, alike in the three runs: whatever ends it (the sweep finished, the operator's
// abort or exit, a refused step, a failure), RF and modulation go off first, confirmed by the
// generator, and only then may the end show a box, ask a question or write a table or a report. An
// operator reading a box, or a disk that is slow to write, never holds the field on.
//
//   void ConductedRun::CondEndRun() {
//       const runcore::TestEnd how = runcore::takeTestEnd(ctx_);  // before anything of the end
//       runcore::goesOn(runcore::fieldOffFirst(ctx_));  // before the table, the report and "Calibration Finished"
//       runcore::takeBackReportOfTestNeverOn(ctx_);
//       ...
//       if (how.kind != runcore::TestEndKind::Finished) runcore::closeTestReport(ctx_, how);
//
// Every end of a test closes its report the same way (closeTestReport): the end block, with one line
// more when the test did not run to its end ("Test aborted by the operator at 123.456 MHz", "Test
// stopped by a fault at 123.456 MHz: Level out of RANGE"), the end event in its results and the results
// file with every point recorded. A test that finished closes it where its end asks its questions; an
// abort or a fault closes it in the run's end.
#include "model/testsettings.h"
#include "runcore/runcontext.h"

#include <QDateTime>
#include <QString>

namespace tarvo::runcore {

// RF off (the generator confirms it by its status) and modulation off, through the run's driver link;
// the run's time stops with the RF off (endRunTime). RunEnded when a command failed: the
// communication-error routine has told the operator and ended the run. An end under way goes on whatever
// it answers (goesOn: the end ends nothing twice); an end that would go on to the next row or a question
// stops there (a run that goes on to its next row takes its time up again: runTimeGoesOn).
[[nodiscard]] driverlink::Outcome fieldOffFirst(RunContext& ctx);
// The end of a multi-scan row that another row follows: RF and modulation off, confirmed (fieldOffFirst),
// before anything of the next row's start (its checks, and any box they show: rowchecks.h), then the run's
// time goes on (runTimeGoesOn). The next row's first point comes on as the first row's did
// (firstdwell.h setUpFirstPoint). RunEnded when a command failed (the run has ended).
//   if (runcore::ended(runcore::endRowFieldOff(ctx_))) return;
[[nodiscard]] driverlink::Outcome endRowFieldOff(RunContext& ctx);

// ---- the run's time ------------------------------------------------------------------------------------

// The run's time stops: at each end of a run where its RF goes off (fieldOffFirst), before any box,
// question, table or report of its end; a pause's event log still open is closed first, nothing written, so
// no note is saved after the moment the run's end states. The elapsed time its report's end line states (the store's
// TestStartTime, shell::endTestTime), its progress's and its results' end are this one moment; a call
// after the first changes nothing (model::runTimes) but leaves the elapsed seconds in TestStartTime, as the
// runs' ends do where they end.
void endRunTime(RunContext& ctx);
// The run's time runs on from its beginning: a second sweep after the first's end, the next multi-scan row
// after the RF off of the row before.
void runTimeGoesOn(RunContext& ctx);
// The time the run ended, in the wall clock's time: what a calibration's report and table are named by.
// A run whose end has not stopped its time yet (a table made before the window is given back) ends it now.
QDateTime runEndTime(RunContext& ctx);

// A table the calibration could not write (the operator was told by its path) is in use nowhere: the
// settings name no table ("None"), the lab's settings and the default settings file too (labsettings.h),
// so the next test asks for its table instead of replaying the one named before, or an older file of the
// same name, without a word.
void forgetTableNotWritten(RunContext& ctx);

// ---- how a test ended -----------------------------------------------------------------------------------

// The operator ends the run: Abort answered OK, the window or the program closed mid-run; or the unattended
// plan ends it so (driverlink::DriverLink::endRunUnattended), with its why.
void noteOperatorAbort(RunContext& ctx);
// A fault ends the run: a box the operator answered Abort or Cancel, a level the table does not have;
// `boxText` is what the box said. Noted while a multi-scan row's checks are under way (rowchecks.h), it is
// the row's refusal at its start and says so ("Multi-scan row 2 (...) refused at its start: why").
void noteFaultEnd(RunContext& ctx, const QString& boxText);
// How the run that is ending now ended: as noted, else stopped by the failure the driver link is ending
// it for (the communication-error routine, the power limit: their box's text), else finished; at the
// frequency the generator was last sent (in a pause for a NOGO: where the EUT failed). Taken once, at the
// start of the end (the note is cleared).
TestEnd takeTestEnd(RunContext& ctx);

// The line the report adds for a test that did not run to its end, saying who ended it ("Test aborted by
// the operator at ...", "Test stopped by a fault at ...: why", "Test ended by the unattended plan at ...:
// why"); empty for one that finished.
QString testEndLine(const TestEnd& end);
// A box's text on one line: its lines trimmed, joined by a blank after a full stop or a colon, by "; "
// otherwise.
QString oneLine(const QString& text);

// ---- the test's report ----------------------------------------------------------------------------------

// A test that never switched RF on leaves no report (its header is taken back, shell/infodialog.h), and
// its end writes nothing to it.
void takeBackReportOfTestNeverOn(RunContext& ctx);
// Whether the test's report still waits for its end lines.
bool testReportOpen(const RunContext& ctx);
// The end of the test's report, once, after RF off (a pause's event log still open closed first, nothing
// written): the end block with the line of testEndLine, the end event of the results ("End", at the
// frequency and level the generator was last sent), the progress finished (or stopped short of its total)
// and the results file beside the report with every point recorded. A report that could not be written
// (told once when it failed) takes nothing more and gets no results file. The end of a calibration that did
// not run to its end closes its results here when no report of its table did (closeCalibrationResults).
void closeTestReport(RunContext& ctx, const TestEnd& end);

}  // namespace tarvo::runcore
