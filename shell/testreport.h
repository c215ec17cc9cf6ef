#pragma once
// What the PDF report states beyond the run so that a lab can sign it as a test report: who the lab is
// (its profile, model/labprofile.h), the report's unique number, the test's own facts (the customer, the
// item, its receipt, the method's edition, the deviations; model/testfacts.h), the dates of receipt,
// test and issue, the statement that the results relate only to the item tested, the statement of
// conformity from the EUT's verdicts with the lab's decision rule, the measurement uncertainty of the budget
// of the standard and method the run followed (model/uncertainty.h) and the signature block of the people
// who may authorise it.
//
//   shell::LabReport lab = shell::labReportOf(reportPath, app, false);   // gives the number, once
//   for (const shell::ReportBlock& b : shell::leadingBlocks(lab)) ...
#include "model/app.h"
#include "model/labprofile.h"
#include "model/results.h"
#include "model/testfacts.h"
#include "model/uncertainty.h"
#include "shell/pdfpages.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tarvo::shell {

// One step of a report made of several runs' reports (a test plan's steps): its number (from 1), its facts and
// the level tables its report's text names (model::tablesNamedInReport).
struct StepFacts {
    int step = 0;
    model::TestFacts facts;
    QStringList tablesNamed;
};

struct LabReport {
    model::LabProfile lab;
    QImage logo;  // null: none
    model::TestFacts facts;
    // The level tables the run's report text names (model::tablesNamedInReport): stated where its facts
    // record nothing of its levelling.
    QStringList tablesNamed;
    // A test plan's report: each step's facts, in the steps' order. Its first page states the method and the
    // calibration of each step ("step 2: ..."), or once where every step's is the same; none: the report's own.
    std::vector<StepFacts> steps;
    QString reportNumber;  // empty: none could be given (`problems` says why)
    QString issueDate;     // yyyy-MM-dd: the day it was issued (a draft has none)
    bool calibration = false;
    bool issued = false;  // made by Issue: the issued report; else a draft
    model::App app = model::App::Radiated;
    // The standard and method the run followed (its facts' Method); none: one the program keeps no budget for.
    std::optional<model::BudgetMethod> budgetMethod;
    std::optional<model::UncertaintyBudget> budget;  // none: no budget file (or one refused)
    // Why the method's budget file states no uncertainty: refused (its file, line and why) or holding no
    // contribution; empty when it is taken or there is none.
    QString budgetProblem;
    // What the operator is told with the saved PDF: a profile, facts, counter or budget file refused.
    QStringList problems;
};

// A block of the report: its heading, its lines and a table of two columns or more (none: the lines).
struct ReportBlock {
    QString heading;
    QStringList lines;
    pdf::Table table;
};

// The lab and the report's items at the head of the first page: the report's number (and the report
// it amends), the lab, the customer, the method, the item, the dates, the conditions and deviations,
// the calibration the test used, the statement that the results relate only to the item tested.
// `runDeviations`: the run's own deviations from the method (model::runDeviations), stated after
// those typed. `endedShort`: how a test or calibration that did not run to its end ended and what it did
// not test or calibrate (model::TestEnding::text), stated as "How the test ended" ("How the calibration
// ended"); empty for one that ran to its end.
std::vector<ReportBlock> leadingBlocks(const LabReport& r, const QStringList& runDeviations = {},
                                       const QString& endedShort = {});
// After the run's tables: the statement of conformity with its decision rule (a test), the measurement
// uncertainty with its budget, the signature block, and "End of report". `noStatementWhy`: the points are
// not all known (a plan's step not done or not read), the statement says so in place of a verdict.
std::vector<ReportBlock> closingBlocks(const LabReport& r, const model::RunResults* results,
                                       const QString& noStatementWhy = {});
// closingBlocks in two: what a run states (its statement of conformity, the uncertainty of its method), and
// what closes the report (the signature block, "End of report").
std::vector<ReportBlock> runClosingBlocks(const LabReport& r, const model::RunResults* results,
                                          const QString& noStatementWhy = {});
std::vector<ReportBlock> signatureBlocks(const LabReport& r);

// The method a report states: the standard's edition typed and the standard its settings name ("IEC 61000-4-3:2020
// (settings: IEC 61000-4-3)"); "not stated" when neither is.
QString methodStated(const model::TestFacts& f);

// "PASS: ...", "FAIL: ...", "No statement of conformity: ..." from the EUT's verdicts at the points; no
// statement for a test that did not run to its end (model::noConformityWhy).
QString conformityStatement(const LabReport& r, const model::RunResults* results);

// The budget's table: each contribution with its value, distribution, divisor, sensitivity and standard
// uncertainty; and its result lines ("Combined standard uncertainty: 0.93 dB", "Expanded uncertainty
// (k = 2): 1.86 dB").
pdf::Table budgetTable(const model::UncertaintyBudget& b);
QStringList budgetResultLines(const model::UncertaintyBudget& b);

// Gathers it for the report at `reportPath` on the window's thread: the profile, the facts beside the
// report, the budget of the standard and method the facts name; gives the report its number when it has
// none (an issued report made again becomes a new report that amends it) and writes the facts back whole.
// `app`: the application when the facts name none (a calibration's report); `method`: the standard and
// method when they name none (the last run's), else the window's of that application (windowBudgetMethod).
LabReport labReportOf(const QString& reportPath, model::App app, bool calibration,
                      std::optional<model::BudgetMethod> method = std::nullopt);
// The lab's items of one run of a report of several runs (model/reportruns.h): its own facts, read from
// `factsPath` (empty: none kept, nothing stated), and the budget of the method they name (`method` when they
// name none), under the lab, number and issue of the report's items `report`. Gives no number, writes nothing.
LabReport runLabReportOf(const LabReport& report, const QString& factsPath,
                         std::optional<model::BudgetMethod> method = std::nullopt);
// A run's items under the report's items as they stand now (an issue sets its number, date and status on the
// report's): the run's facts and budget, the report's lab, logo, number and issue.
LabReport underReport(const LabReport& run, const LabReport& report);
// The standard and method the window of `app` is set to: its test method and its standard option.
model::BudgetMethod windowBudgetMethod(model::App app);

// "radiated", "conducted", "automotive" (the facts' Application); and back, any case.
QString applicationWord(model::App app);
std::optional<model::App> applicationOf(const QString& word);

}  // namespace tarvo::shell
