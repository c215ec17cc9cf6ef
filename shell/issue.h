#pragma once
// "Issue" freezes a report: its PDF is made once more as issued (the date of issue that day), written
// whole as "Reports/Issued/<report number>.pdf", and its SHA-256 goes into the register of issued
// reports, "Reports/issued.csv" (UTF-8, one header row, a row per issued report: its number, when, the
// report file, the PDF, the SHA-256, the report it amends; written whole). The report's facts then say
// it is issued: a PDF made of it later is a new report with a new number that names the one it amends.
//
// The order keeps every number unique whatever stops the program: the facts are marked issued first
// (a number that never reached the register is then skipped, never issued twice), then the PDF, then
// the register.
#include "shell/pdfreport.h"

#include <QString>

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

// Issues the report at `reportPath` (its PDF made on the calling thread).
Issued issueReport(const QString& reportPath);
// The same, told to the operator in one box: "Report <number> is issued as <path> (SHA-256 ...)" or why
// not. The path of the issued PDF, empty when none.
QString issueReportAndTell(const QString& reportPath);

// The SHA-256 of the bytes, lower-case hex.
QString sha256Of(const QByteArray& bytes);

}  // namespace tarvo::shell
