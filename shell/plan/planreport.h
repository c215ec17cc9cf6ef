#pragma once
// One report of a test plan: "Reports/<plan title>.pdf", a cover (the lab's items of the report, the EUT,
// the standard, the lab, the operator, the dates and the plan's steps), a summary table (step, run,
// verdict, NOGO points, the lowest threshold, the retries) and then each step's section as the run's own
// PDF has it, the statement and signatures last; beside it "Reports/<plan title>.csv", the results of the
// whole plan with the step in the first columns. Both written whole. Each step's own report, results
// file, facts and PDF stay as the run left them.
#include "model/filestowrite.h"
#include "model/testplan.h"
#include "shell/issue.h"
#include "shell/testreport.h"

#include <QByteArray>
#include <QString>

namespace tarvo::shell {

// "Reports/<plan title>.pdf" (absolute).
QString planPdfPath(const model::TestPlan& plan);
// The summary's rows: step, run, verdict (a failed step's with what ended it: a fault, a file of its run not
// written), NOGO points, lowest threshold.
QStringList planSummaryHeadings();
QList<QStringList> planSummaryRows(const model::TestPlan& plan, const model::PlanState& state);
// The whole plan's results: "Step", "Step title" and "Step verdict" (as the summary states it, a failed step
// without what ended it), then every column the steps' results files have (by heading, in the order first
// met), one row per row of each step's file.
QByteArray planResultsCsv(const model::TestPlan& plan, const model::PlanState& state);
// The plan's report, one report whatever its steps: its number on every page's foot with "Page x of y",
// the lab's items on its cover, each step's run as a section (which gives no number of its own and
// writes nothing beside the step's report), the statement of the whole plan and one "End of report".
QByteArray planPdfBytes(const model::TestPlan& plan, const model::PlanState& state, const LabReport& lab);
// The lab's items of the plan's report: the facts beside "Reports/<plan title>.txt" written from the plan
// and its steps' facts, its number given once (model/reportnumber.h) and kept there for each time the
// report is made again; a new run of the plan starts its report anew (startPlanReportAnew), so the next
// report takes a new number, or amends the issued one.
LabReport planLabReport(const model::TestPlan& plan, const model::PlanState& state);
void startPlanReportAnew(const model::TestPlan& plan);
// The plan's report as Issue freezes it: its own number (its facts beside "Reports/<plan title>.txt"), the
// PDF made as planPdfBytes makes it, named as "Reports/<plan title>.pdf".
ReportToIssue planReportToIssue(const model::TestPlan& plan, const model::PlanState& state);
// Writes both; the PDF's path, or empty when it was not written (told on the standard error and, with
// `tell`, to the operator by the file's path).
QString writePlanReport(const model::TestPlan& plan, const model::PlanState& state, bool tell = false);

// The files a plan's run from step `first` (0-based) will write: the plan's state beside it, each step's
// report, results and facts by the step's title, then its own report, results and facts, each named by
// its step ("step 2 (\"front\"): its report") or by the plan ("the plan \"X\": its state"). The plan's run
// holds them all while it runs (model::FilesHeld).
std::vector<model::FileToWrite> planFilesOf(const model::TestPlan& plan, const QString& planPath, int first);
// The first of them that cannot be written now (a full or read-only folder, a symbolic link on the way,
// another program's run holding it), told by its step or by the plan; none when each can. A plan is looked
// at whole before anything of it runs, as a run's start looks at its files (model/filestowrite.h).
std::optional<QString> planFilesProblem(const model::TestPlan& plan, const QString& planPath, int first);

}  // namespace tarvo::shell
