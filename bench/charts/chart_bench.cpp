// The chart's costs: a full redraw with four traces of 1701 points and one more point plotted
// during a run (goal: under 0.1 ms), on both frequency axes; and the bare platform drawing the same
// grid and 4 x 1701 two-pixel segments with a QPainter on a canvas of the same size (goal: the
// full redraw within 1.5x of it).
#include "bench/common/ratios.h"
#include "charts/charthost.h"
#include "charts/graphlib.h"
#include "platform/forms/form.h"
#include "store/store.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>

using namespace tarvo;
using namespace tarvo::charts;

namespace {

constexpr int kPoints = 1701;
constexpr float kStart = 80;
constexpr float kStop = 1000;

struct Bench {
    std::unique_ptr<Form> window;
    model::DisplaySetting display;

    Bench() {
        store().MainFormActive = kTrue;
        window = std::make_unique<Form>(QStringLiteral("BenchChart"));
        ControlTable table = chartControlTable(0, 0, 15 * 820, 15 * 520);
        for (const char* name : {"optLin", "optLog"})
            table.add(row::option(QLatin1String(name)).at(0, 15 * 530, 1200, 300));
        window->build(table);
        display.ChartColors = {0xFFFFF0, 0x808080};
        for (int i = 0; i < 4; ++i) display.TraceStyles[std::size_t(i)].Color = 0x0000FF << (i * 4);
        SetChartSettings(display);
        ApplyRadScales(*window, 0, 6, 100, 10, 10);
    }

    void show(bool isLog) {
        window->option("optLog")->setValue(isLog);
        window->option("optLin")->setValue(!isLog);
    }

    void drawFrame(bool isLog) {
        DrawChart(*window, isLog ? -1 : 0, 15 * 820, 15 * 520, kStart, kStop, UnitDbm, display);
    }

    // The points of a stored run, made once (the bare painter's benchmark makes its points
    // outside its timed loop too).
    std::vector<std::pair<float, float>> points = [] {
        std::vector<std::pair<float, float>> p;
        const float step = (kStop - kStart) / (kPoints - 1);
        for (int i = 0; i < kPoints; ++i) p.emplace_back(kStart + step * i, -30 + 10 * std::sin(i / 50.0f));
        return p;
    }();

    void redraw(bool isLog) {
        drawFrame(isLog);
        ClearTraces();
        for (const auto& [f, level] : points)
            ReplayPoint(*window, f, level, level + 20, level - 10, level + 5, UnitDbm, isLog);
    }
};

Bench& bench() {
    static int argc = 1;
    static char name[] = "bench_charts";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    static Bench b;
    return b;
}

void BM_FullRedrawFourTraces(benchmark::State& state) {
    Bench& b = bench();
    const bool isLog = state.range(0) != 0;
    b.show(isLog);
    for (auto _ : state) b.redraw(isLog);
    state.SetLabel(isLog ? "logarithmic" : "linear");
}
BENCHMARK(BM_FullRedrawFourTraces)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The chart alone: grid, labels, cursor and reference line.
void BM_DrawChartFrame(benchmark::State& state) {
    Bench& b = bench();
    const bool isLog = state.range(0) != 0;
    b.show(isLog);
    for (auto _ : state) b.drawFrame(isLog);
    state.SetLabel(isLog ? "logarithmic" : "linear");
}
BENCHMARK(BM_DrawChartFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PlotOnePoint(benchmark::State& state) {
    Bench& b = bench();
    const bool isLog = state.range(0) != 0;
    b.show(isLog);
    b.redraw(isLog);
    ClearTraces();
    int i = 0;
    for (auto _ : state) {
        const float f = kStart + (kStop - kStart) * float(i % kPoints) / (kPoints - 1);
        const float level = -30 + 10 * std::sin(i / 50.0f);
        PlotPointVM3(*b.window, f, level, 10 + std::cos(i / 40.0f), level + 20, level - 10);
        if (++i % kPoints == 0) ClearTraces();
    }
    state.SetLabel(isLog ? "logarithmic" : "linear");
}
BENCHMARK(BM_PlotOnePoint)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The bare platform: the chart picture's size, its frame and grid (a two-pixel box, 19 + 19 lines)
// and the four traces as two-pixel segments, drawn by one QPainter on an image.
void BM_BarePainterGridAndSegments(benchmark::State& state) {
    Bench& b = bench();
    b.show(false);
    b.drawFrame(false);
    const QSize size = b.window->canvas(QStringLiteral("pctGrLin"))->widget()->size();
    QImage image(size, QImage::Format_RGB32);
    const int w = size.width();
    const int h = size.height();
    std::vector<QPoint> points[4];
    for (int i = 0; i < kPoints; ++i) {
        const float level = -30 + 10 * std::sin(i / 50.0f);
        const float values[4] = {level, level + 20, level - 10, level + 5};
        for (int t = 0; t < 4; ++t)
            points[t].push_back(QPoint(int(std::lround(double(i) * (w - 1) / (kPoints - 1))),
                                       int(std::lround((10 - values[t]) * h / 100.0))));
    }
    const QColor back(0xF0, 0xFF, 0xFF), grid(0x80, 0x80, 0x80);
    const QColor colours[4] = {Qt::red, Qt::darkRed, Qt::darkGreen, Qt::blue};
    for (auto _ : state) {
        QPainter p(&image);
        p.fillRect(image.rect(), back);
        p.setPen(QPen(grid, 2));
        p.drawRect(QRect(1, 1, w - 2, h - 2));
        p.setPen(QPen(grid, 1));
        for (int i = 1; i <= 19; ++i) p.drawLine(0, i * h / 20, w, i * h / 20);
        for (int i = 1; i <= 19; ++i) p.drawLine(i * w / 20, 0, i * w / 20, h);
        for (int t = 0; t < 4; ++t) {
            p.setPen(QPen(colours[t], 2));
            for (int i = 1; i < kPoints; ++i) p.drawLine(points[t][std::size_t(i - 1)], points[t][std::size_t(i)]);
        }
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetLabel(QStringLiteral("%1 x %2 pixels").arg(w).arg(h).toStdString());
}
BENCHMARK(BM_BarePainterGridAndSegments)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    bench();
    return tarvo::benchutil::runWithRatios(argc, argv,
                                           {{"BM_FullRedrawFourTraces/0", "BM_BarePainterGridAndSegments", 1.5},
                                            {"BM_FullRedrawFourTraces/1", "BM_BarePainterGridAndSegments", 1.5}});
}
