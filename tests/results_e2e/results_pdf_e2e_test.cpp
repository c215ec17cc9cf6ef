// What every whole run leaves for the lab, over the three applications and both run kinds on the
// simulated bench: the results file beside its report with a row per point, the progress read-out at
// the total at the end, and the PDF of the last run read back with poppler's tools (pdftotext holds the
// measured values of the results file and every column of the run's column set within the page's box,
// pdfimages shows the chart across its page, pdftoppm that the chart page is not blank). Every figure of
// the results file and of the PDF's tables is written to the resolution it was sent or read with, and
// the window's chart at rest is still the run's picture, the one the PDF shows.
#include "charts/charthost.h"
#include "charts/chartlegend.h"
#include "model/levellingchoices.h"
#include "model/results.h"
#include "platform/forms/form.h"
#include "shell/pdfreport.h"
#include "shell/tests/pdfreadback.h"
#include "tests/runbenches/runbench.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>

#include <gtest/gtest.h>

namespace tarvo {
namespace {

using runbenches::RunBench;
using runbenches::RunKind;

struct Case {
    model::App app;
    RunKind kind;
    const char* name;
};

using pdfreadback::inkOnPage;
using pdfreadback::tool;

// The decimals a figure is written with: "118.196" 3, "-7" 0.
int decimalsOf(const QString& figure) {
    const qsizetype point = figure.indexOf(QLatin1Char('.'));
    return point < 0 ? 0 : int(figure.size() - point - 1);
}

// The most decimals a column of the results file may carry: a frequency to the kHz the generator's
// command carries, a level to its tenth of a dB, a reading as the bench's read-outs give it (two
// decimals at most).
struct ColumnResolution {
    const char* heading;  // the column, or "" for every reading column
    int decimals;
};
constexpr ColumnResolution kResolutions[] = {
    {"Frequency (MHz)", 3},
    {"Generator level (dBm)", 1},
    {"", 2},
};

// Every figure of the results file's columns within its resolution; the first that is not, named.
::testing::AssertionResult figuresAtTheirResolution(const QByteArray& bytes, const model::RunResults& read) {
    std::vector<QStringList> rows;
    if (!model::parseCsv(QString::fromUtf8(bytes).remove(QChar(0xFEFF)), rows) || rows.empty())
        return ::testing::AssertionFailure() << "the results file does not read";
    const QStringList& head = rows.front();
    QStringList readings;
    for (const model::ReadingColumn& c : read.readingColumns()) readings << c.heading();
    for (const ColumnResolution& r : kResolutions) {
        const QStringList columns = *r.heading ? QStringList{QLatin1String(r.heading)} : readings;
        for (const QString& column : columns) {
            const qsizetype at = head.indexOf(column);
            if (at < 0) return ::testing::AssertionFailure() << "no column " << column.toStdString();
            for (std::size_t i = 1; i < rows.size(); ++i)
                if (decimalsOf(rows[i].value(at)) > r.decimals)
                    return ::testing::AssertionFailure()
                           << column.toStdString() << " \"" << rows[i].value(at).toStdString() << "\" in row " << i + 1
                           << ": more than " << r.decimals << " decimals";
        }
    }
    return ::testing::AssertionSuccess();
}

// Every number of the PDF's results, events and level table (from "Results" to the uncertainty budget)
// has three decimals at most: the frequencies' kHz, the elapsed tenths of a second, the levels' and the
// readings' fewer.
::testing::AssertionResult pdfFiguresAtTheirResolution(const QString& layout) {
    static const QRegularExpression heading(QStringLiteral("^\\f?Results$"), QRegularExpression::MultilineOption);
    const qsizetype from = layout.indexOf(heading);
    const qsizetype to = layout.indexOf(QStringLiteral("Measurement uncertainty"), from);
    if (from < 0) return ::testing::AssertionFailure() << "no results in the PDF";
    static const QRegularExpression number(QStringLiteral("-?\\d+\\.\\d+"));
    const QString tables = layout.mid(from, to < 0 ? -1 : to - from);
    for (auto it = number.globalMatch(tables); it.hasNext();) {
        const QString figure = it.next().captured();
        if (decimalsOf(figure) > 3) return ::testing::AssertionFailure() << "the PDF writes " << figure.toStdString();
    }
    return ::testing::AssertionSuccess();
}

// The window's chart is the picture kept of it, its progress read-out aside (the run's end enables the
// controls the run had greyed).
bool sameChart(Form& window, const QImage& kept) {
    QImage now = charts::chartPicture(window);
    QImage then = kept.convertToFormat(now.format());
    const forms::Control* readout = window.find(QStringLiteral("lbProgress"));
    if (readout && readout->widget())
        for (QImage* image : {&now, &then}) QPainter(image).fillRect(readout->widget()->geometry(), Qt::black);
    return now == then;
}

// The whole-run bench of the case's application, with poppler's tools to read its PDF back.
template <class Param>
class WholeRunWithPdf : public ::testing::TestWithParam<Param> {
protected:
    void SetUp() override {
        if (!pdfreadback::havePoppler())
            GTEST_SKIP() << "poppler-utils is not installed (scripts/setup.sh installs it)";
        bench_ = runbenches::makeBench(this->GetParam().app);
        bench_->setUp();
    }
    void TearDown() override {
        if (bench_) bench_->tearDown();
    }
    std::unique_ptr<RunBench> bench_;
};

class ResultsOfAWholeRun : public WholeRunWithPdf<Case> {};

TEST_P(ResultsOfAWholeRun, LeavesItsResultsFileItsProgressAtTheTotalAndAPdfWithTheValuesAndTheChart) {
    const Case& c = GetParam();
    RunBench& b = *bench_;
    ASSERT_TRUE(b.open(c.kind));
    ASSERT_TRUE(b.begin(c.kind)) << b.messages().join(" | ").toStdString();
    ASSERT_TRUE(b.runToRest());
    ASSERT_TRUE(b.idle()) << b.messages().join(" | ").toStdString();

    // the results file beside the report the run wrote
    const QString report = shell::lastRun().reportPath;
    ASSERT_FALSE(report.isEmpty()) << b.messages().join(" | ").toStdString();
    QFile csv(model::fileBesideReport(report, "csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly)) << csv.fileName().toStdString();
    const QByteArray bytes = csv.readAll();
    model::RunResults read;
    QString error;
    ASSERT_TRUE(model::parseResultsCsv(bytes, read, &error)) << error.toStdString();
    EXPECT_TRUE(figuresAtTheirResolution(bytes, read));
    ASSERT_GE(read.points().size(), 3u);
    const std::vector<model::ResultPoint>& kept = model::theResults().points();
    ASSERT_EQ(read.points().size(), kept.size());
    for (std::size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(read.points()[i].freq, kept[i].freq) << i;
        EXPECT_EQ(read.points()[i].level, kept[i].level) << i;
        EXPECT_EQ(read.points()[i].readings, kept[i].readings) << i;
    }

    // the window's chart keeps the run's picture: the one kept for the PDF
    EXPECT_TRUE(sameChart(b.form(), shell::lastRun().chart)) << "the chart changed after the run's end";
    // the levelling choices the run ran with (those of the file beside its settings file): a line each in
    // its report (a test's header, the end of a calibration's report), on one line in its results file's
    // events and in the PDF
    const bool calibration = c.kind == RunKind::Calibration;
    const model::LevellingChoices choices =
        model::readLevellingChoices(model::levellingChoicesPath(settingsFileInUse(c.app))).choices;
    const QString reportText = shell::reportFileText(report).simplified();
    for (const auto& [label, value] : model::levellingStatement(choices, calibration))
        EXPECT_TRUE(reportText.contains(label + ": " + value)) << label.toStdString() << "\n"
                                                               << reportText.toStdString();
    const QString stated = model::levellingStatementLine(choices, calibration);
    EXPECT_TRUE(std::any_of(read.events().begin(), read.events().end(), [&](const model::ResultEvent& e) {
        return e.kind == QLatin1String("Levelling") && e.text == stated;
    })) << stated.toStdString();

    // the progress read-out at the total
    const forms::Control* progress = b.form().find("lbProgress");
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(progress->caption().contains("100%")) << progress->caption().toStdString();

    // the PDF: the values of the results file in its text, the chart on a page of its own
    const QString pdf = shell::savePdfReportOf(report);
    ASSERT_FALSE(pdf.isEmpty());
    const QString text = tool("pdftotext", {pdf, "-"}).simplified();
    EXPECT_TRUE(pdfFiguresAtTheirResolution(tool("pdftotext", {"-layout", pdf, "-"})));
    EXPECT_TRUE(text.contains("Results")) << text.left(400).toStdString();
    for (const auto& [label, value] : model::levellingStatement(choices, calibration))
        EXPECT_TRUE(text.contains(label + ": " + value)) << label.toStdString() << " in the PDF";
    const model::ResultPoint& last = read.points().back();
    EXPECT_TRUE(text.contains(model::resultNumber(last.freq))) << model::resultNumber(last.freq).toStdString();
    for (const model::ResultReading& r : last.readings) {
        if (!r.value) continue;
        EXPECT_TRUE(text.contains(model::resultNumber(*r.value)))
            << r.name.toStdString() << " " << model::resultNumber(*r.value).toStdString() << " in "
            << text.mid(text.indexOf("Results"), 1500).toStdString();
    }
    // the chart on a page of its own after the report's text, across the landscape page (15 mm
    // margins): its 7 pt axis numbers read at 7 pt or more; the page holds the traces and the grid
    const std::vector<pdfreadback::Picture> pictures = pdfreadback::pictures(pdf);
    ASSERT_EQ(pictures.size(), 1u);
    const int chartPage = pictures[0].page;
    EXPECT_GT(inkOnPage(pdf, chartPage), 500);
    const std::vector<pdfreadback::Page> pages = pdfreadback::pages(pdf);
    ASSERT_GE(int(pages.size()), chartPage);
    const double across = pages[std::size_t(chartPage - 1)].size.width() - 2 * 15 / 25.4 * 72;
    EXPECT_GT(pictures[0].widthPt, 0.9 * across) << pictures[0].widthPt << " of " << across;
    EXPECT_GE(pictures[0].widthPt / pictures[0].widthPixels * 7 * 96 / 72, 7.0) << pictures[0].widthPixels << " pixels";

    // every column of the run's results on the page, the last one's header on each page of the table
    // (from the page after the chart headed "Results" to the level table's; a page where the events
    // begin may hold none of it, or its end)
    QStringList headings = {"Frequency", "(MHz)", "Levelling"};
    for (const model::ReadingColumn& c : read.readingColumns()) headings << c.name << "(" + c.unit + ")";
    int tablePages = 0;
    bool inResults = false;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        EXPECT_TRUE(pages[i].outside().isEmpty()) << pages[i].outside().join(" ").toStdString() << " on page " << i + 1;
        inResults = (inResults || (int(i) >= chartPage && pages[i].has("Results"))) && !pages[i].has("Level");
        if (!inResults || (pages[i].has("Events") && !pages[i].has("Levelling"))) continue;
        ++tablePages;
        for (const QString& h : headings) {
            EXPECT_TRUE(pages[i].has(h)) << h.toStdString() << " on page " << i + 1;
        }
    }
    EXPECT_GE(tablePages, 1);
}

const Case kCases[] = {
    {model::App::Radiated, RunKind::Test, "RadiatedTest"},
    {model::App::Radiated, RunKind::Calibration, "RadiatedCalibration"},
    {model::App::Conducted, RunKind::Test, "ConductedTest"},
    {model::App::Conducted, RunKind::Calibration, "ConductedCalibration"},
    {model::App::Automotive, RunKind::Test, "AutomotiveTest"},
    {model::App::Automotive, RunKind::Calibration, "AutomotiveCalibration"},
};

INSTANTIATE_TEST_SUITE_P(Runs, ResultsOfAWholeRun, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A test from a level table, through each window as a lab starts it (the conducted window's Setups tab
// never clicked): the PDF's items name the method, the application's standard, and the calibration used
// by the table's file; the table was laid there, not made by a calibration the folder recorded, so its
// date is its file's, said to be that.
struct FromTable {
    model::App app;
    const char* standard;
    const char* name;
};

class WhatATestFromATableStates : public WholeRunWithPdf<FromTable> {};

TEST_P(WhatATestFromATableStates, ItsMethodAndTheCalibrationUsedByFileAndDate) {
    RunBench& b = *bench_;
    const QFileInfo table(b.testBench().path(b.useStartFile(RunKind::Test)));
    ASSERT_TRUE(b.open(RunKind::Test));
    ASSERT_TRUE(b.begin(RunKind::Test)) << b.messages().join(" | ").toStdString();
    ASSERT_TRUE(b.runToRest());
    ASSERT_TRUE(b.idle()) << b.messages().join(" | ").toStdString();
    const QString pdf = shell::savePdfReportOf(shell::lastRun().reportPath);
    ASSERT_FALSE(pdf.isEmpty());
    const QString text = tool("pdftotext", {pdf, "-"}).simplified();
    const QString method = QStringLiteral("Method (settings: %1)").arg(QLatin1String(GetParam().standard));
    EXPECT_TRUE(text.contains(method)) << method.toStdString() << "\n" << text.left(1500).toStdString();
    const QString used = QStringLiteral("Calibration used %1, file dated %2 (when it was calibrated is not recorded)")
                             .arg(table.fileName(), table.lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    EXPECT_TRUE(text.contains(used)) << used.toStdString() << "\n" << text.left(1500).toStdString();
}

const FromTable kFromTable[] = {
    {model::App::Radiated, "EN 61000-04-03", "Radiated"},
    {model::App::Conducted, "EN 61000-04-06", "Conducted"},
    {model::App::Automotive, "ISO 11452-4", "Automotive"},
};

INSTANTIATE_TEST_SUITE_P(Tests, WhatATestFromATableStates, ::testing::ValuesIn(kFromTable),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvo
