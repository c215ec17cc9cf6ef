#include "shell/pdfreport.h"

#include "model/modelmessages.h"
#include "store/processstate.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>

namespace tarvo::shell {

namespace {

constexpr int kResolutionDpi = 300;
constexpr int kChartWidthPt = 480;  // the chart across the page, points (A4 less its margins)
const QUrl kChartImage(QStringLiteral("tarvo://chart.png"));

QString escaped(const QString& text) { return text.toHtmlEscaped(); }

// A cell's number or word is never broken across lines: a narrow column takes the width it needs.
QString cell(const QString& text, const char* tag = "td") {
    return QStringLiteral("<%1 style=\"white-space: nowrap\">%2</%1>").arg(QLatin1String(tag), escaped(text));
}

QString tableRow(const QStringList& cells, const char* tag = "td") {
    QString row = QStringLiteral("<tr>");
    for (const QString& c : cells) row += cell(c, tag);
    return row + QStringLiteral("</tr>");
}

QString table(const QStringList& headings, const std::vector<QStringList>& rows) {
    QString html = QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">");
    html += tableRow(headings, "th");
    for (const QStringList& r : rows) html += tableRow(r);
    return html + QStringLiteral("</table>");
}

QString heading(const QString& text, bool newPage = false) {
    return QStringLiteral("<h2%1>%2</h2>")
        .arg(newPage ? QStringLiteral(" style=\"page-break-before: always\"") : QString(), escaped(text));
}

QString optionalNumber(const std::optional<float>& v) { return v ? model::resultNumber(*v) : QString(); }

QString elapsedText(const model::ResultTime& at) {
    return at.elapsedS >= 0 ? QString::number(at.elapsedS, 'f', 1) : QString();
}

QString readingOf(const model::ResultPoint& p, const model::ReadingColumn& c) {
    for (const model::ResultReading& r : p.readings)
        if (r.name == c.name && r.unit == c.unit) return optionalNumber(r.value);
    return {};
}

QString resultsSection(const model::RunResults& results) {
    const std::vector<model::ReadingColumn> columns = results.readingColumns();
    QStringList headings = {QStringLiteral("Elapsed (s)"), QStringLiteral("Row"), QStringLiteral("Position"),
                            QStringLiteral("Frequency (MHz)"), QStringLiteral("Generator level (dBm)")};
    for (const model::ReadingColumn& c : columns) headings << c.heading();
    headings << QStringLiteral("Levelling");
    std::vector<QStringList> rows;
    for (const model::ResultPoint& p : results.points()) {
        QStringList r = {elapsedText(p.at), p.row ? QString::number(p.row) : QString(),
                         p.position ? QString::number(p.position) : QString(), model::resultNumber(p.freq),
                         model::resultNumber(p.level)};
        for (const model::ReadingColumn& c : columns) r << readingOf(p, c);
        r << model::levellingText(p.levelling);
        rows.push_back(r);
    }
    QString html = heading(QStringLiteral("Results"), true) + table(headings, rows);
    if (results.events().empty()) return html;
    std::vector<QStringList> events;
    for (const model::ResultEvent& e : results.events())
        events.push_back({e.at.time.isValid() ? e.at.time.toString(QStringLiteral("HH:mm:ss")) : QString(),
                          elapsedText(e.at), optionalNumber(e.freq), optionalNumber(e.level), e.kind, e.text});
    return html + heading(QStringLiteral("Events")) +
           table({QStringLiteral("Time"), QStringLiteral("Elapsed (s)"), QStringLiteral("Frequency (MHz)"),
                  QStringLiteral("Generator level (dBm)"), QStringLiteral("Event"), QStringLiteral("Note")},
                 events);
}

QString levelTableSection(const model::LevelTable& t) {
    std::vector<model::ReadingColumn> columns;
    for (const model::LevelTablePoint& p : t.points)
        for (const model::ResultReading& r : p.readings)
            if (std::find(columns.begin(), columns.end(), model::ReadingColumn{r.name, r.unit}) == columns.end())
                columns.push_back({r.name, r.unit});
    const bool positions = !model::uniformitySummary(t).isEmpty();
    QStringList headings = {QStringLiteral("Frequency (MHz)"), QStringLiteral("Generator level (dBm)")};
    for (const model::ReadingColumn& c : columns) headings << c.heading();
    if (positions)
        headings << QStringLiteral("Spread (dB)") << QStringLiteral("Positions kept") << QStringLiteral("Uniform");
    std::vector<QStringList> rows;
    for (const model::LevelTablePoint& p : t.points) {
        QStringList r = {model::resultNumber(p.freq), model::resultNumber(p.level)};
        for (const model::ReadingColumn& c : columns) {
            QString v;
            for (const model::ResultReading& x : p.readings)
                if (x.name == c.name && x.unit == c.unit) v = optionalNumber(x.value);
            r << v;
        }
        if (positions)
            r << optionalNumber(p.spreadDb) << QStringLiteral("%1 of %2").arg(p.positionsKept).arg(p.positions)
              << (p.uniform ? QStringLiteral("yes") : QStringLiteral("no"));
        rows.push_back(r);
    }
    QString html = heading(QStringLiteral("Level table ") + t.name, true);
    if (positions) html += QStringLiteral("<p>") + escaped(model::uniformitySummary(t)) + QStringLiteral("</p>");
    return html + table(headings, rows);
}

QString documentHtml(const PdfReport& r) {
    QString html = QStringLiteral("<html><body style=\"font-family: 'DejaVu Sans'; font-size: 8pt\">");
    html += QStringLiteral("<h1>") + escaped(r.title) + QStringLiteral("</h1>");
    if (!r.reportText.isEmpty())
        html += QStringLiteral("<pre style=\"font-family: 'DejaVu Sans Mono'\">") + escaped(r.reportText) +
                QStringLiteral("</pre>");
    if (!r.chart.isNull())
        html += heading(QStringLiteral("Chart"), true) +
                QStringLiteral("<img src=\"%1\" width=\"%2\">").arg(kChartImage.toString()).arg(kChartWidthPt);
    if (r.results) html += resultsSection(*r.results);
    if (r.levelTable) html += levelTableSection(*r.levelTable);
    return html + QStringLiteral("</body></html>");
}

}  // namespace

