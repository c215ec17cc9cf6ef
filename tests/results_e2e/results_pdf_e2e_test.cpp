// What every whole run leaves for the lab, over the three applications and both run kinds on the
// simulated bench: the results file beside its report with a row per point, the progress read-out at
// the total at the end, and the PDF of the last run read back with poppler's tools (pdftotext holds the
// measured values of the results file, pdftoppm shows the chart page is not blank).
#include "charts/charthost.h"
#include "model/results.h"
#include "platform/forms/form.h"
#include "shell/pdfreport.h"
#include "tests/runbenches/runbench.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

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

QString tool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The dark pixels of a page of the PDF at 50 dpi.
int inkOnPage(const QString& pdf, int page) {
    QTemporaryDir dir;
    const QString stem = dir.path() + "/page";
    tool("pdftoppm",
         {"-png", "-r", "50", "-f", QString::number(page), "-l", QString::number(page), "-singlefile", pdf, stem});
    const QImage image(stem + ".png");
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).lightness() < 200) ++ink;
    return ink;
}

class ResultsOfAWholeRun : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            GTEST_SKIP() << "poppler-utils is not installed (scripts/setup.sh installs it)";
        bench_ = runbenches::makeBench(GetParam().app);
        bench_->setUp();
    }
    void TearDown() override {
        if (bench_) bench_->tearDown();
    }
    std::unique_ptr<RunBench> bench_;
};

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
    model::RunResults read;
    QString error;
    ASSERT_TRUE(model::parseResultsCsv(csv.readAll(), read, &error)) << error.toStdString();
    ASSERT_GE(read.points().size(), 3u);
    const std::vector<model::ResultPoint>& kept = model::theResults().points();
    ASSERT_EQ(read.points().size(), kept.size());
    for (std::size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(read.points()[i].freq, kept[i].freq) << i;
        EXPECT_EQ(read.points()[i].level, kept[i].level) << i;
        EXPECT_EQ(read.points()[i].readings, kept[i].readings) << i;
    }

    // the progress read-out at the total
    const forms::Control* progress = b.form().find("lbProgress");
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(progress->caption().contains("100%")) << progress->caption().toStdString();

    // the PDF: the values of the results file in its text, the chart on a page of its own
    const QString pdf = shell::savePdfReportOf(report);
    ASSERT_FALSE(pdf.isEmpty());
    const QString text = tool("pdftotext", {pdf, "-"}).simplified();
    EXPECT_TRUE(text.contains("Results")) << text.left(400).toStdString();
    const model::ResultPoint& last = read.points().back();
    EXPECT_TRUE(text.contains(model::resultNumber(last.freq))) << model::resultNumber(last.freq).toStdString();
    for (const model::ResultReading& r : last.readings)
        if (r.value)
            EXPECT_TRUE(text.contains(model::resultNumber(*r.value)))
                << r.name.toStdString() << " " << model::resultNumber(*r.value).toStdString() << " in "
                << text.mid(text.indexOf("Results"), 1500).toStdString();
    EXPECT_GT(inkOnPage(pdf, 2), 500);  // the chart page holds the traces and the grid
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

}  // namespace
}  // namespace tarvo
