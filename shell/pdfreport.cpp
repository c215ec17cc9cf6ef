#include "shell/pdfreport.h"

#include "model/modelmessages.h"
#include "shell/pdfpages.h"
#include "store/processstate.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPdfWriter>

#include <algorithm>

namespace tarvo::shell {

namespace {

using pdf::Cells;

constexpr int kResolutionDpi = 300;
// A section that follows another on its page needs room for its heading, the header row and a few rows.
constexpr qreal kSectionStartPt = 80;

QString optionalNumber(const std::optional<float>& v) { return v ? model::resultNumber(*v) : QString(); }

QString elapsedText(const model::ResultTime& at) {
    return at.elapsedS >= 0 ? QString::number(at.elapsedS, 'f', 1) : QString();
}

QString readingOf(const std::vector<model::ResultReading>& readings, const model::ReadingColumn& c) {
    for (const model::ResultReading& r : readings)
        if (r.name == c.name && r.unit == c.unit) return optionalNumber(r.value);
    return {};
}

QString countText(int n) { return n > 0 ? QString::number(n) : QString(); }

// A section of tables: its heading, a line under it, its table (none: the line alone), and whether it
// starts a page of its own or follows the section before where that page suits it.
struct Section {
    QString heading;
    QString line;
    pdf::Table table;
    bool ownPage = true;
};

// The results table: the row and position columns only when a point has one (a multi-scan test, a
// calibration over positions); the frequency led every part of a table too wide for any page.
pdf::Table resultsTable(const model::RunResults& results) {
    const std::vector<model::ResultPoint>& points = results.points();
    const bool rows = std::any_of(points.begin(), points.end(), [](const auto& p) { return p.row > 0; });
    const bool positions = std::any_of(points.begin(), points.end(), [](const auto& p) { return p.position > 0; });
    const std::vector<model::ReadingColumn> readings = results.readingColumns();
    pdf::Table t;
    t.columns.push_back({QStringLiteral("Elapsed (s)")});
    if (rows) t.columns.push_back({QStringLiteral("Row")});
    if (positions) t.columns.push_back({QStringLiteral("Position")});
    t.keyColumn = int(t.columns.size());
    t.columns.push_back({QStringLiteral("Frequency (MHz)")});
    t.columns.push_back({QStringLiteral("Generator level (dBm)")});
    for (const model::ReadingColumn& c : readings) t.columns.push_back({c.heading()});
    t.columns.push_back({QStringLiteral("Levelling"), Cells::Words});
    t.rows.reserve(points.size());
    for (const model::ResultPoint& p : points) {
        QStringList r = {elapsedText(p.at)};
        if (rows) r << countText(p.row);
        if (positions) r << countText(p.position);
        r << model::resultNumber(p.freq) << model::resultNumber(p.level);
        for (const model::ReadingColumn& c : readings) r << readingOf(p.readings, c);
        r << model::levellingText(p.levelling);
        t.rows.push_back(std::move(r));
    }
    return t;
}

pdf::Table eventsTable(const model::RunResults& results) {
    pdf::Table t;
    t.columns = {{QStringLiteral("Time"), Cells::Words},  {QStringLiteral("Elapsed (s)")},
                 {QStringLiteral("Frequency (MHz)")},     {QStringLiteral("Generator level (dBm)")},
                 {QStringLiteral("Event"), Cells::Words}, {QStringLiteral("Note"), Cells::Note}};
    for (const model::ResultEvent& e : results.events())
        t.rows.push_back({e.at.time.isValid() ? e.at.time.toString(QStringLiteral("HH:mm:ss")) : QString(),
                          elapsedText(e.at), optionalNumber(e.freq), optionalNumber(e.level), e.kind, e.text});
    return t;
}

pdf::Table levelTable(const model::LevelTable& table) {
    std::vector<model::ReadingColumn> readings;
    for (const model::LevelTablePoint& p : table.points)
        for (const model::ResultReading& r : p.readings)
            if (std::find(readings.begin(), readings.end(), model::ReadingColumn{r.name, r.unit}) == readings.end())
                readings.push_back({r.name, r.unit});
    const bool positions = !model::uniformitySummary(table).isEmpty();
    pdf::Table t;
    t.keyColumn = 0;
    t.columns = {{QStringLiteral("Frequency (MHz)")}, {QStringLiteral("Generator level (dBm)")}};
    for (const model::ReadingColumn& c : readings) t.columns.push_back({c.heading()});
    if (positions) {
        t.columns.push_back({QStringLiteral("Spread (dB)")});
        t.columns.push_back({QStringLiteral("Positions kept"), Cells::Words});
        t.columns.push_back({QStringLiteral("Uniform"), Cells::Words});
    }
    for (const model::LevelTablePoint& p : table.points) {
        QStringList r = {model::resultNumber(p.freq), model::resultNumber(p.level)};
        for (const model::ReadingColumn& c : readings) r << readingOf(p.readings, c);
        if (positions)
            r << optionalNumber(p.spreadDb) << QStringLiteral("%1 of %2").arg(p.positionsKept).arg(p.positions)
              << (p.uniform ? QStringLiteral("yes") : QStringLiteral("no"));
        t.rows.push_back(std::move(r));
    }
    return t;
}

std::vector<Section> sectionsOf(const PdfReport& r) {
    std::vector<Section> sections;
    if (r.results) {
        Section results{QStringLiteral("Results"), {}, {}, true};
        if (!r.results->points().empty()) results.table = resultsTable(*r.results);
        sections.push_back(std::move(results));
        if (!r.results->events().empty())
            sections.push_back({QStringLiteral("Events"), {}, eventsTable(*r.results), false});
    } else if (!r.resultsProblem.isEmpty()) {
        sections.push_back({QStringLiteral("Results"), r.resultsProblem, {}, true});
    }
    if (r.levelTable)
        sections.push_back({QStringLiteral("Level table ") + r.levelTable->name,
                            model::uniformitySummary(*r.levelTable), levelTable(*r.levelTable), true});
    return sections;
}

// The percent of the tables' rows drawn, told as it grows.
class Progress {
public:
    Progress(qsizetype total, const std::function<void(int)>& tell)
        : total_(std::max<qsizetype>(total, 1)), tell_(tell) {}
    void rowDrawn() {
        const int percent = int(++done_ * 100 / total_);
        if (percent == told_ || !tell_) return;
        told_ = percent;
        tell_(percent);
    }

private:
    qsizetype total_;
    qsizetype done_ = 0;
    int told_ = -1;
    const std::function<void(int)>& tell_;
};

}  // namespace

QString reportFileText(const QString& path) { return files::readTextLines(path).join(QLatin1Char('\n')); }

void readResultsFileOf(PdfReport& report) {
    if (report.results || report.resultsFile.isEmpty()) return;
    model::RunResults read;
    QString why;
    if (model::readResultsFile(report.resultsFile, read, &why)) {
        report.results = std::make_shared<const model::RunResults>(std::move(read));
        return;
    }
    if (!why.isEmpty())
        report.resultsProblem = QStringLiteral(
                                    "The results file \"%1\" was not read: %2. The PDF report holds no "
                                    "results table.")
                                    .arg(QDir::toNativeSeparators(report.resultsFile), why);
}

QByteArray pdfReportBytes(const PdfReport& report, const std::function<void(int percent)>& progress) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(kResolutionDpi);
    writer.setTitle(report.title);
    writer.setCreator(QStringLiteral("Tarvo Fendra"));
    std::vector<Section> sections = sectionsOf(report);

