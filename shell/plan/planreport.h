#pragma once
// One report of a test plan: "Reports/<plan title>.pdf", a cover (the EUT, the standard, the lab, the
// operator, the dates and the plan's steps), a summary table (step, run, verdict, NOGO points, the lowest
// threshold) and then each step's section as the run's own PDF has it; beside it "Reports/<plan
// title>.csv", the results of the whole plan with the step in the first columns. Both written whole.
// Each step's own report, results file and PDF stay as the run left them.
#include "model/testplan.h"

#include <QByteArray>
#include <QString>

namespace tarvo::shell {

// "Reports/<plan title>.pdf" (absolute).
QString planPdfPath(const model::TestPlan& plan);
// The summary's rows: step, run, verdict, NOGO points, lowest threshold.
QStringList planSummaryHeadings();
QList<QStringList> planSummaryRows(const model::TestPlan& plan, const model::PlanState& state);
// The whole plan's results: "Step" and "Step title", then every column the steps' results files have
// (by heading, in the order first met), one row per row of each step's file.
QByteArray planResultsCsv(const model::TestPlan& plan, const model::PlanState& state);
QByteArray planPdfBytes(const model::TestPlan& plan, const model::PlanState& state);
// Writes both; the PDF's path, or empty when it was not written (told on the standard error and, with
// `tell`, to the operator by the file's path).
QString writePlanReport(const model::TestPlan& plan, const model::PlanState& state, bool tell = false);

}  // namespace tarvo::shell
