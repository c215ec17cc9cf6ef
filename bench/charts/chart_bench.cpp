// The chart's costs: a full redraw with four traces of 1701 points (goal: under 10 ms) and one
// more point plotted during a run (goal: under 0.1 ms), on both frequency axes.
#include "charts/charthost.h"
#include "charts/graphlib.h"
#include "platform/forms/form.h"
#include "store/store.h"

#include <QApplication>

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

    void redraw(bool isLog) {
        drawFrame(isLog);
        ClearTraces();
        const float step = (kStop - kStart) / (kPoints - 1);
        for (int i = 0; i < kPoints; ++i) {
            const float f = kStart + step * i;
            const float level = -30 + 10 * std::sin(i / 50.0f);
            ReplayPoint(*window, f, level, level + 20, level - 10, level + 5, UnitDbm, isLog);
        }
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

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    bench();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