QString reportFileText(const QString& path) { return files::readTextLines(path).join(QLatin1Char('\n')); }

QByteArray pdfReportBytes(const PdfReport& report) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&buffer);
        pdf.setResolution(kResolutionDpi);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        pdf.setTitle(report.title);
        pdf.setCreator(QStringLiteral("Tarvo Fendra"));
        QTextDocument doc;
        doc.setDocumentMargin(0);
        if (!report.chart.isNull()) doc.addResource(QTextDocument::ImageResource, kChartImage, report.chart);
        doc.setHtml(documentHtml(report));
        doc.print(&pdf);
    }
    return bytes;
}

bool writePdfReport(const PdfReport& report, const QString& path, files::FileError* err) {
    return files::writeFileWhole(path, pdfReportBytes(report), err);
}

bool savePdfReport(const PdfReport& report, const QString& path) {
    files::FileError err;
    if (writePdfReport(report, path, &err)) return true;
    model::showFileNotSaved(path, err);
    return false;
}

LastRun& lastRun() {
    static LastRun last;
    static const bool resetRegistered = [] {
        registerStateReset(QStringLiteral("shell/last run"), [] { last = LastRun{}; });
        return true;
    }();
    (void)resetRegistered;
    return last;
}

namespace {

bool sameFile(const QString& a, const QString& b) {
    return !a.isEmpty() && QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

QString baseNameOf(const QString& path) { return QFileInfo(path).completeBaseName(); }

}  // namespace

PdfReport pdfReportOf(const QString& reportPath) {
    static model::RunResults fromFile;  // the results file of an earlier run, for the report's lifetime
    PdfReport r;
    r.title = baseNameOf(reportPath);
    r.reportText = reportFileText(reportPath);
    const LastRun& last = lastRun();
    if (last.ended() && sameFile(last.reportPath, reportPath)) {
        r.chart = last.chart;
        r.levelTable = last.levelTable;
        r.results = &model::theResults();
        return r;
    }
    QFile csv(model::fileBesideReport(reportPath, QStringLiteral("csv")));
    fromFile = model::RunResults{};
    if (csv.open(QIODevice::ReadOnly) && model::parseResultsCsv(csv.readAll(), fromFile)) r.results = &fromFile;
    return r;
}

QString savePdfReportOf(const QString& reportPath) {
    const QString path = model::fileBesideReport(reportPath, QStringLiteral("pdf"));
    return savePdfReport(pdfReportOf(reportPath), path) ? path : QString();
}

}  // namespace tarvo::shell
