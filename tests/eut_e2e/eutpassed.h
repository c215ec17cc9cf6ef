#pragma once
// What a test watching an EUT that works at every point's own level leaves: every row GO, and the signed
// PDF of the run stating the EUT meets its criterion (read back with pdftotext, which the caller finds
// first: pdfreadback::havePoppler).
#include "model/results.h"
#include "shell/pdfreport.h"
#include "shell/tests/pdfreadback.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <vector>

namespace tarvo::eut {

// Every row carries the EUT's verdict, and it is GO.
inline ::testing::AssertionResult everyRowGo(const std::vector<model::ResultPoint>& rows) {
    QStringList nogo;
    for (const model::ResultPoint& row : rows) {
        if (!row.eut) return ::testing::AssertionFailure() << row.freq << " MHz: a row without the EUT's verdict";
        if (row.eut->verdict != QLatin1String("GO")) nogo << QString::number(row.freq) + QStringLiteral(" MHz");
    }
    if (nogo.isEmpty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << nogo.size() << " NOGO, at "
                                         << nogo.mid(0, 8).join(QStringLiteral(", ")).toStdString();
}

// The last run's signed PDF: "PASS: the EUT meets", and no "FAIL:".
inline ::testing::AssertionResult lastRunPdfPasses() {
    const QString report = shell::lastRun().reportPath;
    if (report.isEmpty()) return ::testing::AssertionFailure() << "the run left no report";
    const QString pdf = shell::savePdfReportOf(report);
    if (pdf.isEmpty()) return ::testing::AssertionFailure() << "no PDF of " << report.toStdString();
    const QString text = pdfreadback::tool(QStringLiteral("pdftotext"), {pdf, "-"}).simplified();
    if (text.contains(QStringLiteral("PASS: the EUT meets")) && !text.contains(QStringLiteral("FAIL:")))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << text.left(3000).toStdString();
}

}  // namespace tarvo::eut
