// A test window's resize, as far as its chart goes: the chart redrawn at the new size with its limit
// line, and the sweep file last loaded read again and replayed (1701 points, four traces, ten
// event markers), for each application.
#include "charts/charthost.h"
#include "charts/chartpanel.h"
#include "charts/graphlib.h"
#include "charts/windowchart.h"
#include "model/tracefile.h"
#include "platform/files/programfolder.h"
#include "store/store.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>

using namespace tarvo;
using namespace tarvo::charts;

namespace {

// Both ends count: the sweep loop divides by kPoints - 1, so point 0 lands on 80 and point 1700 on
// exactly 1000, about 0.54 apart.
constexpr int kPoints = 1701;

struct Host {
    std::unique_ptr<Form> window;
    // A plain pointer that Host never deletes; it is set last in the constructor, once the form it
    // attaches to has been built.
    WindowChart* chart = nullptr;

    // Writes its settings straight into the global store, so the store has to be reset before a
    // Host is made, not after.
    explicit Host(model::App app) {
        GlobalStore& s = store();
        const model::DisplaySetting d = model::defaultDisplaySetting(app);
        model::TestSettings settings;
        settings.StartFreq = 80;
        settings.StopFreq = 1000;
        settings.TestLevel = 10;
        (app == model::App::Radiated ? s.RadDisplay : app == model::App::Conducted ? s.CondDisplay : s.AutoDisplay) = d;
        (app == model::App::Radiated    ? s.RadSettings
         : app == model::App::Conducted ? s.CondSettings
                                        : s.AutoSettings) = settings;
        window = std::make_unique<Form>(QStringLiteral("BenchHost"));
        ControlTable table = chartControlTable(120, 120, 10590, 6570);
        table.add(row::frame("frCharts").at(11000, 120, 10000, 4000));
        table.add(chartPanelControlTable(app, QStringLiteral("frCharts")));
        // The boxes repeat the 80 and 1000 given to the settings above; change them together,
        // along with the range used in loadSweep.
        table.add(row::textBox("tbFreqStart").at(120, 7000, 1200, 300).text("80"));
        table.add(row::textBox("tbFreqStop").at(1400, 7000, 1200, 300).text("1000"));
        for (const char* label : {"lbCurrFreq", "lbCurrLevel", "lbMonitorMeas", "lbFwdMeas", "lbRevMeas"})
            table.add(row::label(QLatin1String(label)).at(120, 7400, 1200, 300));
        for (const char* picture : {"pctSetupTable", "pctComponents"})
            table.add(row::pictureBox(QLatin1String(picture)).at(120, 120, 10590, 6570).hidden());
        window->build(table);
        window->setClientSizeTwips(22000, 8000);
        chart = WindowChart::attach(*window, app);
        s.MainFormActive = kTrue;
        s.ChartWidth = 10590;
        s.ChartHeight = 6570;
        s.TestMethod = app == model::App::Conducted ? 1 : app == model::App::Automotive ? 3 : 0;
        // The same choice, 0 for radiated and 3 for the others, is passed to BeginTrace in
        // loadSweep, so the chart and the file agree on it.
        s.ChartUnitKind = app == model::App::Radiated ? 0 : 3;
        SetChartSettings(chart->display());
        chart->SetARangeList(app == model::App::Conducted ? 10 : 0.1f);
    }
};

// The sweep file of a 1701-point run with ten events, loaded as the operator would have loaded it.
void loadSweep(model::App app, const QString& folder) {
    model::RunTrace t;
    model::BeginTrace(t, model::TestSettings{}, model::defaultDisplaySetting(app), 80, 1000,
                      app == model::App::Radiated ? 0 : 3);
    t.Header.AUnitFactor = 0.001f;
    t.Header.TraceHasLevel = t.Header.TraceHasForward = t.Header.TraceHasReverse = t.Header.TraceHasMonitor = -1;
    model::AddTraceLimit(t, 80, 1000, 10, 10);
    for (int i = 0; i < kPoints; ++i) {
        // The level swings between -40 and -20 in a little over five cycles; the next two values
        // follow it 20 higher and 10 lower, and the last one moves between 4 and 6 on its own
        // period.
        const float level = -30 + 10 * std::sin(i / 50.0f);
        model::AddTracePoint(t, 80 + 920.0f * i / (kPoints - 1), level, level + 20, level - 10,
                             5 + std::cos(i / 40.0f));
    }
    // The events sit at 100, 190 and so on up to 910, all inside the 80 to 1000 sweep.
    for (int e = 0; e < 10; ++e)
        model::AddTraceEvent(t, QString::number(100 + 90 * e), "-30.0", "-10.0", "-40.0", "5.0", "event", "00:00:10");
    const QString path = folder + QStringLiteral("/run.sweep");
    model::SaveSweep(path, t);
    // replayLoadedSweep takes no path, so the store carries it; a resetStore after this would lose
    // it.
    store().SweepFilePath = path;
}

void BM_ResizeWithChartRedraw(benchmark::State& state) {
    static int argc = 1;
    static char name[] = "bench_windowchart";
    static char* argv[] = {name, nullptr};
    // Static because the function runs once for each Arg, while a process can hold only one
    // QApplication, which also keeps references to argc and argv.
    static QApplication qapp(argc, argv);
    QTemporaryDir folder;
    files::setProgramFolder(folder.path());
    // The store and the chart outlive a run, so what the previous application left is cleared
    // before Host fills them.
    resetStore();
    resetChart();
    const auto app = model::App(state.range(0));
    Host host(app);
    loadSweep(app, folder.path());
    bool wide = false;
    for (auto _ : state) {
        // Host starts at 10590 by 6570 and the first pass goes wide, so every pass draws at a size
        // different from the one before.
        wide = !wide;
        store().ChartWidth = wide ? 13590 : 10590;
        store().ChartHeight = wide ? 8070 : 6570;
        host.chart->redrawChart();
        host.chart->replayLoadedSweep();
    }
    state.SetLabel(app == model::App::Radiated    ? "radiated"
                   : app == model::App::Conducted ? "conducted"
                                                  : "automotive");
    // The window goes while the store still holds its values; left to the end of the function, it
    // would be destroyed after the reset.
    host.window.reset();
    resetStore();
}
BENCHMARK(BM_ResizeWithChartRedraw)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Qt reads this when the QApplication is constructed, which happens inside the first
    // benchmark, so it has to be set before they run.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
