// The cost of the PDF report of a calibration of 1,700 rows and of a lab's four-position calibration of
// 7,000 rows (three readings and the levelling a row), each with its chart and its report text: the whole
// document made in memory, as the program makes it before it writes it (real time and the process's CPU).
#include "bench/common/smoke.h"
#include "shell/pdfreport.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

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

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