    pdf::Pages pages(writer);
    std::vector<pdf::TableFit> fits;
    qsizetype work = 0;
    for (const Section& s : sections) {
        fits.push_back(s.table.columns.empty() ? pdf::TableFit{} : pages.fit(s.table));
        work += fits.back().work(s.table);
    }
    Progress counter(work, progress);
    pages.onRowDrawn([&counter] { counter.rowDrawn(); });

    pages.title(report.title);
    if (!report.reportText.isEmpty()) pages.fixedText(report.reportText);
    if (!report.chart.isNull()) {
        pages.newPage(QPageLayout::Landscape);
        pages.heading(QStringLiteral("Chart"));
        pages.picture(report.chart);
    }
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const Section& s = sections[i];
        if (s.ownPage)
            pages.newPage(fits[i].orientation);
        else
            pages.keepTogether(fits[i].orientation, kSectionStartPt);
        pages.heading(s.heading);
        if (!s.line.isEmpty()) pages.paragraph(s.line);
        if (!s.table.columns.empty()) pages.table(s.table, fits[i]);
    }
    if (!pages.finish()) return {};
    if (progress) progress(100);
    return bytes;
}

bool writePdfReport(const PdfReport& report, const QString& path, files::FileError* err,
                    const std::function<void(int percent)>& progress) {
    QByteArray bytes;
    if (!report.results && !report.resultsFile.isEmpty()) {
        PdfReport read = report;
        readResultsFileOf(read);
        bytes = pdfReportBytes(read, progress);
    } else {
        bytes = pdfReportBytes(report, progress);
    }
    if (bytes.isEmpty()) {  // the PDF writer could not end the document: nothing half made is written
        if (err) *err = files::makeFileError(files::ErrDeviceIO);
        return false;
    }
    return files::writeFileWhole(path, bytes, err);
}

bool savePdfReport(const PdfReport& report, const QString& path) {
    files::FileError err;
    if (writePdfReport(report, path, &err)) return true;
    model::showFileNotSaved(path, err);
    return false;
}

QString pdfSavedText(const PdfReport& report, const QString& path) {
    QString text = QStringLiteral("The PDF report is saved as ") + path;
    if (!report.resultsProblem.isEmpty()) text += QStringLiteral("\r\n\r\n") + report.resultsProblem;
    return text;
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

PdfReport pdfReportOf(const QString& reportPath, ResultsFileRead read) {
    PdfReport r;
    r.title = baseNameOf(reportPath);
    r.reportText = reportFileText(reportPath);
    const LastRun& last = lastRun();
    if (last.ended() && sameFile(last.reportPath, reportPath)) {
        r.chart = last.chart;
        r.levelTable = last.levelTable;
        r.results = std::make_shared<const model::RunResults>(model::theResults());
        return r;
    }
    r.resultsFile = model::fileBesideReport(reportPath, QStringLiteral("csv"));
    if (read == ResultsFileRead::Now) readResultsFileOf(r);
    return r;
}

QString savePdfReportOf(const QString& reportPath) {
    const QString path = model::fileBesideReport(reportPath, QStringLiteral("pdf"));
    return savePdfReport(pdfReportOf(reportPath), path) ? path : QString();
}

}  // namespace tarvo::shell
