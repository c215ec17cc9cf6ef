#pragma once
// "Issue" freezes a report: its PDF is made once more as issued (the date of issue that day), written
// whole as "Reports/Issued/<report number>.pdf", and its SHA-256 goes into the register of issued
// reports, "Reports/issued.csv" (UTF-8, one header row, a row per issued report: its number, when, the
// report file, the PDF, the SHA-256, the report it amends; written whole). The report's facts then say
// it is issued: a PDF made of it later is a new report with a new number that names the one it amends.
//
// The order keeps every number unique whatever stops the program: the facts are marked issued first
// (a number that never reached the register is then skipped, never issued twice), then the PDF, then
// the register. Every number given is accounted for in the register at the next start or issue: an
// issued PDF without its row gets it (with its SHA-256), and a number given and never issued is listed
// as void, its "Issued" column saying why ("void: ..."), never to be given again. A number a report's
// facts hold and may still issue (a draft's) is its report's until then.
//
// The accounting and an issue hold the lock of the report numbers (model::ReportNumbersLock) from the
// number given to the register's row, so two programs on one shared program folder never give one number
// twice; one that cannot take it in time says so and spends nothing. The issued PDF, the register and the
// counter are never written through a symbolic link: a link at them, or at "Reports" or "Reports/Issued",
// refuses the issue, naming it. Every file an issue writes (model::issueFilesOf) is looked at before the
// number is promised (the question) and again before it is given: one that cannot be written (a link, a full
// or read-only folder) refuses the issue at once, the number neither promised nor counted.
#include "shell/pdfreport.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QObject;

namespace tarvo::shell {

// What an issue freezes: a report whose facts (beside `reportPath`) keep its number, and its PDF made with
// the lab's items: a run's report, or a test plan's report made of its steps' runs as one.
struct ReportToIssue {
    QString reportPath;  // the facts beside it keep the number
    QString shownPath;   // the report as the question and the register name it
    QString title;
    std::function<LabReport()> labItems;                   // the lab's items, the number given the first time
    std::function<QByteArray(const LabReport&)> pdfBytes;  // the PDF with the lab's items (as issued)
};
// A run's report ("Reports/RAD1.txt"), its PDF as pdfReportOf makes it.
ReportToIssue runReportToIssue(const QString& reportPath);

// "Reports/issued.csv" and "Reports/Issued" in the program folder.
QString issuedRegisterPath();
QString issuedFolder();

struct Issued {
    QString number;   // the report's number; empty when it was not issued
    QString pdfPath;  // the issued PDF
    QString sha256;   // its SHA-256, hex
    QString problem;  // why it was not issued (a file named by its path)
};

// Issues the report (its PDF made on the calling thread), after accounting for the numbers given.
// `asked`: the number the operator agreed it takes; another is not issued.
Issued issueReport(const ReportToIssue& report, const QString& asked = {});
Issued issueReport(const QString& reportPath, const QString& asked = {});
// The same, asked first and told to the operator: "Issue the report <path>, "<title>", as report
// <number>?" (OK, Cancel: Cancel spends nothing), then "Report <number> is issued as <path> (SHA-256
// ...)" or why not. The path of the issued PDF, empty when none.
QString issueReportAndTell(const ReportToIssue& report);

// The test plan whose steps are the runs ending now: `runner` runs them, `report` is the plan's report,
// given once the plan has ended. Issue of the last run then issues the plan's report as one, under the
// plan's own number, and never a step's report under a number of its own: while the plan runs it refuses,
// naming the plan; once the plan has ended it issues the plan's report, until a run of its own ends.
void setPlanOfLastRuns(const QObject* runner, const QString& title, std::optional<ReportToIssue> report = {});
// What Issue of the last run (lastRun()) issues, or why nothing.
struct LastRunToIssue {
    std::optional<ReportToIssue> report;
    QString refused;
};
LastRunToIssue lastRunToIssue();

// The number Issue would give the report at `reportPath` now (its draft's, or the counter's next), or
// why it has none; nothing is written.
struct NumberTaken {
    QString number;
    QString problem;
};
NumberTaken numberIssueTakes(const QString& reportPath);

// What the accounting of the numbers given found and wrote into the register.
struct Accounted {
    QStringList registered;     // issued PDFs that got their row
    QStringList voided;         // numbers listed as void
    QString problem;            // the register cannot be read or written: nothing is issued meanwhile
    QStringList factsProblems;  // facts that could not be read (their numbers are then not known) or mended
};
// Accounts for every number given (the program's start and each issue do it first, under the lock of
// the report numbers): the issued reports' rows the register lacks, the numbers no report can issue any
// more listed as void (the facts that held one no longer do), each once. A register that cannot be read
// is left as it is.
Accounted accountForReportNumbers();
// The same at the program's start: what cannot be done is written to the standard error (an issue then
// refuses, saying it in its box).
void accountForReportNumbersAtStart();

// At a start (the program's: every folder it writes, shell/startup.h writtenFolders; a plan's: its own
// folder): the temporary files of writes that never ended (the program killed or the power lost mid-write)
// in `folders` are removed, each named on the standard error (as is one that cannot be removed). A write
// still going on, another program's on a shared folder, is left. What a run stopped short left there is kept
// before (model::keepRunsStoppedShort: its journal as its partial results, its whole results put in place or
// aside), each named on the standard error too. Returns what it kept of runs stopped short, a line each.
QStringList removeLeftTemporariesAtStart(const QStringList& folders);
// An operator's start tells in one box what it kept of runs stopped short (none kept: no box).
void tellRunsKeptAtStart(const QStringList& kept);

// The SHA-256 of the bytes, lower-case hex.
QString sha256Of(const QByteArray& bytes);

}  // namespace tarvo::shell
