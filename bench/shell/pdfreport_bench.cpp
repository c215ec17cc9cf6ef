// The cost of the PDF report of a calibration of 1,700 rows and of a lab's four-position calibration of
// 7,000 rows (three readings and the levelling a row), each with its chart and its report text, and of a
// report with one text of up to 60,000 characters in its budget's table: the whole document made in memory,
// as the program makes it before it writes it (real time and the process's CPU).
#include "bench/common/smoke.h"
#include "model/uncertainty.h"
#include "platform/files/programfolder.h"
#include "platform/forms/dialogs.h"
#include "shell/pdfjob.h"
#include "shell/pdfreport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <cmath>

using namespace tarvo;

namespace {

QImage chart() {
    QImage image(1000, 620, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QPen(Qt::blue, 2));
    for (int x = 0; x < 1000; x += 10) p.drawLine(x, 300 + int(100 * std::sin(x / 60.0)), x + 10, 300);
    return image;
}

model::RunResults calibration(int rows) {
    model::RunResults r;
    for (int i = 0; i < rows; ++i) {
        const float f = 0.15f * std::pow(1.01f, float(i % 1700));
        r.addPoint(
            {.at = {{}, 2.5 * i},
             .freq = f,
             .level = -20.5f + float(i % 17) / 10.0f,
             .readings = {{"Forward", "dBm", 10.25f + float(i % 7)},
                          {"Reverse", "dBm", -3.5f - float(i % 5)},
                          {"Voltage", "V", 10.125f + float(i % 3) / 100.0f}},
             .levelling = i % 50 == 0 ? model::LevellingOutcome::GeneratorLimit : model::LevellingOutcome::InTolerance,
             .row = 0,
             .position = 1 + i / 1700});
    }
    return r;
}

void BM_PdfOfACalibration(benchmark::State& state) {
    const int rows = int(state.range(0));
    const model::RunResults results = calibration(rows);
    shell::PdfReport report;
    report.title = "CAL 1";
    for (int i = 0; i < 60; ++i) report.reportText += QStringLiteral("Line %1 of the calibration report\n").arg(i);
    report.chart = chart();
    report.results = std::make_shared<const model::RunResults>(results);
    for (auto _ : state) benchmark::DoNotOptimize(shell::pdfReportBytes(report));
    state.SetLabel(std::to_string(rows) + " rows");
}
BENCHMARK(BM_PdfOfACalibration)
    ->Arg(1700)
    ->Arg(7000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchutil::iterations(2))
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The PDF report of a test whose uncertainty budget holds, besides its usual contributions, one named by a
// text of N characters without a space (a budget the reader refuses from 101 characters on; the writer
// takes any text of a report's files, the facts typed for a test among them): 3,000, 12,000 and 60,000
// characters, each cell broken into the lines of its column across as many pages as it takes. The time
// grows with the text and no faster.
void BM_PdfWithALongContributionName(benchmark::State& state) {
    const int chars = int(state.range(0));
    shell::PdfReport report;
    report.title = "RAD1";
    for (int i = 0; i < 60; ++i) report.reportText += QStringLiteral("Line %1 of the test report\n").arg(i);
    shell::LabReport lab;
    model::UncertaintyBudget budget = model::exampleBudget(model::App::Radiated);
    budget.contributions.insert(budget.contributions.begin() + 1,
                                {QString(chars, QLatin1Char('x')), 0.5, model::Distribution::Normal, 2, 1});
    lab.budget = budget;
    report.lab = lab;
    for (auto _ : state) benchmark::DoNotOptimize(shell::pdfReportBytes(report));
    state.SetLabel(std::to_string(chars) + " characters");
}
BENCHMARK(BM_PdfWithALongContributionName)
    ->Arg(3000)
    ->Arg(12000)
    ->Arg(60000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchutil::iterations(2))
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The window while the PDF of the 7,000-row calibration is made off its thread, as File > "PDF report"
// makes it: the largest gap between the ticks of a 10 ms timer of the window's thread, from the asking to
// the file written (the goal is 100 ms), in the counter "largest_gap_ms".
void BM_WindowWhileAPdfIsMade(benchmark::State& state) {
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    setDialogService(&dialogs);
    files::setProgramFolder(dir.path());
    QDir(dir.path()).mkpath(QStringLiteral("Reports"));
    shell::PdfReport report;
    report.title = "CAL7000";
    report.chart = chart();
    report.results = std::make_shared<const model::RunResults>(calibration(7000));
    qint64 largestGap = 0;
    for (auto _ : state) {
        QEventLoop loop;
        QElapsedTimer sinceTick;
        bool asked = false;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            largestGap = std::max(largestGap, sinceTick.restart());
            if (!asked) {
                asked = true;
                shell::startPdfReport(report, dir.filePath(QStringLiteral("Reports/CAL7000.pdf")));
            }
            if (!shell::pdfReportBeingMade()) loop.quit();
        });
        sinceTick.start();
        tick.start(10);
        loop.exec();
    }
    setDialogService(nullptr);
    state.counters["largest_gap_ms"] = double(largestGap);
}
BENCHMARK(BM_WindowWhileAPdfIsMade)->Unit(benchmark::kMillisecond)->Iterations(benchutil::iterations(2))->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
