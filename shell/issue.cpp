#include "shell/issue.h"

#include "model/testfacts.h"
#include "platform/files/fileio.h"
#include "platform/files/programfolder.h"
#include "platform/forms/dialogs.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace tarvo::shell {

namespace {

const QStringList kRegisterHeadings = {QStringLiteral("Report number"), QStringLiteral("Issued"),
                                       QStringLiteral("Report"),        QStringLiteral("PDF"),
                                       QStringLiteral("SHA-256"),       QStringLiteral("Amends")};
const QByteArray kByteOrderMark = QByteArrayLiteral("\xEF\xBB\xBF");

QString fileProblem(const QString& what, const QString& path, const files::FileError& err) {
    return QStringLiteral("%1 %2 cannot be written: %3").arg(what, QDir::toNativeSeparators(path), err.text());
}

// The register with one row more, written whole; an older register is kept row for row.
bool addToRegister(const QStringList& row, files::FileError* err, QString* problem) {
    const QString path = issuedRegisterPath();
    QByteArray bytes;
    if (QFileInfo::exists(path)) {
        const std::optional<QByteArray> old = files::readFileWhole(path, err);
        if (!old) {
            *problem =
                QStringLiteral("The register %1 cannot be read: %2").arg(QDir::toNativeSeparators(path), err->text());
            return false;
        }
        bytes = *old;
        if (!bytes.isEmpty() && !bytes.endsWith("\r\n")) bytes += "\r\n";  // a row cut short stays a row of its own
    } else {
        bytes = kByteOrderMark + model::csvRow(kRegisterHeadings) + "\r\n";
    }
    bytes += model::csvRow(row) + "\r\n";
    if (files::writeFileWhole(path, bytes, err)) return true;
    *problem = fileProblem(QStringLiteral("The register"), path, *err);
    return false;
}

}  // namespace

QString issuedRegisterPath() { return files::programPath(QStringLiteral("\\Reports\\issued.csv")); }
QString issuedFolder() { return files::programPath(QStringLiteral("\\Reports\\Issued")); }

QString sha256Of(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

Issued issueReport(const QString& reportPath) {
    Issued out;
    PdfReport report = pdfReportOf(reportPath);
    if (!report.lab || report.lab->reportNumber.isEmpty()) {
        out.problem = QStringLiteral("The report %1 is not issued: it has no report number.")
                          .arg(QDir::toNativeSeparators(reportPath));
        if (report.lab && !report.lab->problems.isEmpty())
            out.problem += QStringLiteral("\r\n\r\n") + report.lab->problems.join(QStringLiteral("\r\n\r\n"));
        return out;
    }
    LabReport& lab = *report.lab;
    const QDateTime now = QDateTime::currentDateTime();
    lab.issueDate = now.date().toString(Qt::ISODate);
    lab.issued = true;

    // 1. the facts say it is issued: from here on its number is never given to a PDF again
    files::FileError err;
    const QString factsPath = model::testFactsPath(reportPath);
    model::TestFacts facts = lab.facts;
    facts.issued = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!model::writeTestFacts(facts, factsPath, &err)) {
        out.problem = fileProblem(QStringLiteral("The report's facts"), factsPath, err) +
                      QStringLiteral("; the report is not issued");
        return out;
    }
    // 2. the issued PDF, whole
    readResultsFileOf(report);
    const QByteArray bytes = pdfReportBytes(report);
    const QString pdf = issuedFolder() + QLatin1Char('/') + lab.reportNumber + QStringLiteral(".pdf");
    QDir().mkpath(issuedFolder());
    if (bytes.isEmpty() || !files::writeFileWhole(pdf, bytes, &err)) {
        if (bytes.isEmpty()) err = files::makeFileError(files::ErrDeviceIO);
        out.problem = fileProblem(QStringLiteral("The issued PDF"), pdf, err) +
                      QStringLiteral("; its number %1 is not used again").arg(lab.reportNumber);
        return out;
    }
    // 3. the register
    const QString hash = sha256Of(bytes);
    const QDir folder(files::programFolder());
    if (!addToRegister({lab.reportNumber, facts.issued, folder.relativeFilePath(reportPath),
                        folder.relativeFilePath(pdf), hash, facts.amends},
                       &err, &out.problem))
        return out;
    out.number = lab.reportNumber;
    out.pdfPath = pdf;
    out.sha256 = hash;
    return out;
}

QString issueReportAndTell(const QString& reportPath) {
    const Issued issued = issueReport(reportPath);
    if (issued.number.isEmpty()) {
        MsgBox(issued.problem, vbOKOnly | vbExclamation, QStringLiteral("Issue"));
        return {};
    }
    MsgBox(QStringLiteral("Report %1 is issued as %2\r\nSHA-256: %3\r\n\r\nA later change is a new report that "
                          "names this one as the report it amends.")
               .arg(issued.number, QDir::toNativeSeparators(issued.pdfPath), issued.sha256),
           vbOKOnly | vbInformation, QStringLiteral("Issue"));
    return issued.pdfPath;
}

}  // namespace tarvo::shell
