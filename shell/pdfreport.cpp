#include "shell/pdfreport.h"

#include "model/levellingchoices.h"
#include "model/modelmessages.h"
#include "model/reportruns.h"
#include "model/testending.h"
#include "model/testfacts.h"
#include "shell/calchange.h"
#include "shell/pdfpages.h"
#include "store/processstate.h"
#include "store/store.h"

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

// A section of tables: its heading, the lines under it, its table (none: the lines alone), and whether
// it starts a page of its own or follows the section before where that page suits it.
struct Section {
    QString heading;
    QStringList lines;
    pdf::Table table;
    bool ownPage = true;
    QImage picture{};  // drawn under the lines, across the page
};

bool watched(const model::ResultPoint& p) { return p.eut.has_value(); }

// The results table: the sweep, row and position columns only when a point has one (a test that sweeps
// twice, a multi-scan test, a calibration over positions); the frequency led every part of a table too wide
// for any page.
pdf::Table resultsTable(const model::RunResults& results) {
    const std::vector<model::ResultPoint>& points = results.points();
    const bool sweeps = std::any_of(points.begin(), points.end(), [](const auto& p) { return p.sweep > 0; });
    const bool rows = std::any_of(points.begin(), points.end(), [](const auto& p) { return p.row > 0; });
    const bool positions = std::any_of(points.begin(), points.end(), [](const auto& p) { return p.position > 0; });
    const std::vector<model::ReadingColumn> readings = results.readingColumns();
    pdf::Table t;
    t.columns.push_back({QStringLiteral("Elapsed (s)")});
    if (sweeps) t.columns.push_back({QStringLiteral("Sweep")});
    if (rows) t.columns.push_back({QStringLiteral("Row")});
    if (positions) t.columns.push_back({QStringLiteral("Position")});
    t.keyColumn = int(t.columns.size());
    t.columns.push_back({QStringLiteral("Frequency (MHz)")});
    t.columns.push_back({QStringLiteral("Generator level (dBm)")});
    for (const model::ReadingColumn& c : readings) t.columns.push_back({c.heading()});
    // the EUT's verdict at each point, when the run watched it (its channels are in the EUT section)
    const bool eut = std::any_of(points.begin(), points.end(), watched);
    if (eut) t.columns.push_back({QStringLiteral("EUT"), Cells::Words});
    t.columns.push_back({QStringLiteral("Levelling"), Cells::Words});
    t.rows.reserve(points.size());
    for (const model::ResultPoint& p : points) {
        QStringList r = {elapsedText(p.at)};
        if (sweeps) r << countText(p.sweep);
        if (rows) r << countText(p.row);
        if (positions) r << countText(p.position);
        r << model::resultNumber(p.freq) << model::resultNumber(p.level);
        for (const model::ReadingColumn& c : readings) r << readingOf(p.readings, c);
        if (eut) r << (p.eut ? p.eut->verdict : QString());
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
    // the spread where the calibration knows it: no column of empty cells
    const bool spread = positions && std::any_of(table.points.begin(), table.points.end(),
                                                 [](const model::LevelTablePoint& p) { return p.spreadDb; });
    pdf::Table t;
    t.keyColumn = 0;
    t.columns = {{QStringLiteral("Frequency (MHz)")}, {QStringLiteral("Generator level (dBm)")}};
    for (const model::ReadingColumn& c : readings) t.columns.push_back({c.heading()});
    if (spread) t.columns.push_back({QStringLiteral("Spread (dB)")});
    if (positions) {
        t.columns.push_back({QStringLiteral("Positions kept"), Cells::Words});
        t.columns.push_back({QStringLiteral("Uniform"), Cells::Words});
    }
    for (const model::LevelTablePoint& p : table.points) {
        QStringList r = {model::resultNumber(p.freq), model::resultNumber(p.level)};
        for (const model::ReadingColumn& c : readings) r << readingOf(p.readings, c);
        if (spread) r << optionalNumber(p.spreadDb);
        if (positions)
            r << QStringLiteral("%1 of %2").arg(p.positionsKept).arg(p.positions)
              << (p.uniform ? QStringLiteral("yes") : QStringLiteral("no"));
        t.rows.push_back(std::move(r));
    }
    return t;
}

// ---- the EUT's behaviour ----------------------------------------------------------------------------------

int countOf(const model::RunResults& results, const QString& verdict) {
    const std::vector<model::ResultPoint>& points = results.points();
    return int(std::count_if(points.begin(), points.end(),
                             [&](const model::ResultPoint& p) { return p.eut && p.eut->verdict == verdict; }));
}

// "No NOGO point", "1 NOGO point", "3 NOGO points"; and the points whose channel failed.
QString runVerdict(const model::RunResults& results) {
    const int nogo = countOf(results, model::EutNoGo);
    QString text = nogo == 0   ? QStringLiteral("No NOGO point")
                   : nogo == 1 ? QStringLiteral("1 NOGO point")
                               : QStringLiteral("%1 NOGO points").arg(nogo);
    const int failed = countOf(results, model::EutChannelFailed);
    if (failed > 0)
        text += failed == 1 ? QStringLiteral("; 1 point with a channel failed")
                            : QStringLiteral("; %1 points with a channel failed").arg(failed);
    return text;
}

QString whenText(const model::EutMonitoring& m) {
    return m.duringDwellEveryMs > 0
               ? QStringLiteral("Checked at the end of each point's dwell and every %1 ms during it")
                     .arg(m.duringDwellEveryMs)
               : QStringLiteral("Checked at the end of each point's dwell");
}

QString onNogoLine(const model::EutMonitoring& m) {
    switch (m.onNogo) {
        case model::OnNogo::Record: return QStringLiteral("On NOGO: record and go on");
        case model::OnNogo::Pause: return QStringLiteral("On NOGO: pause");
        case model::OnNogo::ThresholdSearch:
            return QStringLiteral(
                       "On NOGO: threshold search (step %1 dB, fine step %2 dB, recovery time %3 ms, floor %4 dB under "
                       "the test level)")
                .arg(model::monitoringNumber(m.searchStepDb), model::monitoringNumber(m.fineStepDb))
                .arg(m.recoveryMs)
                .arg(model::monitoringNumber(m.floorDb));
    }
    return {};
}

// What a channel reads: the driver and its model file, the program and its arguments, the operator.
QString readsText(const model::MonitorChannel& c) {
    switch (c.kind) {
        case model::ChannelKind::Instrument: return c.driver + QStringLiteral(", ") + c.model;
        case model::ChannelKind::Command: return (QStringList{c.program} + c.arguments).join(QLatin1Char(' '));
        case model::ChannelKind::Operator: return QStringLiteral("F9 or the \"EUT fault\" button");
    }
    return {};
}

pdf::Table channelsTable(const model::EutMonitoring& m) {
    pdf::Table t;
    t.columns = {{QStringLiteral("Channel"), Cells::Words},
                 {QStringLiteral("Kind"), Cells::Words},
                 {QStringLiteral("Reads"), Cells::Note},
                 {QStringLiteral("Criterion"), Cells::Words}};
    for (const model::MonitorChannel& c : m.channels)
        t.rows.push_back(
            {c.name, model::channelKindText(c.kind), readsText(c), c.hasValue() ? model::criterionText(c) : QString()});
    return t;
}

pdf::Table nogoTable(const model::RunResults& results, const model::EutColumns& eut) {
    pdf::Table t;
    t.keyColumn = 0;
    t.columns = {{QStringLiteral("Frequency (MHz)")}, {QStringLiteral("Generator level (dBm)")}};
    for (const model::ReadingColumn& c : eut.channels) t.columns.push_back({c.heading()});
    t.columns.push_back({QStringLiteral("Threshold (dBm)")});
    t.columns.push_back({QStringLiteral("Below (dB)")});
    t.columns.push_back({model::ReadingColumn{eut.thresholdName, eut.thresholdUnit}.heading()});
    t.columns.push_back({QStringLiteral("Comment"), Cells::Note});
    for (const model::ResultPoint& p : results.points()) {
        if (!p.eut || p.eut->verdict != model::EutNoGo) continue;
        QStringList r = {model::resultNumber(p.freq), model::resultNumber(p.level)};
        for (const model::ReadingColumn& c : eut.channels) r << readingOf(p.eut->channels, c);
        r << model::thresholdFields(*p.eut, eut) << p.eut->comment;
        t.rows.push_back(std::move(r));
    }
    return t;
}

// The EUT behaviour: the verdict of the run, the channels and their criteria, when they were checked and what a
// NOGO did (as the run's facts keep its monitoring; without it, the channels as the results' columns name
// them), then the NOGO points. None for a run that did not watch the EUT.
std::vector<Section> eutSections(const model::RunResults& results,
                                 const std::optional<model::EutMonitoring>& monitoring) {
    const std::optional<model::EutColumns> eut = results.eutColumns();
    if (!eut) return {};
    Section behaviour{QStringLiteral("EUT behaviour"), {runVerdict(results)}, {}, false};
    if (monitoring && monitoring->on()) {
        behaviour.lines << whenText(*monitoring) << onNogoLine(*monitoring);
        behaviour.table = channelsTable(*monitoring);
    } else {
        QStringList channels;
        for (const model::ReadingColumn& c : eut->channels) channels << c.heading();
        behaviour.lines << QStringLiteral("Channels: ") + channels.join(QStringLiteral(", "));
    }
    std::vector<Section> sections{std::move(behaviour)};
    if (countOf(results, model::EutNoGo) > 0)
        sections.push_back({QStringLiteral("NOGO points"), {}, nogoTable(results, *eut), false});
    return sections;
}

std::vector<Section> sectionsOf(const PdfReport& r) {
    std::vector<Section> sections;
    if (r.results) {
        Section results{QStringLiteral("Results"), {}, {}, true};
        if (!r.results->points().empty()) results.table = resultsTable(*r.results);
        sections.push_back(std::move(results));
        if (!r.results->events().empty())
            sections.push_back({QStringLiteral("Events"), {}, eventsTable(*r.results), false});
        for (Section& s : eutSections(*r.results, r.monitoring)) sections.push_back(std::move(s));
    } else if (!r.resultsProblem.isEmpty()) {
        sections.push_back({QStringLiteral("Results"), {r.resultsProblem}, {}, true});
    }
    if (r.levelTable) {
        const QString summary = model::uniformitySummary(*r.levelTable);
        sections.push_back({QStringLiteral("Level table ") + r.levelTable->name,
                            summary.isEmpty() ? QStringList() : QStringList{summary}, levelTable(*r.levelTable), true});
    }
    if (r.change) {
        sections.push_back({QStringLiteral("Change against the previous calibration"),
                            calibrationChangeLines(*r.change),
                            {},
                            true,
                            calibrationChangeChart(*r.change)});
        if (!r.change->beyond().empty())
            sections.push_back(
                {QStringLiteral("Points beyond the limit"), {}, calibrationChangeTable(*r.change), false});
    }
    return sections;
}

// The percent of the tables' rows drawn, told as it grows.
class Progress {
public:
    Progress(qsizetype total, const std::function<void(int)>& tell)
        : total_(std::max<qsizetype>(total, 1)), tell_(tell) {}
    void rowDrawn() {
        const int percent = int(std::min(++done_, total_) * 100 / total_);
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

namespace {

// How the run of a report ended short: as its results say, else as its report's text says (a report with no
// end: its program ended mid-run and nothing closed it).
std::optional<model::TestEnding> endingOf(const PdfReport& report) {
    if (report.results)
        if (std::optional<model::TestEnding> ending = model::endedShort(*report.results)) return ending;
    return model::endedShortByReport(report.reportText);
}

// Why no conformity is stated when the report's text alone says its run stopped short (its results name no
// end, or are not at hand); empty otherwise, where the results say it themselves.
QString noStatementByReport(const PdfReport& report) {
    if (report.results && model::endedShort(*report.results)) return {};
    const std::optional<model::TestEnding> ending = model::endedShortByReport(report.reportText);
    return ending ? model::noConformityWhy(*ending) : QString();
}

}  // namespace

QStringList runDeviationsOf(const PdfReport& report) {
    QStringList deviations = report.results ? model::levellingDeviations(*report.results) : QStringList();
    if (const std::optional<model::TestEnding> ending = endingOf(report)) deviations << model::endingDeviation(*ending);
    return deviations;
}

QString endedShortOf(const PdfReport& report) {
    const std::optional<model::TestEnding> ending = endingOf(report);
    return ending ? ending->text() : QString();
}

void readResultsFileOf(PdfReport& report) {
    for (PdfReport& run : report.runs) readResultsFileOf(run);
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

namespace {

// A block of the lab's report, set where it comes: its heading, lines and table.
void drawBlock(pdf::Pages& pages, const ReportBlock& b) {
    std::optional<pdf::TableFit> fit;
    if (!b.table.columns.empty()) fit = pages.fit(b.table);
    pages.keepTogether(fit ? fit->orientation : QPageLayout::Portrait, kSectionStartPt);
    if (!b.heading.isEmpty()) pages.heading(b.heading);
    for (const QString& line : b.lines) pages.paragraph(line);
    if (fit) pages.table(b.table, *fit);
}

// The sections of each run of a report: its own, or each run's of a report of several runs.
using RunSections = std::vector<std::vector<Section>>;
RunSections sectionsOfRuns(const PdfReport& r) {
    if (r.runs.empty()) return {sectionsOf(r)};
    RunSections sections;
    for (const PdfReport& run : r.runs) sections.push_back(sectionsOf(run));
    return sections;
}

// How each section's table takes its page.
using RunFits = std::vector<std::vector<pdf::TableFit>>;

// A run's text, its chart on a page of its own and its sections, from the page `pages` stands on.
void drawRunBody(pdf::Pages& pages, const PdfReport& run, const std::vector<Section>& sections,
                 const std::vector<pdf::TableFit>& fits) {
    if (!run.reportText.isEmpty()) pages.fixedText(run.reportText);
    if (!run.chart.isNull()) {
        pages.newPage(QPageLayout::Landscape);
        pages.heading(QStringLiteral("Chart"));
        pages.picture(run.chart);
        for (const QString& line : run.chartLines) pages.paragraph(line);
    }
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const Section& s = sections[i];
        if (s.ownPage)
            pages.newPage(fits[i].orientation);
        else
            pages.keepTogether(fits[i].orientation, kSectionStartPt);
        pages.heading(s.heading);
        for (const QString& line : s.lines) pages.paragraph(line);
        if (!s.picture.isNull()) pages.chart(s.picture);
        if (!s.table.columns.empty()) pages.table(s.table, fits[i]);
    }
}

// A block of one run of several, its heading saying which: "Test report (run 1 of 2)".
ReportBlock ofRun(ReportBlock block, const PdfReport& run) {
    if (!block.heading.isEmpty()) block.heading += QStringLiteral(" (") + run.title.toLower() + QLatin1Char(')');
    return block;
}

// The runs of a report of several, each from a page of its own: its title, its items under the report's (its
// date of test, deviations, how it ended, the calibration it used), its text, chart and sections, its statement
// of conformity and uncertainty; then the report's signatures on a page of their own.
void drawRuns(pdf::Pages& pages, const PdfReport& report, const RunSections& sections, const RunFits& fits) {
    pages.paragraph(QStringLiteral("This report holds %1 runs of the test under its title, in the order they ran: "
                                   "each run states its own facts, results and statement of conformity.")
                        .arg(report.runs.size()));
    for (std::size_t i = 0; i < report.runs.size(); ++i) {
        const PdfReport& run = report.runs[i];
        if (i > 0) pages.newPage(QPageLayout::Portrait);
        pages.heading(run.title);
        std::optional<LabReport> lab;
        if (report.lab && run.lab) lab = underReport(*run.lab, *report.lab);
        if (lab)
            for (const ReportBlock& b : leadingBlocks(*lab, runDeviationsOf(run), endedShortOf(run)))
                drawBlock(pages, ofRun(b, run));
        drawRunBody(pages, run, sections[i], fits[i]);
        if (lab)
            for (const ReportBlock& b : runClosingBlocks(*lab, run.results.get(), noStatementByReport(run)))
                drawBlock(pages, ofRun(b, run));
    }
    if (!report.lab) return;
    pages.newPage(QPageLayout::Portrait);
    for (const ReportBlock& b : signatureBlocks(*report.lab)) drawBlock(pages, b);
}

// The report from the page `pages` stands on: the lab's leading blocks, its title, text, chart and
// sections, and the lab's closing page; a report of several runs, run by run.
void drawReportOn(pdf::Pages& pages, const PdfReport& report, const RunSections& sections,
                  const std::function<void(int percent)>& progress) {
    RunFits fits(sections.size());
    qsizetype work = 0;
    for (std::size_t r = 0; r < sections.size(); ++r)
        for (const Section& s : sections[r]) {
            fits[r].push_back(s.table.columns.empty() ? pdf::TableFit{} : pages.fit(s.table));
            work += fits[r].back().work(s.table);
        }
    Progress counter(work, progress);
    pages.onRowDrawn([&counter] { counter.rowDrawn(); });

    if (report.lab && !report.lab->logo.isNull()) pages.logo(report.lab->logo);
    pages.title(report.title);
    if (!report.runs.empty()) {
        drawRuns(pages, report, sections, fits);
        pages.onRowDrawn({});
        return;
    }
    if (report.lab)
        for (const ReportBlock& b : leadingBlocks(*report.lab, runDeviationsOf(report), endedShortOf(report)))
            drawBlock(pages, b);
    drawRunBody(pages, report, sections.front(), fits.front());
    if (report.lab) {
        // the statement, the uncertainty and the signatures on a page of their own, after every table
        pages.newPage(QPageLayout::Portrait);
        for (const ReportBlock& b : closingBlocks(*report.lab, report.results.get(), noStatementByReport(report)))
            drawBlock(pages, b);
    }
    pages.onRowDrawn({});
}

// Draws a document on `device`, its writer titled "<number> <title>" and each page's foot "Report <number>"
// with "Page x of `totalPages`" (0: "Page x"); `body` lays out its pages (`lastPass`: the pass that is
// kept). The pages it took, or 0 when the writer could not end it.
using DocumentBody = std::function<void(pdf::Pages& pages, bool lastPass)>;
int drawDocument(QIODevice& device, const QString& title, const QString& number, int totalPages,
                 const DocumentBody& body) {
    QPdfWriter writer(&device);
    writer.setResolution(kResolutionDpi);
    writer.setTitle(number.isEmpty() ? title : number + QStringLiteral(" ") + title);
    writer.setCreator(QStringLiteral("Tarvo Fendra"));
    pdf::Pages pages(writer);
    pages.setFooter(number.isEmpty() ? QString() : QStringLiteral("Report ") + number, totalPages);
    body(pages, totalPages > 0);
    const int count = pages.pageCount();
    return pages.finish() ? count : 0;
}

// The document laid out twice: the first time counts its pages, for "Page x of y" on each page of the
// second. Empty when the writer could not end it.
QByteArray documentBytes(const QString& title, const QString& number, const DocumentBody& body) {
    QBuffer counting;
    counting.open(QIODevice::WriteOnly);
    const int total = drawDocument(counting, title, number, 0, body);
    if (total == 0) return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (drawDocument(buffer, title, number, total, body) == 0) return {};
    return bytes;
}

// A results file named and not read yet, the report's own or a run's.
bool resultsToRead(const PdfReport& report) {
    return (!report.results && !report.resultsFile.isEmpty()) ||
           std::any_of(report.runs.begin(), report.runs.end(), resultsToRead);
}

}  // namespace

QByteArray pdfReportBytes(const PdfReport& report, const std::function<void(int percent)>& progress) {
    const RunSections sections = sectionsOfRuns(report);
    // the progress told once per percent, half for each layout
    int told = -1;
    auto tell = [&progress, &told](int percent) {
        if (!progress || percent <= told) return;
        told = percent;
        progress(percent);
    };
    const QString number = report.lab ? report.lab->reportNumber : QString();
    const QByteArray bytes = documentBytes(report.title, number, [&](pdf::Pages& pages, bool lastPass) {
        drawReportOn(pages, report, sections,
                     [&tell, lastPass](int percent) { tell((lastPass ? 50 : 0) + percent / 2); });
    });
    if (!bytes.isEmpty()) tell(100);
    return bytes;
}

QByteArray pdfBookBytes(const QString& title, const QString& number, const std::function<void(pdf::Pages&)>& front,
                        const std::vector<PdfReport>& reports, const std::function<void(pdf::Pages&)>& back) {
    // each report's sections made once, for both layouts
    std::vector<RunSections> sections;
    for (const PdfReport& report : reports) sections.push_back(sectionsOfRuns(report));
    return documentBytes(title, number, [&](pdf::Pages& pages, bool) {
        if (front) front(pages);
        for (std::size_t i = 0; i < reports.size(); ++i) {
            pages.newPage(QPageLayout::Portrait);
            drawReportOn(pages, reports[i], sections[i], {});
        }
        if (back) back(pages);
    });
}

void drawReportBlocks(pdf::Pages& pages, const std::vector<ReportBlock>& blocks) {
    for (const ReportBlock& b : blocks) drawBlock(pages, b);
}

bool writePdfReport(const PdfReport& report, const QString& path, files::FileError* err,
                    const std::function<void(int percent)>& progress) {
    QByteArray bytes;
    if (resultsToRead(report)) {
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
    return files::writeFileWhole(path, bytes, err, files::Links::Refuse);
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
    for (const PdfReport& run : report.runs)
        if (!run.resultsProblem.isEmpty())
            text += QStringLiteral("\r\n\r\n") + run.title + QStringLiteral(": ") + run.resultsProblem;
    if (report.lab)
        for (const QString& problem : report.lab->problems) text += QStringLiteral("\r\n\r\n") + problem;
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

namespace {

bool isCalibrationReport(const QString& reportPath) {
    const LastRun& last = lastRun();
    const bool lastRunsReport = last.ended() && sameFile(last.reportPath, reportPath);
    return (lastRunsReport && last.levelTable) || reportPath.endsWith(QStringLiteral(".WHL"), Qt::CaseInsensitive);
}

// How a run watched the EUT, as its facts at `factsPath` keep it; none when they keep none (or there are none).
std::optional<model::EutMonitoring> monitoringKeptIn(const QString& factsPath) {
    if (factsPath.isEmpty()) return std::nullopt;
    const model::TestFactsRead read = model::readTestFacts(factsPath);
    return read.problem.isEmpty() ? model::eutMonitoringOf(read.facts) : std::nullopt;
}

// The run's part of a report of several runs: its lines and the results its files keep (the last run of the last
// run's report: its results, chart and level table as the run left them).
PdfReport runPartOf(const model::ReportRun& run, const QString& title, bool lastRunsOwn, ResultsFileRead read) {
    PdfReport part;
    part.title = title;
    part.reportText = run.text;
    part.monitoring = monitoringKeptIn(run.facts);
    if (lastRunsOwn) {
        const LastRun& last = lastRun();
        part.chart = last.chart;
        part.chartLines = last.chartLines;
        part.levelTable = last.levelTable;
        part.results = std::make_shared<const model::RunResults>(model::theResults());
        return part;
    }
    if (run.results.isEmpty()) {
        part.resultsProblem = QStringLiteral(
            "Its results are in no file: the run after it was appended to this report by an earlier version of "
            "the program, which wrote its own results and facts over this run's.");
        return part;
    }
    part.resultsFile = run.results;
    if (read == ResultsFileRead::Now) readResultsFileOf(part);
    return part;
}

QString runTitle(std::size_t run, std::size_t runs) { return QStringLiteral("Run %1 of %2").arg(run + 1).arg(runs); }

// The runs of a test's report of several runs, in the order they ran; none for a report of one run (or a
// calibration's).
std::vector<model::ReportRun> runsOfTestReport(const QString& reportPath, const QString& reportText) {
    if (isCalibrationReport(reportPath)) return {};
    std::vector<model::ReportRun> runs = model::runsOfReport(reportPath, reportText);
    if (runs.size() < 2) runs.clear();
    return runs;
}

}  // namespace

PdfReport pdfReportOf(const QString& reportPath, ResultsFileRead read) {
    PdfReport r = sectionReportOf(reportPath, read);
    const LastRun& last = lastRun();
    const bool lastRunsReport = last.ended() && sameFile(last.reportPath, reportPath);
    r.lab = labReportOf(reportPath, model::App(std::clamp<int>(store().ActiveModule, 0, 2)),
                        isCalibrationReport(reportPath), lastRunsReport ? last.method : std::nullopt);
    r.lab->tablesNamed = model::tablesNamedInReport(r.reportText);
    // each run's items: its own facts and method, under the report's number
    const std::vector<model::ReportRun> runs = runsOfTestReport(reportPath, r.reportText);
    for (std::size_t i = 0; i < runs.size() && i < r.runs.size(); ++i) {
        const bool lastRunsOwn = lastRunsReport && i + 1 == runs.size();
        r.runs[i].lab = runLabReportOf(*r.lab, runs[i].facts, lastRunsOwn ? last.method : std::nullopt);
        r.runs[i].lab->tablesNamed = model::tablesNamedInReport(runs[i].text);
        for (const QString& problem : r.runs[i].lab->problems)
            if (!r.lab->problems.contains(problem)) r.lab->problems << problem;
    }
    return r;
}

PdfReport sectionReportOf(const QString& reportPath, ResultsFileRead read) {
    PdfReport r;
    r.title = baseNameOf(reportPath);
    r.reportText = reportFileText(reportPath);
    const LastRun& last = lastRun();
    const bool lastRunsReport = last.ended() && sameFile(last.reportPath, reportPath);
    if (isCalibrationReport(reportPath)) r.change = model::changeInReport(r.reportText.split(QLatin1Char('\n')));
    // a report of several runs: each run's part
    if (const std::vector<model::ReportRun> runs = runsOfTestReport(reportPath, r.reportText); !runs.empty()) {
        for (std::size_t i = 0; i < runs.size(); ++i)
            r.runs.push_back(
                runPartOf(runs[i], runTitle(i, runs.size()), lastRunsReport && i + 1 == runs.size(), read));
        return r;
    }
    r.monitoring = monitoringKeptIn(model::testFactsPath(reportPath));
    if (lastRunsReport) {
        r.chart = last.chart;
        r.chartLines = last.chartLines;
        r.levelTable = last.levelTable;
        r.results = std::make_shared<const model::RunResults>(model::theResults());
        return r;
    }
    r.resultsFile = model::resultsFileOfReport(reportPath, r.reportText);
    if (read == ResultsFileRead::Now) readResultsFileOf(r);
    return r;
}

void takeReportText(PdfReport& report, const QString& text) {
    report.reportText = text;
    if (report.runs.empty()) return;
    const std::vector<model::ReportRun> runs = model::runsOfReport(QString(), text);
    if (runs.size() != report.runs.size()) return;  // the edit took a run's header away: each run keeps its lines
    for (std::size_t i = 0; i < runs.size(); ++i) report.runs[i].reportText = runs[i].text;
}

QString savePdfReportOf(const QString& reportPath) {
    const QString path = model::fileBesideReport(reportPath, QStringLiteral("pdf"));
    return savePdfReport(pdfReportOf(reportPath), path) ? path : QString();
}

}  // namespace tarvo::shell
