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
#include "shell/pdfreport.h"

#include <QString>
#include <QStringList>

namespace tarvo::shell {

// "Reports/issued.csv" and "Reports/Issued" in the program folder.
QString issuedRegisterPath();
QString issuedFolder();

struct Issued {
    QString number;   // the report's number; empty when it was not issued
    QString pdfPath;  // the issued PDF
    QString sha256;   // its SHA-256, hex
    QString problem;  // why it was not issued (a file named by its path)
};

// Issues the report at `reportPath` (its PDF made on the calling thread), after accounting for the
// numbers given. `asked`: the number the operator agreed it takes; another is not issued.
Issued issueReport(const QString& reportPath, const QString& asked = {});
// The same, asked first and told to the operator: "Issue the report <path>, "<title>", as report
// <number>?" (OK, Cancel: Cancel spends nothing), then "Report <number> is issued as <path> (SHA-256
// ...)" or why not. The path of the issued PDF, empty when none.
QString issueReportAndTell(const QString& reportPath);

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
// Accounts for every number given (the program's start and each issue do it first): the issued reports'
// rows the register lacks, the numbers no report can issue any more listed as void (the facts that held
// one no longer do), each once. A register that cannot be read is left as it is.
Accounted accountForReportNumbers();
// The same at the program's start: what cannot be done is written to the standard error (an issue then
// refuses, saying it in its box).
void accountForReportNumbersAtStart();

// The SHA-256 of the bytes, lower-case hex.
QString sha256Of(const QByteArray& bytes);

}  // namespace tarvo::shell
