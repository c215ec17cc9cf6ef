// The conducted window's costs, offscreen on an empty program folder:
// - making the window and its first activation (defaults file, instrument list, settings display,
//   grids and chart) through the launcher's maker (goal: under 200 ms);
// - filling the result grid with a table of 1701 points (goal: under 20 ms);
// - a resize with the chart's redraw.
#include "conducted/window/wirixmainui.h"
#include "model/leveltables.h"
#include "platform/files/programfolder.h"
#include "platform/forms/dialogs.h"
#include "store/processstate.h"
#include "store/store.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <memory>

using namespace tarvo;

namespace {

QApplication& app() {
    static int argc = 1;
    static char name[] = "bench_conducted";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *instance;
}

// A fresh program folder with scripted boxes (none is expected).
struct Folder {
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    Folder() {
        app();
        resetProcessState();
        files::setProgramFolder(dir.path());
        setDialogService(&dialogs);
        store().FormWidthCorrection = 140;
    }
    ~Folder() {
        setDialogService(nullptr);
        files::setProgramFolder({});
        resetProcessState();
    }
};

std::unique_ptr<conducted::WirixMainUi> openWindow() {
    std::unique_ptr<conducted::WirixMainUi> w(
        static_cast<conducted::WirixMainUi*>(conducted::makeConductedWindow(nullptr)));
    w->showForm();
    w->activate();
    return w;
}

void BM_WindowThroughFirstActivation(benchmark::State& state) {
    Folder folder;
    for (auto _ : state) {
        std::unique_ptr<conducted::WirixMainUi> w = openWindow();
        benchmark::DoNotOptimize(w->state().FormReady);
        state.PauseTiming();
        store().ExitAccepted = kTrue;
        w.reset();
        QFile::remove(folder.dir.path() + "/Var/CondDefault.TSC");
        store().ExitAccepted = kFalse;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WindowThroughFirstActivation)->Unit(benchmark::kMillisecond);

void BM_ResultGridFill1701Points(benchmark::State& state) {
    Folder folder;
    std::unique_ptr<conducted::WirixMainUi> w = openWindow();
    model::CondTable& t = store().CondTableData;
    t.StartFreq = 1;
    t.StopFreq = 1000;  // 0.1 % steps from 1 MHz never reach it: all 1701 points
    t.Step = 0.1f;
    t.StepType = 1;
    t.Kind.set("CND");
    for (int i = 0; i < model::TablePoints; ++i)
        t.Levels[std::size_t(i)] = model::encodeTableWord(-20 + (i % 50) / 10.0);
    for (auto _ : state) {
        w->FillMakeTableGrid(1500);
        benchmark::DoNotOptimize(w->grid("gridMakeTable", 1)->rows());
    }
    if (w->grid("gridMakeTable", 1)->rows() != model::TablePoints + 1) state.SkipWithError("not 1701 points");
    store().ExitAccepted = kTrue;
}
BENCHMARK(BM_ResultGridFill1701Points)->Unit(benchmark::kMillisecond);

void BM_ResizeWithChartRedraw(benchmark::State& state) {
    Folder folder;
    std::unique_ptr<conducted::WirixMainUi> w = openWindow();
    w->tabStrip("SSTMain")->setTab(0);
    w->tabStrip("SSTMain")->setTab(1);  // the chart in front
    bool wide = false;
    for (auto _ : state) {
        wide = !wide;
        w->moveTwips(0, 0, wide ? 16500 : 15000, wide ? 11000 : 10000);
        benchmark::DoNotOptimize(store().ChartWidth);
    }
    store().ExitAccepted = kTrue;
}
BENCHMARK(BM_ResizeWithChartRedraw)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
